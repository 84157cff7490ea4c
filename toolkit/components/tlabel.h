#pragma once

#include "componentkinds.h"
#include "tcomponent.h"

#include <QLabel>

// Static text, sized to its caption in its font, whenever either changes, and
// drawn over whatever lies beneath it.
// A caption may name the control it stands for (buddy): assistive technology
// then reads it as that control's label. As its text has no mnemonic, it
// never takes the focus there.
class TLabel : public QLabel, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE SetCaption)
    Q_PROPERTY(QWidget* buddy READ buddy WRITE setBuddy)

public:
    explicit TLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;
};

// Window descriptions may hold captions (componentkinds.h).
inline const bool kLabelKindRegistered = RegisterControlKind<TLabel>();
