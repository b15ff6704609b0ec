/*
 * Builds the SQL and the message texts for switching constraints, without touching a window or a
 * connection. The caller runs the lookup statement, passes the kind letters it got to
 * ConstraintKindSwitches, and sends the ALTER TABLE only when that agrees.
 */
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
    // Version 9 is SQL Server 2005, the first with sys.objects; older servers keep the same facts
    // in sysobjects. quotename brackets each part, so a name with a dot in it stays one name: dbo
    // and a.b give [dbo].[a.b].
    if (version >= 9)
        return u"select type, object_name(parent_object_id) from sys.objects"
               u" where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
    return u"select xtype, object_name(parent_obj) from sysobjects"
           u" where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
}

bool ConstraintKindSwitches(const QString& kind)
{
    // The catalog's type column is char(2), so a foreign key arrives as "F " and would not equal
    // "F" untrimmed.
    const QString trimmed = kind.trimmed();
    return trimmed == u"C"_s || trimmed == u"F"_s;
}

QString ConstraintSwitchQuestion(bool enable)
{
    return enable ? u"制約を有効にしますか？"_s : u"制約を無効にしますか？"_s;
}

QString ConstraintNoSwitchText(bool enable, const QString& name, const QString& kind)
{
    const QString trimmed = kind.trimmed();
    // Letters other than these three are shown as they are, so an unforeseen kind still gets a
    // readable message.
    const QString kindText = trimmed == u"PK"_s   ? u"主キー制約"_s
                             : trimmed == u"UQ"_s ? u"一意制約"_s
                             : trimmed == u"D"_s  ? u"既定値制約"_s
                                                  : u"種類 %1 の制約"_s.arg(trimmed);
    return u"制約 %1 は%2の為、%3にできません。\n有効・無効を切り替えられるのはチェック制約と外部キー制約だけです。"
           u"何も実行していません。"_s.arg(name, kindText, enable ? u"有効"_s : u"無効"_s);
}

QString ConstraintSwitchDoneText(bool enable, const QList<ObjectFailure>& failed)
{
    QString text = enable ? u"制約を有効にしました。"_s : u"制約を無効にしました。"_s;
    if (!failed.isEmpty())
        text += u"\n\n"_s + FailureListText(enable ? u"有効にできなかった制約"_s : u"無効にできなかった制約"_s, failed);
    return text;
}
