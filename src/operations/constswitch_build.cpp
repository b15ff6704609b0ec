#include "operations/constswitch_build.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

QString ConstraintSwitchSql(const QString& database, const QString& schema, const QString& table,
                            const QString& constraint, bool enable)
{
    // The list's names come from the catalog: a name that looks bracketed is still a name.
    return Use(database, BracketRule{Option.UseLowerName, true}) + u"ALTER TABLE %1.%2%3%4"_s.arg(
               BracketRawName(schema), BracketRawName(table),
               enable ? u" CHECK CONSTRAINT "_s : u" NOCHECK CONSTRAINT "_s, BracketRawName(constraint));
}

QString ConstraintKindTableSql(int version)
{
    if (version >= 9)
        return u"select type, object_name(parent_object_id) from sys.objects"
               u" where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
    return u"select xtype, object_name(parent_obj) from sysobjects"
           u" where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
}

bool ConstraintKindSwitches(const QString& kind)
{
    const QString trimmed = kind.trimmed();
    return trimmed == u"C"_s || trimmed == u"F"_s;
}

QString ConstraintSwitchQuestion(bool enable)
{
    return enable ? u"制約を有効にしますか？"_s : u"制約を無効にしますか？"_s;
}

QString ConstraintSwitchDoneText(bool enable, const QList<ObjectFailure>& failed)
{
    QString text = enable ? u"制約を有効にしました。"_s : u"制約を無効にしました。"_s;
    if (!failed.isEmpty())
        text += u"\n\n"_s + FailureListText(enable ? u"有効にできなかった制約"_s : u"無効にできなかった制約"_s, failed);
    return text;
}
