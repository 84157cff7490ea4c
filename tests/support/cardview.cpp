/*
 * Tells which picture a form shows from its rendered pixels. A grab of the picture area is first
 * checked for being plain background, then shrunk and compared with equally small copies of the
 * eight embedded pictures, and the nearest one wins if it is near enough. Separately, it asks the
 * widget style where a slider's thumb is drawn, so that tests can aim the mouse at it.
 */
#include "cardview.h"

#include "tjpegimage.h"
#include "ttrackbar.h"

#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <limits>

namespace {

// Keeps the 4:3 shape of the 800 × 600 area, so each thumbnail pixel blends a block of about 25 ×
// 25 pixels and fine rendering differences even out.
constexpr QSize kThumbnail(32, 24);

QImage thumbnail(const QImage& image)
{
    return image.scaled(kThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// The mean difference per colour channel, 0 to 255.
double difference(const QImage& a, const QImage& b)
{
    // Both images must have the same size, as b is read at a's coordinates.
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

const std::array<QImage, 8>& pictureThumbnails()
{
    // Built on the first call and kept, so the pictures are decoded once per run; picture n sits
    // at index n - 1.
    static const std::array<QImage, 8> thumbnails = [] {
        std::array<QImage, 8> result;
        for (int n = 1; n <= 8; ++n) {
            QFile file(QStringLiteral(":/pictures/%1.jpg").arg(n));
            file.open(QIODevice::ReadOnly);
            const QByteArray stream = file.readAll();
            result[n - 1] = thumbnail(TJpegImage::Decode(stream, [](QSize) { return QSize(800, 600); }));
        }
        return result;
    }();
    return thumbnails;
}

} // namespace

QImage PictureArea(QWidget* form)
{
    return form->grab(QRect(5, 5, 800, 600)).toImage().convertToFormat(QImage::Format_RGB32);
}

int ShownPicture(QWidget* form)
{
    const QImage area = PictureArea(form);
    const QRgb background = form->palette().color(QPalette::Window).rgb();
    // Samples every seventh pixel each way; the first one that differs from the background ends
    // both loops.
    bool bare = true;
    for (int y = 0; y < area.height() && bare; y += 7)
        for (int x = 0; x < area.width() && bare; x += 7)
            bare = area.pixel(x, y) == background;
    if (bare)
        return 0;

    const QImage shown = thumbnail(area);
    int best = -1;
    double bestDifference = std::numeric_limits<double>::max();
    for (int n = 1; n <= 8; ++n) {
        const double d = difference(shown, pictureThumbnails()[n - 1]);
        if (d < bestDifference) {
            best = n;
            bestDifference = d;
        }
    }
    // The nearest picture alone proves nothing, as some picture is always nearest. A mean of 3.9
    // per channel still counts as a match, 4.0 gives -1.
    return bestDifference < 4.0 ? best : -1;
}

QPoint ThumbCentre(TTrackBar* slider)
{
    QStyleOptionSlider option;
    // Fills in only what widgets have in common, such as rectangle and state; without the range
    // and position copied below, the style would place the handle for default values.
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}
