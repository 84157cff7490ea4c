#pragma once

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cmath>

// Calls add(i, j, weight) for each input pixel (i, j) that output pixel
// (x, y) covers when an input of size `input` is reduced to target, weighted
// by the share of it that lies inside; the weights add up to 1.
template <typename Add>
void ForAreaOf(QSize input, QSize target, int x, int y, Add add)
{
    const double sx = double(input.width()) / target.width(), sy = double(input.height()) / target.height();
    for (int j = int(y * sy); j < std::min(input.height(), int(std::ceil((y + 1) * sy))); ++j) {
        const double wy = std::min(j + 1.0, (y + 1) * sy) - std::max(double(j), y * sy);
        for (int i = int(x * sx); i < std::min(input.width(), int(std::ceil((x + 1) * sx))); ++i) {
            const double wx = std::min(i + 1.0, (x + 1) * sx) - std::max(double(i), x * sx);
            add(i, j, wx * wy / (sx * sy));
        }
    }
}

// The mean, in double precision, of the part of input that output pixel
// (x, y) covers when input is reduced to target, for one channel. The
// yardstick of every reduction the tests check.
inline double AreaMean(const QImage& input, QSize target, int x, int y, int (*channel)(QRgb))
{
    double sum = 0;
    ForAreaOf(input.size(), target, x, y, [&](int i, int j, double weight) { sum += channel(input.pixel(i, j)) * weight; });
    return sum;
}
