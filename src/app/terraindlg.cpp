/*
 * Edits a working copy of the terrain rules, one rule at a time, and gives it to the document only
 * on Save. DoModal fills m_rules from the document's bytes, and m_nRule and m_nCase say what is
 * shown. The three child windows report clicks through callbacks, which change the current rule
 * and call ShowCase. Name, chance, value and the stop flag live in the controls until StoreRule
 * checks them and copies them into the rule. ShowRule goes the other way and refreshes everything,
 * so it has to follow any change to the list or to m_nRule.
 */
#include "terraindlg.h"

#include "cellword.h"
#include "frameworkids.h"
#include "messagebox.h"
#include "tarveldoc.h"
#include "terrainrules.h"
#include "terrainruleswriter.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {

constexpr UINT IDC_PALETTE = 1320;
constexpr UINT IDC_CASES = 1321;
constexpr UINT IDC_PATTERN = 1322;
constexpr int IDC_CASES_GROUP = 1323;

// Where the child windows go, in dialog units.
constexpr CRect rectPalette(12, 76, 198, 266);
// Shared by the cases and the pattern grid; ShowRule makes one of them visible and hides the
// other.
constexpr CRect rectCases(213, 76, 458, 266);

// Holds the plain controls only. The check box, the radio buttons and the three drawing windows
// are members of the dialog and are created in OnInitDialog. The labels have the id -1 because no
// code addresses them.
CDialogTemplate MakeTemplate() {
    using K = CDialogControl;
    using D = CTerrainDlg;
    CDialogTemplate dialog;
    dialog.strCaption = QStringLiteral("Terrain");
    dialog.strFont = QStringLiteral("MS Shell Dlg");
    dialog.nPointSize = 8;
    dialog.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.controls = {
        K::At(K::text, -1, QStringLiteral("Rule:"), 7, 9, 24, 9),
        K::At(K::text, D::IDC_RULE_TITLE, {}, 32, 9, 190, 9),
        K::At(K::button, D::IDC_PREV_RULE, QStringLiteral("<"), 226, 7, 18, 14),
        K::At(K::button, D::IDC_NEXT_RULE, QStringLiteral(">"), 246, 7, 18, 14),
        K::At(K::button, D::IDC_NEW_SET, QStringLiteral("&New Set"), 272, 7, 52, 14),
        K::At(K::button, D::IDC_NEW_PATTERN, QStringLiteral("New &Pattern"), 328, 7, 60, 14),
        K::At(K::button, D::IDC_DELETE_RULE, QStringLiteral("&Delete"), 392, 7, 50, 14),
        K::At(K::text, -1, QStringLiteral("Name:"), 7, 29, 26, 9),
        K::At(K::edit, D::IDC_NAME, {}, 34, 27, 120, 12),
        K::At(K::text, -1, QStringLiteral("Value:"), 162, 29, 26, 9),
        K::At(K::edit, D::IDC_VALUE, {}, 190, 27, 30, 12),
        K::At(K::text, -1, QStringLiteral("Chance:"), 230, 29, 32, 9),
        K::At(K::edit, D::IDC_CHANCE, {}, 264, 27, 40, 12),
        K::At(K::text, -1, QStringLiteral("Size:"), 250, 48, 22, 9),
        K::At(K::edit, D::IDC_PATTERN_COLS, {}, 274, 46, 20, 12),
        K::At(K::text, -1, QStringLiteral("x"), 297, 48, 6, 9),
        K::At(K::edit, D::IDC_PATTERN_ROWS, {}, 305, 46, 20, 12),
        K::At(K::button, D::IDC_RESIZE, QStringLiteral("&Resize"), 330, 45, 44, 14),
        K::At(K::groupBox, -1, QStringLiteral("Tileset"), 7, 64, 196, 206),
        K::At(K::groupBox, IDC_CASES_GROUP, QStringLiteral("Cases"), 208, 64, 255, 206),
        K::At(K::text, D::IDC_CASE_TEXT, {}, 7, 274, 340, 20),
        K::At(K::defaultButton, IDOK, QStringLiteral("&Save"), 358, 278, 50, 14),
        K::At(K::button, IDCANCEL, QStringLiteral("Cancel"), 412, 278, 50, 14),
    };
    dialog.size = {470, 298};
    return dialog;
}

