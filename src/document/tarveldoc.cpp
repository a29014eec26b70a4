#include "tarveldoc.h"

#include "cmdui.h"
#include "currentfolder.h"
#include "filedialog.h"
#include "fileexception.h"
#include "frameworkids.h"
#include "mapsetting.h"
#include "messagebox.h"
#include "view.h"
#include "winapp.h"
#include "workfilereader.h"
#include "workfilesavedialog.h"
#include "workfilewriter.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// nFrom + nSteps * nPitch, held within the range of int.
int Offset(int nFrom, int nSteps, int nPitch) {
    const long long n = nFrom + static_cast<long long>(nSteps) * nPitch;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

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
        OnCommand(ID_EDIT_UNDO, &CTarvelDoc::OnEditUndo),
        OnUpdateCommand(ID_EDIT_UNDO, &CTarvelDoc::OnUpdateEditUndo),
        OnCommand(ID_EDIT_REDO, &CTarvelDoc::OnEditRedo),
        OnUpdateCommand(ID_EDIT_REDO, &CTarvelDoc::OnUpdateEditRedo),
    };
    static const CCommandMap map{CDocument::GetCommandMap(), entries};
    return &map;
}

BOOL CTarvelDoc::PaletteHitTest(CPoint point, int* pCol, int* pRow) const {
    const CSize pitch = PalettePitch();
    if (point.x < 0 || point.y < 0 || pitch.cx <= 0 || pitch.cy <= 0)
        return FALSE;
    const int nCol = point.x / pitch.cx;
    const int nRow = point.y / pitch.cy;
    if (nCol >= m_nTileCols || nRow >= m_nTileRows)
        return FALSE;
    // Tile numbers are one byte and 0 is no tile.
    const int nIndex = ColumnMajorIndex(nCol, nRow, m_nTileRows);
    if (nIndex >= 255 || nIndex >= TileCellCount())
        return FALSE;
    *pCol = nCol;
    *pRow = nRow;
    return TRUE;
}

std::array<CString, 4> CTarvelDoc::ReadoutTexts(DWORD dwWord) {
    return {QStringLiteral("타일1번호 %1").arg(int(Tile1Of(dwWord))),
            QStringLiteral("타일2번호 %1").arg(int(Tile2Of(dwWord))),
            QStringLiteral("타일속성 %1").arg(int(AttrOf(dwWord))),
            QStringLiteral("Object번호 %1").arg(int(ObjectOf(dwWord)))};
}

BOOL CTarvelDoc::PickTile(CView* pPalette, CPoint point) {
    m_pTileView = pPalette;
    m_nTileClickX = point.x;
    m_nTileClickY = point.y;
    int nCol = 0;
    int nRow = 0;
    if (!PaletteHitTest(point, &nCol, &nRow))
        return FALSE;
    m_nSelCol = nCol;
    m_nSelRow = nRow;

    const int nEntry = ColumnMajorIndex(nCol, nRow, m_nTileRows);
    const BYTE nTile = BYTE(nEntry + 1);
    const BYTE nAttr = AttrOf(m_pTileCells[std::size_t(nEntry)]);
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
    if (bWritesEntry)
        SetTileEntry(nEntry, m_dwBrush);
    NotifyChanges();
    // The selection frame moves, whether the entry changed or not.
    if (pPalette)
        pPalette->Invalidate(TRUE);
    return TRUE;
}

void CTarvelDoc::Stamp(int nCol, int nRow) {
    if (m_bMultiStamp == 0)
        StampCell(nCol, nRow);
    else
        StampBlock(nCol, nRow);
    NotifyChanges();
}

void CTarvelDoc::StampBlock(int nCol, int nRow) {
    // Before any real click there is no palette whose picks could be replayed.
    if (m_pTileView == nullptr)
        return;
    const CSize pitch = PalettePitch();
    for (int i = 0; i < m_nStampCols; ++i) {
        for (int j = 0; j < m_nStampRows; ++j) {
            const int nClickX = m_nTileClickX;
            const int nClickY = m_nTileClickY;
            const int nSelCol = m_nSelCol;
            const int nSelRow = m_nSelRow;
            PickTile(m_pTileView,
                     CPoint(Offset(nClickX, i, pitch.cx), Offset(nClickY, j, pitch.cy)));
            StampCell(nCol + i, nRow + j);
            m_nTileClickX = nClickX;
            m_nTileClickY = nClickY;
            m_nSelCol = nSelCol;
            m_nSelRow = nSelRow;
        }
    }
}

