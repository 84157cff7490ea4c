#pragma once

#include "componentkinds.h"
#include "tcomponent.h"
#include "tobject.h"

#include <QLineEdit>

// A single-line text field. In password mode every character is echoed as
// "*", under every style, and assistive technology learns no more than the
// screen shows: the changes of the text reach it as stars. Change is raised
// after every change of the text.
class TEdit : public QLineEdit, public TComponent {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }

signals:
    void Change(TObject* Sender);
};

// Window descriptions may hold text fields (componentkinds.h).
inline const bool kEditKindRegistered = RegisterControlKind<TEdit>();
