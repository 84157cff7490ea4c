#include "tjpegimage.h"

#include "arearesampler.h"
#include "errors.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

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

// Limits that keep a hostile header from making the decoder allocate
// gigabytes or spin through endless scans.
constexpr unsigned kMaxSide = 16384;
constexpr unsigned long long kMaxPixels = 40'000'000;
constexpr int kMaxScans = 100;
constexpr long kMaxMemory = 256L * 1024 * 1024;

constexpr int kRowsAtOnce = 16;

[[noreturn]] void failWith(j_common_ptr cinfo, const char* message)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

void countScans(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        failWith(cinfo, "too many scans in a progressive picture");
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    QByteArrayView stream;

    explicit Decompressor(QByteArrayView stream)
        : stream(stream)
    {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = failWithMessage;
        errors.pub.emit_message = onMessage;
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = kMaxMemory;
        progress.progress_monitor = countScans;
        cinfo.progress = &progress;
    }

    // Reads the header and refuses what the card does not take, before
    // anything large is allocated.
    // Like every call that can fail, it runs only once setjmp has been called.
    void ReadHeader()
    {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), static_cast<unsigned long>(stream.size()));
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide
            || 1ULL * cinfo.image_width * cinfo.image_height > kMaxPixels)
            failWith(reinterpret_cast<j_common_ptr>(&cinfo), "the picture is too large");
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void raise() const { throw EInvalidGraphic(std::string("JPEG error: ") + errors.message); }
};

} // namespace

namespace TJpegImage {

QImage Decode(QByteArrayView stream, const std::function<QSize(QSize natural)>& targetFor)
{
    // Everything that lives across setjmp is declared before it, so that a
    // jump back from libjpeg skips no destructor.
    Decompressor d(stream);
    AreaResampler resampler;
    std::vector<JSAMPLE> row;
    QImage full;
    if (setjmp(d.errors.jump))
        d.raise();

    d.ReadHeader();
    d.cinfo.out_color_space = kRgb32;
    jpeg_start_decompress(&d.cinfo);
    const QSize natural(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
    const QSize target = targetFor(natural);

    if (target.width() <= natural.width() && target.height() <= natural.height()) {
        // Reduce each row as it comes out of the decoder: only the
        // target-sized picture is ever held.
        resampler.Start(natural, target);
        const size_t stride = static_cast<size_t>(natural.width()) * 4;
        row.resize(stride * kRowsAtOnce);
        JSAMPROW rows[kRowsAtOnce];
        for (int i = 0; i < kRowsAtOnce; ++i)
            rows[i] = row.data() + stride * i;
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const JDIMENSION got = jpeg_read_scanlines(&d.cinfo, rows, kRowsAtOnce);
            for (JDIMENSION i = 0; i < got; ++i)
                resampler.AddRow(rows[i]);
        }
        jpeg_finish_decompress(&d.cinfo);
        return resampler.Take();
    }

    // Enlarging (a small picture on a dense screen): decode whole, then scale smoothly.
    full = QImage(natural, QImage::Format_RGB32);
    if (full.isNull())
        throw EInvalidGraphic("JPEG error: not enough memory for the picture");
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW rows[] = { full.scanLine(static_cast<int>(d.cinfo.output_scanline)) };
        jpeg_read_scanlines(&d.cinfo, rows, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace TJpegImage
