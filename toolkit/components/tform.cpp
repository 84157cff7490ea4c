/*
 * Keeps a top-level window's designed position, client size and border, and applies each setting
 * to the widget as it arrives. Setters store their value and then call Place() or
 * ApplyBorderStyle(), which work from the stored state. FitToScreen() needs the position, size and
 * controls in place first, because it measures them and hands one ratio to ScaleBy(). Showing goes
 * through the placement helper before Qt makes the window visible.
 */
#include "tform.h"

#include "accessiblefactory.h"
#include "screenfit.h"
#include "settingerrors.h"
#include "windowframe.h"
#include "windowplacement.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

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
        // Qt hides a visible window when its flags change, so a caller that changes the border
        // later has to show the form again.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    } else {
        // Lifts the equal limits an earlier bsSingle may have left, which would still block
        // resizing.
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

void TForm::ScaleBy(int multiplier, int divider)
{
    const LayoutScale scale { multiplier, divider };
    const auto scaled = [&](int length) { return ScaledLength(length, scale); };
    // Only direct children are scaled, as geometry is relative to the parent. At 3 over 4, a
    // control at (40, 80) sized 200 by 100 goes to (30, 60), 150 by 75.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect bounds = control->geometry();
        control->setGeometry(scaled(bounds.x()), scaled(bounds.y()), scaled(bounds.width()), scaled(bounds.height()));
    }
    QFont scaledFont = font();
    // pixelSize() is -1 for a font set in points. Those keep fractions: 9 points at 3 over 4
    // become 6.75.
    if (scaledFont.pixelSize() > 0)
        scaledFont.setPixelSize(std::max(1, scaled(scaledFont.pixelSize())));
    else
        scaledFont.setPointSizeF(scaledFont.pointSizeF() * multiplier / divider);
    // Comes after the bounds, so a TLabel inheriting this font ends with the size its text needs.
    setFont(scaledFont);
    const QSize client(scaled(width()), scaled(height()));
    // resize() cannot pass a fixed size, so the limits have to move too.
    if (m_borderStyle == bsSingle)
        setFixedSize(client);
    else
        resize(client);
}

void TForm::FitToScreen()
{
    // No screen is found when the designed position lies outside them all.
    QScreen* screen = QGuiApplication::screenAt({ m_left, m_top });
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = AvailableArea(screen).size();
    const LayoutScale scale = ScaleToFit(size(), FrameBeforeShown(this, available), available);
    if (scale.multiplier != scale.divider)
        ScaleBy(scale.multiplier, scale.divider);
}

QString TForm::ResourceName() const
{
    // metaObject() is virtual, so a derived class needs Q_OBJECT to get its own name here.
    return QLatin1String(":/") + QString::fromLatin1(metaObject()->className()).toUpper();
}
