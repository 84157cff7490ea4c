// Switching pictures with the slider: the card's own change handler, then the
// repaint of the picture area, timed until the paint has been flushed. On the
// card with every picture seen once, on a fresh card for each picture's first
// showing, on the card whose panes smoothly scale the full decoded picture at
// every paint, as a card that did not prepare its pictures would, and, as the
// floor of a step, the shown pane repainted with no change of pane.

#include "children.h"
#include "measure.h"
#include "paintwatch.h"
#include "startup.h"

#include "tjpegimage.h"
#include "unit1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSteps = 1000;

std::array<TImage*, 8> cardPanes()
{
    return { Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4,
             Form1->Image5, Form1->Image6, Form1->Image7, Form1->Image8 };
}

// How long, in milliseconds, from change() until pane has been painted whole
// by the event loop, which paints and flushes as the program's own loop
// would. It must have been painted exactly once.
double timedPaint(QWidget* pane, const std::function<void()>& change)
{
    constexpr int kMaxRounds = 100;
    PaintWatch watch(pane);
    QElapsedTimer timer;
    timer.start();
    change();
    for (int round = 0; round < kMaxRounds && watch.FullPaints() == 0; ++round)
        QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents(); // anything the step left, untimed
    if (watch.FullPaints() != 1)
        throw std::runtime_error("a timed paint did not paint its picture pane exactly once");
    return ms;
}

// Under a window manager the window is activated, and may be exposed again,
// a little after its first frame; a step timed before then would paint for
// that too. Asks for the activation (without a window manager the window
// takes the input focus itself), waits for it, then for every paint it
// brought to be over.
void settle()
{
    constexpr int kDeadlineMs = 5000;
    Form1->activateWindow();
    QDeadlineTimer deadline(kDeadlineMs);
    while (!Form1->isActiveWindow()) {
        if (deadline.hasExpired())
            throw std::runtime_error("the card window was not activated");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// One step of the slider to position: the value changes, the card's change
// handler runs, and the pane of that position is painted.
double timedStep(int position)
{
    return timedPaint(cardPanes().at(position - 1), [position] { Form1->TrackBar1->setValue(position); });
}

// From the start (slider at 1, picture 8 on show) shows every picture once,
// untimed, then times kSteps steps up and down the slider.
double steadySwitchMs()
{
    for (int position : { 2, 3, 4, 5, 6, 7, 8, 1 })
        timedStep(position);
    std::vector<double> samples;
    int position = 1, direction = 1;
    for (int i = 0; i < kSteps; ++i) {
        if (position + direction < 1 || position + direction > 8)
            direction = -direction;
        position += direction;
        samples.push_back(timedStep(position));
    }
    return Median(samples);
}

// Paints a pane by smoothly scaling its full decoded picture into it, in
// place of the pane's own paint.
class NaivePaint : public QObject {
public:
    NaivePaint(QWidget* pane, QImage full)
        : QObject(pane)
        , m_full(std::move(full))
    {
        pane->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* pane = static_cast<QWidget*>(watched);
        QPainter painter(pane);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pane->rect(), m_full);
        return true;
    }

private:
    QImage m_full;
};

QImage fullPicture(int n)
{
    const QResource stream(QStringLiteral(":/pictures/%1.jpg").arg(n));
    const QByteArrayView bytes(reinterpret_cast<const char*>(stream.data()), stream.size());
    return TJpegImage::Decode(bytes, [](QSize natural) { return natural; });
}

} // namespace

int RunSwitchChild()
{
    return RunCard([] {
        settle();
        Report("switch_ms", steadySwitchMs());
    });
}

int RunSwitchFirstChild()
{
    // Picture 8 is on show from the start and the slider stands at 1.
    return RunCard([] {
        settle();
        for (int position : { 2, 3, 4, 5, 6, 7, 1 })
            Report("switch_first_ms", timedStep(position));
    });
}

int RunSwitchNaiveChild()
{
    return RunCard([] {
        settle();
        const auto panes = cardPanes();
        for (int n = 1; n <= 8; ++n)
            new NaivePaint(panes[n - 1], fullPicture(n));
        Report("switch_naive_ms", steadySwitchMs());
    });
}

int RunRepaintChild()
{
    // Picture 8 on show, painted kSteps times over, as a step paints a pane.
    return RunCard([] {
        settle();
        QWidget* shown = Form1->Image8;
        std::vector<double> samples;
        for (int i = 0; i < kSteps; ++i)
            samples.push_back(timedPaint(shown, [shown] { shown->update(); }));
        Report("repaint_ms", Median(samples));
    });
}
