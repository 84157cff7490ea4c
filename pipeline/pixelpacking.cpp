#include "pixelpacking.h"

#include "pixelpackingloop.h"

#include <algorithm>

#ifdef FESTCARD_AVX2
// pixelpacking_avx2.cpp: as many pixels as whole AVX2 vectors hold; returns how many.
int PackRgb32Avx2(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3]);
#endif

namespace {

std::uint32_t Level(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

template <int Taps>
float SumDown(const Padded<Taps>& plane, int x)
{
    float sum = plane.rows[0][x] * plane.weights[0];
    for (int t = 1; t < Taps; ++t)
        sum += plane.rows[t][x] * plane.weights[t];
    return sum;
}

// Pixels [from, width): four at a time with SSE2, the rest one by one.
template <int Taps>
void Pack(std::uint32_t* out, int from, int width, PlaneColours colours, const PlaneRow planes[3])
{
    int x = from;
#ifdef FESTCARD_SSE2
    x = PackVectors<Sse2Lanes, Taps>(out, x, width, colours, planes);
#endif
    const bool grey = colours == PlaneColours::Grey;
    const Padded<Taps> first(planes[0]), second(planes[grey ? 0 : 1]), third(planes[grey ? 0 : 2]);
    for (; x < width; ++x) {
        float red = SumDown(first, x), green = grey ? red : SumDown(second, x), blue = grey ? red : SumDown(third, x);
        if (colours == PlaneColours::YCbCr) {
            const float luma = red, cb = green - 128.0f, cr = blue - 128.0f;
            red = luma + cr * kCrToRed;
            green = luma - (cb * kCbToGreen + cr * kCrToGreen);
            blue = luma + cb * kCbToBlue;
        }
        out[x] = 0xFF000000u | Level(red) << 16 | Level(green) << 8 | Level(blue);
    }
}

} // namespace

void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    int done = 0;
#ifdef FESTCARD_AVX2
    if (HasAvx2())
        done = PackRgb32Avx2(out, width, colours, planes);
#endif
    // The sums down unroll for the most taps of any plane.
    switch (MostTaps(colours, planes)) {
    case 1: return Pack<1>(out, done, width, colours, planes);
    case 2: return Pack<2>(out, done, width, colours, planes);
    case 3: return Pack<3>(out, done, width, colours, planes);
    default: return Pack<4>(out, done, width, colours, planes);
    }
}
