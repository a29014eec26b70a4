#pragma once

#include "cellarray.h"
#include "document.h"
#include "image.h"
#include "wintypes.h"

class CTileView;

inline constexpr UINT ID_ERASER = 32786;

// The one map document: all map data and the editing state the three panes share.
// Its fields are public; the panes read and write them directly.
class CTarvelDoc : public CDocument {
public:
    enum WorkMode : BYTE {
        MODE_ATTR_TO_TILE = 1,
        MODE_ATTR_TO_MAP = 2,
        MODE_TILE1_TO_MAP = 3,
        MODE_TILE2_TO_MAP = 4,
        MODE_OBJECT_TO_MAP = 5,
    };

    // The save name that makes SaveWorkFile ask for a file name (spelt as the editor
    // has always spelt it).
    static inline const CString strAskForName = QStringLiteral("defalut");
    // The autosave's base name.
    static inline const CString strAutosaveName = QStringLiteral("temp");

    CTarvelDoc();
    static CDocument* CreateObject() { return new CTarvelDoc; }

    CImage m_imgTileset;
    CImage m_imgWallpaper;
    int m_nWallpaperAlpha = 128;
    COLORREF m_clrTileKey = RGB(255, 0, 255);
    CString m_strTilesetPath;
    CString m_strWallpaperPath;
    int m_nCellWidth = 16;
    int m_nCellHeight = 16;
    int m_nMapCols = 30;
    int m_nMapRows = 30;
    int m_nTileCols = 10;
    int m_nTileRows = 10;
    int m_nSelCol = 0;
    int m_nSelRow = 0;
    int m_nTileClickX = 0;
    int m_nTileClickY = 0;
    DWORD m_dwBrush = 0;
    BYTE m_nCurAttr = 0;
    BYTE m_nWorkMode = MODE_TILE1_TO_MAP;
    CellArray m_pMapCells;
    CellArray m_pTileCells;
    int m_nStampCols = 1;
    int m_nStampRows = 1;
    BYTE m_bMultiStamp = 0;
    CTileView* m_pTileView = nullptr;

    void SetBrushTile1(BYTE n) { SetBrushByte(24, n); }
    void SetBrushTile2(BYTE n) { SetBrushByte(16, n); }
    void SetBrushAttr(BYTE n) { SetBrushByte(8, n); }
    void SetBrushObject(BYTE n) { SetBrushByte(0, n); }

    // Eraser: painting writes empty layers until a palette tile is picked again.
    void OnEraser();

    // File commands. Open and New first ask to save unsaved changes; Open and Save ask
    // for the work file with a file dialog, and put it at the top of the recent-file list.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();

    // A work file named by the recent-file list or the command line; a failure is shown
    // and leaves FALSE.
    BOOL OnOpenDocument(const CString& strPathName) override;
    // Save As, and Yes to the question whether to save changes: asks for the work file;
    // a failure is shown and leaves FALSE.
    BOOL DoSave(const CString& strPathName) override;

    // Reads the work file strWokPath (a .wok file; its .map and .tile files and images are
    // found in its folder). Throws CException on failure. Until the .map file is read the
    // document stays as it was; a .tile file that cannot be opened leaves the new header
    // and cells in place with a zero tile table, and throws.
    void OpenWorkFile(const CString& strWokPath);

    // Saves the trio under strName + ".wok", ".map" and ".tile" in the current folder.
    // The name "defalut" asks for the file name instead.
    void SaveWorkFile(CString strName);

    // Saves the trio as strWokPath (any extension); the .map and .tile files take its title.
    void SaveWorkFileAs(const CString& strWokPath);

    int MapCellCount() const { return m_nMapCols * m_nMapRows; }
    int TileCellCount() const { return m_nTileCols * m_nTileRows; }

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    // Asks for a work file and saves it; FALSE when the dialog was cancelled.
    BOOL SaveWithDialog();
    // After a work file was opened: nothing unsaved, listed as recent, every pane repaints.
    void OpenSucceeded(const CString& strWokPath);

    void SetBrushByte(int nShift, BYTE n) {
        m_dwBrush = (m_dwBrush & ~(DWORD(0xFF) << nShift)) | (DWORD(n) << nShift);
    }
};
