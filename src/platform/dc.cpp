#include "dc.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

COLORREF GetSysColor(int nIndex) {
    const QPalette palette = QApplication::palette();
    QColor color;
    switch (nIndex) {
    case COLOR_WINDOW:
        color = palette.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
        color = palette.color(QPalette::Text);
        break;
    default:
        color = palette.color(QPalette::Button);
        break;
    }
    return RGB(color.red(), color.green(), color.blue());
}

CDC::CDC(QPaintDevice* pDevice) : m_painter(pDevice) {}

void CDC::FillSolidRect(const CRect& rect, COLORREF clr) {
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(clr));
}

void CDC::SetViewportOrg(int x, int y) {
    m_ptViewportOrg = {x, y};
    m_painter.setTransform(QTransform::fromTranslate(x, y));
}

CPen* CDC::SelectObject(CPen* pPen) {
    return std::exchange(m_pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return std::exchange(m_pBrush, pBrush);
}

void CDC::SelectStockObject(int nIndex) {
    switch (nIndex) {
    case NULL_BRUSH:
        m_pBrush = &m_nullBrush;
        break;
    case WHITE_BRUSH:
        m_pBrush = &m_defaultBrush;
        break;
    case NULL_PEN:
        m_pPen = &m_nullPen;
        break;
    case BLACK_PEN:
        m_pPen = &m_defaultPen;
        break;
    default:
        break;
    }
}

QPen CDC::CurrentQPen() const {
    if (m_pPen->m_nStyle == PS_NULL)
        return Qt::NoPen;
    QPen pen(ToQColor(m_pPen->m_clr));
    pen.setWidth(std::max(1, m_pPen->m_nWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void CDC::ApplyBrush() {
    switch (m_pBrush->m_nKind) {
    case CBrush::solid:
        m_painter.setBrush(ToQColor(m_pBrush->m_clr));
        break;
    case CBrush::hatch: {
        static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,
                                                Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        const int n = std::clamp(m_pBrush->m_nHatch, 0, 5);
        m_painter.setBrush(QBrush(ToQColor(m_pBrush->m_clr), styles[n]));
        m_painter.setBackgroundMode(m_nBkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        m_painter.setBackground(ToQColor(m_clrBk));
        break;
    }
    case CBrush::hollow:
        m_painter.setBrush(Qt::NoBrush);
        break;
    }
}

void CDC::LineTo(int x, int y) {
    const CPoint from = m_ptCurrent;
    m_ptCurrent = {x, y};
    if (from == m_ptCurrent || m_pPen->m_nStyle == PS_NULL)
        return;
    // A flat cap leaves the last point out.
    m_painter.setPen(CurrentQPen());
    m_painter.drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

void CDC::Rectangle(int x1, int y1, int x2, int y2) {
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

void CDC::Ellipse(int x1, int y1, int x2, int y2) {
    ApplyBrush();
    m_painter.setPen(CurrentQPen());
    m_painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void CDC::SetPixel(int x, int y, COLORREF clr) {
    m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(clr));
}

int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_nBkMode, nBkMode);
}

COLORREF CDC::SetBkColor(COLORREF clr) {
    return std::exchange(m_clrBk, clr);
}

COLORREF CDC::SetTextColor(COLORREF clr) {
    return std::exchange(m_clrText, clr);
}

void CDC::TextOut(int x, int y, const CString& str) {
    const QFontMetrics metrics = m_painter.fontMetrics();
    if (m_nBkMode == OPAQUE)
        m_painter.fillRect(QRect(x, y, metrics.horizontalAdvance(str), metrics.height()),
                           ToQColor(m_clrBk));
    m_painter.setPen(ToQColor(m_clrText));
    m_painter.drawText(QPoint(x, y + metrics.ascent()), str);
}

void CDC::DrawText(const CString& str, const CRect& rect, UINT nFormat) {
    int nFlags = Qt::TextSingleLine;
    nFlags |= (nFormat & DT_CENTER)  ? Qt::AlignHCenter
              : (nFormat & DT_RIGHT) ? Qt::AlignRight
                                     : Qt::AlignLeft;
    nFlags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    const QRect target(rect.left, rect.top, rect.Width(), rect.Height());
    if (m_nBkMode == OPAQUE)
        m_painter.fillRect(m_painter.boundingRect(target, nFlags, str).intersected(target),
                           ToQColor(m_clrBk));
    m_painter.setPen(ToQColor(m_clrText));
    m_painter.drawText(target, nFlags, str);
}