QString Chance(double dChance) {
    // The shortest text that reads back as the same double, so a chance that nobody touched passes
    // through the edit field and StoreRule unchanged: 0.1 shows as "0.1", without a tail of
    // digits.
    return QString::number(dChance, 'g', QLocale::FloatingPointShortest);
}

// Tiles 5 with weight 1 and 9 with weight 3 give "tiles 5, 9 (weight 3)"; a weight of 1 is left
// out.
QString TilesText(const std::vector<std::pair<BYTE, DWORD>>& tiles) {
    if (tiles.empty())
        return QStringLiteral("no tile, it writes nothing");
    QStringList texts;
    for (const auto& [nTile, dwWeight] : tiles)
        texts << (dwWeight == 1 ? QString::number(nTile)
                                : QStringLiteral("%1 (weight %2)").arg(nTile).arg(dwWeight));
    return (tiles.size() == 1 ? QStringLiteral("tile ") : QStringLiteral("tiles ")) +
           texts.join(QStringLiteral(", "));
}

// The bits of an edge set's case in a blob set's case without corners.
unsigned BlobOfEdge(unsigned nEdge) {
    return (nEdge & CTerrainRule::EDGE_N ? CTerrainRule::BLOB_N : 0) |
           (nEdge & CTerrainRule::EDGE_E ? CTerrainRule::BLOB_E : 0) |
           (nEdge & CTerrainRule::EDGE_S ? CTerrainRule::BLOB_S : 0) |
           (nEdge & CTerrainRule::EDGE_W ? CTerrainRule::BLOB_W : 0);
}

} // namespace

// The child windows draw from the document and know nothing of the rule list; their callbacks
// capture this and do all the editing here.
CTerrainDlg::CTerrainDlg(CTarvelDoc& doc, CWnd* pParent)
    : CDialog(m_template, pParent),
      m_wndPalette(doc, [this](BYTE nTile, bool bAnother) { Pick(nTile, bAnother); }),
      m_wndCases(doc, [this](unsigned nCase, bool bEmpty) { SelectCase(nCase, bEmpty); }),
      m_wndPattern(doc, [this](int nDx, int nDy) { CycleCondition(nDx, nDy); }), m_doc(doc),
      m_template(MakeTemplate()) {}

