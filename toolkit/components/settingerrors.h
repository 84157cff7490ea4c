#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The channel a component says through that one of its settings cannot be
// applied. While a window description is read into the component's window,
// the report goes to that reading (SettingErrors), which refuses the window;
// at other times it is a Qt warning. Qt's own warnings never take this way:
// they go to Qt's message handler, untouched.
void ReportSettingError(const QObject* component, const QString& problem);

// Collects the reports of the components of one window while it lives; one
// window's reading does not see another's.
class SettingErrors {
public:
    explicit SettingErrors(const QObject* window);
    ~SettingErrors();
    SettingErrors(const SettingErrors&) = delete;
    SettingErrors& operator=(const SettingErrors&) = delete;

    const QStringList& Reports() const { return m_reports; }

private:
    const QObject* m_window;
    SettingErrors* m_outer;
    QStringList m_reports;

    friend void ReportSettingError(const QObject*, const QString&);
};
