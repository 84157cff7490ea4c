#pragma once

#include <QPoint>
#include <QRect>

// Where a window's frame goes on a screen. It stays at its designed place
// when the whole frame fits in the screen's available area (the area panels
// leave free); otherwise it moves the least distance that makes it fit. Along
// a side where the area is shorter than the frame, the frame starts where the
// area starts, so that its title bar stays within reach.
QPoint FitOnScreen(const QRect& frame, const QRect& available);
