#pragma once

#include "view.h"

class CTarvelDoc;

// The attribute and work-mode panel, the lower pane of the left column.
class CAttributeView : public CView {
public:
    static CView* CreateObject() { return new CAttributeView; }

    CTarvelDoc* m_pDoc = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDraw(CDC* pDC) override;
};
