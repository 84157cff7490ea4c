/*
 * Blends up to four weighted rows per plane into one row of opaque 32-bit pixels, converting YCbCr
 * to RGB on the way. PackRgb32 picks the Pack instance for the largest row count among the planes
 * in use, and Padded brings the other planes up to that count, so the summing loops have a fixed
 * length. With SSE2, Pack takes four pixels at a time and leaves the remainder to the scalar loop,
 * which otherwise does the whole row.
 */
#include "pixelpacking.h"

#include "simd.h"

#include <algorithm>

namespace {

// The JFIF conversion, with libjpeg's constants.
constexpr float kCrToRed = 1.40200f;
constexpr float kCbToGreen = 0.34414f;
constexpr float kCrToGreen = 0.71414f;
constexpr float kCbToBlue = 1.77200f;

// Adding 0.5 and truncating rounds: 99.6 becomes 100. The clamp comes before the cast because
// converting a negative float to unsigned is undefined.
std::uint32_t Level(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// A plane's row with exactly Taps rows, the missing ones of weight 0.
template <int Taps>
struct Padded {
    const float* rows[Taps];
    float weights[Taps];

    explicit Padded(const PlaneRow& row)
    {
        for (int t = 0; t < Taps; ++t) {
            // A missing tap points at row 0 so that it can still be read; its zero weight cancels
            // what it adds.
            rows[t] = t < row.taps ? row.rows[t] : row.rows[0];
            weights[t] = t < row.taps ? row.weights[t] : 0.0f;
        }
    }

    float At(int x) const
    {
        float sum = rows[0][x] * weights[0];
        for (int t = 1; t < Taps; ++t)
            sum += rows[t][x] * weights[t];
        return sum;
    }
};

template <int Taps>
FESTCARD_KERNEL void Pack(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    const bool grey = colours == PlaneColours::Grey;
    // Grey supplies plane 0 alone, so the other two stand in as copies of it and are not summed.
    const Padded<Taps> first(planes[0]), second(planes[grey ? 0 : 1]), third(planes[grey ? 0 : 2]);
    int x = 0;
#ifdef FESTCARD_SSE2
    // Four pixels at once, ending in the bytes blue, green, red, 255 of
    // little-endian RGB32.
    const auto sumDown = [&x](const Padded<Taps>& plane) {
        __m128 sum = _mm_mul_ps(_mm_loadu_ps(plane.rows[0] + x), _mm_set1_ps(plane.weights[0]));
        for (int t = 1; t < Taps; ++t)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(plane.rows[t] + x), _mm_set1_ps(plane.weights[t])));
        return sum;
    };
    const __m128 half = _mm_set1_ps(0.5f), middle = _mm_set1_ps(128.0f);
    const __m128i opaque = _mm_set1_epi32(255);
    for (; x + 4 <= width; x += 4) {
        __m128 red = sumDown(first), green = grey ? red : sumDown(second), blue = grey ? red : sumDown(third);
        if (colours == PlaneColours::YCbCr) {
            const __m128 luma = red;
            const __m128 cb = _mm_sub_ps(green, middle), cr = _mm_sub_ps(blue, middle);
            red = _mm_add_ps(luma, _mm_mul_ps(cr, _mm_set1_ps(kCrToRed)));
            green = _mm_sub_ps(luma, _mm_add_ps(_mm_mul_ps(cb, _mm_set1_ps(kCbToGreen)), _mm_mul_ps(cr, _mm_set1_ps(kCrToGreen))));
            blue = _mm_add_ps(luma, _mm_mul_ps(cb, _mm_set1_ps(kCbToBlue)));
        }
        // Truncating value + 0.5 rounds; the packs saturate to 0 and 255.
        const __m128i b = _mm_cvttps_epi32(_mm_add_ps(blue, half));
        const __m128i g = _mm_cvttps_epi32(_mm_add_ps(green, half));
        const __m128i r = _mm_cvttps_epi32(_mm_add_ps(red, half));
        // bg holds b0-b3 then g0-g3, ra holds r0-r3 then four 255s. The first unpacking pairs b
        // with r and g with 255, the second gives b0 g0 r0 255 for each pixel in turn.
        const __m128i bg = _mm_packs_epi32(b, g), ra = _mm_packs_epi32(r, opaque);
        const __m128i brbr = _mm_unpacklo_epi16(bg, ra), gaga = _mm_unpackhi_epi16(bg, ra);
        const __m128i pixels = _mm_packus_epi16(_mm_unpacklo_epi16(brbr, gaga), _mm_unpackhi_epi16(brbr, gaga));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
#endif
    // Continues at the x the vector loop reached: for a width of 10 it does the last 2 pixels.
    for (; x < width; ++x) {
        float red = first.At(x), green = grey ? red : second.At(x), blue = grey ? red : third.At(x);
        if (colours == PlaneColours::YCbCr) {
            // Until here green and blue hold Cb and Cr, centred on 128. Luma 100, Cb 128 and Cr
            // 178 give red 170.1, green 64.293 and blue 100, stored as 170, 64 and 100.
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
    // The sums down unroll for the most taps of any plane.
    int taps = planes[0].taps;
    if (colours != PlaneColours::Grey)
        taps = std::max({ taps, planes[1].taps, planes[2].taps });
    switch (taps) {
    case 1: return Pack<1>(out, width, colours, planes);
    case 2: return Pack<2>(out, width, colours, planes);
    case 3: return Pack<3>(out, width, colours, planes);
    // No instance goes past four taps: Padded would ignore any row after the fourth.
    default: return Pack<4>(out, width, colours, planes);
    }
}
