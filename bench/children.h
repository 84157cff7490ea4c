#pragma once

// The measurements festcard-bench runs in fresh processes of itself, as
// "festcard-bench --child NAME". Each prints "name value" lines for the
// driver and returns the process's exit status.

int RunFirstFrameChild();  // startup.cpp
int RunFloorChild();       // startup.cpp
int RunSwitchChild();      // switching.cpp
int RunSwitchFirstChild(); // switching.cpp
int RunSwitchNaiveChild(); // switching.cpp
int RunRepaintChild();     // switching.cpp
int RunDecodeChild();      // decoding.cpp
int RunDecodeDpr2Child();  // decoding.cpp
