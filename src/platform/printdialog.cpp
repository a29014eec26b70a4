/*
 * Lets the user pick a printer and then paints one picture on it. Both steps share the same
 * QPrinter: what DoModal leaves chosen there is what PrintPicture prints with, so the dialog comes
 * first and printing follows only its IDOK.
 */
#include "printdialog.h"

#include "currentfolder.h"
#include "frameworkids.h"
#include "winapp.h"
#include "wnd.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

CPrintDialog::CPrintDialog(const CString& strPdfName)
    : m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    if (QPrinterInfo::availablePrinters().isEmpty())
        m_pPrinter->setOutputFileName(QDir(CCurrentFolder::Get()).filePath(strPdfName));
}

CPrintDialog::~CPrintDialog() = default;

int CPrintDialog::DoModal() {
    CWnd* pMainWnd = AfxGetMainWnd();
    QPrintDialog dialog(m_pPrinter.get(), pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::PrintPicture(const QImage& picture) {
    QPainter painter;
    if (picture.isNull() || !painter.begin(m_pPrinter.get()))
        return FALSE;
    // Both measures are in the printer's own pixels: a 400 x 300 picture on a 4000 x 6000 page
    // grows to 4000 x 3000 and starts at the top-left corner.
    const QSize page(m_pPrinter->width(), m_pPrinter->height());
    const QSize size = picture.size().scaled(page, Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A PDF file would keep the picture as JPEG otherwise.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(QPoint(0, 0), size), picture);
    return painter.end() ? TRUE : FALSE;
}