// Reads the rules into m_rules, so that edits stay away from the document until OnOK. When the
// reader reports problems and the user does not answer Yes, the dialog never opens and the result
// is IDCANCEL. Without any bytes the list is left as it is.
int CTerrainDlg::DoModal() {
    if (!m_doc.m_terrainRulesBytes.isEmpty()) {
        CTerrainRules rules;
        const QStringList problems =
            rules.Read(m_doc.m_terrainRulesBytes, QFileInfo(m_doc.TerrainRulesPath()).fileName(),
                       m_doc.Shape().nTileCols, m_doc.Shape().nTileRows);
        m_rules = rules.Rules();
        if (!problems.isEmpty() &&
            AfxMessageBox(problems.join(QLatin1Char('\n')) +
                              QStringLiteral("\n\nWhat is left out above is lost when the "
                                             "Terrain dialog saves. Edit the rules anyway?"),
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return IDCANCEL;
    }
    // Set before the base call, because OnInitDialog runs inside it and ShowRule needs a valid
    // index, or -1 for an empty list.
    m_nRule = m_rules.empty() ? -1 : 0;
    return CDialog::DoModal();
}

BOOL CTerrainDlg::OnInitDialog() {
    m_wndPalette.Create(this, IDC_PALETTE, MapDialogRect(rectPalette), WS_CHILD | WS_VISIBLE);
    // Both are created without WS_VISIBLE, as they lie on the same rectangle; ShowRule below
    // reveals the right one.
    m_wndCases.Create(this, IDC_CASES, MapDialogRect(rectCases), WS_CHILD);
    m_wndPattern.Create(this, IDC_PATTERN, MapDialogRect(rectCases), WS_CHILD);
    const auto button = [&](CButton& btn, const char* pszCaption, DWORD dwStyle, UINT nID,
                            CRect rect) {
        btn.Create(QString::fromUtf8(pszCaption), WS_CHILD | WS_VISIBLE | dwStyle,
                   MapDialogRect(rect), this, nID);
    };
    button(m_btnStop, "S&top later rules", BS_AUTOCHECKBOX, IDC_STOP, {314, 27, 414, 39});
    // WS_GROUP starts a new set of radio buttons here and again at Edge. Without it, choosing a
    // shape would clear the choice of layer.
    button(m_btnTile1, "Tile&1", BS_AUTORADIOBUTTON | WS_GROUP, IDC_TILE1, {7, 46, 47, 58});
    button(m_btnTile2, "Tile&2", BS_AUTORADIOBUTTON, IDC_TILE2, {50, 46, 90, 58});
    button(m_btnEdge, "&Edge (16)", BS_AUTORADIOBUTTON | WS_GROUP, IDC_EDGE, {110, 46, 170, 58});
    button(m_btnBlob, "&Blob (47)", BS_AUTORADIOBUTTON, IDC_BLOB, {172, 46, 232, 58});
    // Must come before ShowRule, which replaces it with the set's own value if the first rule is a
    // set. Otherwise the current attribute stays as the value for a new rule or condition.
    SetDlgItemText(IDC_VALUE, QString::number(m_doc.m_nCurAttr));
    ShowRule();
    return TRUE;
}

// The edit fields and the stop box have no entry: StoreRule reads them when it is needed. Both
// layer buttons share one handler, as do both shape buttons, and the handler asks the buttons
// which is checked.
const CCommandMap* CTerrainDlg::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(IDC_PREV_RULE, &CTerrainDlg::OnPrevRule),
        OnCommand(IDC_NEXT_RULE, &CTerrainDlg::OnNextRule),
        OnCommand(IDC_NEW_SET, &CTerrainDlg::OnNewSet),
        OnCommand(IDC_NEW_PATTERN, &CTerrainDlg::OnNewPattern),
        OnCommand(IDC_DELETE_RULE, &CTerrainDlg::OnDeleteRule),
        OnCommand(IDC_TILE1, &CTerrainDlg::OnLayer),
        OnCommand(IDC_TILE2, &CTerrainDlg::OnLayer),
        OnCommand(IDC_EDGE, &CTerrainDlg::OnShape),
        OnCommand(IDC_BLOB, &CTerrainDlg::OnShape),
        OnCommand(IDC_RESIZE, &CTerrainDlg::OnResize),
    };
    static const CCommandMap map{CDialog::GetCommandMap(), entries};
    return &map;
}

