// Picture streams that cannot be decoded: the decoder refuses each kind
// cleanly, with a reason, and takes what stays within its limits.

#include "einvalidgraphic.h"
#include "jpegencoder.h"
#include "tjpegimage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

#include <jpeglib.h>

namespace {

QByteArray picture(int number)
{
    QFile file(QStringLiteral(FESTCARD_RESOURCES_DIR "/pictures/%1.jpg").arg(number));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The offset of the first SOFn segment's payload.
qsizetype framePayload(const QByteArray& stream)
{
    qsizetype at = 2;
    while (at + 4 < stream.size()) {
        const uchar marker = uchar(stream[at + 1]);
        if (marker == 0xC0 || marker == 0xC2)
            return at + 4;
        at += 2 + (uchar(stream[at + 2]) << 8 | uchar(stream[at + 3]));
    }
    return -1;
}

QByteArray withFrame(QByteArray stream, int precision, int width, int height)
{
    const qsizetype frame = framePayload(stream);
    stream[frame] = char(precision);
    stream[frame + 1] = char(height >> 8);
    stream[frame + 2] = char(height);
    stream[frame + 3] = char(width >> 8);
    stream[frame + 4] = char(width);
    return stream;
}

// A small flat grey picture encoded by libjpeg, in the given colour space and scans.
QByteArray encode(J_COLOR_SPACE space, int components, const std::vector<jpeg_scan_info>& scans = {})
{
    JpegEncoding encoding;
    encoding.input = space;
    encoding.components = components;
    encoding.scans = scans;
    return EncodeJpeg(encoding, [&](int, JSAMPLE* row) { std::fill(row, row + 64 * components, JSAMPLE(128)); });
}

// A valid progressive stream with one scan for every AC coefficient of every
// component: 190 scans in all.
QByteArray manyScans()
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({ 3, { 0, 1, 2, 0 }, 0, 0, 0, 0 });
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k)
            scans.push_back({ 1, { component, 0, 0, 0 }, k, k, 0, 0 });
    return encode(JCS_RGB, 3, scans);
}

QByteArray garbage()
{
    QRandomGenerator random(42);
    QByteArray bytes(4096, '\0');
    for (char& byte : bytes)
        byte = char(random.generate());
    return bytes;
}

QByteArray corruptScan()
{
    // Scribble over the middle of the entropy-coded data of picture 2.
    QByteArray stream = picture(2);
    for (qsizetype i = stream.size() / 2; i < stream.size() / 2 + 64; ++i)
        stream[i] = char(0xD3);
    return stream;
}

} // namespace

class BrokenStreamsTest : public QObject {
    Q_OBJECT

private slots:
    void decoderRefuses_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "Empty input";
        QTest::newRow("garbage") << garbage() << "Not a JPEG file";
        QTest::newRow("truncated mid-scan") << picture(2).left(30000) << "Premature end";
        QTest::newRow("corrupt data in the scan") << corruptScan() << "Corrupt JPEG data";
        QTest::newRow("absurd dimensions") << withFrame(picture(1), 8, 65500, 65500) << "too large";
        QTest::newRow("wide but short") << withFrame(picture(1), 8, 60000, 8) << "too large";
        QTest::newRow("too many progressive scans") << manyScans() << "too many scans";
        QTest::newRow("CMYK") << encode(JCS_CMYK, 4) << "Unsupported color conversion";
        QTest::newRow("12 bits per sample") << withFrame(picture(1), 12, 1024, 768) << "precision 12";
    }

    void decoderRefuses()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        try {
            TJpegImage::Decode(stream, [](QSize) { return QSize(800, 600); });
            QFAIL("a broken stream was decoded");
        } catch (const EInvalidGraphic& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
        }
    }

    void decoderTakesWhatIsWithinTheLimits()
    {
        // A progressive picture of four scans and a greyscale one are fine.
        const std::vector<jpeg_scan_info> scans {
            { 3, { 0, 1, 2, 0 }, 0, 0, 0, 0 },
            { 1, { 0, 0, 0, 0 }, 1, 63, 0, 0 },
            { 1, { 1, 0, 0, 0 }, 1, 63, 0, 0 },
            { 1, { 2, 0, 0, 0 }, 1, 63, 0, 0 },
        };
        QCOMPARE(TJpegImage::Decode(encode(JCS_RGB, 3, scans), [](QSize n) { return n; }).size(), QSize(64, 48));
        QCOMPARE(TJpegImage::Decode(encode(JCS_GRAYSCALE, 1), [](QSize n) { return n; }).size(), QSize(64, 48));
    }
};

QTEST_MAIN(BrokenStreamsTest)
#include "broken_streams_test.moc"
