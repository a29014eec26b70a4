#pragma once

#include "winapp.h"

// The application: start-up (which offers to restore an autosave left behind), the About
// command and the framework's New default that creates the first, empty document.
class CTarvelApp : public CWinApp {
public:
    CTarvelApp();

    BOOL InitInstance() override;
    void OnAppAbout();
    // Offers the autosaves of editors that did not end cleanly, newest first: Yes restores
    // one into the document, No deletes it.
    void OfferLeftoverAutosaves();

protected:
    const CCommandMap* GetCommandMap() const override;
};
