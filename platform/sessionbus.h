#pragma once

#include <QString>

// Where no D-Bus session bus can be reached, says so to libdbus before Qt's
// accessibility bridge on X11 asks it for one. Otherwise libdbus starts
// `dbus-launch --autolaunch` to look for a bus, a process start on every
// launch, which cannot succeed where that program is not installed. A bus
// that is named, the per-user bus socket, or dbus-launch being there (it may
// find or start a bus for the display) leaves everything as it was, so that
// screen readers reach the card wherever a bus can exist.
void SkipUnreachableSessionBus();

// The rule itself, from this process's environment: DBUS_SESSION_BUS_ADDRESS,
// $XDG_RUNTIME_DIR/bus, and dbus-launch at installedDbusLaunch (where libdbus
// looks first) or on PATH.
bool SessionBusMayBeReachable(const QString& installedDbusLaunch = QStringLiteral("/usr/bin/dbus-launch"));
