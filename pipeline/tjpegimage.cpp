#include "tjpegimage.h"

#include "einvalidgraphic.h"
#include "pixelpacking.h"
#include "planeresampler.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back into Decode, which turns the message into an exception once libjpeg's
// frames are gone.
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

// Limits that keep a hostile header from making the decoder allocate
// gigabytes or spin through endless scans.
constexpr unsigned kMaxSide = 16384;
constexpr unsigned long long kMaxPixels = 40'000'000;
constexpr int kMaxScans = 100;
constexpr long kMaxMemory = 256L * 1024 * 1024;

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

// The sides of one component's blocks as the inverse DCT writes them: 8
// samples at full size, fewer or more where libjpeg scales.
struct BlockSize {
    int across = DCTSIZE;
    int down = DCTSIZE;
};

BlockSize scaledBlock(const jpeg_component_info& component)
{
#if JPEG_LIB_VERSION >= 70
    return { component.DCT_h_scaled_size, component.DCT_v_scaled_size };
#else
    return { component.DCT_scaled_size, component.DCT_scaled_size };
#endif
}

BlockSize smallestBlock(const jpeg_decompress_struct& cinfo)
{
#if JPEG_LIB_VERSION >= 70
    return { cinfo.min_DCT_h_scaled_size, cinfo.min_DCT_v_scaled_size };
#else
    return { cinfo.min_DCT_scaled_size, cinfo.min_DCT_scaled_size };
#endif
}

