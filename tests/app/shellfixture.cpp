/*
 * Runs a whole editor inside the test process and gives the tests handles into it. SetUp points
 * the settings and the current folder at the test's temporary folder, Start builds the application
 * and runs its start-up, and Stop takes it down again. Frame, Doc, MenuItem and Button reach
 * through the main window, so they need a successful Start and a window still open.
 */
#include "shellfixture.h"
#include "fixturewriter.h"

#include "currentfolder.h"
#include "tarveldoc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

void ShellTest::SetUp() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_folder.file(QStringLiteral("config")));
    m_strFolderBefore = CCurrentFolder::Get();
    CCurrentFolder::Set(m_folder.path());
}

void ShellTest::TearDown() {
    Stop();
    CCurrentFolder::Set(m_strFolderBefore);
}

bool ShellTest::Start(std::vector<CString> arguments) {
    // A second Start replaces the running editor, so a restart within one test reads the settings
    // this Stop has written.
    Stop();
    m_pApp = std::make_unique<CTarvelApp>();
    m_pApp->m_arguments = std::move(arguments);
    return m_pApp->InitInstance();
}

void ShellTest::Stop() {
    if (!m_pApp)
        return;
    // The pointer is null when the test has already closed the window or start-up ended without
    // one.
    if (m_pApp->m_pMainWnd != nullptr)
        m_pApp->m_pMainWnd->DestroyWindow();
    m_pApp->ExitInstance();
    m_pApp.reset();
    // No event loop runs here, so objects handed to deleteLater are deleted now, before another
    // editor starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CMainFrame* ShellTest::Frame() const {
    return static_cast<CMainFrame*>(m_pApp->m_pMainWnd);
}

CTarvelDoc* ShellTest::Doc() const {
    return static_cast<CTarvelDoc*>(Frame()->GetActiveDocument());
}

void ShellTest::Idle() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShellTest::ClickPane(CWnd* pPane) {
    QTest::mouseClick(pPane->GetClientWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

QAction* ShellTest::MenuItem(UINT nID) const {
    for (QMenu* pMenu : Frame()->GetSafeHwnd()->findChildren<QMenu*>()) {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->isSeparator() || pAction->data().toUInt() != nID)
                continue;
            // As the user sees it: the menu bar's menu that holds it opening.
            QMenu* pTop = pMenu;
            while (auto* pParent = qobject_cast<QMenu*>(pTop->parentWidget()))
                pTop = pParent;
            emit pTop->aboutToShow();
            return pAction;
        }
    }
    return nullptr;
}

QAction* ShellTest::Button(UINT nID) const {
    return Frame()->m_wndToolBar.GetButton(nID);
}

QString ShellTest::WriteWorkFile(const QString& strName) const {
    CTarvelDoc doc;
    {
        CMapShape shape = doc.Shape();
        shape.nMapCols = 7;
        shape.nMapRows = 5;
        ReshapeFixture(doc, shape, FixtureArrays::zeroMap);
    }
    // A marker the tests look for after loading, to tell this map from a new one.
    FixtureWriter(doc).MapCells()[3] = 0x01020304;
    const QString strPath = m_folder.file(strName + QStringLiteral(".wok"));
    doc.SaveWorkFileAs(strPath);
    return strPath;
}
