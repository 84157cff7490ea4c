#pragma once

#include <QString>

class TForm;

// Reads a window description (a Qt Designer .ui file) into an existing form:
// the form's settings, its controls in the order the description lists them
// with their settings, the tab order and the event bindings. Then it binds the
// form's component references by name and lets the controls finish loading
// (the picture panes decode their pictures), in creation order.
//
// Anything that does not match raises EReadError naming it: an unknown kind
// of control, setting or handler, a control without a component reference or
// a reference without a control. Every warning the reading gives is an error.
class TFormReader {
public:
    explicit TFormReader(TForm* form);

    void Read(const QString& resource);

private:
    void BindComponentReferences();
    void CheckSettings();

    TForm* m_form;
};
