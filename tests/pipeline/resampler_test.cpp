// Reducing and enlarging picture planes while their rows stream in, and
// turning the planes' values into pixels: compared with plain references
// that upsample, average and interpolate each output pixel in double
// precision.

#include "pixelpacking.h"
#include "planeresampler.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Plane {
    QSize size;
    std::vector<double> samples; // row by row

    double at(int x, int y) const { return samples[std::size_t(y) * size.width() + x]; }
};

Plane noise(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    Plane plane { size, {} };
    for (int i = 0; i < size.width() * size.height(); ++i)
        plane.samples.push_back(random.bounded(256));
    return plane;
}

// Feeds the plane's rows as the decoder does, a block at a time, with the
// last block running past the plane's end, and collects the output rows.
Plane resample(const Plane& plane, QSize natural, QSize factor, QSize target, int rowsAtOnce = 8)
{
    PlaneResampler resampler;
    const int stride = (plane.size.width() + 7) / 8 * 8;
    resampler.Start(natural, plane.size, factor, target, stride, rowsAtOnce);
    Plane out { target, {} };
    int row = 0;
    for (int y = 0; row < target.height(); y += rowsAtOnce) {
        for (int i = 0; i < rowsAtOnce; ++i) {
            std::uint8_t* samples = resampler.Row(i);
            std::fill(samples, samples + stride, std::uint8_t(0xAB)); // past the plane: never used
            if (y + i < plane.size.height())
                for (int x = 0; x < plane.size.width(); ++x)
                    samples[x] = std::uint8_t(plane.at(x, y + i));
        }
        resampler.Arrived();
        for (; row < target.height() && resampler.Ready(row); ++row) {
            // The rows still to be summed down, as packing the pixels does.
            const PlaneRow next = resampler.Next();
            for (int x = 0; x < target.width(); ++x) {
                double value = 0;
                for (int t = 0; t < next.taps; ++t)
                    value += double(next.rows[t][x]) * next.weights[t];
                out.samples.push_back(value);
            }
        }
    }
    return out;
}

// The plane at full size as libjpeg's smooth upsampling makes it: for a
// factor of 2 each pixel is 3/4 of its own sample and 1/4 of the nearer
// neighbour, across and down; other factors repeat each sample.
double upsampled(const Plane& plane, QSize factor, int x, int y)
{
    const auto taps = [](int i, int f, int count) {
        std::vector<std::pair<int, double>> result;
        if (f == 2) {
            const int own = i / 2, neighbour = std::clamp(i % 2 ? own + 1 : own - 1, 0, count - 1);
            result = { { own, 0.75 }, { neighbour, 0.25 } };
        } else {
            result = { { i / f, 1.0 } };
        }
        return result;
    };
    double value = 0;
    for (const auto& [sy, wy] : taps(y, factor.height(), plane.size.height()))
        for (const auto& [sx, wx] : taps(x, factor.width(), plane.size.width()))
            value += plane.at(sx, sy) * wx * wy;
    return value;
}

// One axis of the output: the full-size pixels output sample i is made of.
std::vector<std::pair<int, double>> outputTaps(int i, int natural, int target)
{
    std::vector<std::pair<int, double>> result;
    const double scale = double(natural) / target;
    if (target <= natural) {
        // The share of each pixel in the area the output sample covers.
        for (int j = int(i * scale); j < std::min(natural, int(std::ceil((i + 1) * scale))); ++j)
            result.emplace_back(j, (std::min(j + 1.0, (i + 1) * scale) - std::max(double(j), i * scale)) / scale);
    } else {
        // Linear between the two pixel centres around the sample's centre.
        const double centre = (i + 0.5) * scale - 0.5;
        const int left = int(std::floor(centre));
        result.emplace_back(std::clamp(left, 0, natural - 1), 1 - (centre - left));
        result.emplace_back(std::clamp(left + 1, 0, natural - 1), centre - left);
    }
    return result;
}