DWORD CTarvelDoc::SelectedTileEntry() const {
    // The eraser, and a selection that New left outside a smaller tile grid, paint no tile.
    if (m_nSelCol < 0 || m_nSelRow < 0 || m_nSelCol >= m_nTileCols || m_nSelRow >= m_nTileRows)
        return 0;
    const int nEntry = ColumnMajorIndex(m_nSelCol, m_nSelRow, m_nTileRows);
    return nEntry < TileCellCount() ? m_pTileCells[std::size_t(nEntry)] : 0;
}

void CTarvelDoc::StampCell(int nCol, int nRow) {
    if (!IsMapCell(nCol, nRow))
        return;
    const DWORD dwOld = MapCell(nCol, nRow);
    m_dwBrush = SelectedTileEntry();
    switch (m_nWorkMode) {
    case MODE_ATTR_TO_MAP:
        SetBrushTile1(Tile1Of(dwOld));
        SetBrushTile2(Tile2Of(dwOld));
        SetBrushObject(ObjectOf(dwOld));
        SetBrushAttr(m_nCurAttr);
        break;
    case MODE_TILE1_TO_MAP:
        break;
    case MODE_TILE2_TO_MAP:
        SetBrushTile1(Tile1Of(dwOld));
        SetBrushObject(ObjectOf(dwOld));
        break;
    case MODE_OBJECT_TO_MAP:
        SetBrushTile1(Tile1Of(dwOld));
        SetBrushTile2(Tile2Of(dwOld));
        break;
    default:
        // Attributes onto tiles, and any unknown mode, write nothing into the map.
        return;
    }
    SetMapCell(nCol, nRow, m_dwBrush);
}

void CTarvelDoc::SetMapCell(int nCol, int nRow, DWORD dwWord) {
    const int nIndex = ColumnMajorIndex(nCol, nRow, m_nMapRows);
    DWORD& dwCell = m_pMapCells[std::size_t(nIndex)];
    if (dwCell == dwWord)
        return;
    m_openEdit.AddCell(nCol, nRow, nIndex, dwCell, dwWord);
    dwCell = dwWord;
    m_pendingChange.AddCell(nCol, nRow);
}

void CTarvelDoc::SetTileEntry(int nEntry, DWORD dwWord) {
    DWORD& dwEntry = m_pTileCells[std::size_t(nEntry)];
    if (dwEntry == dwWord)
        return;
    m_openEdit.AddTileEntry(nEntry, dwEntry, dwWord);
    dwEntry = dwWord;
    m_pendingChange.m_bTileTable = TRUE;
}

void CTarvelDoc::NotifyChanges() {
    if (!m_bEditOpen)
        AddOpenEditToHistory();
    if (m_pendingChange.IsEmpty())
        return;
    const CMapChange change = m_pendingChange;
    m_pendingChange = {};
    ++m_nChanges;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::BeginEdit() {
    EndEdit();
    m_bEditOpen = true;
}

void CTarvelDoc::EndEdit() {
    m_bEditOpen = false;
    AddOpenEditToHistory();
}

void CTarvelDoc::AddOpenEditToHistory() {
    if (m_openEdit.IsEmpty())
        return;
    m_history.Add(std::move(m_openEdit));
    m_openEdit = {};
}

BOOL CTarvelDoc::CanUndo() const {
    return m_history.CanUndo() || !m_openEdit.IsEmpty();
}

BOOL CTarvelDoc::CanRedo() const {
    // What a stroke under way has changed would end the redo.
    return m_history.CanRedo() && m_openEdit.IsEmpty();
}

void CTarvelDoc::OnEditUndo() {
    // Undo during a stroke takes back what it painted so far.
    EndEdit();
    if (m_history.CanUndo())
        StepApplied(m_history.StepBack().Undo(*this));
}

void CTarvelDoc::OnEditRedo() {
    EndEdit();
    if (m_history.CanRedo())
        StepApplied(m_history.StepForward().Redo(*this));
}

void CTarvelDoc::StepApplied(const CMapChange& change) {
    ++m_nChanges;
    SetModifiedFlag(!m_history.IsAtSavedPoint());
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanUndo());
}

