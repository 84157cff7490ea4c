#pragma once

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cmath>

// The mean, in double precision, of the part of input that output pixel
// (x, y) covers when input is reduced to target: each input pixel weighted by
// the share of it that lies inside, for one channel. The yardstick of every
// reduction the tests check.
inline double AreaMean(const QImage& input, QSize target, int x, int y, int (*channel)(QRgb))
{
    const double sx = double(input.width()) / target.width(), sy = double(input.height()) / target.height();
    double sum = 0;
    for (int j = int(y * sy); j < std::min(input.height(), int(std::ceil((y + 1) * sy))); ++j) {
        const double wy = std::min(j + 1.0, (y + 1) * sy) - std::max(double(j), y * sy);
        for (int i = int(x * sx); i < std::min(input.width(), int(std::ceil((x + 1) * sx))); ++i) {
            const double wx = std::min(i + 1.0, (x + 1) * sx) - std::max(double(i), x * sx);
            sum += channel(input.pixel(i, j)) * wx * wy;
        }
    }
    return sum / (sx * sy);
}
