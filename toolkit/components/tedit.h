#pragma once

#include "componentkinds.h"
#include "tcomponent.h"
#include "tobject.h"

#include <QClipboard>
#include <QLineEdit>

// A single-line text field. In password mode every character is echoed as
// "*", under every style, and assistive technology learns no more than the
// screen shows: the changes of the text reach it as stars. Change is raised
// after every change of the text.
//
// A pasted text is taken as the Windows edit control takes it into a single
// line: up to its first line break ("\n", or "\r\n"), so that a whole copied
// line pastes as the line, and no break the field would hide creeps in. By
// every way of pasting: the keys, the context menu, the X11 selection's
// middle click.
class TEdit : public QLineEdit, public TComponent {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }

    // What a single-line field keeps of a pasted text.
    static QString PastedLine(const QString& pasted);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    void Change(TObject* Sender);

private:
    void PasteLine(QClipboard::Mode mode);
};

// Window descriptions may hold text fields (componentkinds.h).
inline const bool kEditKindRegistered = RegisterControlKind<TEdit>();
