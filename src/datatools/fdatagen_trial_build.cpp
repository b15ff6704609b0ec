/*
 * Turns table, schema and column names into T-SQL text for a trial and runs none of it; the window
 * executes the results. First comes a free copy name, then either one SELECT INTO or, on Azure,
 * two catalog reads whose rows feed the script builder. Filling, key reading, showing and dropping
 * follow, all addressing the copy by that same schema and name. Only the create, show and drop
 * statements take a USE line; the others work in whatever database the connection is in, unless
 * the caller puts one in front.
 */
#include "datatools/fdatagen_trial_build.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// SQL Server's longest identifier.
constexpr int kMaxIdentifier = 128;
// Names up to this length are padded so that the type names line up.
constexpr int kPaddedName = 30;

QString qualified(const QString& schema, const QString& name)
{
    return BracketRawName(schema) + u'.' + BracketRawName(name);
}

// N'[schema].[name]': both parts quoted, so a "." or "]" inside a name finds the name itself.
QString objectLiteral(const QString& schema, const QString& name)
{
    return u'N' + QuoteSQLString(BracketRawName(schema, true) + u'.' + BracketRawName(name, true));
}

// Lengths arrive in bytes, so the two-byte types are halved: an nvarchar column with 100 becomes
// (50). A type not listed gets no size and takes the server's default.
QString sizeOf(const DataGenCopyColumn& c)
{
    const QString type = c.type.toUpper();
    if (type == u"CHAR"_s || type == u"BINARY"_s)
        return u"(%1)"_s.arg(c.maxLength);
    if (type == u"NCHAR"_s)
        return u"(%1)"_s.arg(c.maxLength / 2);
    if (type == u"VARCHAR"_s || type == u"VARBINARY"_s || type == u"NVARCHAR"_s) {
        // Tested before the halving, since -1 / 2 is 0 in integer division and would give (0) for
        // nvarchar(max).
        if (c.maxLength == -1)
            return u"(max)"_s;
        return u"(%1)"_s.arg(type == u"NVARCHAR"_s ? c.maxLength / 2 : c.maxLength);
    }
    if (type == u"NUMERIC"_s || type == u"DECIMAL"_s)
        return u"(%1,%2)"_s.arg(c.precision).arg(c.scale);
    if (type == u"FLOAT"_s)
        return u"(%1)"_s.arg(c.precision);
    return {};
}

} // namespace

QString DataGenCopyName(const QString& table, const QDateTime& now, int counter)
{
    const QString suffix = now.toString(u"MMddHHmmss"_s) + (counter >= 2 ? u"_%1"_s.arg(counter) : QString());
    const QString prefix = u"datagen_"_s;
    // Ten time digits leave 128 - 8 - 10 = 110 characters for the table, and "_2" leaves 108. The
    // cut is made on the raw name, before quoting, because the limit doesn't count brackets.
    return prefix + table.left(kMaxIdentifier - prefix.size() - suffix.size()) + suffix;
}

QString DataGenCopyExistsSql(const QString& schema, const QString& copy)
{
    // object_id finds objects of other kinds too, so a view with this name also counts as taken.
    return u"select case when object_id(%1) is null then 0 else 1 end"_s.arg(objectLiteral(schema, copy));
}

QString DataGenCopyCreateSql(const QString& useLine, const QString& schema, const QString& table, const QString& copy)
{
    // no rows: copying the whole table to empty it afterwards only costs time and log
    return useLine + u"select top (0) * into "_s + qualified(schema, copy) + u" from "_s + qualified(schema, table);
}

QStringList DataGenCopyRowsSql(const QString& schema, const QString& table, const QString& copy,
                               const QStringList& columns, bool hasIdentity)
{
    QStringList names;
    for (const QString& c : columns)
        names << BracketRawName(c);
    const QString list = names.join(u", "_s);
    // The four-argument arg replaces all places in one pass, so a column name containing "%1" is
    // not expanded again, as it would be with chained calls.
    const QString insert = u"insert into %1 (%2) select top (%3) %2 from %4"_s.arg(
        qualified(schema, copy), list, QString::number(kDataGenTrialRows), qualified(schema, table));
    if (!hasIdentity)
        return {insert};
    // The server accepts explicit identity values only while this session setting is on and the
    // insert names its columns, so the three statements must run in this order on one connection.
    return {u"set identity_insert "_s + qualified(schema, copy) + u" on"_s, insert,
            u"set identity_insert "_s + qualified(schema, copy) + u" off"_s};
}

