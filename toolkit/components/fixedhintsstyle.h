#pragma once

#include <QProxyStyle>

#include <initializer_list>
#include <map>
#include <utility>

// The application's style with a few hints fixed, whatever the platform
// style would say: what a control relies on holds under every style.
class FixedHintsStyle : public QProxyStyle {
public:
    FixedHintsStyle(std::initializer_list<std::pair<const StyleHint, int>> hints)
        : m_hints(hints)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        const auto fixed = m_hints.find(hint);
        return fixed != m_hints.end() ? fixed->second : QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    std::map<StyleHint, int> m_hints;
};
