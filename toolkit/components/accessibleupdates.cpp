/*
 * Routes Qt's accessibility events through the filter of the object's nearest registered class. An
 * event with no such filter goes straight to SendAccessibleUpdate, which filters also use to pass
 * events on.
 */
#include "accessibleupdates.h"

#include <QAccessible>
#include <QHash>
#include <QObject>

namespace {

QHash<const QMetaObject*, AccessibleUpdateFilter>& filters()
{
    static QHash<const QMetaObject*, AccessibleUpdateFilter> registered;
    return registered;
}

QAccessible::UpdateHandler s_nextHandler = nullptr;

void filterUpdate(QAccessibleEvent* event)
{
    if (const QObject* object = event->object()) {
        for (const QMetaObject* kind = object->metaObject(); kind; kind = kind->superClass()) {
            if (const AccessibleUpdateFilter filter = filters().value(kind)) {
                filter(event);
                return;
            }
        }
    }
    SendAccessibleUpdate(event);
}

} // namespace

void RegisterAccessibleUpdateFilter(const QMetaObject& kind, AccessibleUpdateFilter filter)
{
    // Tested before the insert, so only the first registration installs the handler; a second
    // install would return filterUpdate itself as the next handler, and events would loop.
    if (filters().isEmpty())
        s_nextHandler = QAccessible::installUpdateHandler(&filterUpdate);
    filters().insert(&kind, filter);
}

void SendAccessibleUpdate(QAccessibleEvent* event)
{
    if (s_nextHandler) {
        s_nextHandler(event);
        return;
    }
    // With no update handler installed, Qt gives the event to the platform's
    // accessibility bridge.
    QAccessible::installUpdateHandler(nullptr);
    // With filterUpdate still installed, this call would re-enter it and recurse.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filterUpdate);
}