QString DataGenTrialKeySql(const QStringList& keys, const QString& schema, const QString& copy,
                           const QString& condition)
{
    QStringList names;
    for (const QString& k : keys)
        names << BracketRawName(k);
    QString sql = u"select "_s + names.join(u", "_s) + u" from "_s + qualified(schema, copy);
    // A condition of blanks alone counts as none; appended, it would leave a bare "where" and a
    // syntax error.
    if (!TrimBlank(condition).isEmpty())
        sql += u"\r\n where "_s + condition;
    return sql;
}

QString DataGenShowCopySql(const QString& useLine, const QString& schema, const QString& copy)
{
    return useLine + u"select * from "_s + qualified(schema, copy);
}

QString DataGenDropCopySql(const QString& useLine, const QString& schema, const QString& copy)
{
    // Dropping a missing table is a server error, so call this only once the copy exists.
    return useLine + u"drop table "_s + qualified(schema, copy);
}

QString DataGenCopyColumnsSql(const QString& schema, const QString& table)
{
    // The caller reads these ten columns by position, so the select order must match its cell
    // numbers. The left joins keep columns that have no identity or default, and type_name on the
    // system type resolves an alias type to its base type.
    return u"select a.name, type_name(a.system_type_id), a.max_length, a.precision, a.scale, a.is_nullable, "
           u"a.is_identity, b.seed_value, b.increment_value, c.definition from sys.columns a "
           u"left outer join sys.identity_columns b on a.object_id = b.object_id and a.column_id = b.column_id "
           u"left outer join sys.default_constraints c on a.object_id = c.parent_object_id "
           u"and a.column_id = c.parent_column_id where a.object_id = object_id(%1) order by a.column_id"_s.arg(
               objectLiteral(schema, table));
}

QString DataGenCopyClusteredSql(const QString& schema, const QString& table)
{
    // Type 1 is the clustered index; a heap returns no rows, which makes the script builder give
    // nullopt.
    return u"select c.name, b.is_included_column from sys.indexes a inner join sys.index_columns b "
           u"on a.object_id = b.object_id and a.index_id = b.index_id inner join sys.columns c "
           u"on a.object_id = c.object_id and b.column_id = c.column_id "
           u"where a.type = 1 and a.object_id = object_id(%1) order by c.column_id"_s.arg(objectLiteral(schema, table));
}

// The caller gathers lines until an entry is exactly "go", then executes the batch. Each "go" must
// therefore stay an entry of its own, and without the last one the index would not be created.
std::optional<QStringList> DataGenCopyTableScript(const QString& schema, const QString& copy,
                                                  const QList<DataGenCopyColumn>& columns,
                                                  const QList<DataGenClusteredColumn>& clustered)
{
    if (clustered.isEmpty())
        return std::nullopt;
    QStringList lines{u"CREATE TABLE "_s + qualified(schema, copy), u"("_s};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const DataGenCopyColumn& c = columns[i];
        const QString name = BracketRawName(c.name);
        // leftJustified pads but doesn't cut, so a name that quoting makes longer than 31 stays
        // whole.
        QString line = u"    "_s + (c.name.size() <= kPaddedName ? name.leftJustified(31) : name + u' ') + c.type
                       + sizeOf(c) + (c.nullable ? u" NULL"_s : u" NOT NULL"_s);
        if (c.identity)
            line += u" IDENTITY(%1, %2)"_s.arg(c.seed).arg(c.increment);
        if (!c.defaultDefinition.isEmpty())
            line += u" DEFAULT "_s + c.defaultDefinition;
        if (i + 1 < columns.size())
            line += u',';
        lines << line;
    }
    lines << u")"_s << u"go"_s;
    // Included columns are left out because a clustered index takes no INCLUDE list.
    QStringList keys;
    for (const DataGenClusteredColumn& k : clustered)
        if (!k.included)
            keys << BracketRawName(k.name);
    // "IX_" can bring a 128-character copy name to 131, hence the cut. Losing the end does no
    // harm, as index names need only be unique within their table. The index isn't declared
    // UNIQUE, so duplicate keys among trial rows don't fail here.
    lines << u"CREATE CLUSTERED INDEX "_s + BracketRawName((u"IX_"_s + copy).left(kMaxIdentifier)) + u" ON "_s
                 + qualified(schema, copy) + u'(' + keys.join(u", "_s) + u')'
          << u"go"_s;
    return lines;
}
