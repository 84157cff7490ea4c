#pragma once

#include <QMetaObject>
#include <QStringView>

class QWidget;

// The kinds of control a window description may name, by class name. Each
// kind registers itself in its own header (RegisterControlKind), so a program
// can build the kinds whose headers it includes, however it is linked.
using ControlMaker = QWidget* (*)(QWidget* parent);

bool RegisterControlKind(const QMetaObject& kind, ControlMaker make);

template <class Control>
bool RegisterControlKind()
{
    return RegisterControlKind(Control::staticMetaObject, [](QWidget* parent) -> QWidget* { return new Control(parent); });
}

// A new control of the kind named, child of parent; nullptr for a kind not registered.
QWidget* CreateControl(QStringView kind, QWidget* parent);
