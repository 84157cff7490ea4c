#include "ttrackbar.h"

#include "fixedhintsstyle.h"
#include "tform.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // No button moves the thumb straight to the click, whatever the style.
    // QSlider drags the thumb only with a paging button; the paging itself is
    // done here (mousePressEvent), for clicks on the tick marks too.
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

QRect TTrackBar::ThumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TTrackBar::mousePressEvent(QMouseEvent* event)
{
    const QRect thumb = ThumbRect();
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton || thumb.contains(event->position().toPoint())) {
        QSlider::mousePressEvent(event);
        return;
    }
    const SliderAction action = event->position().x() < thumb.center().x() ? SliderPageStepSub : SliderPageStepAdd;
    event->accept();
    m_paging = true;
    triggerAction(action);
    setRepeatAction(action);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_paging) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_paging = false;
    setRepeatAction(SliderNoAction);
}

void TTrackBar::RaiseChange()
{
    TForm::DeliverEvent(this, [this] { emit Change(this); });
}
