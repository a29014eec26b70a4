#pragma once

#include "cmdtarget.h"

class CDocument;
class CFrameWnd;
class CView;

// Ties the one document class to its frame and view classes and keeps the one document.
class CSingleDocTemplate : public CCmdTarget {
public:
    CSingleDocTemplate(UINT nIDResource, CDocument* (*pfnCreateDocument)(),
                       CFrameWnd* (*pfnCreateFrame)(), CView* (*pfnCreateView)());
    ~CSingleDocTemplate() override;

    // With no document yet, creates it and its frame; then opens strPathName into it, or
    // with an empty name makes it a new document. An existing document is asked to save
    // its changes first. Null when that is refused or anything fails (a new frame is then
    // destroyed again).
    CDocument* OpenDocumentFile(const CString& strPathName, BOOL bMakeVisible = TRUE);

    CDocument* GetDocument() const { return m_pOnlyDoc; }
    void RemoveDocument(CDocument* pDoc);

    UINT m_nIDResource;

private:
    CFrameWnd* CreateNewFrame(CDocument* pDoc);

    CDocument* (*m_pfnCreateDocument)();
    CFrameWnd* (*m_pfnCreateFrame)();
    CView* (*m_pfnCreateView)();
    CDocument* m_pOnlyDoc = nullptr;
};
