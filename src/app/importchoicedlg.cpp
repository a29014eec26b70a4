/*
 * Puts together in memory the dialog that asks how a Tiled map with too many tiles should come in,
 * and turns the answer into import options. MakeTemplate lays out a row for each choice on offer,
 * the command map ties the Split and Bake buttons to handlers that close the dialog with the
 * button's own id, and OptionsFor translates that id for the importer.
 */
#include "importchoicedlg.h"

#include "frameworkids.h"

namespace {

QString Quoted(const QStringList& names) {
    QStringList quoted;
    for (const QString& strName : names)
        quoted << QStringLiteral("'%1'").arg(strName);
    return quoted.join(QStringLiteral(", "));
}

// Rows run down from y, so leaving out the split row moves the others up. With it, Bake lies at
// 58, Cancel at 84 and the dialog is 105 high; without it these are 32, 58 and 79.
CDialogTemplate MakeTemplate(const CImportChoices& choices, const QString& strSaveName) {
    using K = CDialogControl;
    CDialogTemplate dialog;
    dialog.strCaption = QStringLiteral("Import Tiled Map");
    dialog.strFont = QStringLiteral("MS Shell Dlg");
    dialog.nPointSize = 8;
    dialog.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.controls.push_back(
        K::At(K::text, -1,
              QStringLiteral("The map needs %1 different tiles; a work file holds at most "
                             "255.\nChoose how it comes in:")
                  .arg(choices.nTiles),
              7, 7, 300, 18));
    int y = 32;
    if (choices.split) {
        // Width counts columns and height counts rows: 3 x 2 gives 6 parts, the last of them named
        // r2c3.
        const int nParts = choices.split->width() * choices.split->height();
        dialog.controls.push_back(K::At(K::button, CImportChoiceDlg::IDC_IMPORT_SPLIT,
                                        QStringLiteral("&Split"), 7, y, 50, 14));
        // The save name is filled in last, so a percent sign in it is not taken for one of the
        // earlier placeholders.
        dialog.controls.push_back(K::At(
            K::text, -1,
            QStringLiteral("Into %1 work files, %2 x %3 parts (%4-r1c1.wok to %4-r%3c%2.wok),\n"
                           "each with its own tileset, listed in %4.parts. The first opens.")
                .arg(nParts)
                .arg(choices.split->width())
                .arg(choices.split->height())
                .arg(strSaveName),
            64, y, 243, 18));
        y += 26;
    }
    dialog.controls.push_back(
        K::At(K::button, CImportChoiceDlg::IDC_IMPORT_BAKE, QStringLiteral("&Bake"), 7, y, 50, 14));
    // Both texts go in with one arg call, so a layer name that contains "%2" stays as it is.
    dialog.controls.push_back(
        K::At(K::text, -1,
              QStringLiteral("The bottom layers %1 go into the wallpaper %2-wallpaper.png\n"
                             "and can no longer be edited as tiles.")
                  .arg(Quoted(choices.bakedLayers), strSaveName),
              64, y, 243, 18));
    y += 26;
    // Cancel is the default button, so Enter pressed without a choice imports nothing.
    dialog.controls.push_back(
        K::At(K::defaultButton, IDCANCEL, QStringLiteral("Cancel"), 7, y, 50, 14));
    dialog.controls.push_back(
        K::At(K::text, -1, QStringLiteral("Nothing is written."), 64, y + 3, 243, 9));
    dialog.size = {314, y + 21};
    return dialog;
}

} // namespace

CImportChoiceDlg::CImportChoiceDlg(const CImportChoices& choices, const QString& strSaveName,
                                   CWnd* pParent)
    : CDialog(m_template, pParent), m_template(MakeTemplate(choices, strSaveName)) {}

const CCommandMap* CImportChoiceDlg::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(IDC_IMPORT_SPLIT, &CImportChoiceDlg::OnSplit),
        OnCommand(IDC_IMPORT_BAKE, &CImportChoiceDlg::OnBake),
    };
    static const CCommandMap map{CDialog::GetCommandMap(), entries};
    return &map;
}

// An id other than the two buttons' leaves both options off.
CImportOptions CImportChoiceDlg::OptionsFor(int nChoice) {
    CImportOptions options;
    options.bSplitAuto = nChoice == IDC_IMPORT_SPLIT;
    options.bBakeAuto = nChoice == IDC_IMPORT_BAKE;
    return options;
}
