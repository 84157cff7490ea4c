#include "pixelpacking.h"

#include "simd.h"

#include <algorithm>

namespace {

// The JFIF conversion, with libjpeg's constants.
constexpr float kCrToRed = 1.40200f;
constexpr float kCbToGreen = 0.34414f;
constexpr float kCrToGreen = 0.71414f;
constexpr float kCbToBlue = 1.77200f;

std::uint32_t Level(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

} // namespace

void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const float* const planes[3])
{
    const float* first = planes[0];
    const float* second = colours == PlaneColours::Grey ? first : planes[1];
    const float* third = colours == PlaneColours::Grey ? first : planes[2];
    int x = 0;
#ifdef FESTCARD_SSE2
    // Four pixels at once, ending in the bytes blue, green, red, 255 of
    // little-endian RGB32.
    const __m128 half = _mm_set1_ps(0.5f), middle = _mm_set1_ps(128.0f);
    const __m128i opaque = _mm_set1_epi32(255);
    for (; x + 4 <= width; x += 4) {
        __m128 red = _mm_loadu_ps(first + x), green = _mm_loadu_ps(second + x), blue = _mm_loadu_ps(third + x);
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
        const __m128i bg = _mm_packs_epi32(b, g), ra = _mm_packs_epi32(r, opaque);
        const __m128i brbr = _mm_unpacklo_epi16(bg, ra), gaga = _mm_unpackhi_epi16(bg, ra);
        const __m128i pixels = _mm_packus_epi16(_mm_unpacklo_epi16(brbr, gaga), _mm_unpackhi_epi16(brbr, gaga));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
#endif
    for (; x < width; ++x) {
        float red = first[x], green = second[x], blue = third[x];
        if (colours == PlaneColours::YCbCr) {
            const float luma = red, cb = green - 128.0f, cr = blue - 128.0f;
            red = luma + cr * kCrToRed;
            green = luma - (cb * kCbToGreen + cr * kCrToGreen);
            blue = luma + cb * kCbToBlue;
        }
        out[x] = 0xFF000000u | Level(red) << 16 | Level(green) << 8 | Level(blue);
    }
}
