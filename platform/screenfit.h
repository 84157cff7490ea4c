#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame goes on a screen. It stays at its designed place
// when the whole frame fits in the screen's available area (the area panels
// leave free); otherwise it moves the least distance that makes it fit. Along
// a side where the area is shorter than the frame, the frame starts where the
// area starts, so that its title bar stays within reach.
QPoint FitOnScreen(const QRect& frame, const QRect& available);

// The factor, multiplier over divider, by which a window's layout is scaled
// so that its whole frame fits in the available area, the same across and
// down: 1 (1 over 1) where it fits as it is, else the largest that makes it
// fit. Only the client area scales; the frame is the system's. A frame that
// leaves no room at all is left as it is.
struct LayoutScale {
    int multiplier = 1;
    int divider = 1;
    bool operator==(const LayoutScale&) const = default;
};
LayoutScale ScaleToFit(QSize client, const QMargins& frame, QSize available);

// A length scaled by multiplier over divider, rounded to the nearest pixel
// (half a pixel up), as Windows' MulDiv and the platform's form scaling
// round.
int ScaledLength(int length, const LayoutScale& scale);
