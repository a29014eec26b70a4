/*
 * Runs the application from start to exit around one global application object. AfxWinMain creates
 * the QApplication, hands over the arguments and calls InitInstance and Run; Run stays in the
 * event loop until the main window is destroyed, then ExitInstance saves the settings. Idle work
 * hangs on the event dispatcher, and AfxCallWndProc is the common wrapper that turns exceptions
 * into message boxes. Documents are opened through the single template, whether from the command
 * line, the New command or the recent file list.
 */
#include "winapp.h"

#include "cmdui.h"
#include "commandlineinfo.h"
#include "exception.h"
#include "framewnd.h"
#include "memoryexception.h"
#include "messagebox.h"
#include "recentfilelist.h"
#include "singledoctemplate.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include <new>

namespace {

CWinApp* g_pApp = nullptr;

} // namespace

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWnd* AfxGetMainWnd() {
    return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

// Keeps CException and bad_alloc from unwinding through Qt's event loop, which does not support
// that. Other exception types pass on. Without an application object the message box appears with
// an empty title.
void AfxCallWndProc(const std::function<void()>& fn) {
    const auto report = [](const CException& e) {
        if (CWinApp* pApp = AfxGetApp())
            pApp->ProcessWndProcException(e);
        else
            ShowMessageBox({}, e.GetErrorMessage(), e.GetMessageBoxType());
    };
    try {
        fn();
    } catch (const CException& e) {
        report(e);
    } catch (const std::bad_alloc&) {
        report(CMemoryException());
    }
}

CWinApp::CWinApp(const CResourceTables& resources) : m_resources(resources) {
    g_pApp = this;
    m_pszAppName = AfxLoadString(AFX_IDS_APP_TITLE);
    // An application object built before the QApplication, such as a global one, has no event
    // dispatcher yet; AfxWinMain connects it later.
    if (QCoreApplication::instance() != nullptr)
        ConnectIdle();
}

CWinApp::~CWinApp() {
    QObject::disconnect(m_idleConnection);
    // Cleared only if no later object has taken the place.
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::ConnectIdle() {
    // The constructor, AfxWinMain and Run may each call this; a second connection would run OnIdle
    // twice per wait.
    if (m_idleConnection)
        return;
    // Idle time is when the event loop is about to wait, in modal loops too.
    m_idleConnection = QObject::connect(QAbstractEventDispatcher::instance(),
                                        &QAbstractEventDispatcher::aboutToBlock, [this] {
                                            // Idle work can itself open a modal loop, for instance
                                            // the message box for an exception, and that loop
                                            // waits too. The flag stops OnIdle from being entered
                                            // again from there.
                                            static bool bInIdle = false;
                                            if (bInIdle)
                                                return;
                                            bInIdle = true;
                                            AfxCallWndProc([this] { OnIdle(0); });
                                            bInIdle = false;
                                        });
}

const CCommandMap* CWinApp::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_APP_EXIT, &CWinApp::OnAppExit),
        OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile),
        OnUpdateCommand(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu),
    };
    static const CCommandMap map{CCmdTarget::GetCommandMap(), entries};
    return &map;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

int CWinApp::Run() {
    ConnectIdle();
    m_bRunning = true;
    // With no main window nothing would ever end the loop, so it is not entered and the program
    // goes straight to ExitInstance.
    if (m_pMainWnd != nullptr)
        QApplication::exec();
    m_bRunning = false;
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG) {
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        pFrame->OnIdleUpdateCmdUI();
    return FALSE;
}

void CWinApp::MainWindowDestroyed(CWnd* pWnd) {
    if (m_pMainWnd != pWnd)
        return;
    m_pMainWnd = nullptr;
    // This is what ends the loop, as AfxWinMain turns off Qt's quitting on the last closed window.
    // Before Run there is no loop to end, and the null main window makes Run skip it.
    if (m_bRunning)
        QCoreApplication::exit(0);
}

void CWinApp::SetRegistryKey(const CString& strRegistryKey) {
    m_pszRegistryKey = strRegistryKey;
}

std::unique_ptr<QSettings> CWinApp::OpenSettings() const {
    // The registry key and the application name form the storage location, so SetRegistryKey has
    // to come before the settings are loaded.
    return std::make_unique<QSettings>(m_pszRegistryKey, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    const auto pSettings = OpenSettings();
    // A maximum of 0 leaves the list null, which is why each user of it checks first.
    if (nMaxMRU != 0) {
        m_pRecentFileList = std::make_unique<CRecentFileList>(
            QStringLiteral("Recent File List"), QStringLiteral("File%1"), int(nMaxMRU), 30);
        m_pRecentFileList->ReadList(*pSettings);
    }
    m_nNumPreviewPages = pSettings->value(QStringLiteral("Settings/PreviewPages"), 0).toUInt();
}

void CWinApp::SaveStdProfileSettings() {
    const auto pSettings = OpenSettings();
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList(*pSettings);
    if (m_nNumPreviewPages != 0)
        pSettings->setValue(QStringLiteral("Settings/PreviewPages"), m_nNumPreviewPages);
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* pTemplate) {
    // Takes ownership, and a second template replaces and deletes the first.
    m_pDocTemplate.reset(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& cmdInfo) {
    for (const CString& strArg : m_arguments)
        cmdInfo.ParseParam(strArg);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& cmdInfo) {
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew) {
        // The command map is tried first, so a derived class can supply its own New; OnFileNew is
        // the fallback. Success means that a main window exists afterwards.
        if (!OnCmdMsg(ID_FILE_NEW, CommandCode::command, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    }
    return OpenDocumentFile(cmdInfo.m_strFileName) != nullptr;
}

CDocument* CWinApp::OpenDocumentFile(const CString& strFileName) {
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(strFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(const CString& strPathName) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(strPathName);
}

void CWinApp::ProcessWndProcException(const CException& e) {
    DoMessageBox(e.GetErrorMessage(), e.GetMessageBoxType());
}

int CWinApp::DoMessageBox(const CString& strPrompt, UINT nType) {
    // An icon given by the caller is kept. Otherwise MB_YESNO gets the question mark and MB_OK the
    // exclamation mark.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    return ShowMessageBox(m_pszAppName, strPrompt, nType);
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile({});
}

void CWinApp::OnAppExit() {
    // Only asks the frame to close; the loop ends later, through MainWindowDestroyed.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        pFrame->SendClose();
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    const int nIndex = int(nID - ID_FILE_MRU_FILE1);
    if (!m_pRecentFileList || nIndex >= m_pRecentFileList->GetSize())
        return;
    // A copy, so the path stays valid if opening changes the list. The entry goes only when
    // opening failed and the file no longer exists; a file that is there but cannot be opened
    // stays listed.
    const CString strPath = (*m_pRecentFileList)[nIndex];
    if (OpenDocumentFile(strPath) == nullptr && !QFileInfo::exists(strPath))
        m_pRecentFileList->Remove(nIndex);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

int AfxWinMain(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The application object must exist by now, since its constructor sets what AfxGetApp returns.
    CWinApp* pApp = AfxGetApp();
    pApp->ConnectIdle();
    const QStringList arguments = QCoreApplication::arguments();
    // Drops the first argument, the program's own name.
    pApp->m_arguments.assign(arguments.begin() + 1, arguments.end());
    if (!pApp->InitInstance()) {
        // A failed start may already have made a window. It is destroyed outside the loop, and
        // ExitInstance still runs before the exit code 1.
        if (pApp->m_pMainWnd != nullptr)
            pApp->m_pMainWnd->DestroyWindow();
        pApp->ExitInstance();
        return 1;
    }
    return pApp->Run();
}
