#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

class QRect;
class QScreen;
class QWidget;
class QWindow;

// The frame round a top-level window as the system counts it, in logical
// pixels. On Windows a window's place is its outer rectangle (GetWindowRect:
// the frame with all its borders, the resize borders Windows 10 leaves
// invisible among them), while Qt places the visible frame; elsewhere the
// frame is what the window manager drew (QWindow::frameMargins).
QMargins OuterFrameMargins(QWindow* window);

// Moves the window so that its outer frame's top-left corner is at topLeft.
void MoveOuterFrameTo(QWindow* window, QPoint topLeft);

// The outer frame of a top-level widget's window before it is first shown,
// as far as the system knows it then, for fitting the window into an area
// of the size available: on Windows the frame Windows gives the window's
// style and screen (creating the native window for it); under an X11 window
// manager that tells it, the frame it will draw, asked for (creating the
// native window) only where the client area alone cannot fit, as asking
// waits for its answer; elsewhere none, as a window manager frames a window
// only once it is shown.
QMargins FrameBeforeShown(QWidget* window, QSize available);

// The screen's available area in logical pixels, as far as whole device
// pixels reach: at a fractional scale Qt rounds it up past the screen's edge.
QRect AvailableArea(const QScreen* screen);
