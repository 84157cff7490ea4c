#pragma once

#include <cstdint>

// What the planes of a picture hold.
enum class PlaneColours {
    Grey,  // one plane
    Rgb,   // red, green, blue
    YCbCr, // JPEG's luma and colour differences
};

// Between resampling across and down a plane's values are in fixed point,
// eight values to an SSE2 register: levels from 0 to 255 in units of 1/256
// (unsigned 16 bits), and the weights down in units of 1/32768, adding up
// to exactly 1. A value times its weight, in the high 16 bits of the
// product, is then a level in units of 1/128, and any sum of them fits
// signed 16 bits.
constexpr int kPlaneValueBits = 8;
constexpr int kDownWeightBits = 15;

// One output row of a plane, still to be summed down: the weighted sum of
// up to four rows of values; or, with no taps, where the plane is already
// at the output size, its own row of 8-bit samples, each a pixel's level.
struct PlaneRow {
    static constexpr int kMaxTaps = 4;
    int taps = 0;
    const std::uint16_t* rows[kMaxTaps] = {};
    std::uint16_t weights[kMaxTaps] = {};
    const std::uint8_t* samples = nullptr;
};

// One row of QImage::Format_RGB32 pixels from that row of each plane (one
// plane for grey, three otherwise), summed down, converted to RGB, rounded
// to the nearest level and kept within 0 to 255.
void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3]);
