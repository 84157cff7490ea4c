#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Every event handler of a window takes the component that raised the event.
using TObject = QObject;

// Runs a control's change event under the rules every event of a window obeys:
// nothing is delivered while the window is being built from its description or
// destroyed, and an error that escapes the handler goes to the application
// object instead of through the event loop.
void DeliverEvent(QWidget* control, const std::function<void()>& raise);
