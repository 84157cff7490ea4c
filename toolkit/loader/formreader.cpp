/*
 * Parses a window description with a pull parser and applies it directly to an existing form:
 * controls are created as its children, settings are written through Qt properties and events are
 * bound by name. The one QXmlStreamReader is shared by the reading methods; each is entered on the
 * start of its element and leaves it at the end, so the caller's loop goes on with the next
 * sibling. A failure at any depth is thrown as ReadFailure, which Read turns into an EReadError
 * naming the form's class. Once the document is read, Read binds the component references, scales
 * the form and finishes the loading.
 */
#include "formreader.h"

#include "componentkinds.h"
#include "errors.h"
#include "eventdelivery.h"
#include "settingerrors.h"
#include "tform.h"

#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRect>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {

// Carries a message from any depth of the parsing up to Read, which catches it and adds the form's
// class.
class ReadFailure {
public:
    explicit ReadFailure(QString what)
        : message(std::move(what))
    {
    }
    QString message;
};

[[noreturn]] void fail(const QString& what)
{
    throw ReadFailure(what);
}

// The line is the one the parser has reached, so for a bad value, whose text is already read, it
// is where that element ends.
[[noreturn]] void failAt(const QXmlStreamReader& xml, const QString& what)
{
    fail(QStringLiteral("%1 at line %2").arg(what).arg(xml.lineNumber()));
}

// The stream reader does not throw: on malformed input its calls just return, and
// readNextStartElement gives the same false as at the end of an element. Checking after each step
// keeps a broken document from passing for a short one.
void checkWellFormed(const QXmlStreamReader& xml)
{
    if (xml.hasError())
        failAt(xml, QStringLiteral("malformed window description: %1").arg(xml.errorString()));
}

// Steps to the next child element of the current one: false at its end.
bool nextChild(QXmlStreamReader& xml)
{
    const bool found = xml.readNextStartElement();
    checkWellFormed(xml);
    return found;
}

// By default readElementText treats a child element as an error, so markup inside a value fails
// the check that follows.
QString elementText(QXmlStreamReader& xml)
{
    const QString text = xml.readElementText();
    checkWellFormed(xml);
    return text;
}

void skipElement(QXmlStreamReader& xml)
{
    xml.skipCurrentElement();
    checkWellFormed(xml);
}

[[noreturn]] void unexpected(const QXmlStreamReader& xml)
{
    failAt(xml, QStringLiteral("unexpected element <%1>").arg(xml.name()));
}

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

int integerText(QXmlStreamReader& xml, const QString& setting)
{
    // Blanks around the number are accepted, so " 12 " gives 12; empty text, "12px" or a number
    // too large for int leave ok false.
    bool ok = false;
    const QString text = elementText(xml);
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        failAt(xml, QStringLiteral("setting %1: \"%2\" is not a number").arg(setting, text));
    return value;
}

QRect rectangle(QXmlStreamReader& xml, const QString& setting)
{
    QRect rect;
    // The setters work in any order, because moving keeps the size and resizing keeps the top left
    // corner. With x 10 and width 100 the right edge ends at 109 either way: width first gives 0
    // to 99, and moveLeft(10) then shifts it to 10 to 109.
    const std::pair<QLatin1StringView, void (QRect::*)(int)> sides[] = {
        { QLatin1StringView("x"), &QRect::moveLeft },
        { QLatin1StringView("y"), &QRect::moveTop },
        { QLatin1StringView("width"), &QRect::setWidth },
        { QLatin1StringView("height"), &QRect::setHeight },
    };
    int seen = 0;
    while (nextChild(xml)) {
        const auto side = std::find_if(std::begin(sides), std::end(sides), [&](const auto& s) { return xml.name() == s.first; });
        if (side == std::end(sides))
            unexpected(xml);
        (rect.*(side->second))(integerText(xml, setting));
        ++seen;
    }
    if (seen != 4)
        failAt(xml, QStringLiteral("setting %1: a rectangle needs x, y, width and height").arg(setting));
    return rect;
}

} // namespace

TFormReader::TFormReader(TForm* form)
    : m_form(form)
{
}

