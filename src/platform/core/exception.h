#pragma once

#include "messageboxtypes.h"
#include "wintypes.h"

// Base of the errors a command can raise; the command dispatcher shows GetErrorMessage()
// in a message box and the program goes on.
class CException {
public:
    virtual ~CException() = default;
    virtual CString GetErrorMessage() const = 0;
    // How the message box that shows it looks: a failure inside a command stops it.
    virtual UINT GetMessageBoxType() const { return MB_OK | MB_ICONSTOP; }
};
