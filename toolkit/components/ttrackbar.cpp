#include "ttrackbar.h"

#include "accessiblefactory.h"
#include "atspievents.h"
#include "eventdelivery.h"
#include "fixedhintsstyle.h"
#include "nativetrackbar.h"
#include "timage.h"
#include "tnotice.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionSlider>

namespace {

// What assistive technology sees of a slider: its range and position, which
// it may set, and a step up or down as actions. Each of these is a user
// operation, so a disabled slider ignores them.
class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackBarAccessible(TTrackBar* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return QString::number(slider()->Position());
        if (kind == QAccessible::Description)
            return slider()->AccessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider()->Position(); }
    void setCurrentValue(const QVariant& value) override { slider()->UserMoveTo(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

    QStringList actionNames() const override
    {
        return QStringList { increaseAction(), decreaseAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            slider()->UserAction(QAbstractSlider::SliderSingleStepAdd);
        else if (name == decreaseAction())
            slider()->UserAction(QAbstractSlider::SliderSingleStepSub);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    TTrackBar* slider() const { return static_cast<TTrackBar*>(widget()); }
};

} // namespace

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    RegisterAccessible<TTrackBar, TrackBarAccessible>();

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

template <typename Operate>
void TTrackBar::Operation(Operate operate)
{
    ++m_eventDepth;
    operate();
    --m_eventDepth;
    if (m_eventDepth == 0 && m_userOperation) {
        m_userOperation = false;
        RaiseChange();
    }
}

bool TTrackBar::event(QEvent* event)
{
    bool handled = false;
    Operation([&] { handled = QSlider::event(event); });
    return handled;
}

void TTrackBar::UserAction(SliderAction action)
{
    // QWidget drops the input events of a disabled control; other ways in are dropped here.
    if (isEnabled())
        Operation([&] { triggerAction(action); });
}

void TTrackBar::UserMoveTo(int position)
{
    if (isEnabled())
        Operation([&] {
            m_userOperation = true;
            setValue(position);
        });
}

void TTrackBar::keyPressEvent(QKeyEvent* event)
{
    if (kSliderIsNativeTrackBar) {
        if (const auto action = TrackBarKeyAction(event->key())) {
            triggerAction(*action);
            event->accept();
            return;
        }
    }
    QSlider::keyPressEvent(event);
}

void TTrackBar::wheelEvent(QWheelEvent* event)
{
    if (kSliderIsNativeTrackBar) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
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
    RaiseEvent(this, [this] {
        emit Change(this);
        TellWhatIsOnShow();
    });
}

QString TTrackBar::AccessibleDescription() const
{
    const TImage* pane = TImage::OnShow(parentWidget());
    if (!pane)
        return accessibleDescription();
    const QString description = pane->accessibleDescription();
    return description.isEmpty() ? pane->accessibleName() : pane->accessibleName() + QStringLiteral(". ") + description;
}

void TTrackBar::TellWhatIsOnShow()
{
    // A screen reader speaks the new description of the control with the
    // focus, after its new value. Only a change is told: a key that leaves
    // the same picture on show says nothing more.
    const QString description = AccessibleDescription();
    if (description == m_toldDescription)
        return;
    m_toldDescription = description;
    AtSpiEvents::DescriptionChanged(QAccessible::queryAccessibleInterface(this), description);
}

void TTrackBar::changeEvent(QEvent* event)
{
    QSlider::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !isEnabled() || m_enabledNotice.isEmpty())
        return;
    // Told as an event of the window is raised: not while it is built or destroyed.
    RaiseEvent(this, [this] {
        if (!m_notice)
            m_notice = new TNotice(parentWidget());
        m_notice->Tell(m_enabledNotice);
    });
}
