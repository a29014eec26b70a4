#pragma once

#include "button.h"
#include "dialog.h"
#include "terraincaseswnd.h"
#include "terrainpalettewnd.h"
#include "terrainpatternwnd.h"
#include "terrainrule.h"

#include <vector>

class CTarvelDoc;

// Work > Terrain...: the terrain rules of the map's tileset, one at a time. A terrain set
// has its attribute value, layer and shape (16 edge cases or 47 blob cases), and each case
// is filled by picking a tile in the copy of the palette (Ctrl adds a variant); a pattern
// rule has its grid of conditions, clicked through "*", the value and "!" the value. Save
// writes the rules file beside the tileset, whole or not at all, and the editor's rules
// are read again from it; Cancel writes nothing.
class CTerrainDlg : public CDialog {
public:
    static constexpr int IDC_RULE_TITLE = 1301;
    static constexpr int IDC_PREV_RULE = 1302;
    static constexpr int IDC_NEXT_RULE = 1303;
    static constexpr int IDC_NEW_SET = 1304;
    static constexpr int IDC_NEW_PATTERN = 1305;
    static constexpr int IDC_DELETE_RULE = 1306;
    static constexpr int IDC_NAME = 1307;
    static constexpr int IDC_VALUE = 1308;
    static constexpr int IDC_CHANCE = 1309;
    static constexpr int IDC_STOP = 1310;
    static constexpr int IDC_TILE1 = 1311;
    static constexpr int IDC_TILE2 = 1312;
    static constexpr int IDC_EDGE = 1313;
    static constexpr int IDC_BLOB = 1314;
    static constexpr int IDC_PATTERN_COLS = 1315;
    static constexpr int IDC_PATTERN_ROWS = 1316;
    static constexpr int IDC_RESIZE = 1317;
    static constexpr int IDC_CASE_TEXT = 1318;

    explicit CTerrainDlg(CTarvelDoc& doc, CWnd* pParent = nullptr);

    // With faults in the rules file, asks first whether to edit what is left of it.
    int DoModal() override;

    // The dialog's parts, for those who drive it.
    CTerrainPaletteWnd m_wndPalette;
    CTerrainCasesWnd m_wndCases;
    CTerrainPatternWnd m_wndPattern;
    CButton m_btnStop, m_btnTile1, m_btnTile2, m_btnEdge, m_btnBlob;
    // The rules being edited, in file order, and the one shown (-1 for none).
    std::vector<CTerrainRule> m_rules;
    int m_nRule = -1;
    // The shown set's selected case.
    unsigned m_nCase = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    const CCommandMap* GetCommandMap() const override;

private:
    CTerrainRule* Rule() { return m_nRule >= 0 ? &m_rules[std::size_t(m_nRule)] : nullptr; }
    // Puts the rule's fields in the controls, and takes them back; FALSE (with the message
    // shown) for a value that is refused.
    void ShowRule();
    BOOL StoreRule();
    void ShowCase();
    // The value in IDC_VALUE, or -1 after telling what is wrong with it.
    int Value();

    void OnPrevRule() { GoToRule(m_nRule - 1); }
    void OnNextRule() { GoToRule(m_nRule + 1); }
    void GoToRule(int nRule);
    void OnNewSet() { AddRule(CTerrainRule::Kind::Edge); }
    void OnNewPattern() { AddRule(CTerrainRule::Kind::Pattern); }
    void OnDeleteRule();
    void OnLayer();
    void OnShape();
    void OnResize();
    void Pick(BYTE nTile, bool bAnother);
    void SelectCase(unsigned nCase, bool bEmpty);
    void CycleCondition(int nDx, int nDy);
    void AddRule(CTerrainRule::Kind kind);

    CTarvelDoc& m_doc;
    CDialogTemplate m_template;
};
