// The locked card on a screen it does not fit at its scale, run with a small
// screen and a scale factor (QT_SCALE_FACTOR): the window scales down as one
// piece to the largest size that fits, every control keeps its place in the
// layout and its use, and the panes show their pictures decoded at their
// device size.

#include "cardtest.h"
#include "formloader.h"
#include "tjpegimage.h"
#include "unit1.h"

#include <QFile>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The designed bounds of the card's controls.
const QRect kPictureArea(5, 5, 800, 600);
const QRect kSlider(10, 612, 158, 26);
const QRect kField(648, 616, 151, 23);
const QPoint kCaption(592, 623);
const QSize kClient(810, 650);

// The mean difference of two pictures of one size, per colour channel (0 to 255).
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class DisplayScaleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    double factor = 1;

    // A designed length at the window's scale, to the pixel.
    void compareScaled(int shown, int designed, const char* what)
    {
        QVERIFY2(std::abs(shown - designed * factor) <= 1,
                 qPrintable(QStringLiteral("%1: %2, designed %3 at %4").arg(QLatin1String(what)).arg(shown).arg(designed).arg(factor)));
    }

    void compareScaled(const QRect& shown, const QRect& designed, const char* what)
    {
        compareScaled(shown.x(), designed.x(), what);
        compareScaled(shown.y(), designed.y(), what);
        compareScaled(shown.width(), designed.width(), what);
        compareScaled(shown.height(), designed.height(), what);
    }

private slots:
    void init()
    {
        form.reset(LoadForm<TForm1>());
        factor = double(form->height()) / kClient.height();
    }
    void cleanup() { form.reset(); }

    void scaledToTheLargestThatFits()
    {
        const QRect available = form->screen()->availableGeometry();
        QVERIFY2(kClient.height() > available.height(), "the screen must be too low for the card");
        // No frame on this platform: the client area reaches down the
        // screen, as far as whole device pixels go.
        QVERIFY(form->height() <= available.height());
        QVERIFY2(form->height() >= available.height() - 1, qPrintable(QString::number(form->height())));
        QVERIFY(form->width() <= available.width());
        compareScaled(form->width(), kClient.width(), "client width");
        QCOMPARE(form->minimumSize(), form->size());
        QCOMPARE(form->maximumSize(), form->size());
    }

    void layoutKept()
    {
        for (TImage* pane : form->findChildren<TImage*>())
            compareScaled(pane->geometry(), kPictureArea, "pane");
        compareScaled(form->TrackBar1->geometry(), kSlider, "slider");
        compareScaled(form->Edit1->geometry(), kField, "field");
        compareScaled(form->Label1->x(), kCaption.x(), "caption left");
        compareScaled(form->Label1->y(), kCaption.y(), "caption top");
        // The caption still holds its text, and the font shrank with the layout.
        QVERIFY(form->Label1->width() >= form->Label1->fontMetrics().horizontalAdvance(form->Label1->text()));
        QVERIFY(form->font().pointSizeF() < QApplication::font().pointSizeF());
    }

    void pictureDecodedAtItsDeviceSize()
    {
        form->show();
        form->Edit1->setText(QString::fromUtf8(FESTCARD_TEST_UNLOCK_WORD));
        QVERIFY(form->TrackBar1->isEnabled());
        form->TrackBar1->setValue(4);
        const QRect area = form->Image4->geometry();
        QImage shown = form->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        shown.setDevicePixelRatio(1);
        const QSize device = (QSizeF(area.size()) * form->devicePixelRatioF()).toSize();
        QCOMPARE(shown.size(), device);
        QFile file(QStringLiteral(":/pictures/4.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stream = file.readAll();
        const QImage sharp = TJpegImage::Decode(stream, [&](QSize) { return device; }).convertToFormat(QImage::Format_RGB32);
        // At a whole pixel ratio, exactly the picture decoded for the pane's
        // device size (the 200 % run).
        if (form->devicePixelRatioF() == std::floor(form->devicePixelRatioF())) {
            QCOMPARE(shown, sharp);
            return;
        }
        // At a fractional pixel ratio the pane's edges fall between device
        // pixels, and the grab blends them: near the picture, not equal.
        const double toSharp = meanDifference(shown, sharp);
        QVERIFY2(toSharp < 3, qPrintable(QString::number(toSharp)));
    }
};

QTEST_MAIN(DisplayScaleTest)
#include "display_scale_test.moc"
