#include "windowplacement.h"

#include "screenfit.h"
#include "waylandtitlebarchoice.h"
#include "windowframe.h"
#include "x11windowhints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

WindowPlacement::WindowPlacement(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool WindowPlacement::FixedSize() const
{
    return m_window->minimumSize() == m_window->maximumSize();
}

QPoint WindowPlacement::FittedFramePosition(const QMargins& frameMargins) const
{
    QScreen* screen = QGuiApplication::screenAt(m_designed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return m_designed;
    return FitOnScreen(QRect(m_designed, m_window->size().grownBy(frameMargins)), AvailableArea(screen));
}

void WindowPlacement::Showing()
{
    // Fitted first, before the native window exists, on the window's own
    // size: without a window manager that is the frame, and nothing more
    // happens. A window manager frames the window after it is shown,
    // sometimes only after it is first exposed; the first exposure or move
    // that finds the frame fits it once more.
    if (m_shown)
        return;
    m_shown = true;
    // On Wayland a title bar that offers maximising to every window (Qt's
    // own, where the toolkit's plugin is missing) would end the program:
    // the compositor ends a client whose fixed-size window it was told to
    // maximise. Such a window goes without a title bar there. (Qt drops
    // the hint where a window chooses its buttons.)
    if (FixedSize() && !WaylandTitleBarFollowsOffers())
        m_window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->move(FittedFramePosition({}));
    m_awaitingFrame = true;
}

void WindowPlacement::FitOnceFramed()
{
    QWindow* const window = m_window->windowHandle();
    if (!m_awaitingFrame || !window || OuterFrameMargins(window).isNull())
        return;
    m_awaitingFrame = false;
    window->removeEventFilter(this);
    // Placed once the event at hand is done with: while the window is being
    // shown, Qt would put it back where the widget was.
    QMetaObject::invokeMethod(this, [this] {
        // Only the designed place and the frame's size count, not where the
        // window is while it is being framed. The frame position is what an
        // X11 window manager places (the window's gravity is north-west), and
        // on Windows the outer frame's.
        if (QWindow* framed = m_window->windowHandle())
            MoveOuterFrameTo(framed, FittedFramePosition(OuterFrameMargins(framed)));
    }, Qt::QueuedConnection);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* const window = m_window->windowHandle();
    if (watched == window) {
        if (event->type() == QEvent::Expose && window->isExposed())
            FitOnceFramed();
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // The native window exists now and is not yet mapped.
        if (m_awaitingFrame)
            AdvertiseOffersToX11(window);
        if (m_awaitingFrame && window)
            window->installEventFilter(this);
        break;
    case QEvent::Move:
        FitOnceFramed();
        break;
    case QEvent::Resize:
        // Some window managers grant a program's request for any size,
        // whatever the size hints say; a fixed-size window goes back to its own.
        if (FixedSize() && m_window->isVisible() && m_window->size() != m_window->minimumSize())
            m_window->resize(m_window->minimumSize());
        break;
    default:
        break;
    }
    return false;
}
