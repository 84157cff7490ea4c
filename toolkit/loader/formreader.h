#pragma once

#include <QString>

class QMetaProperty;
class QObject;
class QWidget;
class QXmlStreamReader;
class TForm;

// Reads a window description (a Qt Designer .ui file) into an existing form:
// the form's settings, its controls in the order the description lists them
// with their settings, the event bindings (eventdelivery.h) and the tab
// order. Then it binds the form's component references by name and lets
// every component take its Loaded step (tcomponent.h), in creation order,
// the form last.
//
// It knows the part of the format the toolkit's windows use: controls of the
// kinds registered (componentkinds.h), settings that are numbers, strings,
// booleans, enums, sets or rectangles, applied through the controls' properties, and what Designer
// writes on every save: its notes about custom controls, which it passes
// over, and an empty list of resource files. Anything else raises
// EReadError naming it: malformed XML (with its line), an unknown kind of
// control, setting or handler, a setting of the wrong type, two controls of
// one name, a control without a component reference or a reference without a
// control, a description written for another class, and a setting a
// component reports it cannot apply (settingerrors.h). Other warnings, Qt's
// own, pass through to Qt's message handler.
class TFormReader {
public:
    explicit TFormReader(TForm* form);

    void Read(const QString& resource);

private:
    void ReadDocument(QXmlStreamReader& xml);
    void ReadForm(QXmlStreamReader& xml);
    void ReadControl(QXmlStreamReader& xml);
    void ReadSetting(QXmlStreamReader& xml, QObject* component);
    void ReadValue(QXmlStreamReader& xml, QObject* component, const QMetaProperty& setting);
    void ReadConnections(QXmlStreamReader& xml);
    void ReadConnection(QXmlStreamReader& xml);
    void ReadTabStops(QXmlStreamReader& xml);
    void CheckClass(const QString& className) const;
    QObject* Component(const QString& name) const;
    void BindComponentReferences();

    TForm* m_form;
};
