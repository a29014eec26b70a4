/*
 * Gives access to the application's resource tables and loads strings from them. AfxLoadString
 * looks the id up in the program's own table, then among the built-in messages, and translates
 * what it finds.
 */
#include "resources.h"

#include "frameworkids.h"
#include "translation.h"
#include "winapp.h"

#include <QStringList>

const CResourceTables& AfxGetResources() {
    // Static, so the returned reference stays valid when there is no application object.
    static const CResourceTables none;
    const CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->m_resources : none;
}

namespace {

CString SourceString(UINT nID) {
    const auto& strings = AfxGetResources().strings;
    // An entry that is present wins even if its text is empty.
    if (const auto it = strings.find(nID); it != strings.end())
        return it->second;
    // The framework's own messages, used unless the program's string table has its own.
    switch (nID) {
    case AFX_IDS_IDLEMESSAGE:
        return QStringLiteral("Ready");
    case AFX_IDP_FAILED_TO_CREATE_DOC:
        return QStringLiteral("Failed to create empty document.");
    case AFX_IDP_PARSE_INT:
        return QStringLiteral("Please enter an integer.");
    case AFX_IDP_PARSE_INT_RANGE:
        return QStringLiteral("Please enter an integer between %1 and %2.");
    default:
        return {};
    }
}

} // namespace

CString AfxLoadString(UINT nID) {
    return CTranslation::Text(SourceString(nID));
}

CString AfxExtractSubString(const CString& strFull, int nField) {
    // Fields count from 0: field 1 of "A\nB" is "B", and field 2 gives an empty string.
    const QStringList fields = strFull.split(QLatin1Char('\n'));
    return nField < fields.size() ? fields[nField] : CString();
}
