/*
 * Runs the modal dialog that collects the numbers and choices a new map is made from. A control
 * list built once describes the dialog, and the data exchange ties its edit fields to the shape
 * and alpha members. Pressing OK reads the fields back through that exchange, checks each range,
 * then checks the tile total, and closes only if everything passes. The two picker buttons bypass
 * the exchange and write their members at once, so the caller should use the members only after
 * DoModal returns IDOK.
 */
#include "mapsetting.h"

#include "colordialog.h"
#include "frameworkids.h"
#include "messagebox.h"
#include "translation.h"

namespace {

// Tile numbers are one byte and 0 is no tile.
constexpr int nMaxTiles = 255;

// The last four numbers are a corner and a size, not two corners: 14, 27, 42, 8 spans x 14 to 56
// and y 27 to 35.
CDialogControl Control(CDialogControl::Kind nKind, int nID, const char* pszText, int x, int y,
                       int cx, int cy) {
    return {nKind, nID, QString::fromUtf8(pszText), CRect(CPoint(x, y), CSize(cx, cy))};
}

CDialogTemplate MakeTemplate() {
    using K = CDialogControl;
    CDialogTemplate dialog;
    dialog.strFont = QStringLiteral("System");
    dialog.nPointSize = 10;
    dialog.size = {124, 137};
    dialog.dwStyle = WS_POPUP | WS_SYSMENU | WS_THICKFRAME;
    dialog.controls = {
        Control(K::text, -1, "Tile total rect", 14, 27, 42, 8),
        Control(K::edit, CMapSetting::IDC_TILE_COLS, "", 68, 25, 16, 12),
        Control(K::edit, CMapSetting::IDC_TILE_ROWS, "", 95, 25, 16, 12),
        Control(K::text, -1, "x", 88, 28, 8, 8),
        Control(K::text, -1, "Cell pixel size", 14, 43, 48, 8),
        Control(K::edit, CMapSetting::IDC_CELL_WIDTH, "", 68, 41, 16, 12),
        Control(K::edit, CMapSetting::IDC_CELL_HEIGHT, "", 95, 41, 16, 12),
        Control(K::text, -1, "x", 88, 44, 8, 8),
        Control(K::text, -1, "Map total rect", 14, 59, 47, 8),
        Control(K::edit, CMapSetting::IDC_MAP_COLS, "", 68, 57, 16, 12),
        Control(K::edit, CMapSetting::IDC_MAP_ROWS, "", 95, 57, 16, 12),
        Control(K::text, -1, "x", 88, 60, 8, 8),
        Control(K::defaultButton, IDOK, "완료", 84, 96, 32, 33),
        Control(K::text, -1, "χ", 69, 14, 10, 8),
        Control(K::text, -1, "ｙ", 96, 14, 10, 8),
        Control(K::button, CMapSetting::IDC_LOAD_WALLPAPER, "맵 벽지 불러오기", 9, 102, 72, 11),
        Control(K::text, -1, "벽지 투명도", 10, 116, 42, 8),
        Control(K::groupBox, -1, "필수 입력 사항", 8, 6, 109, 81),
        Control(K::groupBox, -1, "도움 배경 벽지", 7, 92, 76, 37),
        Control(K::edit, CMapSetting::IDC_WALLPAPER_ALPHA, "", 56, 115, 25, 12),
        Control(K::button, CMapSetting::IDC_PICK_KEY_COLOR, "타일 투명색 지정", 12, 73, 101, 10),
    };
    return dialog;
}

} // namespace

// Static because the constructor needs it for the base class, before any member exists. The
// function-local object is built on the first call and shared by later dialogs.
const CDialogTemplate& CMapSetting::Template() {
    static const CDialogTemplate dialog = MakeTemplate();
    return dialog;
}

CMapSetting::CMapSetting(CWnd* pParent) : CDialog(Template(), pParent) {}

const CCommandMap* CMapSetting::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(IDC_LOAD_WALLPAPER, &CMapSetting::OnLoadWallpaper),
        OnCommand(IDC_PICK_KEY_COLOR, &CMapSetting::OnPickKeyColor),
    };
    static const CCommandMap map{CDialog::GetCommandMap(), entries};
    return &map;
}

// Runs in both directions: members to fields when the dialog opens, fields to members on OK. Keep
// each range check directly after the transfer of its own field, since a failed check is reported
// against the control exchanged last.
void CMapSetting::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TILE_COLS, m_shape.nTileCols);
    DDV_MinMaxInt(pDX, m_shape.nTileCols, 0, 128);
    DDX_Text(pDX, IDC_TILE_ROWS, m_shape.nTileRows);
    DDV_MinMaxInt(pDX, m_shape.nTileRows, 0, 128);
    DDX_Text(pDX, IDC_MAP_COLS, m_shape.nMapCols);
    DDV_MinMaxInt(pDX, m_shape.nMapCols, 0, 512);
    DDX_Text(pDX, IDC_MAP_ROWS, m_shape.nMapRows);
    DDV_MinMaxInt(pDX, m_shape.nMapRows, 0, 512);
    DDX_Text(pDX, IDC_CELL_WIDTH, m_shape.nCellWidth);
    DDV_MinMaxInt(pDX, m_shape.nCellWidth, 8, 128);
    DDX_Text(pDX, IDC_CELL_HEIGHT, m_shape.nCellHeight);
    DDV_MinMaxInt(pDX, m_shape.nCellHeight, 8, 128);
    DDX_Text(pDX, IDC_WALLPAPER_ALPHA, m_nWallpaperAlpha);
    DDV_MinMaxInt(pDX, m_nWallpaperAlpha, 64, 255);
}

void CMapSetting::OnOK() {
    // The base OnOK is not called, as it would close the dialog before the tile total is checked.
    OnOkClicked();
}

void CMapSetting::OnOkClicked() {
    if (!UpdateData(TRUE))
        return;
    // The ranges alone would let 128 x 128 = 16384 tiles through, so the product is tested too.
    // The default 18 x 14 = 252 passes, 16 x 16 = 256 is refused, and a zero count passes.
    const int nTiles = m_shape.nTileCols * m_shape.nTileRows;
    if (nTiles > nMaxTiles) {
        AfxMessageBox(CTranslation::Text(QStringLiteral("타일갯수가 너무 많습니다.\n"
                                                        "한픽셀에 저장될수 있는 최대 타일갯수는 "
                                                        "255개 입니다.\n"
                                                        "현재 설정된 타일 갯수는 %1 x %2 = %3개로 "
                                                        "설정되어있습니다."))
                          .arg(m_shape.nTileCols)
                          .arg(m_shape.nTileRows)
                          .arg(nTiles));
        // The dialog stays open with the refused counts already in m_shape; the next OK reads the
        // fields again.
        return;
    }
    EndDialog(IDOK);
}

void CMapSetting::OnLoadWallpaper() {
    CFileDialog dialog(TRUE, {}, {}, dwImageFlags, strImageFilter, this);
    // Cancelling keeps the name chosen earlier.
    if (dialog.DoModal() == IDOK)
        m_strWallpaperPath = dialog.GetFileName();
}

void CMapSetting::OnPickKeyColor() {
    // Each click starts from green, not from the key colour picked before.
    CColorDialog dialog(RGB(0, 255, 0), CC_FULLOPEN, this);
    dialog.DoModal();
    m_clrTileKey = dialog.GetColor();
}
