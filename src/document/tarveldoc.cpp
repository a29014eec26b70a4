#include "tarveldoc.h"

#include "cmdui.h"
#include "currentfolder.h"
#include "file.h"
#include "fileexception.h"
#include "framewnd.h"
#include "frameworkids.h"
#include "mapsetting.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "terrainretiler.h"
#include "translation.h"
#include "view.h"
#include "winapp.h"
#include "workfiledialogs.h"
#include "workfilereader.h"
#include "workfilewriter.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// How long the status bar says that a save succeeded.
constexpr int nSavedMessageTime = 4000;

const CString strNoCellsOnClipboard = QStringLiteral("The clipboard holds no map cells.");

// The part of rect that lies within the map of nCols x nRows cells.
CRect ClipToMap(const CRect& rect, int nCols, int nRows) {
    // Whatever comes out empty is returned as the zero rectangle, so two empty selections compare
    // equal in SetSelection.
    const CRect rectClipped(std::max(rect.left, 0), std::max(rect.top, 0),
                            std::min(rect.right, nCols), std::min(rect.bottom, nRows));
    return rectClipped.IsRectEmpty() ? CRect() : rectClipped;
}

// Right and bottom lie outside, so an empty rectangle contains no cell; FillAt relies on this when
// nothing is selected.
bool Contains(const CRect& rect, int nCol, int nRow) {
    return nCol >= rect.left && nCol < rect.right && nRow >= rect.top && nRow < rect.bottom;
}

// nFrom + nSteps * nPitch, held within the range of int.
int Offset(int nFrom, int nSteps, int nPitch) {
    // Widened before the multiplication, so the product cannot overflow before it is clamped. Two
    // steps of 32 from 40 give 104.
    const long long n = nFrom + static_cast<long long>(nSteps) * nPitch;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

} // namespace

CTarvelDoc::CTarvelDoc() {
    const auto changed = [this] { TerrainRulesFileChanged(); };
    QObject::connect(&m_terrainRulesWatcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&m_terrainRulesWatcher, &QFileSystemWatcher::directoryChanged, changed);
}
CTarvelDoc::~CTarvelDoc() = default;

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
        OnCommand(ID_EDIT_SELECT_ALL, &CTarvelDoc::OnEditSelectAll),
        OnCommand(ID_EDIT_CANCEL, &CTarvelDoc::OnEditCancel),
        OnCommand(ID_EDIT_COPY, &CTarvelDoc::OnEditCopy),
        OnUpdateCommand(ID_EDIT_COPY, &CTarvelDoc::OnUpdateNeedsSelection),
        OnCommand(ID_EDIT_CUT, &CTarvelDoc::OnEditCut),
        OnUpdateCommand(ID_EDIT_CUT, &CTarvelDoc::OnUpdateNeedsSelection),
        OnCommand(ID_EDIT_CLEAR, &CTarvelDoc::OnEditClear),
        OnUpdateCommand(ID_EDIT_CLEAR, &CTarvelDoc::OnUpdateNeedsSelection),
        OnCommand(ID_EDIT_PASTE, &CTarvelDoc::OnEditPaste),
        OnUpdateCommand(ID_EDIT_PASTE, &CTarvelDoc::OnUpdateEditPaste),
        OnCommand(ID_TERRAIN_BRUSH, &CTarvelDoc::OnTerrainBrush),
        OnUpdateCommand(ID_TERRAIN_BRUSH, &CTarvelDoc::OnUpdateTerrainBrush),
        OnCommand(ID_RETILE_MAP, &CTarvelDoc::OnRetileMap),
        OnUpdateCommand(ID_RETILE_MAP, &CTarvelDoc::OnUpdateNeedsTerrainRules),
    };
    static const CCommandMap map{CDocument::GetCommandMap(), entries};
    return &map;
}

std::optional<MapLayer> CTarvelDoc::EditedLayer() const {
    const std::optional<int> nShift = LayerShiftOf(m_nWorkMode);
    return nShift ? std::optional(LayerAtShift(*nShift)) : std::nullopt;
}

DWORD CTarvelDoc::WriteMask(DWORD dwEditMask) const {
    if (const std::optional<int> nShift = LayerShiftOf(m_nWorkMode); nShift && m_bKeepOtherLayers)
        dwEditMask &= DWORD(0xFF) << *nShift;
    return dwEditMask & ~m_layersLocked.WordMask();
}

bool CTarvelDoc::RefusedByLock() const {
    const std::optional<MapLayer> layer = EditedLayer();
    if (!layer || !m_layersLocked.Contains(*layer))
        return false;
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->SetMessageText(QStringLiteral("%1 is locked.").arg(LayerName(*layer)));
    return true;
}

