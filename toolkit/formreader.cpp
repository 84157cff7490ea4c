/*
 * Builds an existing form from a Qt Designer description by running QUiLoader with a loader that
 * hands back the form itself as the root widget. Warnings and critical messages logged during the
 * load are collected, and they, or a root that is not the form, end the reading with one
 * EReadError. Only after a clean load are the settings checked, the form's pointer properties
 * matched by name with its direct children, and the picture panes given their Loaded step. Each
 * stage relies on the one before it, so the order in Read matters.
 */
#include "formreader.h"

#include "errors.h"
#include "tedit.h"
#include "tform.h"
#include "timage.h"
#include "tlabel.h"
#include "ttrackbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QStringList>
#include <QUiLoader>

#include <functional>
#include <map>

namespace {

// Collects every warning and critical message the reading causes, so that
// nothing is applied or bound silently wrong.
class WarningCollector {
public:
    WarningCollector()
    {
        // Set before the handler is installed, because Handle dereferences s_current without a
        // check; the destructor undoes the two steps in reverse for the same reason.
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningCollector::Handle);
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    const QStringList& Messages() const { return m_messages; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Warnings and critical messages are kept here and not passed on; the other types go to
        // the handler that was installed before.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_current->m_messages.append(message);
        else if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline WarningCollector* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

// Creates the toolkit's controls by class name and the form itself as the
// description's root, so the description is read into the form that exists.
class ControlLoader : public QUiLoader {
public:
    explicit ControlLoader(TForm* form)
        : m_form(form)
    {
    }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        // load() is called without a parent widget, so a null parent marks the description's root.
        // The form is named and returned there instead of a new widget, and the controls that
        // follow become its children.
        if (!parent) {
            if (className != QLatin1String(m_form->metaObject()->className())) {
                qWarning("the window description is for class %s, not %s", qPrintable(className), m_form->metaObject()->className());
                return nullptr;
            }
            m_form->setObjectName(name);
            return m_form;
        }
        // Built once, on the first control created; a new kind of control needs an entry here.
        static const std::map<QString, std::function<QWidget*(QWidget*)>> kinds = {
            { QStringLiteral("TImage"), [](QWidget* p) { return new TImage(p); } },
            { QStringLiteral("TTrackBar"), [](QWidget* p) { return new TTrackBar(p); } },
            { QStringLiteral("TEdit"), [](QWidget* p) { return new TEdit(p); } },
            { QStringLiteral("TLabel"), [](QWidget* p) { return new TLabel(p); } },
        };
        const auto kind = kinds.find(className);
        if (kind == kinds.end()) {
            // Returning null alone might let the loader carry on without the control; the warning
            // lands in the collector and so makes Read fail.
            qWarning("unknown kind of component %s for %s", qPrintable(className), qPrintable(name));
            return nullptr;
        }
        QWidget* control = kind->second(parent);
        control->setObjectName(name);
        return control;
    }

private:
    TForm* m_form;
};

[[noreturn]] void fail(const TForm* form, const QString& what)
{
    throw EReadError(QStringLiteral("Error reading %1: %2").arg(QLatin1String(form->metaObject()->className()), what).toStdString());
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

    // Lives outside the block, so that the messages outlast the collector and the former message
    // handler is back before anything is thrown.
    QStringList warnings;
    {
        WarningCollector collector;
        // QUiLoader loads every Qt Designer plugin it finds as it is made,
        // which costs tens of milliseconds and megabytes; the controls here
        // are the toolkit's own, so it is given none.
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        ControlLoader loader(m_form);
        // Restored as soon as the loader is constructed, so the rest of the program sees the empty
        // list only for that one step.
        QCoreApplication::setLibraryPaths(libraryPaths);
        QWidget* root = loader.load(&description);
        warnings = collector.Messages();
        // A load can fail without logging anything; the loader's own error text then keeps the
        // list from being empty, which would count as success.
        if (root != m_form && warnings.isEmpty())
            warnings.append(loader.errorString());
    }
    if (!warnings.isEmpty())
        fail(m_form, warnings.join(QStringLiteral("; ")));

    CheckSettings();
    BindComponentReferences();
    for (TImage* pane : m_form->findChildren<TImage*>(Qt::FindDirectChildrenOnly))
        pane->Loaded();
}

void TFormReader::CheckSettings()
{
    // A setting the control does not have would become a dynamic property.
    const QList<QObject*> components = QList<QObject*>{ m_form } + m_form->findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (const QObject* component : components) {
        for (const QByteArray& name : component->dynamicPropertyNames()) {
            // Names starting with _q_ are the ones Qt sets for its own use, so they do not come
            // from a misspelled setting.
            if (!name.startsWith("_q_"))
                fail(m_form, QStringLiteral("%1 has no setting %2").arg(component->objectName(), QString::fromLatin1(name)));
        }
    }
}

void TFormReader::BindComponentReferences()
{
    const QMetaObject* formClass = m_form->metaObject();
    QStringList referenced;
    // Property indexes run from the base classes to the derived one, so starting at TForm's count
    // skips what TForm and its bases declare. If TForm counted 80 properties, index 80 would be
    // the first one the derived form adds.
    for (int i = TForm::staticMetaObject.propertyCount(); i < formClass->propertyCount(); ++i) {
        const QMetaProperty reference = formClass->property(i);
        const QMetaObject* kind = reference.metaType().metaObject();
        // Only pointers to QObject classes with a known meta-object are component references;
        // other properties of the form are passed over.
        if (!(reference.metaType().flags() & QMetaType::PointerToQObject) || !kind)
            continue;
        const QString name = QString::fromLatin1(reference.name());
        QWidget* control = m_form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (!control)
            fail(m_form, QStringLiteral("component %1 is not in the window description").arg(name));
        if (!control->metaObject()->inherits(kind))
            fail(m_form, QStringLiteral("component %1 is a %2, not a %3").arg(name, QLatin1String(control->metaObject()->className()), QLatin1String(kind->className())));
        // Every control class derives from QObject first, so its pointer is the QObject pointer.
        QObject* object = control;
        // QVariant copies the value found at the address it is given, here the pointer itself,
        // hence &object. The inherits check above ensures that the pointer fits the property's
        // type.
        reference.write(m_form, QVariant(reference.metaType(), &object));
        referenced.append(name);
    }
    // The opposite direction: with controls Edit1 and Label1 but only a property Edit1, the loop
    // above succeeds and Label1 is caught here.
    for (const QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!referenced.contains(control->objectName()))
            fail(m_form, QStringLiteral("%1 has no component reference %2").arg(QLatin1String(formClass->className()), control->objectName()));
    }
}
