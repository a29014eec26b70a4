#pragma once

#include "cmdtarget.h"
#include "frameworkids.h"

#include <vector>

class CFrameWnd;
class CSingleDocTemplate;
class CView;

// The data a program's views show. The views attach themselves when they are created;
// when the last one goes, the document deletes itself.
class CDocument : public CCmdTarget {
public:
    ~CDocument() override;

    // A fresh document: DeleteContents, the changed flag cleared.
    virtual BOOL OnNewDocument();
    // Opens strPathName into this document (the recent-file list, the command line).
    virtual BOOL OnOpenDocument(const CString& strPathName) = 0;
    // Saves under strPathName; an empty name asks for one. FALSE when nothing was saved.
    virtual BOOL DoSave(const CString& strPathName) = 0;
    virtual void DeleteContents();

    // While the document is changed, asks whether to save it (Yes, No, Cancel). Yes saves
    // (as its path name, or asking for one) and goes on only if the save succeeded; No goes
    // on; Cancel does not.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    const CString& GetTitle() const { return m_strTitle; }
    // The file the document was opened from or last saved as; empty for a new one.
    const CString& GetPathName() const { return m_strPathName; }
    void SetPathName(const CString& strPathName) { m_strPathName = strPathName; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but pSender that the document changed, with a hint of what changed
    // (0: anything); each repaints by default.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0);

    // Save As.
    void OnFileSaveAs();

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bAutoDelete = TRUE;

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    BOOL m_bModified = FALSE;
    CString m_strTitle = QStringLiteral("Untitled");
    CString m_strPathName;
    std::vector<CView*> m_views;
};
