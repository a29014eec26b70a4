#pragma once

#include "frameworkids.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "tileview.h"

// The program's resource ids; the command ids live beside their handlers' classes.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDD_PREFERENCES = 101;
inline constexpr UINT IDP_OLE_INIT_FAILED = 100;

// Status-bar panes 0 to 3: what lies under the mouse.
inline constexpr UINT ID_INDICATOR_TILE1 = 101;
inline constexpr UINT ID_INDICATOR_TILE2 = 102;
inline constexpr UINT ID_INDICATOR_ATTR = 103;
inline constexpr UINT ID_INDICATOR_OBJECT = 104;
// The map view's zoom level, as wide as its widest text.
inline constexpr UINT ID_INDICATOR_ZOOM = 105;
