#include "windowframe.h"

#include "screenfit.h"
#include "x11frameextents.h"
#include "x11windowhints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

QRect AvailableArea(const QScreen* screen)
{
    const QRect area = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    const auto whole = [ratio](int logical) { return int(std::floor(std::floor(logical * ratio) / ratio)); };
    return QRect(area.topLeft(), QSize(whole(area.width()), whole(area.height())));
}

#ifdef Q_OS_WIN
#include <windows.h>

QMargins OuterFrameMargins(QWindow* window)
{
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    RECT outer;
    RECT client;
    POINT origin = { 0, 0 };
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin))
        return window->frameMargins();
    // Device pixels to logical ones, rounded up: the frame is never taken
    // for smaller than it is.
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](long pixels) { return int(std::ceil(pixels / ratio)); };
    return QMargins(logical(origin.x - outer.left), logical(origin.y - outer.top),
        logical(outer.right - origin.x - client.right), logical(outer.bottom - origin.y - client.bottom));
}

QMargins FrameBeforeShown(QWidget* window, QSize)
{
    window->winId();
    return OuterFrameMargins(window->windowHandle());
}

void MoveOuterFrameTo(QWindow* window, QPoint topLeft)
{
    // Qt's frame position is that of the visible frame, inside the outer one.
    const QMargins invisible = OuterFrameMargins(window) - window->frameMargins();
    window->setFramePosition(topLeft + QPoint(invisible.left(), invisible.top()));
}

#else

QMargins FrameBeforeShown(QWidget* window, QSize available)
{
    // Where the client area fits as it is, the window is not scaled, and
    // the frame is fitted once drawn.
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || ScaleToFit(window->size(), {}, available) == LayoutScale {})
        return {};
    window->winId();
    // The window manager counts the decorations that the window's hints ask for.
    AdvertiseOffersToX11(window->windowHandle());
    return RequestX11FrameExtents(window->windowHandle());
}

QMargins OuterFrameMargins(QWindow* window)
{
    return window->frameMargins();
}

void MoveOuterFrameTo(QWindow* window, QPoint topLeft)
{
    window->setFramePosition(topLeft);
}

#endif
