#pragma once

#include "wintypes.h"

#include <QPainter>

class QPaintDevice;

// A drawing context over a widget being painted or an offscreen image.
class CDC {
public:
    explicit CDC(QPaintDevice* pDevice);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    void FillSolidRect(const CRect& rect, COLORREF clr);

    // The painter underneath, for the image surfaces' copies.
    QPainter& Painter() { return m_painter; }

    static QColor ToQColor(COLORREF clr) {
        return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    }

private:
    QPainter m_painter;
};