void TFormReader::Read(const QString& resource)
{
    QFile description(resource);
    if (!description.open(QIODevice::ReadOnly))
        throw EResNotFound("Form resource " + resource.toStdString() + " cannot be read");

    // Comes before any setting is applied, since a control may raise its event when a property
    // changes, and RaiseEvent drops it while the form is Loading. Only the last step below ends
    // this state, so a form whose reading failed stays Loading.
    m_form->BeginLoading();
    // Empty means success so far; each later stage runs only while it is still empty.
    QString failure;
    {
        const SettingErrors refused(m_form);
        try {
            QXmlStreamReader xml(&description);
            ReadDocument(xml);
        } catch (const ReadFailure& error) {
            failure = error.message;
        }
        // Refused settings do not stop the parsing, so several can be reported in one message. A
        // ReadFailure takes precedence over them.
        if (failure.isEmpty())
            failure = refused.Reports().join(QStringLiteral("; "));
    }
    // Skipped after an earlier failure, so that a control that was never reached is not reported
    // as missing from the description.
    if (failure.isEmpty()) {
        try {
            BindComponentReferences();
        } catch (const ReadFailure& error) {
            failure = error.message;
        }
    }
    if (!failure.isEmpty())
        throw EReadError(QStringLiteral("Error reading %1: %2").arg(QLatin1String(m_form->metaObject()->className()), failure).toStdString());

    // Scaled for its screen first, so that the controls finish loading at
    // the size they are shown at; then the controls in creation order, then
    // the form, which ends the loading.
    m_form->FitToScreen();
    for (QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // TComponent is not a QObject, so qobject_cast cannot find it; direct children that are
        // not components are skipped.
        if (auto* component = dynamic_cast<TComponent*>(control))
            component->Loaded();
    }
    m_form->Loaded();
}

void TFormReader::ReadDocument(QXmlStreamReader& xml)
{
    if (!nextChild(xml) || xml.name() != QLatin1StringView("ui"))
        failAt(xml, QStringLiteral("not a window description"));
    bool formRead = false;
    while (nextChild(xml)) {
        const auto element = xml.name();
        // The text is read only to move past the element; the class that counts is the widget's
        // attribute, checked in ReadForm.
        if (element == QLatin1StringView("class"))
            elementText(xml); // the name uic would give its class; Designer writes the form's name there
        else if (element == QLatin1StringView("widget") && !formRead) {
            // A second top-level widget no longer matches this branch and ends as an unexpected
            // element. The tab stops and connections need formRead for the opposite reason: they
            // look up controls by name, which must exist by then.
            ReadForm(xml);
            formRead = true;
        } else if (element == QLatin1StringView("customwidgets") || element == QLatin1StringView("slots"))
            skipElement(xml); // Designer's notes on the control classes and the form's handlers
        else if (element == QLatin1StringView("resources")) {
            // Designer writes the list of resource files on every save; the
            // toolkit's descriptions name none, their streams are the program's own.
            if (nextChild(xml))
                unexpected(xml);
        } else if (element == QLatin1StringView("tabstops") && formRead)
            ReadTabStops(xml);
        else if (element == QLatin1StringView("connections") && formRead)
            ReadConnections(xml);
        else
            unexpected(xml);
    }
    if (!formRead)
        failAt(xml, QStringLiteral("the description holds no window"));
    // Nothing may follow the document.
    while (!xml.atEnd())
        xml.readNext();
    // An error also makes atEnd true, so the loop above ends on it, and only this check tells it
    // from a proper end.
    checkWellFormed(xml);
}

// The names must be equal, so a description for a base class of the form is refused too.
void TFormReader::CheckClass(const QString& className) const
{
    if (className != QLatin1String(m_form->metaObject()->className()))
        fail(QStringLiteral("the window description is for class %1, not %2").arg(className, QLatin1String(m_form->metaObject()->className())));
}

void TFormReader::ReadForm(QXmlStreamReader& xml)
{
    CheckClass(attribute(xml, QLatin1StringView("class")));
    // Set before the children are read, because Component compares names with it: a control called
    // like the form is then rejected as a duplicate.
    m_form->setObjectName(attribute(xml, QLatin1StringView("name")));
    while (nextChild(xml)) {
        if (xml.name() == QLatin1StringView("property"))
            ReadSetting(xml, m_form);
        else if (xml.name() == QLatin1StringView("widget"))
            ReadControl(xml);
        else
            unexpected(xml);
    }
}

void TFormReader::ReadControl(QXmlStreamReader& xml)
{
    const QString kind = attribute(xml, QLatin1StringView("class"));
    const QString name = attribute(xml, QLatin1StringView("name"));
    // The name is what references, tab stops, event bindings and settings find a control by, so it
    // must be present and unique, the form's own name included.
    if (name.isEmpty())
        failAt(xml, QStringLiteral("a %1 without a name").arg(kind));
    if (Component(name))
        failAt(xml, QStringLiteral("two components named %1").arg(name));
    QWidget* control = CreateControl(kind, m_form);
    if (!control)
        failAt(xml, QStringLiteral("unknown kind of component %1 for %2").arg(kind, name));
    // Named before its settings are read, since their error messages quote the object name.
    control->setObjectName(name);
    while (nextChild(xml)) {
        // Only settings are accepted inside a control, so a nested widget is an error. That keeps
        // the controls direct children of the form, which the lookups by name rely on.
        if (xml.name() != QLatin1StringView("property"))
            unexpected(xml);
        ReadSetting(xml, control);
    }
}

