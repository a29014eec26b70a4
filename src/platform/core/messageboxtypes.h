/*
 * Packs a message box's buttons, icon and modality into separate bits of one value, and the two
 * masks take the first two back out. MB_YESNO | MB_ICONEXCLAMATION is 0x34: MB_TYPEMASK gives 0x04
 * and MB_ICONMASK 0x30. Use one icon at a time, since 0x10 | 0x20 is already a third one.
 */
#pragma once

#include "wintypes.h"

// Message-box types, icons and modality, combined with |.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
