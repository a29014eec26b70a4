#pragma once

#include "mainframe.h"
#include "tarvelapp.h"
#include "tempfolder.h"

#include <QAction>
#include <QLocale>

#include <gtest/gtest.h>
#include <memory>

class CTarvelDoc;

// The locale an editor started in its lifetime sees: its language is the interface's. The
// tests run in a Korean locale otherwise.
class LocaleScope {
public:
    explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_before;
};

// The running editor: a fresh settings folder and current folder per test, the
// application started as the program starts it.
class ShellTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (again) with these command-line arguments; FALSE when start-up failed.
    bool Start(std::vector<CString> arguments = {});
    // Ends the program as Exit would, without asking (the settings are written).
    void Stop();

    CMainFrame* Frame() const;
    CTarvelDoc* Doc() const;
    // Lets the event loop go idle once, so the buttons follow the route.
    static void Idle();
    // A press in the pane, which makes it the active view.
    static void ClickPane(CWnd* pPane);

    // The menu item of nID, its menu opened (so that it follows the route), or null.
    QAction* MenuItem(UINT nID) const;
    QAction* Button(UINT nID) const;
    // Writes a small work file (map 7 x 5) into the test folder and returns its path.
    QString WriteWorkFile(const QString& strName) const;
    // The autosaved work files in the recovery folder.
    static QStringList Autosaved();

    TempFolder m_folder;
    CString m_strFolderBefore;
    std::unique_ptr<CTarvelApp> m_pApp;
};
