/*
 * Narrows Qt's plugin search and platform choice through process-wide settings.
 */
#include "carriedplugins.h"

#include <QCoreApplication>
#include <QStringList>

void KeepToCarriedPlugins()
{
#ifdef QT_STATIC
    QCoreApplication::setLibraryPaths({});
#if defined(Q_OS_LINUX)
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    // Whole entries are compared: "wayland;xcb" stays, "wayland" gains xcb last.
    if (!platforms.isEmpty() && !platforms.split(';').contains("xcb"))
        qputenv("QT_QPA_PLATFORM", platforms + ";xcb");
#endif
#endif
}
