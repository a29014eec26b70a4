#pragma once

#include "exception.h"

// A work file whose values the editor cannot hold (a cell size below 1, too many tiles...).
class CInvalidWorkFileException : public CException {
public:
    explicit CInvalidWorkFileException(CString strMessage) : m_strMessage(std::move(strMessage)) {}
    CString GetErrorMessage() const override { return m_strMessage; }
    UINT GetMessageBoxType() const override { return MB_OK | MB_ICONEXCLAMATION; }

private:
    CString m_strMessage;
};
