// When the card looks for a D-Bus session bus: wherever one may be reached,
// and only then. Each case sets the environment and the files it names.

#include "sessionbus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SessionBusTest : public QObject {
    Q_OBJECT

private slots:
    void mayBeReachable_data()
    {
        QTest::addColumn<bool>("addressNamed");
        QTest::addColumn<bool>("userBus");
        QTest::addColumn<bool>("runtimeDirSet");
        QTest::addColumn<bool>("launcherOnPath");
        QTest::addColumn<bool>("launcherInstalled");
        QTest::addColumn<bool>("reachable");
        // The runtime folder is set but holds no bus file, so the folder alone does not count.
        QTest::newRow("nothing: not looked for") << false << false << true << false << false << false;
        QTest::newRow("no runtime folder: not looked for") << false << false << false << false << false << false;
        QTest::newRow("a named bus") << true << false << true << false << false << true;
        QTest::newRow("the per-user bus socket") << false << true << true << false << false << true;
        // The file exists, but nothing in the environment leads to its folder.
        QTest::newRow("a bus socket in an unset runtime folder") << false << true << false << false << false << false;
        QTest::newRow("dbus-launch on PATH") << false << false << true << true << false << true;
        QTest::newRow("dbus-launch where libdbus looks first") << false << false << true << false << true << true;
    }

    void mayBeReachable()
    {
        QFETCH(bool, addressNamed);
        QFETCH(bool, userBus);
        QFETCH(bool, runtimeDirSet);
        QFETCH(bool, launcherOnPath);
        QFETCH(bool, launcherInstalled);
        QFETCH(bool, reachable);
        // Fresh folders for each row, removed when the function returns, so no file from one row
        // is found in the next.
        QTemporaryDir runtime, path, installed;
        QVERIFY(runtime.isValid() && path.isValid() && installed.isValid());
        // An ordinary empty file stands in for the bus socket, while the launcher also gets the
        // permission to execute.
        const auto touch = [](const QString& file, bool executable) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (executable)
                QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        };
        if (userBus)
            touch(runtime.filePath(QStringLiteral("bus")), false);
        if (launcherOnPath)
            touch(path.filePath(QStringLiteral("dbus-launch")), true);
        if (launcherInstalled)
            touch(installed.filePath(QStringLiteral("dbus-launch")), true);
        // Every row sets or clears each variable, so neither the session running the test nor an
        // earlier row affects the result.
        if (addressNamed)
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (runtimeDirSet)
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Replaces the whole PATH, so a dbus-launch installed on the machine is not found.
        qputenv("PATH", path.path().toLocal8Bit());
        // The path is passed in every row, but the file exists only where launcherInstalled is
        // true.
        QCOMPARE(SessionBusMayBeReachable(installed.filePath(QStringLiteral("dbus-launch"))), reachable);
    }
};

// Needs no display: this creates only a QCoreApplication.
QTEST_GUILESS_MAIN(SessionBusTest)
#include "sessionbus_test.moc"
