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