void TFormReader::ReadSetting(QXmlStreamReader& xml, QObject* component)
{
    const QString name = attribute(xml, QLatin1StringView("name"));
    const int index = component->metaObject()->indexOfProperty(name.toLatin1().constData());
    const QMetaProperty setting = component->metaObject()->property(index);
    // For an unknown name the index is -1 and property() returns an invalid entry, which is not
    // used. Looking the property up here, rather than calling setProperty, keeps a misspelled name
    // from becoming a dynamic property.
    if (index < 0 || !setting.isWritable())
        failAt(xml, QStringLiteral("%1 has no setting %2").arg(component->objectName(), name));
    if (!nextChild(xml))
        failAt(xml, QStringLiteral("setting %1 of %2 has no value").arg(name, component->objectName()));
    ReadValue(xml, component, setting);
    // This step also moves the parser from the end of the value to the end of the setting, where
    // ReadForm and ReadControl expect it.
    if (nextChild(xml))
        unexpected(xml);
}

// The element's name picks the branch, and the property's declared type decides whether it fits,
// with no conversion between kinds: a <number> for a QString property fails even though Qt could
// convert it. The text is read only when the type fits; otherwise the check after the branches
// ends the reading.
void TFormReader::ReadValue(QXmlStreamReader& xml, QObject* component, const QMetaProperty& setting)
{
    const QString name = QString::fromLatin1(setting.name());
    const auto kind = xml.name().toString();
    const int type = setting.metaType().id();
    QVariant value;
    bool fits = false;
    if (kind == QLatin1String("number")) {
        // The enum test keeps an enum property from being set by a bare number; it has to be given
        // by key.
        fits = type == QMetaType::Int && !setting.isEnumType();
        if (fits)
            value = integerText(xml, name);
    } else if (kind == QLatin1String("string")) {
        fits = type == QMetaType::QString;
        if (fits)
            value = elementText(xml);
    } else if (kind == QLatin1String("bool")) {
        fits = type == QMetaType::Bool;
        if (fits) {
            const QString text = elementText(xml);
            // Compared exactly, so "True", "1" or a value with blanks around it is refused.
            if (text != QLatin1String("true") && text != QLatin1String("false"))
                failAt(xml, QStringLiteral("setting %1: \"%2\" is neither true nor false").arg(name, text));
            value = text == QLatin1String("true");
        }
    } else if (kind == QLatin1String("enum") || kind == QLatin1String("set")) {
        const bool isSet = kind == QLatin1String("set");
        // A flags property takes only a <set> and a plain enum only an <enum>.
        fits = setting.isEnumType() && setting.enumerator().isFlag() == isSet;
        if (fits) {
            const QString text = elementText(xml);
            bool ok = false;
            const QMetaEnum enumeration = setting.enumerator();
            // keysToValue combines keys separated by a bar: "Qt::AlignLeft|Qt::AlignTop" gives 1 |
            // 32 = 33. keyToValue accepts a single key. Both clear ok for a key the enumeration
            // does not have.
            const int number = isSet ? enumeration.keysToValue(text.toLatin1().constData(), &ok)
                                     : enumeration.keyToValue(text.toLatin1().constData(), &ok);
            if (!ok)
                failAt(xml, QStringLiteral("setting %1: %2 is not a %3").arg(name, text, QLatin1String(enumeration.name())));
            value = number;
        }
    } else if (kind == QLatin1String("cstring")) {
        // Another component, by name: one created before this one.
        fits = setting.metaType().flags().testFlag(QMetaType::PointerToQObject);
        if (fits) {
            const QString target = elementText(xml);
            QObject* referenced = Component(target);
            const QMetaObject* wanted = setting.metaType().metaObject();
            // Component finds only what has been created so far, so a later control counts as
            // unknown. The component being read already exists and is excluded explicitly. Where
            // the property's type has no meta-object, its class is not checked.
            if (!referenced || referenced == component || (wanted && !referenced->metaObject()->inherits(wanted)))
                failAt(xml, QStringLiteral("setting %1 of %2: %3 is not a control before it").arg(name, component->objectName(), target));
            // The variant is filled from the address of the pointer variable, so it holds the
            // pointer under the property's own type, which write needs.
            value = QVariant(setting.metaType(), &referenced);
        }
    } else if (kind == QLatin1String("rect")) {
        fits = type == QMetaType::QRect;
        if (fits)
            value = rectangle(xml, name);
    } else
        failAt(xml, QStringLiteral("setting %1 of %2: unknown kind of value <%3>").arg(name, component->objectName(), kind));
    if (!fits)
        failAt(xml, QStringLiteral("setting %1 of %2, of type %3, cannot take a <%4>").arg(name, component->objectName(), QLatin1String(setting.typeName()), kind));
    if (!setting.write(component, value))
        failAt(xml, QStringLiteral("setting %1 of %2 cannot be applied").arg(name, component->objectName()));
}

