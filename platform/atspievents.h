#pragma once

#include <QString>

class QAccessibleInterface;

// What assistive technology on Linux must hear and Qt's AT-SPI bridge (Qt 6.4)
// does not say: a change of the visible state (it reports only showing), and a
// changed description together with the new text (it sends the object
// instead, which a screen reader cannot speak).
//
// They go out on the bridge's own connection to the accessibility bus, from
// the object's own path, so that listeners take them for the object's own
// events. Where there is no such bus (other platforms, or no assistive
// technology running) they go nowhere.
namespace AtSpiEvents {

// Whether Qt's bridge is on the accessibility bus, so that these go out.
bool Connected();

void StateChanged(QAccessibleInterface* object, const QString& state, bool on);
void DescriptionChanged(QAccessibleInterface* object, const QString& description);

} // namespace AtSpiEvents
