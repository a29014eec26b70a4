#pragma once

#include <QImage>

#include <functional>

class CDC;

// A picture of nWidth x nHeight drawn by draw on a background of RGB(192, 192, 192),
// which becomes transparent, as the pictures of toolbars and icons expect.
QImage DrawResourceImage(int nWidth, int nHeight, const std::function<void(CDC&)>& draw);
