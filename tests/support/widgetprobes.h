#pragma once

#include <QImage>
#include <QStyle>

class QScrollBar;
class QWidget;

// What the screen shows of pWidget once every pending paint is done: the pixels of its
// window's backing store, so that what a paint left unpainted shows as it was.
QImage ShownPixels(QWidget* pWidget);

// The centre of a part of a scroll bar (an arrow, the thumb, a page area) where it is
// drawn now.
QPoint ScrollBarPart(QScrollBar* pBar, QStyle::SubControl part);
