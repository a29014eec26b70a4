#pragma once

#include "dialog.h"
#include "filedialog.h"
#include "mapshape.h"

// The map settings that New asks for: tileset grid, map size, cell size, key colour and the
// wallpaper with its alpha. Built afresh for every New, so it always opens with the values
// below, never with the open map's.
class CMapSetting : public CDialog {
public:
    enum { IDD = 130 };
    enum {
        IDC_MAP_COLS = 1000,
        IDC_MAP_ROWS = 1001,
        IDC_CELL_WIDTH = 1002,
        IDC_CELL_HEIGHT = 1003,
        IDC_TILE_COLS = 1004,
        IDC_TILE_ROWS = 1005,
        IDC_LOAD_WALLPAPER = 1006,
        IDC_WALLPAPER_ALPHA = 1007,
        IDC_PICK_KEY_COLOR = 1008,
    };

    // The open dialog of New and of the wallpaper button: an existing image file.
    static inline const CString strImageFilter =
        QStringLiteral("Image Files(*.BMP, *.GIF, *.JPG, *.PNG) | *.BMP;*.GIF;*.JPG;*.PNG; | "
                       "All Files(*.*)|*.*||");
    static constexpr DWORD dwImageFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

    explicit CMapSetting(CWnd* pParent = nullptr);

    // Dialog 130.
    static const CDialogTemplate& Template();

    // Its own limits, narrower than the format's, are those of the entries.
    CMapShape m_shape{.nMapCols = 25,
                      .nMapRows = 30,
                      .nTileCols = 18,
                      .nTileRows = 14,
                      .nCellWidth = 32,
                      .nCellHeight = 32};
    COLORREF m_clrTileKey = RGB(255, 255, 255);
    CString m_strWallpaperPath;
    int m_nWallpaperAlpha = 128;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The OK button and Enter.
    void OnOK() override;
    const CCommandMap* GetCommandMap() const override;

    // Confirms the entries, then refuses a tileset of more than 255 tiles.
    void OnOkClicked();
    // Takes the bare name of an image file; nothing is loaded yet.
    void OnLoadWallpaper();
    // The key colour becomes what the picker holds at its end, pure green unless another
    // colour was chosen.
    void OnPickKeyColor();
};
