#include "eventdelivery.h"

#include "tcomponent.h"

#include <QMessageBox>
#include <QWidget>

#include <exception>

namespace {

// Tells the user about an error that escaped a handler, over the window
// whose control raised the event.
void showHandlerError(QObject* control, const QString& message)
{
    auto* widget = qobject_cast<QWidget*>(control);
    QWidget* window = widget ? widget->window() : nullptr;
    QMessageBox::critical(window, window ? window->windowTitle() : QString(), message);
}

} // namespace

void RaiseEvent(QWidget* control, const std::function<void()>& raise)
{
    const auto* form = dynamic_cast<const TComponent*>(control->window());
    if (form && (form->Loading() || form->Destroying()))
        return;
    raise();
}

EventBinding::EventBinding(QObject* sender, QObject* receiver, int handlerIndex)
    : QObject(sender)
    , m_receiver(receiver)
    , m_handlerIndex(handlerIndex)
{
}

bool EventBinding::Bind(QObject* sender, const QMetaMethod& event, QObject* receiver, const QMetaMethod& handler)
{
    const QMetaMethod deliver = staticMetaObject.method(staticMetaObject.indexOfSlot("Deliver(TObject*)"));
    // As Qt matches a signal to a slot: a handler may take fewer arguments.
    const QList<QByteArray> arguments = deliver.parameterTypes();
    const QList<QByteArray> taken = handler.parameterTypes();
    if (event.methodType() != QMetaMethod::Signal || event.parameterTypes() != arguments
        || taken != arguments.mid(0, taken.size()))
        return false;
    auto* binding = new EventBinding(sender, receiver, handler.methodIndex());
    if (!QObject::connect(sender, event, binding, deliver)) {
        delete binding;
        return false;
    }
    return true;
}

void EventBinding::Deliver(TObject* sender)
{
    if (!m_receiver)
        return;
    // What QMetaMethod::invoke would do, minus Qt's own frames: the
    // receiver's moc-generated code calls the handler, and the exception
    // comes straight back here.
    void* arguments[] = { nullptr, &sender };
    QString error;
    try {
        m_receiver->qt_metacall(QMetaObject::InvokeMetaMethod, m_handlerIndex, arguments);
        return;
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    showHandlerError(parent(), error);
}
