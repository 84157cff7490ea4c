#include "arearesampler.h"

#include <algorithm>
#include <cstring>

// SSE2 is part of every x86-64 processor; elsewhere the plain loops below do
// the same arithmetic in the same order.
#if !defined(FESTCARD_PORTABLE_RESAMPLER) && (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
#define FESTCARD_RESAMPLER_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr int kBytes = 4; // per pixel

// Down: sums[i] (+)= row[i] * weight over count bytes, added when `Add`,
// stored otherwise. A row that also starts the next output row stores its
// share of that one in `spill` on the same pass.
template <bool Add, bool Spill>
void SumDown(std::uint32_t* sums, std::uint32_t* spill, const std::uint8_t* row, std::size_t count, std::uint16_t weight, std::uint16_t spillWeight)
{
    std::size_t i = 0;
#ifdef FESTCARD_RESAMPLER_SSE2
    // Sixteen bytes at a time: widened to 16 bits, multiplied into the low and
    // high halves of 32-bit products, interleaved back into whole products.
    const __m128i zero = _mm_setzero_si128();
    const auto times = [](__m128i low, __m128i high, __m128i factor, __m128i* out, bool add) {
        const __m128i lowBelow = _mm_mullo_epi16(low, factor), lowAbove = _mm_mulhi_epu16(low, factor);
        const __m128i highBelow = _mm_mullo_epi16(high, factor), highAbove = _mm_mulhi_epu16(high, factor);
        const auto put = [&](int k, __m128i products) {
            _mm_storeu_si128(out + k, add ? _mm_add_epi32(_mm_loadu_si128(out + k), products) : products);
        };
        put(0, _mm_unpacklo_epi16(lowBelow, lowAbove));
        put(1, _mm_unpackhi_epi16(lowBelow, lowAbove));
        put(2, _mm_unpacklo_epi16(highBelow, highAbove));
        put(3, _mm_unpackhi_epi16(highBelow, highAbove));
    };
    const __m128i factor = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i spillFactor = _mm_set1_epi16(static_cast<short>(spillWeight));
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
        times(low, high, factor, reinterpret_cast<__m128i*>(sums + i), Add);
        if (Spill)
            times(low, high, spillFactor, reinterpret_cast<__m128i*>(spill + i), false);
    }
#endif
    for (; i < count; ++i) {
        sums[i] = (Add ? sums[i] : 0) + std::uint32_t(row[i]) * weight;
        if (Spill)
            spill[i] = std::uint32_t(row[i]) * spillWeight;
    }
}

// Across: each output pixel is 0.5 plus the sums of its `taps` columns times
// their weights, truncated; all four bytes at once. Taps, when not 0, fixes
// their number at compile time. Even and odd taps go to separate sums, which
// halves the chain of dependent additions.
template <int Taps>
void SumAcross(std::uint8_t* out, const std::uint32_t* sums, const std::vector<int>& firsts, const float* weight, int taps = Taps)
{
    if (Taps != 0)
        taps = Taps;
    for (const int first : firsts) {
        const std::uint32_t* pixel = sums + std::size_t(first) * kBytes;
#ifdef FESTCARD_RESAMPLER_SSE2
        const auto tap = [&](int t) {
            const __m128 values = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + t * kBytes)));
            return _mm_mul_ps(values, _mm_set1_ps(weight[t]));
        };
        __m128 even = _mm_set1_ps(0.5f), odd = _mm_setzero_ps();
        for (int t = 0; t < taps; t += 2) {
            even = _mm_add_ps(even, tap(t));
            if (t + 1 < taps)
                odd = _mm_add_ps(odd, tap(t + 1));
        }
        __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(even, odd));
        bytes = _mm_packs_epi32(bytes, bytes);
        bytes = _mm_packus_epi16(bytes, bytes);
        const std::int32_t packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &packed, kBytes);
#else
        for (int c = 0; c < kBytes; ++c) {
            float even = 0.5f, odd = 0.0f;
            for (int t = 0; t < taps; t += 2) {
                even += float(pixel[t * kBytes + c]) * weight[t];
                if (t + 1 < taps)
                    odd += float(pixel[(t + 1) * kBytes + c]) * weight[t + 1];
            }
            // At most 255.5 less a rounding error: truncation gives 0 to 255.
            out[c] = static_cast<std::uint8_t>(static_cast<int>(even + odd));
        }
