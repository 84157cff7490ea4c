#include "tedit.h"

#include "accessibleupdates.h"
#include "eventdelivery.h"
#include "fixedhintsstyle.h"
#include "interfacefont.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <limits>
#include <memory>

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
    NameDrawnFontFamily(this);
}

QString TEdit::PastedLine(const QString& pasted)
{
    const qsizetype lineBreak = pasted.indexOf(u'\n');
    if (lineBreak < 0)
        return pasted;
    return pasted.left(lineBreak > 0 && pasted.at(lineBreak - 1) == u'\r' ? lineBreak - 1 : lineBreak);
}

void TEdit::PasteLine(QClipboard::Mode mode)
{
    // As QLineEdit's own paste: with nothing to paste the selection still
    // goes, and with no selection either nothing changes.
    const QString line = PastedLine(QGuiApplication::clipboard()->text(mode));
    if (!isReadOnly() && (!line.isEmpty() || hasSelectedText()))
        insert(line);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // Shift+Ctrl+Insert pastes the X11 selection.
        const bool selection = event->key() == Qt::Key_Insert && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
            && QGuiApplication::clipboard()->supportsSelection();
        PasteLine(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's Paste is QLineEdit's own, connected by name (so only a
    // disconnection by name finds it): it is turned to this field's.
    for (QAction* action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, [this] { PasteLine(QClipboard::Clipboard); });
    }
    menu->exec(event->globalPos());
}
