/*
 * Asks for the size of a stamp: the template places two edit fields, and DoDataExchange ties them
 * to the two members that the caller reads after OK.
 */
#include "settiles.h"

#include "frameworkids.h"

namespace {

// No cancel button: Escape or the close box.
CDialogTemplate MakeTemplate() {
    return {
        QStringLiteral("타일 범위 지정"),
        QStringLiteral("MS Shell Dlg"),
        8,
        {91, 46},
        {
            {CDialogControl::defaultButton, IDOK, QStringLiteral("확인"), {20, 23, 70, 37}},
            {CDialogControl::edit, IDC_STAMP_COLS, {}, {7, 7, 36, 20}},
            {CDialogControl::edit, IDC_STAMP_ROWS, {}, {49, 7, 79, 20}},
            {CDialogControl::text, -1, QStringLiteral("X"), {41, 10, 49, 18}},
        },
    };
}

} // namespace

const CDialogTemplate& CSetTiles::Template() {
    // Built on the first call and kept, because callers receive a reference.
    static const CDialogTemplate dialog = MakeTemplate();
    return dialog;
}

CSetTiles::CSetTiles() : CDialog(Template()) {}

void CSetTiles::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STAMP_COLS, m_nStampCols);
    // Each range check directly follows its field's exchange, since a failed check returns the
    // focus to the field exchanged last.
    DDV_MinMaxInt(pDX, m_nStampCols, 1, 255);
    DDX_Text(pDX, IDC_STAMP_ROWS, m_nStampRows);
    DDV_MinMaxInt(pDX, m_nStampRows, 1, 255);
}
