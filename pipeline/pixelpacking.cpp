#include "pixelpacking.h"

#include "simd.h"

#include <algorithm>
#include <vector>

namespace {

// A plane's value times its weight down, keeping the high 16 bits: a level
// in units of 1/128.
constexpr int kSumBits = kPlaneValueBits + kDownWeightBits - 16;
constexpr int kHalfLevel = 1 << (kSumBits - 1);
constexpr int kMiddle = 128 << kSumBits;

// The JFIF conversion, with libjpeg's constants: each the whole number of
// times the difference, plus its fraction in units of 1/32768, which the
// high half of a 16-bit product (pmulhw) with twice the difference gives.
constexpr int kCrToRed = 13173;   // 1.40200
constexpr int kCbToGreen = 11277; // 0.34414, taken away
constexpr int kCrToGreen = 23401; // 0.71414, taken away
constexpr int kCbToBlue = 25297;  // 1.77200

// A plane's row with exactly Taps rows, the missing ones of weight 0.
template <int Taps>
struct Padded {
    const std::uint16_t* rows[Taps];
    std::uint16_t weights[Taps];

    explicit Padded(const PlaneRow& row)
    {
        for (int t = 0; t < Taps; ++t) {
            rows[t] = t < row.taps ? row.rows[t] : row.rows[0];
            weights[t] = t < row.taps ? row.weights[t] : 0;
        }
    }
};

// A plane at the output size: its row of samples as they came.
template <>
struct Padded<0> {
    const std::uint8_t* samples;

    explicit Padded(const PlaneRow& row)
        : samples(row.samples)
    {
    }
};

template <int Taps>
int sumDown(const Padded<Taps>& plane, int x)
{
    int sum = 0;
    for (int t = 0; t < Taps; ++t)
        sum += plane.rows[t][x] * plane.weights[t] >> 16;
    return sum;
}

// A sample in the units of the sums: what one row of its value times 256,
// at full weight, sums to.
int sumDown(const Padded<0>& plane, int x)
{
    return plane.samples[x] << kSumBits;
}

std::uint32_t clampedLevel(int value)
{
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// The high half of a product of two signed 16-bit values.
int highHalf(int a, int b)
{
    return a * b >> 16;
}

int saturated(int value)
{
    return std::clamp(value, -32768, 32767);
}

// Each channel as the SSE2 loop computes it, in signed 16 bits: the
// differences' shares summed first, which cannot overflow, then added to
// the level with saturation, which keeps what lies beyond white at white.
std::uint32_t convertedPixel(int luma, int cb, int cr)
{
    const int y = luma + kHalfLevel, blueDifference = cb - kMiddle, redDifference = cr - kMiddle;
    const int red = saturated(y + redDifference + highHalf(2 * redDifference, kCrToRed)) >> kSumBits;
    const int green = saturated(y - (highHalf(2 * blueDifference, kCbToGreen) + highHalf(2 * redDifference, kCrToGreen))) >> kSumBits;
    const int blue = saturated(y + blueDifference + highHalf(2 * blueDifference, kCbToBlue)) >> kSumBits;
    return 0xFF000000u | clampedLevel(red) << 16 | clampedLevel(green) << 8 | clampedLevel(blue);
}

std::uint32_t plainPixel(int red, int green, int blue)
{
    const auto level = [](int value) { return clampedLevel((value + kHalfLevel) >> kSumBits); };
    return 0xFF000000u | level(red) << 16 | level(green) << 8 | level(blue);
}

#ifdef FESTCARD_SSE2
// Eight values of a plane summed down, levels in units of 1/128. The rows
// and weights are its own copies, which the stores of pixels cannot touch,
// so that they stay in registers.
template <int Taps>
struct SumsDown {
    const std::uint16_t* rows[Taps];
    __m128i weights[Taps];

    explicit SumsDown(const Padded<Taps>& plane)
    {
        for (int t = 0; t < Taps; ++t) {
            rows[t] = plane.rows[t];
            weights[t] = _mm_set1_epi16(static_cast<short>(plane.weights[t]));
        }
    }
    __m128i at(int x) const
    {
        // Written out tap by tap: GCC leaves a loop over them rolled.
        static_assert(Taps <= PlaneRow::kMaxTaps);
        const auto product = [&](int t) {
            return _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x)), weights[t]);
        };
        __m128i sum = product(0);
        if constexpr (Taps > 1)
            sum = _mm_add_epi16(sum, product(1));
        if constexpr (Taps > 2)
            sum = _mm_add_epi16(sum, product(2));
        if constexpr (Taps > 3)
            sum = _mm_add_epi16(sum, product(3));
        return sum;
    }
};

template <>
struct SumsDown<0> {
    const std::uint8_t* samples;

    explicit SumsDown(const Padded<0>& plane)
        : samples(plane.samples)
    {
    }
    __m128i at(int x) const
    {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + x));
        return _mm_slli_epi16(_mm_unpacklo_epi8(eight, _mm_setzero_si128()), kSumBits);
    }
};

// Eight pixels of Format_RGB32 from their levels (signed 16 bits, kept
// within 0 to 255 here): bytes blue, green, red, 255 (little-endian).
void storePixels(std::uint32_t* out, __m128i red, __m128i green, __m128i blue)
{
    const __m128i bg = _mm_packus_epi16(blue, green), ra = _mm_packus_epi16(red, _mm_set1_epi16(255));
    const __m128i brbr = _mm_unpacklo_epi8(bg, ra), gaga = _mm_unpackhi_epi8(bg, ra);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(brbr, gaga));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi8(brbr, gaga));
}

