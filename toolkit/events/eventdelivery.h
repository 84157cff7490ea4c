#pragma once

#include "tobject.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Raises an event of control, a control of some window: raise emits the
// control's signal. Nothing is raised while the control's form
// (tcomponent.h) is being built from its description or destroyed, for the
// handlers bound by the description and for any other listener alike.
void RaiseEvent(QWidget* control, const std::function<void()>& raise);

// An event of a control bound to its handler, a slot of some component,
// both of the signature every event has: (TObject* Sender). Qt's signal
// dispatch calls this binding's own slot, which calls the handler directly
// and catches what it throws, so no exception of a handler unwinds through
// Qt: the error is shown to the user over the control's window, the other
// listeners of the event still hear it, and the program goes on.
class EventBinding : public QObject {
    Q_OBJECT

public:
    // Binds event of sender to handler of receiver; false, binding nothing,
    // where either is not of that signature. The binding is a child of
    // sender.
    static bool Bind(QObject* sender, const QMetaMethod& event, QObject* receiver, const QMetaMethod& handler);

private slots:
    void Deliver(TObject* sender);

private:
    EventBinding(QObject* sender, QObject* receiver, int handlerIndex);

    QPointer<QObject> m_receiver;
    int m_handlerIndex;
};
