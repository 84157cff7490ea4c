#include "paintwatch.h"

#include <QCoreApplication>
#include <QPaintEvent>

#include <cstdio>
#include <exception>
#include <utility>

PaintWatch::PaintWatch(QWidget* widget)
    : m_widget(widget)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || watched != m_widget)
        return false;
    const auto* paint = static_cast<QPaintEvent*>(event);
    // All of it that shows: a window manager may keep a window larger than
    // the screen to the screen's size.
    if (!(m_widget->visibleRegion() - paint->region()).isEmpty())
        return false;
    if (++m_fullPaints == 1 && m_afterFirstFrame) {
        // The paint event is delivered inside the window's repaint, which
        // flushes the frame after the last control is painted; a queued call
        // runs only once that is done.
        QMetaObject::invokeMethod(
            this,
            [this, then = std::exchange(m_afterFirstFrame, {})] {
                try {
                    then();
                    m_succeeded = true;
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "festcard-bench: %s\n", error.what());
                }
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    return false;
}
