#pragma once

#include "cmdtarget.h"
#include "frameworkids.h"
#include "resources.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <vector>

class CCommandLineInfo;
class CDocument;
class CException;
class CRecentFileList;
class CSingleDocTemplate;
class CWnd;
class QSettings;

// The application object: one per program. It holds the program's resources, its settings
// (organisation = the registry key, application = the application title), the recent-file
// list, the document template and the main window, and it ends the commands' route.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const CResourceTables& resources);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // Saves the settings; the result is the program's exit code.
    virtual int ExitInstance();
    // Runs until the main window is gone, then ExitInstance.
    int Run();
    // Between events: updates the main window's menus, toolbar and status bar.
    virtual BOOL OnIdle(LONG lCount);

    void SetRegistryKey(const CString& strRegistryKey);
    // Reads the recent-file list of nMaxMRU entries and "Settings"/"PreviewPages".
    void LoadStdProfileSettings(UINT nMaxMRU);
    void SaveStdProfileSettings();
    std::unique_ptr<QSettings> OpenSettings() const;

    void AddDocTemplate(CSingleDocTemplate* pTemplate);
    void ParseCommandLine(CCommandLineInfo& cmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& cmdInfo);
    virtual CDocument* OpenDocumentFile(const CString& strFileName);
    virtual void AddToRecentFileList(const CString& strPathName);

    // Shows the text of an exception that escaped a message handler; the program goes on.
    virtual void ProcessWndProcException(const CException& e);
    virtual int DoMessageBox(const CString& strPrompt, UINT nType);

    // Framework commands.
    void OnFileNew();
    void OnAppExit();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    const CResourceTables& m_resources;
    CString m_pszAppName;
    CString m_pszRegistryKey;
    CWnd* m_pMainWnd = nullptr;
    UINT m_nNumPreviewPages = 0;
    // The command-line arguments after the program name.
    std::vector<CString> m_arguments;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    friend int AfxWinMain(int argc, char** argv);
    void ConnectIdle();
    // Called by the main window when it is destroyed.
    friend class CFrameWnd;
    void MainWindowDestroyed(CWnd* pWnd);

    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    QMetaObject::Connection m_idleConnection;
    bool m_bRunning = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Runs fn as the handling of one message: a CException (or exhausted memory) escaping it
// is shown by the application and the program goes on.
void AfxCallWndProc(const std::function<void()>& fn);

// The program: creates the Qt application, runs InitInstance and the message loop of the
// one application object.
int AfxWinMain(int argc, char** argv);
