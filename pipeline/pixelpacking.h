#pragma once

#include <cstdint>

// What the planes of a picture hold.
enum class PlaneColours {
    Grey,  // one plane
    Rgb,   // red, green, blue
    YCbCr, // JPEG's luma and colour differences
};

// One output row of a plane, still to be summed down: the weighted sum of
// up to four rows of values from 0 to 255.
struct PlaneRow {
    static constexpr int kMaxTaps = 4;
    int taps = 0;
    const float* rows[kMaxTaps] = {};
    float weights[kMaxTaps] = {};
};

// One row of QImage::Format_RGB32 pixels from that row of each plane (one
// plane for grey, three otherwise), summed down, converted to RGB, rounded
// to the nearest level and kept within 0 to 255.
void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3]);
