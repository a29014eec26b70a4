#pragma once

#include "exception.h"

// A map that cannot be exported or imported as it stands; the text says what and where.
class CInterchangeException : public CException {
public:
    explicit CInterchangeException(CString strMessage) : m_strMessage(std::move(strMessage)) {}
    CString GetErrorMessage() const override { return m_strMessage; }

private:
    CString m_strMessage;
};
