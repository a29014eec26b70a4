#include "button.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDC_FIRST = 11;
constexpr UINT IDC_LAST = 16;

// Holds the buttons and records the click commands it receives.
class CButtonHost : public CWnd {
public:
    std::vector<UINT> m_clicks;
    void OnClicked(UINT nID) { m_clicks.push_back(nID); }

protected:
    const CCommandMap* GetCommandMap() const override {
        static const CCommandEntry entries[] = {
            OnCommandRange(IDC_FIRST, IDC_LAST, &CButtonHost::OnClicked),
        };
        static const CCommandMap map{CWnd::GetCommandMap(), entries};
        return &map;
    }
};

void Click(CButton& button) {
    QTest::mouseClick(button.GetSafeHwnd(), Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

TEST(Button, AutoRadioButtonsMoveTheCheckWithinTheirGroupAndClicksReachTheParentById) {
    CButtonHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, CRect(0, 0, 200, 200), 0));
    // Two groups of radio buttons, then a push button.
    CButton radios[5];
    const DWORD dwRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    const DWORD styles[5] = {dwRadio | WS_GROUP, dwRadio, dwRadio, dwRadio | WS_GROUP, dwRadio};
    for (UINT i = 0; i < 5; ++i) {
        ASSERT_TRUE(radios[i].Create(QStringLiteral("r%1").arg(i), styles[i],
                                     CRect(0, int(i) * 20, 100, int(i) * 20 + 20), &host,
                                     IDC_FIRST + i));
    }
    CButton push;
    ASSERT_TRUE(push.Create(QStringLiteral("push"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                            CRect(0, 100, 100, 120), &host, IDC_LAST));
    host.ShowWindow(SW_SHOW);
    const auto checks = [&] {
        std::vector<int> states;
        for (const CButton& radio : radios)
            states.push_back(radio.GetCheck());
        return states;
    };

    // Setting a check touches no other button.
    radios[0].SetCheck(BST_CHECKED);
    radios[1].SetCheck(BST_CHECKED);
    radios[3].SetCheck(BST_CHECKED);
    EXPECT_EQ(checks(), (std::vector<int>{1, 1, 0, 1, 0}));
    radios[1].SetCheck(BST_UNCHECKED);
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 1, 0}));

    // A click checks the button and unchecks the rest of its own group only.
    Click(radios[2]);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1, 0}));
    Click(radios[4]);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 0, 1}));
    // Clicking the checked button leaves it checked.
    Click(radios[4]);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 0, 1}));
    Click(radios[0]);
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 0, 1}));

    // A push button has no check mark.
    Click(push);
    push.SetCheck(BST_CHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);

    EXPECT_EQ(host.m_clicks, (std::vector<UINT>{IDC_FIRST + 2, IDC_FIRST + 4, IDC_FIRST + 4,
                                                IDC_FIRST, IDC_LAST}));
    EXPECT_EQ(radios[4].GetSafeHwnd()->property("text").toString(), QStringLiteral("r4"));
    host.DestroyWindow();
}

TEST(Button, AnAutoCheckBoxTurnsItsCheckOnAndOffAndTellsTheParent) {
    CButtonHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, CRect(0, 0, 200, 200), 0));
    CButton check;
    ASSERT_TRUE(check.Create(QStringLiteral("check"), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                             CRect(0, 0, 100, 20), &host, IDC_FIRST));
    host.ShowWindow(SW_SHOW);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(host.m_clicks, (std::vector<UINT>{IDC_FIRST, IDC_FIRST}));
    // A disabled box takes no click.
    check.EnableWindow(FALSE);
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(host.m_clicks.size(), 2u);
    host.DestroyWindow();
}
