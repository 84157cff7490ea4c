// Where a window's frame goes on screens of every size, and by how much its
// layout shrinks where the scaled window cannot fit: the rules as tables of
// frames and available areas.

#include "screenfit.h"

#include <QTest>

// Each test function runs once for every row of the function named after it with _data. The
// expected values are worked out by hand, so a change to a rule means recalculating the rows it
// touches.
class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void fit_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("place");
        // The card's frame under openbox (a border of 1, a title bar of 20).
        const QRect card(327, 185, 812, 671);
        QTest::newRow("1920 x 1080: stays") << card << QRect(0, 0, 1920, 1080) << QPoint(327, 185);
        QTest::newRow("exactly fits: stays") << card << QRect(327, 185, 812, 671) << QPoint(327, 185);
        // The bottom edge at 856 is below 768, so the frame moves up just far enough: 768 - 671 =
        // 97. The column is left alone because 1139 fits in 1366.
        QTest::newRow("1366 x 768: up to the bottom edge") << card << QRect(0, 0, 1366, 768) << QPoint(327, 97);
        QTest::newRow("1366 x 768 with a bottom panel of 26") << card << QRect(0, 0, 1366, 742) << QPoint(327, 71);
        // The area begins at 30 and is 738 high, so it still ends at 768 and the result equals
        // that without a panel.
        QTest::newRow("1366 x 768 with a top panel of 30") << card << QRect(0, 30, 1366, 738) << QPoint(327, 97);
        QTest::newRow("1280 x 720") << card << QRect(0, 0, 1280, 720) << QPoint(327, 49);
        // Both axes overflow and are corrected separately: 1024 - 812 = 212 and 768 - 671 = 97.
        QTest::newRow("1024 x 768: left and up") << card << QRect(0, 0, 1024, 768) << QPoint(212, 97);
        QTest::newRow("a left panel pushes it right") << QRect(10, 185, 812, 671) << QRect(64, 0, 1856, 1080) << QPoint(64, 185);
        QTest::newRow("a second screen to the right") << card << QRect(1920, 0, 1366, 768) << QPoint(1920, 97);
        // A frame larger than the area goes to its top-left corner, which keeps the title bar in
        // view and lets the right and bottom run over.
        QTest::newRow("800 x 600: top-left of the area") << card << QRect(0, 0, 800, 600) << QPoint(0, 0);
        QTest::newRow("800 x 600 below a top panel") << card << QRect(0, 24, 800, 576) << QPoint(0, 24);
        QTest::newRow("too low only: top, kept across") << card << QRect(0, 0, 1920, 600) << QPoint(327, 0);
        // Only the width of 812 exceeds 800. The height fits, with 856 within 1080, so the row is
        // kept.
        QTest::newRow("too wide only: left, kept down") << card << QRect(0, 0, 800, 1080) << QPoint(0, 185);
        // The scale factor divides the screen into logical pixels, 1920 / 1.5 = 1280 and 1080 /
        // 1.5 = 720, so this gives the same result as the 1280 x 720 row.
        QTest::newRow("QT_SCALE_FACTOR 1.5 on 1920 x 1080") << card << QRect(0, 0, 1280, 720) << QPoint(327, 49);
    }

    void fit()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        QCOMPARE(FitOnScreen(frame, available), place);
    }

    void scaleToFit_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("divider");
        // The card's client area, and the frame of its fixed border under Wine.
        const QSize card(810, 650);
        // Left, top, right, bottom: the frame adds 6 to the width and 25 to the height, so the
        // whole window takes 816 x 675.
        const QMargins frame(3, 22, 3, 3);
        QTest::newRow("fits: unchanged") << card << frame << QSize(1920, 1080) << 1 << 1;
        QTest::newRow("exactly fits: unchanged") << card << frame << QSize(816, 675) << 1 << 1;
        // The room left for the client is 674 - 25 = 649, which becomes the multiplier over the
        // full height of 650.
        QTest::newRow("a pixel too low") << card << frame << QSize(816, 674) << 649 << 650;
        // The available size is the screen in logical pixels, 1366 / 1.25 and 768 / 1.25 rounded.
        // The height leaves 614 - 25 = 589, while the width still fits.
        QTest::newRow("125 % on 1366 x 768") << card << frame << QSize(1093, 614) << 589 << 650;
        QTest::newRow("175 % on 1920 x 1080") << card << frame << QSize(1097, 617) << 592 << 650;
        QTest::newRow("too narrow: the width decides") << card << frame << QSize(700, 1000) << 694 << 810;
        // The width would allow 694/810, about 0.86, and the height 475/650, about 0.73. The
        // smaller ratio is used, since it satisfies both.
        QTest::newRow("too narrow and too low: the tighter decides") << card << frame << QSize(700, 500) << 475 << 650;
        QTest::newRow("scale factor 2 on 1920 x 1080, no frame") << card << QMargins() << QSize(960, 540) << 540 << 650;
        // What X11 window managers say they will draw, at scale factor 2 in
        // logical pixels, rounded up.
        QTest::newRow("scale factor 2 on 1920 x 1080 under openbox")
            << card << QMargins(1, 10, 1, 1) << QSize(960, 540) << 529 << 650;
        QTest::newRow("scale factor 2 on 1920 x 1080 under icewm, above its task bar")
            << card << QMargins(1, 11, 1, 1) << QSize(960, 527) << 515 << 650;
        QTest::newRow("scale factor 2 on 1920 x 1080 under metacity")
            << card << QMargins(3, 12, 3, 3) << QSize(960, 540) << 525 << 650;
        // The frame alone is larger than the area, 6 against 5 and 25 against 20, so no positive
        // size is left to scale to and the layout stays as it is.
        QTest::newRow("no room inside the frame: unchanged") << card << frame << QSize(5, 20) << 1 << 1;
    }

    void scaleToFit()
    {
        QFETCH(QSize, client);
        QFETCH(QMargins, frame);
        QFETCH(QSize, available);
        QFETCH(int, multiplier);
        QFETCH(int, divider);
        const LayoutScale scale = ScaleToFit(client, frame, available);
        // Multiplier and divider are compared separately, so the fraction must come back
        // unreduced: 592/650, not 296/325.
        QCOMPARE(scale.multiplier, multiplier);
        QCOMPARE(scale.divider, divider);
        // The scaled window fits.
        if (multiplier != divider) {
            QVERIFY(ScaledLength(client.width(), scale) + frame.left() + frame.right() <= available.width());
            QVERIFY(ScaledLength(client.height(), scale) + frame.top() + frame.bottom() <= available.height());
        }
    }

    void scaledLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("scaled");
        // 800 * 589 / 650 is 724.9, which rounds to 725.
        QTest::newRow("the pane's width at 589/650") << 800 << 589 << 650 << 725;
        QTest::newRow("the margin at 589/650") << 5 << 589 << 650 << 5;
        // Scaling the divider itself gives exactly the multiplier, so the client height fills the
        // room it was computed from.
        QTest::newRow("the client height at 589/650") << 650 << 589 << 650 << 589;
        QTest::newRow("a half rounds up") << 3 << 1 << 2 << 2;
        QTest::newRow("below a half rounds down") << 7 << 1 << 3 << 2;
        QTest::newRow("unscaled") << 612 << 1 << 1 << 612;
        QTest::newRow("zero") << 0 << 589 << 650 << 0;
    }

    void scaledLength()
    {
        QFETCH(int, length);
        QFETCH(int, multiplier);
        QFETCH(int, divider);
        QFETCH(int, scaled);
        QCOMPARE(ScaledLength(length, { multiplier, divider }), scaled);
    }
};

// No application object is created; the tests only calculate with sizes and rectangles.
QTEST_APPLESS_MAIN(ScreenFitTest)
#include "screenfit_test.moc"
