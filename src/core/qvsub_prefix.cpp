#include "core/qvsub_prefix.h"

#include "core/qvsub_text.h"

namespace {

bool written(int option, const QString& name, const QString& current, const QString& compareName)
{
    switch (option) {
    case 0:
        return true;
    case 1:
        return name.trimmed() != current.trimmed();
    case 2:
        return name.trimmed() != compareName.trimmed();
    default:
        return false;
    }
}

} // namespace

QString NamePrefix(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QString();
    return BracketName(name) + u'.';
}

QString SchemaPrefix(const QString& schema, const QString& compareName, const NamePrefixContext& context)
{
    if (context.sourceMode == smText && !written(context.ownerOption, schema, context.currentSchema, compareName))
        return QString();
    return NamePrefix(schema);
}

QString DatabasePrefix(const QString& database, const QString& compareName, const NamePrefixContext& context)
{
    if (context.sourceMode == smText
        && (context.azure || !written(context.databaseOption, database, context.currentDatabase, compareName)))
        return QString();
    return NamePrefix(database);
}
