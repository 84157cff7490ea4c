#pragma once

#include <QWidget>

// A notice for assistive technology: a control no one sees or reaches with
// the keyboard, whose text a screen reader speaks each time it is told, as
// it speaks a desktop notification, wherever the focus is.
class TNotice : public QWidget {
    Q_OBJECT

public:
    explicit TNotice(QWidget* parent);

    void Tell(const QString& text);
};
