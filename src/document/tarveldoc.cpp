#include "tarveldoc.h"

#include "currentfolder.h"
#include "filedialog.h"
#include "frameworkids.h"
#include "winapp.h"
#include "workfilereader.h"
#include "workfilewriter.h"

#include <QFileInfo>

namespace {

const CString strWorkFileExt = QStringLiteral("wok");
const CString strWorkFileName = QStringLiteral("*.wok");
const CString strWorkFileFilter = QStringLiteral("작업 파일 (*.wok) | *.wok||");
constexpr DWORD dwWorkFileFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

} // namespace

CTarvelDoc::CTarvelDoc()
    : m_pMapCells(AllocateCellArray(m_nMapCols, m_nMapRows)),
      m_pTileCells(AllocateCellArray(m_nTileCols, m_nTileRows)) {}

const CCommandMap* CTarvelDoc::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_FILE_NEW, &CTarvelDoc::OnFileNew),
        OnCommand(ID_FILE_OPEN, &CTarvelDoc::OnFileOpen),
        OnCommand(ID_FILE_SAVE, &CTarvelDoc::OnFileSave),
        OnCommand(ID_ERASER, &CTarvelDoc::OnEraser),
    };
    static const CCommandMap map{CDocument::GetCommandMap(), entries};
    return &map;
}

void CTarvelDoc::OnEraser() {
    m_dwBrush = 0;
    m_nSelCol = -1;
    m_nSelRow = -1;
}

void CTarvelDoc::OpenWorkFile(const CString& strWokPath) {
    CWorkFileContents contents = CWorkFileReader::ReadHeaderAndMap(strWokPath);

    const CWorkFileHeader& header = contents.header;
    m_strTilesetPath = header.strTilesetPath;
    m_nTileCols = header.nTileCols;
    m_nTileRows = header.nTileRows;
    m_nCellWidth = header.nCellWidth;
    m_nCellHeight = header.nCellHeight;
    m_nMapCols = header.nMapCols;
    m_nMapRows = header.nMapRows;
    m_strWallpaperPath = header.strWallpaperPath;
    m_nWallpaperAlpha = header.nWallpaperAlpha;
    m_clrTileKey = header.clrTileKey;
    m_pMapCells = std::move(contents.pMapCells);
    m_pTileCells = std::move(contents.pTileCells);

    CWorkFileReader::ReadTileTable(strWokPath, m_pTileCells.get(), TileCellCount());

    const CString strFolder = QFileInfo(strWokPath).absolutePath();
    const auto reload = [&](CImage& image, const CString& strName) {
        image.Destroy();
        const CString strPath = CWorkFileReader::ResolveStoredName(strFolder, strName);
        if (!strPath.isEmpty())
            image.Load(strPath);
    };
    reload(m_imgTileset, m_strTilesetPath);
    reload(m_imgWallpaper, m_strWallpaperPath);
    m_nSelCol = 0;
    m_nSelRow = 0;
}

void CTarvelDoc::SaveWorkFile(CString strName) {
    if (strName == strAskForName) {
        SaveWithDialog();
        return;
    }
    CWorkFileWriter::Write(*this, CCurrentFolder::Get(), strName + QStringLiteral(".wok"), strName);
}

void CTarvelDoc::SaveWorkFileAs(const CString& strWokPath) {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    CWorkFileWriter::Write(*this, wok.absolutePath(), wok.fileName(), wok.completeBaseName());
}

void CTarvelDoc::OnFileNew() {
    // The new map itself comes with the map settings dialog; unsaved work is asked for first.
    SaveModified();
}

void CTarvelDoc::OnFileOpen() {
    if (!SaveModified())
        return;
    CFileDialog dialog(TRUE, strWorkFileExt, strWorkFileName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return;
    OpenWorkFile(dialog.GetPathName());
    OpenSucceeded(dialog.GetPathName());
}

void CTarvelDoc::OnFileSave() {
    SaveWorkFile(strAskForName);
}

BOOL CTarvelDoc::SaveWithDialog() {
    CFileDialog dialog(FALSE, strWorkFileExt, strWorkFileName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    SaveWorkFileAs(dialog.GetPathName());
    SetModifiedFlag(FALSE);
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(dialog.GetPathName());
    return TRUE;
}

BOOL CTarvelDoc::DoSave(const CString&) {
    // The document keeps no file name of its own, so every save asks for one.
    BOOL bSaved = FALSE;
    AfxCallWndProc([&] { bSaved = SaveWithDialog(); });
    return bSaved;
}

BOOL CTarvelDoc::OnOpenDocument(const CString& strPathName) {
    const CString strPath = QFileInfo(CCurrentFolder::Resolve(strPathName)).absoluteFilePath();
    BOOL bOpened = FALSE;
    AfxCallWndProc([&] {
        OpenWorkFile(strPath);
        bOpened = TRUE;
    });
    if (!bOpened)
        return FALSE;
    CCurrentFolder::Set(QFileInfo(strPath).absolutePath());
    OpenSucceeded(strPath);
    return TRUE;
}

void CTarvelDoc::OpenSucceeded(const CString& strWokPath) {
    SetModifiedFlag(FALSE);
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strWokPath);
    UpdateAllViews(nullptr);
}
