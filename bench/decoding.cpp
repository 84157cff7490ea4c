// libjpeg-turbo alone: the eight embedded pictures decoded at full size to
// 32-bit pixels, one after the other, in a fresh process without the toolkit.

#include "children.h"
#include "measure.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QResource>

#include <memory>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace {

void DecodeFull(QByteArrayView stream)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors); // an error ends the process
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);

    const size_t stride = size_t(cinfo.output_width) * 4;
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(stride * cinfo.output_height);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels.get() + y * stride;
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

} // namespace

int RunDecodeChild()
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
        DecodeFull(stream);
    Report("decode_ms", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
