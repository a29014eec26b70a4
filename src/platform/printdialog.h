#pragma once

#include "wintypes.h"

#include <memory>

class QImage;
class QPrinter;

// The system's print dialog, over a printer of its own. Where no printer is installed the
// dialog still offers printing to a PDF file, named strPdfName in the current folder unless
// the user names another.
class CPrintDialog {
public:
    explicit CPrintDialog(const CString& strPdfName);
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;
    ~CPrintDialog();

    // IDOK when the user asked to print.
    int DoModal();
    // After IDOK: prints picture on one page, as large as the printable area allows with its
    // proportions kept, scaled by nearest neighbour. FALSE when the printer cannot start.
    BOOL PrintPicture(const QImage& picture);

private:
    std::unique_ptr<QPrinter> m_pPrinter;
};
