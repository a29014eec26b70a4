#pragma once

#include <QImage>

class QWidget;

// What the screen shows of pWidget once every pending paint is done: the pixels of its
// window's backing store, so that what a paint left unpainted shows as it was.
QImage ShownPixels(QWidget* pWidget);
