/*
 * Judges from the environment and the file system alone whether a session bus could be found, and
 * changes the address only for this process and its children.
 */
#include "sessionbus.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

bool SessionBusMayBeReachable(const QString& installedDbusLaunch)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Only the path's existence is tested; nothing connects to it.
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return true;
    return QFileInfo(installedDbusLaunch).isExecutable() || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

void SkipUnreachableSessionBus()
{
#ifdef Q_OS_LINUX
    // An address of no known transport: connecting fails at once.
    if (!SessionBusMayBeReachable())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}
