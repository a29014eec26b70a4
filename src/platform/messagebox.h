#pragma once

#include "messageboxtypes.h"

// Every message box of the program: captioned with the application title; a box of only
// OK (or OK and Cancel) that names no icon gets the exclamation icon, a Yes/No box the
// question icon. The text shows in the interface's language. Returns IDOK, IDCANCEL, IDYES or
// IDNO. Timers keep firing while it is open.
int AfxMessageBox(const CString& strText, UINT nType = MB_OK);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);

// The box itself, with the caption and type as given.
int ShowMessageBox(const CString& strCaption, const CString& strText, UINT nType);
