#pragma once

#include <QByteArray>
#include <QSize>

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

// A stream encoded by libjpeg, for tests that need pictures of a kind the
// card's own are not.
struct JpegEncoding {
    QSize size { 64, 48 };
    J_COLOR_SPACE input = JCS_RGB; // what the rows hold
    int components = 3;
    J_COLOR_SPACE stored = JCS_UNKNOWN; // JCS_UNKNOWN: libjpeg's choice for the input
    int lumaAcross = 0, lumaDown = 0;   // the first component's sampling; 0: libjpeg's
    bool progressive = false;
    std::vector<jpeg_scan_info> scans; // a scan script of its own
    int quality = 75;
};

// fillRow(y, row) writes row y, size.width() pixels of `components` samples.
QByteArray EncodeJpeg(const JpegEncoding& encoding, const std::function<void(int y, JSAMPLE* row)>& fillRow);
