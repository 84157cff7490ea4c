#pragma once

#include <cstdint>
#include <vector>

// The resampler's inner loops over the samples of one row. Each may read a
// few samples past the last one it uses (those always meet a weight of 0),
// so the rows it reads carry kKernelPadding samples after their end.
constexpr int kKernelPadding = 16;

// Across in units of 1/16384, the unit of the sums (pmaddwd) in which each
// output is rounded to 1/256 of a level.
constexpr int kAcrossWeightBits = 14;

// Down at the input's width, before the pass across: weights in units of
// 1/65536, each sample (a level in units of 1/256) times its weight the high
// 16 bits of the product (pmulhuw), so that the sums stay in units of 1/256.
constexpr int kEarlyDownWeightBits = 16;
constexpr int kEarlyDownMaxTaps = 3;

// A row of the same width: each sample is its own output, a level in units
// of 1/256.
void CopyAcross(std::uint16_t* out, const std::uint8_t* in, int count);

// Across, on one input row: each of firsts.size() output samples is the sum
// of `stride` samples from its first times their weights, in units of 1/256
// of a level.
void FilterAcross(std::uint16_t* out, const std::uint8_t* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride);

// The same on a row summed down first (SumDownEarly's output).
void FilterAcross(std::uint16_t* out, const std::int16_t* in, const std::vector<int>& firsts, const std::int16_t* weights, int stride);

// Down, at the input's width: `count` samples of 1 to kEarlyDownMaxTaps
// rows times their weights, in units of 1/256 of a level less half the
// range (so that the pass across may take them as signed 16-bit values).
void SumDownEarly(std::int16_t* out, const std::uint8_t* const* rows, const std::uint16_t* weights, int taps, int count);
