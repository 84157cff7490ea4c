/*
 * Turns text into key events and sends them to a widget one by one.
 */
#include "cardtest.h"

#include <QTest>

void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        // Qt numbers its letter keys by their upper-case code, so "a" becomes Key_A, while the
        // text sent along keeps its case.
        const auto key = Qt::Key(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(character), Qt::NoModifier);
    }
}
