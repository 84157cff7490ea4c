// Area averaging while rows stream in: compared with a plain reference that
// averages each output pixel's input area in double precision.

#include "arearesampler.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Runs one complete pass in the order the streaming interface is driven in: Start with both sizes,
// each input row once from top to bottom, then Take for the finished image.
QImage reduce(const QImage& input, QSize target)
{
    AreaResampler resampler;
    resampler.Start(input.size(), target);
    for (int y = 0; y < input.height(); ++y)
        resampler.AddRow(input.constScanLine(y));
    return resampler.Take();
}

// The mean of one channel over the input area output pixel (x, y) covers.
double reference(const QImage& input, QSize target, int x, int y, int (*channel)(QRgb))
{
    // Input pixels per output pixel, usually fractional. At 37 to 10 columns sx is 3.7, so output
    // column 1 covers 3.7 to 7.4 and takes input columns 3 to 7 with weights 0.3, 1, 1, 1 and 0.4.
    const double sx = double(input.width()) / target.width(), sy = double(input.height()) / target.height();
    double sum = 0;
    // The std::min guards against rounding: if (y + 1) * sy lands just above the height, ceil
    // would name a row past the image.
    for (int j = int(y * sy); j < std::min(input.height(), int(std::ceil((y + 1) * sy))); ++j) {
        const double wy = std::min(j + 1.0, (y + 1) * sy) - std::max(double(j), y * sy);
        for (int i = int(x * sx); i < std::min(input.width(), int(std::ceil((x + 1) * sx))); ++i) {
            const double wx = std::min(i + 1.0, (x + 1) * sx) - std::max(double(i), x * sx);
            sum += channel(input.pixel(i, j)) * wx * wy;
        }
    }
    // The weights add up to sx * sy, the area covered, so this division turns the weighted sum
    // into a mean.
    return sum / (sx * sy);
}

// The same seed gives the same pixels on every run, so a failure can be repeated.
QImage noise(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    return image;
}

} // namespace

class ResamplerTest : public QObject {
    Q_OBJECT

private slots:
    void matchesTheReference_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("target");
        QTest::newRow("same size") << QSize(13, 9) << QSize(13, 9);
        QTest::newRow("halved") << QSize(40, 30) << QSize(20, 15);
        QTest::newRow("4:3 reduced") << QSize(64, 48) << QSize(50, 37);
        // The factors differ by axis here, 2.1 across and about 1.77 down, so mixing up the axes
        // would show.
        QTest::newRow("16:10 squeezed to 4:3") << QSize(84, 53) << QSize(40, 30);
        QTest::newRow("odd factors") << QSize(37, 23) << QSize(10, 7);
        QTest::newRow("to a single pixel") << QSize(17, 11) << QSize(1, 1);
        QTest::newRow("one row") << QSize(29, 1) << QSize(6, 1);
    }

    void matchesTheReference()
    {
        QFETCH(QSize, natural);
        QFETCH(QSize, target);
        const QImage input = noise(natural, 7);
        const QImage output = reduce(input, target);
        QCOMPARE(output.size(), target);
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QRgb p = output.pixel(x, y);
                // Rounding a mean to a whole channel value is off by up to 0.5; the other 0.01
                // leaves room for small arithmetic error.
                QVERIFY(std::abs(qRed(p) - reference(input, target, x, y, qRed)) <= 0.51);
                QVERIFY(std::abs(qGreen(p) - reference(input, target, x, y, qGreen)) <= 0.51);
                QVERIFY(std::abs(qBlue(p) - reference(input, target, x, y, qBlue)) <= 0.51);
                QCOMPARE(qAlpha(p), 255);
            }
        }
    }

    void finePatternTurnsGreyWithoutMoire()
    {
        // One-pixel stripes reduced by a non-integer factor must not alias.
        QImage stripes(1680, 1050, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
        // The factors are 2.1 across and 1.75 down. Black and white cancel over each two pixels,
        // so only 0.1 by 0.25 of the 3.675 pixels covered can tip the mean, less than one grey
        // level from 127.5. Picking single pixels would give 0 and 255 instead.
        const QImage output = reduce(stripes, QSize(800, 600));
        int lowest = 255, highest = 0;
        for (int y = 0; y < output.height(); ++y) {
            for (int x = 0; x < output.width(); ++x) {
                lowest = std::min(lowest, qGray(output.pixel(x, y)));
                highest = std::max(highest, qGray(output.pixel(x, y)));
            }
        }
        QVERIFY2(lowest >= 100 && highest <= 155, qPrintable(QStringLiteral("grey from %1 to %2").arg(lowest).arg(highest)));
    }
};

QTEST_MAIN(ResamplerTest)
#include "resampler_test.moc"
