/*
 * Gives the numeric ids and flag values that the framework shares with resources and callers.
 * Several are used as ranges or as bit masks, so their order and spacing matter as much as their
 * names. Some numbers occur twice with different meanings, which works because each is read in its
 * own context.
 */
#pragma once

#include "wintypes.h"

// The framework's own command, control and string ids, and the style and flag values the
// editor's code passes to the framework.

// Commands
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PRINT = 57607;
// The recent-file ids run from here to ID_FILE_MRU_LAST, both included: 57631 - 57616 + 1 = 16
// entries.
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_FILE_MRU_LAST = 57631;
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_WINDOW_SPLIT = 57653;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
// Equal to AFX_IDW_TOOLBAR, as the next id is to AFX_IDW_STATUS_BAR. CFrameWnd passes the command
// id straight to GetControlBar, so each pair must stay equal.
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Status-bar indicators
inline constexpr UINT ID_SEPARATOR = 0;
// The three indicator ids must stay consecutive: CFrameWnd maps them as one range from CAPS to
// SCRL.
inline constexpr UINT ID_INDICATOR_CAPS = 59137;
inline constexpr UINT ID_INDICATOR_NUM = 59138;
inline constexpr UINT ID_INDICATOR_SCRL = 59139;

// Control ids
inline constexpr UINT AFX_IDW_TOOLBAR = 59392;
inline constexpr UINT AFX_IDW_STATUS_BAR = 59393;
inline constexpr UINT AFX_IDW_PANE_FIRST = 59648;

// Strings
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr UINT AFX_IDP_ASK_TO_SAVE = 61442;
inline constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61443;
inline constexpr UINT AFX_IDP_PARSE_INT = 61704;
inline constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61705;

// Dialog results and standard control ids
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Window styles
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// The same bit as CBRS_ALIGN_BOTTOM; this one belongs in a frame's style, that one in a bar's.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Control-bar styles
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
// The union of the four alignment bits, used as a mask to drop the other style bits.
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
// Shares 0x0800 with TBSTYLE_FLAT, so a toolbar style and a bar style cannot be combined in one
// value.
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
// Alignment plus a border on the side facing the client: 0x2000 | 0x0800 = 0x2800.
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// Show states
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNORMAL = 1;

// Size notification types
inline constexpr UINT SIZE_RESTORED = 0;

// Mouse key-state flags
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

using UINT_PTR = std::uintptr_t;
using LONG = std::int32_t;
using LPARAM = std::intptr_t;
