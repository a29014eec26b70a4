/*
 * Reads from live widgets what a test cannot get from their properties: the pixels on the screen
 * and the place where the style puts a part of a scroll bar.
 */
#include "widgetprobes.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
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

QPoint ScrollBarPart(QScrollBar* pBar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(pBar);
    option.orientation = pBar->orientation();
    // Styles may read the direction from this flag as well as from the orientation field, so the
    // two must agree.
    if (option.orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = pBar->minimum();
    option.maximum = pBar->maximum();
    // While the thumb is dragged without tracking, its position runs ahead of the value.
    option.sliderPosition = pBar->sliderPosition();
    option.sliderValue = pBar->value();
    option.singleStep = pBar->singleStep();
    option.pageStep = pBar->pageStep();
    option.subControls = QStyle::SC_All;
    return pBar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, pBar).center();
}