void CTarvelDoc::ShowLayer(MapLayer layer, bool bShown) {
    if (m_layersShown.Contains(layer) == bShown)
        return;
    m_layersShown = m_layersShown.With(layer, bShown);
    TellViews(&CMapChange::m_bLayersShown);
}

void CTarvelDoc::LockLayer(MapLayer layer, bool bLocked) {
    if (m_layersLocked.Contains(layer) == bLocked)
        return;
    m_layersLocked = m_layersLocked.With(layer, bLocked);
    TellViews(&CMapChange::m_bLayerEditing);
}

void CTarvelDoc::SetKeepOtherLayers(bool bKeep) {
    if (m_bKeepOtherLayers == bKeep)
        return;
    m_bKeepOtherLayers = bKeep;
    TellViews(&CMapChange::m_bLayerEditing);
}

void CTarvelDoc::TellViews(BOOL CMapChange::*pWhat) {
    CMapChange change;
    change.*pWhat = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
}

BOOL CTarvelDoc::PaletteHitTest(CPoint point, int* pCol, int* pRow) const {
    const CSize pitch = PalettePitch();
    if (point.x < 0 || point.y < 0 || pitch.cx <= 0 || pitch.cy <= 0)
        return FALSE;
    const int nCol = point.x / pitch.cx;
    const int nRow = point.y / pitch.cy;
    if (nCol >= Shape().nTileCols || nRow >= Shape().nTileRows)
        return FALSE;
    // Tile numbers are one byte and 0 is no tile.
    const int nIndex = ColumnMajorIndex(nCol, nRow, Shape().nTileRows);
    if (nIndex >= 255 || nIndex >= TileCellCount())
        return FALSE;
    *pCol = nCol;
    *pRow = nRow;
    return TRUE;
}

std::array<CString, 4> CTarvelDoc::ReadoutTexts(DWORD dwWord) {
    return {CTranslation::Text(QStringLiteral("타일1번호 %1")).arg(int(Tile1Of(dwWord))),
            CTranslation::Text(QStringLiteral("타일2번호 %1")).arg(int(Tile2Of(dwWord))),
            CTranslation::Text(QStringLiteral("타일속성 %1")).arg(int(AttrOf(dwWord))),
            CTranslation::Text(QStringLiteral("Object번호 %1")).arg(int(ObjectOf(dwWord)))};
}

BOOL CTarvelDoc::PickTile(CView* pPalette, CPoint point) {
    EndPaste();
    m_pTileView = pPalette;
    m_nTileClickX = point.x;
    m_nTileClickY = point.y;
    int nCol = 0;
    int nRow = 0;
    if (!PaletteHitTest(point, &nCol, &nRow))
        return FALSE;
    m_nSelCol = nCol;
    m_nSelRow = nRow;

    const int nEntry = ColumnMajorIndex(nCol, nRow, Shape().nTileRows);
    const BYTE nTile = BYTE(nEntry + 1);
    const BYTE nAttr = AttrOf(TileEntry(nEntry));
    bool bWritesEntry = true;
    const std::optional<int> nLayerShift = LayerShiftOf(m_nWorkMode);
    if (m_nWorkMode == MODE_ATTR_TO_TILE) {
        m_dwBrush = MakeCellWord(0, 0, m_nCurAttr, 0);
    } else if (nLayerShift && *nLayerShift != ATTR_SHIFT) {
        // The tile in the mode's layer, with the attribute the tile has.
        m_dwBrush = WithCellByte(MakeCellWord(0, 0, nAttr, 0), *nLayerShift, nTile);
    } else {
        m_dwBrush = 0;
        bWritesEntry = false;
    }
    m_recorder.NameStep(EditKind::PalettePick);
    if (bWritesEntry)
        m_recorder.SetTileEntry(nEntry, m_dwBrush);
    NotifyChanges();
    // The selection frame moves, whether the entry changed or not.
    if (pPalette)
        pPalette->Invalidate(TRUE);
    return TRUE;
}

void CTarvelDoc::Stamp(int nCol, int nRow) {
    if (RefusedByLock())
        return;
    m_recorder.NameStep(m_pasteBlock    ? EditKind::Paste
                        : m_nSelCol < 0 ? EditKind::Erase
                                        : EditKind::Paint);
    if (m_pasteBlock)
        PlacePasteBlock(nCol, nRow);
    else if (m_bMultiStamp == 0)
        StampCell(nCol, nRow);
    else
        StampBlock(nCol, nRow);
    NotifyChanges();
}

