#pragma once

#include "dialog.h"

// Help > About: dialog 100, closed by its button "확인".
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
