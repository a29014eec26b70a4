/*
 * Keeps the first argument that is not a flag as the file to open and ignores later ones.
 */
#include "commandlineinfo.h"

void CCommandLineInfo::ParseParam(const CString& strParam) {
    if (strParam.startsWith(QLatin1Char('-')) || !m_strFileName.isEmpty())
        return;
    m_strFileName = strParam;
    m_nShellCommand = FileOpen;
}
