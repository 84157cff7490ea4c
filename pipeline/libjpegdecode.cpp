/*
 * Decodes a JPEG stream in one pass into a 32-bit QImage, letting libjpeg scale during the inverse
 * DCT. Both entry points share one decode routine and differ only in the callback that picks the
 * scale. The callback runs once the header is read, since a scale chosen to cover a size depends
 * on the picture's dimensions.
 */
#include "libjpegdecode.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

// The smallest n/8, from 8/8 to libjpeg's largest, 16/8, that brings size to cover.
unsigned scaleEighths(unsigned width, unsigned height, QSize cover)
{
    // For 1000x600 to cover 1300x700, 10/8 gives a width of 1250, so 11/8 is taken: 1375x825. An
    // empty cover stays at 8.
    unsigned eighths = 8;
    while (eighths < 16 && (width * eighths / 8 < unsigned(std::max(cover.width(), 0)) || height * eighths / 8 < unsigned(std::max(cover.height(), 0))))
        ++eighths;
    return eighths;
}

// eighthsFor(width, height) picks the scale from the picture's full size.
QImage decode(QByteArrayView stream, const std::function<unsigned(unsigned width, unsigned height)>& eighthsFor)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors); // libjpeg's own error exit ends the process
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Scale and colour space must be set between reading the header and starting, which fixes the
    // output size.
    cinfo.scale_num = eighthsFor(cinfo.image_width, cinfo.image_height);
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = image.scanLine(int(y));
    // One call may deliver fewer rows than asked for, so each resumes at output_scanline.
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

} // namespace

QImage DecodeWithLibjpeg(QByteArrayView stream, QSize cover)
{
    return decode(stream, [cover](unsigned width, unsigned height) { return scaleEighths(width, height, cover); });
}

QImage DecodeWithLibjpegAt(QByteArrayView stream, int eighths)
{
    return decode(stream, [eighths](unsigned, unsigned) { return unsigned(eighths); });
}
