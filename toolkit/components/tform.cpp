#include "tform.h"

#include "accessiblefactory.h"
#include "settingerrors.h"
#include "windowplacement.h"

#include <QAccessibleWidget>

namespace {

// Assistive technology sees a form as a window, named by its caption.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }
};

} // namespace

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_placement(new WindowPlacement(this))
{
    RegisterAccessible<TForm, FormAccessible>();
}

TForm::~TForm()
{
    BeginDestroying();
    delete m_placement;
    // Delete the controls while the flag is still seen: QWidget's own
    // destructor would do it only after this object has stopped being a TForm.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm::Place()
{
    move(m_left, m_top);
    m_placement->SetDesignedPosition({ m_left, m_top });
}

void TForm::SetLeft(int left)
{
    m_left = left;
    Place();
}

void TForm::SetTop(int top)
{
    m_top = top;
    Place();
}

void TForm::SetClientWidth(int width)
{
    if (width < 0)
        ReportSettingError(this, QStringLiteral("%1: ClientWidth %2 is negative").arg(objectName()).arg(width));
    else
        resize(width, height());
    ApplyBorderStyle();
}

void TForm::SetClientHeight(int height)
{
    if (height < 0)
        ReportSettingError(this, QStringLiteral("%1: ClientHeight %2 is negative").arg(objectName()).arg(height));
    else
        resize(width(), height);
    ApplyBorderStyle();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    ApplyBorderStyle();
}

void TForm::ApplyBorderStyle()
{
    // A single border keeps the designed size: the window manager gets equal
    // minimum and maximum sizes, so the border cannot be dragged, and the
    // window offers no maximise button.
    if (m_borderStyle == bsSingle) {
        setFixedSize(size());
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlags(Qt::Window);
    }
}

void TForm::setVisible(bool visible)
{
    if (visible)
        m_placement->Showing();
    QWidget::setVisible(visible);
}

QString TForm::ResourceName() const
{
    return QLatin1String(":/") + QString::fromLatin1(metaObject()->className()).toUpper();
}
