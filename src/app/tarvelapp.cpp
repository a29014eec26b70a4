/*
 * Starts the program and answers its About and New commands. InitInstance prepares the settings
 * and language, registers the document, frame and view classes, and lets the command line open or
 * create the first document. Once the window is visible, it offers autosaved copies left by an
 * earlier run.
 */
#include "tarvelapp.h"

#include "aboutdlg.h"
#include "autosave.h"
#include "commandlineinfo.h"
#include "fileexception.h"
#include "mainframe.h"
#include "messagebox.h"
#include "resource.h"
#include "singledoctemplate.h"
#include "tarveldoc.h"
#include "tarvelresources.h"
#include "tarvelview.h"
#include "translation.h"
#include "wnd.h"

#include <QDateTime>
#include <QFileInfo>

CTarvelApp::CTarvelApp() : CWinApp(TarvelResources()) {}

const CCommandMap* CTarvelApp::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_APP_ABOUT, &CTarvelApp::OnAppAbout),
        OnCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
    };
    // Commands not in entries are looked up in the base class's map.
    static const CCommandMap map{CWinApp::GetCommandMap(), entries};
    return &map;
}

BOOL CTarvelApp::InitInstance() {
    // Common controls and OLE need no start here: Qt's widgets are ready once the
    // application exists, and no ActiveX control is used.
    CWinApp::InitInstance();

    // The key decides where settings are kept, so it is set before the recent files, four at most,
    // are read.
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    CTranslation::SetLanguage(CMainFrame::RememberedLanguage());

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, &CTarvelDoc::CreateObject,
                                          &CMainFrame::CreateObject, &CTarvelView::CreateObject));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // This creates the main window used below, so a failure has to end the start here.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->MoveWindow(0, 0, CMainFrame::sizeStart.cx, CMainFrame::sizeStart.cy, TRUE);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    OfferLeftoverAutosaves();
    return TRUE;
}

void CTarvelApp::OfferLeftoverAutosaves() {
    // The unchecked casts rely on the classes registered with the template in InitInstance.
    auto* pDoc = static_cast<CTarvelDoc*>(static_cast<CFrameWnd*>(m_pMainWnd)->GetActiveDocument());
    for (const CAutosave::CLeftover& leftover : CAutosave::FindLeftovers()) {
        const CString strName = leftover.strWorkFile.isEmpty()
                                    ? QStringLiteral("untitled")
                                    : QFileInfo(leftover.strWorkFile).fileName();
        const int nAnswer = AfxMessageBox(
            CTranslation::Text(QStringLiteral("The map %1 was not saved when Tarvel last "
                                              "stopped. Its autosaved copy was %2. Restore it?"))
                .arg(ReadableFileName(strName),
                     CAutosave::SavedWhen(leftover.savedAt, QDateTime::currentDateTime())),
            MB_YESNO | MB_ICONQUESTION);
        if (nAnswer != IDYES) {
            // No is final for this copy, and the loop goes on to the next.
            CAutosave::Discard(leftover);
            continue;
        }
        // One map at a time: the others wait for the next start.
        AfxCallWndProc([&] { pDoc->RestoreAutosave(leftover); });
        return;
    }
}

void CTarvelApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
