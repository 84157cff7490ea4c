#pragma once

#include "pixelpacking.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

// Resamples one plane of 8-bit samples (one component of a JPEG picture) to
// the output size while its rows stream in, keeping only the few rows the
// next output rows need.
//
// A plane may be subsampled: each of its samples then spans `factor` pixels
// of the full picture across and down. Such a plane is first brought to full
// size the way libjpeg's smooth upsampling does it (a sample and its nearer
// neighbour, 3/4 and 1/4, for a factor of 2; plain repetition otherwise).
// Towards a smaller output each output pixel is then the mean of the
// full-size area it covers, partly covered pixels weighted by their share; a
// larger output interpolates linearly between pixel centres. Both steps are
// folded into one set of weights for each axis. Either every input row is
// filtered across as it arrives and the output rows are summed down from
// those, or, where the plane has more rows than the output and that runs
// fewer operations, each output row is summed down first, at the plane's
// width, and only then filtered across. Both run in fixed point
// (pixelpacking.h, planekernels.h). A plane already at the output size, as
// libjpeg writes it when it has reduced the picture in its inverse DCT to
// exactly that, is handed on row by row as it came.
class PlaneResampler {
public:
    // natural: the full picture's size; plane: this plane's size in samples;
    // rowsAtOnce: how many rows the decoder writes at a time, each of
    // `stride` bytes.
    void Start(QSize natural, QSize plane, QSize factor, QSize target, int stride, int rowsAtOnce);

    // Where the decoder writes row i of the rows it writes next; asked
    // again for every block of rows.
    std::uint8_t* Row(int i);

    // The decoder has written the next rowsAtOnce rows; those past the
    // plane's height are ignored.
    void Arrived();

    // Whether output row `row` can be made from the rows that have arrived.
    bool Ready(int row) const;

    // The next output row, target.width() levels once its rows are summed
    // down (which packing the pixels does), or the plane's own row where it
    // is at the output size.
    PlaneRow Next();

private:
    // The weights of one axis: for each output sample, `taps` consecutive
    // plane samples from its first, each with its weight, stored `stride`
    // to an output sample, unused ones 0.
    struct Axis {
        int taps = 0;
        int stride = 0;
        std::vector<int> firsts;
        std::vector<double> weights;
    };
    static Axis MakeAxis(int natural, int samples, int factor, int target, int strideMultiple);

    // Throws where input row y would take the place of a row still needed.
    void CheckRingRoom(int y) const;

    // Whether the decoder writes the plane's rows into the ring of rows as
    // they came (summing down first, or a plane at the output size), rather
    // than each row being filtered across as it arrives.
    bool KeepsRowsAsTheyCame() const;

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_rowsAtOnce = 0;
    std::vector<std::uint8_t> m_input; // the rows the decoder writes next, or those past the plane's end

    // The weights for this plane's sizes, shared with every plane of the
    // same sizes.
    struct Filters;
    std::shared_ptr<const Filters> m_filters;

    std::vector<std::uint16_t> m_filtered; // a ring of m_ringRows input rows, filtered across
    std::vector<std::uint8_t> m_samples; // or a ring of the rows as they came
    std::vector<std::int16_t> m_summedDown; // and an output row summed down
    int m_ringRows = 0;
    int m_arrived = 0;
    int m_next = 0;
    std::vector<std::uint16_t> m_out; // an output row made here: summed down first, or a reduction of many rows
    std::vector<std::uint32_t> m_sums; // its sums
};
