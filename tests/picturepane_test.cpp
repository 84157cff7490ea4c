// Where a picture pane puts its picture: at its natural size in the corner,
// centred, stretched over the pane, or scaled keeping its proportions. The
// card's panes stretch; the other placements are the pane's own settings.

#include "timage.h"

#include <QPalette>
#include <QTest>

class PicturePaneTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        // The picture is 128 x 96.
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("proportional");
        QTest::addColumn<bool>("center");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("natural size, in the corner") << QSize(200, 150) << false << false << false << QRect(0, 0, 128, 96);
        QTest::newRow("centred") << QSize(200, 150) << false << false << true << QRect(36, 27, 128, 96);
        QTest::newRow("stretched over the pane") << QSize(200, 150) << true << false << false << QRect(0, 0, 200, 150);
        QTest::newRow("proportional, pane larger: natural size") << QSize(256, 150) << false << true << false << QRect(0, 0, 128, 96);
        QTest::newRow("proportional, pane smaller: scaled down") << QSize(64, 64) << false << true << false << QRect(0, 0, 64, 48);
        QTest::newRow("proportional and centred") << QSize(64, 64) << false << true << true << QRect(0, 8, 64, 48);
        QTest::newRow("stretched proportionally") << QSize(300, 150) << true << true << false << QRect(0, 0, 200, 150);
        QTest::newRow("stretched proportionally, centred") << QSize(300, 150) << true << true << true << QRect(50, 0, 200, 150);
    }

    void placement()
    {
        QFETCH(QSize, pane);
        QFETCH(bool, stretch);
        QFETCH(bool, proportional);
        QFETCH(bool, center);
        QFETCH(QRect, expected);

        TImage image;
        image.resize(pane);
        image.setProperty("Stretch", stretch);
        image.setProperty("Proportional", proportional);
        image.setProperty("Center", center);
        image.SetPicture(QStringLiteral("TJpegImage :/placement/128x96.jpg"));
        image.Loaded();
        QVERIFY(image.HasPicture());
        QCOMPARE(image.DestRect(), expected);

        // What the pane shows: the picture inside that rectangle, the bare
        // background around it.
        const QImage shown = image.grab().toImage();
        const QColor background = image.palette().color(image.backgroundRole());
        for (int y = 0; y < pane.height(); ++y) {
            for (int x = 0; x < pane.width(); ++x) {
                const bool inside = expected.adjusted(1, 1, -1, -1).contains(x, y);
                const bool outside = !expected.adjusted(-1, -1, 1, 1).contains(x, y);
                if ((inside && shown.pixelColor(x, y) == background) || (outside && shown.pixelColor(x, y) != background))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) %3 the picture").arg(x).arg(y).arg(inside ? "inside" : "outside")));
            }
        }
    }
};

QTEST_MAIN(PicturePaneTest)
#include "picturepane_test.moc"
