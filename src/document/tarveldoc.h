#pragma once

#include "autosave.h"
#include "cellblock.h"
#include "document.h"
#include "editrecorder.h"
#include "layerset.h"
#include "mapchange.h"
#include "mapclipboard.h"
#include "mapdata.h"
#include "terrainretiler.h"
#include "terrainrules.h"
#include "wintypes.h"

#include <QFileSystemWatcher>

#include <array>
#include <optional>

class CView;

inline constexpr UINT ID_ERASER = 32786;
// Esc: no selection, and the normal brush again.
inline constexpr UINT ID_EDIT_CANCEL = 32789;
// Work > Terrain Brush and Work > Re-tile Map.
inline constexpr UINT ID_TERRAIN_BRUSH = 32830;
inline constexpr UINT ID_RETILE_MAP = 32831;

// The one map document: the map (CMapData) and the editing state the three panes share.
// The panes read the map and may not write it: every change to the cells and the tile table
// goes through the document's edits and its one writer (CEditRecorder), which records it for
// Undo; the views are told what changed (a CMapChange in the hint of UpdateAllViews).
class CTarvelDoc : public CDocument, public CMapData {
public:
    enum WorkMode : BYTE {
        MODE_ATTR_TO_TILE = 1,
        MODE_ATTR_TO_MAP = 2,
        MODE_TILE1_TO_MAP = 3,
        MODE_TILE2_TO_MAP = 4,
        MODE_OBJECT_TO_MAP = 5,
    };

    // The byte of a cell word that work mode nMode edits on the map (the attribute in mode 2,
    // Tile1, Tile2 and the object in modes 3, 4 and 5); none in mode 1 or an unknown mode.
    static std::optional<int> LayerShiftOf(BYTE nMode);

    // The save name that makes SaveWorkFile ask for a file name (spelt as the editor
    // has always spelt it).
    static inline const CString strAskForName = QStringLiteral("defalut");

    static CDocument* CreateObject() { return new CTarvelDoc; }

    CTarvelDoc();
    ~CTarvelDoc() override;

    int m_nSelCol = 0;
    int m_nSelRow = 0;
    int m_nTileClickX = 0;
    int m_nTileClickY = 0;
    DWORD m_dwBrush = 0;
    BYTE m_nCurAttr = 0;
    BYTE m_nWorkMode = MODE_TILE1_TO_MAP;
    int m_nStampCols = 1;
    int m_nStampRows = 1;
    BYTE m_bMultiStamp = 0;
    // The tile palette that was clicked last (a CTileView), through which the map view
    // replays palette clicks for a multi-tile stamp.
    CView* m_pTileView = nullptr;
    // The selected cells, within the map; empty when none are.
    CRect m_rectSelection;
    // Set by Paste: the block a press of the map view places, instead of the brush.
    std::optional<CCellBlock> m_pasteBlock;
    // The tile layers the map view, Print and the clipboard's picture draw: a display
    // setting, no change to the map.
    CLayerSet m_layersShown = CLayerSet::All();
    // The layers whose bytes no edit writes; editing state, not saved with the map.
    CLayerSet m_layersLocked = CLayerSet::None();
    // Every edit writes only the work mode's layer of a cell.
    bool m_bKeepOtherLayers = false;
    // The terrain rules of the map's tileset, read from m_terrainRulesBytes.
    CTerrainRules m_terrainRules;
    // The terrain brush, an option of work mode 2: while it is on, every edit of the map in
    // that mode (painting, filling, erasing, pasting, cutting, deleting) re-tiles the cells
    // it changed and their neighbours within the rules' reach, in the same undo step.
    BOOL m_bTerrainBrush = FALSE;
    // Whether the terrain brush paints: turned on, in work mode 2, with rules.
    bool IsTerrainBrushOn() const {
        return m_bTerrainBrush && m_nWorkMode == MODE_ATTR_TO_MAP && !m_terrainRules.IsEmpty();
    }

