/*
 * Builds AT-SPI object signals by hand and sends them on the D-Bus connection that Qt's bridge
 * registers under its own name. The two event functions only choose the member, detail and value;
 * send() does the addressing and packing for both. Without FESTCARD_ATSPI the same functions
 * compile to no-ops and Connected() is false, so callers need no conditionals.
 */
#include "atspievents.h"

#include <QAccessible>

#ifdef FESTCARD_ATSPI
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// How Qt's bridge names its connection and the objects it serves.
const QString bridgeConnection = QStringLiteral("a11y");
const QString objectPath = QStringLiteral("/org/a11y/atspi/accessible/");
const QString applicationPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// An AT-SPI object event: its kind and detail, two numbers, a value, and the
// application that sends it.
void send(QAccessibleInterface* object, const QString& member, const QString& detail, int detail1, const QVariant& value)
{
    // Looks the connection up by name and opens nothing; an unknown name gives a disconnected
    // object, and the event is then dropped.
    const QDBusConnection bus(bridgeConnection);
    if (!object || !bus.isConnected())
        return;
    QDBusMessage event = QDBusMessage::createSignal(objectPath + QString::number(QAccessible::uniqueId(object)), objectEvents, member);
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(applicationPath);
    application.endStructure();
    // Goes out as string, int, int, variant, then a structure of bus name and object path.
    // QDBusVariant keeps the value wrapped, so 0 and a description travel under the same
    // signature.
    event << detail << detail1 << 0 << QVariant::fromValue(QDBusVariant(value)) << QVariant::fromValue(application);
    bus.send(event);
}

} // namespace

bool AtSpiEvents::Connected()
{
    return QDBusConnection(bridgeConnection).isConnected();
}

void AtSpiEvents::StateChanged(QAccessibleInterface* object, const QString& state, bool on)
{
    send(object, QStringLiteral("StateChanged"), state, on ? 1 : 0, 0);
}

void AtSpiEvents::DescriptionChanged(QAccessibleInterface* object, const QString& description)
{
    send(object, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"), 0, description);
}

#else

bool AtSpiEvents::Connected() { return false; }
void AtSpiEvents::StateChanged(QAccessibleInterface*, const QString&, bool) { }
void AtSpiEvents::DescriptionChanged(QAccessibleInterface*, const QString&) { }

#endif
