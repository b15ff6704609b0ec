#include "objects/tables/ftable_dataselect_build.h"

#include "core/qvsub_text.h"

#include <QHash>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString nameKey(const QString& name)
{
    return name.toCaseFolded();
}

// The first position of each name, letter case ignored: one hash instead of a scan per
// lookup, so a table of a thousand columns stays linear.
QHash<QString, int> firstPositions(const QList<DataColumn>& columns)
{
    QHash<QString, int> at;
    at.reserve(columns.size());
    // Backwards, so the first of equal names is the one kept.
    for (qsizetype i = columns.size() - 1; i >= 0; --i)
        at.insert(nameKey(columns[i].name), int(i));
    return at;
}

bool isBlank(const QString& s)
{
    return TrimBlankView(s).isEmpty();
}

bool isTextType(const QString& upperType)
{
    return upperType == u"TEXT"_s || upperType == u"NTEXT"_s;
}

bool isCharacterType(const QString& upperType)
{
    return upperType == u"CHAR"_s || upperType == u"VARCHAR"_s || upperType == u"NCHAR"_s
           || upperType == u"NVARCHAR"_s || isTextType(upperType);
}

// The limit as a count of rows; nullopt for anything but a whole number of at least 1.
std::optional<qint64> recordLimit(const QString& text)
{
    const QString digits = TrimBlank(text);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// The text types are matched with LIKE, which the server allows for them where "=" is
// refused: every wildcard of the value is escaped so that the pattern matches the value
// itself. The escape clause is the server's own; the data layer sends the text with ODBC
// escape processing off, so "{escape '%'}" would reach the server as it stands.
QString textEquality(const QString& column, const QString& op, const QString& value)
{
    QString pattern;
    pattern.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == u'%' || c == u'_' || c == u'[')
            pattern += u'%';
        pattern += c;
    }
    return column + op + pattern + u" escape '%' AND "_s;
}

int castLength(const QString& upperType)
{
    if (upperType == u"DATETIME2"_s)
        return 30;
    if (upperType == u"TIME"_s)
        return 18;
    if (upperType == u"DATETIMEOFFSET"_s)
        return 40;
    return 0;
}

} // namespace

// A sql_variant as text that keeps its base type's family and every digit, which a cast to
// varchar alone loses: it writes binary as the raw bytes, a datetime as "Jan  1 2020 10:00AM"
// (ordered by the month's name, among the strings), a float with six digits, money with
// two, and a unicode string in the database's code page. Binary is written "0x..." (style 1
// from SQL Server 2008, the system function before it), at most 1,999 bytes of it, which the
// text holds, and a longer value's first 1,998 followed by "…", so that it never shows as the
// whole value; a float or real with all its digits and an exponent (style 3 from SQL Server
// 2016 and on Azure, 16 digits with style 2 before it), money with its four places, datetime
// and smalldatetime with milliseconds; the other types' own text holds all of them already.
// A string comes whole as nvarchar(max) (SQL Server 2005 and on Azure), which makes the
// whole CASE nvarchar(max): a varchar base value holds up to 8,000 characters, nvarchar(4000)
// half of them. SQL Server 2000 has no max type: a string of more than 4,000 bytes shows its
// first 3,999 characters followed by "…".
QString DataSelectVariantRead(const QString& column, const ServerKind& server)
{
    const QString base = u"SQL_VARIANT_PROPERTY(%1, 'BaseType')"_s.arg(column);
    const auto hex = [&](int bytes) {
        const QString value = u"convert(varbinary(%1), %2)"_s.arg(QString::number(bytes), column);
        return server.serverVer >= 10 || server.azure ? u"convert(NVarChar(4000), %1, 1)"_s.arg(value)
                                                      : u"convert(NVarChar(4000), master.dbo.fn_varbintohexstr(%1))"_s.arg(value);
    };
    const QString floatStyle = server.serverVer >= 13 || server.azure ? u"3"_s : u"2"_s;
    return u"case when "_s + base + u" in ('binary', 'varbinary') and datalength(%1) > 1999 then "_s.arg(column)
           + hex(1998) + u" + nchar(8230) when "_s + base + u" in ('binary', 'varbinary') then "_s + hex(1999)
           + u" when "_s + base + u" = 'float' then convert(NVarChar(4000), convert(float, %1), %2) when "_s.arg(column, floatStyle)
           + base + u" = 'real' then convert(NVarChar(4000), convert(real, %1), %2) when "_s.arg(column, floatStyle) + base
           + u" in ('money', 'smallmoney') then convert(NVarChar(4000), convert(money, %1), 2) when "_s.arg(column) + base
           + u" in ('datetime', 'smalldatetime') then convert(NVarChar(4000), convert(datetime, %1), 121)"_s.arg(column)
           + (server.serverVer >= 9 || server.azure
                  ? u" else cast(%1 as NVarChar(max)) end"_s.arg(column)
                  : u" when "_s + base + u" in ('char', 'varchar') and datalength(%1) > 4000 then cast(%1 as NVarChar(3999)) + nchar(8230)"_s.arg(column)
                        + u" else cast(%1 as NVarChar(4000)) end"_s.arg(column));
}

