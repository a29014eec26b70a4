/*
 * Runs the editor's main window: builds its panes, keeps their sizes and a few choices in the
 * settings, and carries out the commands that work from whichever pane is active. Commands come in
 * through GetCommandMap and go on to the map view or the active document, either of which may be
 * null, and the OnUpdate handlers read the same state back for check marks and enabling.
 * OnCreateClient has to build the splitters before pane sizes can be fitted or saved. The
 * palette's height is tracked relative to the window's opening height, and OnTimer autosaves,
 * putting a save off while long work runs.
 */
#include "mainframe.h"

#include "terraindlg.h"

#include "attributeview.h"
#include "cmdui.h"
#include "currentfolder.h"
#include "filedialog.h"
#include "importchoicedlg.h"
#include "layersview.h"
#include "messagebox.h"
#include "partindex.h"
#include "preferencesdlg.h"
#include "printdialog.h"
#include "progressdlg.h"
#include "resource.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "terraindlg.h"
#include "tiledexporter.h"
#include "tiledimporter.h"
#include "tileview.h"
#include "translation.h"
#include "view.h"
#include "winapp.h"
#include "workfilesavedialog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

// Where the splitter bars were left, kept beside the recent files.
const CString strLeftColumnKey = QStringLiteral("Settings/LeftColumnWidth");
const CString strPaletteKey = QStringLiteral("Settings/PaletteHeight");
const CString strLanguageKey = QStringLiteral("Settings/Language");
const CString strLayersKey = QStringLiteral("Settings/LayersHeight");
// Read in OnCreateClient and written at each toggle, unlike the pane sizes, which are written only
// when the window is destroyed.
const CString strKeepOtherLayersKey = QStringLiteral("Settings/KeepOtherLayers");
const CString strAlphaTilesKey = QStringLiteral("Settings/ExportAlphaTiles");
// Identifies the check button in the export dialog; adding it and reading its state must use the
// same id.
constexpr DWORD nAlphaTilesCheck = 1;
// The defaults apply when no usable size is kept. Each minimum is both the limit for accepting a
// kept size and the least size given to the splitter.
constexpr int nLeftColumnWidth = 220;
constexpr int nLeftColumnMin = 20;
constexpr int nPaletteHeight = 220;
constexpr int nPaletteMin = 10;
constexpr int nLayersHeight = CLayersView::nRows * CLayersView::nRowHeight;
constexpr int nLayersMin = 10;

// The layers of the View > Layers and Work > Lock Layer commands.
MapLayer ShownLayerOf(UINT nID) {
    // Object is what remains of the three ids in the View > Layers range; a layer added to that
    // range needs its own case here, or it would act on Object.
    return nID == ID_VIEW_LAYER_TILE1   ? MapLayer::Tile1
           : nID == ID_VIEW_LAYER_TILE2 ? MapLayer::Tile2
                                        : MapLayer::Object;
}

MapLayer LockedLayerOf(UINT nID) {
    // Has one case more than ShownLayerOf, as the attribute layer can be locked but has no show
    // command.
    return nID == ID_LOCK_LAYER_TILE1   ? MapLayer::Tile1
           : nID == ID_LOCK_LAYER_TILE2 ? MapLayer::Tile2
           : nID == ID_LOCK_LAYER_ATTR  ? MapLayer::Attribute
                                        : MapLayer::Object;
}

// The size kept under strKey; the default when none is kept, or one below the pane's
// minimum (a collapsed pane comes back).
int RememberedSize(const CString& strKey, int nDefault, int nMin) {
    // For the palette, with default 220 and minimum 10, a kept 300 gives 300, while a kept 0 gives
    // 220.
    const CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return nDefault;
    bool bOk = false;
    // A key that is missing or holds no number leaves bOk false and so gives the default.
    const int nSize = pApp->OpenSettings()->value(strKey).toInt(&bOk);
    return bOk && nSize >= nMin ? nSize : nDefault;
}

// The order fixes the pane indexes: the four layer panes must stay first, as they are written by
// index 0 to 3.
const UINT indicators[] = {
    ID_INDICATOR_TILE1, ID_INDICATOR_TILE2, ID_INDICATOR_ATTR, ID_INDICATOR_OBJECT, ID_SEPARATOR,
    ID_INDICATOR_ZOOM,  ID_INDICATOR_CAPS,  ID_INDICATOR_NUM,  ID_INDICATOR_SCRL,
};

