// The card window as it first appears: its settings, its controls and what the
// picture area shows. Built once for each program.

#include "cardtest.h"
#include "cardview.h"
#include "formloader.h"
#include "tapplication.h"
#include "tjpegimage.h"
#include "unit1.h"

#include <QFile>
#include <QTest>

#include <memory>

// Checks the form as LoadForm leaves it, then how it behaves when shown, focused, enlarged or
// grabbed. Each test and each data row gets a form of its own from init() and drops it in
// cleanup(), so a test may enable the slider or fill the field without touching the next. kLocked
// picks the expected values where the open and the locked card differ; the tests of the password
// field and its caption are compiled only with FESTCARD_LOCKED.
class CardWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

private slots:
    void init() { form.reset(LoadForm<TForm1>()); }
    void cleanup() { form.reset(); }

    void windowSettings()
    {
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Зі святом!"));
        QCOMPARE(form->pos(), QPoint(327, 185));
        // size() leaves out the window frame, so this is the room the controls have, not the space
        // taken on the screen.
        QCOMPARE(form->size(), QSize(810, 650));
        QCOMPARE(form->windowType(), Qt::Window);
        QVERIFY(!(form->windowFlags() & Qt::FramelessWindowHint));
    }

    void border()
    {
        if (kLocked) {
            // The window manager is told it cannot be resized.
            QCOMPARE(form->minimumSize(), QSize(810, 650));
            QCOMPARE(form->maximumSize(), QSize(810, 650));
        } else {
            // These are a widget's defaults: the open card sets no limits, which
            // enlargingKeepsControlsInPlace() depends on.
            QCOMPARE(form->minimumSize(), QSize(0, 0));
            QCOMPARE(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        }
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        // The eight panes share one rectangle, so among visible panes the stacking order alone
        // decides which picture is seen.
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("Image%d", n) << QStringLiteral("Image%1").arg(n) << QRect(5, 5, 800, 600);
        // The slider begins at y 612, below the panes' bottom edge at 5 + 600 = 605, so no pane
        // covers it.
        QTest::newRow("TrackBar1") << "TrackBar1" << QRect(10, 612, 158, 26);
        if (kLocked)
            QTest::newRow("Edit1") << "Edit1" << QRect(648, 616, 151, 23);
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        auto* control = form->findChild<QWidget*>(name);
        // A missing control ends the row here, before geometry() would be called on a null
        // pointer.
        QVERIFY(control);
        QCOMPARE(control->geometry(), bounds);
        // The form property of the same name points at it.
        QCOMPARE(form->property(name.toLatin1()).value<QWidget*>(), control);
    }

    void creationOrder()
    {
        // Qt keeps widget children from the bottom of the stack to the top, which is creation
        // order until one is raised or lowered. The order matters because the panes overlap:
        // Image8 comes after the other seven and so lies over them. Children that are not widgets
        // are skipped.
        QStringList order;
        for (const QObject* child : form->children())
            if (child->isWidgetType())
                order << child->objectName();
        QStringList expected { "Image1", "Image2", "Image3", "Image4", "Image5", "Image6", "Image7", "Image8", "TrackBar1" };
        if (kLocked)
            expected << "Edit1" << "Label1";
        QCOMPARE(order, expected);
    }

    void panes()
    {
        for (TImage* pane : { form->Image1, form->Image2, form->Image3, form->Image4, form->Image5, form->Image6, form->Image7, form->Image8 }) {
            QVERIFY(pane->HasPicture());
            QCOMPARE(pane->property("Stretch").toBool(), true);
            QCOMPARE(pane->property("Proportional").toBool(), false);
            QCOMPARE(pane->property("Center").toBool(), false);
            QCOMPARE(pane->property("Transparent").toBool(), false);
            // The rectangle is in the pane's own coordinates, so it starts at 0, 0 although the
            // pane itself sits at 5, 5 in the form.
            QCOMPARE(pane->DestRect(), QRect(0, 0, 800, 600));
            // The form has not been shown here, so isVisible() would be false for every pane.
            // isVisibleTo() tells whether the pane would appear once the form does.
            QCOMPARE(pane->isVisibleTo(form.get()), !kLocked);
        }
    }

    void slider()
    {
        TTrackBar* slider = form->TrackBar1;
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 8);
        QCOMPARE(slider->Position(), 1);
        QCOMPARE(slider->singleStep(), 1);
        QCOMPARE(slider->pageStep(), 2);
        QCOMPARE(slider->tickInterval(), 1);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(slider->invertedAppearance(), false);
        QCOMPARE(slider->focusPolicy(), Qt::StrongFocus);
        // The locked card starts with the slider disabled; tests below that need it in focus
        // enable it directly instead of typing the word.
        QCOMPARE(slider->isEnabled(), !kLocked);
    }

