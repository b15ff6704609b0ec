#include "operations/objdelete_build.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

std::optional<QString> deleteStatement(const ObjectDeleteItem& item, bool azure)
{
    // The names come from the catalog: a name that looks bracketed is still a name.
    const QString s = BracketRawName(item.schema);
    const QString n = BracketRawName(item.name);
    const QString t = BracketRawName(item.table);
    const auto drop = [&](const QString& kind) { return u"drop %1 %2.%3"_s.arg(kind, s, n); };
    switch (item.type) {
    case 45: return drop(u"table"_s);
    case 47: return drop(u"view"_s);
    case 51: return drop(u"procedure"_s);
    case 52: return drop(u"function"_s);
    case 57: return drop(u"trigger"_s);
    case 58: return drop(u"sequence"_s);
    case 60: return drop(u"synonym"_s);
    case 46:
        if (azure)
            return u"drop index %1 ON %2.%3"_s.arg(n, s, t);
        return u"drop index %1.%2.%3"_s.arg(s, t, n);
    case 66: return u"alter table %1.%2 DROP CONSTRAINT %3"_s.arg(s, t, n);
    default: return std::nullopt;
    }
}

QString ConstraintTableSql(int version)
{
    if (version >= 9)
        return u"select object_name(parent_object_id) from sys.objects"
               u" where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
    return u"select object_name(parent_obj) from sysobjects"
           u" where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s;
}

QString DeleteDoneText(int dropped, const QList<ObjectFailure>& notDropped)
{
    QString text = dropped == 0 ? u"オブジェクトを削除できませんでした。"_s : u"オブジェクトが削除されました。"_s;
    if (!notDropped.isEmpty())
        text += u"\n"_s + FailureListText(u"削除できなかったオブジェクト"_s, notDropped);
    return text;
}

QString NoDropStatementReason()
{
    return u"この種類のオブジェクトは一覧から削除できません。"_s;
}
