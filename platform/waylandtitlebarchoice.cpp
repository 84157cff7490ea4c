#include "waylandtitlebarchoice.h"

#include "waylandend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace {

constexpr char kKey[] = "festcard";

// Whether a title bar plugin of that key lies where Qt looks for plugins. The
// plugins' metadata is read from their files; none is loaded.
bool installed()
{
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir plugins(path + QLatin1String("/wayland-decoration-client"));
        for (const QString& file : plugins.entryList(QDir::Files)) {
            const QJsonObject metaData = QPluginLoader(plugins.filePath(file)).metaData();
            if (metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray().contains(QLatin1String(kKey)))
                return true;
        }
    }
    return false;
}

bool s_userNamed = false;
bool s_ours = false;

} // namespace

void ChooseWaylandTitleBar()
{
    if (!OnWayland())
        return;
    s_userNamed = qEnvironmentVariableIsSet("QT_WAYLAND_DECORATION");
    s_ours = !s_userNamed && installed();
    // Qt reads the name when it shows the first window.
    if (s_ours)
        qputenv("QT_WAYLAND_DECORATION", kKey);
}

bool WaylandTitleBarFollowsOffers()
{
    return !OnWayland() || s_userNamed || s_ours;
}
