#pragma once

#include <QMetaObject>

class QAccessibleInterface;
class QObject;

// What assistive technology gets for each kind of component: one factory,
// installed with Qt once, that gives every object of a registered class (and
// of classes derived from it that register nothing of their own) the
// interface made for it.
using AccessibleMaker = QAccessibleInterface* (*)(QObject* object);

void RegisterAccessible(const QMetaObject& kind, AccessibleMaker make);

// Objects of class Component get an Interface, made as Interface(Component*).
template <class Component, class Interface>
void RegisterAccessible()
{
    static const bool registered = [] {
        RegisterAccessible(Component::staticMetaObject,
            [](QObject* object) -> QAccessibleInterface* { return new Interface(static_cast<Component*>(object)); });
        return true;
    }();
    Q_UNUSED(registered);
}
