// The locked card's gate: typing the unlock word into the password field
// enables the slider, and nothing else does.

#include "cardtest.h"
#include "cardview.h"
#include "formloader.h"
#include "unit1.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <memory>

namespace {

// The word is set by the build, and the macro holds it as UTF-8. The rows below derive their
// entries and most expected results from it, so they hold for another word as well.
const QString kWord = QString::fromUtf8(FESTCARD_TEST_UNLOCK_WORD);

// One step of what the user does in the field, and whether the slider is then enabled.
struct Step {
    QString action; // "type:TEXT", "paste:TEXT", "commit:TEXT" (an input method), "backspace" or "clear"
    // The state expected after this action, not a change: once the word has been entered it stays
    // true for the steps that follow.
    bool unlocked;
};

} // namespace

// The macro specialises a Qt template, so it must stand outside the unnamed namespace. Without it
// the list could not be a test data column.
Q_DECLARE_METATYPE(QList<Step>)

class GateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // Carries out one step through real key, clipboard or input method events, not setText(), so
    // the field's own handling of input is tested too. The number given to mid() is the length of
    // the prefix: 5 for "type:", 6 for "paste:", 7 for "commit:".
    void perform(const QString& action)
    {
        TEdit* field = form->Edit1;
        if (action.startsWith(QLatin1String("type:"))) {
            TypeText(field, action.mid(5));
        } else if (action.startsWith(QLatin1String("paste:"))) {
            QGuiApplication::clipboard()->setText(action.mid(6));
            QTest::keySequence(field, QKeySequence::Paste);
        } else if (action.startsWith(QLatin1String("commit:"))) {
            // An input method delivers finished text without key presses, so a gate that watched
            // only keys would miss it.
            QInputMethodEvent commit;
            commit.setCommitString(action.mid(7));
            QApplication::sendEvent(field, &commit);
        } else if (action == QLatin1String("backspace")) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else if (action == QLatin1String("clear")) {
            QTest::keySequence(field, QKeySequence::SelectAll);
            QTest::keyClick(field, Qt::Key_Delete);
        } else {
            QFAIL(qPrintable("unknown action " + action));
        }
    }

private slots:
    void init()
    {
        form.reset(LoadForm<TForm1>());
        form->show();
        // The field can take the focus, and the shortcuts sent to it work as for a user, only once
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Edit1->setFocus();
    }
    void cleanup() { form.reset(); }

    void typing_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        const QString word = kWord;
        // For a word of six characters this makes six steps, of which only the last expects the
        // slider enabled.
        QList<Step> letterByLetter;
        for (qsizetype i = 0; i < word.size(); ++i)
            letterByLetter.append({ "type:" + word.mid(i, 1), i == word.size() - 1 });
        QTest::newRow("letter by letter, unlocked by the last") << letterByLetter;
        QTest::newRow("pasted into the empty field") << QList<Step> { { "paste:" + word, true } };
        QTest::newRow("committed by an input method") << QList<Step> { { "commit:" + word.chopped(1), false }, { "commit:" + word.right(1), true } };
        // Case counts, so the small-letter form must fail, unless the word is all small letters
        // already and the form is the word itself. The expected value is therefore worked out,
        // here and in the next row.
        QTest::newRow("the word in small letters") << QList<Step> { { "paste:" + word.toLower(), word.toLower() == word } };
        QTest::newRow("the word in capitals") << QList<Step> { { "paste:" + word.toUpper(), word.toUpper() == word } };
        QTest::newRow("without its last character") << QList<Step> { { "type:" + word.chopped(1), false } };
        QTest::newRow("with a space before") << QList<Step> { { "type:" + (" " + word), false } };
        QTest::newRow("with a space after") << QList<Step> { { "paste:" + word + " ", false } };
        QTest::newRow("the word twice") << QList<Step> { { "paste:" + word + word, false } };
        // The field starts empty, so a character is typed and removed to make it report a change
        // to empty text.
        QTest::newRow("an empty field") << QList<Step> { { "type:x", false }, { "backspace", false } };
        QTest::newRow("a typo mended") << QList<Step> { { "type:" + word.chopped(1) + "x", false }, { "backspace", false }, { "type:" + word.right(1), true } };
        // In this row and the next the gate does not close again: the slider stays enabled when
        // the text no longer matches, even after the field is cleared.
        QTest::newRow("typing on after the word") << QList<Step> { { "type:" + word, true }, { "type:x", true } };
        QTest::newRow("deleting after the word") << QList<Step> { { "paste:" + word, true }, { "backspace", true }, { "clear", true } };
        // True only in a build whose word is this one; in any other build the same text must leave
        // the slider disabled.
        QTest::newRow("the default word") << QList<Step> { { QStringLiteral("paste:Ранок!"), word == QStringLiteral("Ранок!") } };
    }

    void typing()
    {
        QFETCH(QList<Step>, steps);
        QVERIFY(!form->TrackBar1->isEnabled());
        for (const Step& step : steps) {
            perform(step.action);
            QVERIFY2(form->TrackBar1->isEnabled() == step.unlocked, qPrintable(step.action));
        }
    }

    void unlockingChangesNothingElse()
    {
        perform("type:" + kWord);
        QVERIFY(form->TrackBar1->isEnabled());
        QCOMPARE(form->TrackBar1->Position(), 1);
        // 0 means that no pane is showing: the slider stands at 1, but unlocking alone does not
        // bring up picture 1.
        QCOMPARE(ShownPicture(form.get()), 0);
        QCOMPARE(form->Edit1->Text(), kWord);
        QVERIFY(form->Edit1->isEnabled() && !form->Edit1->isReadOnly());
    }

    void unlockedSliderBrowsesThePictures()
    {
        perform("paste:" + kWord);
        form->TrackBar1->setFocus();
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        // The slider moves from 1 to 2, and it is this change of position that first shows a
        // picture.
        QCOMPARE(ShownPicture(form.get()), 2);
        QTest::keyClick(form->TrackBar1, Qt::Key_Left);
        QCOMPARE(ShownPicture(form.get()), 1);
    }

    void fieldKeepsItsSecret()
    {
        perform("type:" + kWord.chopped(1));
        // A marker put on the clipboard: if copy or cut let anything out, the marker would be
        // gone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(form->Edit1, QKeySequence::SelectAll);
        QTest::keySequence(form->Edit1, QKeySequence::Copy);
        QTest::keySequence(form->Edit1, QKeySequence::Cut);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!form->Edit1->dragEnabled());
        // The query returns the hints as a plain number, which is turned back into flags so that
        // each can be tested.
        const auto hints = Qt::InputMethodHints(form->Edit1->inputMethodQuery(Qt::ImHints).toInt());
        QVERIFY(hints & Qt::ImhSensitiveData);
        QVERIFY(hints & Qt::ImhHiddenText);
        QVERIFY(hints & Qt::ImhNoPredictiveText);
    }
};

QTEST_MAIN(GateTest)
#include "gate_test.moc"
