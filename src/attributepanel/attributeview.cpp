#include "attributeview.h"

#include "tarveldoc.h"

int CAttributeView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

void CAttributeView::OnDraw(CDC*) {
    // The window background is all the panel shows until the attribute list is added.
}
