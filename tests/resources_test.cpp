// The committed pictures and icons: every property the card relies on, read
// from the files themselves.

#include "tjpegimage.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace {

// A file that cannot be opened reads as empty, and the callers notice: the byte count, the icon's
// minimum size or the list of picture numbers then fails to match.
QByteArray readResource(const QString& name)
{
    QFile file(QStringLiteral(FESTCARD_RESOURCES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// JPEG stores its numbers big-endian and ICO little-endian, hence both kinds of reader. None of
// them checks bounds, so the caller must know that the bytes at this offset exist.
quint16 be16(const QByteArray& data, qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); }
quint16 le16(const QByteArray& data, qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); }
quint32 le32(const QByteArray& data, qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); }

// What the header of a JPEG stream says, up to its first scan.
struct JpegHeader {
    QStringList segments; // APPn and COM segments, by what they hold
    // Stays 0 when no frame header comes before the first scan, which matches neither marker the
    // test accepts.
    int frameMarker = 0;  // SOFn
    int precision = 0;
    QSize size;
    int components = 0;
    int exifOrientation = 0;
};

// The Orientation tag of IFD0 in an Exif payload (after "Exif\0\0"); 0 if absent.
int exifOrientation(const QByteArray& tiff)
{
    // The first two bytes give the byte order of every number that follows: "II" is little-endian,
    // "MM" big-endian.
    const bool little = tiff.startsWith("II");
    auto u16 = [&](qsizetype at) { return little ? qFromLittleEndian<quint16>(tiff.constData() + at) : qFromBigEndian<quint16>(tiff.constData() + at); };
    auto u32 = [&](qsizetype at) { return little ? qFromLittleEndian<quint32>(tiff.constData() + at) : qFromBigEndian<quint32>(tiff.constData() + at); };
    // The size is tested first because u16(2) and the u32(4) below read within these eight bytes.
    if (tiff.size() < 8 || (!little && !tiff.startsWith("MM")) || u16(2) != 42)
        return 0;
    // The offset counts from the start of the TIFF data, which is why the caller strips the six
    // bytes of "Exif\0\0" before passing it in.
    const qsizetype ifd = u32(4);
    if (ifd + 2 > tiff.size())
        return 0;
    // Entries of 12 bytes follow a 2-byte count. The second condition stops at the last whole
    // entry even if the count promises more: with ifd at 8, entry 0 takes bytes 10 to 21 and needs
    // a size of at least 22.
    for (int i = 0, count = u16(ifd); i < count && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        // Tag 0x0112 must be a single 16-bit value (type 3, count 1). A value that small is stored
        // in the entry itself, at offset 8, and not elsewhere in the file.
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3 && u32(entry + 4) == 1)
            return u16(entry + 8);
    }
    return 0;
}

