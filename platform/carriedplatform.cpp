/*
 * Edits QT_QPA_PLATFORM in the process environment, where Qt later reads it.
 */
#include "carriedplatform.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

void FallBackToCarriedPlatform()
{
#if defined(QT_STATIC) && defined(Q_OS_LINUX)
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    // Unset or empty stays so; "wayland" becomes "wayland;xcb", tried in that order.
    if (!platforms.isEmpty() && !platforms.split(';').contains("xcb"))
        qputenv("QT_QPA_PLATFORM", platforms + ";xcb");
#endif
}
