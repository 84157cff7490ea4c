#include "tedit.h"

#include <QProxyStyle>

#include <limits>

namespace {

class StarPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    auto* style = new StarPasswordStyle;
    style->setParent(this);
    setStyle(style);
    setMaxLength(std::numeric_limits<int>::max());

    connect(this, &QLineEdit::textChanged, this, [this] { DeliverEvent(this, [this] { emit Change(this); }); });
}
