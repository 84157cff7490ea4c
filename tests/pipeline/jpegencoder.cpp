/*
 * Encodes rows supplied by a callback into a JPEG held in memory, laying the caller's settings
 * over libjpeg's defaults.
 */
#include "jpegencoder.h"

#include <cstdlib>

QByteArray EncodeJpeg(const JpegEncoding& encoding, const std::function<void(int y, JSAMPLE* row)>& fillRow)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    // The standard handler ends the process on a fatal error, so no failure returns to the caller.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(encoding.size.width());
    cinfo.image_height = JDIMENSION(encoding.size.height());
    cinfo.input_components = encoding.components;
    cinfo.in_color_space = encoding.input;
    // Reads the input colour space, so that is set before it and the overrides come after.
    jpeg_set_defaults(&cinfo);
    if (encoding.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&cinfo, encoding.stored);
    jpeg_set_quality(&cinfo, encoding.quality, TRUE);
    // Has to follow jpeg_set_colorspace, which resets the sampling factors.
    if (encoding.lumaAcross > 0) {
        cinfo.comp_info[0].h_samp_factor = encoding.lumaAcross;
        cinfo.comp_info[0].v_samp_factor = encoding.lumaDown;
    }
    if (encoding.progressive)
        jpeg_simple_progression(&cinfo);
    if (!encoding.scans.empty()) {
        // Borrowed, not copied, and replaces any script jpeg_simple_progression made.
        cinfo.scan_info = encoding.scans.data();
        cinfo.num_scans = int(encoding.scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(encoding.size.width()) * encoding.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(int(cinfo.next_scanline), row.data());
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the bytes, since jpeg_destroy_compress leaves the malloc'd buffer for the caller to
    // free.
    QByteArray stream(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return stream;
}
