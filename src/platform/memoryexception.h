/*
 * An exception without data of its own that reports a fixed message.
 */
#pragma once

#include "exception.h"

class CMemoryException : public CException {
public:
    CString GetErrorMessage() const override { return QStringLiteral("Out of memory."); }
};
