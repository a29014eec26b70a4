#pragma once

class CDC;

// The 19 toolbar pictures, 16 x 15 pixels each, side by side in toolbar order.
void DrawToolBarPictures(CDC& dc);
// The application icon, nSize x nSize pixels.
void DrawAppIcon(CDC& dc, int nSize);