// The map view's overlay of each overlay command.
struct COverlayCommand {
    UINT nID;
    int nMode;
};
constexpr COverlayCommand overlayCommands[] = {
    {ID_SHOW_MAP_TILE1, OVERLAY_TILE1},
    {ID_SHOW_MAP_TILE2, OVERLAY_TILE2},
    {ID_SHOW_MAP_OBJECT, OVERLAY_OBJECT},
    {ID_SHOW_MAP_ATTR, OVERLAY_ATTR},
};

// An id missing from the table gives OVERLAY_NONE, so a new overlay command needs a row here as
// well as its entries in the command map.
int OverlayOf(UINT nID) {
    for (const COverlayCommand& command : overlayCommands) {
        if (command.nID == nID)
            return command.nMode;
    }
    return OVERLAY_NONE;
}

void ShowWarnings(const QStringList& warnings) {
    if (!warnings.isEmpty())
        AfxMessageBox(warnings.join(QLatin1Char('\n')), MB_OK | MB_ICONINFORMATION);
}

// What a Tiled map's file is called without folder and extension: "route1" for
// route1.tmx, route1.tmj and route1.tmx.gz.
CString BaseNameOf(const CString& strPath) {
    // Only .gz and then one more extension are removed: "route.1.tmx.gz" becomes "route.1.tmx" and
    // then "route.1".
    CString strName = QFileInfo(strPath).fileName();
    if (strName.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive))
        strName.chop(3);
    return QFileInfo(strName).completeBaseName();
}

// The file beside strPath with its base name and the extension strExt.
CString SiblingWithExtension(const CString& strPath, const CString& strExt) {
    // The folder is made absolute, so the suggested name does not depend on the current folder
    // later on: route1.tmx.gz with ".wok" gives route1.wok in the same folder.
    return QFileInfo(strPath).absoluteDir().filePath(BaseNameOf(strPath) + strExt);
}