    void SetBrushTile1(BYTE n) { m_dwBrush = WithCellByte(m_dwBrush, TILE1_SHIFT, n); }
    void SetBrushTile2(BYTE n) { m_dwBrush = WithCellByte(m_dwBrush, TILE2_SHIFT, n); }
    void SetBrushAttr(BYTE n) { m_dwBrush = WithCellByte(m_dwBrush, ATTR_SHIFT, n); }
    void SetBrushObject(BYTE n) { m_dwBrush = WithCellByte(m_dwBrush, OBJECT_SHIFT, n); }

    // A click at point (pixels of the palette's tile grid, whatever its scroll) in the
    // palette pPalette, from the user or replayed by the map view: records the palette and the
    // point and, when the point lies on a tile of the grid, selects that tile, sets the brush and
    // the tile's table entry as the work mode says and repaints the palette. FALSE when it lies off
    // the grid.
    BOOL PickTile(CView* pPalette, CPoint point);
    // The changes made from BeginEdit to EndEdit (a stroke of the map view) are one undo
    // step; a change made outside them is a step of its own. BeginEdit ends a step still
    // open; a step that changed nothing is not recorded.
    void BeginEdit();
    void EndEdit();

    // Undo and Redo of the last step; they leave the brush, the selection and the modes.
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    // Whether Undo can go all the way back to the map as New or Open left it.
    BOOL UndoReachesTheOpenedMap() const { return m_recorder.History().ReachesItsStart(); }
    const CEditHistory& History() const { return m_recorder.History(); }
    // What Undo (Redo) would take back (put back) now, if anything.
    std::optional<EditKind> UndoKind() const;
    std::optional<EditKind> RedoKind() const;
    // The map as it is now is the one on disk: saved, opened or new. The changed flag
    // clears, and Undo or Redo back to this point clears it again. Every successful save,
    // Open and New calls it.
    void SetSavedPoint();

    // A press of the map view on a cell: stamps the brush into it or, with the multi-tile
    // stamp, stamps the block, replaying for each of its tiles the pick of the palette last
    // clicked (nothing before the first palette click). Cells off the map are skipped.
    void Stamp(int nCol, int nRow);
    // Reloads the brush from the selected tile's table entry (0 for the eraser or a
    // selection off the tile grid), merges it with the cell's old bytes as the work mode
    // says and stores it. A cell off the map is left alone.
    void StampCell(int nCol, int nRow);

    // How far apart the palette's tiles stand: the cell size and a gap of 2 pixels.
    CSize PalettePitch() const { return CSize(Shape().nCellWidth + 2, Shape().nCellHeight + 2); }
    // The tile under a palette point: tiles stand cell size + 2 pixels apart, and the gaps
    // right of and below a tile belong to it. FALSE for a point off the grid, left of or
    // above the palette included, and for a tile without a tile number (past the 255th).
    BOOL PaletteHitTest(CPoint point, int* pCol, int* pRow) const;

    // The status bar's readout of a cell word or tile-table entry: the texts of panes 0 to 3
    // (Tile1, Tile2, attribute and object), which the map view and the palette show.
    static std::array<CString, 4> ReadoutTexts(DWORD dwWord);

    // The layer of the map that the work mode edits: the attribute in mode 2, Tile1, Tile2
    // and the object in 3, 4 and 5; none in mode 1, which edits the tile table.
    std::optional<MapLayer> EditedLayer() const;
    // The bytes of the block's words that a paste writes into the cells.
    DWORD PasteWriteMask() const { return WriteMask(0xFFFFFFFF); }
    // Change the three above and tell the views (no undo step).
    void ShowLayer(MapLayer layer, bool bShown);
    void LockLayer(MapLayer layer, bool bLocked);
    void SetKeepOtherLayers(bool bKeep);

    // Eraser: painting writes empty layers until a palette tile is picked again.
    void OnEraser();
    // A work mode of the panel's buttons; it ends pasting.
    void SetWorkMode(BYTE nMode);

