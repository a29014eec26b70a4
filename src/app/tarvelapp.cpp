#include "tarvelapp.h"

#include "aboutdlg.h"
#include "commandlineinfo.h"
#include "mainframe.h"
#include "resource.h"
#include "singledoctemplate.h"
#include "tarveldoc.h"
#include "tarvelresources.h"
#include "tarvelview.h"
#include "wnd.h"

CTarvelApp::CTarvelApp() : CWinApp(TarvelResources()) {}

const CCommandMap* CTarvelApp::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_APP_ABOUT, &CTarvelApp::OnAppAbout),
        OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
    };
    static const CCommandMap map{CWinApp::GetCommandMap(), entries};
    return &map;
}

BOOL CTarvelApp::InitInstance() {
    // Common controls and OLE need no start here: Qt's widgets are ready once the
    // application exists, and no ActiveX control is used.
    CWinApp::InitInstance();

    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, &CTarvelDoc::CreateObject,
                                          &CMainFrame::CreateObject, &CTarvelView::CreateObject));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->MoveWindow(0, 0, 980, 750, TRUE);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CTarvelApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
