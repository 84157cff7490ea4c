#include "screenfit.h"

#include <algorithm>

namespace {

// One axis: the frame from start over length, the area from areaStart over areaLength.
int fitAlong(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}

QPoint FitOnScreen(const QRect& frame, const QRect& available)
{
    return { fitAlong(frame.x(), frame.width(), available.x(), available.width()),
        fitAlong(frame.y(), frame.height(), available.y(), available.height()) };
}

LayoutScale ScaleToFit(QSize client, const QMargins& frame, QSize available)
{
    const QSize room = available.shrunkBy(frame);
    if ((client.width() <= room.width() && client.height() <= room.height()) || room.isEmpty() || client.isEmpty())
        return {};
    // The side with less room for its length decides; the other, scaled by
    // the same factor and rounded, cannot come out longer than its room.
    if (qint64(room.width()) * client.height() < qint64(room.height()) * client.width())
        return { room.width(), client.width() };
    return { room.height(), client.height() };
}

int ScaledLength(int length, const LayoutScale& scale)
{
    const qint64 scaled = qint64(length) * scale.multiplier;
    const qint64 half = scale.divider / 2;
    return int(scaled >= 0 ? (scaled + half) / scale.divider : -((-scaled + half) / scale.divider));
}
