// The window icon's stored frames: every frame comes back as it was, pixel
// for pixel, and a store that is not made of whole frames gives no icon.

#include "iconframes.h"

#include <QPixmap>
#include <QTest>

#include <algorithm>

namespace {

// Makes a test picture in which all four channels, alpha included, vary with the position, so
// swapped axes, shifted rows or mixed-up channels would show. The seed sets frames apart: with
// seed 1 the corner pixel has red 1, green 1, blue 0 and alpha 1.
QImage frame(int side, int seed)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgba((x * 7 + seed) % 256, (y * 5 + seed) % 256, (x + y) % 256, (x * y + seed) % 256));
    return image;
}

} // namespace

// Sends frames through StoreIconFrames() and back through IconFromFrames(), then damages such
// stores by hand and expects a null icon for each.
class IconFramesTest : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryFrame()
    {
        // The sizes are out of order on purpose; they are sorted below because the order of
        // availableSizes() is not what is tested.
        const QList<QImage> frames { frame(48, 1), frame(16, 2), frame(32, 3) };
        const QIcon icon = IconFromFrames(StoreIconFrames(frames));
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize> { QSize(16, 16), QSize(32, 32), QSize(48, 48) }));
        // Held premultiplied, as any pixmap of an icon is.
        for (const QImage& expected : frames)
            QCOMPARE(icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void refusesBrokenStores_data()
    {
        const QByteArray whole = StoreIconFrames({ frame(16, 1), frame(24, 2) });
        QTest::addColumn<QByteArray>("stored");
        // The second frame has 24 × 24 × 4 = 2304 bytes of pixels, so the missing 100 all come
        // from them.
        QTest::newRow("a frame's pixels cut short") << whole.left(whole.size() - 100);
        // The first frame takes 8 bytes for its size and 16 × 16 × 4 = 1024 for its pixels.
        // Cutting at 1037 leaves 5 of the next frame's 8 size bytes.
        QTest::newRow("a frame's size cut short") << whole.left(8 + 16 * 16 * 4 + 5);
        // Overwriting the first four bytes makes one side of the frame zero.
        QTest::newRow("a frame of no pixels") << StoreIconFrames({ QImage(16, 16, QImage::Format_ARGB32) }).replace(0, 4, QByteArray(4, '\0'));
        QImage wide(2048, 1, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        // A good frame comes first, so one bad frame must refuse the whole store, not just itself.
        QTest::newRow("a frame wider than any icon") << StoreIconFrames({ frame(16, 1), wide });
    }

    void refusesBrokenStores()
    {
        QFETCH(QByteArray, stored);
        QVERIFY(IconFromFrames(stored).isNull());
    }
};

QTEST_MAIN(IconFramesTest)
#include "iconframes_test.moc"
