// Reducing and enlarging picture planes while their rows stream in, and
// turning the planes' values into pixels: small planes worked out by hand,
// reductions of noise against the mean of the area each output pixel covers,
// and the same output whatever number of rows arrives at a time.

#include "areamean.h"
#include "pixelpacking.h"
#include "planeresampler.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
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

QImage asImage(const Plane& plane)
{
    QImage image(plane.size, QImage::Format_Grayscale8);
    for (int y = 0; y < plane.size.height(); ++y)
        for (int x = 0; x < plane.size.width(); ++x)
            image.scanLine(y)[x] = uchar(plane.at(x, y));
    return image;
}

// The plane's size in samples when the full picture is natural and each sample spans factor pixels.
QSize planeSize(QSize natural, QSize factor)
{
    return QSize((natural.width() + factor.width() - 1) / factor.width(), (natural.height() + factor.height() - 1) / factor.height());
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
                if (next.taps == 0) { // the plane's own row
                    out.samples.push_back(next.samples[x]);
                    continue;
                }
                double value = 0;
                for (int t = 0; t < next.taps; ++t)
                    value += double(next.rows[t][x]) * next.weights[t];
                out.samples.push_back(std::ldexp(value, -(kPlaneValueBits + kDownWeightBits)));
            }
        }
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<double>)