void CTarvelDoc::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanRedo());
}

void CTarvelDoc::SetSavedPoint() {
    EndEdit();
    m_history.SetSavedPoint();
    SetModifiedFlag(FALSE);
    // Saved, opened or new: nothing is left to recover.
    m_autosave.Remove();
}

void CTarvelDoc::MarkChangedOutsideHistory() {
    m_history.LoseSavedPoint();
    ++m_nChanges;
    SetModifiedFlag(TRUE);
}

void CTarvelDoc::Autosave() {
    if (!IsModified()) {
        // Undone back to the saved map: an earlier autosave holds nothing to recover.
        m_autosave.Remove();
        return;
    }
    if (m_nChanges == m_nChangesAutosaved)
        return;
    m_autosave.Save(*this, GetPathName());
    m_nChangesAutosaved = m_nChanges;
}

void CTarvelDoc::RestoreAutosave(const CAutosave::CLeftover& leftover) {
    OpenWorkFile(leftover.strWokPath);
    SetPathName(leftover.strWorkFile);
    MarkChangedOutsideHistory();
    m_autosave.Adopt(leftover);
    m_nChangesAutosaved = m_nChanges;
    UpdateAllViews(nullptr);
    RepaintMainWindow();
}

void CTarvelDoc::StartFreshHistory() {
    m_openEdit = {};
    m_history.Clear();
}

void CTarvelDoc::OnEraser() {
    m_dwBrush = 0;
    m_nSelCol = -1;
    m_nSelRow = -1;
}

QStringList CTarvelDoc::OpenWorkFile(const CString& strWokPath) {
    const DWORD* pMapCellsBefore = m_pMapCells.get();
    QStringList notices;
    try {
        notices = CMapData::OpenWorkFile(strWokPath);
    } catch (...) {
        // An Open that failed after the cells were read leaves a map the history is not for.
        if (m_pMapCells.get() != pMapCellsBefore)
            StartFreshHistory();
        throw;
    }
    StartFreshHistory();
    m_nSelCol = 0;
    m_nSelRow = 0;
    const struct {
        const CImage& image;
        const CString& strName;
        const char* pszShownWithout;
    } images[] = {{m_imgTileset, m_strTilesetPath, "its tiles"},
                  {m_imgWallpaper, m_strWallpaperPath, "its wallpaper"}};
    // The map is drawn at once, so its images are decoded now, to tell a damaged one.
    for (const auto& image : images) {
        if (!image.strName.isEmpty() && !image.image.Decode())
            notices << QStringLiteral("%1 could not be loaded: the map is shown without %2.")
                           .arg(ReadableFileName(image.strName),
                                QLatin1String(image.pszShownWithout));
    }
    return notices;
}

void CTarvelDoc::SaveWorkFile(CString strName) {
    if (strName == strAskForName) {
        SaveWithDialog();
        return;
    }
    CWorkFileWriter::Write(*this, CCurrentFolder::Get(), strName + QStringLiteral(".wok"), strName);
}

