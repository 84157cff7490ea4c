// Switching pictures with the slider: the change handler, then the repaint of
// the picture area, timed until the paint has been flushed. On the card with
// every picture seen once, on a fresh card for each picture's first showing,
// and on a stand-in card that smoothly scales the full decoded picture at
// every paint, as a card that did not prepare its pictures would.

#include "children.h"
#include "measure.h"
#include "paintwatch.h"
#include "startup.h"

#include "tapplication.h"
#include "tjpegimage.h"
#include "ttrackbar.h"
#include "unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QResource>

#include <array>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSteps = 1000;

using Panes = std::array<QWidget*, 8>;

// One step of the slider to position, in milliseconds: the value changes, the
// change handler runs, and the event loop runs the window's repaint, which
// paints the picture area and flushes it, as the program's own loop would.
// The pane of that position must have been painted whole, once.
double TimedStep(QSlider* slider, const Panes& panes, int position)
{
    constexpr int kMaxRounds = 100;
    QWidget* pane = panes.at(position - 1);
    PaintWatch watch(pane);
    QElapsedTimer timer;
    timer.start();
    slider->setValue(position);
    for (int round = 0; round < kMaxRounds && watch.FullPaints() == 0; ++round)
        QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents(); // anything the step left, untimed
    if (watch.FullPaints() != 1)
        throw std::runtime_error("a slider step did not paint its picture pane exactly once");
    return ms;
}

// From the start (slider at 1, picture 8 on show) shows every picture once,
// untimed, then times kSteps steps up and down the slider.
double SteadySwitchMs(QSlider* slider, const Panes& panes)
{
    for (int position : { 2, 3, 4, 5, 6, 7, 8, 1 })
        TimedStep(slider, panes, position);
    std::vector<double> samples;
    int position = 1, direction = 1;
    for (int i = 0; i < kSteps; ++i) {
        if (position + direction < 1 || position + direction > 8)
            direction = -direction;
        position += direction;
        samples.push_back(TimedStep(slider, panes, position));
    }
    return Median(samples);
}

Panes CardPanes()
{
    return { Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4,
             Form1->Image5, Form1->Image6, Form1->Image7, Form1->Image8 };
}

// A picture pane that keeps the full decoded picture and scales it smoothly
// into the pane at every paint.
class NaivePane : public QWidget {
public:
    NaivePane(QWidget* parent, QImage full)
        : QWidget(parent)
        , m_full(std::move(full))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_full);
    }

private:
    QImage m_full;
};

QImage FullPicture(int n)
{
    const QResource stream(QStringLiteral(":/pictures/%1.jpg").arg(n));
    const QByteArrayView bytes(reinterpret_cast<const char*>(stream.data()), stream.size());
    return TJpegImage::Decode(bytes, [](QSize natural) { return natural; });
}

} // namespace

int RunSwitchChild()
{
    return RunCard([] { Report("switch_ms", SteadySwitchMs(Form1->TrackBar1, CardPanes())); });
}

int RunSwitchFirstChild()
{
    // Picture 8 is on show from the start and the slider stands at 1.
    return RunCard([] {
        for (int position : { 2, 3, 4, 5, 6, 7, 1 })
            Report("switch_first_ms", TimedStep(Form1->TrackBar1, CardPanes(), position));
    });
}

int RunSwitchNaiveChild()
{
    Application->Initialize(kProgramName);

    // The card's layout in an empty window: eight stacked panes and the slider under them.
    TForm* window = nullptr;
    Application->CreateForm(window);
    window->resize(810, 650);
    Panes panes {};
    for (int n = 1; n <= 8; ++n) {
        panes[n - 1] = new NaivePane(window, FullPicture(n));
        panes[n - 1]->setGeometry(5, 5, 800, 600);
    }
    auto* slider = new TTrackBar(window);
    slider->setGeometry(10, 612, 158, 26);
    slider->setRange(1, 8);
    // The card's change handler.
    QObject::connect(slider, &TTrackBar::Change, slider, [&] {
        for (QWidget* pane : panes)
            pane->setVisible(false);
        panes.at(slider->Position() - 1)->setVisible(true);
    });

    PaintWatch watch(panes[7]);
    watch.AfterFirstFrame([&] { Report("switch_naive_ms", SteadySwitchMs(slider, panes)); });
    Application->Run();
    return watch.Succeeded() ? 0 : 1;
}
