#pragma once

#include "wintypes.h"

#include <map>
#include <vector>

class CDC;

// A menu item; an item with sub-items is a pop-up, one with neither text nor id a separator.
struct CMenuTemplate {
    CString strText;
    UINT nID = 0;
    std::vector<CMenuTemplate> items;
};

// Accelerator modifier flags.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// Virtual-key codes of the keys the accelerators use ('A'..'Z' are their letters).
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F6 = 0x75;
// The key of '=' and '+', and that of '-' and '_'.
inline constexpr WORD VK_OEM_PLUS = 0xBB;
inline constexpr WORD VK_OEM_MINUS = 0xBD;
// The '/' key.
inline constexpr WORD VK_OEM_2 = 0xBF;

struct CAccelerator {
    BYTE fVirt;
    WORD nKey;
    UINT nCmd;
};

// Buttons of nButtonWidth x nButtonHeight pixels; 0 in the button list is a separator.
// pfnDrawImages draws the images side by side, image i at x = i * nButtonWidth, on a
// background of RGB(192, 192, 192), which shows as transparent.
struct CToolBarTemplate {
    int nButtonWidth = 16;
    int nButtonHeight = 15;
    std::vector<UINT> buttons;
    void (*pfnDrawImages)(CDC& dc) = nullptr;
};

// An icon drawn at each of its sizes (square, nSize pixels).
struct CIconTemplate {
    std::vector<int> sizes;
    void (*pfnDraw)(CDC& dc, int nSize) = nullptr;
};

// A control of a dialog, placed in dialog units. A group box only frames and names the
// controls that lie on it; it takes neither the focus nor the mouse.
struct CDialogControl {
    enum Kind { text, icon, button, defaultButton, edit, groupBox, checkBox };
    Kind nKind;
    int nID;
    CString strText;
    CRect rect; // left, top, right, bottom in dialog units
    UINT nIconID = 0;

    // A control at (x, y), cx x cy dialog units large.
    static CDialogControl At(Kind nKind, int nID, const CString& strText, int x, int y, int cx,
                             int cy) {
        return {nKind, nID, strText, CRect(CPoint(x, y), CSize(cx, cy))};
    }
};

// Dialog styles. A dialog without WS_CAPTION has no caption bar; one with WS_THICKFRAME
// has a sizing border and can be resized, others keep the size of their template.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;

struct CDialogTemplate {
    CString strCaption;
    CString strFont;
    int nPointSize = 8;
    CSize size; // dialog units
    std::vector<CDialogControl> controls;
    DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
};

// The resources of the program: what a Windows program finds in its module.
struct CResourceTables {
    std::map<UINT, CString> strings;
    std::map<UINT, CMenuTemplate> menus;
    std::map<UINT, CToolBarTemplate> toolBars;
    std::map<UINT, std::vector<CAccelerator>> accelerators;
    std::map<UINT, CIconTemplate> icons;
    std::map<UINT, CDialogTemplate> dialogs;
};

// The running application's resources; empty when no application object exists.
const CResourceTables& AfxGetResources();

// String nID of the application, else the framework's own string nID, else empty; in the
// interface's language.
CString AfxLoadString(UINT nID);

// Field nField (0 first) of a string whose fields are separated by '\n'.
CString AfxExtractSubString(const CString& strFull, int nField);
