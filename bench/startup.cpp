// Start-up to the first frame: festcard-open's card window, and the floor any
// window of the toolkit costs, an empty top-level window of the card's size.
// Each child prints the clock at its first frame and its resident memory
// then; the driver knows when it started the process.

#include "startup.h"

#include "children.h"
#include "measure.h"
#include "paintwatch.h"

#include "startcard.h"
#include "tapplication.h"
#include "unit1.h"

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
    PaintWatch watch(Form1->Image8);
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

    PaintWatch watch(window);
    watch.AfterFirstFrame(reportFrame);
    Application->Run();
    return watch.Succeeded() ? 0 : 1;
}
