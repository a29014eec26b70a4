/*
 * Creates the program's single document with its frame and view, or reuses the existing one, and
 * loads a file or a new document into it. OpenDocumentFile runs the whole sequence and
 * CreateNewFrame builds the window part. The template and the document point at each other, so
 * whichever goes first has to be cleared from the other.
 */
#include "singledoctemplate.h"

#include "createcontext.h"
#include "document.h"
#include "framewnd.h"
#include "messagebox.h"
#include "view.h"
#include "winapp.h"

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CDocument* (*pfnCreateDocument)(),
                                       CFrameWnd* (*pfnCreateFrame)(), CView* (*pfnCreateView)())
    : m_nIDResource(nIDResource), m_pfnCreateDocument(pfnCreateDocument),
      m_pfnCreateFrame(pfnCreateFrame), m_pfnCreateView(pfnCreateView) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc != nullptr)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CFrameWnd* CSingleDocTemplate::CreateNewFrame(CDocument* pDoc) {
    // The context carries the document and the view's factory to LoadFrame.
    CCreateContext context{pDoc, m_pfnCreateView};
    CFrameWnd* pFrame = m_pfnCreateFrame();
    // Views made before a failure go with the frame; the document must outlive them.
    pDoc->m_bAutoDelete = FALSE;
    const BOOL bCreated =
        pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    pDoc->m_bAutoDelete = TRUE;
    if (!bCreated) {
        delete pFrame;
        return nullptr;
    }
    return pFrame;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const CString& strPathName, BOOL bMakeVisible) {
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    // Remembered because a failure further down undoes only what this call made: an existing
    // document keeps its frame.
    const bool bCreated = pDoc == nullptr;
    if (bCreated) {
        pDoc = m_pfnCreateDocument();
        pDoc->m_pDocTemplate = this;
        m_pOnlyDoc = pDoc;
        pFrame = CreateNewFrame(pDoc);
        if (pFrame == nullptr) {
            delete pDoc;
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return nullptr;
        }
    } else {
        if (!pDoc->SaveModified())
            return nullptr;
        // A document without views leaves pFrame null, hence the check before InitialUpdateFrame.
        if (!pDoc->GetViews().empty())
            pFrame = pDoc->GetViews().front()->GetParentFrame();
    }

    const BOOL bOk =
        strPathName.isEmpty() ? pDoc->OnNewDocument() : pDoc->OnOpenDocument(strPathName);
    if (!bOk) {
        if (bCreated)
            pFrame->DestroyWindow(); // takes the views and with them the document
        return nullptr;
    }
    CWinApp* pApp = AfxGetApp();
    // Set only after the document has loaded, so a failed first open leaves no pointer to a
    // destroyed frame; a main window already set is kept.
    if (bCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr)
        pApp->m_pMainWnd = pFrame;
    if (pFrame != nullptr)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    return pDoc;
}
