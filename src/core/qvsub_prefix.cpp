/*
 * Turns a raw schema or database name into the qualifier text placed before an object name.
 * SchemaPrefix and DatabasePrefix first let the source mode and written() decide whether the part
 * appears, then both hand the name to NamePrefix for bracketing and the dot.
 */
#include "core/qvsub_prefix.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

namespace {

// Case counts: under option 1, "dbo" against a current "DBO" differs, so the prefix is written.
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

NamePrefixContext PrefixContextOf(TSourceMode mode, const TScriptOption& script, bool azure,
                                  const QString& currentSchema, const QString& currentDatabase, bool useLowerName)
{
    return NamePrefixContext{mode, script.Owner, script.Database, azure, currentSchema, currentDatabase, useLowerName};
}

QString NamePrefix(const QString& name)
{
    return NamePrefix(name, Option.UseLowerName);
}

QString NamePrefix(const QString& name, bool useLowerName)
{
    // Trimming serves this test only; a name that passes is bracketed with its outer blanks
    // intact.
    if (name.trimmed().isEmpty())
        return QString();
    return BracketIdentifier(name, {useLowerName, true}) + u'.';
}

QString SchemaPrefix(const QString& schema, const QString& compareName, const NamePrefixContext& context)
{
    if (context.sourceMode == smText && !written(context.ownerOption, schema, context.currentSchema, compareName))
        return QString();
    return NamePrefix(schema, context.useLowerName);
}

QString DatabasePrefix(const QString& database, const QString& compareName, const NamePrefixContext& context)
{
    // Azure overrides even option 0 in script text, while smShow still yields the database there.
    if (context.sourceMode == smText
        && (context.azure || !written(context.databaseOption, database, context.currentDatabase, compareName)))
        return QString();
    return NamePrefix(database, context.useLowerName);
}
