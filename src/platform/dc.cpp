/*
 * Draws lines, rectangles and pixels through a QPainter, turning COLORREF values into Qt colours
 * on the way. The selected pen and brush are kept as pointers and read again for each line or
 * rectangle, so they must stay alive, and not be null, while selected.
 */
#include "dc.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <utility>

COLORREF GetSysColor(int nIndex) {
    if (nIndex != COLOR_WINDOW)
        return RGB(0, 0, 0);
    const QColor color = QApplication::palette().color(QPalette::Base);
    return RGB(color.red(), color.green(), color.blue());
}

CDC::CDC(QPaintDevice* pDevice) : m_painter(pDevice) {}

void CDC::FillSolidRect(const CRect& rect, COLORREF clr) {
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(clr));
}

void CDC::SetViewportOrg(int x, int y) {
    // Replaces the previous origin instead of adding to it.
    m_painter.setTransform(QTransform::fromTranslate(x, y));
}

CPen* CDC::SelectObject(CPen* pPen) {
    return std::exchange(m_pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return std::exchange(m_pBrush, pBrush);
}

void CDC::SelectStockObject(int nIndex) {
    if (nIndex == NULL_BRUSH)
        m_pBrush = &m_nullBrush;
}

QPen CDC::CurrentQPen() const {
    if (m_pPen->m_nStyle == PS_NULL)
        return Qt::NoPen;
    QPen pen(ToQColor(m_pPen->m_clr));
    // Qt treats width 0 as a cosmetic pen, so anything below 1 is raised to one pixel.
    pen.setWidth(std::max(1, m_pPen->m_nWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void CDC::ApplyBrush() {
    if (m_pBrush->m_bHollow)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(ToQColor(m_pBrush->m_clr));
}

void CDC::LineTo(int x, int y) {
    const CPoint from = m_ptCurrent;
    // The position moves even when nothing is drawn, so the next line starts from here.
    m_ptCurrent = {x, y};
    if (from == m_ptCurrent || m_pPen->m_nStyle == PS_NULL)
        return;
    // A flat cap leaves the last point out.
    m_painter.setPen(CurrentQPen());
    m_painter.drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

void CDC::Rectangle(int x1, int y1, int x2, int y2) {
    // A one-pixel outline reaches one pixel past the size given to drawRect, so the size is one
    // less: Rectangle(0, 0, 10, 10) passes 9 by 9 and its outline runs from pixel 0 to pixel 9.
    const QRect inner(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    if (inner.width() < 0 || inner.height() < 0)
        return;
    ApplyBrush();
    m_painter.setPen(Qt::NoPen);
    m_painter.drawRect(inner);
    if (m_pPen->m_nStyle != PS_NULL) {
        m_painter.setPen(CurrentQPen());
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(inner);
    }
}

void CDC::SetPixel(int x, int y, COLORREF clr) {
    m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(clr));
}
