#pragma once

#include "brush.h"
#include "pen.h"
#include "wintypes.h"

#include <QPainter>

class QPaintDevice;

// Stock objects.
inline constexpr int NULL_BRUSH = 5;

// System colours.
inline constexpr int COLOR_WINDOW = 5;
COLORREF GetSysColor(int nIndex);

// A drawing context over a widget being painted or an offscreen image.
class CDC {
public:
    explicit CDC(QPaintDevice* pDevice);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    void FillSolidRect(const CRect& rect, COLORREF clr);

    // The device point that logical (0, 0) maps to.
    void SetViewportOrg(int x, int y);

    // The pen and brush in use, which the context does not own; each returns the one it
    // replaces. A fresh context draws with a black one-pixel pen and a white brush.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    void SelectStockObject(int nIndex);

    // Lines include their first point and leave out their last.
    void MoveTo(int x, int y) { m_ptCurrent = {x, y}; }
    void LineTo(int x, int y);
    // Outline with the pen, inside with the brush; right and bottom are exclusive.
    void Rectangle(int x1, int y1, int x2, int y2);
    void SetPixel(int x, int y, COLORREF clr);

    // The painter underneath, for the image surfaces' copies.
    QPainter& Painter() { return m_painter; }

    static QColor ToQColor(COLORREF clr) {
        return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    }

private:
    QPen CurrentQPen() const;
    void ApplyBrush();

    QPainter m_painter;
    CPoint m_ptCurrent;
    CPen m_defaultPen;
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    CBrush m_nullBrush;
    CPen* m_pPen = &m_defaultPen;
    CBrush* m_pBrush = &m_defaultBrush;
};
