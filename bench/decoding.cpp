// libjpeg-turbo alone: the eight embedded pictures decoded to 32-bit pixels,
// one after the other, in a fresh process without the toolkit, by the same
// decode the decoder test compares the card's decoder with. At full size, or,
// where that is smaller than the 800 x 600 picture area in device pixels,
// enlarged by libjpeg's own scaled decode to cover it.

#include "children.h"
#include "libjpegdecode.h"
#include "measure.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QResource>

#include <stdexcept>
#include <vector>

namespace {

int decode(int ratio)
{
    // The streams stay where the program carries them, as the card reads them.
    std::vector<QByteArrayView> streams;
    for (int n = 1; n <= 8; ++n) {
        const QResource stream(QStringLiteral(":/pictures/%1.jpg").arg(n));
        if (!stream.isValid() || stream.compressionAlgorithm() != QResource::NoCompression)
            throw std::runtime_error("picture stream missing or compressed");
        streams.emplace_back(reinterpret_cast<const char*>(stream.data()), stream.size());
    }
    QElapsedTimer timer;
    timer.start();
    for (QByteArrayView stream : streams)
        DecodeWithLibjpeg(stream, QSize(800, 600) * ratio);
    Report("decode_ms", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

} // namespace

int RunDecodeChild()
{
    return decode(1);
}

int RunDecodeDpr2Child()
{
    return decode(2);
}
