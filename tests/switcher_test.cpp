// The slider chooses the picture: every operation on it shows exactly the
// picture at its position, judged from the rendered picture area.

#include "cardtest.h"
#include "cardview.h"
#include "formloader.h"
#include "unit1.h"

#include <QTest>

#include <memory>

// The locked card starts with every pane hidden, the open one with every
// pane shown, picture 8 on top.
constexpr int kFirstPicture = kLocked ? 0 : 8;

namespace {

// Key takes its key code and DragTo its target position from the row's argument; the clicks ignore
// it.
enum class Operation { Key, ClickLeftOfThumb, ClickRightOfThumb, ClickTicksRightOfThumb, DragTo };

} // namespace

Q_DECLARE_METATYPE(Operation)

class SwitcherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // A click beside the thumb, level with it or lower down on the tick marks.
    void click(int offsetFromThumb, bool onTicks = false)
    {
        TTrackBar* slider = form->TrackBar1;
        const QPoint thumb = ThumbCentre(slider);
        // Three pixels above the slider's lower edge is where the tick marks are hit.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(thumb.x() + offsetFromThumb, onTicks ? slider->height() - 3 : thumb.y()));
    }

    // Drags to the right only, so the target must lie above the current position.
    void drag(int target)
    {
        TTrackBar* slider = form->TrackBar1;
        QPoint at = ThumbCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        // Small steps let the loop stop as soon as the slider reaches the target. The width bound
        // ends a drag that never gets there, and the caller's position check then fails.
        while (slider->sliderPosition() != target && at.x() < slider->width()) {
            at.rx() += 2;
            QTest::mouseMove(slider, at);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    }

private slots:
    // Runs before every test function and every data row, so each starts from a new form with its
    // slider at 1.
    void init()
    {
        form.reset(LoadForm<TForm1>());
        // The user operations need a slider that takes input, whatever state the form starts in.
        form->TrackBar1->setEnabled(true);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void operations_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("position");

        // Starting at 1 the program has not moved the slider, so the first
        // state still holds: only the operation itself can show the picture.
        QTest::newRow("Left at the minimum") << 1 << Operation::Key << int(Qt::Key_Left) << 1;
        QTest::newRow("Home at the minimum") << 1 << Operation::Key << int(Qt::Key_Home) << 1;
        QTest::newRow("Right from the minimum") << 1 << Operation::Key << int(Qt::Key_Right) << 2;
        QTest::newRow("Right in between") << 4 << Operation::Key << int(Qt::Key_Right) << 5;
        QTest::newRow("Left in between") << 4 << Operation::Key << int(Qt::Key_Left) << 3;
        // Page steps are 2, so 3 goes to 5; the clicks beside the thumb below move by the same
        // step.
        QTest::newRow("Page Up in between") << 3 << Operation::Key << int(Qt::Key_PageUp) << 5;
        QTest::newRow("End from 2") << 2 << Operation::Key << int(Qt::Key_End) << 8;
        QTest::newRow("Right at the maximum") << 8 << Operation::Key << int(Qt::Key_Right) << 8;
        QTest::newRow("Home from the maximum") << 8 << Operation::Key << int(Qt::Key_Home) << 1;
        QTest::newRow("click right of the thumb") << 1 << Operation::ClickRightOfThumb << 0 << 3;
        QTest::newRow("click left of the thumb") << 6 << Operation::ClickLeftOfThumb << 0 << 4;
        QTest::newRow("click on the tick marks right of the thumb") << 2 << Operation::ClickTicksRightOfThumb << 0 << 4;
        // A full page step from 7 would be 9; the range ends it at 8.
        QTest::newRow("click right of the thumb near the maximum") << 7 << Operation::ClickRightOfThumb << 0 << 8;
        QTest::newRow("drag from 1 to 5") << 1 << Operation::DragTo << 5 << 5;
        QTest::newRow("drag from 3 to 7") << 3 << Operation::DragTo << 7 << 7;
    }

    void operations()
    {
        QFETCH(int, start);
        QFETCH(Operation, operation);
        QFETCH(int, argument);
        QFETCH(int, position);

        // For any start but 1 this is itself a change and already shows the picture at start,
        // before the operation runs.
        form->TrackBar1->setValue(start);
        switch (operation) {
        case Operation::Key:
            QTest::keyClick(form->TrackBar1, Qt::Key(argument));
            break;
        case Operation::ClickLeftOfThumb:
            click(-25);
            break;
        case Operation::ClickRightOfThumb:
            click(25);
            break;
        case Operation::ClickTicksRightOfThumb:
            click(25, true);
            break;
        case Operation::DragTo:
            drag(argument);
            break;
        }
        QCOMPARE(form->TrackBar1->Position(), position);
        // Pictures are numbered like slider positions, so one expected value serves both checks.
        QCOMPARE(ShownPicture(form.get()), position);
    }

    void programMoveShowsOnlyOnChange()
    {
        // Setting the position the slider already has raises nothing.
        form->TrackBar1->setValue(1);
        QCOMPARE(ShownPicture(form.get()), kFirstPicture);
        // A real change made by the program, unlike the one above, does reach the handler.
        form->TrackBar1->setValue(6);
        QCOMPARE(ShownPicture(form.get()), 6);
    }

    void disabledSliderIgnoresTheUser()
    {
        form->TrackBar1->setEnabled(false);
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        click(25);
        QCOMPARE(form->TrackBar1->Position(), 1);
        // Had either input got through to the handler, the picture at the slider's position would
        // have replaced the first one, even with the slider still at 1.
        QCOMPARE(ShownPicture(form.get()), kFirstPicture);
    }

    void everyPictureCanBeShown()
    {
        // Counts down because the slider starts at 1: going up, the first setValue(1) would change
        // nothing and picture 1 would not appear.
        for (int n = 8; n >= 1; --n) {
            form->TrackBar1->setValue(n);
            QCOMPARE(ShownPicture(form.get()), n);
        }
    }

    void hidingEveryPaneLeavesTheBackground()
    {
        // Brings up a picture first, so that the 0 at the end can only come from hiding the panes.
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QCOMPARE(ShownPicture(form.get()), 2);
        for (TImage* pane : form->findChildren<TImage*>())
            pane->setVisible(false);
        QCOMPARE(ShownPicture(form.get()), 0);
    }

    void handlerIsIdempotent()
    {
        form->TrackBar1->setValue(3);
        // Whole images are compared instead of picture numbers, since ShownPicture would let
        // slight differences pass.
        const QImage once = PictureArea(form.get());
        // Called directly, because setting the slider to 3 again would raise no event.
        form->TrackBar1Change(form->TrackBar1);
        form->TrackBar1Change(form->TrackBar1);
        QCOMPARE(PictureArea(form.get()), once);
    }
};

// The test class is defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(SwitcherTest)
#include "switcher_test.moc"
