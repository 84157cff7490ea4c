#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// Reduces a picture by area averaging while its rows arrive one by one, so
// that only the reduced picture is ever held: each output pixel is the mean of
// the input area it covers, partly covered pixels weighted by their share.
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

    void EmitRow(std::vector<float>& sums, float rows);

    QSize m_natural;
    QImage m_out;
    std::vector<Span> m_columns;
    std::vector<float> m_rowSums;    // the current input row, reduced across
    std::vector<float> m_current;    // sums for the output row being gathered
    std::vector<float> m_next;       // sums already belonging to the row after it
    double m_rowsPerOutput = 1;
    int m_inputRow = 0;
    int m_outputRow = 0;
};
