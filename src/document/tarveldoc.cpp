#include "tarveldoc.h"

#include "cmdui.h"
#include "currentfolder.h"
#include "dc.h"
#include "filedialog.h"
#include "fileexception.h"
#include "frameworkids.h"
#include "mapdrawing.h"
#include "mapsetting.h"
#include "messagebox.h"
#include "view.h"
#include "winapp.h"
#include "workfilereader.h"
#include "workfilesavedialog.h"
#include "workfilewriter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const CString strNoCellsOnClipboard = QStringLiteral("The clipboard holds no map cells.");
// A text on the clipboard longer than this is no block of ours.
constexpr qsizetype nMaxClipboardText = qsizetype(64) << 20;
// A clipboard text longer than this enables Paste unread.
constexpr qsizetype nCheckedClipboardText = qsizetype(1) << 16;
// A block of more cells than this goes without its text form, which no spreadsheet takes.
constexpr std::size_t nMaxTextCells = std::size_t(1) << 20;
// A selection's picture larger than this (1 GiB) goes without its picture.
constexpr qint64 nMaxPicturePixels = qint64(1) << 28;

// The part of rect that lies within the map of nCols x nRows cells.
CRect ClipToMap(const CRect& rect, int nCols, int nRows) {
    const CRect rectClipped(std::max(rect.left, 0), std::max(rect.top, 0),
                            std::min(rect.right, nCols), std::min(rect.bottom, nRows));
    return rectClipped.IsRectEmpty() ? CRect() : rectClipped;
}

bool Contains(const CRect& rect, int nCol, int nRow) {
    return nCol >= rect.left && nCol < rect.right && nRow >= rect.top && nRow < rect.bottom;
}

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

CTarvelDoc::CTarvelDoc()
    : m_clipboardWatch(QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                        [this] { m_bClipboardHoldsCells.reset(); })) {}

CTarvelDoc::~CTarvelDoc() {
    QObject::disconnect(m_clipboardWatch);
}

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
    // Cells beyond the map are skipped; the block keeps its tile numbers whatever the tileset.
    const CRect rect = ClipToMap(CRect(nCol, nRow, nCol + block.m_nCols, nRow + block.m_nRows),
                                 m_nMapCols, m_nMapRows);
    for (int i = rect.left; i < rect.right; ++i)
        for (int j = rect.top; j < rect.bottom; ++j)
            SetMapCell(i, j, block.At(i - nCol, j - nRow));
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
    m_dwBrush = SelectedTileEntry();
    // Attributes onto tiles, and any unknown mode, write nothing into the map.
    if (m_nWorkMode < MODE_ATTR_TO_MAP || m_nWorkMode > MODE_OBJECT_TO_MAP)
        return;
    m_dwBrush = StampedWord(MapCell(nCol, nRow), m_dwBrush);
    SetMapCell(nCol, nRow, m_dwBrush);
}

DWORD CTarvelDoc::StampedWord(DWORD dwOld, DWORD dwEntry) const {
    switch (m_nWorkMode) {
    case MODE_ATTR_TO_MAP:
        return WithCellByte(dwOld, ATTR_SHIFT, m_nCurAttr);
    case MODE_TILE2_TO_MAP:
        return MakeCellWord(Tile1Of(dwOld), Tile2Of(dwEntry), AttrOf(dwEntry), ObjectOf(dwOld));
    case MODE_OBJECT_TO_MAP:
        return MakeCellWord(Tile1Of(dwOld), Tile2Of(dwOld), AttrOf(dwEntry), ObjectOf(dwEntry));
    default:
        return dwEntry;
    }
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
    m_rectSelection = {};
}

void CTarvelDoc::SetWorkMode(BYTE nMode) {
    m_nWorkMode = nMode;
    EndPaste();
}

void CTarvelDoc::EndPaste() {
    if (!m_pasteBlock)
        return;
    m_pasteBlock.reset();
    CMapChange change;
    change.m_bPasteBlock = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
}

void CTarvelDoc::SetSelection(const CRect& rectCells) {
    const CRect rectOld = m_rectSelection;
    m_rectSelection = ClipToMap(rectCells, m_nMapCols, m_nMapRows);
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
    SetSelection(CRect(0, 0, m_nMapCols, m_nMapRows));
}

void CTarvelDoc::OnEditCancel() {
    SetSelection(CRect());
    EndPaste();
}

void CTarvelDoc::OnUpdateNeedsSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_rectSelection.IsRectEmpty());
}

void CTarvelDoc::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    // Our own type by its size alone, a long text unread (Paste itself then says whether it
    // holds cells).
    if (!m_bClipboardHoldsCells) {
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        BOOL bCells = FALSE;
        if (pData != nullptr && pData->hasFormat(CCellBlock::strMimeType))
            bCells = CCellBlock::IsBlockBytes(pData->data(CCellBlock::strMimeType));
        else if (pData != nullptr && pData->hasText())
            bCells = pData->text().size() > nCheckedClipboardText ||
                     CCellBlock::FromText(pData->text()).has_value();
        m_bClipboardHoldsCells = bCells;
    }
    pCmdUI->Enable(*m_bClipboardHoldsCells);
}

CCellBlock CTarvelDoc::BlockOf(const CRect& rect) const {
    CCellBlock block{rect.Width(), rect.Height(), {}};
    block.m_words.reserve(std::size_t(rect.Width()) * std::size_t(rect.Height()));
    for (int i = rect.left; i < rect.right; ++i)
        for (int j = rect.top; j < rect.bottom; ++j)
            block.m_words.push_back(MapCell(i, j));
    return block;
}

