/*
 * Keeps a document and its views linked in both directions and asks about unsaved changes before a
 * frame closes. AddView and RemoveView change the list and the view's back pointer together, and
 * the destructor clears the pointers of views still attached.
 */
#include "document.h"

#include "frameworkids.h"
#include "messagebox.h"
#include "singledoctemplate.h"
#include "view.h"

#include <algorithm>

CDocument::~CDocument() {
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

const CCommandMap* CDocument::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs),
    };
    static const CCommandMap map{CCmdTarget::GetCommandMap(), entries};
    return &map;
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    switch (AfxMessageBox(AFX_IDP_ASK_TO_SAVE, MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoSave(m_strPathName);
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}

void CDocument::AddView(CView* pView) {
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    std::erase(m_views, pView);
    pView->m_pDocument = nullptr;
    // The caller must not touch the document after the last view is removed, and with
    // m_bAutoDelete set it must have been created with new.
    if (m_views.empty() && m_bAutoDelete)
        delete this;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint) {
    // OnUpdate must not add or remove views of this document, as that would invalidate the loop's
    // iterators.
    for (CView* pView : m_views) {
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint);
    }
}

void CDocument::OnFileSaveAs() {
    DoSave({});
}
