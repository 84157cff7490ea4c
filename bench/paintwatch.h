#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Watches, application-wide and from outside the window, the paint events of
// one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget);

    // How many paint events covering all of the widget that shows it has
    // received.
    int FullPaints() const { return m_fullPaints; }

    // Calls then once, from the event loop, after the first full paint of the
    // widget (the paint that held it, and its flush, are over by then), and
    // leaves the event loop.
    void AfterFirstFrame(std::function<void()> then) { m_afterFirstFrame = std::move(then); }

    // Whether the first frame came and what followed it ran without an error.
    bool Succeeded() const { return m_succeeded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    int m_fullPaints = 0;
    std::function<void()> m_afterFirstFrame;
    bool m_succeeded = false;
};