double reference(const Plane& plane, QSize natural, QSize factor, QSize target, int x, int y)
{
    double value = 0;
    for (const auto& [fy, wy] : outputTaps(y, natural.height(), target.height()))
        for (const auto& [fx, wx] : outputTaps(x, natural.width(), target.width()))
            value += upsampled(plane, factor, fx, fy) * wx * wy;
    return value;
}

} // namespace

class ResamplerTest : public QObject {
    Q_OBJECT

private slots:
    void matchesTheReference_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("factor");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<double>("tolerance");
        // Reducing a plane at full size weighs whole-number overlaps: as
        // exact as single precision. Everything else has 14-bit weights
        // across, within a few hundredths of a level.
        QTest::newRow("same size") << QSize(13, 9) << QSize(1, 1) << QSize(13, 9) << 1e-3;
        QTest::newRow("halved") << QSize(40, 30) << QSize(1, 1) << QSize(20, 15) << 1e-3;
        QTest::newRow("4:3 reduced") << QSize(64, 48) << QSize(1, 1) << QSize(50, 37) << 1e-3;
        QTest::newRow("16:10 squeezed to 4:3") << QSize(84, 53) << QSize(1, 1) << QSize(40, 30) << 1e-3;
        QTest::newRow("odd factors") << QSize(37, 23) << QSize(1, 1) << QSize(10, 7) << 1e-3;
        QTest::newRow("rows that share no factor") << QSize(30, 127) << QSize(1, 1) << QSize(20, 75) << 1e-3;
        QTest::newRow("to a single pixel") << QSize(17, 11) << QSize(1, 1) << QSize(1, 1) << 1e-3;
        QTest::newRow("one row") << QSize(29, 1) << QSize(1, 1) << QSize(6, 1) << 1e-3;
        QTest::newRow("enlarged") << QSize(16, 12) << QSize(1, 1) << QSize(40, 30) << 0.05;
        QTest::newRow("wider, lower") << QSize(16, 24) << QSize(1, 1) << QSize(40, 10) << 0.05;
        QTest::newRow("4:2:0 chroma reduced") << QSize(84, 53) << QSize(2, 2) << QSize(40, 30) << 0.05;
        QTest::newRow("4:2:0 chroma, odd sizes") << QSize(37, 23) << QSize(2, 2) << QSize(25, 20) << 0.05;
        QTest::newRow("4:2:0 chroma enlarged") << QSize(32, 24) << QSize(2, 2) << QSize(50, 37) << 0.05;
        QTest::newRow("4:2:2 chroma") << QSize(64, 48) << QSize(2, 1) << QSize(50, 37) << 0.05;
        QTest::newRow("4:4:0 chroma") << QSize(64, 48) << QSize(1, 2) << QSize(50, 37) << 0.05;
        QTest::newRow("4:1:1 chroma") << QSize(64, 48) << QSize(4, 1) << QSize(50, 37) << 0.05;
    }

    void matchesTheReference()
    {
        QFETCH(QSize, natural);
        QFETCH(QSize, factor);
        QFETCH(QSize, target);
        QFETCH(double, tolerance);
        const QSize planeSize((natural.width() + factor.width() - 1) / factor.width(), (natural.height() + factor.height() - 1) / factor.height());
        const Plane plane = noise(planeSize, 7);
        for (const int rowsAtOnce : { 1, 8, 16 }) {
            const Plane out = resample(plane, natural, factor, target, rowsAtOnce);
            QCOMPARE(out.samples.size(), std::size_t(target.width()) * target.height());
            for (int y = 0; y < target.height(); ++y) {
                for (int x = 0; x < target.width(); ++x) {
                    const double expected = reference(plane, natural, factor, target, x, y);
                    if (std::abs(out.at(x, y) - expected) > tolerance)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) in blocks of %3: %4, not %5").arg(x).arg(y).arg(rowsAtOnce).arg(out.at(x, y)).arg(expected)));
                }
            }
        }
    }

    void finePatternTurnsGreyWithoutMoire()
    {
        // One-pixel stripes reduced by a non-integer factor must not alias.
        Plane stripes { QSize(1680, 1050), {} };
        for (int y = 0; y < 1050; ++y)
            for (int x = 0; x < 1680; ++x)
                stripes.samples.push_back((x + y) % 2 ? 255 : 0);
        const Plane out = resample(stripes, stripes.size, QSize(1, 1), QSize(800, 600), 16);
        const auto [lowest, highest] = std::minmax_element(out.samples.begin(), out.samples.end());
        QVERIFY2(*lowest >= 100 && *highest <= 155, qPrintable(QStringLiteral("grey from %1 to %2").arg(*lowest).arg(*highest)));
    }

    void packsPixels_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QRgb>("pixel");
        const int grey = int(PlaneColours::Grey), rgb = int(PlaneColours::Rgb), ycc = int(PlaneColours::YCbCr);
        QTest::newRow("grey") << grey << QList<float> { 99.4f, 0, 0 } << qRgb(99, 99, 99);
        QTest::newRow("grey rounds to the nearest level") << grey << QList<float> { 99.6f, 0, 0 } << qRgb(100, 100, 100);
        QTest::newRow("grey below black") << grey << QList<float> { -3.0f, 0, 0 } << qRgb(0, 0, 0);
        QTest::newRow("rgb") << rgb << QList<float> { 10.2f, 200.7f, 255.2f } << qRgb(10, 201, 255);
        QTest::newRow("rgb out of range") << rgb << QList<float> { 300.0f, -0.6f, 254.7f } << qRgb(255, 0, 255);
        QTest::newRow("mid grey") << ycc << QList<float> { 128, 128, 128 } << qRgb(128, 128, 128);
        QTest::newRow("white") << ycc << QList<float> { 255, 128, 128 } << qRgb(255, 255, 255);
        QTest::newRow("red") << ycc << QList<float> { 76.245f, 84.972f, 255.5f } << qRgb(255, 0, 0);
        QTest::newRow("green") << ycc << QList<float> { 149.685f, 43.528f, 21.235f } << qRgb(0, 255, 0);
        QTest::newRow("blue") << ycc << QList<float> { 29.07f, 255.5f, 107.265f } << qRgb(0, 0, 255);
        QTest::newRow("beyond red") << ycc << QList<float> { 255, 128, 255 } << qRgb(255, 164, 255);
    }

    void packsPixels()
    {
        // The same values in every pixel of rows of several widths, so that
        // both the four-at-a-time loop and the one for the rest are used,
        // each value the sum of one to four rows down: row t holds (t + 1)
        // times the value, with a weight of 1 / (taps * (t + 1)).
        QFETCH(int, colours);
        QFETCH(QList<float>, values);
        QFETCH(QRgb, pixel);
        for (const int taps : { 1, 2, 3, 4 }) {
            for (const int width : { 1, 4, 7, 13 }) {
                std::vector<float> rows[3][PlaneRow::kMaxTaps];
                PlaneRow planes[3];
                for (int c = 0; c < 3; ++c) {
                    planes[c].taps = taps;
                    for (int t = 0; t < taps; ++t) {
                        rows[c][t].assign(std::size_t(width), values[c] * float(t + 1));
                        planes[c].rows[t] = rows[c][t].data();
                        planes[c].weights[t] = 1.0f / float(taps * (t + 1));
                    }
                }
                std::vector<std::uint32_t> out(std::size_t(width), 0);
                PackRgb32(out.data(), width, PlaneColours(colours), planes);
                for (int x = 0; x < width; ++x)
                    QCOMPARE(QColor::fromRgb(out[std::size_t(x)]), QColor::fromRgb(pixel));
            }
        }
    }
};

QTEST_MAIN(ResamplerTest)
#include "resampler_test.moc"