// Overwrites the name, the chance and a set's value with what the rule holds, so typed text that
// must be kept has to go through StoreRule first. It also hands the child windows a fresh rule
// pointer, which they need after the list has grown or shrunk.
void CTerrainDlg::ShowRule() {
    const CTerrainRule* pRule = Rule();
    const bool bPattern = pRule != nullptr && pRule->m_kind == CTerrainRule::Kind::Pattern;
    const bool bSet = pRule != nullptr && !bPattern;
    for (const int nID : {IDC_NAME, IDC_CHANCE, IDC_DELETE_RULE})
        EnableDlgItem(nID, pRule != nullptr);
    for (const int nID : {IDC_PATTERN_COLS, IDC_PATTERN_ROWS, IDC_RESIZE})
        EnableDlgItem(nID, bPattern);
    EnableDlgItem(IDC_PREV_RULE, m_nRule > 0);
    // On the last of 3 rules this is 2 + 1 < 3, so Next is off. With no rules it is 0 < 0, also
    // off. The size is cast to int so that -1 is not compared as unsigned.
    EnableDlgItem(IDC_NEXT_RULE, m_nRule + 1 < int(m_rules.size()));
    for (CButton* pButton : {&m_btnStop, &m_btnTile1, &m_btnTile2})
        pButton->EnableWindow(pRule != nullptr);
    for (CButton* pButton : {&m_btnEdge, &m_btnBlob})
        pButton->EnableWindow(bSet);
    SetDlgItemText(IDC_CASES_GROUP, bPattern ? QStringLiteral("Pattern") : QStringLiteral("Cases"));
    m_wndCases.ShowWindow(bPattern ? SW_HIDE : SW_SHOW);
    m_wndPattern.ShowWindow(bPattern ? SW_SHOW : SW_HIDE);
    m_wndCases.SetRule(bSet ? pRule : nullptr, m_nCase);
    m_wndPattern.SetRule(bPattern ? pRule : nullptr);
    if (pRule == nullptr) {
        SetDlgItemText(IDC_RULE_TITLE, QStringLiteral("None yet: add a terrain set or a pattern."));
        for (const int nID : {IDC_NAME, IDC_CHANCE, IDC_PATTERN_COLS, IDC_PATTERN_ROWS})
            SetDlgItemText(nID, {});
        ShowCase();
        return;
    }
    const QString strLayer =
        pRule->m_nLayerShift == TILE2_SHIFT ? QStringLiteral("Tile2") : QStringLiteral("Tile1");
    const QString strWhat =
        bPattern ? QStringLiteral("a pattern on %1").arg(strLayer)
                 : QStringLiteral("%1 set of %2 on %3")
                       .arg(pRule->m_kind == CTerrainRule::Kind::Blob ? QStringLiteral("a blob")
                                                                      : QStringLiteral("an edge"))
                       .arg(pRule->m_nAttribute)
                       .arg(strLayer);
    // The name and the description go in with a single arg call. In two calls, a name that itself
    // contains "%4" would have the description put inside it.
    SetDlgItemText(IDC_RULE_TITLE, QStringLiteral("%1 of %2: %3, %4")
                                       .arg(m_nRule + 1)
                                       .arg(m_rules.size())
                                       .arg(pRule->m_strName.isEmpty() ? QStringLiteral("no name")
                                                                       : pRule->m_strName,
                                            strWhat));
    SetDlgItemText(IDC_NAME, pRule->m_strName);
    SetDlgItemText(IDC_CHANCE, Chance(pRule->m_dChance));
    // A pattern has no single value, so the field is left alone and keeps the number for the next
    // condition or new rule.
    if (bSet)
        SetDlgItemText(IDC_VALUE, QString::number(pRule->m_nAttribute));
    SetDlgItemText(IDC_PATTERN_COLS, bPattern ? QString::number(pRule->m_nPatternCols) : "");
    SetDlgItemText(IDC_PATTERN_ROWS, bPattern ? QString::number(pRule->m_nPatternRows) : "");
    m_btnStop.SetCheck(pRule->m_bStop ? BST_CHECKED : BST_UNCHECKED);
    m_btnTile1.SetCheck(pRule->m_nLayerShift == TILE1_SHIFT ? BST_CHECKED : BST_UNCHECKED);
    m_btnTile2.SetCheck(pRule->m_nLayerShift == TILE2_SHIFT ? BST_CHECKED : BST_UNCHECKED);
    m_btnEdge.SetCheck(pRule->m_kind == CTerrainRule::Kind::Edge ? BST_CHECKED : BST_UNCHECKED);
    m_btnBlob.SetCheck(pRule->m_kind == CTerrainRule::Kind::Blob ? BST_CHECKED : BST_UNCHECKED);
    ShowCase();
}

