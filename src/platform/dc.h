#pragma once

#include "brush.h"
#include "pen.h"
#include "wintypes.h"

#include <QPainter>

class QPaintDevice;

// Background modes of text and hatched brushes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

// Text formats of DrawText.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_SINGLELINE = 0x0020;

// System colours.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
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
    CPoint GetViewportOrg() const { return m_ptViewportOrg; }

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
    void Ellipse(int x1, int y1, int x2, int y2);
    void SetPixel(int x, int y, COLORREF clr);

    int SetBkMode(int nBkMode);
    COLORREF SetBkColor(COLORREF clr);
    COLORREF SetTextColor(COLORREF clr);
    // Text whose top-left corner is (x, y), in the context's font.
    void TextOut(int x, int y, const CString& str);
    void DrawText(const CString& str, const CRect& rect, UINT nFormat);

    // The painter underneath, for the image surfaces' copies.
    QPainter& Painter() { return m_painter; }

    static QColor ToQColor(COLORREF clr) {
        return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    }

private:
    QPen CurrentQPen() const;
    void ApplyBrush();

    QPainter m_painter;
    CPoint m_ptViewportOrg;
    CPoint m_ptCurrent;
    CPen m_defaultPen;
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    CPen m_nullPen{PS_NULL, 0, 0};
    CBrush m_nullBrush;
    CPen* m_pPen = &m_defaultPen;
    CBrush* m_pBrush = &m_defaultBrush;
    int m_nBkMode = OPAQUE;
    COLORREF m_clrBk = RGB(255, 255, 255);
    COLORREF m_clrText = RGB(0, 0, 0);
};
