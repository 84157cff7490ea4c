#pragma once

// A program linked with a static Qt (the portable programs) carries every Qt
// plugin it uses. Before its application object is made, this keeps it to
// those: Qt would otherwise load plugins from the folders it looks in, the
// program's own folder among them, so that a folder the card is started from
// (Downloads, say) could put code into it. And it has the xcb platform only:
// where QT_QPA_PLATFORM names another one alone, xcb is added after it, so
// that on Wayland the card still comes up, through XWayland. A program on a
// shared Qt is left as it is.
void KeepToCarriedPlugins();
