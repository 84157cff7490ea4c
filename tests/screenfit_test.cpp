// Where a window's frame goes on screens of every size: the rule as a table
// of frames and available areas.

#include "screenfit.h"

#include <QTest>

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
        QTest::newRow("1366 x 768: up to the bottom edge") << card << QRect(0, 0, 1366, 768) << QPoint(327, 97);
        QTest::newRow("1366 x 768 with a bottom panel of 26") << card << QRect(0, 0, 1366, 742) << QPoint(327, 71);
        QTest::newRow("1366 x 768 with a top panel of 30") << card << QRect(0, 30, 1366, 738) << QPoint(327, 97);
        QTest::newRow("1280 x 720") << card << QRect(0, 0, 1280, 720) << QPoint(327, 49);
        QTest::newRow("1024 x 768: left and up") << card << QRect(0, 0, 1024, 768) << QPoint(212, 97);
        QTest::newRow("a left panel pushes it right") << QRect(10, 185, 812, 671) << QRect(64, 0, 1856, 1080) << QPoint(64, 185);
        QTest::newRow("a second screen to the right") << card << QRect(1920, 0, 1366, 768) << QPoint(1920, 97);
        QTest::newRow("800 x 600: top-left of the area") << card << QRect(0, 0, 800, 600) << QPoint(0, 0);
        QTest::newRow("800 x 600 below a top panel") << card << QRect(0, 24, 800, 576) << QPoint(0, 24);
        QTest::newRow("too low only: top, kept across") << card << QRect(0, 0, 1920, 600) << QPoint(327, 0);
        QTest::newRow("too wide only: left, kept down") << card << QRect(0, 0, 800, 1080) << QPoint(0, 185);
        QTest::newRow("QT_SCALE_FACTOR 1.5 on 1920 x 1080") << card << QRect(0, 0, 1280, 720) << QPoint(327, 49);
    }

    void fit()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        QCOMPARE(FitOnScreen(frame, available), place);
    }
};

QTEST_APPLESS_MAIN(ScreenFitTest)
#include "screenfit_test.moc"
