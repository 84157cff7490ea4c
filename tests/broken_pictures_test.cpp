// A card with a picture that cannot be decoded still opens and works; the
// pane of that picture stays empty. (The decoder's refusals, one by one, are
// tests/pipeline/broken_streams_test.cpp.)

#include "cardview.h"
#include "formloader.h"
#include "unit1.h"

#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

class BrokenPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void cardWithABrokenPictureOpensAndWorks()
    {
        // This card's description gives pane 3 a stream cut off mid-scan.
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        dup2(capture.handle(), STDERR_FILENO);
        std::unique_ptr<TForm1> form;
        try {
            form.reset(LoadForm<TForm1>());
        } catch (...) {
        }
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        QVERIFY(form);

        capture.seek(0);
        const QList<QByteArray> lines = capture.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("Image3") && lines[0].contains("Premature end"), lines[0]);

        form->show();
        QVERIFY(!form->Image3->HasPicture());
        for (int n = 8; n >= 1; --n) {
            form->TrackBar1->setValue(n);
            QCOMPARE(ShownPicture(form.get()), n == 3 ? 0 : n);
        }
        QTest::keyClick(form->TrackBar1, Qt::Key_Right);
        QCOMPARE(ShownPicture(form.get()), 2);
    }
};

QTEST_MAIN(BrokenPicturesTest)
#include "broken_pictures_test.moc"
