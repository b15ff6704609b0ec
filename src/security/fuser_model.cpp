/*
 * Tells whether a user name belongs to one of three fixed sets; case counts, so "dbo" matches and
 * "DBO" does not.
 */
#include "security/fuser_model.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool IsFixedUser(const QString& name)
{
    static const QStringList names{u"dbo"_s, u"sys"_s, u"guest"_s, u"INFORMATION_SCHEMA"_s};
    return names.contains(name, Qt::CaseSensitive);
}

bool IsDefaultSchemaLocked(const QString& name)
{
    // guest is not in this set, so its default schema stays editable.
    static const QStringList names{u"dbo"_s, u"sys"_s, u"INFORMATION_SCHEMA"_s};
    return names.contains(name, Qt::CaseSensitive);
}

bool LoginNotNeeded(const QString& name)
{
    static const QStringList names{u"sys"_s, u"guest"_s, u"INFORMATION_SCHEMA"_s};
    return names.contains(name, Qt::CaseSensitive);
}
