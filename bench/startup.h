#pragma once

#include <functional>

// Starts festcard-open with the program's own start-up (StartCard: the
// toolkit, the card window from its description), enters the event loop as
// its main() does, and calls afterFirstFrame once the
// first frame showing picture 8 has been painted and flushed. The program
// ends when it returns; it fails if afterFirstFrame throws.
int RunCard(const std::function<void()>& afterFirstFrame);

// The toolkit's name for the program, as festcard-open gives it.
inline constexpr const char* kProgramName = "festcard-open";
