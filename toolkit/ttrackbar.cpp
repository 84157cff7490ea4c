#include "ttrackbar.h"

#include <QProxyStyle>

namespace {

// Whatever the platform style says, the left button pages and nothing jumps
// straight to the click.
class PageStepClickStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::NoButton;
        if (hint == SH_Slider_PageSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    auto* style = new PageStepClickStyle;
    style->setParent(this);
    setStyle(style);

    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setFocusPolicy(Qt::StrongFocus);

    // A user operation shows up as an action; it is reported once the input
    // event that caused it has been handled, so the handler sees the new position.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { m_userOperation = true; });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (m_eventDepth == 0)
            RaiseChange();
    });
}

bool TTrackBar::event(QEvent* event)
{
    ++m_eventDepth;
    const bool handled = QSlider::event(event);
    --m_eventDepth;
    if (m_eventDepth == 0 && m_userOperation) {
        m_userOperation = false;
        RaiseChange();
    }
    return handled;
}

void TTrackBar::RaiseChange()
{
    DeliverEvent(this, [this] { emit Change(this); });
}
