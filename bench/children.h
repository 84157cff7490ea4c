#pragma once

// The measurements festcard-bench runs in fresh processes of itself, as
// "festcard-bench --child NAME", or of festcard-bench-locked. Each prints
// "name value" lines for the driver and returns the process's exit status.

#include <map>
#include <string_view>

int RunFirstFrameChild();  // startup.cpp, for the card the program is built with
int RunFloorChild();       // startup.cpp, the same
int RunSwitchChild();      // switching.cpp
int RunSwitchFirstChild(); // switching.cpp
int RunSwitchNaiveChild(); // switching.cpp
int RunRepaintChild();     // switching.cpp
int RunDecodeChild();      // decoding.cpp
int RunDecodeDpr2Child();  // decoding.cpp

using Children = std::map<std::string_view, int (*)()>;

// For "PROGRAM --child NAME", runs child NAME and returns its status; for
// other arguments, or an error, says so on stderr and returns 2 or 1.
int RunChildOf(int argc, char** argv, const Children& children);
