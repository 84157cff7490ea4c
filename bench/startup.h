#pragma once

#include <functional>

// Starts the card with the program's own start-up (StartCard: the toolkit,
// the card window from its description), enters the event loop as its main()
// does, and calls afterFirstFrame once the first frame (picture 8 on the open
// card, the empty picture area on the locked one) has been painted and
// flushed. The program ends when it returns; it fails if afterFirstFrame
// throws.
int RunCard(const std::function<void()>& afterFirstFrame);

// The toolkit's name for the program, as the card's own program gives it.
inline constexpr const char* kProgramName = FESTCARD_PROGRAM;
