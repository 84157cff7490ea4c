#include "accessiblefactory.h"

#include <QAccessible>
#include <QHash>
#include <QString>

namespace {

QHash<QString, AccessibleMaker>& makers()
{
    static QHash<QString, AccessibleMaker> registered;
    return registered;
}

// Qt asks with the object's class name first, then each base class's.
QAccessibleInterface* createAccessible(const QString& className, QObject* object)
{
    const AccessibleMaker make = makers().value(className);
    return make ? make(object) : nullptr;
}

} // namespace

void RegisterAccessible(const QMetaObject& kind, AccessibleMaker make)
{
    if (makers().isEmpty())
        QAccessible::installFactory(&createAccessible);
    makers().insert(QString::fromLatin1(kind.className()), make);
}
