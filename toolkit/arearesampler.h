#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// Reduces a picture by area averaging while its rows arrive one by one, so
// that only the reduced picture is ever held: each output pixel is the mean of
// the input area it covers, partly covered pixels weighted by their share.
//
// The shares are exact: measured in units where an input row is as tall as
// the output has rows and an output row as tall as the input has rows, every
// overlap is a whole number. Rows are summed down with those integer weights,
// exactly, into one row of sums per output row; each finished row is then
// reduced across in single precision and rounded. Pixels are treated as four
// bytes, so the byte order of the format does not matter.
class AreaResampler {
public:
    // Prepares for rows of natural.width() pixels in QImage::Format_RGB32,
    // reduced to target. Neither side of target may be larger than the same
    // side of natural, and no side larger than kMaxSide.
    void Start(QSize natural, QSize target);

    // Adds the next input row.
    void AddRow(const std::uint8_t* row);

    // The reduced picture, once every input row has been added.
    QImage Take();

    // Keeps every sum of 255 times an overlap below 2^24, exact in a float.
    static constexpr int kMaxSide = 16384;

private:
    QSize m_natural;
    QImage m_out;
    int m_taps = 0;              // input columns per output pixel
    std::vector<int> m_firsts;   // the first input column of each output pixel
    std::vector<float> m_weights; // m_taps for each output pixel, in column order
    std::vector<std::uint32_t> m_sums;  // the output row being gathered, summed down
    std::vector<std::uint32_t> m_spill; // the next output row's share of the last row added
    bool m_sumsEmpty = true;
    int m_inputRow = 0;
    int m_outputRow = 0;
};
