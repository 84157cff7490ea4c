#include "tedit.h"

#include "accessibleupdates.h"
#include "eventdelivery.h"
#include "fixedhintsstyle.h"

#include <QAccessible>

#include <limits>

namespace {

QString stars(const QString& text)
{
    return QString(text.size(), u'*');
}

// Qt's line edit reports every change of its text to assistive technology
// with the text itself, in password mode too, and the platform's bridge sends
// it to every listener. A password field's changes go out as stars instead,
// as many as the field shows: listeners learn that, and where, the text
// changed, never what it is.
void reportWithoutPasswordText(QAccessibleEvent* event)
{
    const auto* field = qobject_cast<const TEdit*>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal) {
        SendAccessibleUpdate(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(event->object(), inserted->changePosition(), stars(inserted->textInserted()));
        masked.setCursorPosition(inserted->cursorPosition());
        SendAccessibleUpdate(&masked);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(event->object(), removed->changePosition(), stars(removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        SendAccessibleUpdate(&masked);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(event->object(), updated->changePosition(), stars(updated->textRemoved()), stars(updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        SendAccessibleUpdate(&masked);
        break;
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent masked(event->object(), stars(static_cast<QAccessibleValueChangeEvent*>(event)->value().toString()));
        SendAccessibleUpdate(&masked);
        break;
    }
    default:
        // The rest carry no text: positions, states, the name.
        SendAccessibleUpdate(event);
    }
}

} // namespace

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    RegisterAccessibleUpdateFilter(staticMetaObject, &reportWithoutPasswordText);

    auto* style = new FixedHintsStyle({ { QStyle::SH_LineEdit_PasswordCharacter, u'*' } });
    style->setParent(this);
    setStyle(style);
    setMaxLength(std::numeric_limits<int>::max());

    connect(this, &QLineEdit::textChanged, this, [this] { RaiseEvent(this, [this] { emit Change(this); }); });
}