// Finds the form itself as well as its controls, so either can send or receive an event; null when
// the name is not known.
QObject* TFormReader::Component(const QString& name) const
{
    if (name == m_form->objectName())
        return m_form;
    return m_form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void TFormReader::ReadConnections(QXmlStreamReader& xml)
{
    while (nextChild(xml)) {
        if (xml.name() != QLatin1StringView("connection"))
            unexpected(xml);
        ReadConnection(xml);
    }
}

void TFormReader::ReadConnection(QXmlStreamReader& xml)
{
    // The elements may come in any order; each text goes to the index its element name has in the
    // array below.
    QString parts[4]; // sender, signal, receiver, slot
    const QLatin1StringView names[4] = { QLatin1StringView("sender"), QLatin1StringView("signal"), QLatin1StringView("receiver"), QLatin1StringView("slot") };
    while (nextChild(xml)) {
        const auto part = std::find(std::begin(names), std::end(names), xml.name());
        if (part != std::end(names))
            parts[part - std::begin(names)] = elementText(xml);
        else if (xml.name() == QLatin1StringView("hints"))
            skipElement(xml); // where Designer draws the binding
        else
            unexpected(xml);
    }
    QObject* sender = Component(parts[0]);
    QObject* receiver = Component(parts[2]);
    if (!sender || !receiver)
        failAt(xml, QStringLiteral("event binding between %1 and %2, which are not both components").arg(parts[0], parts[2]));
    // The meta-object stores signatures in normalized form, so a spelling such as "Click( TObject
    // * )" has to become "Click(TObject*)" before it can be found.
    const int event = sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(parts[1].toLatin1().constData()).constData());
    if (event < 0)
        failAt(xml, QStringLiteral("%1 has no event %2").arg(parts[0], parts[1]));
    const int handler = receiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(parts[3].toLatin1().constData()).constData());
    if (handler < 0)
        failAt(xml, QStringLiteral("%1 has no handler %2").arg(QLatin1String(receiver->metaObject()->className()), parts[3]));
    // Both methods exist by now, but Bind still checks their parameters: the event must take
    // exactly (TObject*), while the handler may take that or nothing.
    if (!EventBinding::Bind(sender, sender->metaObject()->method(event), receiver, receiver->metaObject()->method(handler)))
        failAt(xml, QStringLiteral("handler %1 does not fit event %2 of %3").arg(parts[3], parts[1], parts[0]));
}

void TFormReader::ReadTabStops(QXmlStreamReader& xml)
{
    QWidget* previous = nullptr;
    while (nextChild(xml)) {
        if (xml.name() != QLatin1StringView("tabstop"))
            unexpected(xml);
        const QString name = elementText(xml);
        auto* control = qobject_cast<QWidget*>(Component(name));
        // The form can be found by name too, but it is no stop in its own tab order.
        if (!control || control == m_form)
            failAt(xml, QStringLiteral("tab stop %1 is not a control").arg(name));
        // Each stop is chained to the one before it: A, B, C gives the calls (A, B) and (B, C), so
        // a single stop changes nothing.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void TFormReader::BindComponentReferences()
{
    const QMetaObject* formClass = m_form->metaObject();
    QStringList referenced;
    // Starts behind the properties of TForm and its bases, so only those declared by the derived
    // form classes can be references.
    for (int i = TForm::staticMetaObject.propertyCount(); i < formClass->propertyCount(); ++i) {
        const QMetaProperty reference = formClass->property(i);
        const QMetaObject* kind = reference.metaType().metaObject();
        // A form may also declare ordinary properties, such as numbers or strings; they are not
        // references and need no control.
        if (!(reference.metaType().flags() & QMetaType::PointerToQObject) || !kind)
            continue;
        const QString name = QString::fromLatin1(reference.name());
        QWidget* control = m_form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (!control)
            fail(QStringLiteral("component %1 is not in the window description").arg(name));
        // A property typed as a base class accepts a control of a derived one. The test must
        // precede the write, which stores the pointer as the property's type without checking it
        // again.
        if (!control->metaObject()->inherits(kind))
            fail(QStringLiteral("component %1 is a %2, not a %3").arg(name, QLatin1String(control->metaObject()->className()), QLatin1String(kind->className())));
        // Every control class derives from QObject first, so its pointer is the QObject pointer.
        QObject* object = control;
        reference.write(m_form, QVariant(reference.metaType(), &object));
        referenced.append(name);
    }
    // Every property has its control by now; this finds the controls left without a property. The
    // form class and its description must therefore change together when a control is added,
    // renamed or removed.
    for (const QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!referenced.contains(control->objectName()))
            fail(QStringLiteral("%1 has no component reference %2").arg(QLatin1String(formClass->className()), control->objectName()));
    }
}
