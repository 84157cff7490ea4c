#include "planeresampler.h"

#include "einvalidgraphic.h"
#include "simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <list>
#include <mutex>

namespace {

// Padding after each row, so that a kernel may read a few samples past the
// last one; those always meet a weight of 0.
constexpr int kPadding = 16;

// Calls use(i, weight) for the full-size pixels output sample x is made of.
template <typename Use>
void forFullSizePixels(int natural, int target, int x, Use use)
{
    if (target <= natural) {
        // The mean of the area [from, to) the output sample covers.
        const double from = double(x) * natural / target, to = double(x + 1) * natural / target;
        for (int i = int(from); i < std::min(natural, int(std::ceil(to))); ++i)
            use(i, (std::min(i + 1.0, to) - std::max(double(i), from)) / (to - from));
    } else {
        // Linear between the centres of the two nearest pixels.
        const double centre = (x + 0.5) * natural / target - 0.5;
        const int left = int(std::floor(centre));
        const double share = centre - left;
        use(std::clamp(left, 0, natural - 1), 1.0 - share);
        use(std::clamp(left + 1, 0, natural - 1), share);
    }
}

// Calls use(k, weight) for the plane samples output sample x is made of:
// those of each of its full-size pixels, as libjpeg upsamples them.
template <typename Use>
void forSamples(int natural, int samples, int factor, int target, int x, Use use)
{
    forFullSizePixels(natural, target, x, [&](int i, double share) {
        if (factor == 2) {
            const int nearest = std::min(i / 2, samples - 1);
            use(nearest, share * 0.75);
            use(std::clamp(i % 2 ? nearest + 1 : nearest - 1, 0, samples - 1), share * 0.25);
        } else {
            use(std::min(i / factor, samples - 1), share);
        }
    });
}

// Across in units of 1/16384, the unit of the sums (pmaddwd) in which each
// output is rounded to 1/256 of a level.
constexpr int kAcrossWeightBits = 14;
constexpr int kAcrossShift = kAcrossWeightBits - kPlaneValueBits;
constexpr int kAcrossHalf = 1 << (kAcrossShift - 1);

// A row of the same width: each sample is its own output, which the sums
// below would make of it too.
void copyAcross(std::uint16_t* out, const std::uint8_t* in, int count)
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

// Across, on one input row: each output sample is the sum of `stride`
// samples from its first times their weights.
void filterAcross(std::uint16_t* out, const std::uint8_t* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride)
{
    const int count = int(firsts.size());
    const int* first = firsts.data();
    int x = 0;
#ifdef FESTCARD_SSE2
    if (stride == 4) {
        // Four output samples at once: their four samples each, widened to
        // 16 bits, two outputs to a register, multiplied and summed in pairs
        // (pmaddwd), then the pairs of pairs summed. Eight sums, less half
        // the largest value, fit a signed pack; the sign bit puts it back.
        const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi32(kAcrossHalf - (0x8000 << kAcrossShift));
        const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
        const auto samples = [&](int j) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + first[j])), zero);
        };
        const auto four = [&](int j) {
            const __m128i* w = reinterpret_cast<const __m128i*>(weights + std::size_t(j) * 4);
            const __m128i ab = _mm_madd_epi16(_mm_unpacklo_epi64(samples(j), samples(j + 1)), _mm_loadu_si128(w));
            const __m128i cd = _mm_madd_epi16(_mm_unpacklo_epi64(samples(j + 2), samples(j + 3)), _mm_loadu_si128(w + 1));
            const __m128 pairsAb = _mm_castsi128_ps(ab), pairsCd = _mm_castsi128_ps(cd);
            const __m128i low = _mm_castps_si128(_mm_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i high = _mm_castps_si128(_mm_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(3, 1, 3, 1)));
            return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(low, high), offset), kAcrossShift);
        };
        for (; x + 8 <= count; x += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(_mm_packs_epi32(four(x), four(x + 4)), sign));
    }
#endif
    for (; x < count; ++x) {
        const std::uint8_t* samples = in + first[x];
        const std::int16_t* weight = weights + std::size_t(x) * stride;
        std::int32_t sum = kAcrossHalf;
        for (int t = 0; t < stride; ++t)
            sum += samples[t] * weight[t];
        out[x] = static_cast<std::uint16_t>(sum >> kAcrossShift);
    }
}

