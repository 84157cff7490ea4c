/*
 * Keeps the registered control classes with their makers, and builds a control by matching its
 * class name.
 */
#include "componentkinds.h"

#include <QLatin1StringView>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const QMetaObject*, ControlMaker>>& kinds()
{
    // Built on first use, so kinds can register during static initialization.
    static std::vector<std::pair<const QMetaObject*, ControlMaker>> registered;
    return registered;
}

} // namespace

bool RegisterControlKind(const QMetaObject& kind, ControlMaker make)
{
    auto& all = kinds();
    // A class registered again keeps its first maker.
    if (std::none_of(all.begin(), all.end(), [&](const auto& known) { return known.first == &kind; }))
        all.emplace_back(&kind, make);
    return true;
}

QWidget* CreateControl(QStringView kind, QWidget* parent)
{
    for (const auto& [meta, make] : kinds()) {
        if (kind == QLatin1StringView(meta->className()))
            return make(parent);
    }
    return nullptr;
}
