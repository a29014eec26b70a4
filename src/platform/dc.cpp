#include "dc.h"

CDC::CDC(QPaintDevice* pDevice) : m_painter(pDevice) {}

void CDC::FillSolidRect(const CRect& rect, COLORREF clr) {
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(clr));
}