// The weights of one output sample in whole units, rounded, the largest
// taking what rounding left over so that they add up to exactly one unit.
template <typename Weight>
void toFixedPoint(Weight* out, const double* weights, int count, int unit)
{
    int sum = 0, largest = 0;
    for (int t = 0; t < count; ++t) {
        out[t] = static_cast<Weight>(std::lround(weights[t] * unit));
        sum += out[t];
        largest = out[t] > out[largest] ? t : largest;
    }
    out[largest] = static_cast<Weight>(out[largest] + unit - sum);
}

} // namespace

PlaneResampler::Axis PlaneResampler::MakeAxis(int natural, int samples, int factor, int target, int strideMultiple)
{
    // Every output sample takes the same number of taps, the widest's,
    // shifted left where the plane ends.
    Axis axis;
    for (int x = 0; x < target; ++x) {
        int low = samples, high = -1;
        forSamples(natural, samples, factor, target, x, [&](int k, double) {
            low = std::min(low, k);
            high = std::max(high, k);
        });
        axis.firsts.push_back(low);
        axis.taps = std::max(axis.taps, high - low + 1);
    }
    axis.stride = (axis.taps + strideMultiple - 1) / strideMultiple * strideMultiple;
    axis.weights.assign(static_cast<std::size_t>(target) * axis.stride, 0.0f);
    std::vector<double> sums(static_cast<std::size_t>(axis.taps));
    for (int x = 0; x < target; ++x) {
        int& first = axis.firsts[static_cast<std::size_t>(x)];
        first = std::min(first, samples - axis.taps);
        std::fill(sums.begin(), sums.end(), 0.0);
        forSamples(natural, samples, factor, target, x, [&](int k, double weight) { sums[static_cast<std::size_t>(k - first)] += weight; });
        std::copy(sums.begin(), sums.end(), axis.weights.begin() + std::ptrdiff_t(x) * axis.stride);
    }
    return axis;
}

struct PlaneResampler::Filters {
    bool acrossIsCopy = false; // each output the sample below it, whole
    int acrossStride = 0;
    std::vector<int> acrossFirsts;
    std::vector<std::int16_t> acrossWeights;
    int downTaps = 0;
    int downStride = 0;
    std::vector<int> downFirsts;
    std::vector<std::uint16_t> downWeights;

    Filters(QSize natural, QSize plane, QSize factor, QSize target)
    {
        const Axis across = MakeAxis(natural.width(), plane.width(), factor.width(), target.width(), 4);
        acrossStride = across.stride;
        acrossFirsts = across.firsts;
        acrossWeights.resize(across.weights.size());
        for (std::size_t x = 0; x < across.firsts.size(); ++x)
            toFixedPoint(acrossWeights.data() + x * across.stride, across.weights.data() + x * across.stride, across.stride, 1 << kAcrossWeightBits);
        acrossIsCopy = true;
        for (std::size_t x = 0; x < across.firsts.size(); ++x)
            acrossIsCopy = acrossIsCopy && across.firsts[x] == int(x) && acrossWeights[x * across.stride] == 1 << kAcrossWeightBits;

        const Axis down = MakeAxis(natural.height(), plane.height(), factor.height(), target.height(), 1);
        downTaps = down.taps;
        downStride = down.stride;
        downFirsts = down.firsts;
        downWeights.resize(down.weights.size());
        for (std::size_t y = 0; y < down.firsts.size(); ++y)
            toFixedPoint(downWeights.data() + y * down.stride, down.weights.data() + y * down.stride, down.stride, 1 << kDownWeightBits);
    }

    // What the weights take in memory.
    std::size_t Bytes() const
    {
        return sizeof(Filters) + acrossFirsts.size() * sizeof(int) + acrossWeights.size() * sizeof(std::int16_t)
            + downFirsts.size() * sizeof(int) + downWeights.size() * sizeof(std::uint16_t);
    }

    // Pictures of one size share their planes' sizes, and so their weights:
    // the weights made last are kept for the next picture, the least recently
    // used going first once they take more than kKeptBytes in all.
    static std::shared_ptr<const Filters> For(QSize natural, QSize plane, QSize factor, QSize target)
    {
        static constexpr std::size_t kKeptBytes = 512 * 1024;
        using Key = std::array<QSize, 4>;
        static std::mutex guard;
        static std::list<std::pair<Key, std::shared_ptr<const Filters>>> recent;
        const Key key { natural, plane, factor, target };
        const std::lock_guard lock(guard);
        for (auto known = recent.begin(); known != recent.end(); ++known) {
            if (known->first == key) {
                recent.splice(recent.begin(), recent, known);
                return known->second;
            }
        }
        auto filters = std::make_shared<const Filters>(natural, plane, factor, target);
        recent.emplace_front(key, filters);
        std::size_t kept = 0;
        for (auto known = recent.begin(); known != recent.end();) {
            kept += known->second->Bytes();
            known = kept > kKeptBytes && known != recent.begin() ? recent.erase(known) : std::next(known);
        }
        return filters;
    }
};

