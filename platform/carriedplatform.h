#pragma once

// A program linked with a static Qt (the portable programs) carries the one
// platform plugin it was linked with, xcb, and a static Qt loads no plugin
// from disk. Where QT_QPA_PLATFORM names other platforms only (as some
// Wayland desktops set it, to "wayland"), Qt would find none of them and end
// the program: before its application object is made, this adds xcb after
// them, so that on Wayland the card comes up through XWayland. A program on
// a shared Qt is left as it is.
void FallBackToCarriedPlatform();
