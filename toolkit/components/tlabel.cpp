/*
 * Sizes the label again on each new caption and font change, so a font inherited from a scaled
 * form also resizes it.
 */
#include "tlabel.h"

#include "interfacefont.h"

#include <QEvent>

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    NameDrawnFontFamily(this);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    adjustSize();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustSize();
}
