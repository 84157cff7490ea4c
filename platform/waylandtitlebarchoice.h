#pragma once

// Which title bar Qt draws round the windows on Wayland. The toolkit's own
// (waylandtitlebar.cpp, key "festcard") offers only what a window offers; it
// is a plugin, installed where Qt looks for plugins, and Qt loads it when it
// is named. Qt's own ("bradient"), which it falls back to, offers
// maximising to every window.

// Names the toolkit's title bar to Qt where it is installed, unless the
// user has named one (QT_WAYLAND_DECORATION). Call once the application
// object exists and before the first window is shown; on other platforms it
// does nothing, and looks for no plugin.
void ChooseWaylandTitleBar();

// Whether the windows' title bars offer only what each window offers: not on
// Wayland with Qt's own title bar. A title bar the user named is taken to.
bool WaylandTitleBarFollowsOffers();
