#pragma once

#include <QString>

class QWidget;

// Which card a test of both cards is built for.
#ifdef FESTCARD_LOCKED
inline constexpr bool kLocked = true;
#else
inline constexpr bool kLocked = false;
#endif

// Types text into widget as a keyboard does, a key press and release for
// each character. (QTest::keyClicks takes only Latin-1.)
void TypeText(QWidget* widget, const QString& text);