// Walks the segments from marker to marker by their lengths, without decoding anything. It skips
// the first two bytes unread, so the caller checks the start marker itself.
JpegHeader readJpegHeader(const QByteArray& stream)
{
    JpegHeader header;
    qsizetype at = 2;
    // Four bytes must remain for the marker and its length. A byte other than 0xFF where a marker
    // should begin also ends the walk.
    while (at + 4 <= stream.size() && uchar(stream[at]) == 0xFF) {
        const int marker = uchar(stream[at + 1]);
        const int length = be16(stream, at + 2);
        // The length counts its own two bytes but not the marker. A length of 16 therefore means
        // 14 bytes of payload from at + 4, and the next marker at at + 18.
        const QByteArray payload = stream.mid(at + 4, length - 2);
        // Start of scan: compressed data follows it that the segment length does not cover, so
        // stepping on by lengths ends here.
        if (marker == 0xDA)
            break;
        // QByteArrayLiteral keeps the zero byte inside the literal, so the terminator of the
        // identifier is compared too.
        if (marker == 0xE0 && payload.startsWith(QByteArrayLiteral("JFIF\0")))
            header.segments << "JFIF";
        else if (marker == 0xE1 && payload.startsWith(QByteArrayLiteral("Exif\0\0"))) {
            header.segments << "Exif";
            header.exifOrientation = exifOrientation(payload.mid(6));
        } else if (marker == 0xE1 && payload.startsWith(QByteArrayLiteral("http://ns.adobe.com/xap/1.0/\0")))
            header.segments << "XMP";
        else if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
            header.segments << QStringLiteral("marker %1").arg(marker, 2, 16);
        else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The condition leaves out 0xC4, 0xC8 and 0xCC because these lie in the same range but
            // do not start a frame.
            header.frameMarker = marker;
            header.precision = uchar(payload[0]);
            // The frame header holds the height before the width, at offsets 1 and 3 behind the
            // precision byte.
            header.size = QSize(be16(payload, 3), be16(payload, 1));
            header.components = uchar(payload[5]);
        }
        at += 2 + length;
    }
    return header;
}

} // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<int>("bytes");
        // One row per line of the manifest, which tools/make_pictures.py
        // makes the pictures from.
        const QList<QByteArray> lines = readResource(QStringLiteral("pictures.txt")).split('\n');
        // Collected in manifest order, so the comparison at the end fails for a missing, repeated
        // or swapped picture, and for a manifest that could not be read, which gives an empty
        // list.
        QList<int> numbers;
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty() || line.startsWith('#'))
                continue;
            // simplified() folds runs of spaces into one, so the manifest may align its columns.
            // The six fields are number, width, height, coding, segments joined by commas, and
            // size in bytes.
            const QList<QByteArray> fields = line.simplified().split(' ');
            QVERIFY2(fields.size() == 6 && (fields[3] == "baseline" || fields[3] == "progressive"), line.constData());
            const int number = fields[0].toInt();
            numbers << number;
            QTest::newRow(fields[0].constData()) << number << QSize(fields[1].toInt(), fields[2].toInt()) << (fields[3] == "progressive")
                                                 << QString::fromLatin1(fields[4]).split(u',') << fields[5].toInt();
        }
        // The card carries exactly pictures 1 to 8.
        QCOMPARE(numbers, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    }

    void pictures()
    {
        QFETCH(int, number);
        QFETCH(QSize, size);
        QFETCH(bool, progressive);
        QFETCH(QStringList, segments);
        QFETCH(int, bytes);

        const QByteArray stream = readResource(QStringLiteral("pictures/%1.jpg").arg(number));
        // An exact byte count catches a picture that was changed without its manifest line, or the
        // reverse.
        QCOMPARE(stream.size(), bytes);
        QVERIFY(stream.startsWith("\xFF\xD8"));
        QVERIFY(stream.endsWith("\xFF\xD9"));

        const JpegHeader header = readJpegHeader(stream);
        // The order counts as well. An unlisted kind of segment is reported as, for example,
        // "marker ed"; the space in it keeps it from matching any name in the manifest, whose
        // fields are split at spaces.
        QCOMPARE(header.segments, segments);
        // 0xC2 starts a progressive frame and 0xC0 a baseline one.
        QCOMPARE(header.frameMarker, progressive ? 0xC2 : 0xC0);
        QCOMPARE(header.precision, 8);
        QCOMPARE(header.components, 3);
        QCOMPARE(header.size, size);
        // A picture with Exif must carry orientation 1, upright, so that ignoring the tag shows it
        // the right way up. Without Exif the value stays 0.
        QCOMPARE(header.exifOrientation, segments.contains("Exif") ? 1 : 0);

        // libjpeg decodes the whole stream without an error or a warning
        // (the decoder turns a warning into an error).
        QImage pixels;
        try {
            // The callback is given the natural size and returns it unchanged, which asks for the
            // picture unreduced; the size check below relies on that.
            pixels = TJpegImage::Decode(stream, [](QSize natural) { return natural; });
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QCOMPARE(pixels.size(), size);
    }

    void icons_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("pngSizes");
        QTest::newRow("festcard-locked") << "icons/festcard-locked.ico" << QList<int> { 256, 128, 64, 48, 40, 32, 24, 20, 16 } << QList<int> { 256 };
        QTest::newRow("festcard-open") << "icons/festcard-open.ico" << QList<int> { 256, 128, 64, 48, 40, 32, 24, 20, 16 } << QList<int> { 256 };
    }

    void icons()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, pngSizes);

        const QByteArray ico = readResource(file);
        // The six bytes of the icon header are read next, and an unreadable file is empty.
        QVERIFY(ico.size() > 6);
        QCOMPARE(le16(ico, 0), 0);
        QCOMPARE(le16(ico, 2), 1); // an icon, not a cursor
        const int count = le16(ico, 4);

        QList<int> found;
        for (int i = 0; i < count; ++i) {
            // Directory entries of 16 bytes follow the 6-byte header, so entry 2 starts at 38.
            const qsizetype entry = 6 + 16 * i;
            // One byte cannot hold 256, so the format writes that size as 0. The height below is
            // read the same way and must equal the width.
            const int size = uchar(ico[entry]) ? uchar(ico[entry]) : 256;
            QCOMPARE(uchar(ico[entry + 1]) ? uchar(ico[entry + 1]) : 256, size);
            QCOMPARE(le16(ico, entry + 6), 32); // bits per pixel
            // The entry gives the length of its image at offset 8 and its position from the start
            // of the file at offset 12.
            const QByteArray image = ico.mid(le32(ico, entry + 12), le32(ico, entry + 8));
            found << size;

            if (image.startsWith("\x89PNG\r\n\x1a\n")) {
                QVERIFY2(pngSizes.contains(size), "a PNG entry where a BMP entry belongs");
                const QImage png = QImage::fromData(image, "PNG");
                QCOMPARE(png.size(), QSize(size, size));
                QVERIFY(png.hasAlphaChannel());
            } else {
                QVERIFY2(!pngSizes.contains(size), "a BMP entry where a PNG entry belongs");
                QCOMPARE(le32(image, 0), 40u); // BITMAPINFOHEADER
                QCOMPARE(int(le32(image, 4)), size);
                // The height in the bitmap header covers the colour rows and the mask rows
                // together: 32 for an icon of 16.
                QCOMPARE(int(le32(image, 8)), 2 * size); // colour and mask
                QCOMPARE(le16(image, 14), 32);
                // The alpha channel is used: transparent corners, an opaque inside.
                const qsizetype pixels = 40;
                bool transparent = false, opaque = false;
                // Alpha is the fourth byte of each pixel, so the first lies at 43. The end bound
                // stops before the mask: for size 16 at 40 + 1024.
                for (qsizetype p = pixels + 3; p < pixels + 4LL * size * size; p += 4) {
                    transparent |= uchar(image[p]) == 0;
                    opaque |= uchar(image[p]) == 255;
                }
                QVERIFY(transparent);
                QVERIFY(opaque);
            }
        }
        // Compares order and number too, so a missing, repeated or moved entry fails.
        QCOMPARE(found, sizes);
    }
};

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
