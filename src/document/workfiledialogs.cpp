/*
 * Runs modal file dialogs and hands back only the chosen path or name, leaving the reading and
 * writing of files to the caller; work files share one extension, filter and set of flags for
 * opening and saving.
 */
#include "workfiledialogs.h"

#include "filedialog.h"
#include "mapsetting.h"
#include "workfilesavedialog.h"

#include <QFileInfo>

namespace {

const CString strWorkFileExt = QStringLiteral("wok");
const CString strWorkFileName = QStringLiteral("*.wok");
const CString strWorkFileFilter = QStringLiteral("작업 파일 (*.wok) | *.wok||");
constexpr DWORD dwWorkFileFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

} // namespace

std::optional<CString> CWorkFileDialogs::AskWorkFileToOpen() {
    CFileDialog dialog(TRUE, strWorkFileExt, strWorkFileName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

std::optional<CString> CWorkFileDialogs::AskWorkFileToSave(const CString& strCurrentPath) {
    // Only the file name is offered, without its folder: maps/level.wok gives level.wok.
    const CString strName =
        strCurrentPath.isEmpty() ? strWorkFileName : QFileInfo(strCurrentPath).fileName();
    // This subclass adds the overwrite prompt and also asks about an existing .map or .tile, which
    // a plain CFileDialog would not.
    CWorkFileSaveDialog dialog(strWorkFileExt, strName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

std::optional<CWorkFileDialogs::CChosenFile> CWorkFileDialogs::AskTileset() {
    CFileDialog dialog(TRUE, {}, {}, CMapSetting::dwImageFlags, CMapSetting::strImageFilter);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return CChosenFile{dialog.GetPathName(), dialog.GetFileName()};
}
