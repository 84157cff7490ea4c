// A Qt generic plugin that closes the program's window once it is on screen,
// as a user closing it would: the window gets a close event, and the program
// ends through its own event loop with its own exit code. It lets the
// memcheck tests run the real programs, unchanged, through a whole
// start-up and close.
//
// Qt loads it when QT_QPA_GENERIC_PLUGINS names "windowcloser" and
// QT_PLUGIN_PATH holds the folder above its generic/ folder.

#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class WindowCloser : public QObject {
public:
    WindowCloser() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first top-level window that is exposed is the program's main
        // window; close it once the event loop is idle again.
        if (m_closing || event->type() != QEvent::Expose)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || window->type() != Qt::Window || !window->isVisible())
            return false;
        m_closing = true;
        QTimer::singleShot(0, window, [window] {
            std::fprintf(stderr, "windowcloser: closing \"%s\"\n", qPrintable(window->title()));
            if (!window->close())
                std::fprintf(stderr, "windowcloser: the window refused to close\n");
        });
        return false;
    }

private:
    bool m_closing = false;
};

} // namespace

class WindowCloserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowcloser.json")

public:
    QObject* create(const QString& key, const QString& /*parameters*/) override
    {
        if (key.compare(QLatin1String("windowcloser"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Qt owns what a generic plugin creates and deletes it with the application.
        return new WindowCloser;
    }
};

#include "windowcloser.moc"