void CTarvelDoc::PlacePasteBlock(int nCol, int nRow) {
    const CCellBlock& block = *m_pasteBlock;
    const DWORD dwWriteMask = PasteWriteMask();
    // Cells beyond the map are skipped; the block keeps its tile numbers whatever the tileset.
    const CRect rect = ClipToMap(CRect(nCol, nRow, nCol + block.m_nCols, nRow + block.m_nRows),
                                 Shape().nMapCols, Shape().nMapRows);
    for (int i = rect.left; i < rect.right; ++i)
        for (int j = rect.top; j < rect.bottom; ++j)
            m_recorder.SetMapCell(
                i, j, MergeBrush(MapCell(i, j), block.At(i - nCol, j - nRow), dwWriteMask));
}

void CTarvelDoc::StampBlock(int nCol, int nRow) {
    // Before any real click there is no palette whose picks could be replayed.
    if (m_pTileView == nullptr)
        return;
    const CSize pitch = PalettePitch();
    for (int i = 0; i < m_nStampCols; ++i) {
        for (int j = 0; j < m_nStampRows; ++j) {
            // PickTile overwrites the click and the selection, so both are put back after each
            // cell. Otherwise the offsets would add up, to 0, 1 and 3 tiles instead of 0, 1 and 2.
            const int nClickX = m_nTileClickX;
            const int nClickY = m_nTileClickY;
            const int nSelCol = m_nSelCol;
            const int nSelRow = m_nSelRow;
            PickTile(m_pTileView,
                     CPoint(Offset(nClickX, i, pitch.cx), Offset(nClickY, j, pitch.cy)));
            // Comes after the pick, because StampCell reads the entry that PickTile has just
            // selected and perhaps rewritten.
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
    if (m_nSelCol < 0 || m_nSelRow < 0 || m_nSelCol >= Shape().nTileCols ||
        m_nSelRow >= Shape().nTileRows)
        return 0;
    const int nEntry = ColumnMajorIndex(m_nSelCol, m_nSelRow, Shape().nTileRows);
    return nEntry < TileCellCount() ? TileEntry(nEntry) : 0;
}

void CTarvelDoc::StampCell(int nCol, int nRow) {
    if (!IsMapCell(nCol, nRow))
        return;
    m_dwBrush = SelectedTileEntry();
    // Attributes onto tiles, and any unknown mode, write nothing into the map.
    if (m_nWorkMode < MODE_ATTR_TO_MAP || m_nWorkMode > MODE_OBJECT_TO_MAP)
        return;
    m_dwBrush = StampedWord(MapCell(nCol, nRow), m_dwBrush);
    m_recorder.SetMapCell(nCol, nRow, m_dwBrush);
}

std::optional<int> CTarvelDoc::LayerShiftOf(BYTE nMode) {
    switch (nMode) {
    case MODE_ATTR_TO_MAP:
        return ATTR_SHIFT;
    case MODE_TILE1_TO_MAP:
        return TILE1_SHIFT;
    case MODE_TILE2_TO_MAP:
        return TILE2_SHIFT;
    case MODE_OBJECT_TO_MAP:
        return OBJECT_SHIFT;
    default:
        return std::nullopt;
    }
}

DWORD CTarvelDoc::StampWriteMask() const {
    constexpr DWORD dwAttr = DWORD(0xFF) << ATTR_SHIFT;
    switch (m_nWorkMode) {
    case MODE_ATTR_TO_MAP:
        return WriteMask(dwAttr);
    case MODE_TILE2_TO_MAP:
        return WriteMask(DWORD(0xFF) << TILE2_SHIFT | dwAttr);
    case MODE_OBJECT_TO_MAP:
        return WriteMask(DWORD(0xFF) << OBJECT_SHIFT | dwAttr);
    default:
        return WriteMask(0xFFFFFFFF);
    }
}

void CTarvelDoc::NotifyChanges() {
    CMapChange change = m_recorder.TakePendingChange();
    if (IsTerrainBrushOn() && !change.m_rectCells.IsRectEmpty())
        RetileAround(change.m_rectCells, change);
    if (!m_bEditOpen)
        m_recorder.CloseStep();
    if (change.IsEmpty())
        return;
    ++m_nChanges;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::RetileAround(const CRect& rectCells, CMapChange& change) {
    const int nRows = Shape().nMapRows;
    for (const auto& cell : CTerrainRetiler::Retile(m_terrainRules, *this, rectCells)) {
        const int nCol = cell.nIndex / nRows;
        const int nRow = cell.nIndex % nRows;
        if (m_recorder.SetRunCell(nCol, nRow, cell.nIndex, UnlockedPart(cell)))
            change.AddCell(nCol, nRow);
    }
}

DWORD CTarvelDoc::UnlockedPart(const CTerrainRetiler::CCellChange& cell) const {
    const DWORD dwLocked = m_layersLocked.WordMask();
    return (cell.dwOld & dwLocked) | (cell.dwNew & ~dwLocked);
}

QStringList CTarvelDoc::ReadTerrainRules() {
    // A tileset without a rules file has no rules, and nothing is wrong with them.
    if (m_terrainRulesBytes.isEmpty()) {
        m_terrainRules = CTerrainRules();
        return {};
    }
    return m_terrainRules.Read(m_terrainRulesBytes,
                               QFileInfo(TerrainRulesName(m_strTilesetPath)).fileName(),
                               Shape().nTileCols, Shape().nTileRows);
}

CString CTarvelDoc::TerrainRulesPath() const {
    return m_strWatchedTileset.isEmpty() ? CString() : TerrainRulesName(m_strWatchedTileset);
}

void CTarvelDoc::SaveTerrainRules(const QByteArray& bytes) {
    CFile file;
    file.Open(TerrainRulesPath(), CFile::modeWrite);
    file.Write(bytes.constData(), std::size_t(bytes.size()));
    file.Close();
    TerrainRulesFileChanged();
}

void CTarvelDoc::WatchTerrainRules(const CString& strTilesetPath) {
    m_strWatchedTileset = strTilesetPath;
    if (const QStringList watched =
            m_terrainRulesWatcher.files() + m_terrainRulesWatcher.directories();
        !watched.isEmpty())
        m_terrainRulesWatcher.removePaths(watched);
    if (strTilesetPath.isEmpty())
        return;
    const QFileInfo rules(TerrainRulesName(strTilesetPath));
    // The folder too: an editor that saves by renaming replaces the file being watched, and
    // a rules file may be made where there was none.
    m_terrainRulesWatcher.addPath(rules.absolutePath());
    if (rules.exists())
        m_terrainRulesWatcher.addPath(rules.absoluteFilePath());
}

void CTarvelDoc::TerrainRulesFileChanged() {
    // Long work may be reading the rules on other threads while its progress shows.
    if (CProgressDlg::IsAnyRunning()) {
        QTimer::singleShot(nRulesRetryMs, &m_terrainRulesWatcher,
                           [this] { TerrainRulesFileChanged(); });
        return;
    }
    const QByteArray before = m_terrainRulesBytes;
    LoadTerrainRules(m_strWatchedTileset);
    WatchTerrainRules(m_strWatchedTileset);
    if (m_terrainRulesBytes == before)
        return;
    if (const QStringList problems = ReadTerrainRules(); !problems.isEmpty())
        AfxMessageBox(problems.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION);
}

void CTarvelDoc::OnTerrainBrush() {
    m_bTerrainBrush = !m_bTerrainBrush;
}

void CTarvelDoc::OnUpdateTerrainBrush(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_terrainRules.IsEmpty());
    pCmdUI->SetCheck(m_bTerrainBrush);
}

void CTarvelDoc::OnUpdateNeedsTerrainRules(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_terrainRules.IsEmpty());
}

void CTarvelDoc::OnRetileMap() {
    EndEdit();
    CProgressDlg progress(QStringLiteral("Re-tiling the map..."));
    auto changes = CTerrainRetiler::RetileMap(m_terrainRules, *this, 0, &progress);
    if (progress.WasCancelled())
        return;
    // Only what the unlocked layers take.
    std::erase_if(changes, [this](CTerrainRetiler::CCellChange& cell) {
        cell.dwNew = UnlockedPart(cell);
        return cell.dwNew == cell.dwOld;
    });
    if (changes.empty()) {
        AfxMessageBox(QStringLiteral("Every cell already has the tiles its terrain rules give it."),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The step keeps a run of neighbours that change alike as one.
    std::size_t nRuns = 0;
    for (std::size_t i = 0; i < changes.size(); ++i)
        nRuns += i == 0 || changes[i].nIndex != changes[i - 1].nIndex + 1 ||
                 changes[i].dwOld != changes[i - 1].dwOld ||
                 changes[i].dwNew != changes[i - 1].dwNew;
    const std::size_t nBytes = nRuns * CMapEdit::RunBytes();
    if (nBytes > m_recorder.History().LimitBytes() &&
        AfxMessageBox(QStringLiteral("Re-tiling changes %1 cells, more than the undo history "
                                     "holds: it will be the only step left to undo. Re-tile "
                                     "the map?")
                          .arg(QLocale(QLocale::English).toString(qulonglong(changes.size()))),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_recorder.NameStep(EditKind::Retile);
    for (const auto& cell : changes)
        m_recorder.SetRunCell(cell.nIndex / Shape().nMapRows, cell.nIndex % Shape().nMapRows,
                              cell.nIndex, cell.dwNew);
    m_recorder.AddChangedCells(CRect(0, 0, Shape().nMapCols, Shape().nMapRows));
    // The brush's re-tiling would find nothing left to change.
    const BOOL bTerrainBrush = std::exchange(m_bTerrainBrush, FALSE);
    NotifyChanges();
    m_bTerrainBrush = bTerrainBrush;
}

void CTarvelDoc::BeginEdit() {
    // A stroke still open is closed first, so its changes do not run into the step of the new one.
    EndEdit();
    m_bEditOpen = true;
}

void CTarvelDoc::EndEdit() {
    m_bEditOpen = false;
    m_recorder.CloseStep();
}

BOOL CTarvelDoc::CanUndo() const {
    return m_recorder.History().CanUndo() || !m_recorder.IsStepEmpty();
}

BOOL CTarvelDoc::CanRedo() const {
    // What a stroke under way has changed would end the redo.
    return m_recorder.History().CanRedo() && m_recorder.IsStepEmpty();
}

std::optional<EditKind> CTarvelDoc::UndoKind() const {
    if (!m_recorder.IsStepEmpty())
        return m_recorder.OpenStepKind();
    if (!m_recorder.History().CanUndo())
        return std::nullopt;
    return m_recorder.History().StepToUndo().Kind();
}

std::optional<EditKind> CTarvelDoc::RedoKind() const {
    if (!CanRedo())
        return std::nullopt;
    return m_recorder.History().StepToRedo().Kind();
}

void CTarvelDoc::OnEditUndo() {
    // Undo during a stroke takes back what it painted so far.
    EndEdit();
    CMapChange change;
    const CMapEdit* pStep = m_recorder.Undo(&change);
    StepApplied(pStep, change, QStringLiteral("Undone: %1"));
}

void CTarvelDoc::OnEditRedo() {
    EndEdit();
    CMapChange change;
    const CMapEdit* pStep = m_recorder.Redo(&change);
    StepApplied(pStep, change, QStringLiteral("Redone: %1"));
}

void CTarvelDoc::StepApplied(const CMapEdit* pStep, const CMapChange& applied,
                             const CString& strDone) {
    if (pStep == nullptr)
        return;
    ++m_nChanges;
    SetModifiedFlag(!m_recorder.History().IsAtSavedPoint());
    CMapChange change = applied;
    // An entry put back changes nothing the map shows: the palette goes to it.
    change.m_nShownEntry = pStep->LastTileEntry().value_or(-1);
    UpdateAllViews(nullptr, change.AsHint());
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->SetMessageText(strDone.arg(EditKindName(pStep->Kind())));
}

void CTarvelDoc::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    const std::optional<EditKind> kind = UndoKind();
    pCmdUI->Enable(kind.has_value());
    pCmdUI->SetText(kind ? QStringLiteral("&Undo %1\tCtrl+Z").arg(EditKindName(*kind))
                         : QStringLiteral("&Undo\tCtrl+Z"));
}

void CTarvelDoc::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    const std::optional<EditKind> kind = RedoKind();
    pCmdUI->Enable(kind.has_value());
    pCmdUI->SetText(kind ? QStringLiteral("&Redo %1\tCtrl+Y").arg(EditKindName(*kind))
                         : QStringLiteral("&Redo\tCtrl+Y"));
}

void CTarvelDoc::SetSavedPoint() {
    EndEdit();
    m_recorder.History().SetSavedPoint();
    SetModifiedFlag(FALSE);
    // Saved, opened or new: nothing is left to recover.
    m_autosave.Remove();
}

void CTarvelDoc::MarkChangedOutsideHistory() {
    m_recorder.History().LoseSavedPoint();
    ++m_nChanges;
    SetModifiedFlag(TRUE);
}

void CTarvelDoc::Autosave() {
    if (!IsModified()) {
        // Undone back to the saved map: an earlier autosave holds nothing to recover.
        m_autosave.Remove();
        return;
    }
    // The counter also moves on undo and redo, so it shows a map that differs from the last
    // autosave where the modified flag alone would not.
    if (m_nChanges == m_nChangesAutosaved)
        return;
    m_autosave.Save(*this, GetPathName());
    // Noted only once Save has returned, so a save that ends in an exception is tried again next
    // time.
    m_nChangesAutosaved = m_nChanges;
}

void CTarvelDoc::RestoreAutosave(const CAutosave::CLeftover& leftover) {
    const QStringList notices = OpenWorkFile(leftover.strWokPath);
    SetPathName(leftover.strWorkFile);
    MarkChangedOutsideHistory();
    m_autosave.Adopt(leftover);
    m_nChangesAutosaved = m_nChanges;
    UpdateAllViews(nullptr);
    RepaintMainWindow();
    // A damaged autosave must not go over the work file unseen.
    if (!notices.isEmpty())
        AfxMessageBox(notices.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION);
}

template <class TReplace> auto CTarvelDoc::ReplaceMap(TReplace replace) {
    struct CSelectionOfReplacedMap {
        CTarvelDoc& doc;
        const DWORD* pCellsBefore;
        ~CSelectionOfReplacedMap() {
            if (doc.MapCells() != pCellsBefore)
                doc.m_rectSelection = {};
        }
    } selection{*this, MapCells()};
    return m_recorder.ReplaceMap(replace);
}

void CTarvelDoc::SetWorkMode(BYTE nMode) {
    if (nMode != m_nWorkMode) {
        m_nWorkMode = nMode;
        // The layers panel marks the layer edits go to.
        TellViews(&CMapChange::m_bLayerEditing);
    }
    EndPaste();
}

void CTarvelDoc::EndPaste() {
    // Each palette pick and mode change comes through here, so without a block the views are left
    // alone.
    if (!m_pasteBlock)
        return;
    m_pasteBlock.reset();
    CMapChange change;
    change.m_bPasteBlock = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::SetSelection(const CRect& rectCells) {
    const CRect rectOld = m_rectSelection;
    m_rectSelection = ClipToMap(rectCells, Shape().nMapCols, Shape().nMapRows);
    if (m_rectSelection == rectOld)
        return;
    for (const CRect& rect : {rectOld, m_rectSelection}) {
        CMapChange change;
        change.AddCells(rect);
        if (!change.IsEmpty())
            UpdateAllViews(nullptr, change.AsHint());
    }
}

void CTarvelDoc::OnEditSelectAll() {
    SetSelection(CRect(0, 0, Shape().nMapCols, Shape().nMapRows));
}

void CTarvelDoc::OnEditCancel() {
    SetSelection(CRect());
    EndPaste();
}

void CTarvelDoc::OnUpdateNeedsSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_rectSelection.IsRectEmpty());
}

void CTarvelDoc::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_clipboard.HoldsCells());
}

