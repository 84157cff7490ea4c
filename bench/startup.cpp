// Start-up to the first frame: the card window of the program the bench is
// built with, and the floor any window of the toolkit costs, an empty
// top-level window of the card's size; the locked card's floor also has the
// card's caption and a password field. Each child prints the clock at its
// first frame and its resident memory then; the driver knows when it started
// the process.

#include "startup.h"

#include "children.h"
#include "measure.h"
#include "paintwatch.h"

#include "startcard.h"
#include "tapplication.h"
#include "unit1.h"

#ifdef FESTCARD_LOCKED
#include "cardcaption.h"
#include "tedit.h"
#endif

namespace {

void reportFrame()
{
    Report("frame_ns", double(MonotonicNs()));
    Report("rss_kib", double(ResidentKiB()));
}

} // namespace

int RunCard(const std::function<void()>& afterFirstFrame)
{
    if (!StartCard(kProgramName))
        return 1;
#ifdef FESTCARD_LOCKED
    // The locked card opens with its panes hidden: its first frame is the
    // window with an empty picture area.
    PaintWatch watch(Form1);
#else
    PaintWatch watch(Form1->Image8);
#endif
    watch.AfterFirstFrame(afterFirstFrame);
    Application->Run();
    return watch.Succeeded() ? 0 : 1;
}

int RunFirstFrameChild()
{
    return RunCard(reportFrame);
}

int RunFloorChild()
{
    RequireDerivedFormResource = true;
    Application->Initialize(kProgramName);
    TForm* window = nullptr;
    Application->CreateForm(window); // a TForm itself has no description: an empty window
    window->resize(810, 650);
#ifdef FESTCARD_LOCKED
    // Showing a text field fills Qt's font database, which the locked card
    // pays for as well.
    window->setWindowTitle(QString::fromUtf8(kCardCaption));
    auto* field = new TEdit(window);
    field->setEchoMode(QLineEdit::Password);
    field->setGeometry(648, 616, 151, 23);
#endif

    PaintWatch watch(window);
    watch.AfterFirstFrame(reportFrame);
    Application->Run();
    return watch.Succeeded() ? 0 : 1;
}
