#pragma once

// The loop of PackRgb32, written once for vectors of any width: the toolkit
// builds it for SSE2 and, in pixelpacking_avx2.cpp, for AVX2. Everything here
// is local to the file that includes it: a function built with -mavx2 must
// never stand in for one that runs on processors without AVX2.

#include "pixelpacking.h"
#include "simd.h"

#include <cstdint>

#if defined(FESTCARD_SSE2) || defined(__AVX2__)
#include <immintrin.h>
#endif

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

// Pixels [from, width) as Lanes pixels at once, as far as whole vectors go;
// returns where it stopped. Each ends in the bytes blue, green, red, 255 of
// little-endian RGB32.
template <typename Lanes, int Taps>
int PackVectors(std::uint32_t* out, int from, int width, PlaneColours colours, const PlaneRow planes[3])
{
    using Floats = typename Lanes::Floats;
    using Ints = typename Lanes::Ints;
    const bool grey = colours == PlaneColours::Grey;
    const Padded<Taps> first(planes[0]), second(planes[grey ? 0 : 1]), third(planes[grey ? 0 : 2]);
    int x = from;
    const auto sumDown = [&x](const Padded<Taps>& plane) {
        Floats sum = Lanes::Mul(Lanes::Load(plane.rows[0] + x), Lanes::Fill(plane.weights[0]));
        for (int t = 1; t < Taps; ++t)
            sum = Lanes::Add(sum, Lanes::Mul(Lanes::Load(plane.rows[t] + x), Lanes::Fill(plane.weights[t])));
        return sum;
    };
    const Floats half = Lanes::Fill(0.5f), middle = Lanes::Fill(128.0f);
    const Ints opaque = Lanes::FillInts(255);
    for (; x + Lanes::kCount <= width; x += Lanes::kCount) {
        Floats red = sumDown(first), green = grey ? red : sumDown(second), blue = grey ? red : sumDown(third);
        if (colours == PlaneColours::YCbCr) {
            const Floats luma = red;
            const Floats cb = Lanes::Sub(green, middle), cr = Lanes::Sub(blue, middle);
            red = Lanes::Add(luma, Lanes::Mul(cr, Lanes::Fill(kCrToRed)));
            green = Lanes::Sub(luma, Lanes::Add(Lanes::Mul(cb, Lanes::Fill(kCbToGreen)), Lanes::Mul(cr, Lanes::Fill(kCrToGreen))));
            blue = Lanes::Add(luma, Lanes::Mul(cb, Lanes::Fill(kCbToBlue)));
        }
        // Truncating value + 0.5 rounds; the packs saturate to 0 and 255.
        // Packing and interleaving work within each 128-bit lane, which
        // leaves the pixels in order.
        const Ints b = Lanes::Truncate(Lanes::Add(blue, half));
        const Ints g = Lanes::Truncate(Lanes::Add(green, half));
        const Ints r = Lanes::Truncate(Lanes::Add(red, half));
        const Ints bg = Lanes::Pack32(b, g), ra = Lanes::Pack32(r, opaque);
        const Ints brbr = Lanes::Low16(bg, ra), gaga = Lanes::High16(bg, ra);
        Lanes::Store(out + x, Lanes::Pack16(Lanes::Low16(brbr, gaga), Lanes::High16(brbr, gaga)));
    }
    return x;
}

#ifdef FESTCARD_SSE2
struct Sse2Lanes {
    static constexpr int kCount = 4;
    using Floats = __m128;
    using Ints = __m128i;
    static Floats Load(const float* p) { return _mm_loadu_ps(p); }
    static Floats Fill(float value) { return _mm_set1_ps(value); }
    static Floats Add(Floats a, Floats b) { return _mm_add_ps(a, b); }
    static Floats Sub(Floats a, Floats b) { return _mm_sub_ps(a, b); }
    static Floats Mul(Floats a, Floats b) { return _mm_mul_ps(a, b); }
    static Ints FillInts(int value) { return _mm_set1_epi32(value); }
    static Ints Truncate(Floats a) { return _mm_cvttps_epi32(a); }
    static Ints Pack32(Ints a, Ints b) { return _mm_packs_epi32(a, b); }
    static Ints Pack16(Ints a, Ints b) { return _mm_packus_epi16(a, b); }
    static Ints Low16(Ints a, Ints b) { return _mm_unpacklo_epi16(a, b); }
    static Ints High16(Ints a, Ints b) { return _mm_unpackhi_epi16(a, b); }
    static void Store(std::uint32_t* p, Ints v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};
#endif

#ifdef __AVX2__
struct Avx2Lanes {
    static constexpr int kCount = 8;
    using Floats = __m256;
    using Ints = __m256i;
    static Floats Load(const float* p) { return _mm256_loadu_ps(p); }
    static Floats Fill(float value) { return _mm256_set1_ps(value); }
    static Floats Add(Floats a, Floats b) { return _mm256_add_ps(a, b); }
    static Floats Sub(Floats a, Floats b) { return _mm256_sub_ps(a, b); }
    static Floats Mul(Floats a, Floats b) { return _mm256_mul_ps(a, b); }
    static Ints FillInts(int value) { return _mm256_set1_epi32(value); }
    static Ints Truncate(Floats a) { return _mm256_cvttps_epi32(a); }
    static Ints Pack32(Ints a, Ints b) { return _mm256_packs_epi32(a, b); }
    static Ints Pack16(Ints a, Ints b) { return _mm256_packus_epi16(a, b); }
    static Ints Low16(Ints a, Ints b) { return _mm256_unpacklo_epi16(a, b); }
    static Ints High16(Ints a, Ints b) { return _mm256_unpackhi_epi16(a, b); }
    static void Store(std::uint32_t* p, Ints v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};
#endif

// The most taps of any plane the pixels use.
int MostTaps(PlaneColours colours, const PlaneRow planes[3])
{
    int taps = planes[0].taps;
    if (colours != PlaneColours::Grey)
        for (int c = 1; c < 3; ++c)
            taps = planes[c].taps > taps ? planes[c].taps : taps;
    return taps;
}

} // namespace