class ResamplerTest : public QObject {
    Q_OBJECT

private slots:
    void workedOutByHand_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("factor");
        QTest::addColumn<std::vector<double>>("plane"); // row by row
        QTest::addColumn<QSize>("target");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::addColumn<double>("tolerance");
        // Weights of 14 bits across and 15 down: reductions by whole
        // halves and thirds within a thousandth of a level, everything else
        // within a few hundredths.
        QTest::newRow("same size") << QSize(3, 2) << QSize(1, 1) << std::vector<double> { 10, 20, 30, 40, 50, 60 }
                                   << QSize(3, 2) << std::vector<double> { 10, 20, 30, 40, 50, 60 } << 1e-3;
        // Each output pixel is the mean of a 2 x 2 square.
        QTest::newRow("halved") << QSize(4, 2) << QSize(1, 1) << std::vector<double> { 0, 10, 20, 30, 40, 50, 60, 70 }
                                << QSize(2, 1) << std::vector<double> { 25, 45 } << 1e-3;
        // Three to two: (0 + 30 / 2) / 1.5 and (30 / 2 + 90) / 1.5.
        QTest::newRow("three to two, half a pixel shared") << QSize(3, 1) << QSize(1, 1) << std::vector<double> { 0, 30, 90 }
                                                           << QSize(2, 1) << std::vector<double> { 10, 70 } << 1e-3;
        QTest::newRow("to a single pixel") << QSize(3, 2) << QSize(1, 1) << std::vector<double> { 0, 10, 20, 30, 40, 50 }
                                           << QSize(1, 1) << std::vector<double> { 25 } << 1e-3;
        // Centres at -0.25, 0.25, 0.75 and 1.25 of the input's pixels; the
        // edges repeat the outer pixels.
        QTest::newRow("enlarged twice") << QSize(2, 1) << QSize(1, 1) << std::vector<double> { 0, 100 }
                                        << QSize(4, 1) << std::vector<double> { 0, 25, 75, 100 } << 0.05;
        QTest::newRow("enlarged twice down") << QSize(1, 2) << QSize(1, 1) << std::vector<double> { 0, 100 }
                                             << QSize(1, 4) << std::vector<double> { 0, 25, 75, 100 } << 0.05;
        // libjpeg's smooth upsampling: 3/4 of a pixel's own sample and 1/4
        // of the nearer neighbour's, the edges their own.
        QTest::newRow("4:2:2 chroma at full size") << QSize(4, 1) << QSize(2, 1) << std::vector<double> { 0, 80 }
                                                   << QSize(4, 1) << std::vector<double> { 0, 20, 60, 80 } << 0.05;
        // At full size the rows are 0 20 60 80, 40 60 100 120, 120 140 180
        // 200 and 160 180 220 240; each output pixel is the mean of a square.
        QTest::newRow("4:2:0 chroma halved") << QSize(4, 4) << QSize(2, 2) << std::vector<double> { 0, 80, 160, 240 }
                                             << QSize(2, 2) << std::vector<double> { 30, 90, 150, 210 } << 0.05;
        // Other factors repeat each sample.
        QTest::newRow("4:1:1 chroma at full size") << QSize(8, 1) << QSize(4, 1) << std::vector<double> { 10, 90 }
                                                   << QSize(8, 1) << std::vector<double> { 10, 10, 10, 10, 90, 90, 90, 90 } << 0.05;
        QTest::newRow("4:1:1 chroma quartered") << QSize(8, 1) << QSize(4, 1) << std::vector<double> { 10, 90 }
                                                << QSize(2, 1) << std::vector<double> { 10, 90 } << 0.05;
    }

    void workedOutByHand()
    {
        QFETCH(QSize, natural);
        QFETCH(QSize, factor);
        QFETCH(std::vector<double>, plane);
        QFETCH(QSize, target);
        QFETCH(std::vector<double>, expected);
        QFETCH(double, tolerance);
        const Plane in { planeSize(natural, factor), plane };
        QCOMPARE(in.samples.size(), std::size_t(in.size.width()) * in.size.height());
        for (const int rowsAtOnce : { 1, 8 }) {
            const Plane out = resample(in, natural, factor, target, rowsAtOnce);
            QCOMPARE(out.samples.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (std::abs(out.samples[i] - expected[i]) > tolerance)
                    QFAIL(qPrintable(QStringLiteral("sample %1 in blocks of %2: %3, not %4").arg(i).arg(rowsAtOnce).arg(out.samples[i]).arg(expected[i])));
        }
    }

    void reducesToTheAreaMean_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("target");
        QTest::newRow("same size") << QSize(13, 9) << QSize(13, 9);
        QTest::newRow("halved") << QSize(40, 30) << QSize(20, 15);
        QTest::newRow("4:3 reduced") << QSize(64, 48) << QSize(50, 37);
        QTest::newRow("16:10 squeezed to 4:3") << QSize(84, 53) << QSize(40, 30);
        QTest::newRow("odd factors") << QSize(37, 23) << QSize(10, 7);
        QTest::newRow("rows that share no factor") << QSize(30, 127) << QSize(20, 75);
        QTest::newRow("to a single pixel") << QSize(17, 11) << QSize(1, 1);
        QTest::newRow("one row") << QSize(29, 1) << QSize(6, 1);
    }

    void reducesToTheAreaMean()
    {
        // A plane at full size, reduced: the mean of each output's area, to
        // the rounding of 14-bit weights across and 15-bit weights down.
        QFETCH(QSize, natural);
        QFETCH(QSize, target);
        const Plane plane = noise(natural, 7);
        const QImage image = asImage(plane);
        for (const int rowsAtOnce : { 1, 8, 16 }) {
            const Plane out = resample(plane, natural, QSize(1, 1), target, rowsAtOnce);
            QCOMPARE(out.samples.size(), std::size_t(target.width()) * target.height());
            for (int y = 0; y < target.height(); ++y) {
                for (int x = 0; x < target.width(); ++x) {
                    const double expected = AreaMean(image, target, x, y, qRed);
                    if (std::abs(out.at(x, y) - expected) > 0.02)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) in blocks of %3: %4, not %5").arg(x).arg(y).arg(rowsAtOnce).arg(out.at(x, y)).arg(expected)));
                }
            }
        }
    }

    void sameOutputWhateverRowsArriveAtOnce_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("factor");
        QTest::addColumn<QSize>("target");
        QTest::newRow("enlarged") << QSize(16, 12) << QSize(1, 1) << QSize(40, 30);
        QTest::newRow("wider, lower") << QSize(16, 24) << QSize(1, 1) << QSize(40, 10);
        QTest::newRow("4:2:0 chroma reduced") << QSize(84, 53) << QSize(2, 2) << QSize(40, 30);
        QTest::newRow("4:2:0 chroma, odd sizes") << QSize(37, 23) << QSize(2, 2) << QSize(25, 20);
        QTest::newRow("4:2:0 chroma enlarged") << QSize(32, 24) << QSize(2, 2) << QSize(50, 37);
        QTest::newRow("4:2:2 chroma") << QSize(64, 48) << QSize(2, 1) << QSize(50, 37);
        QTest::newRow("4:4:0 chroma") << QSize(64, 48) << QSize(1, 2) << QSize(50, 37);
        QTest::newRow("4:1:1 chroma") << QSize(64, 48) << QSize(4, 1) << QSize(50, 37);
    }

    void sameOutputWhateverRowsArriveAtOnce()
    {
        // What each output is made of is checked by hand above and, for
        // whole pictures of every sampling, against libjpeg's own decode in
        // decoder_test; here the rows arriving one, eight or sixteen at a
        // time, as libjpeg hands them over, must not change it.
        QFETCH(QSize, natural);
        QFETCH(QSize, factor);
        QFETCH(QSize, target);
        const Plane plane = noise(planeSize(natural, factor), 7);
        const Plane oneByOne = resample(plane, natural, factor, target, 1);
        QCOMPARE(oneByOne.samples.size(), std::size_t(target.width()) * target.height());
        for (const int rowsAtOnce : { 8, 16 })
            QCOMPARE(resample(plane, natural, factor, target, rowsAtOnce).samples, oneByOne.samples);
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
        QTest::newRow("grey black") << grey << QList<float> { 0, 0, 0 } << qRgb(0, 0, 0);
        QTest::newRow("grey rounding up to 256 stays white") << grey << QList<float> { 255.9f, 0, 0 } << qRgb(255, 255, 255);
        QTest::newRow("rgb") << rgb << QList<float> { 10.2f, 200.7f, 255.2f } << qRgb(10, 201, 255);
        QTest::newRow("rgb at the ends") << rgb << QList<float> { 255.9f, 0.4f, 254.7f } << qRgb(255, 0, 255);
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
        // both the eight-at-a-time loop and the one for the rest are used,
        // each value the sum of one to four rows down: every row holds it,
        // and the weights share the whole.
        QFETCH(int, colours);
        QFETCH(QList<float>, values);
        QFETCH(QRgb, pixel);
        for (const int taps : { 1, 2, 3, 4 }) {
            for (const int width : { 1, 8, 11, 21 }) {
                std::vector<std::uint16_t> rows[3];
                PlaneRow planes[3];
                for (int c = 0; c < 3; ++c) {
                    rows[c].assign(std::size_t(width), std::uint16_t(std::lround(std::ldexp(values[c], kPlaneValueBits))));
                    planes[c].taps = taps;
                    for (int t = 0; t < taps; ++t) {
                        planes[c].rows[t] = rows[c].data();
                        planes[c].weights[t] = std::uint16_t(((1 << kDownWeightBits) + t) / taps);
                    }
                }
                std::vector<std::uint32_t> out(std::size_t(width), 0);
                PackRgb32(out.data(), width, PlaneColours(colours), planes);
                for (int x = 0; x < width; ++x)
                    QCOMPARE(QColor::fromRgb(out[std::size_t(x)]), QColor::fromRgb(pixel));
            }
        }
    }

    void packsPlanesAtTheOutputSizeAsOneFullRow()
    {
        // A plane's own row of samples (no taps) makes the same pixels as
        // one row of the same levels at full weight, alone, beside planes
        // still to be summed, and where the two colour planes differ.
        QRandomGenerator random(7);
        const int width = 37;
        std::vector<std::uint8_t> samples[3];
        std::vector<std::uint16_t> values[3];
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < width; ++x) {
                samples[c].push_back(std::uint8_t(random.bounded(256)));
                values[c].push_back(std::uint16_t(samples[c].back() << kPlaneValueBits));
            }
        }
        const auto planesOf = [&](std::array<bool, 3> own) {
            std::array<PlaneRow, 3> planes;
            for (int c = 0; c < 3; ++c) {
                if (own[c]) {
                    planes[c].samples = samples[c].data();
                } else {
                    planes[c].taps = 1;
                    planes[c].rows[0] = values[c].data();
                    planes[c].weights[0] = 1 << kDownWeightBits;
                }
            }
            return planes;
        };
        for (const PlaneColours colours : { PlaneColours::Grey, PlaneColours::Rgb, PlaneColours::YCbCr }) {
            std::vector<std::uint32_t> expected(samples[0].size()), out(samples[0].size());
            PackRgb32(expected.data(), width, colours, planesOf({ false, false, false }).data());
            for (const std::array<bool, 3> own : { std::array { true, true, true }, std::array { true, false, false },
                     std::array { false, true, true }, std::array { false, true, false }, std::array { true, false, true } }) {
                std::fill(out.begin(), out.end(), 0);
                PackRgb32(out.data(), width, colours, planesOf(own).data());
                QCOMPARE(out, expected);
            }
        }
    }
};

QTEST_MAIN(ResamplerTest)
#include "resampler_test.moc"