namespace {

QString cast(const QString& column, const QString& upperType, const ServerKind& server)
{
    if (upperType == u"SQL_VARIANT"_s)
        return DataSelectVariantRead(column, server) + u" as "_s + column;
    const int length = castLength(upperType);
    if (length == 0)
        return column;
    return u"cast(%1 as VarChar(%2)) as %1"_s.arg(column, QString::number(length));
}

QString selectList(const DataSelectSpec& request, const ScriptEnv& env)
{
    const QHash<QString, int> at = firstPositions(request.columns);
    QStringList items;
    items.reserve(request.showFields.size());
    for (const QString& name : request.showFields) {
        const QString column = env.BracketRawName(name);
        const auto found = at.constFind(nameKey(name));
        items << (found == at.constEnd() || request.object != DataSelectObject::Table
                      ? column
                      : cast(column, request.columns[*found].type.toUpper(), env.server));
    }
    return items.join(u", "_s);
}

// A point of the period as ISO 8601 with "T", which the server reads the same under every
// language and DATEFORMAT setting.
QString periodLiteral(const QDateTime& at)
{
    return QuoteSQLString(at.toString(u"yyyy-MM-ddTHH:mm:ss"_s));
}

QString historyClause(const DataHistory& h)
{
    if (!h.history || h.mode < 0)
        return {};
    const QString start = periodLiteral(h.start);
    const QString end = periodLiteral(h.end);
    switch (HistoryMode(h.mode)) {
    case HistoryMode::AsOf:
        return u" FOR SYSTEM_TIME AS OF "_s + start;
    case HistoryMode::FromTo:
        return u" FOR SYSTEM_TIME FROM "_s + start + u" TO "_s + end;
    case HistoryMode::BetweenAnd:
        return u" FOR SYSTEM_TIME BETWEEN "_s + start + u" AND "_s + end;
    case HistoryMode::ContainedIn:
        return u" FOR SYSTEM_TIME CONTAINED IN ("_s + start + u" , "_s + end + u')';
    case HistoryMode::All:
        return u" FOR SYSTEM_TIME ALL"_s;
    }
    return {};
}

bool hasCondition(const WhereRow& row)
{
    for (int c = wcEqual; c <= wcLike; ++c)
        if (!isBlank(row.cells[c]))
            return true;
    return false;
}

// The conditions of one row, each ending in " AND ".
QString rowConditions(const WhereRow& row, const QString& column, const QString& upperType, bool incNull,
                      const QString& betweenAnd)
{
    const bool text = isTextType(upperType);
    const QString& eq = row.cells[wcEqual];
    const QString& ne = row.cells[wcNotEqual];
    const QString& lower = row.cells[wcLower];
    const QString& upper = row.cells[wcUpper];
    const QString& like = row.cells[wcLike];
    const QString emptyLiteral = u"''"_s;
    QString out;
    if (!isBlank(eq)) {
        if (text)
            out += textEquality(column, u" like "_s, eq);
        else if (eq == emptyLiteral && incNull)
            out += u"(%1 = %2 OR %1 is NULL) AND "_s.arg(column, eq);
        else
            out += column + u" = "_s + eq + u" AND "_s;
    }
    if (!isBlank(ne)) {
        if (text)
            out += textEquality(column, u" not like "_s, ne);
        else if (ne == emptyLiteral && incNull)
            out += u"(%1 <> %2 AND %1 IS NOT NULL)  AND "_s.arg(column, ne);
        else
            out += u"(%1 <> %2 OR %1 IS NULL)  AND "_s.arg(column, ne);
    }
    if (!isBlank(like))
        out += column + u" like "_s + like + u" AND "_s;
    if (!isBlank(lower) && !isBlank(upper))
        out += column + u" between "_s + lower + betweenAnd + upper + u" AND "_s;
    else if (!isBlank(lower))
        out += column + u" >= "_s + lower + u" AND "_s;
    else if (!isBlank(upper))
        out += column + u" <= "_s + upper + u" AND "_s;
    return out;
}

struct SortKey {
    QString key;   // the position as at least five digits, compared as text
    int row = 0;
    bool desc = false;
};

// "%.5d" of the digits, without the overflow of a number: a longer position stays whole.
QString fiveDigits(const QString& digits)
{
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    const QString number = digits.isEmpty() ? u"0"_s : digits.mid(first);
    return number.size() >= 5 ? number : QString(5 - number.size(), u'0') + number;
}

QString orderBy(const QList<WhereRow>& where, const ScriptEnv& env, QStringList& sortCells)
{
    QList<SortKey> keys;
    for (int i = 0; i < where.size(); ++i) {
        const QString cell = TrimBlank(where[i].cells[wcSort]);
        if (cell.isEmpty())
            continue;
        sortCells[i].clear();
        const bool desc = cell.toLower().contains(u"desc"_s);
        QString digits;
        for (const QChar c : cell)
            if (c >= u'0' && c <= u'9')
                digits += c;
        if (!digits.isEmpty() || desc)
            keys.append({fiveDigits(digits), i, desc});
    }
    if (keys.isEmpty())
        return {};
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
    QString out = u" order by "_s;
    for (int k = 0; k < keys.size(); ++k) {
        const SortKey& key = keys[k];
        if (k > 0)
            out += u',';
        out += env.BracketRawName(where[key.row].name);
        if (key.desc)
            out += u" desc"_s;
        sortCells[key.row] = QString::number(k + 1) + (key.desc ? u" desc"_s : QString());
    }
    return out;
}

} // namespace

