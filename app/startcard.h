#pragma once

// The card's start-up, up to its event loop: the toolkit, then the one card
// window Form1 built from its window description. Returns false, having told
// why on stderr, when either fails. Both programs run it, and so does
// festcard-bench, which measures it.
bool StartCard(const char* programName);
