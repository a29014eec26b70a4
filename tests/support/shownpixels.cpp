/*
 * Lets pending paints finish first, then asks the screen for the rectangle that the widget takes
 * up within its top-level window.
 */
#include "shownpixels.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

QImage ShownPixels(QWidget* pWidget) {
    QApplication::processEvents();
    QWidget* pWindow = pWidget->window();
    const QPoint origin = pWidget->mapTo(pWindow, QPoint(0, 0));
    return pWindow->screen()
        ->grabWindow(pWindow->winId(), origin.x(), origin.y(), pWidget->width(), pWidget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
