#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// Reduces a picture by area averaging while its rows arrive one by one, so
// that only the reduced picture is ever held: each output pixel is the mean of
// the input area it covers, partly covered pixels weighted by their share.
//
// Rows are first summed down into one row per output row, a plain loop over
// contiguous bytes that the compiler vectorises; each finished row is then
// reduced across. Pixels are treated as four bytes, so the byte order of the
// format does not matter.
class AreaResampler {
public:
    // Prepares for rows of natural.width() pixels in QImage::Format_RGB32,
    // reduced to target. Neither side of target may be larger than the same
    // side of natural.
    void Start(QSize natural, QSize target);

    // Adds the next input row.
    void AddRow(const std::uint8_t* row);

    // The reduced picture, once every input row has been added.
    QImage Take();

private:
    // How one output column gathers its input pixels.
    struct Span {
        int first;
        int last;
        float firstWeight;
        float lastWeight;
    };

    void EmitRow();

    QSize m_natural;
    QImage m_out;
    std::vector<Span> m_columns;
    std::vector<float> m_sums; // the input rows of the output row being gathered, summed down
    double m_rowsPerOutput = 1;
    float m_scale = 1;
    int m_inputRow = 0;
    int m_outputRow = 0;
};
