#pragma once

#include <cstdint>

// What the planes of a picture hold.
enum class PlaneColours {
    Grey,  // one plane
    Rgb,   // red, green, blue
    YCbCr, // JPEG's luma and colour differences
};

// One row of QImage::Format_RGB32 pixels from the planes' values of that row
// (0 to 255, one plane for grey, three otherwise), rounded to the nearest
// level and kept within 0 to 255.
void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const float* const planes[3]);
