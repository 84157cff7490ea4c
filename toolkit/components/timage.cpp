#include "timage.h"

#include "accessiblefactory.h"
#include "accessibleupdates.h"
#include "atspievents.h"
#include "einvalidgraphic.h"
#include "settingerrors.h"
#include "tjpegimage.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QResource>

#include <cstdio>

namespace {

class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(TImage* pane)
        : QAccessibleWidget(pane, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const TImage*>(widget())->Covered())
            state.invisible = true;
        return state;
    }
};

// Qt's AT-SPI bridge reports a pane shown or hidden as showing or not, though
// a pane shown under another stays unseen, and never as visible or not, which
// clients that keep states (as screen readers do) then keep from the start.
// What every pane beside it now is goes out instead, both states.
void tellSeenInstead(QAccessibleEvent* event)
{
    const bool showOrHide = event->type() == QAccessible::ObjectShow || event->type() == QAccessible::ObjectHide;
    if (!showOrHide || !AtSpiEvents::Connected()) {
        SendAccessibleUpdate(event);
        return;
    }
    TImage::TellSeen(static_cast<TImage*>(event->object())->parentWidget());
}

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    RegisterAccessible<TImage, PaneAccessible>();
    RegisterAccessibleUpdateFilter(staticMetaObject, &tellSeenInstead);
}

const TImage* TImage::OnShow(const QWidget* parent)
{
    if (!parent)
        return nullptr;
    const QObjectList& children = parent->children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        const auto* pane = qobject_cast<const TImage*>(*child);
        if (pane && pane->Seen())
            return pane;
    }
    return nullptr;
}

void TImage::TellSeen(QWidget* parent)
{
    if (!parent)
        return;
    for (QObject* child : parent->children()) {
        auto* pane = qobject_cast<TImage*>(child);
        if (!pane || pane->m_toldSeen == pane->Seen())
            continue;
        const bool seen = pane->Seen();
        pane->m_toldSeen = seen;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane);
        AtSpiEvents::StateChanged(accessible, QStringLiteral("showing"), seen);
        AtSpiEvents::StateChanged(accessible, QStringLiteral("visible"), seen);
    }
}

bool TImage::Covered() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return false;
    // Children are painted in the order of this list, each over the ones before.
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<TImage*>(this)) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
        if (above && !above->isHidden() && above->testAttribute(Qt::WA_OpaquePaintEvent) && above->geometry().contains(geometry()))
            return true;
    }
    return false;
}

void TImage::SetPicture(const QString& picture)
{
    const qsizetype space = picture.indexOf(u' ');
    const QString kind = picture.left(space);
    const QString resource = space < 0 ? QString() : picture.mid(space + 1);
    // Settings are applied through Qt's property system, which exceptions
    // must not cross: a setting that cannot be applied is reported instead.
    if (kind != QLatin1String("TJpegImage")) {
        ReportSettingError(this, QStringLiteral("%1: unknown picture kind \"%2\"").arg(objectName(), kind));
        return;
    }
    // The stream stays inside the program's embedded resources; nothing is copied.
    const QResource embedded(resource);
    if (!embedded.isValid() || embedded.compressionAlgorithm() != QResource::NoCompression) {
        ReportSettingError(this, QStringLiteral("%1: picture stream \"%2\" not found").arg(objectName(), resource));
        return;
    }
    m_picture = picture;
    m_stream = QByteArrayView(reinterpret_cast<const char*>(embedded.data()), embedded.size());
}

QRect TImage::DestRect() const
{
    // The rules of a stretched, proportional or centred picture.
    QSizeF size = m_naturalSize;
    const QSizeF pane = this->size();
    if (m_stretch || (m_proportional && (size.width() > pane.width() || size.height() > pane.height()))) {
        if (m_proportional && !size.isEmpty())
            size.scale(pane, Qt::KeepAspectRatio);
        else
            size = pane;
    }
    QPointF origin(0, 0);
    if (m_center)
        origin = QPointF((pane.width() - size.width()) / 2, (pane.height() - size.height()) / 2);
    return QRectF(origin, size).toRect();
}

void TImage::Loaded()
{
    TComponent::Loaded();
    if (m_stream.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage pixels;
    try {
        pixels = TJpegImage::Decode(m_stream, [&](QSize natural) {
            m_naturalSize = natural;
            return (QSizeF(DestRect().size()) * ratio).toSize();
        });
    } catch (const EInvalidGraphic& error) {
        // A picture that cannot be shown leaves its pane empty; the window
        // and every other pane work as usual.
        std::fprintf(stderr, "%s: picture %s cannot be shown: %s\n", qPrintable(objectName()), qPrintable(m_picture.mid(m_picture.indexOf(u' ') + 1)), error.what());
        m_naturalSize = QSize();
        return;
    }
    m_prepared = QPixmap::fromImage(std::move(pixels));
    m_prepared.setDevicePixelRatio(ratio);
    // An opaque picture that covers the whole pane hides what lies beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_transparent && DestRect() == rect());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_prepared.isNull())
        return;
    QPainter painter(this);
    const QRect dest = DestRect();
    if (m_prepared.deviceIndependentSize() == QSizeF(dest.size())) {
        painter.drawPixmap(dest.topLeft(), m_prepared);
    } else {
        // The window moved to a screen of another pixel ratio: draw what was prepared, smoothly scaled.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(dest, m_prepared);
    }
}
