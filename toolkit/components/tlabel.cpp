#include "tlabel.h"

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    adjustSize();
}
