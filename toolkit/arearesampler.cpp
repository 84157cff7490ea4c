#include "arearesampler.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBytes = 4; // per pixel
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
    m_scale = static_cast<float>(1.0 / (step * m_rowsPerOutput));
    m_columns.resize(static_cast<size_t>(target.width()));
    for (int x = 0; x < target.width(); ++x) {
        const double from = x * step, to = std::min((x + 1) * step, double(natural.width()));
        Span& span = m_columns[static_cast<size_t>(x)];
        span.first = static_cast<int>(from);
        span.last = std::max(span.first, static_cast<int>(std::ceil(to)) - 1);
        // Edge weights carry the scale that turns the sum into a mean.
        span.firstWeight = static_cast<float>((std::min(to, span.first + 1.0) - from)) * m_scale;
        span.lastWeight = span.last > span.first ? static_cast<float>(to - span.last) * m_scale : 0.0f;
    }
    m_sums.assign(static_cast<size_t>(natural.width()) * kBytes, 0.0f);
}

void AreaResampler::AddRow(const std::uint8_t* row)
{
    if (m_out.isNull() || m_outputRow >= m_out.height())
        return;

    // This input row covers [y, y + 1); the output row being gathered ends at
    // `end`. A row that straddles the end is shared with the next output row.
    const double y = m_inputRow++;
    const double end = (m_outputRow + 1) * m_rowsPerOutput;
    const float mine = static_cast<float>(std::min(1.0, end - y));
    float* sums = m_sums.data();
    const size_t count = m_sums.size();
    for (size_t i = 0; i < count; ++i)
        sums[i] += row[i] * mine;

    if (y + 1 >= end - 1e-9 || m_inputRow == m_natural.height()) {
        EmitRow();
        const float rest = 1.0f - mine;
        for (size_t i = 0; i < count; ++i)
            sums[i] = row[i] * rest;
    }
}

void AreaResampler::EmitRow()
{
    // Across: each output column sums the input columns it covers, all four
    // bytes of a pixel at once, and rounds the mean.
    std::uint8_t* out = m_out.scanLine(m_outputRow++);
    const float* sums = m_sums.data();
    for (const Span& span : m_columns) {
        float pixel[kBytes];
        const float* first = sums + span.first * kBytes;
        const float* last = sums + span.last * kBytes;
        for (int c = 0; c < kBytes; ++c)
            pixel[c] = first[c] * span.firstWeight + last[c] * span.lastWeight + 0.5f;
        for (const float* middle = first + kBytes; middle < last; middle += kBytes)
            for (int c = 0; c < kBytes; ++c)
                pixel[c] += middle[c] * m_scale;
        // At most 255.5 and a rounding error: truncation gives 0 to 255.
        for (int c = 0; c < kBytes; ++c)
            out[c] = static_cast<std::uint8_t>(static_cast<int>(pixel[c]));
        out += kBytes;
    }
}

QImage AreaResampler::Take()
{
    return std::move(m_out);
}
