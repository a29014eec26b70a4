#include "tarveldoc.h"

#include "currentfolder.h"
#include "filedialog.h"
#include "frameworkids.h"
#include "messagebox.h"
#include "view.h"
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

BOOL CTarvelDoc::PickTile(CView* pPalette, CPoint point) {
    m_pTileView = pPalette;
    m_nTileClickX = point.x;
    m_nTileClickY = point.y;
    const int nPitchX = m_nCellWidth + 2;
    const int nPitchY = m_nCellHeight + 2;
    if (point.x < 0 || point.y < 0 || nPitchX <= 0 || nPitchY <= 0)
        return FALSE;
    const int nCol = point.x / nPitchX;
    const int nRow = point.y / nPitchY;
    if (nCol >= m_nTileCols || nRow >= m_nTileRows)
        return FALSE;
    m_nSelCol = nCol;
    m_nSelRow = nRow;

    // Tile numbers are one byte; a grid of more than 255 tiles never reaches the table here.
    const BYTE nTile = BYTE(ColumnMajorIndex(nCol, nRow, m_nTileRows) + 1);
    const int nEntry = nTile - 1;
    DWORD* pEntry =
        nEntry >= 0 && nEntry < TileCellCount() ? &m_pTileCells[std::size_t(nEntry)] : nullptr;
    const BYTE nAttr = pEntry ? AttrOf(*pEntry) : 0;
    bool bWritesEntry = true;
    switch (m_nWorkMode) {
    case MODE_ATTR_TO_TILE:
        m_dwBrush = MakeCellWord(0, 0, m_nCurAttr, 0);
        break;
    case MODE_TILE1_TO_MAP:
        m_dwBrush = MakeCellWord(nTile, 0, nAttr, 0);
        break;
    case MODE_TILE2_TO_MAP:
        m_dwBrush = MakeCellWord(0, nTile, nAttr, 0);
        break;
    case MODE_OBJECT_TO_MAP:
        m_dwBrush = MakeCellWord(0, 0, nAttr, nTile);
        break;
    default:
        m_dwBrush = 0;
        bWritesEntry = false;
        break;
    }
    if (bWritesEntry && pEntry) {
        if (*pEntry != m_dwBrush)
            SetModifiedFlag(TRUE);
        *pEntry = m_dwBrush;
    }
    if (pPalette)
        pPalette->Invalidate(TRUE);
    return TRUE;
}

void CTarvelDoc::OnEraser() {
    m_dwBrush = 0;
    m_nSelCol = -1;
    m_nSelRow = -1;
}

void CTarvelDoc::OpenWorkFile(const CString& strWokPath) {
    CMapData::OpenWorkFile(strWokPath);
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
    // The work file is saved; a tileset or wallpaper it will open other than this map's own
    // is worth knowing.
    for (const CString& strNotice : SaveWorkFileAs(dialog.GetPathName()))
        AfxMessageBox(strNotice, MB_OK | MB_ICONINFORMATION);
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
