/*
 * Builds in code what a Windows program would keep in a resource script: texts, menu, toolbar,
 * shortcuts, icon and dialogs. Small helpers make the entries, MakeResources fills one set of
 * tables with them, and TarvelResources hands that set out by reference. Command ids tie the
 * tables together, as one id can link a menu item, a button, a shortcut and a status text. Numbers
 * need to be unique only within a table: IDD_ABOUTBOX and IDP_OLE_INIT_FAILED are both 100.
 */
#include "tarvelresources.h"

#include "mainframe.h"
#include "pictures.h"
#include "preferencesdlg.h"
#include "resource.h"

namespace {

// Some literals are Korean, so this file has to be stored and compiled as UTF-8, or those texts
// come out garbled.
CString Str(const char* psz) {
    return QString::fromUtf8(psz);
}

// '&' goes before the letter that picks the item from the keyboard. The part after the tab is only
// a label: Ctrl+N works because of the accelerator table, so the two have to be changed together.
CMenuTemplate Item(const char* pszText, UINT nID) {
    return {Str(pszText), nID, {}};
}

// A submenu has children and sends no command, hence the id 0. Moving the list spares another copy
// of the nested menus.
CMenuTemplate Popup(const char* pszText, std::vector<CMenuTemplate> items) {
    return {Str(pszText), 0, std::move(items)};
}

// rect is left, top, right and bottom, not a width and height: {178, 7, 228, 23} is 50 wide and 16
// high. An nID of -1 is for controls that no code needs to find.
CDialogControl Control(CDialogControl::Kind nKind, int nID, const char* pszText, CRect rect,
                       UINT nIconID = 0) {
    return {nKind, nID, Str(pszText), rect, nIconID};
}

CResourceTables MakeResources() {
    CResourceTables res;

    // In a command's text the status bar shows the part before the line break, and the button's
    // tip is the part after it. The IDR_MAINFRAME text differs: a document template tells its
    // seven parts apart by position, so the empty ones have to stay. The four ID_FILE_MRU_FILE1
    // texts match the four recent files asked for at start-up.
    res.strings = {
        {IDR_MAINFRAME, Str("Tarvel\n\nTarvel\n\n\nTarvel.Document\nTarvel.Document")},
        {AFX_IDS_APP_TITLE, Str("Tarvel")},
        {AFX_IDS_IDLEMESSAGE, Str("Ready")},
        {IDP_OLE_INIT_FAILED, Str("OLE initialization failed.  Make sure that the OLE "
                                  "libraries are the correct version.")},
        {AFX_IDP_ASK_TO_SAVE, Str("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?")},
        {ID_INDICATOR_TILE1, Str("Tile1 Number 출력창")},
        {ID_INDICATOR_TILE2, Str("Tile2 Number 출력창")},
        {ID_INDICATOR_ATTR, Str("Tile Attribute 출력창")},
        {ID_INDICATOR_OBJECT, Str("Object Number 출력창")},
        {ID_INDICATOR_ZOOM, Str("12.5 %")},
        {ID_INDICATOR_CAPS, Str("CAP")},
        {ID_INDICATOR_NUM, Str("NUM")},
        {ID_INDICATOR_SCRL, Str("SCRL")},
        {ID_FILE_NEW, Str("Create a new document\nNew")},
        {ID_FILE_OPEN, Str("Open an existing document\nOpen")},
        {ID_FILE_SAVE, Str("Save the active document\nSave")},
        {ID_FILE_SAVE_AS, Str("Save the active document with a new name\nSave As")},
        {ID_FILE_IMPORT_TILED,
         Str("Make a work file of a Tiled map and open it\nImport Tiled Map")},
        {ID_FILE_EXPORT_TILED, Str("Write the map as a Tiled map\nExport as Tiled Map")},
        {ID_FILE_PRINT, Str("Print the active document\nPrint")},
        {ID_FILE_MRU_FILE1, Str("Open this document")},
        {ID_FILE_MRU_FILE1 + 1, Str("Open this document")},
        {ID_FILE_MRU_FILE1 + 2, Str("Open this document")},
        {ID_FILE_MRU_FILE1 + 3, Str("Open this document")},
        {ID_APP_EXIT, Str("Quit the application; prompts to save documents\nExit")},
        {ID_APP_ABOUT, Str("Display program information, version number and copyright\nAbout")},
        {ID_EDIT_UNDO, Str("Undo the last action\nUndo")},
        {ID_EDIT_REDO, Str("Redo the previously undone action\nRedo")},
        {ID_EDIT_CUT, Str("Cut the selection and put it on the Clipboard\nCut")},
        {ID_EDIT_COPY, Str("Copy the selection and put it on the Clipboard\nCopy")},
        {ID_EDIT_PASTE, Str("Insert Clipboard contents\nPaste")},
        {ID_EDIT_CLEAR, Str("Erase the selection\nErase")},
        {ID_EDIT_SELECT_ALL, Str("Select the entire document\nSelect All")},
        {ID_VIEW_TOOLBAR, Str("Show or hide the toolbar\nToggle ToolBar")},
        {ID_VIEW_STATUS_BAR, Str("Show or hide the status bar\nToggle StatusBar")},
        {ID_VIEW_SHOW_CHANGES,
         Str("Outline the cells that differ from the saved work file\nShow Changes")},
        {ID_WINDOW_SPLIT, Str("Split the active window into panes\nSplit")},
        {ID_VIEW_ZOOM_IN, Str("Show the map larger\nZoom In")},
        {ID_VIEW_ZOOM_OUT, Str("Show the map smaller\nZoom Out")},
        {ID_VIEW_ZOOM_ACTUAL, Str("Show the map at 100 %\nActual Size")},
        {ID_VIEW_ZOOM_FIT, Str("Show the whole map in the view\nFit Map")},
        {ID_EDIT_PREFERENCES,
         Str("Set whether and how often unsaved maps are autosaved\nPreferences")},
        {ID_VIEW_LANGUAGE_ENGLISH, Str("Show the editor in English\nEnglish")},
        {ID_VIEW_LANGUAGE_KOREAN, Str("편집기를 한국어로 보기\n한국어")},
        {ID_NEXT_PANE, Str("Switch to the next window pane\nNext Pane")},
        {ID_PREV_PANE, Str("Switch back to the previous window pane\nPrevious Pane")},
        {ID_SHOW_MAP_TILE1, Str("맵에 찍은 타일1의 숫자 출력\n맵에 찍은 타일1의 숫자 출력")},
        {ID_SHOW_TILE_ATTR, Str("타일 속성값을 출력 (타일속성, 오브젝트 속성)\n"
                                "타일 속성값을 출력 (타일속성, 오브젝트 속성)")},
        {ID_SHOW_MAP_OBJECT, Str("맵에 찍은 오브젝트 넘버 출력\n맵에 찍은 오브젝트 넘버 출력")},
        {ID_SHOW_MAP_TILE2, Str("맵에 찍은 타일2 넘버 출력\n맵에 찍은 타일2 넘버 출력")},
        {ID_SHOW_MAP_ATTR,
         Str("맵에 찍힌 타일의 속성 번호를 출력\n맵에 찍힌 타일의 속성 번호를 출력")},
        {ID_ERASER, Str("지우개, 현재 선택한 픽셀 정보를 0으로 초기화\n"
                        "지우개, 현재 선택한 픽셀 정보를 0으로 초기화")},
        {ID_SHOW_MAP_GRID, Str("맵뷰의 격자를 활성화\n맵뷰의 격자를 활성화")},
        {ID_VIEW_LAYER_TILE1, Str("Show or hide the Tile1 layer\nShow Tile1")},
        {ID_VIEW_LAYER_TILE2, Str("Show or hide the Tile2 layer\nShow Tile2")},
        {ID_VIEW_LAYER_OBJECT, Str("Show or hide the object layer\nShow Objects")},
        {ID_LOCK_LAYER_TILE1, Str("Lock or unlock the Tile1 layer: no edit changes a locked "
                                  "layer\nLock Tile1")},
        {ID_LOCK_LAYER_TILE2, Str("Lock or unlock the Tile2 layer: no edit changes a locked "
                                  "layer\nLock Tile2")},
        {ID_LOCK_LAYER_ATTR, Str("Lock or unlock the attribute layer: no edit changes a locked "
                                 "layer\nLock Attribute")},
        {ID_LOCK_LAYER_OBJECT, Str("Lock or unlock the object layer: no edit changes a locked "
                                   "layer\nLock Object")},
        {ID_KEEP_OTHER_LAYERS, Str("Edit only the work mode's layer and keep the cells' other "
                                   "layers\nKeep Other Layers")},
    };

    // An entry left at its defaults stands for a dividing line.
    const CMenuTemplate separator{};
    // The outermost popup is the menu bar, and its children are the headings. The recent-file item
    // holds the place where the framework lists the remembered files. An '&' letter should occur
    // once per menu; File already uses N, O, S, A, I, E, P and X.
    res.menus[IDR_MAINFRAME] = Popup(
        "",
        {Popup("&File",
               {Item("&New\tCtrl+N", ID_FILE_NEW), Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                Item("&Save\tCtrl+S", ID_FILE_SAVE), Item("Save &As...", ID_FILE_SAVE_AS),
                Item("&Import Tiled Map...", ID_FILE_IMPORT_TILED),
                Item("&Export as Tiled Map...", ID_FILE_EXPORT_TILED), separator,
                Item("&Print...\tCtrl+P", ID_FILE_PRINT), separator,
                Item("Recent File", ID_FILE_MRU_FILE1), separator, Item("E&xit", ID_APP_EXIT)}),
         Popup("&Edit",
               {Item("&Undo\tCtrl+Z", ID_EDIT_UNDO), Item("&Redo\tCtrl+Y", ID_EDIT_REDO), separator,
                Item("Cu&t\tCtrl+X", ID_EDIT_CUT), Item("&Copy\tCtrl+C", ID_EDIT_COPY),
                Item("&Paste\tCtrl+V", ID_EDIT_PASTE), Item("&Delete\tDel", ID_EDIT_CLEAR),
                separator, Item("Select &All\tCtrl+A", ID_EDIT_SELECT_ALL), separator,
                Item("Pr&eferences...", ID_EDIT_PREFERENCES)}),
         Popup("&View", {Item("&Toolbar", ID_VIEW_TOOLBAR), Item("&Status Bar", ID_VIEW_STATUS_BAR),
                         Item("S&plit", ID_WINDOW_SPLIT),
                         Popup("&Layers", {Item("Tile&1", ID_VIEW_LAYER_TILE1),
                                           Item("Tile&2", ID_VIEW_LAYER_TILE2),
                                           Item("&Objects", ID_VIEW_LAYER_OBJECT)}),
                         separator, Item("Show &Changes Since Saved", ID_VIEW_SHOW_CHANGES),
                         separator, Item("Zoom &In\tCtrl++", ID_VIEW_ZOOM_IN),
                         Item("Zoom &Out\tCtrl+-", ID_VIEW_ZOOM_OUT),
                         Item("&Actual Size\tCtrl+0", ID_VIEW_ZOOM_ACTUAL),
                         Item("&Fit Map\tCtrl+/", ID_VIEW_ZOOM_FIT), separator,
                         Popup("Lan&guage", {Item("&English", ID_VIEW_LANGUAGE_ENGLISH),
                                             Item("한국어(&K)", ID_VIEW_LANGUAGE_KOREAN)})}),
         Popup("Work", {Item("Show the Tile attribute number", ID_SHOW_TILE_ATTR),
                        Item("Show the Map tile1 number", ID_SHOW_MAP_TILE1),
                        Item("Show the Map object number", ID_SHOW_MAP_OBJECT),
                        Item("Show the Map tile2 number", ID_SHOW_MAP_TILE2),
                        Item("Show the Map tile,obj attribute", ID_SHOW_MAP_ATTR),
                        Item("Delete to a pickup pixel information", ID_ERASER),
                        Item("Show the Map Grid", ID_SHOW_MAP_GRID), separator,
                        Item("Terrain &Brush", ID_TERRAIN_BRUSH),
                        Item("&Re-tile Map", ID_RETILE_MAP), Item("&Terrain...", ID_TERRAIN_RULES),
                        separator, Item("&Keep Other Layers", ID_KEEP_OTHER_LAYERS),
                        Popup("&Lock Layer", {Item("Tile&1", ID_LOCK_LAYER_TILE1),
                                              Item("Tile&2", ID_LOCK_LAYER_TILE2),
                                              Item("&Attribute", ID_LOCK_LAYER_ATTR),
                                              Item("&Object", ID_LOCK_LAYER_OBJECT)})}),
         Popup("&Help", {Item("&About Tarvel...", ID_APP_ABOUT)})});

    // Picture size, buttons from left to right, then the function that draws the strip. A 0 makes
    // a gap and uses up no picture, so the 19 other ids pair with the pictures in order:
    // ID_EDIT_CUT is fifth in the list but the fourth button, and takes picture 3, at x = 48. A
    // button added, removed or moved here needs the same change in the picture table, or others
    // show the wrong image.
    res.toolBars[IDR_MAINFRAME] = {
        16,
        15,
        {ID_FILE_NEW,
         ID_FILE_OPEN,
         ID_FILE_SAVE,
         0,
         ID_EDIT_CUT,
         ID_EDIT_COPY,
         ID_EDIT_PASTE,
         ID_FILE_PRINT,
         0,
         ID_SHOW_TILE_ATTR,
         0,
         ID_SHOW_MAP_TILE1,
         ID_SHOW_MAP_TILE2,
         ID_SHOW_MAP_OBJECT,
         ID_SHOW_MAP_ATTR,
         ID_ERASER,
         ID_SHOW_MAP_GRID,
         0,
         ID_VIEW_LAYER_TILE1,
         ID_VIEW_LAYER_TILE2,
         ID_VIEW_LAYER_OBJECT,
         ID_KEEP_OTHER_LAYERS,
         0,
         ID_APP_ABOUT},
        DrawToolBarPictures,
    };

    // With FVIRTKEY the second value is a key code, not a character, so letters are written in
    // upper case even without Shift. Modifiers tell entries apart: Ctrl+Z undoes but Ctrl+Shift+Z
    // redoes, and Del erases but Shift+Del cuts. Where a command has two keys, the menu names just
    // one. Escape and F6 have no menu item, so they appear only here.
    res.accelerators[IDR_MAINFRAME] = {
        {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
        {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
        {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
        {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},
        {FVIRTKEY | FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO},
        {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
        {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {FVIRTKEY, VK_DELETE, ID_EDIT_CLEAR},
        {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
        {FVIRTKEY, VK_ESCAPE, ID_EDIT_CANCEL},
        {FVIRTKEY, VK_F6, ID_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
        // Ctrl and '+' with or without Shift, as keyboards put it, and the keypad's.
        {FVIRTKEY | FCONTROL, VK_OEM_PLUS, ID_VIEW_ZOOM_IN},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, ID_VIEW_ZOOM_IN},
        {FVIRTKEY | FCONTROL, VK_OEM_MINUS, ID_VIEW_ZOOM_OUT},
        {FVIRTKEY | FCONTROL, '0', ID_VIEW_ZOOM_ACTUAL},
        {FVIRTKEY | FCONTROL, VK_OEM_2, ID_VIEW_ZOOM_FIT},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_2, ID_VIEW_ZOOM_FIT},
    };

    // At these sizes DrawAppIcon's cells are 5, 10 and 16 pixels wide.
    res.icons[IDR_MAINFRAME] = {{16, 32, 48}, DrawAppIcon};

    // The icon control names its image by the id used in the icon table. IDOK gets the dialog's
    // standard closing, so the button needs no handler of its own.
    res.dialogs[IDD_ABOUTBOX] = {
        Str("All-purpose Tarvel Information"),
        Str("MS PGothic"),
        9,
        {235, 55},
        {
            Control(CDialogControl::icon, -1, "", {11, 14, 31, 34}, IDR_MAINFRAME),
            Control(CDialogControl::text, -1, "2D RPG Tarvel Ver 1.01", {40, 10, 160, 18}),
            Control(CDialogControl::text, -1, "Copyright (C) 2008", {40, 21, 170, 29}),
            Control(CDialogControl::text, -1, "Tarvel team, updated 7/9/2008", {40, 31, 175, 39}),
            Control(CDialogControl::text, -1, "https://tarvel.example.org", {40, 41, 170, 49}),
            Control(CDialogControl::defaultButton, IDOK, "확인", {178, 7, 228, 23}),
        },
    };
    // The check box and edit box take their ids from CPreferencesDlg, whose DoDataExchange finds
    // them by these and fills in the values. The "1 to 60" label is plain text: it does not follow
    // nMaxMinutes and has to be changed along with it.
    res.dialogs[IDD_PREFERENCES] = {
        Str("Preferences"),
        Str("MS PGothic"),
        9,
        {200, 66},
        {
            Control(CDialogControl::checkBox, CPreferencesDlg::IDC_AUTOSAVE,
                    "Autosave unsaved maps", {7, 7, 193, 19}),
            Control(CDialogControl::text, -1, "Every", {17, 26, 45, 36}),
            Control(CDialogControl::edit, CPreferencesDlg::IDC_AUTOSAVE_MINUTES, "",
                    {47, 24, 77, 36}),
            Control(CDialogControl::text, -1, "minutes (1 to 60)", {81, 26, 193, 36}),
            Control(CDialogControl::defaultButton, IDOK, "OK", {88, 45, 138, 59}),
            Control(CDialogControl::button, IDCANCEL, "Cancel", {143, 45, 193, 59}),
        },
    };
    return res;
}

} // namespace

// The application's constructor calls this before InitInstance sets the language, so the tables
// have to hold the texts as written, whatever language is chosen.
const CResourceTables& TarvelResources() {
    // Built on the first call, however early that comes, and kept until the program ends, so the
    // reference stays valid and later calls get the same tables.
    static const CResourceTables resources = MakeResources();
    return resources;
}