// Eight pixels at once, as far as whole vectors go; returns where it stopped.
template <int LumaTaps, int ChromaTaps>
int packEights(std::uint32_t* out, int width, PlaneColours colours, const Padded<LumaTaps>& first, const Padded<ChromaTaps>& second,
    const Padded<ChromaTaps>& third)
{
    const SumsDown<LumaTaps> luma(first);
    const SumsDown<ChromaTaps> cb(second), cr(third);
    const __m128i half = _mm_set1_epi16(kHalfLevel), middle = _mm_set1_epi16(kMiddle);
    const __m128i toRed = _mm_set1_epi16(kCrToRed), toGreenFromCb = _mm_set1_epi16(kCbToGreen), toGreenFromCr = _mm_set1_epi16(kCrToGreen),
                  toBlue = _mm_set1_epi16(kCbToBlue);
    // One loop for each kind of plane, so that none asks at every step.
    int x = 0;
    const auto eachEight = [&](auto pixelsAt) {
        for (; x + 8 <= width; x += 8)
            pixelsAt(_mm_add_epi16(luma.at(x), half));
    };
    if (colours == PlaneColours::Grey) {
        eachEight([&](__m128i y) {
            const __m128i level = _mm_srli_epi16(y, kSumBits);
            storePixels(out + x, level, level, level);
        });
    } else if (colours == PlaneColours::Rgb) {
        eachEight([&](__m128i y) {
            storePixels(out + x, _mm_srli_epi16(y, kSumBits), _mm_srli_epi16(_mm_add_epi16(cb.at(x), half), kSumBits),
                _mm_srli_epi16(_mm_add_epi16(cr.at(x), half), kSumBits));
        });
    } else {
        eachEight([&](__m128i y) {
            const __m128i blueDifference = _mm_sub_epi16(cb.at(x), middle), redDifference = _mm_sub_epi16(cr.at(x), middle);
            const __m128i twiceBlue = _mm_add_epi16(blueDifference, blueDifference), twiceRed = _mm_add_epi16(redDifference, redDifference);
            const __m128i red = _mm_adds_epi16(y, _mm_add_epi16(redDifference, _mm_mulhi_epi16(twiceRed, toRed)));
            const __m128i green = _mm_subs_epi16(y, _mm_add_epi16(_mm_mulhi_epi16(twiceBlue, toGreenFromCb), _mm_mulhi_epi16(twiceRed, toGreenFromCr)));
            const __m128i blue = _mm_adds_epi16(y, _mm_add_epi16(blueDifference, _mm_mulhi_epi16(twiceBlue, toBlue)));
            storePixels(out + x, _mm_srai_epi16(red, kSumBits), _mm_srai_epi16(green, kSumBits), _mm_srai_epi16(blue, kSumBits));
        });
    }
    return x;
}
#endif

// Eight at a time with SSE2, the rest one by one.
template <int LumaTaps, int ChromaTaps>
void pack(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    const bool grey = colours == PlaneColours::Grey;
    const Padded<LumaTaps> first(planes[0]);
    const Padded<ChromaTaps> second(planes[grey ? 0 : 1]), third(planes[grey ? 0 : 2]);
    int x = 0;
#ifdef FESTCARD_SSE2
    x = packEights<LumaTaps, ChromaTaps>(out, width, colours, first, second, third);
#endif
    for (; x < width; ++x) {
        const int luma = sumDown(first, x);
        if (grey)
            out[x] = plainPixel(luma, luma, luma);
        else if (colours == PlaneColours::Rgb)
            out[x] = plainPixel(luma, sumDown(second, x), sumDown(third, x));
        else
            out[x] = convertedPixel(luma, sumDown(second, x), sumDown(third, x));
    }
}

template <int LumaTaps>
void packForChroma(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    // Grey has one plane, which stands in for the other two.
    const int chromaTaps = colours == PlaneColours::Grey ? planes[0].taps : std::max(planes[1].taps, planes[2].taps);
    switch (chromaTaps) {
    case 0: return pack<LumaTaps, 0>(out, width, colours, planes);
    case 1: return pack<LumaTaps, 1>(out, width, colours, planes);
    case 2: return pack<LumaTaps, 2>(out, width, colours, planes);
    case 3: return pack<LumaTaps, 3>(out, width, colours, planes);
    default: return pack<LumaTaps, 4>(out, width, colours, planes);
    }
}

} // namespace

void PackRgb32(std::uint32_t* out, int width, PlaneColours colours, const PlaneRow planes[3])
{
    // Two colour planes sampled differently, one of them at the output size:
    // its samples are taken as a row of values at full weight, so that both
    // are summed alike. Pictures of colour almost always share the two.
    if (colours != PlaneColours::Grey && (planes[1].taps == 0) != (planes[2].taps == 0)) {
        PlaneRow summed[3] = { planes[0], planes[1], planes[2] };
        PlaneRow& direct = summed[planes[1].taps == 0 ? 1 : 2];
        std::vector<std::uint16_t> values(static_cast<std::size_t>(std::max(width, 0)));
        for (int x = 0; x < width; ++x)
            values[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(direct.samples[x] << kPlaneValueBits);
        direct.taps = 1;
        direct.rows[0] = values.data();
        direct.weights[0] = 1 << kDownWeightBits;
        return PackRgb32(out, width, colours, summed);
    }
    // The sums down unroll for the taps of the first plane and the most of
    // the other two, which share their sampling in every picture of colour.
    switch (planes[0].taps) {
    case 0: return packForChroma<0>(out, width, colours, planes);
    case 1: return packForChroma<1>(out, width, colours, planes);
    case 2: return packForChroma<2>(out, width, colours, planes);
    case 3: return packForChroma<3>(out, width, colours, planes);
    default: return packForChroma<4>(out, width, colours, planes);
    }
}
