// The rules the toolkit keeps for every window: how a description is read,
// what makes creation fail, and when events reach their handlers.

#include "cardview.h"
#include "errors.h"
#include "formloader.h"
#include "tapplication.h"
#include "testforms.h"
#include "tlabel.h"
#include "windowoffers.h"

#include <QAccessible>
#include <QFontInfo>
#include <QMessageBox>
#include <QScreen>
#include <QWheelEvent>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

enum class SliderWay { KeyRight, ClickRightOfThumb, WheelUp, AccessibleValue, AccessibleValueUnchanged, AccessibleIncrease, AccessibleDecrease };

void operate(TTrackBar* slider, SliderWay way)
{
    slider->setRange(1, 8);
    slider->resize(158, 26);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
    QVERIFY(accessible && accessible->valueInterface() && accessible->actionInterface());
    switch (way) {
    case SliderWay::KeyRight:
        QTest::keyClick(slider, Qt::Key_Right);
        break;
    case SliderWay::ClickRightOfThumb:
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 3, ThumbCentre(slider).y()));
        break;
    case SliderWay::WheelUp: {
        const QPointF at = ThumbCentre(slider);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        break;
    }
    case SliderWay::AccessibleValue:
        accessible->valueInterface()->setCurrentValue(2);
        break;
    case SliderWay::AccessibleValueUnchanged:
        accessible->valueInterface()->setCurrentValue(slider->Position());
        break;
    case SliderWay::AccessibleIncrease:
        accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        break;
    case SliderWay::AccessibleDecrease:
        accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(SliderWay)

