#pragma once

class QWindow;

// What a window's frame lets the user do with it, from the window's flags
// and its size limits. The title bar the toolkit draws on Wayland and the
// hints it gives X11 window managers both follow this, so that a window
// fixed in size offers neither resizing nor maximising wherever it runs.
struct WindowOffers {
    bool resize = false;
    bool maximize = false;
    bool minimize = false;
    bool close = false;
};

WindowOffers OffersOf(const QWindow& window);
