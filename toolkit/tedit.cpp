/*
 * A line edit that masks passwords with an asterisk, lifts QLineEdit's default length limit and
 * passes text changes on as Change through DeliverEvent.
 */
#include "tedit.h"

#include "fixedhintsstyle.h"
#include "tform.h"

#include <limits>

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    auto* style = new FixedHintsStyle({ { QStyle::SH_LineEdit_PasswordCharacter, u'*' } });
    style->setParent(this);
    setStyle(style);
    setMaxLength(std::numeric_limits<int>::max());

    connect(this, &QLineEdit::textChanged, this, [this] { TForm::DeliverEvent(this, [this] { emit Change(this); }); });
}
