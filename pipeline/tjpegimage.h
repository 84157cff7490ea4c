#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <functional>

// Decodes JPEG streams (baseline and progressive, 8-bit, grey or colour) with
// libjpeg-turbo. Any error, and any warning about corrupt data, raises
// EInvalidGraphic: the card shows only pictures that decode cleanly.
namespace TJpegImage {

// The picture decoded and resampled to the size that targetFor picks from its
// natural size. Returns an image of Format_RGB32.
QImage Decode(QByteArrayView stream, const std::function<QSize(QSize natural)>& targetFor);

} // namespace TJpegImage