// The smallest of libjpeg-turbo's fast reductions in the inverse DCT (2/8
// and 4/8, which it runs with SIMD) whose output still covers target on both
// sides; 8/8 where neither does (the resampler reduces or enlarges the rest).
// Its other scales, 3/8 and 5/8 to 7/8, run in plain C and cost more than
// decoding at full size and averaging down; at 1/8 libjpeg no longer
// upsamples smoothly, which the resampler's weights assume.
int scaleEighths(QSize natural, QSize target)
{
    const auto covers = [&](int eighths) {
        const auto side = [eighths](int length) { return (length * eighths + 7) / 8; };
        return side(natural.width()) >= target.width() && side(natural.height()) >= target.height();
    };
    for (const int eighths : { 2, 4 })
        if (covers(eighths))
            return eighths;
    return 8;
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    QByteArrayView stream;

    // Only the error manager: it must be in place before anything of libjpeg runs.
    explicit Decompressor(QByteArrayView stream)
        : stream(stream)
    {
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = failWithMessage;
        errors.pub.emit_message = onMessage;
    }

    // Creating the decompressor can already fail: like every libjpeg call,
    // it runs only once setjmp has been called. Then reads the header and
    // refuses what the card does not take, before anything large is allocated.
    void readHeader()
    {
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = kMaxMemory;
        progress.progress_monitor = countScans;
        cinfo.progress = &progress;
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(stream.data()), static_cast<unsigned long>(stream.size()));
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide
            || 1ULL * cinfo.image_width * cinfo.image_height > kMaxPixels)
            failWith(reinterpret_cast<j_common_ptr>(&cinfo), "the picture is too large");
    }
    // What the components hold, for the colour spaces the card shows, with
    // sampling factors that divide the largest.
    PlaneColours colours()
    {
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& component = cinfo.comp_info[c];
            if (cinfo.max_h_samp_factor % component.h_samp_factor || cinfo.max_v_samp_factor % component.v_samp_factor)
                failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Unsupported sampling factors");
        }
        if (cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1)
            return PlaneColours::Grey;
        if (cinfo.jpeg_color_space == JCS_RGB && cinfo.num_components == 3)
            return PlaneColours::Rgb;
        if (cinfo.jpeg_color_space == JCS_YCbCr && cinfo.num_components == 3)
            return PlaneColours::YCbCr;
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Unsupported color conversion: only grey, RGB and YCbCr pictures are shown");
    }
    // How many output pixels across and down each sample of a component
    // spans. libjpeg scales a subsampled component's blocks up where it can,
    // so that it needs less upsampling; what is left is a whole number.
    QSize upsampling(const jpeg_component_info& component)
    {
        const BlockSize smallest = smallestBlock(cinfo), block = scaledBlock(component);
        const int across = cinfo.max_h_samp_factor * smallest.across, down = cinfo.max_v_samp_factor * smallest.down;
        const int sampleAcross = component.h_samp_factor * block.across, sampleDown = component.v_samp_factor * block.down;
        if (across % sampleAcross || down % sampleDown)
            failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Unsupported sampling factors");
        return { across / sampleAcross, down / sampleDown };
    }
    // Also right when creation failed or never ran: libjpeg then has nothing to free.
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
    std::array<PlaneResampler, 3> planes;
    std::array<std::vector<JSAMPROW>, 3> rows;
    QImage out;
    if (setjmp(d.errors.jump))
        d.raise();

    d.readHeader();
    const PlaneColours colours = d.colours();
    const QSize natural(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
    const QSize target = targetFor(natural).expandedTo(QSize(0, 0));
    if (!target.isEmpty()) {
        // Plain memory. Huge pages were written faster where the kernel had
        // them at hand, but where it had to fetch them first (from the host of
        // a virtual machine that gave them back, or by compacting memory) each
        // cost about 5 ms: a card opened after a rest took a third longer, and
        // twice as long at a device pixel ratio of 2.
        out = QImage(target, QImage::Format_RGB32);
        if (out.isNull())
            throw EInvalidGraphic("JPEG error: not enough memory for the picture");
    }
    // The components come out as they are stored, each at its own size;
    // upsampling, resampling and colour conversion then happen at once, at
    // the output size, while the rows come in. No full-size picture is held.
    // A picture larger than it is shown is first reduced inside libjpeg's
    // inverse DCT, which costs less than computing every pixel and then
    // averaging them away.
    d.cinfo.raw_data_out = TRUE;
    d.cinfo.out_color_space = d.cinfo.jpeg_color_space;
    d.cinfo.scale_num = scaleEighths(natural, target);
    d.cinfo.scale_denom = 8;
    jpeg_start_decompress(&d.cinfo);
    const QSize decoded(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));

    const int components = d.cinfo.num_components;
    JSAMPARRAY blocks[3];
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info& component = d.cinfo.comp_info[c];
        const BlockSize block = scaledBlock(component);
        const QSize plane(static_cast<int>(component.downsampled_width), static_cast<int>(component.downsampled_height));
        const QSize factor = d.upsampling(component);
        const int stride = static_cast<int>(component.width_in_blocks) * block.across;
        planes[c].Start(decoded, plane, factor, target, stride, component.v_samp_factor * block.down);
        rows[c].resize(static_cast<std::size_t>(component.v_samp_factor) * block.down);
        blocks[c] = rows[c].data();
    }
    const auto rowsAtOnce = static_cast<JDIMENSION>(d.cinfo.max_v_samp_factor * smallestBlock(d.cinfo).down);

    int outputRow = 0;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // One row of blocks of every component, each row where its plane
        // keeps it.
        for (int c = 0; c < components; ++c)
            for (std::size_t i = 0; i < rows[c].size(); ++i)
                rows[c][i] = planes[c].Row(int(i));
        jpeg_read_raw_data(&d.cinfo, blocks, rowsAtOnce);
        for (int c = 0; c < components; ++c)
            planes[c].Arrived();

        // Every output row that those rows complete.
        const auto ready = [&] {
            for (int c = 0; c < components; ++c)
                if (!planes[c].Ready(outputRow))
                    return false;
            return true;
        };
        for (; outputRow < target.height() && ready(); ++outputRow) {
            PlaneRow planeRows[3];
            for (int c = 0; c < components; ++c)
                planeRows[c] = planes[c].Next();
            PackRgb32(reinterpret_cast<std::uint32_t*>(out.scanLine(outputRow)), target.width(), colours, planeRows);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return out;
}

} // namespace TJpegImage