void CTarvelDoc::OnFileNew() {
    if (!SaveModified())
        return;
    CFileDialog dialog(TRUE, {}, {}, CMapSetting::dwImageFlags, CMapSetting::strImageFilter);
    if (dialog.DoModal() != IDOK)
        return;
    // A file that is no image leaves the palette empty; the settings are still asked for.
    m_imgTileset.Destroy();
    m_imgTileset.Load(dialog.GetPathName());
    m_strTilesetPath = dialog.GetFileName();

    // Cancelled, the new tileset stays with the old map, and the panes show it; a map with
    // another tileset is a change to save.
    CMapSetting setting;
    if (setting.DoModal() != IDOK) {
        MarkChangedOutsideHistory();
        RepaintMainWindow();
        return;
    }

    // Both arrays before anything changes, so that a failed allocation leaves the old map
    // whole and its dimensions matching its arrays.
    CellArray pMapCells = AllocateCellArray(setting.m_nMapCols, setting.m_nMapRows);
    CellArray pTileCells = AllocateCellArray(setting.m_nTileCols, setting.m_nTileRows);
    m_nMapCols = setting.m_nMapCols;
    m_nMapRows = setting.m_nMapRows;
    m_nCellWidth = setting.m_nCellWidth;
    m_nCellHeight = setting.m_nCellHeight;
    m_nTileCols = setting.m_nTileCols;
    m_nTileRows = setting.m_nTileRows;
    m_clrTileKey = setting.m_clrTileKey;
    m_pMapCells = std::move(pMapCells);
    m_pTileCells = std::move(pTileCells);
    StartFreshHistory();

    // A bare name, found in the folder the wallpaper was chosen from.
    m_imgWallpaper.Destroy();
    if (!setting.m_strWallpaperPath.isEmpty())
        m_imgWallpaper.Load(setting.m_strWallpaperPath);
    m_strWallpaperPath = setting.m_strWallpaperPath;
    m_nWallpaperAlpha = setting.m_nWallpaperAlpha;
    // The question before New dealt with the old map's changes; the new map has none, and
    // no work file yet.
    SetPathName({});
    SetSavedPoint();

    // The map view takes its new scroll sizes; every pane repaints.
    UpdateAllViews(nullptr);
    RepaintMainWindow();
}

void CTarvelDoc::RepaintMainWindow() {
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->Invalidate(TRUE);
}

void CTarvelDoc::OnFileOpen() {
    if (!SaveModified())
        return;
    CFileDialog dialog(TRUE, strWorkFileExt, strWorkFileName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return;
    const QStringList notices = OpenWorkFile(dialog.GetPathName());
    OpenSucceeded(dialog.GetPathName(), notices);
}

void CTarvelDoc::OnFileSave() {
    if (GetPathName().isEmpty())
        SaveWorkFile(strAskForName);
    else
        SaveAs(GetPathName());
}

BOOL CTarvelDoc::SaveWithDialog() {
    // One mistyped name would otherwise replace another map's trio for good.
    const CString strName =
        GetPathName().isEmpty() ? strWorkFileName : QFileInfo(GetPathName()).fileName();
    CWorkFileSaveDialog dialog(strWorkFileExt, strName, dwWorkFileFlags, strWorkFileFilter);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    SaveAs(dialog.GetPathName());
    return TRUE;
}

void CTarvelDoc::SaveAs(const CString& strWokPath) {
    const CString strPath = QFileInfo(CCurrentFolder::Resolve(strWokPath)).absoluteFilePath();
    // The work file is saved; a tileset or wallpaper it will open other than this map's own
    // is worth knowing.
    for (const CString& strNotice : SaveWorkFileAs(strPath))
        AfxMessageBox(strNotice, MB_OK | MB_ICONINFORMATION);
    SetPathName(strPath);
    SetSavedPoint();
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strPath);
}

BOOL CTarvelDoc::DoSave(const CString& strPathName) {
    BOOL bSaved = FALSE;
    AfxCallWndProc([&] {
        if (strPathName.isEmpty()) {
            bSaved = SaveWithDialog();
        } else {
            SaveAs(strPathName);
            bSaved = TRUE;
        }
    });
    return bSaved;
}

BOOL CTarvelDoc::OnOpenDocument(const CString& strPathName) {
    const CString strPath = QFileInfo(CCurrentFolder::Resolve(strPathName)).absoluteFilePath();
    BOOL bOpened = FALSE;
    QStringList notices;
    AfxCallWndProc([&] {
        notices = OpenWorkFile(strPath);
        bOpened = TRUE;
    });
    if (!bOpened)
        return FALSE;
    CCurrentFolder::Set(QFileInfo(strPath).absolutePath());
    OpenSucceeded(strPath, notices);
    return TRUE;
}

void CTarvelDoc::OpenSucceeded(const CString& strWokPath, const QStringList& notices) {
    SetPathName(QFileInfo(strWokPath).absoluteFilePath());
    SetSavedPoint();
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strWokPath);
    UpdateAllViews(nullptr);
    // Said once, with the map in place: a map shown without its tiles is no surprise then.
    if (!notices.isEmpty())
        AfxMessageBox(notices.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION);
}
