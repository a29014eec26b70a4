#pragma once

#include "winapp.h"

// The application: start-up, the About command and the framework's New default that
// creates the first, empty document.
class CTarvelApp : public CWinApp {
public:
    CTarvelApp();

    BOOL InitInstance() override;
    void OnAppAbout();

protected:
    const CCommandMap* GetCommandMap() const override;
};
