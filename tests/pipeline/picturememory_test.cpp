// The memory a decoded picture's pixels are written into: every pixel of it
// holds what was written, copies stay apart, and it holds no more resident
// memory than its pixels need, returned when the picture goes.

#include "picturememory.h"

#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// Resident memory, where the system tells it (Linux); -1 elsewhere.
long residentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kib;
}

QRgb pattern(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, (x ^ y) >> 4 & 0xFF);
}

void fill(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = pattern(x, y);
    }
}

bool holdsPattern(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != pattern(x, y))
                return false;
    }
    return true;
}

// Other allocations of the test itself may come and go meanwhile.
constexpr long kSlackKiB = 64;

// Below this the pixels come from the heap, which keeps what is freed.
constexpr long kMeasuredKiB = 1024;

} // namespace

class PictureMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void holdsItsPixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("one pixel") << QSize(1, 1);
        QTest::newRow("a small picture") << QSize(123, 45);
        QTest::newRow("the card's pane, just under a huge page") << QSize(800, 600);
        QTest::newRow("exactly one huge page") << QSize(512, 1024);
        QTest::newRow("over one huge page, odd rows") << QSize(1000, 999);
        QTest::newRow("the pane at device pixel ratio 2") << QSize(1600, 1200);
    }

    void holdsItsPixels()
    {
        QFETCH(QSize, size);
        const long pixelsKiB = (long(size.width()) * 4 * size.height() + 4095) / 4096 * 4;
        const bool measured = pixelsKiB >= kMeasuredKiB && residentKiB() >= 0;
        const long before = residentKiB();
        {
            QImage image = NewPictureImage(size);
            QVERIFY(!image.isNull());
            QCOMPARE(image.size(), size);
            QCOMPARE(image.format(), QImage::Format_RGB32);
            QCOMPARE(image.bytesPerLine(), qsizetype(size.width()) * 4);
            fill(image);
            QVERIFY(holdsPattern(image));

            if (measured) {
                const long grown = residentKiB() - before;
                QVERIFY2(grown <= pixelsKiB + kSlackKiB, qPrintable(QStringLiteral("%1 KiB resident for %2 KiB of pixels").arg(grown).arg(pixelsKiB)));
            }
        }
        if (measured)
            QVERIFY2(residentKiB() <= before + kSlackKiB, "the pixels' memory stays resident after the picture is gone");

        // A copy shares the pixels until either is written, then they part.
        // (Its own pixels come from the heap, so this is not measured.)
        QImage image = NewPictureImage(size);
        fill(image);
        QImage copy = image;
        copy.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(image.pixel(0, 0), pattern(0, 0));
        QCOMPARE(copy.pixel(0, 0), qRgb(1, 2, 3));
        QVERIFY(holdsPattern(image));
    }
};

QTEST_MAIN(PictureMemoryTest)
#include "picturememory_test.moc"