// The light refresh after a click on a tile, a case or a condition. It touches only the case text
// and the child windows, so a name or chance being typed is not lost.
void CTerrainDlg::ShowCase() {
    const CTerrainRule* pRule = Rule();
    if (pRule == nullptr) {
        SetDlgItemText(IDC_CASE_TEXT, {});
        m_wndPalette.SetMarked({});
        return;
    }
    const bool bPattern = pRule->m_kind == CTerrainRule::Kind::Pattern;
    // A pattern has a single list of tiles, kept as case 0; m_nCase counts only for a set.
    const auto tiles = pRule->WeightedTiles(bPattern ? 0 : m_nCase);
    std::vector<BYTE> marked;
    for (const auto& tile : tiles)
        marked.push_back(tile.first);
    m_wndPalette.SetMarked(marked);
    // Called again with the same rule to make the windows repaint, since its tiles, its conditions
    // or the selected case may have changed.
    m_wndCases.SetRule(bPattern ? nullptr : pRule, m_nCase);
    m_wndPattern.SetRule(bPattern ? pRule : nullptr);
    SetDlgItemText(
        IDC_CASE_TEXT,
        bPattern ? QStringLiteral("The pattern writes %1. Click a condition for the next: \"*\", "
                                  "the value, \"!\" the value.\nClick a tile for what it writes, "
                                  "Ctrl+click for one more.")
                       .arg(TilesText(tiles))
                 : QStringLiteral("Case \"%1\": %2. Click a tile to fill it, Ctrl+click for "
                                  "one more;\nright-click a case to empty it.")
                       .arg(CTerrainRule::CaseName(pRule->m_kind, m_nCase), TilesText(tiles)));
}

// bNumber tells an empty or non-numeric field from a real 0. On a refusal the focus goes back to
// the field, and callers must stop at a negative result.
int CTerrainDlg::Value() {
    bool bNumber = false;
    const int nValue = GetDlgItemText(IDC_VALUE).trimmed().toInt(&bNumber);
    if (bNumber && nValue >= 0 && nValue <= 255)
        return nValue;
    AfxMessageBox(QStringLiteral("The value is an attribute from 0 to 255."),
                  MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* pEdit = GetControl(IDC_VALUE))
        pEdit->setFocus();
    return -1;
}

