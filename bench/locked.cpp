// festcard-bench-locked: the locked card's start-up and its floor, and one
// check of a typed text by its gate, as each change of the password field
// makes it. Run by festcard-bench, as "festcard-bench-locked --child NAME":
// the two cards define the same window class and window description, so the
// locked one is measured by a program of its own.

#include "children.h"
#include "measure.h"

#include "unlockword.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace {

int runUnlockChild()
{
    constexpr int kChecks = 10;
    const QString candidate = QStringLiteral("Сніжинка 7");
    for (int i = 0; i < kChecks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool matches = UnlockWord.Matches(candidate);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (matches)
            throw std::runtime_error("the candidate text unlocked the card");
        Report("unlock_check_ms", ms);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunChildOf(argc, argv, {
                                      { "first-frame", RunFirstFrameChild },
                                      { "floor", RunFloorChild },
                                      { "unlock", runUnlockChild },
                                  });
}