    // The selection becomes rectCells (map cells), clipped to the map; the views repaint
    // where the old and the new one are drawn.
    void SetSelection(const CRect& rectCells);
    void OnEditSelectAll();
    // Esc: clears the selection and ends pasting.
    void OnEditCancel();
    // The clipboard commands, enabled with a selection (Copy, Cut, Delete) or while the
    // clipboard holds cells (Paste). Copy puts the selected block on the clipboard, as our
    // own type, as text and as its picture; Delete empties the selected cells; Paste makes
    // the clipboard's block what a press of the map view places.
    void OnEditCopy();
    void OnEditCut();
    void OnEditClear();
    void OnEditPaste();
    void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);

    // A Shift+click of the map view: stamps with the single-tile brush, as a click would,
    // the 4-connected cells whose layer of the work mode (attribute in mode 2, Tile1, Tile2,
    // object in 3, 4, 5) equals the cell's, within the selection if the cell lies in it. In
    // mode 1, and while pasting, it is a click.
    void FillAt(int nCol, int nRow);
    // A Ctrl+click or middle click of the map view: in modes 3 to 5 picks the cell's tile of
    // the mode's layer as a palette click would, in modes 1 and 2 makes the cell's attribute
    // the current one. FALSE when the cell is off the map or names no tile of the tileset.
    BOOL PickFromMap(int nCol, int nRow);

    // File commands. Open and New first ask to save unsaved changes; Open asks for the work
    // file with a file dialog. Save writes the map's work file (the one it was opened from
    // or last saved as), or asks for one when it has none. Each puts the work file at the
    // top of the recent-file list.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();

    // A work file named by the recent-file list or the command line; a failure is shown
    // and leaves FALSE.
    BOOL OnOpenDocument(const CString& strPathName) override;
    // Saves as strPathName, or, for an empty name (Save As), asks for the work file with
    // the current one's name in the name box; a failure is shown and leaves FALSE.
    BOOL DoSave(const CString& strPathName) override;

    // Reads the work file as CRawMapWriter::OpenWorkFile does, with a fresh history; once it is
    // read, the selection is the palette's top-left tile. Returns what the user should know of the
    // map that opened: CMapData's notices, and a tileset or wallpaper that could not be loaded.
    QStringList OpenWorkFile(const CString& strWokPath);

    // Reads m_terrainRules from the rules file's bytes; returns its faults, each naming the
    // file and the line.
    QStringList ReadTerrainRules();
    // The rules file beside the map's tileset file; empty when the map has no tileset file.
    CString TerrainRulesPath() const;
    // Writes the tileset's rules file, whole or not at all (a failure throws and leaves the
    // old file), and reads the rules again as a change of the file on disk does.
    void SaveTerrainRules(const QByteArray& bytes);
    // Work > Terrain Brush turns the terrain brush option on and off (it paints in work mode
    // 2, which the attribute panel sets); Work > Re-tile Map applies the
    // rules to every cell in one undo step, asking first when the step is larger than the
    // history holds. Both need rules.
    void OnTerrainBrush();
    void OnUpdateTerrainBrush(CCmdUI* pCmdUI);
    void OnRetileMap();
    void OnUpdateNeedsTerrainRules(CCmdUI* pCmdUI);

    // Saves the trio under strName + ".wok", ".map" and ".tile" in the current folder.
    // The name "defalut" asks for the file name instead.
    void SaveWorkFile(CString strName);

    // Saves the map into the recovery folder (CAutosave) when it has changes that neither a
    // save nor an autosave holds; the map stays unsaved. Throws CException.
    void Autosave();
    // Opens an autosave an editor left behind as an unsaved map that belongs to the work
    // file the autosave names, and keeps the autosave as this run's own. Throws CException.
    void RestoreAutosave(const CAutosave::CLeftover& leftover);

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    DWORD SelectedTileEntry() const;
    // A map word of dwOld stamped with the tile-table entry dwEntry, as the work mode (2 to
    // 5) merges them: the brush (the entry, or the current attribute in mode 2) goes in
    // through the bytes of the work mode's write mask.
    DWORD StampedWord(DWORD dwOld, DWORD dwEntry) const {
        return MergeBrush(dwOld, StampBrush(dwEntry), StampWriteMask());
    }
    DWORD StampBrush(DWORD dwEntry) const {
        return m_nWorkMode == MODE_ATTR_TO_MAP ? MakeCellWord(0, 0, m_nCurAttr, 0) : dwEntry;
    }
    // The bytes a stamp writes: the mode's layer, and with Tile2 and the object the entry's
    // attribute too; the whole word in Tile1 mode. WriteMask narrows them as every edit's.
    DWORD StampWriteMask() const;
    // Of the bytes dwEditMask that an edit writes, those it may: with Keep Other Layers only
    // the work mode's layer's (mode 1 has none on the map and keeps them all), and never a
    // locked layer's.
    DWORD WriteMask(DWORD dwEditMask) const;
    // When the work mode's own layer is locked an edit does nothing, and the status bar says
    // so: TRUE then.
    bool RefusedByLock() const;
    void StampBlock(int nCol, int nRow);
    void PlacePasteBlock(int nCol, int nRow);
    // Tells the views of a change that only pWhat says.
    void TellViews(BOOL CMapChange::*pWhat);
    // Back to the normal brush; the map view's preview goes.
    void EndPaste();
    // Empties every selected cell, as the eraser would in Tile1 mode: one undo step.
    void ClearSelection(EditKind kind);
    // Marks the map changed and tells the views what the pending change covers; outside
    // BeginEdit and EndEdit the change becomes an undo step. With the terrain brush on, the
    // rules re-tile the changed cells' neighbourhood first, into the same step.
    void NotifyChanges();
    // Writes the changes the rules make to the cells around rectCells into the open step;
    // change takes their rectangle.
    void RetileAround(const CRect& rectCells, CMapChange& change);
    // The cell's new word with its locked layers kept as they were.
    DWORD UnlockedPart(const CTerrainRetiler::CCellChange& cell) const;
    // Watches the rules file of the tileset file strTilesetPath: when it changes on disk, the
    // rules are read again and their faults shown (while long work runs, soon after it).
    void WatchTerrainRules(const CString& strTilesetPath);
    void TerrainRulesFileChanged();
    static constexpr int nRulesRetryMs = 200;
    // Undo or Redo has put the words of pStep in place (nothing when null): the views are
    // told, the palette shows the last entry it changed and the status bar names it.
    void StepApplied(const CMapEdit* pStep, const CMapChange& change, const CString& strDone);
    // New and Open: the arrays are replaced through the raw writer, with a fresh history and
    // no selection (also when replace throws once the cells were replaced).
    template <class TReplace> auto ReplaceMap(TReplace replace);
    // A change that no undo step takes back.
    void MarkChangedOutsideHistory();

    // Asks for a work file and saves it; FALSE when the dialog was cancelled.
    BOOL SaveWithDialog();
    // Saves the map as strWokPath and makes it the map's work file, with nothing unsaved.
    void SaveAs(const CString& strWokPath);
    // Every pane repaints, erased first.
    void RepaintMainWindow();
    // After a work file was opened: nothing unsaved, listed as recent, every pane repaints,
    // and the notices of the open are shown.
    void OpenSucceeded(const CString& strWokPath, const QStringList& notices);

    CEditRecorder m_recorder{*this};
    bool m_bEditOpen = false;
    CAutosave m_autosave;
    // Every change counts, an undone one too; the autosave saves only when the count moved.
    int m_nChanges = 0;
    int m_nChangesAutosaved = 0;
    CMapClipboard m_clipboard;
    QFileSystemWatcher m_terrainRulesWatcher;
    CString m_strWatchedTileset;
};
