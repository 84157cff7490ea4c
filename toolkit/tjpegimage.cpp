#include "tjpegimage.h"

#include "errors.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back into decode() here, which turns the message into an exception once
// libjpeg's frames are gone.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failWithMessage(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about corrupt data: such a stream is not shown.
    if (level < 0)
        failWithMessage(cinfo);
}

// Pixels come out of libjpeg in the byte order QImage::Format_RGB32 uses,
// with the fourth byte 0xFF, so no conversion pass is needed.
constexpr J_COLOR_SPACE kRgb32 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};

    explicit Decompressor(QByteArrayView stream)
    {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = failWithMessage;
        errors.pub.emit_message = onMessage;
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), static_cast<unsigned long>(stream.size()));
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void raise() const { throw EInvalidGraphic(std::string("JPEG error: ") + errors.message); }
};

} // namespace

namespace TJpegImage {

QSize Size(QByteArrayView stream)
{
    Decompressor d(stream);
    if (setjmp(d.errors.jump))
        d.raise();
    jpeg_read_header(&d.cinfo, TRUE);
    return QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
}

QImage Decode(QByteArrayView stream, const std::function<QSize(QSize natural)>& targetFor)
{
    Decompressor d(stream);
    QImage full;
    if (setjmp(d.errors.jump))
        d.raise();

    // Read the header and ask for 32-bit pixels.
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.out_color_space = kRgb32;
    jpeg_start_decompress(&d.cinfo);

    // Decode straight into the rows of the image.
    full = QImage(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height), QImage::Format_RGB32);
    if (full.isNull())
        throw EInvalidGraphic("JPEG error: not enough memory for the picture");
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = full.scanLine(static_cast<int>(d.cinfo.output_scanline));
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);

    const QSize target = targetFor(full.size());
    if (target == full.size())
        return full;
    // Area averaging: no aliasing when a large picture is reduced.
    return full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace TJpegImage
