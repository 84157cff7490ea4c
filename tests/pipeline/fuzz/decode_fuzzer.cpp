// Feeds arbitrary bytes to the JPEG decoder the picture panes use. Any stream
// must either decode or raise an error; a crash, an over-read, undefined
// behaviour, a leak or a runaway allocation is a finding.
//
// Decoding needs no QGuiApplication: the QImage it fills works without one,
// so none is created.

#include "tjpegimage.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// A decoded picture comes at the size asked for, in 32-bit pixels.
void check(const QImage& image, QSize asked)
{
    if (image.isNull() || (image.size() == asked && image.format() == QImage::Format_RGB32))
        return;
    std::fprintf(stderr, "asked for %dx%d, decoded to %dx%d in format %d\n", asked.width(), asked.height(),
        image.width(), image.height(), int(image.format()));
    std::abort();
}

// A second target, picked by the last two bytes of the input (the decoder
// never reads past the end of the picture): from nothing to twice the
// natural size on each side, as a pane of any size or pixel ratio might ask.
QSize pickedTarget(const std::uint8_t* data, std::size_t size, QSize natural)
{
    const int across = size >= 2 ? data[size - 2] : 128;
    const int down = size >= 1 ? data[size - 1] : 128;
    return QSize(std::min(natural.width() * across / 128, 4096), std::min(natural.height() * down / 128, 4096));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // What a pane of 800x600 device pixels asks for.
    try {
        check(TJpegImage::Decode(stream, [](QSize) { return QSize(800, 600); }), QSize(800, 600));
    } catch (const std::exception&) {
    }

    try {
        QSize asked;
        const QImage image = TJpegImage::Decode(stream, [&](QSize natural) {
            asked = pickedTarget(data, size, natural);
            return asked;
        });
        check(image, asked);
    } catch (const std::exception&) {
    }
    return 0;
}
