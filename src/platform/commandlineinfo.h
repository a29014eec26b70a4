#pragma once

#include "wintypes.h"

// What the command line asks for: a new empty document, or opening the named file.
// Arguments starting with '-' are flags, which the program has none of.
class CCommandLineInfo {
public:
    enum Shell { FileNew, FileOpen };

    void ParseParam(const CString& strParam);

    Shell m_nShellCommand = FileNew;
    CString m_strFileName;
};
