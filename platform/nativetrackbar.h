#pragma once

#include <QAbstractSlider>

#include <optional>

// What the Windows common controls' trackbar does with a key, for a
// horizontal trackbar as the card's: Left and Up step towards the minimum,
// Right and Down towards the maximum, Page Up and Page Down by the page
// towards each, Home and End to either end, whatever modifier is held. Qt's
// slider takes Up and Page Up the other way. Other keys: nothing (nullopt).
std::optional<QAbstractSlider::SliderAction> TrackBarKeyAction(int key);

// Whether a slider follows the native trackbar's keys (TrackBarKeyAction)
// and leaves the wheel to its parent, as the trackbar does: on Windows. On
// other systems the slider is Qt's own.
constexpr bool kSliderIsNativeTrackBar =
#ifdef Q_OS_WIN
    true;
#else
    false;
#endif
