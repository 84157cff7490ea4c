#pragma once

#include <QImage>
#include <QSize>

// A new image of Format_RGB32 for a decoded picture, its pixels not yet
// written; a null image when there is not enough memory.
QImage NewPictureImage(QSize size);
