#pragma once

#include "view.h"

// A view inside a scroll area: its client area is the area's viewport.
class CScrollView : public CView {
protected:
    QWidget* CreateWidget(QWidget* pParent) override;
};
