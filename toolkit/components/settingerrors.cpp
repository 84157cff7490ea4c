#include "settingerrors.h"

#include <QObject>

namespace {

// The readings in progress, innermost first, each linked to the one it is inside.
SettingErrors* s_innermost = nullptr;

} // namespace

SettingErrors::SettingErrors(const QObject* window)
    : m_window(window)
    , m_outer(s_innermost)
{
    s_innermost = this;
}

SettingErrors::~SettingErrors()
{
    s_innermost = m_outer;
}

void ReportSettingError(const QObject* component, const QString& problem)
{
    for (const QObject* owner = component; owner; owner = owner->parent()) {
        for (SettingErrors* reading = s_innermost; reading; reading = reading->m_outer) {
            if (reading->m_window == owner) {
                reading->m_reports.append(problem);
                return;
            }
        }
    }
    qWarning("%s", qPrintable(problem));
}