QImage CTarvelDoc::PictureOf(const CRect& rect) const {
    const CRect rectFirst = CellRect(rect.left, rect.top);
    const CRect rectLast = CellRect(rect.right - 1, rect.bottom - 1);
    const CRect rectPixels(rectFirst.left, rectFirst.top, rectLast.right, rectLast.bottom);
    if (qint64(rectPixels.Width()) * rectPixels.Height() > nMaxPicturePixels)
        return {};
    QImage picture(rectPixels.Width(), rectPixels.Height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    CDC dc(&picture);
    dc.SetViewportOrg(-rectPixels.left, -rectPixels.top);
    CMapDrawing::Draw(dc, *this, OVERLAY_NONE, false, rectPixels);
    return picture;
}

void CTarvelDoc::OnEditCopy() {
    const CRect rect = ClipToMap(m_rectSelection, m_nMapCols, m_nMapRows);
    if (rect.IsRectEmpty())
        return;
    const CCellBlock block = BlockOf(rect);
    auto* pData = new QMimeData;
    pData->setData(CCellBlock::strMimeType, block.ToBytes());
    if (block.m_words.size() <= nMaxTextCells)
        pData->setText(block.ToText());
    if (const QImage picture = PictureOf(rect); !picture.isNull())
        pData->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(pData);
}

void CTarvelDoc::OnEditCut() {
    OnEditCopy();
    ClearSelection();
}

void CTarvelDoc::OnEditClear() {
    ClearSelection();
}

void CTarvelDoc::ClearSelection() {
    EndEdit();
    const CRect rect = ClipToMap(m_rectSelection, m_nMapCols, m_nMapRows);
    for (int i = rect.left; i < rect.right; ++i)
        for (int j = rect.top; j < rect.bottom; ++j)
            SetMapCell(i, j, 0);
    NotifyChanges();
}

std::optional<CCellBlock> CTarvelDoc::ClipboardBlock() {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    if (pData == nullptr)
        return std::nullopt;
    if (pData->hasFormat(CCellBlock::strMimeType))
        return CCellBlock::FromBytes(pData->data(CCellBlock::strMimeType));
    if (!pData->hasText())
        return std::nullopt;
    const QString strText = pData->text();
    if (strText.size() > nMaxClipboardText)
        return std::nullopt;
    return CCellBlock::FromText(strText);
}

void CTarvelDoc::OnEditPaste() {
    std::optional<CCellBlock> block = ClipboardBlock();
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
    const int nShift = m_nWorkMode == MODE_ATTR_TO_MAP     ? ATTR_SHIFT
                       : m_nWorkMode == MODE_TILE1_TO_MAP  ? TILE1_SHIFT
                       : m_nWorkMode == MODE_TILE2_TO_MAP  ? TILE2_SHIFT
                       : m_nWorkMode == MODE_OBJECT_TO_MAP ? OBJECT_SHIFT
                                                           : -1;
    if (nShift < 0 || m_pasteBlock || !IsMapCell(nCol, nRow)) {
        Stamp(nCol, nRow);
        return;
    }
    const CRect rectArea = Contains(m_rectSelection, nCol, nRow)
                               ? m_rectSelection
                               : CRect(0, 0, m_nMapCols, m_nMapRows);
    const BYTE nLayer = CellByte(MapCell(nCol, nRow), nShift);
    // Column by column, as the cells are stored: a seed grows into the run of its column,
    // whose neighbours in the columns beside it seed further runs. A cell is stamped once
    // it is in a run; the cells not yet in one still hold the layer that is compared. Each
    // cell is stamped as the single-tile brush stamps it: blocks would overlap one another.
    const DWORD dwEntry = SelectedTileEntry();
    std::vector<char> seen(std::size_t(MapCellCount()), 0);
    char* const pSeen = seen.data();
    DWORD* const pCells = m_pMapCells.get();
    const int nRows = m_nMapRows;
    const auto isInRegion = [=](int i, int j) {
        const std::size_t nIndex = std::size_t(i) * std::size_t(nRows) + std::size_t(j);
        return pSeen[nIndex] == 0 && CellByte(pCells[nIndex], nShift) == nLayer;
    };
    m_dwBrush = dwEntry;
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
        const int nColumn = ColumnMajorIndex(seed.x, 0, nRows);
        for (int j = nTop; j < nBottom; ++j) {
            const int nIndex = nColumn + j;
            pSeen[nIndex] = 1;
            DWORD& dwCell = pCells[nIndex];
            m_dwBrush = StampedWord(dwCell, dwEntry);
            if (dwCell != m_dwBrush) {
                m_openEdit.AddCell(seed.x, j, nIndex, dwCell, m_dwBrush);
                dwCell = m_dwBrush;
            }
        }
        m_pendingChange.AddCells(CRect(seed.x, nTop, seed.x + 1, nBottom));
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
    const BYTE nTile = m_nWorkMode == MODE_TILE1_TO_MAP    ? Tile1Of(dwCell)
                       : m_nWorkMode == MODE_TILE2_TO_MAP  ? Tile2Of(dwCell)
                       : m_nWorkMode == MODE_OBJECT_TO_MAP ? ObjectOf(dwCell)
                                                           : 0;
    if (nTile == 0 || m_nTileRows < 1 || nTile - 1 >= TileCellCount())
        return FALSE;
    const int nIndex = nTile - 1;
    const CSize pitch = PalettePitch();
    PickTile(m_pTileView, CPoint(nIndex / m_nTileRows * pitch.cx, nIndex % m_nTileRows * pitch.cy));
    // The palette's frame moves, also before the palette was ever clicked.
    CMapChange change;
    change.m_bSelectedTile = TRUE;
    UpdateAllViews(nullptr, change.AsHint());
    return TRUE;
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
    LoadTerrainRules(dialog.GetPathName());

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
