#pragma once

#include <QMargins>

class QWindow;

// The frame an X11 window manager will draw round window, asked for before
// the window is mapped (the EWMH frame extents request), in logical pixels,
// rounded up. window's native window must exist, with the hints that decide
// its decorations written. None where the window is not an X11 one, where no
// window manager runs or it does not take the request, and where its answer
// does not come within half a second.
QMargins RequestX11FrameExtents(QWindow* window);
