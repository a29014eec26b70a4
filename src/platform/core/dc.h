#pragma once

#include "brush.h"
#include "pen.h"
#include "wintypes.h"

#include <QPainter>
#include <vector>

class QPaintDevice;

// Stock objects.
inline constexpr int NULL_BRUSH = 5;

// Background modes: whether text and hatches leave what lies behind them.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// DrawText formats.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_SINGLELINE = 0x0020;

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
    // Limits all further drawing to rect (logical coordinates) as well.
    void IntersectClipRect(const CRect& rect);
    // The smallest rectangle around what may be drawn (logical coordinates): the area being
    // repainted, or the whole device outside a repaint, within any clip set.
    void GetClipBox(CRect* pRect) const;

    // Saves the pen, brush, background mode, text colour, current point, clip and origin;
    // RestoreDC(-1) goes back to the last saved state, RestoreDC(n) to the state SaveDC
    // returned n for (and drops the later ones). False when there is no such state.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // The pen and brush in use, which the context does not own; each returns the one it
    // replaces. A fresh context draws with a black one-pixel pen and a white brush.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    void SelectStockObject(int nIndex);

    // Text and the gaps of hatched brushes: TRANSPARENT leaves what lies behind them,
    // OPAQUE (the start) fills them with the background colour (white). Return the old mode
    // or colour.
    int SetBkMode(int nBkMode);
    COLORREF SetTextColor(COLORREF clr);

    // Text in the current font with its top-left corner at (x, y).
    void TextOut(int x, int y, const CString& strText);
    // Text in rect: one line, left-aligned, vertically centred with DT_VCENTER.
    void DrawText(const CString& strText, const CRect& rect, UINT nFormat);
    CSize GetTextExtent(const CString& strText) const;
    // Every pixel TextOut(0, 0, strText) may touch, in either background mode: the text's
    // cell (its extent) and the ink of glyphs that reach beyond it, as a rectangle
    // relative to (0, 0).
    CRect GetTextBounds(const CString& strText) const;

    // Lines include their first point and leave out their last.
    void MoveTo(int x, int y) { m_ptCurrent = {x, y}; }
    void LineTo(int x, int y);
    // Outline with the pen, drawn inside the rectangle however wide the pen is, and the
    // rest with the brush; right and bottom are exclusive.
    void Rectangle(int x1, int y1, int x2, int y2);
    void SetPixel(int x, int y, COLORREF clr);

    // The painter underneath, for the image surfaces' copies.
    QPainter& Painter() { return m_painter; }

    static QColor ToQColor(COLORREF clr) {
        return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    }

private:
    QPen CurrentQPen() const;
    QBrush CurrentQBrush() const;
    QColor BackgroundFill() const;

    struct SavedState {
        CPen* pPen;
        CBrush* pBrush;
        int nBkMode;
        COLORREF clrText;
        CPoint ptCurrent;
    };

    QPainter m_painter;
    std::vector<SavedState> m_saved;
    CPoint m_ptCurrent;
    CPen m_defaultPen;
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    CBrush m_nullBrush;
    CPen* m_pPen = &m_defaultPen;
    CBrush* m_pBrush = &m_defaultBrush;
    int m_nBkMode = OPAQUE;
    COLORREF m_clrText = RGB(0, 0, 0);
};
