#include "pixelpacking.h"

#include "simd.h"

#include <algorithm>

namespace {

// The JFIF conversion, with libjpeg's constants.
constexpr float kCrToRed = 1.40200f;
constexpr float kCbToGreen = 0.34414f;
constexpr float kCrToGreen = 0.71414f;
constexpr float kCbToBlue = 1.77200f;

// A plane's row with exactly Taps rows, the missing ones of weight 0.
template <int Taps>
struct Padded {
    const float* rows[Taps];
    float weights[Taps];

    explicit Padded(const PlaneRow& row)
    {
        for (int t = 0; t < Taps; ++t) {
            rows[t] = t < row.taps ? row.rows[t] : row.rows[0];
            weights[t] = t < row.taps ? row.weights[t] : 0.0f;
        }
    }
};

#ifdef FESTCARD_SSE2
// Four pixels at once, as far as whole vectors go; returns where it stopped.
template <int Taps>
int packFours(std::uint32_t* out, int width, bool grey, bool ycc, const Padded<Taps>& first, const Padded<Taps>& second, const Padded<Taps>& third)
{
    int x = 0;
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
        if (ycc) {
            const __m128 luma = red, cb = _mm_sub_ps(green, middle), cr = _mm_sub_ps(blue, middle);
            red = _mm_add_ps(luma, _mm_mul_ps(cr, _mm_set1_ps(kCrToRed)));
            green = _mm_sub_ps(luma, _mm_add_ps(_mm_mul_ps(cb, _mm_set1_ps(kCbToGreen)), _mm_mul_ps(cr, _mm_set1_ps(kCrToGreen))));
            blue = _mm_add_ps(luma, _mm_mul_ps(cb, _mm_set1_ps(kCbToBlue)));
        }
        // Truncating value + 0.5 rounds; the packs saturate to 0 and 255 and
        // leave each pixel's bytes as blue, green, red, 255 (little-endian RGB32).
        const __m128i b = _mm_cvttps_epi32(_mm_add_ps(blue, half));
        const __m128i g = _mm_cvttps_epi32(_mm_add_ps(green, half));
        const __m128i r = _mm_cvttps_epi32(_mm_add_ps(red, half));
        const __m128i bg = _mm_packs_epi32(b, g), ra = _mm_packs_epi32(r, opaque);
        const __m128i brbr = _mm_unpacklo_epi16(bg, ra), gaga = _mm_unpackhi_epi16(bg, ra);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(_mm_unpacklo_epi16(brbr, gaga), _mm_unpackhi_epi16(brbr, gaga)));
    }
    return x;
}
#endif

std::uint32_t level(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

template <int Taps>
float sumDown(const Padded<Taps>& plane, int x)
{
    float sum = plane.rows[0][x] * plane.weights[0];
    for (int t = 1; t < Taps; ++t)
        sum += plane.rows[t][x] * plane.weights[t];
    return sum;
}

// Four at a time with SSE2, the rest one by one.
template <int Taps>
void pack(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    const bool grey = colours == PlaneColours::Grey, ycc = colours == PlaneColours::YCbCr;
    const Padded<Taps> first(planes[0]), second(planes[grey ? 0 : 1]), third(planes[grey ? 0 : 2]);
    int x = 0;
#ifdef FESTCARD_SSE2
    x = packFours<Taps>(out, width, grey, ycc, first, second, third);
#endif
    for (; x < width; ++x) {
        float red = sumDown(first, x), green = grey ? red : sumDown(second, x), blue = grey ? red : sumDown(third, x);
        if (ycc) {
            const float luma = red, cb = green - 128.0f, cr = blue - 128.0f;
            red = luma + cr * kCrToRed;
            green = luma - (cb * kCbToGreen + cr * kCrToGreen);
            blue = luma + cb * kCbToBlue;
        }
        out[x] = 0xFF000000u | level(red) << 16 | level(green) << 8 | level(blue);
    }
}

// The most taps of any plane the pixels use.
int mostTaps(PlaneColours colours, const PlaneRow planes[3])
{
    int taps = planes[0].taps;
    if (colours != PlaneColours::Grey)
        for (int c = 1; c < 3; ++c)
            taps = std::max(taps, planes[c].taps);
    return taps;
}

} // namespace

void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    // The sums down unroll for the most taps of any plane.
    switch (mostTaps(colours, planes)) {
    case 1: return pack<1>(out, width, colours, planes);
    case 2: return pack<2>(out, width, colours, planes);
    case 3: return pack<3>(out, width, colours, planes);
    default: return pack<4>(out, width, colours, planes);
    }
}
