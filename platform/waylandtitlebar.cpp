// The title bar and border the program draws around its windows on a Wayland
// compositor that leaves them to the program (Weston does). Qt's own
// ("bradient") offers maximising and resizing on every window; a window fixed
// in size cannot take the size a maximised state promises, and Weston ends
// the program's connection for that. This one offers what the window offers
// (windowoffers.h), and nothing else changes: the same margins, the caption
// centred, the icon at the left, the buttons at the right.
//
// It is a Qt Wayland client decoration plugin of its own (key "festcard"),
// which Qt loads on Wayland when TApplication::Initialize names it; the
// programs themselves use none of Qt's private API.

#include "windowoffers.h"

#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyleHints>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using QtWaylandClient::QWaylandAbstractDecoration;
using QtWaylandClient::QWaylandInputDevice;

constexpr int kTitleHeight = 30;
constexpr int kBorder = 3;
// A corner takes this much of each side it joins, so that it can be hit.
constexpr int kCornerReach = 16;
constexpr int kButtonSize = 18;
constexpr int kButtonSpacing = 5;
constexpr int kButtonsRightMargin = 8;
constexpr int kIconSize = 20;

enum class Button { Close, Maximize, Minimize };

class TitleBar final : public QWaylandAbstractDecoration {
public:
    QMargins margins(MarginsType type = Full) const override
    {
        if (type == ShadowsOnly)
            return {};
        return { kBorder, kTitleHeight, kBorder, kBorder };
    }

