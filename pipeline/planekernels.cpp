#include "planekernels.h"

#include "pixelpacking.h"
#include "simd.h"

#include <cstddef>

namespace {

// What the pass across reads: 8-bit samples as libjpeg writes them, or the
// sums down at the input's width, levels in units of 1/256 less 32768.
template <typename Sample>
struct AcrossInput;

template <>
struct AcrossInput<std::uint8_t> {
    static constexpr int kShift = kAcrossWeightBits - kPlaneValueBits;
    static constexpr int kLess = 0;
#ifdef FESTCARD_SSE2
    // The sums, less half the largest value, fit a signed pack; the sign
    // bit puts it back.
    static constexpr int kOffset = (1 << (kShift - 1)) - (0x8000 << kShift);
    static __m128i four(const std::uint8_t* samples)
    {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)), _mm_setzero_si128());
    }
#endif
};

template <>
struct AcrossInput<std::int16_t> {
    static constexpr int kShift = kAcrossWeightBits;
    static constexpr int kLess = 0x8000;
#ifdef FESTCARD_SSE2
    // The samples are signed already, and so are the sums.
    static constexpr int kOffset = 1 << (kShift - 1);
    static __m128i four(const std::int16_t* samples) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)); }
#endif
};

template <typename Sample>
void filterAcross(std::uint16_t* out, const Sample* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride)
{
    using Input = AcrossInput<Sample>;
    const int count = int(firsts.size());
    const int* first = firsts.data();
    int x = 0;
#ifdef FESTCARD_SSE2
    if (stride == 4) {
        // Four output samples at once: their four samples each, as 16-bit
        // values, two outputs to a register, multiplied and summed in pairs
        // (pmaddwd), then the pairs of pairs summed.
        const __m128i offset = _mm_set1_epi32(Input::kOffset), sign = _mm_set1_epi16(static_cast<short>(0x8000));
        const auto samples = [&](int j) { return Input::four(in + first[j]); };
        const auto four = [&](int j) {
            const __m128i* w = reinterpret_cast<const __m128i*>(weights + std::size_t(j) * 4);
            const __m128i ab = _mm_madd_epi16(_mm_unpacklo_epi64(samples(j), samples(j + 1)), _mm_loadu_si128(w));
            const __m128i cd = _mm_madd_epi16(_mm_unpacklo_epi64(samples(j + 2), samples(j + 3)), _mm_loadu_si128(w + 1));
            const __m128 pairsAb = _mm_castsi128_ps(ab), pairsCd = _mm_castsi128_ps(cd);
            const __m128i low = _mm_castps_si128(_mm_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i high = _mm_castps_si128(_mm_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(3, 1, 3, 1)));
            return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(low, high), offset), Input::kShift);
        };
        for (; x + 8 <= count; x += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(_mm_packs_epi32(four(x), four(x + 4)), sign));
    }
#endif
    for (; x < count; ++x) {
        const Sample* samples = in + first[x];
        const std::int16_t* weight = weights + std::size_t(x) * stride;
        std::int32_t sum = 1 << (Input::kShift - 1);
        for (int t = 0; t < stride; ++t)
            sum += samples[t] * weight[t];
        out[x] = static_cast<std::uint16_t>((sum >> Input::kShift) + Input::kLess);
    }
}

template <int Taps>
void sumDownEarly(std::int16_t* out, const std::uint8_t* const* rows, const std::uint16_t* weights, int count)
{
    int x = 0;
#ifdef FESTCARD_SSE2
    // Sixteen samples at once: a byte under a zero byte is the sample times
    // 256, and each product's high half that times the weight. Sums of
    // rounded-down products never pass the largest level.
    const __m128i zero = _mm_setzero_si128(), sign = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i weight[Taps];
    for (int t = 0; t < Taps; ++t)
        weight[t] = _mm_set1_epi16(static_cast<short>(weights[t]));
    for (; x + 16 <= count; x += 16) {
        __m128i low = zero, high = zero;
        // Written out tap by tap: GCC leaves a loop over them rolled.
        const auto add = [&](int t) {
            const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
            low = _mm_add_epi16(low, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, samples), weight[t]));
            high = _mm_add_epi16(high, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, samples), weight[t]));
        };
        add(0);
        if constexpr (Taps > 1)
            add(1);
        if constexpr (Taps > 2)
            add(2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(low, sign));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_xor_si128(high, sign));
    }
#endif
    for (; x < count; ++x) {
        unsigned sum = 0;
        for (int t = 0; t < Taps; ++t)
            sum += (unsigned(rows[t][x]) << kPlaneValueBits) * weights[t] >> 16;
        out[x] = static_cast<std::int16_t>(int(sum) - 0x8000);
    }
}

} // namespace

void CopyAcross(std::uint16_t* out, const std::uint8_t* in, int count)
{
    int x = 0;
#ifdef FESTCARD_SSE2
    // A byte under a zero byte is the sample times 256.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= count; x += 16) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(zero, samples));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_unpackhi_epi8(zero, samples));
    }
#endif
    for (; x < count; ++x)
        out[x] = static_cast<std::uint16_t>(in[x] << kPlaneValueBits);
}

void FilterAcross(std::uint16_t* out, const std::uint8_t* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride)
{
    filterAcross(out, in, firsts, weights, stride);
}

void FilterAcross(std::uint16_t* out, const std::int16_t* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride)
{
    filterAcross(out, in, firsts, weights, stride);
}

void SumDownEarly(std::int16_t* out, const std::uint8_t* const* rows, const std::uint16_t* weights, int taps, int count)
{
    switch (taps) {
    case 1: return sumDownEarly<1>(out, rows, weights, count);
    case 2: return sumDownEarly<2>(out, rows, weights, count);
    default: return sumDownEarly<3>(out, rows, weights, count);
    }
}
