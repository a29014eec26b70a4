/*
 * Reports exhausted memory with a fixed text and keeps no state of its own.
 */
#pragma once

#include "exception.h"

class CMemoryException : public CException {
public:
    CString GetErrorMessage() const override { return QStringLiteral("Out of memory."); }
    UINT GetMessageBoxType() const override { return MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL; }
};
