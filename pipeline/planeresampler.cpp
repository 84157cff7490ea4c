#include "planeresampler.h"

#include "einvalidgraphic.h"
#include "planekernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <list>
#include <mutex>

namespace {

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

// The weights of each output sample in whole units, rounded, the largest
// taking what rounding left over so that they add up to exactly one unit.
std::vector<int> toFixedPoint(const std::vector<double>& weights, int stride, int unit)
{
    std::vector<int> out(weights.size());
    for (std::size_t first = 0; first < weights.size(); first += std::size_t(stride)) {
        int sum = 0;
        std::size_t largest = first;
        for (std::size_t t = first; t < first + std::size_t(stride); ++t) {
            out[t] = int(std::lround(weights[t] * unit));
            sum += out[t];
            largest = out[t] > out[largest] ? t : largest;
        }
        out[largest] += unit - sum;
    }
    return out;
}

template <typename Weight>
std::vector<Weight> narrowed(const std::vector<int>& weights)
{
    return std::vector<Weight>(weights.begin(), weights.end());
}

// Whether summing down first, at the plane's width, and filtering across
// only the output rows runs fewer operations than filtering every row of
// the plane across and summing the output rows down: counted in products
// down, of which a register holds twice as many as of those across, which
// also gather their samples one output at a time.
bool downFirstIsCheaper(QSize plane, QSize target, int acrossStride, int downTaps)
{
    const long long across = 4LL * acrossStride * target.width();
    const long long acrossFirst = plane.height() * across + 1LL * target.height() * target.width() * downTaps;
    const long long downFirst = target.height() * (1LL * plane.width() * downTaps + across + target.width());
    return downFirst < acrossFirst;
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
    // The plane is already at the output size, sample for pixel: its rows
    // go to packing the pixels as they came, neither filtered nor summed.
    bool direct = false;
    bool acrossIsCopy = false; // each output the sample below it, whole
    int acrossStride = 0;
    std::vector<int> acrossFirsts;
    std::vector<std::int16_t> acrossWeights;
    // Summed down at the plane's width before the pass across, with weights
    // of kEarlyDownWeightBits; otherwise after it, with kDownWeightBits.
    bool downFirst = false;
    int downTaps = 0;
    int downStride = 0;
    std::vector<int> downFirsts;
    std::vector<std::uint16_t> downWeights;

    Filters(QSize natural, QSize plane, QSize factor, QSize target)
        : direct(factor == QSize(1, 1) && plane == target && natural == target)
    {
        const Axis across = MakeAxis(natural.width(), plane.width(), factor.width(), target.width(), 4);
        acrossStride = across.stride;
        acrossFirsts = across.firsts;
        acrossWeights = narrowed<std::int16_t>(toFixedPoint(across.weights, across.stride, 1 << kAcrossWeightBits));
        acrossIsCopy = true;
        for (std::size_t x = 0; x < across.firsts.size(); ++x)
            acrossIsCopy = acrossIsCopy && across.firsts[x] == int(x) && acrossWeights[x * across.stride] == 1 << kAcrossWeightBits;

        const Axis down = MakeAxis(natural.height(), plane.height(), factor.height(), target.height(), 1);
        downTaps = down.taps;
        downStride = down.stride;
        downFirsts = down.firsts;
        // Summing down first takes up to kEarlyDownMaxTaps rows, each weight
        // below one whole (a reduction), for sums within a few 1/256 of a
        // level, rounded down once for each row.
        const std::vector<int> early = toFixedPoint(down.weights, down.stride, 1 << kEarlyDownWeightBits);
        downFirst = !direct && !acrossIsCopy && downTaps > 0 && downTaps <= kEarlyDownMaxTaps && *std::max_element(early.begin(), early.end()) <= 0xFFFF
            && downFirstIsCheaper(plane, target, acrossStride, downTaps);
        downWeights = narrowed<std::uint16_t>(downFirst ? early : toFixedPoint(down.weights, down.stride, 1 << kDownWeightBits));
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
    m_width = plane.width();
    m_height = plane.height();
    m_stride = stride + kKernelPadding;
    m_rowsAtOnce = rowsAtOnce;
    m_input.assign(static_cast<std::size_t>(rowsAtOnce) * m_stride, 0);
    m_arrived = 0;
    m_next = 0;
    m_filters = Filters::For(natural, plane, factor, target);

    // Enough rows for the block being read, the taps of the output row
    // waiting for it, and a block's lag behind another plane.
    m_ringRows = 2 * (rowsAtOnce + m_filters->downTaps);
    const std::size_t width = static_cast<std::size_t>(target.width());
    if (KeepsRowsAsTheyCame()) {
        m_samples.assign(static_cast<std::size_t>(m_ringRows) * m_stride, 0);
        m_summedDown.assign(m_filters->downFirst ? static_cast<std::size_t>(m_stride) : 0, 0);
        m_filtered.clear();
    } else {
        m_samples.clear();
        m_summedDown.clear();
        m_filtered.assign(static_cast<std::size_t>(m_ringRows) * width, 0);
    }
    m_out.assign(width, 0);
    m_sums.assign(!m_filters->downFirst && m_filters->downTaps > PlaneRow::kMaxTaps ? width : 0, 0);
}

void PlaneResampler::CheckRingRoom(int y) const
{
    // A row takes the place of the row m_ringRows before it, which no
    // output row still to come may need.
    const Filters& filters = *m_filters;
    if (m_next < int(filters.downFirsts.size()) && y - m_ringRows >= filters.downFirsts[static_cast<std::size_t>(m_next)])
        throw EInvalidGraphic("JPEG error: the picture's components are too far apart");
}

bool PlaneResampler::KeepsRowsAsTheyCame() const
{
    return m_filters->downFirst || m_filters->direct;
}

std::uint8_t* PlaneResampler::Row(int i)
{
    // Summing down first, or taking the rows as they are, the decoder writes
    // the plane's rows into the ring itself, and those past its end where
    // nothing reads them.
    const int y = m_arrived + i;
    if (!KeepsRowsAsTheyCame() || y >= m_height)
        return m_input.data() + static_cast<std::size_t>(i) * m_stride;
    CheckRingRoom(y);
    return m_samples.data() + static_cast<std::size_t>(y % m_ringRows) * m_stride;
}

void PlaneResampler::Arrived()
{
    const Filters& filters = *m_filters;
    if (!KeepsRowsAsTheyCame()) {
        const std::size_t width = m_out.size();
        const int rows = std::min(m_rowsAtOnce, m_height - m_arrived);
        for (int i = 0; i < rows; ++i) {
            const int y = m_arrived + i;
            CheckRingRoom(y);
            std::uint16_t* filtered = m_filtered.data() + static_cast<std::size_t>(y % m_ringRows) * width;
            if (filters.acrossIsCopy)
                CopyAcross(filtered, Row(i), int(width));
            else
                FilterAcross(filtered, Row(i), filters.acrossFirsts, filters.acrossWeights.data(), filters.acrossStride);
        }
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
    PlaneRow next;
    if (filters.direct) {
        next.samples = m_samples.data() + static_cast<std::size_t>(row % m_ringRows) * m_stride;
        return next;
    }
    const int first = filters.downFirsts[static_cast<std::size_t>(row)];
    const std::uint16_t* weights = filters.downWeights.data() + static_cast<std::size_t>(row) * filters.downStride;
    next.taps = 1;
    next.rows[0] = m_out.data();
    next.weights[0] = 1 << kDownWeightBits;
    if (filters.downFirst) {
        // Rows of weight 0 at the end are left out: most output rows of a
        // reduction by less than two take one row fewer than the widest.
        int taps = filters.downTaps;
        while (taps > 1 && weights[taps - 1] == 0)
            --taps;
        const std::uint8_t* rows[kEarlyDownMaxTaps];
        for (int t = 0; t < taps; ++t)
            rows[t] = m_samples.data() + static_cast<std::size_t>((first + t) % m_ringRows) * m_stride;
        SumDownEarly(m_summedDown.data(), rows, weights, taps, m_width);
        FilterAcross(m_out.data(), m_summedDown.data(), filters.acrossFirsts, filters.acrossWeights.data(), filters.acrossStride);
        return next;
    }
    const auto tapRow = [&](int t) {
        return m_filtered.data() + static_cast<std::size_t>((first + t) % m_ringRows) * m_out.size();
    };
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
    return next;
}
