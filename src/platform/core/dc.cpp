/*
 * Offers GDI-style drawing on top of a Qt painter. The selected pen and brush are kept as pointers
 * and turned into Qt colours, pens and brushes at each drawing call, so they must outlive their
 * selection. These pointers, the background mode, the text colour and the current point live
 * outside the painter. SaveDC and RestoreDC therefore move m_saved and the painter's own stack in
 * step, and a change to one without the other would mix up the levels.
 */
#include "dc.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPalette>

#include <algorithm>
#include <utility>

COLORREF GetSysColor(int nIndex) {
    // Only the window background follows the palette; other indexes give black.
    if (nIndex != COLOR_WINDOW)
        return RGB(0, 0, 0);
    const QColor color = QGuiApplication::palette().color(QPalette::Base);
    return RGB(color.red(), color.green(), color.blue());
}

CDC::CDC(QPaintDevice* pDevice) : m_painter(pDevice) {}

void CDC::FillSolidRect(const CRect& rect, COLORREF clr) {
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(clr));
}

void CDC::SetViewportOrg(int x, int y) {
    // Replaces the whole transform instead of adding to it: two calls with (10, 0) leave the
    // origin at 10, not 20.
    m_painter.setTransform(QTransform::fromTranslate(x, y));
}

void CDC::IntersectClipRect(const CRect& rect) {
    // With no clip set there is nothing to narrow, so the first rectangle becomes the clip and
    // later ones shrink it.
    m_painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                          m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CDC::GetClipBox(CRect* pRect) const {
    // The system clip is the area being repainted, in the pixels of the window's surface
    // (a child widget sits at an offset in it); the device transform maps logical
    // coordinates there.
    const QPaintEngine* pEngine = m_painter.paintEngine();
    QRect device = pEngine->systemClip().boundingRect();
    // An empty system clip is taken as no limit, so the whole device counts as the area.
    if (device.isEmpty())
        device = QRect(0, 0, m_painter.device()->width(), m_painter.device()->height());
    // Every logical pixel that touches the area, also under a scaling transform.
    QRect box = m_painter.deviceTransform().inverted().mapRect(QRectF(device)).toAlignedRect();
    // The painter's own clip is in logical coordinates, so it can be applied only after the area
    // has been mapped back to them.
    if (m_painter.hasClipping())
        box &= m_painter.clipBoundingRect().toAlignedRect();
    *pRect = box.isEmpty()
                 ? CRect()
                 : CRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
}

int CDC::SaveDC() {
    m_saved.push_back({m_pPen, m_pBrush, m_nBkMode, m_clrText, m_ptCurrent});
    m_painter.save();
    // The depth after the push is the level's number, so the first save returns 1.
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    // A negative number counts back from the newest level: with three saved, -1 gives 3 + 1 - 1 =
    // 3 and -3 gives 1. 0 and -4 both end at level 0 and are refused.
    const int nLevel = nSavedDC < 0 ? int(m_saved.size()) + 1 + nSavedDC : nSavedDC;
    if (nLevel < 1 || nLevel > int(m_saved.size()))
        return FALSE;
    // Newer levels are dropped without being applied. The wanted level is then applied and dropped
    // as well, so RestoreDC(2) with three saved leaves one.
    while (int(m_saved.size()) > nLevel) {
        m_saved.pop_back();
        m_painter.restore();
    }
    // A reference into m_saved, so its fields must be copied out before the pop_back below.
    const SavedState& state = m_saved.back();
    m_pPen = state.pPen;
    m_pBrush = state.pBrush;
    m_nBkMode = state.nBkMode;
    m_clrText = state.clrText;
    m_ptCurrent = state.ptCurrent;
    m_saved.pop_back();
    m_painter.restore();
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pPen) {
    // The previous pen is handed back so that the caller can select it again later.
    return std::exchange(m_pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return std::exchange(m_pBrush, pBrush);
}

void CDC::SelectStockObject(int nIndex) {
    // Other indexes leave the selection unchanged.
    if (nIndex == NULL_BRUSH)
        m_pBrush = &m_nullBrush;
}

QPen CDC::CurrentQPen() const {
    QPen pen(ToQColor(m_pPen->m_clr));
    // Widths below 1 are raised to 1, which also avoids Qt's width 0, a cosmetic pen that ignores
    // the transform.
    pen.setWidth(std::max(1, m_pPen->m_nWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt measures dashes in pen widths, so dividing by the width keeps dashes and gaps 4 units
    // long: at width 2 the pattern is 2.0, and 2.0 * 2 = 4.
    if (m_pPen->m_nStyle == PS_DASH)
        pen.setDashPattern({4.0 / pen.width(), 4.0 / pen.width()});
    return pen;
}

QBrush CDC::CurrentQBrush() const {
    if (m_pBrush->m_bHollow)
        return Qt::NoBrush;
    // The diagonal cross is the one hatch that is drawn; a brush with another style fills solid.
    if (m_pBrush->m_nHatchStyle == HS_DIAGCROSS)
        return QBrush(ToQColor(m_pBrush->m_clr), Qt::DiagCrossPattern);
    return QBrush(ToQColor(m_pBrush->m_clr));
}

QColor CDC::BackgroundFill() const {
    return m_nBkMode == OPAQUE ? QColor(Qt::white) : QColor(Qt::transparent);
}

int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_nBkMode, nBkMode);
}

COLORREF CDC::SetTextColor(COLORREF clr) {
    return std::exchange(m_clrText, clr);
}

void CDC::TextOut(int x, int y, const CString& strText) {
    const QFontMetrics metrics = m_painter.fontMetrics();
    const QRect rect(x, y, metrics.horizontalAdvance(strText), metrics.height());
    if (m_nBkMode == OPAQUE)
        m_painter.fillRect(rect, BackgroundFill());
    m_painter.setPen(ToQColor(m_clrText));
    // y is the top of the text while Qt places the baseline: with y = 10 and an ascent of 12, the
    // text is drawn at 22.
    m_painter.drawText(QPoint(x, y + metrics.ascent()), strText);
}

void CDC::DrawText(const CString& strText, const CRect& rect, UINT nFormat) {
    const QRect qrect(rect.left, rect.top, rect.Width(), rect.Height());
    const int nAlign = Qt::AlignLeft | (nFormat & DT_VCENTER ? Qt::AlignVCenter : Qt::AlignTop) |
                       (nFormat & DT_SINGLELINE ? Qt::TextSingleLine : 0);
    // The background covers only the text's own box, cut to rect, and not the whole of rect.
    if (m_nBkMode == OPAQUE)
        m_painter.fillRect(m_painter.boundingRect(qrect, nAlign, strText) & qrect,
                           BackgroundFill());
    // The save keeps the clip and pen set here from outlasting the call. The clip narrows one
    // already in force instead of replacing it.
    m_painter.save();
    m_painter.setClipRect(qrect, Qt::IntersectClip);
    m_painter.setPen(ToQColor(m_clrText));
    m_painter.drawText(qrect, nAlign, strText);
    m_painter.restore();
}

CSize CDC::GetTextExtent(const CString& strText) const {
    const QFontMetrics metrics = m_painter.fontMetrics();
    return CSize(metrics.horizontalAdvance(strText), metrics.height());
}

CRect CDC::GetTextBounds(const CString& strText) const {
    const QFontMetrics metrics = m_painter.fontMetrics();
    // The ink box is in whole pixels around the glyph outlines; one more pixel on each
    // side covers the antialiasing.
    const QRect ink =
        metrics.boundingRect(strText).translated(0, metrics.ascent()).adjusted(-1, -1, 1, 1);
    // The box is relative to the point passed to TextOut. Joining the ink with the advance box
    // covers glyphs that overhang it, so left or top can be negative.
    const QRect bounds = ink | QRect(0, 0, metrics.horizontalAdvance(strText), metrics.height());
    // QRect's right() and bottom() name the last pixel inside, so the exclusive edges of the CRect
    // are computed from width and height.
    return CRect(bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                 bounds.top() + bounds.height());
}

void CDC::LineTo(int x, int y) {
    // The current point moves even when nothing is drawn, so a null pen can be used to position
    // the next line.
    const CPoint from = m_ptCurrent;
    m_ptCurrent = {x, y};
    if (from == m_ptCurrent || m_pPen->m_nStyle == PS_NULL)
        return;
    // A flat cap leaves the last point out.
    m_painter.setPen(CurrentQPen());
    m_painter.drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

void CDC::Rectangle(int x1, int y1, int x2, int y2) {
    // x2 and y2 are exclusive: (0, 0, 10, 5) covers columns 0 to 9 and rows 0 to 4. Reversed or
    // equal corners give an empty rectangle and draw nothing.
    const QRect outer(x1, y1, x2 - x1, y2 - y1);
    if (outer.isEmpty())
        return;
    QRect inner = outer;
    if (m_pPen->m_nStyle != PS_NULL) {
        // The border lies inside the rectangle and is capped at half its size, rounded up. A pen
        // of 4 on a 5 by 20 rectangle gives min(4, 3, 10) = 3: the side strips meet, inner gets a
        // width of 5 - 6 = -1, and no filling follows.
        const int nWidth = std::min(
            {std::max(1, m_pPen->m_nWidth), (outer.width() + 1) / 2, (outer.height() + 1) / 2});
        inner.adjust(nWidth, nWidth, -nWidth, -nWidth);
        const QColor pen = ToQColor(m_pPen->m_clr);
        m_painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), nWidth), pen);
        m_painter.fillRect(QRect(outer.left(), outer.bottom() - nWidth + 1, outer.width(), nWidth),
                           pen);
        m_painter.fillRect(QRect(outer.left(), outer.top(), nWidth, outer.height()), pen);
        m_painter.fillRect(QRect(outer.right() - nWidth + 1, outer.top(), nWidth, outer.height()),
                           pen);
    }
    const QBrush brush = CurrentQBrush();
    if (inner.isEmpty() || brush.style() == Qt::NoBrush)
        return;
    // A hatch paints only its lines, so the gaps are filled first: white in OPAQUE mode, otherwise
    // with a transparent colour that leaves what is beneath.
    if (brush.style() != Qt::SolidPattern)
        m_painter.fillRect(inner, BackgroundFill());
    m_painter.fillRect(inner, brush);
}

void CDC::SetPixel(int x, int y, COLORREF clr) {
    // A filled unit square needs no pen and follows the transform like the other shapes.
    m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(clr));
}