    bool handleMouse(QWaylandInputDevice* device, const QPointF& local, const QPointF& global,
        Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    bool handleTouch(QWaylandInputDevice* device, const QPointF& local, const QPointF& global,
        QEventPoint::State state, Qt::KeyboardModifiers modifiers) override;

protected:
    void paint(QPaintDevice* device) override;

private:
    QRect Frame() const { return QRect(QPoint(0, 0), window()->size().grownBy(margins())); }
    QRect TitleArea() const { return QRect(0, 0, Frame().width(), kTitleHeight); }
    std::vector<std::pair<Button, QRect>> Buttons() const;
    std::optional<Button> ButtonAt(const QPointF& local) const;
    Qt::Edges EdgesAt(const QPointF& local) const;
    void Press(Button button);
    void ShowEdgeCursor(Qt::Edges edges);
    bool IsDoubleClick();

    void PaintButton(QPainter& painter, Button button, const QRectF& area) const;

    std::optional<Button> m_pressed;
    bool m_edgeCursorShown = false;
    QElapsedTimer m_lastTitlePress;
};

// Right to left: close, maximise, minimise, each where the window offers it.
std::vector<std::pair<Button, QRect>> TitleBar::Buttons() const
{
    const WindowOffers offers = OffersOf(*window());
    std::vector<std::pair<Button, QRect>> buttons;
    int right = Frame().width() - kButtonsRightMargin;
    const auto add = [&](bool offered, Button button) {
        if (!offered)
            return;
        buttons.emplace_back(button, QRect(right - kButtonSize, (kTitleHeight - kButtonSize) / 2, kButtonSize, kButtonSize));
        right -= kButtonSize + kButtonSpacing;
    };
    add(offers.close, Button::Close);
    add(offers.maximize, Button::Maximize);
    add(offers.minimize, Button::Minimize);
    return buttons;
}

std::optional<Button> TitleBar::ButtonAt(const QPointF& local) const
{
    for (const auto& [button, area] : Buttons()) {
        if (area.contains(local.toPoint()))
            return button;
    }
    return std::nullopt;
}

// The edges a press at local would drag: none where the window keeps its size.
Qt::Edges TitleBar::EdgesAt(const QPointF& local) const
{
    if (!OffersOf(*window()).resize)
        return {};
    const QRect frame = Frame();
    const QPoint point = local.toPoint();
    const bool left = point.x() < kBorder;
    const bool right = point.x() >= frame.width() - kBorder;
    const bool top = point.y() < kBorder;
    const bool bottom = point.y() >= frame.height() - kBorder;
    // On a side, near a corner, the side it joins moves too.
    const bool onSide = left || right;
    const bool onTopOrBottom = top || bottom;
    Qt::Edges edges;
    if (left || (onTopOrBottom && point.x() < kCornerReach))
        edges |= Qt::LeftEdge;
    if (right || (onTopOrBottom && point.x() >= frame.width() - kCornerReach))
        edges |= Qt::RightEdge;
    if (top || (onSide && point.y() < kCornerReach))
        edges |= Qt::TopEdge;
    if (bottom || (onSide && point.y() >= frame.height() - kCornerReach))
        edges |= Qt::BottomEdge;
    return edges;
}

void TitleBar::ShowEdgeCursor(Qt::Edges edges)
{
    // The window's own cursor is the widgets' again once the pointer is back
    // over them: Qt sets it as the pointer enters the content.
    if (!edges) {
        if (m_edgeCursorShown)
            window()->unsetCursor();
        m_edgeCursorShown = false;
        return;
    }
    Qt::CursorShape shape = Qt::SizeVerCursor;
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        shape = Qt::SizeHorCursor;
    window()->setCursor(shape);
    m_edgeCursorShown = true;
}

void TitleBar::Press(Button button)
{
    QWindow* const shown = window();
    switch (button) {
    case Button::Close:
        // As a compositor's close request would come: the program may still
        // refuse it, and it is handled once this input is done with.
        QWindowSystemInterface::handleCloseEvent(shown);
        break;
    case Button::Maximize:
        shown->setWindowStates(shown->windowStates() ^ Qt::WindowMaximized);
        break;
    case Button::Minimize:
        shown->showMinimized();
        break;
    }
}

bool TitleBar::IsDoubleClick()
{
    const bool twice = m_lastTitlePress.isValid()
        && m_lastTitlePress.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (twice)
        m_lastTitlePress.invalidate();
    else
        m_lastTitlePress.start();
    return twice;
}

bool TitleBar::handleMouse(QWaylandInputDevice* device, const QPointF& local, const QPointF&,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    const QRect content = Frame().marginsRemoved(margins());
    const bool onFrame = !content.contains(local.toPoint());
    const Qt::Edges edges = onFrame ? EdgesAt(local) : Qt::Edges();
    ShowEdgeCursor(edges);
    const std::optional<Button> button = onFrame && !edges ? ButtonAt(local) : std::nullopt;

    // A move or resize hands the button to the compositor, which keeps its
    // release: the button is up again for the title bar as it is for Qt.
    bool handedOver = false;
    if (isLeftReleased(buttons)) {
        // A button acts when it is let go over itself, as buttons do.
        if (m_pressed && m_pressed == button)
            Press(*button);
        m_pressed.reset();
    } else if (onFrame && edges) {
        handedOver = isLeftClicked(buttons);
        startResize(device, edges, buttons);
    } else if (onFrame && isLeftClicked(buttons)) {
        m_pressed = button;
        if (!button && TitleArea().contains(local.toPoint())) {
            if (IsDoubleClick() && OffersOf(*window()).maximize) {
                Press(Button::Maximize);
            } else {
                handedOver = true;
                startMove(device, buttons);
            }
        }
    } else if (onFrame && isRightClicked(buttons) && TitleArea().contains(local.toPoint())) {
        showWindowMenu(device);
    }
    setMouseButtons(handedOver ? buttons & ~Qt::LeftButton : buttons);
    return onFrame;
}

bool TitleBar::handleTouch(QWaylandInputDevice*, const QPointF& local, const QPointF&, QEventPoint::State state,
    Qt::KeyboardModifiers)
{
    if (state != QEventPoint::Pressed)
        return false;
    if (const std::optional<Button> button = ButtonAt(local)) {
        Press(*button);
        return true;
    }
    if (TitleArea().contains(local.toPoint()))
        return window()->startSystemMove();
    return false;
}

void TitleBar::PaintButton(QPainter& painter, Button button, const QRectF& area) const
{
    painter.save();
    switch (button) {
    case Button::Close: {
        const qreal reach = area.height() / 4.6;
        const QPointF centre = area.center();
        painter.setPen(QPen(painter.pen().color(), 2));
        painter.drawLine(centre + QPointF(-reach, -reach), centre + QPointF(reach, reach));
        painter.drawLine(centre + QPointF(-reach, reach), centre + QPointF(reach, -reach));
        break;
    }
    case Button::Maximize: {
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF box = area.adjusted(4, 5, -4, -5);
        if (window()->windowStates() & Qt::WindowMaximized) {
            // Two windows, one behind the other: back to the normal size.
            const qreal inset = 2;
            painter.drawRect(box.adjusted(inset, 0, 0, -inset));
            painter.setBrush(QGuiApplication::palette().color(QPalette::Window));
            painter.drawRect(box.adjusted(0, inset, -inset, 0));
        } else {
            painter.drawRect(box);
            painter.drawLine(box.topLeft() + QPointF(0, 1), box.topRight() + QPointF(0, 1));
        }
        break;
    }
    case Button::Minimize: {
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF line = area.adjusted(5, 5, -5, -5);
        painter.setPen(QPen(painter.pen().color(), 2));
        painter.drawLine(line.bottomLeft(), line.bottomRight());
        break;
    }
    }
    painter.restore();
}

void TitleBar::paint(QPaintDevice* device)
{
    const QPalette palette = QGuiApplication::palette();
    const QRect frame = Frame();
    const QRect content = frame.marginsRemoved(margins());
    // The platform window knows first that the compositor has activated it,
    // and the title bar is painted again then.
    const bool active = window()->handle() && window()->handle()->isActive();
    const QColor ink = palette.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    QPainter painter(device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(QRegion(frame).subtracted(content));
    painter.fillRect(frame, palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setClipping(false);

    int left = kBorder + kButtonSpacing;
    const QIcon icon = window()->icon();
    if (!icon.isNull()) {
        const int top = (kTitleHeight - kIconSize) / 2;
        icon.paint(&painter, QRect(left, top, kIconSize, kIconSize));
        left += kIconSize + kButtonSpacing;
    }

    painter.setPen(ink);
    const auto buttons = Buttons();
    for (const auto& [button, area] : buttons)
        PaintButton(painter, button, area);

    // The caption, centred on the window where there is room, elided where not.
    const int right = (buttons.empty() ? frame.width() - kButtonsRightMargin : buttons.back().second.left()) - kButtonSpacing;
    const QString title = window()->title();
    if (!title.isEmpty() && right > left) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(14);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(title, Qt::ElideRight, right - left);
        QRect area(0, 0, metrics.horizontalAdvance(shown), kTitleHeight);
        area.moveLeft(std::clamp((frame.width() - area.width()) / 2, left, right - area.width()));
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
}

}

class FestcardTitleBarPlugin : public QtWaylandClient::QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "waylandtitlebar.json")
public:
    QWaylandAbstractDecoration* create(const QString&, const QStringList&) override { return new TitleBar; }
};

#include "waylandtitlebar.moc"
