// festcard-bench-unlock: one check of a typed text by the locked card's gate,
// as each change of the password field makes it. Run by festcard-bench; prints
// one "unlock_check_ms value" line per check.

#include "measure.h"

#include "unlockword.h"

#include <QElapsedTimer>

#include <cstdio>

int main()
{
    constexpr int kChecks = 10;
    const QString candidate = QStringLiteral("Сніжинка 7");
    for (int i = 0; i < kChecks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool matches = UnlockWord.Matches(candidate);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (matches) {
            std::fprintf(stderr, "festcard-bench-unlock: the candidate text unlocked the card\n");
            return 1;
        }
        Report("unlock_check_ms", ms);
    }
    return 0;
}
