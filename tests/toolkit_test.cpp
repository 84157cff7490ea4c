// The rules the toolkit keeps for every window: how a description is read,
// what makes creation fail, and when events reach their handlers.

#include "errors.h"
#include "tapplication.h"
#include "cardview.h"
#include "testforms.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QTest>
#include <QTimer>

#include <memory>

class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RequireDerivedFormResource = true; }

    void missingDescriptionNamesTheClass()
    {
        try {
            delete TForm::Create<TMissingForm>();
            QFAIL("a form without its description was created");
        } catch (const EResNotFound& error) {
            QVERIFY2(QByteArray(error.what()).contains("TMissingForm"), error.what());
        }
    }

    void missingDescriptionIsFineWhenNotRequired()
    {
        RequireDerivedFormResource = false;
        std::unique_ptr<TMissingForm> form(TForm::Create<TMissingForm>());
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
    }

    void brokenDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, named);
        TBrokenForm::description = QStringLiteral(":/forms/%1.ui").arg(description);
        try {
            delete TForm::Create<TBrokenForm>();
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
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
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
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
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
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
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
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
        form->TrackBar1->setValue(5);
        QCOMPARE(form->sliderChanges, 0);
        form->TrackBar1->setValue(2);
        QCOMPARE(form->sliderChanges, 1);
    }

    void disabledSliderReportsNothing()
    {
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
        form->TrackBar1->setEnabled(false);
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QTest::mouseClick(form->TrackBar1, Qt::LeftButton);
        QCOMPARE(form->sliderChanges, 0);
        QCOMPARE(form->TrackBar1->Position(), 5);
    }

    void noEventsWhileDestroying()
    {
        auto* form = TForm::Create<TCountingForm>();
        form->show();
        form->Edit1->setFocus();
        delete form; // would crash if the field's change reached the half-destroyed form
    }

    void handlerErrorIsShownAndTheProgramGoesOn()
    {
        std::unique_ptr<TCountingForm> form(TForm::Create<TCountingForm>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->failInHandler = true;

        QString shown;
        QTimer::singleShot(0, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QCOMPARE(shown, QStringLiteral("the handler failed"));
        QCOMPARE(form->TrackBar1->Position(), 6);

        // The slider and its handler go on working.
        form->failInHandler = false;
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QCOMPARE(form->TrackBar1->Position(), 7);
        QCOMPARE(form->sliderChanges, 2);
    }
};

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
