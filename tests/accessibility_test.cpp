// The card for someone who uses a screen reader or only the keyboard: what the
// accessibility interfaces of its controls report, and that every step can be
// taken with keys alone. Built once for each program.

#include "cardtest.h"
#include "cardview.h"
#include "formloader.h"
#include "unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// A key goes where the keyboard focus is, as it would from a keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the keyboard focus");
    QTest::keyClick(focus, key, modifiers);
}

// Text goes where the keyboard focus is.
void type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the keyboard focus");
    TypeText(focus, text);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    QAccessibleInterface* slider() const { return QAccessible::queryAccessibleInterface(form->TrackBar1); }

    // Shows the window as the user gets it and, on the locked card, types the
    // unlock word into the field that has the focus.
    void showAndUnlock()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
#ifdef FESTCARD_LOCKED
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        type(QString::fromUtf8(FESTCARD_TEST_UNLOCK_WORD));
        QVERIFY(form->TrackBar1->isEnabled());
        press(Qt::Key_Tab);
#endif
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
    }

private slots:
    void init() { form.reset(LoadForm<TForm1>()); }
    void cleanup() { form.reset(); }

    void sliderReportsItsRange()
    {
        QAccessibleInterface* iface = slider();
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Slider);
        QCOMPARE(iface->state().disabled, kLocked);
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 8);
        QCOMPARE(value->currentValue().toInt(), 1);
        QCOMPARE(value->minimumStepSize().toInt(), 1);
    }

    void sliderReportsEachPosition_data()
    {
        QTest::addColumn<int>("position");
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("%d", n) << n;
    }

    void sliderReportsEachPosition()
    {
        QFETCH(int, position);
        showAndUnlock();
        press(Qt::Key_Home);
        for (int n = 1; n < position; ++n)
            press(Qt::Key_Right);
        QCOMPARE(form->TrackBar1->Position(), position);
        QCOMPARE(slider()->valueInterface()->currentValue().toInt(), position);
        QCOMPARE(ShownPicture(form.get()), position);
    }

    void sliderValueFollowsAKeyPress()
    {
        showAndUnlock();
        QAccessibleValueInterface* value = slider()->valueInterface();
        press(Qt::Key_Right);
        QCOMPARE(value->currentValue().toInt(), 2);
        press(Qt::Key_PageUp);
        QCOMPARE(value->currentValue().toInt(), 4);
        press(Qt::Key_Left);
        QCOMPARE(value->currentValue().toInt(), 3);
        // Setting the value through the interface moves the slider and shows the picture.
        value->setCurrentValue(6);
        QCOMPARE(form->TrackBar1->Position(), 6);
        QCOMPARE(ShownPicture(form.get()), 6);
    }

    void arrowsMoveTheSlider_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("position");
        // Single keys from a given position are the switcher test's; these
        // are runs of keys from the focus as the keyboard user gets it, the
        // up and down arrows among them.
        QTest::newRow("Right Right Left") << QList<int> { Qt::Key_Right, Qt::Key_Right, Qt::Key_Left } << 2;
        QTest::newRow("Up") << QList<int> { Qt::Key_Up } << 2;
        QTest::newRow("Down at the minimum") << QList<int> { Qt::Key_Down } << 1;
        QTest::newRow("Page Up Page Up") << QList<int> { Qt::Key_PageUp, Qt::Key_PageUp } << 5;
    }

    void arrowsMoveTheSlider()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, position);
        showAndUnlock();
        for (int key : keys)
            press(Qt::Key(key));
        QCOMPARE(form->TrackBar1->Position(), position);
        QCOMPARE(ShownPicture(form.get()), position);
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
    }

    void tabOrder()
    {
        showAndUnlock();
        if (!kLocked) {
            // The slider is the only control that takes the focus.
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
            return;
        }
#ifdef FESTCARD_LOCKED
        // Slider, then field, then round again; Shift+Tab goes back.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
#endif
    }

#ifdef FESTCARD_LOCKED
    void passwordFieldIsNamed()
    {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(form->Edit1);
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Пароль"));
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(field->state().passwordEdit);
        QVERIFY(field->state().focusable);
    }

    void passwordFieldKeepsItsText()
    {
        // A screen reader hears the stars, never the letters.
        form->Edit1->setText(QStringLiteral("Ранок"));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(form->Edit1);
        QVERIFY(!field->text(QAccessible::Value).contains(QStringLiteral("Ранок")));
        if (QAccessibleTextInterface* text = field->textInterface())
            QVERIFY(!text->text(0, text->characterCount()).contains(QStringLiteral("Ранок")));
    }

    void captionLabelsTheField()
    {
        // A screen reader names the field by its caption, the caption as the field's label.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(form->Edit1);
        QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(form->Label1);
        QCOMPARE(caption->role(), QAccessible::StaticText);
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("Пароль"));
        // Qt's relations read "the first is the Label of the second".
        const auto labels = field->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), form->Label1);
        const auto labelled = caption->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), form->Edit1);
    }

    void lockedSliderIsOutOfTheWay()
    {
        // Until the word is typed the field has the focus, and Tab keeps it there.
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        press(Qt::Key_Right);
        QCOMPARE(form->TrackBar1->Position(), 1);
        QCOMPARE(ShownPicture(form.get()), 0);
        QVERIFY(slider()->state().disabled);
    }

    void theWordTypedWithKeysUnlocks()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        type(QString::fromUtf8(FESTCARD_TEST_UNLOCK_WORD));
        QVERIFY(!slider()->state().disabled);
        // Unlocking shows nothing yet; the first key on the slider does.
        QCOMPARE(ShownPicture(form.get()), 0);
        press(Qt::Key_Tab);
        press(Qt::Key_Left);
        QCOMPARE(ShownPicture(form.get()), 1);
    }
#else
    void sliderHasTheFocusAtOnce()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
        // All eight panes show at first, so picture 8; the first key shows the slider's.
        QCOMPARE(ShownPicture(form.get()), 8);
        press(Qt::Key_Left);
        QCOMPARE(ShownPicture(form.get()), 1);
    }
#endif
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
