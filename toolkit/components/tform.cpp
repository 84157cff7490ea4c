#include "tform.h"

#include "errors.h"
#include "formreader.h"
#include "screenfit.h"
#include "tapplication.h"
#include "x11windowhints.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>
#include <QWindow>

bool RequireDerivedFormResource = false;

namespace {

// Assistive technology sees a form as a window, named by its caption.
QAccessibleInterface* createAccessible(const QString& className, QObject* object)
{
    auto* form = qobject_cast<TForm*>(object);
    if (form && className == QLatin1String(TForm::staticMetaObject.className()))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

} // namespace

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    QAccessible::installFactory(&createAccessible);
}

TForm::~TForm()
{
    m_destroying = true;
    // Delete the controls while the flag is still seen: QWidget's own
    // destructor would do it only after this object has stopped being a TForm.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm::SetLeft(int left)
{
    m_left = left;
    move(m_left, m_top);
}

void TForm::SetTop(int top)
{
    m_top = top;
    move(m_left, m_top);
}

void TForm::SetClientWidth(int width)
{
    resize(width, height());
    ApplyBorderStyle();
}

void TForm::SetClientHeight(int height)
{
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

QPoint TForm::FittedFramePosition(const QMargins& frameMargins) const
{
    const QPoint designed(m_left, m_top);
    QScreen* screen = QGuiApplication::screenAt(designed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return designed;
    return FitOnScreen(QRect(designed, size().grownBy(frameMargins)), screen->availableGeometry());
}

void TForm::setVisible(bool visible)
{
    // Fitted first, before the native window exists, on the window's own
    // size: without a window manager that is the frame, and nothing more
    // happens. A window manager frames the window after it is shown,
    // sometimes only after it is first exposed; the first exposure or move
    // that finds the frame fits it once more. After that the window goes
    // where the user and the window manager put it.
    if (visible && !m_shown) {
        m_shown = true;
        move(FittedFramePosition({}));
        m_awaitingFrame = true;
    }
    QWidget::setVisible(visible);
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window exists now and is not yet mapped. Qt's own window
    // manager hints are right for a window that can change its size.
    if (m_awaitingFrame && m_borderStyle == bsSingle)
        AdvertiseOffersToX11(windowHandle());
    if (m_awaitingFrame && windowHandle())
        windowHandle()->installEventFilter(this);
}

void TForm::FitOnceFramed()
{
    if (!m_awaitingFrame || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    m_awaitingFrame = false;
    windowHandle()->removeEventFilter(this);
    // Placed once the event at hand is done with: while the window is being
    // shown, Qt would put it back where the widget was.
    QMetaObject::invokeMethod(this, [this] {
        // Only the designed place and the frame's size count, not where the
        // window is while it is being framed. The frame position is what an
        // X11 window manager places (the window's gravity is north-west).
        if (QWindow* window = windowHandle())
            window->setFramePosition(FittedFramePosition(window->frameMargins()));
    }, Qt::QueuedConnection);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        FitOnceFramed();
    return QWidget::eventFilter(watched, event);
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FitOnceFramed();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Some window managers grant a program's request for any size, whatever
    // the size hints say; a single border goes back to its own size.
    if (m_borderStyle == bsSingle && isVisible() && size() != minimumSize())
        resize(minimumSize());
}

QString TForm::ResourceName() const
{
    return QLatin1String(":/") + QString::fromLatin1(metaObject()->className()).toUpper();
}

void TForm::ReadDescription()
{
    if (metaObject() == &TForm::staticMetaObject)
        return;
    if (!QResource(ResourceName()).isValid()) {
        if (RequireDerivedFormResource)
            throw EResNotFound("Form resource " + std::string(metaObject()->className()) + " not found: a form derived from TForm needs its window description");
        return;
    }
    m_loading = true;
    try {
        TFormReader(this).Read(ResourceName());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

void TForm::DeliverEvent(QWidget* control, const std::function<void()>& raise)
{
    const auto* form = qobject_cast<const TForm*>(control->window());
    if (form && (form->Loading() || form->Destroying()))
        return;
    try {
        raise();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}