// Checks every field before it writes the first one, so a refusal leaves the rule as it was.
// Having no rule counts as success, which lets AddRule start from an empty list. The layer, shape
// and tiles are not handled here, as their own handlers write them at once.
BOOL CTerrainDlg::StoreRule() {
    CTerrainRule* pRule = Rule();
    if (pRule == nullptr)
        return TRUE;
    bool bNumber = false;
    const double dChance = GetDlgItemText(IDC_CHANCE).trimmed().toDouble(&bNumber);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!bNumber || !(dChance >= 0 && dChance <= 1)) {
        AfxMessageBox(QStringLiteral("The chance is a number from 0 to 1 (1: every cell that "
                                     "matches)."),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // For a pattern the value field is only input for the next condition, so it is neither checked
    // nor stored.
    if (pRule->m_kind != CTerrainRule::Kind::Pattern) {
        const int nValue = Value();
        if (nValue < 0)
            return FALSE;
        pRule->m_nAttribute = BYTE(nValue);
        // The table has to follow the attribute: it is cleared first, or the old value would still
        // be admitted. For value 7, entry 7 alone is true.
        pRule->m_centreAdmits = {};
        pRule->m_centreAdmits[std::size_t(nValue)] = true;
    }
    pRule->m_strName = GetDlgItemText(IDC_NAME);
    pRule->m_dChance = dChance;
    pRule->m_bStop = m_btnStop.GetCheck() == BST_CHECKED;
    return TRUE;
}

// The range is tested first, so a step past either end does nothing. If StoreRule refuses, the
// same rule stays on show with the typed text, ready to be corrected.
void CTerrainDlg::GoToRule(int nRule) {
    if (nRule >= 0 && nRule < int(m_rules.size()) && StoreRule()) {
        m_nRule = nRule;
        m_nCase = 0;
        ShowRule();
    }
}

// A new set is an edge set of the value, a new pattern matches the value alone; either goes
// after the rule shown, on Tile1, without tiles yet.
void CTerrainDlg::AddRule(CTerrainRule::Kind kind) {
    // Stored before the insertion, because ShowRule will fill the same controls from the new rule.
    if (!StoreRule())
        return;
    const int nValue = Value();
    if (nValue < 0)
        return;
    CTerrainRule rule;
    rule.m_kind = kind;
    rule.m_nLayerShift = TILE1_SHIFT;
    if (kind == CTerrainRule::Kind::Pattern) {
        // The condition at offset (0, 0) is the centre cell itself, which must have the value.
        rule.SetCondition(0, 0, nValue, true);
        rule.m_cases.assign(1, {});
    } else {
        rule.m_nAttribute = BYTE(nValue);
        rule.m_centreAdmits[std::size_t(nValue)] = true;
        rule.m_nReach = 1;
        // One empty entry for each combination of the four edge bits, indexed by the case number.
        rule.m_cases.assign(16, {});
    }
    // With no rule shown, -1 + 1 inserts at the start; with the second rule shown, the new one
    // becomes the third. Inserting can move all the rules in memory, so the pointers held by the
    // child windows are stale until ShowRule.
    m_rules.insert(m_rules.begin() + (m_nRule + 1), std::move(rule));
    ++m_nRule;
    m_nCase = 0;
    ShowRule();
}

// Nothing is stored first, as the text in the controls belongs to the rule that goes.
void CTerrainDlg::OnDeleteRule() {
    if (m_nRule < 0)
        return;
    m_rules.erase(m_rules.begin() + m_nRule);
    // The next rule moves into the gap. Deleting the last of 3 gives min(2, 1) = 1, and deleting
    // the only one gives min(0, -1) = -1, which means none.
    m_nRule = std::min(m_nRule, int(m_rules.size()) - 1);
    m_nCase = 0;
    ShowRule();
}

void CTerrainDlg::OnLayer() {
    if (CTerrainRule* pRule = Rule()) {
        // Written here because StoreRule leaves the layer alone. If StoreRule then refuses a
        // field, the new layer stays, but the controls are not refreshed, so the typed text
        // remains.
        pRule->m_nLayerShift = m_btnTile2.GetCheck() == BST_CHECKED ? TILE2_SHIFT : TILE1_SHIFT;
        if (StoreRule())
            ShowRule();
    }
}

// A set changed to the other shape keeps the cases both shapes have: those without corners.
void CTerrainDlg::OnShape() {
    CTerrainRule* pRule = Rule();
    if (pRule == nullptr || pRule->m_kind == CTerrainRule::Kind::Pattern)
        return;
    const auto kind =
        m_btnBlob.GetCheck() == BST_CHECKED ? CTerrainRule::Kind::Blob : CTerrainRule::Kind::Edge;
    // A click on the shape already in use must not rebuild the cases, since that would drop a blob
    // set's corner cases.
    if (kind == pRule->m_kind)
        return;
    // A blob set is indexed directly by its case bits and so has 256 slots, though Cases lists
    // fewer of them.
    std::vector<CTerrainRule::CTileChoices> cases(kind == CTerrainRule::Kind::Blob ? 256 : 16);
    for (unsigned nEdge = 0; nEdge < 16; ++nEdge) {
        // Edge case N + E pairs with the blob case BLOB_N | BLOB_E, without the NE corner. Going
        // from blob to edge, the tiles of every case with a corner are lost.
        const unsigned nBlob = BlobOfEdge(nEdge);
        if (kind == CTerrainRule::Kind::Blob)
            cases[nBlob] = pRule->m_cases[nEdge];
        else
            cases[nEdge] = pRule->m_cases[nBlob];
    }
    pRule->m_kind = kind;
    pRule->m_cases = std::move(cases);
    // The old number means another case in the new shape, or none, so the selection returns to
    // case 0, which both have.
    m_nCase = 0;
    if (StoreRule())
        ShowRule();
}

// Both sizes are checked before anything changes. The loop walks a copy of the conditions, because
// SetCondition may alter the list itself. Shrinking from 5 to 3 columns gives nCols / 2 = 1, so a
// condition at nDx 2 goes, while one at nDx -1 is within the width.
void CTerrainDlg::OnResize() {
    CTerrainRule* pRule = Rule();
    if (pRule == nullptr || pRule->m_kind != CTerrainRule::Kind::Pattern)
        return;
    bool bCols = false, bRows = false;
    const int nCols = GetDlgItemText(IDC_PATTERN_COLS).trimmed().toInt(&bCols);
    const int nRows = GetDlgItemText(IDC_PATTERN_ROWS).trimmed().toInt(&bRows);
    // The size must be odd so that the pattern has a centre cell, from which the offsets count; 7
    // cells reach 3 to each side.
    const auto isSize = [](bool bNumber, int n) { return bNumber && n >= 1 && n <= 7 && n % 2; };
    if (!isSize(bCols, nCols) || !isSize(bRows, nRows)) {
        AfxMessageBox(QStringLiteral("A pattern is 1, 3, 5 or 7 cells across and down."),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Conditions that fall outside the new size go.
    for (const CTerrainRule::CCondition condition : std::vector(pRule->m_conditions))
        if (std::abs(condition.nDx) > nCols / 2 || std::abs(condition.nDy) > nRows / 2)
            pRule->SetCondition(condition.nDx, condition.nDy, -1, true);
    pRule->m_nPatternCols = nCols;
    pRule->m_nPatternRows = nRows;
    ShowRule();
}

// A plain click replaces the whole list with one tile. With Ctrl, a tile already there gains
// weight and a new one is added: from tile 5 alone, Ctrl+click on 5 and then on 9 gives 5 with
// weight 2 and 9 with weight 1.
void CTerrainDlg::Pick(BYTE nTile, bool bAnother) {
    CTerrainRule* pRule = Rule();
    if (pRule == nullptr)
        return;
    const unsigned nCase = pRule->m_kind == CTerrainRule::Kind::Pattern ? 0 : m_nCase;
    auto tiles = pRule->WeightedTiles(nCase);
    if (!bAnother) {
        tiles = {{nTile, 1}};
    } else if (auto it = std::find_if(tiles.begin(), tiles.end(),
                                      [&](const auto& tile) { return tile.first == nTile; });
               it != tiles.end()) {
        ++it->second;
    } else if (tiles.size() < 1000) {
        tiles.emplace_back(nTile, 1);
    }
    // The list above is a working copy, so nothing changes in the rule until it is written back
    // here.
    pRule->SetWeightedTiles(nCase, tiles);
    ShowCase();
}

// A right click selects the case as well as emptying it, so the text and the marks in the palette
// show the emptied case.
void CTerrainDlg::SelectCase(unsigned nCase, bool bEmpty) {
    if (CTerrainRule* pRule = Rule()) {
        m_nCase = nCase;
        if (bEmpty)
            pRule->SetWeightedTiles(nCase, {});
        ShowCase();
    }
}

// With 7 in the value field, clicks on one cell go from "*" to "7", to "!7" and back to "*". The
// text of the condition is the only record of the current step.
void CTerrainDlg::CycleCondition(int nDx, int nDy) {
    CTerrainRule* pRule = Rule();
    if (pRule == nullptr)
        return;
    const CString strCondition = pRule->ConditionText(nDx, nDy);
    if (strCondition == QLatin1String("*")) {
        const int nValue = Value();
        if (nValue < 0)
            return;
        pRule->SetCondition(nDx, nDy, nValue, true);
    } else if (strCondition.startsWith(QLatin1Char('!'))) {
        // The value -1 stands for any terrain, which removes the condition.
        pRule->SetCondition(nDx, nDy, -1, true);
    } else {
        // Negates the number already in the condition, not the one in the value field, which may
        // have changed since.
        pRule->SetCondition(nDx, nDy, strCondition.toInt(), false);
    }
    ShowCase();
}

// Stores the shown rule first, then checks the whole list; any refusal leaves the dialog open with
// nothing saved.
void CTerrainDlg::OnOK() {
    if (!StoreRule())
        return;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        CTerrainRule& rule = m_rules[i];
        if (rule.m_kind == CTerrainRule::Kind::Pattern && rule.m_cases[0].empty()) {
            // Brings the faulty pattern on show before the message, so that the user can click a
            // tile for it at once. The previous rule was stored above, so its text is not lost.
            m_nRule = int(i);
            ShowRule();
            AfxMessageBox(QStringLiteral("Pattern %1 writes no tile yet: click one in the "
                                         "tileset.")
                              .arg(i + 1),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Renumbered on each save, because insertions and deletions shift the positions.
        rule.m_nOrder = int(i);
    }
    m_doc.SaveTerrainRules(
        CTerrainRulesWriter::Write(m_rules, m_doc.Shape().nTileCols, m_doc.Shape().nTileRows));
    EndDialog(IDOK);
}
