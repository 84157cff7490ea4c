#pragma once

class QWindow;

// Tells an X11 window manager what a fixed-size window offers
// (windowoffers.h). Qt's own Motif hints offer resizing to every framed
// window, whatever its flags say, and some window managers (icewm, fluxbox)
// then let a fixed-size window grow or be maximised; they are right for a
// window that can change its size, which keeps them. Call once the native
// window exists and before it is shown; Qt writes its own hints again only
// when the window flags change. Does nothing on other platforms.
void AdvertiseOffersToX11(QWindow* window);
