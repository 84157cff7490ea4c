// What the controls take from the platform's own: the keys of the Windows
// trackbar, as a table, and a pasted text as a single-line field keeps it,
// by each way of pasting.

#include "formloader.h"
#include "nativetrackbar.h"
#include "testforms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

using Action = QAbstractSlider::SliderAction;
// Lets the optional action be a test data column. An empty optional stands for a key that has no
// action.
Q_DECLARE_METATYPE(std::optional<QAbstractSlider::SliderAction>)

namespace {

enum class PasteWay { Keys, ShiftInsert, ContextMenu };

// Picks the context menu's Paste once the menu is open.
void pasteFromContextMenu(TEdit* field)
{
    // Queued before the menu is asked for, so that it runs from the event loop while the menu is
    // open. pastedLine() checks the text as soon as this function returns, so the pick must happen
    // before sendEvent() comes back.
    QTimer::singleShot(0, field, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            // Only the start is compared, because a menu text can carry its shortcut after the
            // name; the ampersand marks the mnemonic letter.
            if (action->text().startsWith(QLatin1String("&Paste"))) {
                // Closing the menu picks nothing by itself, so the action is triggered by hand
                // afterwards. The return then keeps the loop from reaching the failure below.
                menu->close();
                action->trigger();
                return;
            }
        }
        QFAIL("the context menu has no Paste");
    });
    // The event needs the same point twice, in the field's coordinates and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &event);
}

} // namespace

Q_DECLARE_METATYPE(PasteWay)

class NativeControlsTest : public QObject {
    Q_OBJECT

private slots:
    void trackBarKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<Action>>("action");
        QTest::newRow("Left") << int(Qt::Key_Left) << std::optional(Action::SliderSingleStepSub);
        // Up lowers the value and Down raises it, the opposite of Qt's own slider. Page Up and
        // Page Down are turned round in the same way.
        QTest::newRow("Up") << int(Qt::Key_Up) << std::optional(Action::SliderSingleStepSub);
        QTest::newRow("Right") << int(Qt::Key_Right) << std::optional(Action::SliderSingleStepAdd);
        QTest::newRow("Down") << int(Qt::Key_Down) << std::optional(Action::SliderSingleStepAdd);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << std::optional(Action::SliderPageStepSub);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << std::optional(Action::SliderPageStepAdd);
        QTest::newRow("Home") << int(Qt::Key_Home) << std::optional(Action::SliderToMinimum);
        QTest::newRow("End") << int(Qt::Key_End) << std::optional(Action::SliderToMaximum);
        // Space and Plus must give an empty optional, not SliderNoAction.
        QTest::newRow("Space") << int(Qt::Key_Space) << std::optional<Action>();
        QTest::newRow("Plus") << int(Qt::Key_Plus) << std::optional<Action>();
    }

    void trackBarKeys()
    {
        QFETCH(int, key);
        QFETCH(std::optional<Action>, action);
        // The mapping is a plain function of the key, so it is checked without a slider or a
        // window.
        QCOMPARE(TrackBarKeyAction(key), action);
    }

    void pastedLine_data()
    {
        QTest::addColumn<PasteWay>("way");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("kept");
        const QString word = QStringLiteral("Ранок!");
        // The rule behind the rows: text is kept up to the first line break, "\n" or "\r\n", and
        // the rest is dropped. A carriage return without a line feed is no break and stays, as a
        // tab does. With the break first, nothing is left to insert.
        const struct {
            const char* name;
            QString clipboard;
            QString kept;
        } cases[] = {
            { "a copied line", word + u'\n', word },
            { "a line with a Windows line break", word + QStringLiteral("\r\n"), word },
            { "two lines", word + QStringLiteral("\nдругий"), word },
            { "a line break first", u'\n' + word, QString() },
            { "a lone carriage return stays", word + QStringLiteral("\r!"), word + QStringLiteral("\r!") },
            { "a tab stays", QStringLiteral("a\tb\n"), QStringLiteral("a\tb") },
            { "no line break", word, word },
        };
        const struct {
            const char* name;
            PasteWay way;
        } ways[] = { { "Ctrl+V", PasteWay::Keys }, { "Shift+Insert", PasteWay::ShiftInsert }, { "context menu", PasteWay::ContextMenu } };
        // Each text is pasted in each way, 7 × 3 = 21 rows, since the shortcuts and the menu could
        // reach the field by different paths.
        for (const auto& way : ways) {
            for (const auto& c : cases)
                QTest::addRow("%s, %s", c.name, way.name) << way.way << c.clipboard << c.kept;
        }
    }

    void pastedLine()
    {
        QFETCH(PasteWay, way);
        QFETCH(QString, clipboard);
        QFETCH(QString, kept);
        std::unique_ptr<TCountingForm> form(LoadForm<TCountingForm>());
        TEdit* field = form->Edit1;
        field->setText(QStringLiteral("ab"));
        // With the cursor between the two letters, the result shows both where the text went in
        // and that its surroundings survived: "Ранок!" gives "aРанок!b".
        field->setCursorPosition(1);
        QApplication::clipboard()->setText(clipboard);
        // Reset after the field is filled, so that only changes made by the paste are counted.
        form->fieldChanges = 0;
        switch (way) {
        case PasteWay::Keys:
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            break;
        case PasteWay::ShiftInsert:
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case PasteWay::ContextMenu:
            pasteFromContextMenu(field);
            break;
        }
        // Inserted where the cursor was, and reported once.
        QCOMPARE(field->Text(), u'a' + kept + u'b');
        // A paste that keeps nothing leaves "ab" as it was and must not report a change. Any other
        // must report exactly one, so the text may not be inserted first and trimmed in a second
        // step.
        QCOMPARE(form->fieldChanges, kept.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(NativeControlsTest)
#include "nativecontrols_test.moc"
