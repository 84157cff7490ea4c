// What the decoder makes of streams of every sampling and colour space the
// card takes, compared with libjpeg's own decode averaged down to the output
// size in double precision: at the reduced size libjpeg's inverse DCT gives
// the picture, for the rounding of every step, and at full size, for how far
// the picture on screen is from the whole picture's area mean.

#include "areamean.h"
#include "jpegencoder.h"
#include "libjpegdecode.h"
#include "tjpegimage.h"

#include <QFile>
#include <QTest>

#include <cmath>

#include <jpeglib.h>

namespace {

constexpr QSize kNatural(64, 48);

using Channel = int (*)(QRgb);
const Channel kChannels[] = { qRed, qGreen, qBlue };

// Smooth colours well inside what RGB can show, with edges a block wide.
QRgb scenePixel(int x, int y)
{
    const int edge = (x / 8 + y / 8) % 2 ? 20 : -20;
    return qRgb(int(128 + 80 * std::sin(x / 6.0)) + edge, int(128 + 80 * std::sin(y / 5.0 + 1)), int(128 + 60 * std::sin((x - y) / 9.0)) - edge);
}

struct Encoding {
    J_COLOR_SPACE space = JCS_YCbCr;
    int lumaAcross = 2, lumaDown = 2; // sampling factors of the first component
    bool progressive = false;
};

QByteArray encode(const Encoding& encoding)
{
    const bool grey = encoding.space == JCS_GRAYSCALE;
    JpegEncoding settings;
    settings.size = kNatural;
    settings.input = grey ? JCS_GRAYSCALE : JCS_RGB;
    settings.components = grey ? 1 : 3;
    settings.stored = encoding.space;
    settings.lumaAcross = encoding.lumaAcross;
    settings.lumaDown = encoding.lumaDown;
    settings.progressive = encoding.progressive;
    settings.quality = 95;
    return EncodeJpeg(settings, [&](int y, JSAMPLE* row) {
        for (int x = 0; x < kNatural.width(); ++x) {
            const QRgb pixel = scenePixel(x, y);
            if (grey) {
                row[x] = JSAMPLE(qGray(pixel));
            } else {
                row[x * 3] = JSAMPLE(qRed(pixel));
                row[x * 3 + 1] = JSAMPLE(qGreen(pixel));
                row[x * 3 + 2] = JSAMPLE(qBlue(pixel));
            }
        }
    });
}

QByteArray cardPicture(int number)
{
    QFile file(QStringLiteral(FESTCARD_RESOURCES_DIR "/pictures/%1.jpg").arg(number));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read picture %d", number);
    return file.readAll();
}

// A card of one's own takes photos up to 1600 x 1200: picture n of the card,
// brought to that size and encoded as photos are prepared for it.
QByteArray largePhoto(int number)
{
    const QSize size(1600, 1200);
    const QImage pixels = DecodeWithLibjpeg(cardPicture(number)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    JpegEncoding settings;
    settings.size = size;
    settings.quality = 90;
    return EncodeJpeg(settings, [&](int y, JSAMPLE* row) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x * 3] = JSAMPLE(qRed(line[x]));
            row[x * 3 + 1] = JSAMPLE(qGreen(line[x]));
            row[x * 3 + 2] = JSAMPLE(qBlue(line[x]));
        }
    });
}

struct Difference {
    double mean = 0;
    double largest = 0;
};

// decoded against full reduced to target by its area mean, channel by
// channel; both of Format_RGB32.
Difference compare(const QImage& decoded, const QImage& full, QSize target)
{
    Difference difference;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            double mean[3] = {};
            ForAreaOf(full.size(), target, x, y, [&](int i, int j, double weight) {
                const QRgb pixel = reinterpret_cast<const QRgb*>(full.constScanLine(j))[i];
                for (int c = 0; c < 3; ++c)
                    mean[c] += kChannels[c](pixel) * weight;
            });
            const QRgb pixel = decoded.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const double off = std::abs(kChannels[c](pixel) - mean[c]);
                difference.mean += off;
                difference.largest = std::max(difference.largest, off);
            }
        }
    }
    difference.mean /= 3.0 * target.width() * target.height();
    return difference;
}

} // namespace

