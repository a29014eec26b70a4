#pragma once

#include "wintypes.h"

// Base of the errors a command can raise; the command dispatcher shows GetErrorMessage()
// in a message box and the program goes on.
class CException {
public:
    virtual ~CException() = default;
    virtual CString GetErrorMessage() const = 0;
};