void CTarvelDoc::OnEditCopy() {
    const CRect rect = ClipToMap(m_rectSelection, Shape().nMapCols, Shape().nMapRows);
    if (rect.IsRectEmpty())
        return;
    CMapClipboard::Put(*this, rect,
                       CBlockPicture(*this, CPoint(rect.left, rect.top), m_layersShown));
}

void CTarvelDoc::OnEditCut() {
    OnEditCopy();
    ClearSelection(EditKind::Cut);
}

void CTarvelDoc::OnEditClear() {
    ClearSelection(EditKind::Delete);
}

void CTarvelDoc::ClearSelection(EditKind kind) {
    EndEdit();
    if (RefusedByLock())
        return;
    m_recorder.NameStep(kind);
    const DWORD dwWriteMask = WriteMask(0xFFFFFFFF);
    const CRect rect = ClipToMap(m_rectSelection, Shape().nMapCols, Shape().nMapRows);
    for (int i = rect.left; i < rect.right; ++i)
        for (int j = rect.top; j < rect.bottom; ++j)
            m_recorder.SetMapCell(i, j, MergeBrush(MapCell(i, j), 0, dwWriteMask));
    NotifyChanges();
}

void CTarvelDoc::OnEditPaste() {
    std::optional<CCellBlock> block = CMapClipboard::Block();
    if (!block) {
        AfxMessageBox(strNoCellsOnClipboard, MB_OK);
        return;
    }
    m_pasteBlock = std::move(block);
    CMapChange change;
    change.m_bPasteBlock = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::FillAt(int nCol, int nRow) {
    const int nShift = LayerShiftOf(m_nWorkMode).value_or(-1);
    if (nShift < 0 || m_pasteBlock || !IsMapCell(nCol, nRow)) {
        Stamp(nCol, nRow);
        return;
    }
    if (RefusedByLock())
        return;
    const CRect rectArea = Contains(m_rectSelection, nCol, nRow)
                               ? m_rectSelection
                               : CRect(0, 0, Shape().nMapCols, Shape().nMapRows);
    const BYTE nLayer = CellByte(MapCell(nCol, nRow), nShift);
    // Column by column, as the cells are stored: a seed grows into the run of its column,
    // whose neighbours in the columns beside it seed further runs. A cell is stamped once
    // it is in a run; the cells not yet in one still hold the layer that is compared. Each
    // cell is stamped as the single-tile brush stamps it: blocks would overlap one another.
    const DWORD dwEntry = SelectedTileEntry();
    const DWORD dwBrushBefore = m_dwBrush;
    m_dwBrush = dwEntry;
    const DWORD dwBrush = StampBrush(dwEntry);
    const DWORD dwWriteMask = StampWriteMask();
    // A filled cell leaves the region by its new layer, unless the brush puts the same
    // layer back: only then are the cells already filled marked.
    const DWORD dwLayerMask = DWORD(0xFF) << nShift;
    const bool bMarkFilled =
        (dwWriteMask & dwLayerMask) != dwLayerMask || CellByte(dwBrush, nShift) == nLayer;
    std::vector<char> filled(bMarkFilled ? std::size_t(MapCellCount()) : 0, 0);
    char* const pFilled = filled.data();
    const DWORD* const pCells = MapCells();
    const int nRows = Shape().nMapRows;
    const auto isInRegion = [=](int i, int j) {
        const std::size_t nIndex = std::size_t(i) * std::size_t(nRows) + std::size_t(j);
        return CellByte(pCells[nIndex], nShift) == nLayer && !(bMarkFilled && pFilled[nIndex]);
    };
    // Only a fill that opens its step can be taken back whole if the designer declines it.
    const bool bOwnStep = m_recorder.IsStepEmpty();
    m_recorder.NameStep(EditKind::Fill);
    std::vector<CPoint> seeds{CPoint(nCol, nRow)};
    while (!seeds.empty()) {
        const CPoint seed = seeds.back();
        seeds.pop_back();
        if (!isInRegion(seed.x, seed.y))
            continue;
        int nTop = seed.y;
        int nBottom = seed.y + 1;
        while (nTop > rectArea.top && isInRegion(seed.x, nTop - 1))
            --nTop;
        while (nBottom < rectArea.bottom && isInRegion(seed.x, nBottom))
            ++nBottom;
        if (bMarkFilled)
            std::fill(pFilled + ColumnMajorIndex(seed.x, nTop, nRows),
                      pFilled + ColumnMajorIndex(seed.x, nBottom, nRows), 1);
        m_recorder.SetColumnRun(seed.x, nTop, nBottom, [&](DWORD dwOld) {
            return MergeBrush(dwOld, dwBrush, dwWriteMask);
        });
        m_dwBrush =
            MergeBrush(pCells[ColumnMajorIndex(seed.x, nBottom - 1, nRows)], dwBrush, dwWriteMask);
        for (const int i : {seed.x - 1, seed.x + 1}) {
            if (i < rectArea.left || i >= rectArea.right)
                continue;
            bool bInRun = false;
            for (int j = nTop; j < nBottom; ++j) {
                const bool bIn = isInRegion(i, j);
                if (bIn && !bInRun)
                    seeds.emplace_back(i, j);
                bInRun = bIn;
            }
        }
    }
    // The map is shown filled only once the designer knows what it costs the history.
    const std::size_t nLimit = m_recorder.History().LimitBytes();
    if (bOwnStep && m_recorder.OpenStepBytes() > nLimit &&
        AfxMessageBox(CTranslation::Text(
                          QStringLiteral(
                              "Undoing this fill takes %1 MiB, more than the %2 MiB the undo "
                              "history keeps: it will be the only step left to undo. Fill anyway?"))
                          .arg((m_recorder.OpenStepBytes() + (1 << 20) - 1) >> 20)
                          .arg(nLimit >> 20),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        m_recorder.DiscardOpenStep();
        m_dwBrush = dwBrushBefore;
        return;
    }
    NotifyChanges();
}

BOOL CTarvelDoc::PickFromMap(int nCol, int nRow) {
    if (!IsMapCell(nCol, nRow))
        return FALSE;
    const DWORD dwCell = MapCell(nCol, nRow);
    if (m_nWorkMode == MODE_ATTR_TO_TILE || m_nWorkMode == MODE_ATTR_TO_MAP) {
        m_nCurAttr = AttrOf(dwCell);
        CMapChange change;
        change.m_bCurrentAttr = TRUE;
        UpdateAllViews(nullptr, change.AsHint());
        return TRUE;
    }
    const std::optional<int> nShift = LayerShiftOf(m_nWorkMode);
    const BYTE nTile = nShift ? CellByte(dwCell, *nShift) : 0;
    if (nTile == 0 || Shape().nTileRows < 1 || nTile - 1 >= TileCellCount())
        return FALSE;
    const int nIndex = nTile - 1;
    const CSize pitch = PalettePitch();
    PickTile(m_pTileView,
             CPoint(nIndex / Shape().nTileRows * pitch.cx, nIndex % Shape().nTileRows * pitch.cy));
    // The palette's frame moves, also before the palette was ever clicked, into view.
    CMapChange change;
    change.m_bSelectedTile = TRUE;
    change.m_bRevealSelectedTile = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
    return TRUE;
}

// The selection is what erases: StampCell takes its brush afresh from SelectedTileEntry, which
// gives 0 for -1. Clearing the brush alone would not last until the next stamp.
void CTarvelDoc::OnEraser() {
    m_dwBrush = 0;
    m_nSelCol = -1;
    m_nSelRow = -1;
}

QStringList CTarvelDoc::OpenWorkFile(const CString& strWokPath) {
    // An Open that failed after the cells were read leaves a map the history is not for.
    QStringList notices =
        ReplaceMap([&](CRawMapWriter& writer) { return writer.OpenWorkFile(strWokPath); });
    WatchTerrainRules(
        CWorkFileReader::ResolveStoredName(QFileInfo(strWokPath).absolutePath(), m_strTilesetPath));
    notices << ReadTerrainRules();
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
    // Only writes the files, into the current folder; path name, saved point and recent list are
    // left as they are, unlike in SaveAs.
    CWorkFileWriter::Write(*this, CCurrentFolder::Get(), strName + QStringLiteral(".wok"), strName);
}

void CTarvelDoc::OnFileNew() {
    if (!SaveModified())
        return;
    const std::optional<CWorkFileDialogs::CChosenFile> tileset = CWorkFileDialogs::AskTileset();
    if (!tileset)
        return;
    // A file that is no image leaves the palette empty; the settings are still asked for.
    m_imgTileset.Destroy();
    m_imgTileset.Load(tileset->strPath);
    m_strTilesetPath = tileset->strFileName;
    LoadTerrainRules(tileset->strPath);
    WatchTerrainRules(tileset->strPath);
    // The rules are read for the tile grid the map ends with.
    const auto readTerrainRules = [this] {
        if (const QStringList problems = ReadTerrainRules(); !problems.isEmpty())
            AfxMessageBox(problems.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION);
    };

    // Cancelled, the new tileset stays with the old map, and the panes show it; a map with
    // another tileset is a change to save.
    CMapSetting setting;
    if (setting.DoModal() != IDOK) {
        MarkChangedOutsideHistory();
        RepaintMainWindow();
        readTerrainRules();
        return;
    }

    // A failed allocation leaves the old map whole.
    ReplaceMap([&](CRawMapWriter& writer) { writer.Reset(setting.m_shape); });
    m_clrTileKey = setting.m_clrTileKey;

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
    readTerrainRules();
}

void CTarvelDoc::RepaintMainWindow() {
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->Invalidate(TRUE);
}

void CTarvelDoc::OnFileOpen() {
    if (!SaveModified())
        return;
    const std::optional<CString> strPath = CWorkFileDialogs::AskWorkFileToOpen();
    if (!strPath)
        return;
    const QStringList notices = OpenWorkFile(*strPath);
    OpenSucceeded(*strPath, notices);
}

void CTarvelDoc::OnFileSave() {
    if (GetPathName().isEmpty())
        SaveWorkFile(strAskForName);
    else
        SaveAs(GetPathName());
}

BOOL CTarvelDoc::SaveWithDialog() {
    const std::optional<CString> strPath = CWorkFileDialogs::AskWorkFileToSave(GetPathName());
    if (!strPath)
        return FALSE;
    SaveAs(*strPath);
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
    // The work file on disk is now the map, which a view comparing with it wants to know.
    CMapChange saved;
    saved.m_bSaved = TRUE;
    UpdateAllViews(nullptr, saved.AsHint());
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strPath);
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->ShowMessageFor(
            CTranslation::Text(QStringLiteral("Saved %1")).arg(QFileInfo(strPath).fileName()),
            nSavedMessageTime);
    // The rules from now on are those beside the map in its new folder.
    WatchTerrainRules(
        CWorkFileReader::ResolveStoredName(QFileInfo(strPath).absolutePath(), m_strTilesetPath));
}

BOOL CTarvelDoc::DoSave(const CString& strPathName) {
    BOOL bSaved = FALSE;
    // The result is set after the save has come back, so one that ends in an exception leaves it
    // FALSE.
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
    // The folder moves only after a successful open. The path was resolved against the old folder
    // before, so this does not affect it.
    CCurrentFolder::Set(QFileInfo(strPath).absolutePath());
    OpenSucceeded(strPath, notices);
    return TRUE;
}

// The common end of both ways to open. The saved point is set only now, when the map is complete,
// and the views get no hint, as anything may have changed.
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
