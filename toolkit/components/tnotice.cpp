/*
 * Gives an empty, focusless widget the notification role and announces a text by hiding, renaming
 * and showing it.
 */
#include "tnotice.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>

namespace {

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(TNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {
    }
};

} // namespace

TNotice::TNotice(QWidget* parent)
    : QWidget(parent)
{
    RegisterAccessible<TNotice, NoticeAccessible>();
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TNotice::Tell(const QString& text)
{
    // Screen readers speak a notification as it comes on show.
    hide();
    // Set while hidden, so the show event already finds the new text.
    setAccessibleName(text);
    show();
}
