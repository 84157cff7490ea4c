/*
 * Flattens icon frames into one run of bytes and rebuilds an icon from such a run. The writer puts
 * a FrameHeader before the pixels of each frame; the reader walks the same layout from the front,
 * cutting off what it has used until nothing is left. Both directions depend on FrameHeader and
 * the pixel format, so changing either makes icons stored earlier unreadable.
 */
#include "iconframes.h"

#include <QPixmap>

#include <cstdint>
#include <cstring>

namespace {

struct FrameHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Limits a stored side to what a window icon can be.
constexpr std::uint32_t kMaxSide = 1024;

} // namespace

QByteArray StoreIconFrames(const QList<QImage>& frames)
{
    QByteArray stored;
    for (const QImage& frame : frames) {
        const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32);
        const FrameHeader header { std::uint32_t(pixels.width()), std::uint32_t(pixels.height()) };
        stored.append(reinterpret_cast<const char*>(&header), sizeof header);
        for (int y = 0; y < pixels.height(); ++y)
            stored.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 4);
    }
    return stored;
}

QIcon IconFromFrames(QByteArrayView stored)
{
    QIcon icon;
    while (!stored.isEmpty()) {
        FrameHeader header;
        if (std::size_t(stored.size()) < sizeof header)
            return {};
        // Copied out, since the view may start at an address not aligned for a FrameHeader.
        std::memcpy(&header, stored.data(), sizeof header);
        stored = stored.sliced(sizeof header);
        if (header.width > kMaxSide || header.height > kMaxSide)
            return {};
        // Widened before multiplying; the side limit keeps it to 1024 * 1024 * 4 = 4194304 bytes.
        const qsizetype bytes = qsizetype(header.width) * header.height * 4;
        if (stored.size() < bytes)
            return {};
        // The pixels stay where the program carries them until QPixmap copies them.
        const QImage frame(reinterpret_cast<const uchar*>(stored.data()), int(header.width), int(header.height), int(header.width) * 4, QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(frame));
        stored = stored.sliced(bytes);
    }
    return icon;
}