// Why a drop cannot be opened as a work file, or nothing when it can.
CString DropRefusal(const std::vector<CString>& files) {
    // The count is tested first because front() below needs at least one file; an empty drop is
    // refused here too.
    if (files.size() != 1)
        return QStringLiteral("Drop one work file at a time; %1 were dropped.").arg(files.size());
    const QFileInfo file(files.front());
    // Comes before the extension test, so that a folder called "maps.wok" is refused as a folder.
    if (file.isDir())
        return QStringLiteral("%1 is a folder, not a work file.").arg(file.fileName());
    if (file.suffix().compare(QStringLiteral("wok"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 is not a work file (.wok).").arg(file.fileName());
    return {};
}

} // namespace

const CCommandMap* CMainFrame::GetCommandMap() const {
    // The overlay ids are not consecutive (32773, 32779, 32780, 32783), so each is registered as a
    // range of one, the form whose handler is given the id. One range over them all would also
    // catch the ids between. The layer, lock and language ids are consecutive and use real ranges.
    static const CCommandEntry entries[] = {
        ::OnCommand(ID_FILE_IMPORT_TILED, &CMainFrame::OnFileImportTiled),
        ::OnCommand(ID_FILE_EXPORT_TILED, &CMainFrame::OnFileExportTiled),
        ::OnCommand(ID_VIEW_ZOOM_IN, &CMainFrame::OnViewZoomIn),
        ::OnCommand(ID_VIEW_ZOOM_OUT, &CMainFrame::OnViewZoomOut),
        ::OnCommand(ID_VIEW_ZOOM_ACTUAL, &CMainFrame::OnViewZoomActual),
        ::OnCommand(ID_VIEW_ZOOM_FIT, &CMainFrame::OnViewZoomFit),
        ::OnCommand(ID_EDIT_PREFERENCES, &CMainFrame::OnEditPreferences),
        ::OnCommandRange(ID_VIEW_LANGUAGE_ENGLISH, ID_VIEW_LANGUAGE_KOREAN,
                         &CMainFrame::OnViewLanguage),
        ::OnUpdateCommandRange(ID_VIEW_LANGUAGE_ENGLISH, ID_VIEW_LANGUAGE_KOREAN,
                               &CMainFrame::OnUpdateViewLanguage),
        ::OnUpdateCommand(ID_INDICATOR_ZOOM, &CMainFrame::OnUpdateZoomIndicator),
        ::OnCommand(ID_FILE_PRINT, &CMainFrame::OnFilePrint),
        ::OnCommandRange(ID_SHOW_MAP_TILE1, ID_SHOW_MAP_TILE1, &CMainFrame::OnShowMapOverlay),
        ::OnCommandRange(ID_SHOW_MAP_TILE2, ID_SHOW_MAP_TILE2, &CMainFrame::OnShowMapOverlay),
        ::OnCommandRange(ID_SHOW_MAP_OBJECT, ID_SHOW_MAP_OBJECT, &CMainFrame::OnShowMapOverlay),
        ::OnCommandRange(ID_SHOW_MAP_ATTR, ID_SHOW_MAP_ATTR, &CMainFrame::OnShowMapOverlay),
        ::OnUpdateCommand(ID_SHOW_MAP_TILE1, &CMainFrame::OnUpdateShowMapOverlay),
        ::OnUpdateCommand(ID_SHOW_MAP_TILE2, &CMainFrame::OnUpdateShowMapOverlay),
        ::OnUpdateCommand(ID_SHOW_MAP_OBJECT, &CMainFrame::OnUpdateShowMapOverlay),
        ::OnUpdateCommand(ID_SHOW_MAP_ATTR, &CMainFrame::OnUpdateShowMapOverlay),
        ::OnCommand(ID_SHOW_MAP_GRID, &CMainFrame::OnShowMapGrid),
        ::OnUpdateCommand(ID_SHOW_MAP_GRID, &CMainFrame::OnUpdateShowMapGrid),
        ::OnCommand(ID_VIEW_SHOW_CHANGES, &CMainFrame::OnViewShowChanges),
        ::OnUpdateCommand(ID_VIEW_SHOW_CHANGES, &CMainFrame::OnUpdateViewShowChanges),
        ::OnCommandRange(ID_VIEW_LAYER_TILE1, ID_VIEW_LAYER_OBJECT, &CMainFrame::OnViewLayer),
        ::OnUpdateCommandRange(ID_VIEW_LAYER_TILE1, ID_VIEW_LAYER_OBJECT,
                               &CMainFrame::OnUpdateViewLayer),
        ::OnCommandRange(ID_LOCK_LAYER_TILE1, ID_LOCK_LAYER_OBJECT, &CMainFrame::OnLockLayer),
        ::OnUpdateCommandRange(ID_LOCK_LAYER_TILE1, ID_LOCK_LAYER_OBJECT,
                               &CMainFrame::OnUpdateLockLayer),
        ::OnCommand(ID_KEEP_OTHER_LAYERS, &CMainFrame::OnKeepOtherLayers),
        ::OnUpdateCommand(ID_KEEP_OTHER_LAYERS, &CMainFrame::OnUpdateKeepOtherLayers),
        ::OnCommand(ID_TERRAIN_RULES, &CMainFrame::OnTerrainRules),
        ::OnUpdateCommand(ID_TERRAIN_RULES, &CMainFrame::OnUpdateTerrainRules),
    };
    // Chains to the base class's map, so commands not listed here are still looked up there. Both
    // statics are built at the first call and then shared.
    static const CCommandMap map{CFrameWnd::GetCommandMap(), entries};
    return &map;
}

void CMainFrame::OnFileImportTiled() {
    // The open document is replaced only by the last step, so cancelling any of the dialogs on the
    // way leaves it open as it was.
    auto* pDoc = static_cast<CTarvelDoc*>(GetActiveDocument());
    if (!pDoc || !pDoc->SaveModified())
        return;
    CFileDialog open(TRUE, QStringLiteral("tmx"), {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     QStringLiteral("Tiled 맵 (*.tmx;*.tmj;*.json;*.gz) | "
                                    "*.tmx;*.tmj;*.json;*.tmx.gz;*.tmj.gz||"));
    open.m_strTitle = QStringLiteral("Import Tiled Map");
    if (open.DoModal() != IDOK)
        return;
    // Suggests the Tiled map's own base name beside it, for example route1.wok for route1.tmj.
    CWorkFileSaveDialog save(QStringLiteral("wok"),
                             SiblingWithExtension(open.GetPathName(), QStringLiteral(".wok")),
                             OFN_HIDEREADONLY, QStringLiteral("작업 파일 (*.wok) | *.wok||"));
    save.m_strTitle = QStringLiteral("Save Imported Map As");
    if (save.DoModal() != IDOK)
        return;
    // A map of too many tiles comes in as the designer chooses, or not at all.
    CImportOptions options;
    // Without a value there is nothing to choose, and the import runs with the default options.
    if (const std::optional<CImportChoices> choices =
            CTiledImporter::ChoicesFor(open.GetPathName(), save.GetPathName())) {
        // The title without its extension is what the dialog shows in the names of the parts:
        // town.wok leads to town-r1c1.wok.
        CImportChoiceDlg choice(*choices, QFileInfo(save.GetPathName()).completeBaseName(), this);
        const int nChoice = choice.DoModal();
        if (nChoice == IDCANCEL)
            return;
        options = CImportChoiceDlg::OptionsFor(nChoice);
    }
    QStringList warnings;
    {
        // The inner block ends the progress dialog before the result is opened and the warnings
        // are shown.
        CProgressDlg progress(QStringLiteral("Importing the Tiled map..."));
        warnings =
            CTiledImporter::Import(open.GetPathName(), save.GetPathName(), options, &progress);
        // A cancelled import also drops the warnings gathered so far.
        if (progress.WasCancelled())
            return;
    }
    // Of parts, the first opens.
    CString strOpen = save.GetPathName();
    if (options.bSplitAuto) {
        // After a split the chosen name only serves to find the part index; the file to open is
        // the index's first entry, looked up in the index's own folder.
        const QString strIndex = CPartIndex::PathFor(CCurrentFolder::Resolve(strOpen));
        strOpen =
            QFileInfo(strIndex).dir().filePath(CPartIndex::Read(strIndex).parts.front().strWokName);
    }
    // Warnings about the import are shown only once its result has really opened.
    if (pDoc->OnOpenDocument(strOpen))
        ShowWarnings(warnings);
}

void CMainFrame::OnFileExportTiled() {
    auto* pDoc = static_cast<CTarvelDoc*>(GetActiveDocument());
    if (!pDoc)
        return;
    // The Tiled map names the work file's images relative to where the work file lies.
    if (pDoc->GetPathName().isEmpty()) {
        AfxMessageBox(QStringLiteral("Save the map as a work file before exporting it."),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    CFileDialog save(FALSE, QStringLiteral("tmx"),
                     SiblingWithExtension(pDoc->GetPathName(), QStringLiteral(".tmx")),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     QStringLiteral("Tiled 맵 (*.tmx;*.tmj) | *.tmx;*.tmj||"));
    save.m_strTitle = QStringLiteral("Export as Tiled Map");
    // Engines that ignore a tileset's transparent colour need the key colour as alpha; the
    // choice is kept for the next export.
    const CWinApp* pApp = AfxGetApp();
    // Starts as the last confirmed export left it, or unchecked when nothing is kept.
    save.AddCheckButton(nAlphaTilesCheck,
                        QStringLiteral("Key colour as alpha, for engines that ignore Tiled's "
                                       "transparent colour"),
                        pApp && pApp->OpenSettings()->value(strAlphaTilesKey, false).toBool());
    if (save.DoModal() != IDOK)
        return;
    const bool bAlphaTiles = save.GetCheckButtonState(nAlphaTilesCheck) != FALSE;
    // Reached only after OK, so a cancelled dialog does not change the kept choice.
    if (pApp)
        pApp->OpenSettings()->setValue(strAlphaTilesKey, bAlphaTiles);
    ShowWarnings(CTiledExporter::Write(*pDoc, pDoc->GetPathName(), save.GetPathName(),
                                       bAlphaTiles ? CTiledExporter::Keying::alphaTiles
                                                   : CTiledExporter::Keying::transparentColor));
}

CTarvelView* CMainFrame::GetMapView() const {
    // The cast is unchecked and relies on OnCreateClient putting a CTarvelView in row 0, column 1.
    // Callers test for null.
    return static_cast<CTarvelView*>(m_wndSplitterMain.GetPane(0, 1));
}

void CMainFrame::OnShowMapOverlay(UINT nID) {
    if (CTarvelView* pView = GetMapView())
        pView->ToggleOverlay(OverlayOf(nID));
}

void CMainFrame::OnUpdateShowMapOverlay(CCmdUI* pCmdUI) {
    const CTarvelView* pView = GetMapView();
    pCmdUI->Enable(pView != nullptr);
    // The view holds a single overlay mode, so at most one of the four overlay commands is checked
    // at a time.
    pCmdUI->SetCheck(pView != nullptr && pView->m_nOverlayMode == OverlayOf(pCmdUI->m_nID));
}

void CMainFrame::OnShowMapGrid() {
    if (CTarvelView* pView = GetMapView())
        pView->ToggleGrid();
}

void CMainFrame::OnUpdateShowMapGrid(CCmdUI* pCmdUI) {
    const CTarvelView* pView = GetMapView();
    pCmdUI->Enable(pView != nullptr);
    pCmdUI->SetCheck(pView != nullptr && pView->m_bShowGrid);
}

void CMainFrame::OnViewShowChanges() {
    // Takes the new state from the view itself, so command and check mark cannot drift apart.
    if (CTarvelView* pView = GetMapView())
        pView->ShowChanges(!pView->IsShowingChanges());
}

void CMainFrame::OnUpdateViewShowChanges(CCmdUI* pCmdUI) {
    const CTarvelView* pView = GetMapView();
    // Enabling asks CanShowChanges while the check asks IsShowingChanges, so the command can be
    // available and unchecked.
    pCmdUI->Enable(pView != nullptr && pView->CanShowChanges());
    pCmdUI->SetCheck(pView != nullptr && pView->IsShowingChanges() ? 1 : 0);
}

void CMainFrame::OnViewZoomIn() {
    if (CTarvelView* pView = GetMapView())
        pView->ZoomIn();
}

void CMainFrame::OnViewZoomOut() {
    if (CTarvelView* pView = GetMapView())
        pView->ZoomOut();
}

void CMainFrame::OnViewZoomActual() {
    if (CTarvelView* pView = GetMapView())
        pView->ZoomActualSize();
}

void CMainFrame::OnViewZoomFit() {
    if (CTarvelView* pView = GetMapView())
        pView->ZoomToFit();
}

void CMainFrame::OnEditPreferences() {
    CPreferencesDlg dialog;
    dialog.LoadSettings();
    if (dialog.DoModal() != IDOK)
        return;
    // Must come before the timer is restarted, because StartAutosaveTimer reads the settings
    // afresh rather than from this dialog.
    dialog.SaveSettings();
    StartAutosaveTimer();
}

CString CMainFrame::RememberedLanguage() {
    const CWinApp* pApp = AfxGetApp();
    // No application object and no kept language both end as an empty string, which selects the
    // locale's language.
    const CString strKept =
        pApp != nullptr ? pApp->OpenSettings()->value(strLanguageKey).toString() : CString();
    return strKept.isEmpty() ? CTranslation::LocaleLanguage() : strKept;
}

void CMainFrame::OnViewLanguage(UINT nID) {
    // Anything but the Korean id counts as English; the range in the command map holds just these
    // two.
    const CString strLanguage =
        nID == ID_VIEW_LANGUAGE_KOREAN ? QStringLiteral("ko") : QStringLiteral("en");
    CTranslation::SetLanguage(strLanguage);
    if (const CWinApp* pApp = AfxGetApp())
        pApp->OpenSettings()->setValue(strLanguageKey, strLanguage);
    // The status bar's idle text too.
    SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

void CMainFrame::OnUpdateViewLanguage(CCmdUI* pCmdUI) {
    // Compares two yes-or-no answers: the Korean command is checked when the language is "ko", the
    // English one when it is anything else.
    pCmdUI->SetCheck((pCmdUI->m_nID == ID_VIEW_LANGUAGE_KOREAN) ==
                     (CTranslation::Language() == QStringLiteral("ko")));
}

void CMainFrame::StartAutosaveTimer() {
    // The dialog object is never shown here; it only serves to read the settings.
    CPreferencesDlg preferences;
    preferences.LoadSettings();
    // Both timers stop first, so a call while they run starts a full new period, and with autosave
    // off neither is left running. Three minutes, for instance, become 3 * 60000 = 180000 ms.
    KillTimer(nAutosaveTimer);
    KillTimer(nAutosaveRetryTimer);
    if (preferences.m_bAutosave)
        SetTimer(nAutosaveTimer, UINT(preferences.m_nAutosaveMinutes) * 60000);
}

void CMainFrame::OnUpdateZoomIndicator(CCmdUI* pCmdUI) {
    // Without a map view the pane keeps the text it had.
    if (const CTarvelView* pView = GetMapView())
        pCmdUI->SetText(pView->ZoomText());
}

void CMainFrame::OnFilePrint() {
    const CTarvelView* pView = GetMapView();
    if (pView == nullptr)
        return;
    // The print dialog comes first, so no picture is drawn for a print that is then called off.
    CPrintDialog dialog(QStringLiteral("map.pdf"));
    if (dialog.DoModal() != IDOK)
        return;
    // Larger pictures would hold hundreds of MiB and show no more on a page.
    CProgressDlg progress(QStringLiteral("Drawing the map for printing..."));
    const QImage picture = pView->Picture(4096, &progress);
    // Asked before the null test, so that cancelling the drawing ends quietly instead of reporting
    // a map without a picture.
    if (progress.WasCancelled())
        return;
    if (picture.isNull()) {
        AfxMessageBox(QStringLiteral("The map has no picture to print."), MB_OK);
        return;
    }
    if (!dialog.PrintPicture(picture))
        AfxMessageBox(QStringLiteral("The map could not be printed: the printer or its file "
                                     "cannot be written."),
                      MB_OK);
}

CTarvelDoc* CMainFrame::Doc() const {
    return static_cast<CTarvelDoc*>(GetActiveDocument());
}

void CMainFrame::OnViewLayer(UINT nID) {
    // Toggles by passing the opposite of the document's present state; the check mark in
    // OnUpdateViewLayer reads the same set.
    if (CTarvelDoc* pDoc = Doc())
        pDoc->ShowLayer(ShownLayerOf(nID), !pDoc->m_layersShown.Contains(ShownLayerOf(nID)));
}

void CMainFrame::OnUpdateViewLayer(CCmdUI* pCmdUI) {
    const CTarvelDoc* pDoc = Doc();
    // Without a document the command is unchecked but not disabled.
    pCmdUI->SetCheck(pDoc != nullptr && pDoc->m_layersShown.Contains(ShownLayerOf(pCmdUI->m_nID)));
}

void CMainFrame::OnLockLayer(UINT nID) {
    // Here membership in the set means locked, so the check mark stands for a restriction, whereas
    // for View > Layers it stands for a visible layer.
    if (CTarvelDoc* pDoc = Doc())
        pDoc->LockLayer(LockedLayerOf(nID), !pDoc->m_layersLocked.Contains(LockedLayerOf(nID)));
}

void CMainFrame::OnUpdateLockLayer(CCmdUI* pCmdUI) {
    const CTarvelDoc* pDoc = Doc();
    pCmdUI->SetCheck(pDoc != nullptr &&
                     pDoc->m_layersLocked.Contains(LockedLayerOf(pCmdUI->m_nID)));
}

void CMainFrame::OnKeepOtherLayers() {
    CTarvelDoc* pDoc = Doc();
    if (pDoc == nullptr)
        return;
    // The document is changed first and its resulting state is what gets stored, so that the next
    // start's document begins with it.
    pDoc->SetKeepOtherLayers(!pDoc->m_bKeepOtherLayers);
    if (const CWinApp* pApp = AfxGetApp())
        pApp->OpenSettings()->setValue(strKeepOtherLayersKey, pDoc->m_bKeepOtherLayers);
}

void CMainFrame::OnUpdateKeepOtherLayers(CCmdUI* pCmdUI) {
    const CTarvelDoc* pDoc = Doc();
    pCmdUI->SetCheck(pDoc != nullptr && pDoc->m_bKeepOtherLayers);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    SetTitle(QStringLiteral("Tarvel version 1.01 in 2008.07.09"));
    return TRUE;
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
    const CDocument* pDoc = GetActiveDocument();
    // The base class's title is used when the document's name is not wanted, the style forbids it
    // or no document is open.
    if (!bAddToTitle || (m_dwStyle & FWS_ADDTOTITLE) == 0 || pDoc == nullptr) {
        CFrameWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    CString strName = pDoc->GetPathName().isEmpty() ? QStringLiteral("untitled")
                                                    : QFileInfo(pDoc->GetPathName()).fileName();
    // A changed level.wok shows as "level.wok*", followed by " - " and the frame's title.
    if (pDoc->IsModified())
        strName += QLatin1Char('*');
    SetWindowText(strName + QStringLiteral(" - ") + GetTitle());
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // As in MFC, -1 makes the creation of the window fail; each later step that can fail returns
    // it too.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               CRect(), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;

    // The indicator count is taken from the array, so a pane added there needs no change here.
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, int(std::size(indicators))))
        return -1;

    // Docking has to be allowed on both the toolbar and the frame before the toolbar can be
    // docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    DragAcceptFiles();
    StartAutosaveTimer();
    return 0;
}

void CMainFrame::OnDropFiles(const std::vector<CString>& files) {
    // A refused drop is explained in the status bar, without a message box to dismiss.
    if (const CString strRefusal = DropRefusal(files); !strRefusal.isEmpty()) {
        SetMessageText(strRefusal);
        return;
    }
    // As Open: the question about unsaved work first, a failure in the usual message box.
    if (CWinApp* pApp = AfxGetApp())
        pApp->OpenDocumentFile(files.front());
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // One row with two columns: the left splitter becomes the first, the map view the second.
    m_wndSplitterMain.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
    // The left splitter must carry the id of this pane, since that is how the main splitter finds
    // its child at row 0, column 0.
    m_nLeftPaneId = m_wndSplitterMain.IdFromRowCol(0, 0);
    if (!m_wndSplitterLeft.CreateStatic(&m_wndSplitterMain, 3, 1, WS_CHILD | WS_VISIBLE,
                                        UINT(m_nLeftPaneId)))
        return FALSE;

    // If any view cannot be created, FALSE is returned before a size is set.
    if (!m_wndSplitterMain.CreateView(0, 1, &CTarvelView::CreateObject, CSize(0, 0), pContext) ||
        !m_wndSplitterLeft.CreateView(0, 0, &CTileView::CreateObject, CSize(0, 0), pContext) ||
        !m_wndSplitterLeft.CreateView(1, 0, &CAttributeView::CreateObject, CSize(0, 0), pContext) ||
        !m_wndSplitterLeft.CreateView(2, 0, &CLayersView::CreateObject, CSize(0, 0), pContext))
        return FALSE;

    m_wndSplitterMain.SetColumnInfo(
        0, RememberedSize(strLeftColumnKey, nLeftColumnWidth, nLeftColumnMin), nLeftColumnMin);
    // Has to be set before FitPaletteToWindow, which adds the window's growth to it. As
    // m_nPaletteSet is still -1 then, the value is not mistaken for a drag of the bar.
    m_nPaletteAtStart = RememberedSize(strPaletteKey, nPaletteHeight, nPaletteMin);
    FitPaletteToWindow();
    // The attribute panel takes the height the palette and the layers leave.
    m_wndSplitterLeft.SetRowInfo(2, RememberedSize(strLayersKey, nLayersHeight, nLayersMin),
                                 nLayersMin);
    // Row 1 is the attribute panel, so changes of the column's height go to it and not to the
    // layers.
    m_wndSplitterLeft.SetGrowingPane(1, 0);

    // MFC finds the active document through the active view, so the palette is made active before
    // Doc() is asked below.
    SetActiveView(static_cast<CView*>(m_wndSplitterLeft.GetPane(0, 0)));
    if (const CWinApp* pApp = AfxGetApp(); pApp != nullptr && Doc() != nullptr)
        Doc()->m_bKeepOtherLayers = pApp->OpenSettings()->value(strKeepOtherLayersKey).toBool();
    return TRUE;
}

void CMainFrame::OnDestroy() {
    // The left splitter has no window if creation failed early; the sizes kept from the last run
    // then stay untouched.
    if (const CWinApp* pApp = AfxGetApp(); pApp != nullptr && m_wndSplitterLeft.GetSafeHwnd()) {
        // nMin only receives the minimums, which are constants and are not stored.
        int nWidth = 0, nHeight = 0, nLayersShown = 0, nMin = 0;
        m_wndSplitterMain.GetColumnInfo(0, nWidth, nMin);
        m_wndSplitterLeft.GetRowInfo(0, nHeight, nMin);
        m_wndSplitterLeft.GetRowInfo(2, nLayersShown, nMin);
        const auto pSettings = pApp->OpenSettings();
        pSettings->setValue(strLeftColumnKey, nWidth);
        // Stores the height belonging to the opening window height, not the present one: a palette
        // of 370 in a window grown by 150 is kept as 220. Storing 370 would enlarge the palette at
        // every start. A collapsed palette is kept as 0, which RememberedSize turns into the
        // default.
        pSettings->setValue(strPaletteKey, nHeight > 0 ? PaletteHeightAtStart() : 0);
        pSettings->setValue(strLayersKey, nLayersShown);
    }
    KillTimer(nAutosaveTimer);
    KillTimer(nAutosaveRetryTimer);
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    // Runs after the base class has handled the new size; a call before the splitter exists does
    // nothing.
    FitPaletteToWindow();
}

int CMainFrame::PaletteHeightAtStart() {
    // A row height other than the one last set here means that the user dragged the bar. Taking
    // off the growth turns it into a height for the opening window: set to 370 at a growth of 150
    // and dragged to 400, it becomes 250. While m_nPaletteSet is -1 nothing has been set yet, and
    // the remembered height stands.
    const int nIdeal = m_wndSplitterLeft.GetIdealRowHeight(0);
    if (m_nPaletteSet >= 0 && nIdeal != m_nPaletteSet)
        m_nPaletteAtStart = nIdeal - m_nPaletteGrowth;
    return m_nPaletteAtStart;
}

void CMainFrame::FitPaletteToWindow() {
    if (m_wndSplitterLeft.GetSafeHwnd() == nullptr)
        return;
    // Must be read before m_nPaletteGrowth changes, because a drag has to be converted with the
    // growth that held when the height was last set.
    const int nAtStart = PaletteHeightAtStart();
    // A collapsed palette stays so.
    if (m_nPaletteSet >= 0 && m_wndSplitterLeft.GetIdealRowHeight(0) == 0)
        return;
    // Negative when the window is lower than at its opening: 650 high against 750 gives -100.
    m_nPaletteGrowth = GetSafeHwnd()->frameGeometry().height() - sizeStart.cy;
    // Only the height given to the row is held at the minimum; m_nPaletteAtStart keeps its value.
    // From 220, a growth of -250 gives 10 instead of -30, and the palette returns to 220 when the
    // window does.
    m_nPaletteSet = std::max(nPaletteMin, nAtStart + m_nPaletteGrowth);
    m_wndSplitterLeft.SetRowInfo(0, m_nPaletteSet, nPaletteMin);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    CFrameWnd::OnTimer(nIDEvent);
    auto* pDoc = static_cast<CTarvelDoc*>(GetActiveDocument());
    // The timer would repeat, so it is stopped at its first tick; if long work is still running,
    // it is set again below. Ids other than the two autosave timers end here, after the base class
    // has seen them.
    if (nIDEvent == nAutosaveRetryTimer)
        KillTimer(nAutosaveRetryTimer);
    else if (nIDEvent != nAutosaveTimer)
        return;
    // The flag is set while an earlier autosave or its failure message is still open; a tick that
    // arrives then is dropped, not put off.
    if (*m_pAutosaving || pDoc == nullptr)
        return;
    // Long work shows its progress inside the event loop; the map it works on is saved
    // once it is over.
    if (CProgressDlg::IsAnyRunning()) {
        // The regular timer keeps running beside this one, so its period is not shifted by the
        // delay.
        SetTimer(nAutosaveRetryTimer, nAutosaveRetryElapse);
        return;
    }
    // A failed autosave is reported inside AfxCallWndProc, in a message box during which
    // the timer goes on; nothing may touch the frame after it.
    const std::shared_ptr<bool> pAutosaving = m_pAutosaving;
    *pAutosaving = true;
    // The local pAutosaving shares ownership of the flag, so clearing it afterwards works even if
    // the frame was destroyed during the message box.
    AfxCallWndProc([pDoc] { pDoc->Autosave(); });
    *pAutosaving = false;
}

void CMainFrame::OnTerrainRules() {
    // Tests only for a document; the need for a tileset loaded from a file is kept by
    // OnUpdateTerrainRules, which disables the command.
    if (CTarvelDoc* pDoc = Doc()) {
        CTerrainDlg dlg(*pDoc, this);
        dlg.DoModal();
    }
}

void CMainFrame::OnUpdateTerrainRules(CCmdUI* pCmdUI) {
    const CTarvelDoc* pDoc = Doc();
    // Both conditions are needed: a path for the rules and a tileset image that is really loaded.
    pCmdUI->Enable(pDoc != nullptr && !pDoc->TerrainRulesPath().isEmpty() &&
                   !pDoc->m_imgTileset.IsNull());
}