class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RequireDerivedFormResource = true; }

    void textControlsNameTheFamilyTheirTextIsDrawnIn()
    {
        // Qt's generic theme gives fontconfig's "Sans Serif", a name no
        // installed font bears; Qt then sorts every installed font for
        // fallbacks for each script of text, the label's Cyrillic too.
        const QString alias = QStringLiteral("Sans Serif");
        QWidget window;
        QFont windowFont(alias);
        windowFont.setPointSizeF(9);
        window.setFont(windowFont);
        const QString drawnIn = QFontInfo(windowFont).family();
        QVERIFY(!drawnIn.isEmpty());
        if (drawnIn == alias)
            QSKIP("an installed font is named Sans Serif");

        auto* label = new TLabel(&window);
        label->SetCaption(QStringLiteral("Пароль"));
        auto* field = new TEdit(&window);
        for (const QWidget* control : { static_cast<QWidget*>(label), static_cast<QWidget*>(field) }) {
            QCOMPARE(control->font().families(), QStringList { drawnIn });
            QCOMPARE(control->font().pointSizeF(), 9.0);
        }
        // Only the family is theirs: the size still follows the window's.
        windowFont.setPointSizeF(12);
        window.setFont(windowFont);
        QCOMPARE(label->font().pointSizeF(), 12.0);
        QCOMPARE(field->font().pointSizeF(), 12.0);
    }

    void missingDescriptionNamesTheClass()
    {
        try {
            delete LoadForm<TMissingForm>();
            QFAIL("a form without its description was created");
        } catch (const EResNotFound& error) {
            QVERIFY2(QByteArray(error.what()).contains("TMissingForm"), error.what());
        }
    }

    void missingDescriptionIsFineWhenNotRequired()
    {
        RequireDerivedFormResource = false;
        std::unique_ptr<TMissingForm> form(LoadForm<TMissingForm>());
        RequireDerivedFormResource = true;
        QVERIFY(form->children().isEmpty() || form->findChildren<QWidget*>().isEmpty());
    }

    void brokenDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown handler") << "unknown-handler" << "TrackBar1Moved";
        QTest::newRow("unknown kind of component") << "unknown-kind" << "TButton";
        QTest::newRow("control without a reference") << "unreferenced-control" << "TrackBar2";
        QTest::newRow("reference without a control") << "missing-control" << "TrackBar1";
        QTest::newRow("unknown setting") << "unknown-setting" << "Maximum";
        QTest::newRow("unknown picture kind") << "unknown-picture-kind" << "TPngImage";
        QTest::newRow("description of another class") << "other-class" << "TForm1";
        QTest::newRow("malformed XML, with its line") << "malformed-xml" << "line 7";
        QTest::newRow("a string for a number") << "wrong-type-setting" << "maximum";
        QTest::newRow("two controls of one name") << "duplicate-name" << "TrackBar1";
        QTest::newRow("tab stop without a control") << "unknown-tab-stop" << "TrackBar9";
        QTest::newRow("a resource file to load") << "resource-file" << "include";
        QTest::newRow("caption for a control that is not there") << "unknown-buddy" << "Edit9";
    }

    void brokenDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, named);
        TBrokenForm::description = QStringLiteral(":/forms/%1.ui").arg(description);
        try {
            delete LoadForm<TBrokenForm>();
            QFAIL("a form with a broken description was created");
        } catch (const EReadError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(named), error.what());
            QVERIFY2(message.contains(QLatin1String("TBrokenForm")), error.what());
        }
    }

    void noEventsWhileLoading()
    {
        // The description moves the slider to 5 and fills the field.
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        QCOMPARE(form->TrackBar1->Position(), 5);
        QCOMPARE(form->Edit1->Text(), QStringLiteral("loaded"));
        QCOMPARE(form->sliderChanges, 0);
        QCOMPARE(form->fieldChanges, 0);

        // Once loaded, both are delivered.
        form->TrackBar1->setValue(6);
        form->Edit1->setText(QStringLiteral("typed"));
        QCOMPARE(form->sliderChanges, 1);
        QCOMPARE(form->fieldChanges, 1);
    }

    void sliderReportsEveryUserOperation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        QTest::newRow("Left at the minimum") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("Right at the maximum") << 8 << int(Qt::Key_Right) << 8;
        QTest::newRow("Right in between") << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("Page Down in between") << 5 << int(Qt::Key_PageDown) << 3;
    }

    void sliderReportsEveryUserOperation()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, position);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->TrackBar1->setRange(1, 8);
        form->TrackBar1->setValue(start);
        form->sliderChanges = 0;
        QTest::keyClick(form->TrackBar1, Qt::Key(key));
        QCOMPARE(form->TrackBar1->Position(), position);
        QCOMPARE(form->sliderChanges, 1);
    }

    void trackClickPagesEvenWhereTheStyleJumps()
    {
        // A style that would move the thumb straight to the click, as some platforms do.
        class JumpingStyle : public QProxyStyle {
        public:
            int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
            {
                return hint == SH_Slider_AbsoluteSetButtons ? int(Qt::LeftButton) : QProxyStyle::styleHint(hint, option, widget, data);
            }
        };
        QApplication::setStyle(new JumpingStyle);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->TrackBar1->setRange(1, 8);
        form->TrackBar1->setValue(1);
        form->TrackBar1->resize(158, 26);
        const QPoint thumb = ThumbCentre(form->TrackBar1);
        QTest::mouseClick(form->TrackBar1, Qt::LeftButton, {}, QPoint(150, thumb.y()));
        QCOMPARE(form->TrackBar1->Position(), 3);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    void sliderReportsProgramMovesOnlyWhenTheyMove()
    {
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->TrackBar1->setValue(5);
        QCOMPARE(form->sliderChanges, 0);
        form->TrackBar1->setValue(2);
        QCOMPARE(form->sliderChanges, 1);
    }

    // Every way a user can move a slider: input events, and what assistive
    // technology asks for through the slider's accessible interface.
    static void sliderOperations()
    {
        QTest::addColumn<SliderWay>("way");
        QTest::addColumn<int>("position"); // where it goes from 5 while enabled
        QTest::newRow("key Right") << SliderWay::KeyRight << 6;
        QTest::newRow("click beside the thumb") << SliderWay::ClickRightOfThumb << 7;
        QTest::newRow("mouse wheel") << SliderWay::WheelUp << 7; // by the page step at most
        QTest::newRow("accessible value") << SliderWay::AccessibleValue << 2;
        QTest::newRow("accessible value where it is") << SliderWay::AccessibleValueUnchanged << 5;
        QTest::newRow("accessible action Increase") << SliderWay::AccessibleIncrease << 6;
        QTest::newRow("accessible action Decrease") << SliderWay::AccessibleDecrease << 4;
    }

    void disabledSliderTakesNoOperation_data() { sliderOperations(); }
    void disabledSliderTakesNoOperation()
    {
        QFETCH(SliderWay, way);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->TrackBar1->setEnabled(false);
        operate(form->TrackBar1, way);
        QCOMPARE(form->TrackBar1->Position(), 5);
        QCOMPARE(form->sliderChanges, 0);
    }

    void enabledSliderReportsEachOperationOnce_data() { sliderOperations(); }
    void enabledSliderReportsEachOperationOnce()
    {
        QFETCH(SliderWay, way);
        QFETCH(int, position);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        operate(form->TrackBar1, way);
        QCOMPARE(form->TrackBar1->Position(), position);
        QCOMPARE(form->sliderChanges, 1);
    }

    // Qt's offscreen platform has one screen of 800 x 800, no panels, and
    // gives every window a frame 2 pixels wide all round.
    void placedOnTheScreen_data()
    {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QPoint>("frameAt");
        QTest::newRow("fits: stays") << QRect(100, 50, 300, 200) << QPoint(100, 50);
        QTest::newRow("past the right and bottom edges: moved in") << QRect(700, 700, 300, 200) << QPoint(496, 596);
        QTest::newRow("above and left of the screen: moved in") << QRect(-50, -20, 300, 200) << QPoint(0, 0);
        QTest::newRow("wider than the screen: left edge, moved up") << QRect(327, 185, 810, 650) << QPoint(0, 146);
        QTest::newRow("larger than the screen: top-left") << QRect(327, 185, 900, 900) << QPoint(0, 0);
    }

    void placedOnTheScreen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
        QFETCH(QRect, designed);
        QFETCH(QPoint, frameAt);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->SetLeft(designed.x());
        form->SetTop(designed.y());
        form->SetClientWidth(designed.width());
        form->SetClientHeight(designed.height());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_COMPARE(form->frameGeometry(), QRect(frameAt, designed.size().grownBy(QMargins(2, 2, 2, 2))));
        // The designed place is kept for the next time.
        QCOMPARE(QPoint(form->Left(), form->Top()), designed.topLeft());
    }

    void borderStyleDecidesResizingAndMaximising_data()
    {
        QTest::addColumn<TForm::TFormBorderStyle>("style");
        QTest::addColumn<bool>("sizeable");
        QTest::newRow("bsSingle") << TForm::bsSingle << false;
        QTest::newRow("bsSizeable") << TForm::bsSizeable << true;
    }

    void borderStyleDecidesResizingAndMaximising()
    {
        QFETCH(TForm::TFormBorderStyle, style);
        QFETCH(bool, sizeable);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        form->SetBorderStyle(style);
        QCOMPARE(form->minimumSize() != form->maximumSize(), sizeable);
        QCOMPARE(bool(form->windowFlags() & Qt::WindowMaximizeButtonHint), sizeable);
        QCOMPARE(bool(form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint), !sizeable);
        // Both keep the title bar, the window menu, minimising and closing.
        const Qt::WindowFlags kept = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        QCOMPARE(form->windowFlags() & kept, kept);
        QCOMPARE(form->windowType(), Qt::Window);
        // What the title bars offer follows.
        form->winId();
        const WindowOffers offers = OffersOf(*form->windowHandle());
        QCOMPARE(offers.resize, sizeable);
        QCOMPARE(offers.maximize, sizeable);
        QVERIFY(offers.minimize);
        QVERIFY(offers.close);
    }

    void offersFollowFlagsAndSize_data()
    {
        QTest::addColumn<Qt::WindowFlags>("flags");
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<QList<bool>>("offered"); // resize, maximize, minimize, close
        const Qt::WindowFlags chosen = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        QTest::newRow("usual buttons") << Qt::WindowFlags(Qt::Window) << false << QList { true, true, true, true };
        // Maximising is no offer where the size cannot change, asked for or not.
        QTest::newRow("usual buttons, fixed size") << Qt::WindowFlags(Qt::Window) << true << QList { false, false, true, true };
        QTest::newRow("chosen: none") << chosen << false << QList { true, false, false, false };
        QTest::newRow("chosen: maximise") << (chosen | Qt::WindowMaximizeButtonHint) << false << QList { true, true, false, false };
        QTest::newRow("chosen: maximise, fixed size") << (chosen | Qt::WindowMaximizeButtonHint) << true << QList { false, false, false, false };
        QTest::newRow("chosen: minimise, close") << (chosen | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) << true
                                                 << QList { false, false, true, true };
    }

    void offersFollowFlagsAndSize()
    {
        QFETCH(Qt::WindowFlags, flags);
        QFETCH(bool, fixedSize);
        QFETCH(QList<bool>, offered);
        QWindow window;
        window.setFlags(flags);
        if (fixedSize) {
            window.setMinimumSize(QSize(300, 200));
            window.setMaximumSize(QSize(300, 200));
        }
        const WindowOffers offers = OffersOf(window);
        QCOMPARE((QList { offers.resize, offers.maximize, offers.minimize, offers.close }), offered);
    }

    void noEventsWhileDestroying()
    {
        // A control that goes first when the form is destroyed, and changes
        // the field's text and the slider's position as it goes.
        class ChangesAsItGoes : public QWidget {
        public:
            explicit ChangesAsItGoes(TCountingForm* form)
                : QWidget(form)
                , m_field(form->Edit1)
                , m_slider(form->TrackBar1)
            {
                lower(); // first among the form's controls, so deleted first
            }
            ~ChangesAsItGoes() override
            {
                m_field->setText(QStringLiteral("changed while the window goes"));
                m_slider->setValue(m_slider->Position() + 1);
            }

        private:
            TEdit* m_field;
            TTrackBar* m_slider;
        };

        // Qt itself calls no handler of a form whose class's destructor has
        // run; what else listens to the controls' events must not hear them
        // either.
        auto* form = LoadForm<TCountingForm>();
        form->show();
        new ChangesAsItGoes(form);
        int raised = 0;
        connect(form->Edit1, &TEdit::Change, this, [&raised] { ++raised; });
        connect(form->TrackBar1, &TTrackBar::Change, this, [&raised] { ++raised; });
        delete form;
        QCOMPARE(raised, 0);
    }

    // Each kind of report a control makes, to a handler that throws.
    void handlerErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<bool>("slider");
        QTest::newRow("slider moved") << true;
        QTest::newRow("field typed in") << false;
    }

    // What the handler throws is caught inside the toolkit, before it can
    // unwind through Qt's signal dispatch: the user is told, a listener
    // connected after the handler still hears the event, and the control and
    // its handler go on working.
    void handlerErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(bool, slider);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const auto report = [&] {
            if (slider)
                QTest::keyClick(form->TrackBar1, Qt::Key_Right);
            else
                QTest::keyClick(form->Edit1, Qt::Key_X);
        };
        const auto changes = [&] { return slider ? form->sliderChanges : form->fieldChanges; };
        int heardAfterTheHandler = 0;
        if (slider)
            connect(form->TrackBar1, &TTrackBar::Change, this, [&] { ++heardAfterTheHandler; });
        else
            connect(form->Edit1, &TEdit::Change, this, [&] { ++heardAfterTheHandler; });
        form->failInHandler = true;

        QString shown;
        QTimer::singleShot(0, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        report();
        QCOMPARE(shown, QStringLiteral("the handler failed"));
        QCOMPARE(heardAfterTheHandler, 1);
        QCOMPARE(slider ? QString::number(form->TrackBar1->Position()) : form->Edit1->Text(), slider ? QStringLiteral("6") : QStringLiteral("loadedx"));

        // At the throw, the toolkit's binding, which catches, lies between
        // the handler and Qt: no frame of a Qt library comes before it.
        const auto binding = std::find_if(form->stackAtThrow.cbegin(), form->stackAtThrow.cend(),
            [](const StackFrame& frame) { return frame.function.startsWith(QLatin1String("EventBinding::")); });
        QVERIFY2(binding != form->stackAtThrow.cend(), "the handler was not called by the toolkit's binding");
        for (auto frame = form->stackAtThrow.cbegin(); frame != binding; ++frame)
            QVERIFY2(!frame->file.contains(QLatin1String("libQt6")), qPrintable(frame->function + QLatin1String(" in ") + frame->file));

        // The control and its handler go on working.
        form->failInHandler = false;
        report();
        QCOMPARE(heardAfterTheHandler, 2);
        QCOMPARE(changes(), 2);
        QCOMPARE(slider ? QString::number(form->TrackBar1->Position()) : form->Edit1->Text(), slider ? QStringLiteral("7") : QStringLiteral("loadedxx"));
    }

    // A warning of Qt's own while a description is read is Qt's business: it
    // reaches Qt's message handler, and the window is built.
    void unrelatedQtWarningWhileReading()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such signal .*noSuchSignal")));
        std::unique_ptr<TWarningForm> form(LoadForm<TWarningForm>());
        QVERIFY(form->MakesQtWarn());
        QCOMPARE(form->ClientWidth(), 200);
        QCOMPARE(form->TrackBar1->Position(), 3);
    }

    // A description read while another is being read (a setting of the
    // outer form reads one that is refused): each reading hears only the
    // reports of its own window.
    void readingInsideReading_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("outerRefusal"); // empty: the outer window is built
        QTest::newRow("outer fine") << "nesting-good" << QString();
        QTest::newRow("outer refused too") << "nesting-bad" << "/no/such.jpg";
    }

    void readingInsideReading()
    {
        QFETCH(QString, description);
        QFETCH(QString, outerRefusal);
        TNestingForm::description = QStringLiteral(":/forms/%1.ui").arg(description);
        QString refused;
        std::unique_ptr<TNestingForm> form;
        try {
            form.reset(LoadForm<TNestingForm>());
        } catch (const EReadError& error) {
            refused = QString::fromUtf8(error.what());
        }
        if (outerRefusal.isEmpty()) {
            QVERIFY2(form, qPrintable(refused));
            QVERIFY(form->Image1->HasPicture());
            QVERIFY2(form->innerRefusal.contains(QLatin1String("TPngImage")), qPrintable(form->innerRefusal));
            QVERIFY2(form->innerRefusal.contains(QLatin1String("TBrokenForm")), qPrintable(form->innerRefusal));
        } else {
            QVERIFY2(refused.contains(outerRefusal), qPrintable(refused));
            QVERIFY2(refused.contains(QLatin1String("TNestingForm")), qPrintable(refused));
            QVERIFY2(!refused.contains(QLatin1String("TPngImage")), qPrintable(refused));
        }
    }
};

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