DataSelect dataSelect(const DataSelectSpec& request, const ScriptEnv& env)
{
    DataSelect result;
    QString sql = u"select "_s;
    if (!isBlank(request.limit)) {
        const std::optional<qint64> limit = recordLimit(request.limit);
        if (!limit) {
            result.limitRejected = true;
            return result;
        }
        sql += u"top "_s + QString::number(*limit) + u' ';
    }
    sql += selectList(request, env);
    sql += u" from "_s + env.BracketName(request.database) + u'.' + env.BracketName(request.schema) + u'.'
           + env.BracketName(request.name);
    if (request.object == DataSelectObject::Table)
        sql += historyClause(request.history);

    const bool table = request.object == DataSelectObject::Table;
    const QString betweenAnd = table ? u" AND "_s : u" and "_s;
    QString conditions;
    for (int i = 0; i < request.where.size(); ++i) {
        const WhereRow& row = request.where[i];
        if (!hasCondition(row))
            continue;
        if (conditions.isEmpty())
            conditions = u" where "_s;
        const QString type = i < request.columns.size() && table
                                 ? request.columns[i].type.toUpper()
                                 : QString();
        conditions += rowConditions(row, env.BracketRawName(row.name), type, request.incNull, betweenAnd);
    }
    if (!conditions.isEmpty()) {
        conditions.chop(4);   // the last "AND "
        sql += conditions;
    }
    if (!isBlank(request.freeCondition))
        sql += (conditions.isEmpty() ? u" where "_s : u" and "_s) + request.freeCondition;

    result.sortCells.reserve(request.where.size());
    for (const WhereRow& row : request.where)
        result.sortCells << row.cells[wcSort];
    sql += orderBy(request.where, env, result.sortCells);
    result.sql = sql;
    return result;
}

QList<WhereRow> rebuildWhereRows(const QList<WhereRow>& old, const QList<DataColumn>& columns, bool autoQuote)
{
    QHash<QString, int> oldAt;
    oldAt.reserve(old.size());
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        oldAt.insert(nameKey(old[i].name), int(i));

    QList<WhereRow> rows;
    rows.reserve(columns.size());
    for (const DataColumn& column : columns) {
        WhereRow row;
        row.name = column.name;
        if (const auto found = oldAt.constFind(nameKey(column.name)); found != oldAt.constEnd())
            row.cells = old[*found].cells;
        if (autoQuote) {
            if (isCharacterType(column.type.toUpper())) {
                for (int c : {wcEqual, wcNotEqual, wcLower, wcUpper}) {
                    QString& cell = row.cells[c];
                    if (!cell.isEmpty() && !cell.startsWith(u'\''))
                        cell = QuoteSQLString(cell);
                }
            }
            QString& like = row.cells[wcLike];
            if (!like.isEmpty() && !like.startsWith(u'\'')) {
                if (!like.contains(u'%') && !like.contains(u'_'))
                    like = u'%' + like + u'%';
                like = QuoteSQLString(like);
            }
        }
        rows.append(row);
    }
    return rows;
}

QStringList pruneShowFields(const QStringList& shown, const QList<DataColumn>& columns)
{
    const QHash<QString, int> at = firstPositions(columns);
    QStringList kept;
    kept.reserve(shown.size());
    for (const QString& name : shown)
        if (at.contains(nameKey(name)))
            kept << name;
    if (kept.isEmpty()) {
        for (const DataColumn& column : columns)
            kept << column.name;
    }
    return kept;
}

QStringList whereHistoryAfter(QStringList history, const QString& text)
{
    history.removeIf([&](const QString& entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
    history.prepend(text);
    return history;
}

bool DataSelectReadsAsText(const QString& type)
{
    const QString upper = type.toUpper();
    return upper == u"SQL_VARIANT"_s || castLength(upper) != 0;
}
