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

// Every message box of the program: captioned with the application title; a box of only
// OK (or OK and Cancel) that names no icon gets the exclamation icon, a Yes/No box the
// question icon. Returns IDOK, IDCANCEL, IDYES or IDNO. Timers keep firing while it is open.
int AfxMessageBox(const CString& strText, UINT nType = MB_OK);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);

// The box itself, with the caption and type as given.
int ShowMessageBox(const CString& strCaption, const CString& strText, UINT nType);
