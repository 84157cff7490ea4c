#include "arearesampler.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kChannels = 3; // red, green, blue: the pictures are opaque
}

void AreaResampler::Start(QSize natural, QSize target)
{
    m_natural = natural;
    m_out = QImage(target, QImage::Format_RGB32);
    m_rowsPerOutput = double(natural.height()) / target.height();
    m_inputRow = 0;
    m_outputRow = 0;

    // Output column x covers input columns [x * step, (x + 1) * step).
    const double step = double(natural.width()) / target.width();
    m_columns.resize(static_cast<size_t>(target.width()));
    for (int x = 0; x < target.width(); ++x) {
        const double from = x * step, to = std::min((x + 1) * step, double(natural.width()));
        Span& span = m_columns[static_cast<size_t>(x)];
        span.first = static_cast<int>(from);
        span.last = std::max(span.first, static_cast<int>(std::ceil(to)) - 1);
        span.firstWeight = static_cast<float>(std::min(to, span.first + 1.0) - from);
        span.lastWeight = span.last > span.first ? static_cast<float>(to - span.last) : 0.0f;
    }
    const size_t sums = static_cast<size_t>(target.width()) * kChannels;
    m_rowSums.assign(sums, 0.0f);
    m_current.assign(sums, 0.0f);
    m_next.assign(sums, 0.0f);
}

void AreaResampler::AddRow(const std::uint8_t* row)
{
    if (m_out.isNull() || m_outputRow >= m_out.height())
        return;

    // Across: each output column sums the input pixels it covers.
    const auto* pixels = reinterpret_cast<const QRgb*>(row);
    float* sums = m_rowSums.data();
    for (const Span& span : m_columns) {
        QRgb p = pixels[span.first];
        float r = qRed(p) * span.firstWeight, g = qGreen(p) * span.firstWeight, b = qBlue(p) * span.firstWeight;
        for (int i = span.first + 1; i < span.last; ++i) {
            p = pixels[i];
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
        if (span.last > span.first) {
            p = pixels[span.last];
            r += qRed(p) * span.lastWeight;
            g += qGreen(p) * span.lastWeight;
            b += qBlue(p) * span.lastWeight;
        }
        sums[0] = r;
        sums[1] = g;
        sums[2] = b;
        sums += kChannels;
    }

    // Down: this input row covers [y, y + 1); the output row being gathered
    // ends at `end`. A row that straddles the end is shared with the next.
    const double y = m_inputRow++;
    const double end = (m_outputRow + 1) * m_rowsPerOutput;
    const float mine = static_cast<float>(std::min(1.0, end - y));
    for (size_t i = 0; i < m_current.size(); ++i)
        m_current[i] += m_rowSums[i] * mine;
    if (y + 1 >= end - 1e-9 || m_inputRow == m_natural.height()) {
        const float rest = 1.0f - mine;
        for (size_t i = 0; i < m_next.size(); ++i)
            m_next[i] = m_rowSums[i] * rest;
        EmitRow(m_current, static_cast<float>(m_rowsPerOutput));
        std::swap(m_current, m_next);
    }
}

void AreaResampler::EmitRow(std::vector<float>& sums, float rows)
{
    const float scale = 1.0f / (rows * static_cast<float>(double(m_natural.width()) / m_out.width()));
    auto* out = reinterpret_cast<QRgb*>(m_out.scanLine(m_outputRow++));
    for (size_t x = 0; x < static_cast<size_t>(m_out.width()); ++x) {
        const float* s = &sums[x * kChannels];
        auto channel = [&](float sum) { return std::clamp(static_cast<int>(sum * scale + 0.5f), 0, 255); };
        out[x] = qRgb(channel(s[0]), channel(s[1]), channel(s[2]));
    }
    std::fill(sums.begin(), sums.end(), 0.0f);
}

QImage AreaResampler::Take()
{
    return std::move(m_out);
}
