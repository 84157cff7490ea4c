/*
 * Ends a Wayland process through _Exit, which skips destructors and stdio flushing, hence the
 * explicit fflush.
 */
#include "waylandend.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void EndBeforeWaylandTeardown()
{
    if (!OnWayland())
        return;
    std::fflush(nullptr);
    std::_Exit(0);
}