#ifdef FESTCARD_LOCKED
    void passwordField()
    {
        TEdit* field = form->Edit1;
        QCOMPARE(field->Text(), QString());
        QVERIFY(field->isEnabled());
        QVERIFY(!field->isReadOnly());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->setText(QStringLiteral("абв"));
        // displayText() is what the field paints, one mask character for each character of the
        // text. Qt takes the mask from the style, so this also pins it to an asterisk.
        QCOMPARE(field->displayText(), QStringLiteral("***"));
        // No length limit worth the name.
        field->setText(QString(100000, u'x'));
        // A plain QLineEdit cuts text at 32767 characters, so this passes only if the field's
        // limit has been raised.
        QCOMPARE(field->Text().size(), 100000);
    }

    void caption()
    {
        TLabel* label = form->Label1;
        QCOMPARE(label->text(), QStringLiteral("Пароль"));
        QCOMPARE(label->pos(), QPoint(592, 623));
        // The label is exactly as large as its text needs, so its size follows the font and is not
        // compared with fixed numbers.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(!label->autoFillBackground());

        // It names the field for assistive technology, but neither a click on
        // it nor its first letter with Alt takes the focus to the field.
        form->show();
        // focusWidget() is null while no window of the program is active, so the focus checks have
        // to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // A disabled widget cannot take the focus, and the locked card's slider starts disabled.
        form->TrackBar1->setEnabled(true);
        form->TrackBar1->setFocus();
        QTest::mouseClick(label, Qt::LeftButton);
        const QChar first = label->text().at(0);
        // The first letter is Cyrillic and has no named Qt::Key constant, so the key is made from
        // its Unicode value and the text is passed along with it.
        QTest::sendKeyEvent(QTest::Click, form.get(), Qt::Key(first.unicode()), QString(first), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form->TrackBar1);
    }

    void tabOrder()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->TrackBar1->setEnabled(true);
        form->Edit1->setText(QStringLiteral("abc"));
        form->TrackBar1->setFocus();
        QTest::keyClick(form.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        // Entering the field selects its whole text.
        QCOMPARE(form->Edit1->selectedText(), QStringLiteral("abc"));
    }
#endif

    void windowIconIsTheProgramsIcon()
    {
        Application->Initialize("festcard-test");
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        // Other sizes may be present too; only these five are required.
        for (int size : { 16, 32, 48, 128, 256 })
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QStringLiteral("no %1 px icon").arg(size)));
    }

    void firstPicture()
    {
        // The open card shows all eight panes, picture 8 on top; the locked card none.
        form->show();
        // The slider starts at 1, yet the open card shows picture 8, the pane on top of the stack:
        // the starting position does not choose the picture.
        QCOMPARE(ShownPicture(form.get()), kLocked ? 0 : 8);
    }

    void pictureIsDrawnAtDevicePixels()
    {
        // Run with QT_SCALE_FACTOR=2: the pane must show the picture decoded
        // at 1600 × 1200, not an 800 × 600 picture blown up.
        const qreal ratio = form->devicePixelRatioF();
        // At a ratio of 1 the sharp and the blown-up picture would both be 800 × 600 and the same,
        // and the last check could not hold.
        if (ratio == 1.0)
            QSKIP("needs a device pixel ratio above 1");
        form->TrackBar1->setEnabled(true);
        form->TrackBar1->setValue(4);
        QImage shown = form->grab(QRect(5, 5, 800, 600)).toImage().convertToFormat(QImage::Format_RGB32);
        // The grab carries the window's pixel ratio, and comparing images compares that too, so it
        // is set to 1 to match the decoded picture.
        shown.setDevicePixelRatio(1);
        const QSize device = (QSizeF(800, 600) * ratio).toSize();
        QCOMPARE(shown.size(), device);

        QFile file(QStringLiteral(":/pictures/4.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stream = file.readAll();
        // The callback answers with the size to decode at; it ignores the size it is given.
        const QImage sharp = TJpegImage::Decode(stream, [&](QSize) { return device; });
        const QImage blownUp = TJpegImage::Decode(stream, [](QSize) { return QSize(800, 600); }).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(shown, sharp);
        // Shows that the comparison above means something: for this picture the two ways of
        // reaching the device size do give different pixels.
        QVERIFY(shown != blownUp);
    }

    void enlargingKeepsControlsInPlace()
    {
        if (kLocked)
            QSKIP("the locked card cannot be resized");
        form->show();
        const QRect sliderBounds = form->TrackBar1->geometry();
        form->resize(1200, 900);
        QCOMPARE(form->size(), QSize(1200, 900));
        QCOMPARE(form->Image8->geometry(), QRect(5, 5, 800, 600));
        QCOMPARE(form->TrackBar1->geometry(), sliderBounds);
        // The extra area is bare window background.
        const QImage extra = form->grab(QRect(810, 0, 390, 900)).toImage();
        const QRgb background = form->palette().color(QPalette::Window).rgb();
        QCOMPARE(extra.pixel(100, 100), background);
        QCOMPARE(extra.pixel(389, 899), background);
    }
};

QTEST_MAIN(CardWindowTest)
#include "card_window_test.moc"
