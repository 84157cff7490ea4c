#pragma once

#include <QMetaObject>

class QAccessibleEvent;

// What Qt tells assistive technology of a component's changes passes one
// update handler, installed with Qt once: the filter registered for the
// object's class (or the nearest base class that has one) sees each event
// first, and may send it on as it is, send others in its place, or drop it.
using AccessibleUpdateFilter = void (*)(QAccessibleEvent* event);

void RegisterAccessibleUpdateFilter(const QMetaObject& kind, AccessibleUpdateFilter filter);

// Sends an event on to where Qt would have sent it, past every filter.
void SendAccessibleUpdate(QAccessibleEvent* event);