void PlaneResampler::Start(QSize natural, QSize plane, QSize factor, QSize target, int stride, int rowsAtOnce)
{
    m_height = plane.height();
    m_stride = stride + kPadding;
    m_rowsAtOnce = rowsAtOnce;
    m_input.assign(static_cast<std::size_t>(rowsAtOnce) * m_stride, 0);
    m_arrived = 0;
    m_next = 0;
    m_filters = Filters::For(natural, plane, factor, target);

    // Enough rows for the block being read, the taps of the output row
    // waiting for it, and a block's lag behind another plane.
    m_ringRows = 2 * (rowsAtOnce + m_filters->downTaps);
    m_filtered.assign(static_cast<std::size_t>(m_ringRows) * target.width(), 0);
    m_out.assign(static_cast<std::size_t>(target.width()), 0);
    m_sums.assign(m_filters->downTaps > PlaneRow::kMaxTaps ? m_out.size() : 0, 0);
}

std::uint8_t* PlaneResampler::Row(int i)
{
    return m_input.data() + static_cast<std::size_t>(i) * m_stride;
}

void PlaneResampler::Arrived()
{
    const Filters& filters = *m_filters;
    const std::size_t width = m_out.size();
    const int rows = std::min(m_rowsAtOnce, m_height - m_arrived);
    for (int i = 0; i < rows; ++i) {
        // A row takes the place of the row m_ringRows before it, which no
        // output row still to come may need.
        const int y = m_arrived + i;
        if (m_next < int(filters.downFirsts.size()) && y - m_ringRows >= filters.downFirsts[static_cast<std::size_t>(m_next)])
            throw EInvalidGraphic("JPEG error: the picture's components are too far apart");
        std::uint16_t* filtered = m_filtered.data() + static_cast<std::size_t>(y % m_ringRows) * width;
        if (filters.acrossIsCopy)
            copyAcross(filtered, Row(i), int(width));
        else
            filterAcross(filtered, Row(i), filters.acrossFirsts, filters.acrossWeights.data(), filters.acrossStride);
    }
    m_arrived += m_rowsAtOnce;
}

bool PlaneResampler::Ready(int row) const
{
    return m_filters->downFirsts[static_cast<std::size_t>(row)] + m_filters->downTaps <= m_arrived;
}

PlaneRow PlaneResampler::Next()
{
    const Filters& filters = *m_filters;
    const int row = m_next++;
    const int first = filters.downFirsts[static_cast<std::size_t>(row)];
    const std::uint16_t* weights = filters.downWeights.data() + static_cast<std::size_t>(row) * filters.downStride;
    const auto tapRow = [&](int t) {
        return m_filtered.data() + static_cast<std::size_t>((first + t) % m_ringRows) * m_out.size();
    };
    PlaneRow next;
    if (filters.downTaps <= PlaneRow::kMaxTaps) {
        next.taps = filters.downTaps;
        for (int t = 0; t < next.taps; ++t) {
            next.rows[t] = tapRow(t);
            next.weights[t] = weights[t];
        }
        return next;
    }
    // Larger reductions: summed here in 32 bits, a row at a time, then
    // rounded back to the values of a row across.
    std::fill(m_sums.begin(), m_sums.end(), 1u << (kDownWeightBits - 1));
    for (int t = 0; t < filters.downTaps; ++t) {
        const std::uint16_t* samples = tapRow(t);
        for (std::size_t i = 0; i < m_sums.size(); ++i)
            m_sums[i] += std::uint32_t(samples[i]) * weights[t];
    }
    for (std::size_t i = 0; i < m_out.size(); ++i)
        m_out[i] = static_cast<std::uint16_t>(m_sums[i] >> kDownWeightBits);
    next.taps = 1;
    next.rows[0] = m_out.data();
    next.weights[0] = 1 << kDownWeightBits;
    return next;
}
