/*
 * Runs the callback unless the control's window is a TForm being loaded or destroyed; in any other
 * kind of window it always runs.
 */
#include "tobject.h"

#include "tapplication.h"
#include "tform.h"

void DeliverEvent(QWidget* control, const std::function<void()>& raise)
{
    const auto* form = qobject_cast<const TForm*>(control->window());
    if (form && (form->Loading() || form->Destroying()))
        return;
    try {
        raise();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}
