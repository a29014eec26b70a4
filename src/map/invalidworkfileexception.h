#pragma once

#include "exception.h"

// A work file whose values the editor cannot hold (a cell size below 1, too many tiles...).
class CInvalidWorkFileException : public CException {
public:
    explicit CInvalidWorkFileException(CString strMessage,
                                       UINT nMessageBoxType = MB_OK | MB_ICONEXCLAMATION)
        : m_strMessage(std::move(strMessage)), m_nMessageBoxType(nMessageBoxType) {}
    CString GetErrorMessage() const override { return m_strMessage; }
    UINT GetMessageBoxType() const override { return m_nMessageBoxType; }

private:
    CString m_strMessage;
    UINT m_nMessageBoxType;
};