class DecoderTest : public QObject {
    Q_OBJECT

private slots:
    void matchesLibjpeg_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("4:2:0") << encode({});
        QTest::newRow("4:2:0 progressive") << encode({ .progressive = true });
        QTest::newRow("4:2:2") << encode({ .lumaAcross = 2, .lumaDown = 1 });
        QTest::newRow("4:4:0") << encode({ .lumaAcross = 1, .lumaDown = 2 });
        QTest::newRow("4:4:4") << encode({ .lumaAcross = 1, .lumaDown = 1 });
        QTest::newRow("4:1:1") << encode({ .lumaAcross = 4, .lumaDown = 1 });
        QTest::newRow("RGB") << encode({ .space = JCS_RGB, .lumaAcross = 1, .lumaDown = 1 });
        QTest::newRow("grey") << encode({ .space = JCS_GRAYSCALE, .lumaAcross = 1, .lumaDown = 1 });
    }

    void matchesLibjpeg()
    {
        // Colours that stay within RGB at full size: what is left is the
        // rounding of libjpeg's steps, which the decoder does not take. A
        // reduced picture comes from libjpeg's inverse DCT at the smallest of
        // 2/8 and 4/8 that covers the target on both sides, else at full
        // size, then is averaged down.
        QFETCH(QByteArray, stream);
        const struct {
            QSize target;
            int eighths;
        } reductions[] = {
            { QSize(64, 48), 8 },
            { QSize(50, 37), 8 },
            { QSize(23, 31), 8 }, // at 4/8, 32 x 24 is short of rows
            { QSize(32, 24), 4 },
            { QSize(24, 18), 4 }, // not 3/8, which libjpeg runs slowly
            { QSize(16, 12), 2 },
            { QSize(12, 10), 2 },
            { QSize(10, 9), 2 },
            { QSize(5, 4), 2 }, // not 1/8
        };
        QCOMPARE(DecodeWithLibjpeg(stream).size(), kNatural);
        for (const auto& [target, eighths] : reductions) {
            const QImage decoded = TJpegImage::Decode(stream, [&](QSize natural) {
                return natural == kNatural ? target : QSize();
            });
            QCOMPARE(decoded.size(), target);
            QCOMPARE(decoded.format(), QImage::Format_RGB32);
            const Difference difference = compare(decoded, DecodeWithLibjpegAt(stream, eighths), target);
            QVERIFY2(difference.mean <= 0.45 && difference.largest <= 1.5,
                qPrintable(QStringLiteral("%1 × %2: mean %3, largest %4").arg(target.width()).arg(target.height()).arg(difference.mean).arg(difference.largest)));
        }
    }

    void enlargesSmoothly()
    {
        // Twice the size: linear between pixel centres, so close to Qt's
        // smooth scaling of libjpeg's own decode.
        const QByteArray stream = encode({});
        const QImage full = DecodeWithLibjpeg(stream);
        const QImage decoded = TJpegImage::Decode(stream, [](QSize natural) { return natural * 2; });
        QCOMPARE(decoded.size(), kNatural * 2);
        const QImage smooth = full.scaled(kNatural * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                for (const Channel channel : kChannels)
                    sum += std::abs(channel(decoded.pixel(x, y)) - channel(smooth.pixel(x, y)));
        const double mean = sum / (3.0 * decoded.width() * decoded.height());
        QVERIFY2(mean <= 1.5, qPrintable(QStringLiteral("mean %1").arg(mean)));
    }

    void cardPicturesMatchLibjpeg_data()
    {
        QTest::addColumn<int>("number");
        for (int n = 1; n <= 8; ++n)
            QTest::newRow(qPrintable(QStringLiteral("picture %1").arg(n))) << n;
    }

    void cardPicturesMatchLibjpeg()
    {
        // The card's own pictures at the pane's size. Their brightest
        // colours leave RGB at full size, where averaging before the
        // conversion differs from averaging after it, so only the mean is
        // held to rounding.
        QFETCH(int, number);
        const QByteArray stream = cardPicture(number);
        const QSize pane(800, 600);
        const Difference difference = compare(TJpegImage::Decode(stream, [&](QSize) { return pane; }), DecodeWithLibjpeg(stream), pane);
        QVERIFY2(difference.mean <= 0.5, qPrintable(QStringLiteral("mean %1, largest %2").arg(difference.mean).arg(difference.largest)));
    }

    void picturesStayCloseToTheWhole_data()
    {
        // Reduced in the inverse DCT, a picture on screen is no longer the
        // exact area mean of the whole picture; this is how far it may be,
        // on average per channel, at device pixel ratios 1 and 2 (an 800 x
        // 600 pane of 800 x 600 or 1600 x 1200 pixels).
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<double>("bound");
        for (const int ratio : { 1, 2 }) {
            const QSize target = QSize(800, 600) * ratio;
            for (int n = 1; n <= 8; ++n)
                QTest::addRow("picture %d at ratio %d", n, ratio) << cardPicture(n) << target << 2.6;
            // Photos of a card of one's own: at ratio 1 halved in the DCT
            // alone, with nothing left for the area mean to do.
            for (const int n : { 4, 5, 7 })
                QTest::addRow("1600 x 1200 photo of picture %d at ratio %d", n, ratio) << largePhoto(n) << target << 1.0;
        }
    }

    void picturesStayCloseToTheWhole()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QSize, target);
        QFETCH(double, bound);
        const Difference difference = compare(TJpegImage::Decode(stream, [&](QSize) { return target; }), DecodeWithLibjpeg(stream), target);
        QVERIFY2(difference.mean <= bound, qPrintable(QStringLiteral("mean %1, largest %2").arg(difference.mean).arg(difference.largest)));
        qInfo("mean %.2f, largest %.0f", difference.mean, difference.largest);
    }
};

QTEST_MAIN(DecoderTest)
#include "decoder_test.moc"
