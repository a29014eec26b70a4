#pragma once

#include "framewnd.h"
#include "splitterwnd.h"
#include "statusbar.h"
#include "toolbar.h"

#include <memory>

// File menu: a Tiled map brought in as a new work file, and the open map written as one.
inline constexpr UINT ID_FILE_IMPORT_TILED = 32800;
inline constexpr UINT ID_FILE_EXPORT_TILED = 32801;

class CTarvelDoc;
class CTarvelView;

// What the map view shows, from whichever pane is active: one of its number overlays,
// and its grid.
inline constexpr UINT ID_SHOW_MAP_TILE1 = 32773;
inline constexpr UINT ID_SHOW_MAP_OBJECT = 32779;
inline constexpr UINT ID_SHOW_MAP_TILE2 = 32780;
inline constexpr UINT ID_SHOW_MAP_ATTR = 32783;
inline constexpr UINT ID_SHOW_MAP_GRID = 32788;
// View > Layers: each tile layer shown or hidden.
inline constexpr UINT ID_VIEW_LAYER_TILE1 = 32840;
inline constexpr UINT ID_VIEW_LAYER_TILE2 = 32841;
inline constexpr UINT ID_VIEW_LAYER_OBJECT = 32842;
// Work > Lock Layer: each layer of the map locked or not.
inline constexpr UINT ID_LOCK_LAYER_TILE1 = 32843;
inline constexpr UINT ID_LOCK_LAYER_TILE2 = 32844;
inline constexpr UINT ID_LOCK_LAYER_ATTR = 32845;
inline constexpr UINT ID_LOCK_LAYER_OBJECT = 32846;
// Work > Keep Other Layers: edits write only the work mode's layer.
inline constexpr UINT ID_KEEP_OTHER_LAYERS = 32847;

// Work > Terrain...: the terrain rules of the map's tileset edited in the Terrain dialog.
inline constexpr UINT ID_TERRAIN_RULES = 32848;

// Zooming the map view, from whichever pane is active.
inline constexpr UINT ID_VIEW_ZOOM_IN = 32790;
inline constexpr UINT ID_VIEW_ZOOM_OUT = 32791;
inline constexpr UINT ID_VIEW_ZOOM_ACTUAL = 32792;
inline constexpr UINT ID_VIEW_ZOOM_FIT = 32793;
// Edit > Preferences: the autosave's settings.
inline constexpr UINT ID_EDIT_PREFERENCES = 32794;
// View > Language: the interface in English or in Korean.
inline constexpr UINT ID_VIEW_LANGUAGE_ENGLISH = 32795;
inline constexpr UINT ID_VIEW_LANGUAGE_KOREAN = 32796;

// The main window: toolbar, status bar and the four panes in two static splitters (the
// tile palette over the attribute panel over the layers on the left, the map view on the
// right). Where the splitter bars were left is kept in the settings for the next start, and
// so is Keep Other Layers. The palette grows and shrinks with the window's height, the other
// panes of the left column keeping theirs. A work file dropped on it opens. Its timer autosaves the
// document every three minutes, but not while long work shows its progress.
class CMainFrame : public CFrameWnd {
public:
    static constexpr UINT_PTR nAutosaveTimer = 1;
    // The autosave's period unless the preferences set another.
    static constexpr UINT nAutosaveElapse = 180000;
    // A tick that comes while long work runs is tried again this soon, once.
    static constexpr UINT_PTR nAutosaveRetryTimer = 3;
    static constexpr UINT nAutosaveRetryElapse = 2000;
    // The size the window opens at.
    static constexpr CSize sizeStart{980, 750};

    static CFrameWnd* CreateObject() { return new CMainFrame; }

    int m_nLeftPaneId = 0;
    CSplitterWnd m_wndSplitterMain;
    CSplitterWnd m_wndSplitterLeft;
    // The map view and the tile palette write panes 0 to 3.
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

    // Asks for a Tiled map and the work file to make of it, imports it and opens the
    // result; what the work file does not keep is shown in one message.
    void OnFileImportTiled();
    // Asks for a .tmx or .tmj name and writes the open map there.
    void OnFileExportTiled();

    CTarvelView* GetMapView() const;
    // The overlay commands, checked while the map view shows theirs, and the grid's.
    void OnShowMapOverlay(UINT nID);
    void OnUpdateShowMapOverlay(CCmdUI* pCmdUI);
    void OnShowMapGrid();
    void OnUpdateShowMapGrid(CCmdUI* pCmdUI);
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomActual();
    void OnViewZoomFit();
    // Asks for the autosave's settings; the timer follows them at once.
    void OnEditPreferences();
    // The language of the command, at once and at the next start.
    void OnViewLanguage(UINT nID);
    void OnUpdateViewLanguage(CCmdUI* pCmdUI);
    // The language kept in the settings, else the locale's.
    static CString RememberedLanguage();
    // The status-bar pane of the map view's zoom level.
    void OnUpdateZoomIndicator(CCmdUI* pCmdUI);
    // The map view's outline of the cells changed since the save, from whichever pane.
    void OnViewShowChanges();
    void OnUpdateViewShowChanges(CCmdUI* pCmdUI);
    // The map as the view shows it, on one page, through the print dialog.
    void OnFilePrint();
    // Shows or hides the layer of the command; locks or unlocks it.
    void OnViewLayer(UINT nID);
    void OnUpdateViewLayer(CCmdUI* pCmdUI);
    void OnLockLayer(UINT nID);
    void OnUpdateLockLayer(CCmdUI* pCmdUI);
    void OnKeepOtherLayers();
    void OnUpdateKeepOtherLayers(CCmdUI* pCmdUI);
    // Needs a map whose tileset was loaded from a file.
    void OnTerrainRules();
    void OnUpdateTerrainRules(CCmdUI* pCmdUI);

protected:
    const CCommandMap* GetCommandMap() const override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // "level.wok - Tarvel version ...", "*" after the name while the map has unsaved
    // changes, "untitled" for a map never saved.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnDestroy() override;
    void OnDropFiles(const std::vector<CString>& files) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    // The palette's height for the window's height now: its height at the opening height
    // (as remembered, or as the bar was last dragged) and what the window grew since.
    void FitPaletteToWindow();
    // Starts the autosave timer as the preferences say, or stops it.
    void StartAutosaveTimer();
    // The palette's height at the opening height, a drag of the bar since taken in.
    int PaletteHeightAtStart();

    int m_nPaletteAtStart = 0;
    // What the window's height adds to the palette's, and the height last given to it.
    int m_nPaletteGrowth = 0;
    int m_nPaletteSet = -1;

    CTarvelDoc* Doc() const;
    // Set while an autosave and the report of its failure run, so that the ticks that
    // arrive inside the report's message box save nothing. Shared, as the report may
    // outlive the frame.
    std::shared_ptr<bool> m_pAutosaving = std::make_shared<bool>(false);
};
