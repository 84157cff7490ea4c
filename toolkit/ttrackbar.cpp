#include "ttrackbar.h"

#include "stylehints.h"

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // A click on the track pages under every style; nothing jumps straight to the click.
    auto* style = new FixedHintsStyle({ { QStyle::SH_Slider_AbsoluteSetButtons, Qt::NoButton },
                                        { QStyle::SH_Slider_PageSetButtons, Qt::LeftButton } });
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
