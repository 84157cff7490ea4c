#pragma once

#include <QObject>
#include <QPoint>

class QMargins;
class QWidget;

// Where a top-level widget's window goes when it is first shown, and how it
// keeps a fixed size (equal minimum and maximum) against window managers.
//
// The window's frame (on Windows its outer frame, windowframe.h) goes to its
// designed place, moved the least that makes it fit the screen it is
// designed on (screenfit.h): once on its own size before it is shown, which
// is the frame where there is no window manager, and once more when the
// first exposure or move finds the frame a window manager put round it.
// After that the window goes where the user and the window manager put it.
// A fixed-size window tells an X11
// window manager what its frame offers (x11windowhints.h), and goes back to
// its size when a window manager grants a program's request for another.
class WindowPlacement : public QObject {
public:
    // Watches window, whose child it becomes.
    explicit WindowPlacement(QWidget* window);

    void SetDesignedPosition(QPoint position) { m_designed = position; }

    // To be called as the window is asked to show, before QWidget::setVisible.
    void Showing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FixedSize() const;
    QPoint FittedFramePosition(const QMargins& frameMargins) const;
    void FitOnceFramed();

    QWidget* m_window;
    QPoint m_designed;
    bool m_shown = false;
    bool m_awaitingFrame = false;
};
