#pragma once

#include <functional>

// Starts festcard-open the way its main() does (the toolkit, the card window
// from its description, the event loop) and calls afterFirstFrame once the
// first frame showing picture 8 has been painted and flushed. The program
// ends when it returns; it fails if afterFirstFrame throws.
int RunCard(const std::function<void()>& afterFirstFrame);

// The toolkit's name for the program, as festcard-open gives it.
inline constexpr const char* kProgramName = "festcard-open";