#endif
        weight += taps;
        out += kBytes;
    }
}

// The number of taps is fixed for a whole picture, so that the loop over them
// unrolls: the common reductions need at most four.
void SumAcrossAny(int taps, std::uint8_t* out, const std::uint32_t* sums, const std::vector<int>& firsts, const float* weights)
{
    switch (taps) {
    case 1: return SumAcross<1>(out, sums, firsts, weights);
    case 2: return SumAcross<2>(out, sums, firsts, weights);
    case 3: return SumAcross<3>(out, sums, firsts, weights);
    case 4: return SumAcross<4>(out, sums, firsts, weights);
    }
    SumAcross<0>(out, sums, firsts, weights, taps);
}

} // namespace

void AreaResampler::Start(QSize natural, QSize target)
{
    Q_ASSERT(target.width() <= natural.width() && target.height() <= natural.height());
    Q_ASSERT(natural.width() <= kMaxSide && natural.height() <= kMaxSide);
    m_natural = natural;
    m_out = QImage(target, QImage::Format_RGB32);
    m_inputRow = 0;
    m_outputRow = 0;
    m_sumsEmpty = true;
    m_firsts.clear();
    m_weights.clear();
    if (m_out.isNull())
        return;

    // Input column j spans [j * width, (j + 1) * width), output column x
    // spans [x * naturalWidth, (x + 1) * naturalWidth). A weight is the
    // overlap over the whole output pixel's area, rows included. Every output
    // pixel takes the same number of columns, the widest span's, padded with
    // columns of weight 0 that stay inside the row.
    const std::int64_t width = target.width(), naturalWidth = natural.width();
    const double area = double(naturalWidth) * natural.height();
    m_taps = 0;
    for (std::int64_t x = 0; x < width; ++x)
        m_taps = std::max(m_taps, int((((x + 1) * naturalWidth - 1) / width) - x * naturalWidth / width + 1));
    m_weights.assign(std::size_t(width) * m_taps, 0.0f);
    for (std::int64_t x = 0; x < width; ++x) {
        const std::int64_t from = x * naturalWidth, to = from + naturalWidth;
        const std::int64_t first = std::min(from / width, naturalWidth - m_taps);
        m_firsts.push_back(int(first));
        for (std::int64_t t = 0; t < m_taps; ++t) {
            const std::int64_t j = first + t;
            const std::int64_t overlap = std::min((j + 1) * width, to) - std::max(j * width, from);
            if (overlap > 0)
                m_weights[std::size_t(x * m_taps + t)] = float(double(overlap) / area);
        }
    }
    m_sums.resize(std::size_t(natural.width()) * kBytes);
    m_spill.resize(m_sums.size());
}

void AreaResampler::AddRow(const std::uint8_t* row)
{
    if (m_out.isNull() || m_outputRow >= m_out.height())
        return;

    // This input row spans [start, start + height); the output row being
    // gathered ends at `end`. A row across the end is shared with the next one.
    const std::int64_t height = m_out.height();
    const std::int64_t start = m_inputRow++ * height, end = (m_outputRow + 1) * std::int64_t(m_natural.height());
    const auto mine = static_cast<std::uint16_t>(std::min(start + height, end) - start);
    const auto rest = static_cast<std::uint16_t>(std::max<std::int64_t>(start + height - end, 0));
    std::uint32_t* const sums = m_sums.data();
    std::uint32_t* const spill = m_spill.data();
    const std::size_t count = m_sums.size();
    if (rest == 0 && m_sumsEmpty)
        SumDown<false, false>(sums, spill, row, count, mine, 0);
    else if (rest == 0)
        SumDown<true, false>(sums, spill, row, count, mine, 0);
    else if (m_sumsEmpty)
        SumDown<false, true>(sums, spill, row, count, mine, rest);
    else
        SumDown<true, true>(sums, spill, row, count, mine, rest);
    m_sumsEmpty = false;

    if (start + height >= end) {
        SumAcrossAny(m_taps, m_out.scanLine(m_outputRow++), sums, m_firsts, m_weights.data());
        // The next output row starts with this row's share of it, if any.
        m_sums.swap(m_spill);
        m_sumsEmpty = rest == 0;
    }
}

QImage AreaResampler::Take()
{
    return std::move(m_out);
}
