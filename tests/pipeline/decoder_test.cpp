// What the decoder makes of streams of every sampling and colour space the
// card takes, compared with libjpeg's own decode at full size, averaged down
// to the output size in double precision.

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

struct Difference {
    double mean = 0;
    double largest = 0;
};

Difference compare(const QImage& decoded, const QImage& full, QSize target)
{
    Difference difference;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb pixel = decoded.pixel(x, y);
            for (const Channel channel : kChannels) {
                const double off = std::abs(channel(pixel) - AreaMean(full, target, x, y, channel));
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
        // rounding of libjpeg's steps, which the decoder does not take.
        QFETCH(QByteArray, stream);
        const QImage full = DecodeWithLibjpeg(stream);
        QCOMPARE(full.size(), kNatural);
        for (const QSize target : { QSize(64, 48), QSize(50, 37), QSize(23, 31) }) {
            const QImage decoded = TJpegImage::Decode(stream, [&](QSize natural) {
                return natural == kNatural ? target : QSize();
            });
            QCOMPARE(decoded.size(), target);
            QCOMPARE(decoded.format(), QImage::Format_RGB32);
            const Difference difference = compare(decoded, full, target);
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
        QFile file(QStringLiteral(FESTCARD_RESOURCES_DIR "/pictures/%1.jpg").arg(number));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stream = file.readAll();
        const QSize pane(800, 600);
        const Difference difference = compare(TJpegImage::Decode(stream, [&](QSize) { return pane; }), DecodeWithLibjpeg(stream), pane);
        QVERIFY2(difference.mean <= 0.5, qPrintable(QStringLiteral("mean %1, largest %2").arg(difference.mean).arg(difference.largest)));
    }
};

QTEST_MAIN(DecoderTest)
#include "decoder_test.moc"
