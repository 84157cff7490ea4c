#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

// libjpeg-turbo's own decode of a whole stream, with its own smooth
// upsampling and colour conversion, to QImage::Format_RGB32: the yardstick
// the decoder test and festcard-bench hold the pipeline against. The programs
// do not link it. An error ends the process: it is meant for streams known
// to be good.

// At full size, or, where that falls short of `cover` on either side, enlarged
// by libjpeg's scaled inverse DCT (n/8) to the smallest size that covers it.
QImage DecodeWithLibjpeg(QByteArrayView stream, QSize cover = QSize());

// Scaled by libjpeg's inverse DCT to eighths/8 of the full size (1 to 16).
QImage DecodeWithLibjpegAt(QByteArrayView stream, int eighths);
