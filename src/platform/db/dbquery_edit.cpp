// Edits of a query's result applied to the server at once through generated statements.
#include "platform/db/dbquery.h"
#include "platform/db/dbkeybind.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbsqltext.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct BaseTable {
    QString catalog, schema, table;
    bool operator==(const BaseTable&) const = default;
};

// Splits "[db].[dbo].[T]" (or db.dbo.T) into its parts, brackets removed.
QStringList splitMultipartName(const QString& name)
{
    QStringList parts;
    QString cur;
    bool inBracket = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (inBracket) {
            if (c == u']') {
                if (i + 1 < name.size() && name[i + 1] == u']') {
                    cur.append(u']');
                    ++i;
                } else {
                    inBracket = false;
                }
            } else {
                cur.append(c);
            }
        } else if (c == u'[') {
            inBracket = true;
        } else if (c == u'.') {
            parts.append(cur.trimmed());
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    parts.append(cur.trimmed());
    return parts;
}

std::optional<BaseTable> driverBaseTable(const DataSet& ds)
{
    std::optional<BaseTable> found;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const FieldDef& d = ds.field(i).def();
        if (d.baseTable.isEmpty())
            continue;
        const BaseTable t{d.baseCatalog, d.baseSchema, d.baseTable};
        if (found && !(*found == t))
            return BaseTable{};   // a join: no single table to write to
        found = t;
    }
    return found;
}

QString tableSql(const BaseTable& t)
{
    // Without a schema the catalog is left out as well: "db..T" is not understood by
    // every driver, and the session's current database is the result's.
    if (t.schema.isEmpty())
        return bracketIdent(t.table);
    QString s;
    if (!t.catalog.isEmpty())
        s += bracketIdent(t.catalog) + u'.';
    return s + bracketIdent(t.schema) + u'.' + bracketIdent(t.table);
}

QString columnName(const FieldDef& d)
{
    return d.baseColumn.isEmpty() ? d.name : d.baseColumn;
}

} // namespace

QString Query::editTarget() const
{
    if (!m_updateTable.trimmed().isEmpty())
        return m_updateTable.trimmed();
    if (m_sourcesResolved && !m_sourceTable.isEmpty())
        return m_sourceTable;
    if (!m_sourcesResolved) {
        const std::optional<BaseTable> t = driverBaseTable(*this);
        if (t)
            return t->table.isEmpty() ? QString() : tableSql(*t);
        // The driver does not say (FreeTDS rarely does): a plain single-table SELECT names it.
        if (!m_sqlTable)
            m_sqlTable = singleTableOf(m_sql);
        if (!m_sqlTable->isEmpty())
            return *m_sqlTable;
    }
    return UpdateTableName.trimmed();
}

void Query::noteResultDatabase()
{
    m_resultDatabase = transactSql() ? m_conn->session(this).currentDatabase() : QString();
}

bool Query::sessionMoved() const
{
    return !m_resultDatabase.isEmpty() && transactSql()
        && m_conn->session(this).currentDatabase().compare(m_resultDatabase, Qt::CaseInsensitive) != 0;
}

QString Query::writeTarget() const
{
    const QString target = editTarget();
    if (target.isEmpty() || !sessionMoved())
        return target;
    return targetIn(target, m_resultDatabase);
}

QString Query::targetIn(const QString& target, const QString& database)
{
    const QStringList parts = splitMultipartName(target);
    if (database.isEmpty() || parts.isEmpty() || parts.size() >= 3 || parts.constLast().startsWith(u'#'))
        return target;
    return bracketIdent(database) + (parts.size() == 1 ? u".."_s : u"."_s) + target;
}

QString Query::sourceColumn(int col) const
{
    const FieldDef& d = field(col).def();
    if (m_updateTable.trimmed().isEmpty() && m_sourcesResolved && !m_sourceTable.isEmpty())
        return m_sourceColumns.at(size_t(col));
    // A table the caller or the global setting names: the result's columns are its own.
    return columnName(d);
}

QString Query::readColumn(int col) const
{
    if (m_updateTable.trimmed().isEmpty() && m_sourcesResolved && !m_sourceTable.isEmpty())
        return m_readColumns.at(size_t(col));
    return columnName(field(col).def());
}

bool Query::identityColumn(int col) const
{
    return field(col).def().autoIncrement || (size_t(col) < m_identity.size() && m_identity[size_t(col)]);
}

void Query::setReadOnly(bool on)
{
    m_readOnly = on;
    if (!on && active() && !m_sourcesResolved && m_fetchMode == FetchMode::All && !m_cursor)
        resolveSources();
}

bool Query::driverSources()
{
    const std::optional<BaseTable> t = driverBaseTable(*this);
    if (!t)
        return false;
    if (t->table.isEmpty()) {
        m_refusal = Refusal::SeveralTables;   // a join: no single table to write to
        return true;
    }
    m_sourceTable = tableSql(*t);
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& d = field(i).def();
        if (!d.baseTable.isEmpty())
            m_sourceColumns[size_t(i)] = columnName(d);
    }
    return true;
}

bool Query::describedSources()
{
    // The server knows the origin of every column, an alias's and a view's included, and
    // which are computed. Older servers, other drivers and statements with parameters fall
    // back to the statement's column list.
    if (!transactSql() || m_direct || serverMajorVersion(m_conn->serverVersion()) < 11 || !m_params.isEmpty())
        return false;
    Query d(m_conn);
    // The statement's names mean what they meant where it ran.
    d.setSQL(describeFirstResultSql(sessionMoved() ? m_resultDatabase : QString()));
    d.paramByName(u"TSQL"_s).setAsWideString(splitUseLines(m_sql).rest.trimmed());
    try {
        d.open();
    } catch (const DbError&) {
        // Some statements cannot be described ahead (a temporary table made by the batch):
        // their column list still tells the plain columns, and nothing more is written.
        return false;
    }
    const Field* hidden = d.findField(u"is_hidden"_s);
    const Field* ordinal = d.findField(u"column_ordinal"_s);
    const Field* server = d.findField(u"source_server"_s);
    const Field* database = d.findField(u"source_database"_s);
    const Field* schema = d.findField(u"source_schema"_s);
    const Field* table = d.findField(u"source_table"_s);
    const Field* column = d.findField(u"source_column"_s);
    const Field* computed = d.findField(u"is_computed_column"_s);
    const Field* identity = d.findField(u"is_identity_column"_s);
    const Field* updateable = d.findField(u"is_updateable"_s);
    if (!ordinal || !table || !column)
        return false;
    const auto isTrue = [](const Field* f) { return f && !f->isNull() && f->asBoolean(); };
    std::optional<BaseTable> found;
    bool several = false;
    bool anySource = false;
    std::vector<char> refused(size_t(fieldCount()), 0);
    bool anyUpdateable = false;
    for (int r = 0; r < d.recordCount(); ++r) {
        d.setRecNo(r + 1);
        anySource = anySource || (!table->isNull() && !column->isNull());
        // Browse information adds the key columns a result lacks, as hidden rows.
        if (hidden && hidden->asBoolean())
            continue;
        const int col = ordinal->asInteger() - 1;
        if (col < 0 || col >= fieldCount())
            continue;
        const bool sourced = !table->isNull() && !column->isNull() && (!server || server->isNull());
        // The server knows what FreeTDS does not always say: an identity, a computed column,
        // and a column it would refuse to update are read, never written.
        m_computed[size_t(col)] = isTrue(computed);
        m_identity[size_t(col)] = isTrue(identity);
        refused[size_t(col)] = updateable && !updateable->isNull() && !updateable->asBoolean();
        anyUpdateable = anyUpdateable || isTrue(updateable);
        m_notUpdateable[size_t(col)] = sourced && refused[size_t(col)];
        if (sourced)
            m_readColumns[size_t(col)] = column->asString();
        if (!sourced || isTrue(computed))
            continue;
        const BaseTable t{database ? database->asString() : QString(), schema ? schema->asString() : QString(),
                          table->asString()};
        if (found && (found->catalog.compare(t.catalog, Qt::CaseInsensitive) != 0
                      || found->schema.compare(t.schema, Qt::CaseInsensitive) != 0
                      || found->table.compare(t.table, Qt::CaseInsensitive) != 0))
            several = true;
        if (!found)
            found = t;
        m_sourceColumns[size_t(col)] = column->asString();
    }
    // A description without the origin of any column (some servers and proxies give no browse
    // information) leaves the columns to the statement's own list; what it does say of a
    // column still keeps that column from being written: an identity, a computed column, and
    // one it calls not updateable where it calls another one updateable (a description that
    // calls none so has not judged them).
    if (!anySource) {
        if (anyUpdateable)
            m_notUpdateable = std::move(refused);
        return false;
    }
    if (!found || several) {
        // A view over several tables: no single table to write to.
        m_sourceColumns.assign(size_t(fieldCount()), QString());
        m_readColumns.assign(size_t(fieldCount()), QString());
        if (several)
            m_refusal = Refusal::SeveralTables;
        return true;
    }
    // The statement's own table keeps the name it was given there; a view's base table (or
    // a synonym's) is named as the server names it, the session's own database left out.
    BaseTable t = *found;
    QStringList named = splitMultipartName(*m_sqlTable);
    const auto same = [&named](const QString& part) {
        if (named.isEmpty())
            return true;
        const QString n = named.takeLast();
        return n.isEmpty() || n.compare(part, Qt::CaseInsensitive) == 0;
    };
    if (same(t.table) && same(t.schema) && same(t.catalog) && named.isEmpty()) {
        m_sourceTable = *m_sqlTable;
        return true;
    }
    if (t.catalog.compare(m_resultDatabase, Qt::CaseInsensitive) == 0)
        t.catalog.clear();
    m_sourceTable = tableSql(t);
    return true;
}

void Query::parsedSources(const QString& table)
{
    const std::vector<SelectItem> items = selectListOf(m_sql);
    int stars = 0;
    for (const SelectItem& it : items)
        stars += it.kind == SelectItem::Star;
    const int others = int(items.size()) - stars;
    const int spare = fieldCount() - others;
    // The items must account for every result column, a star for an equal share of the rest.
    if (items.empty() || spare < 0 || (stars == 0 && spare != 0) || (stars > 0 && spare % stars != 0))
        return;
    m_sourceTable = table;
    int col = 0;
    for (const SelectItem& it : items) {
        if (it.kind == SelectItem::Star) {
            // A star's columns are the table's own, under their own names.
            for (int k = 0; k < spare / stars; ++k, ++col)
                m_sourceColumns[size_t(col)] = field(col).def().name;
        } else {
            if (it.kind == SelectItem::Column)
                m_sourceColumns[size_t(col)] = it.column;
            ++col;
        }
    }
}

void Query::resolveSources()
{
    m_sourcesResolved = true;
    m_refusal = Refusal::None;
    m_sourceTable.clear();
    m_sourceColumns.assign(size_t(fieldCount()), QString());
    m_readColumns.assign(size_t(fieldCount()), QString());
    m_computed.assign(size_t(fieldCount()), 0);
    m_identity.assign(size_t(fieldCount()), 0);
    m_notUpdateable.assign(size_t(fieldCount()), 0);
    m_sameAs.assign(size_t(fieldCount()), -1);
    if (!m_conn || fieldCount() == 0 || !m_updateTable.trimmed().isEmpty())
        return;
    if (!driverSources()) {
        if (!m_sqlTable)
            m_sqlTable = singleTableOf(m_sql);
        // Joins, unions and grouping are not written to; their table stays unknown.
        if (m_sqlTable->isEmpty()) {
            m_refusal = m_laterResult ? Refusal::LaterResult
                : composesText(m_sql) ? Refusal::ComposedText
                                      : Refusal::NotOneTable;
            return;
        }
        if (!describedSources())
            parsedSources(*m_sqlTable);
    }
    // What a write reads back: every column shown, a second showing of one included.
    for (size_t i = 0; i < m_sourceColumns.size(); ++i)
        if (m_readColumns[i].isEmpty())
            m_readColumns[i] = m_sourceColumns[i];
    // One result column per table column: a second one showing it is not written, whatever
    // its label (so that which of the two a value goes through never decides what is kept).
    for (size_t i = 0; i < m_sourceColumns.size(); ++i)
        for (size_t j = 0; j < i && !m_sourceColumns[i].isEmpty(); ++j)
            if (m_sourceColumns[j].compare(m_sourceColumns[i], Qt::CaseInsensitive) == 0) {
                m_sourceColumns[i].clear();
                m_sameAs[i] = int(j);
            }
    if (std::ranges::all_of(m_sourceColumns, [](const QString& c) { return c.isEmpty(); })) {
        if (!m_sourceTable.isEmpty() && m_refusal == Refusal::None)
            m_refusal = Refusal::NoColumn;
        m_sourceTable.clear();
    }
    if (m_sourceTable.isEmpty())
        return;
    // What cannot be written cannot be typed into: the dataset refuses the value itself.
    for (int i = 0; i < fieldCount(); ++i)
        if (!writable(i))
            field(i).setReadOnly(true);
}

bool Query::modifiable() const
{
    if (!m_conn || m_readOnly || m_fetchMode != FetchMode::All || m_cursor || fieldCount() == 0
        || editTarget().isEmpty())
        return false;
    for (int i = 0; i < fieldCount(); ++i)
        if (writable(i))
            return true;
    return false;
}

bool Query::writable(int col) const
{
    const Field& f = field(col);
    const FieldDef& d = f.def();
    const QString tn = d.typeName.toLower();
    if (f.readOnly() || identityColumn(col) || tn == u"timestamp"_s || tn == u"rowversion"_s)
        return false;
    if (size_t(col) < m_notUpdateable.size() && m_notUpdateable[size_t(col)])
        return false;
    if (size_t(col) < m_computed.size() && m_computed[size_t(col)])
        return false;
    return !sourceColumn(col).isEmpty();
}

QString Query::readOnlyReason(int col) const
{
    if (col < 0) {
        if (m_readOnly || !active() || modifiable())
            return QString();
        const QString refused = u"この結果セットには書き込み出来ません。"_s;
        switch (m_refusal) {
        case Refusal::SeveralTables:
            return refused + u"列が複数のテーブルから来ています。"_s;
        case Refusal::LaterResult:
            return refused + u"バッチの2つ目以降の結果セットは、列の元のテーブルが分かりません。"_s;
        case Refusal::NotOneTable:
            return refused + u"1つのテーブルを読む SELECT 文の結果ではありません（結合、UNION、集計、プロシージャなど）。"_s;
        case Refusal::ComposedText:
            return refused + u"FOR XML または FOR JSON が組み立てた1つの文字列で、テーブルの列の値ではありません。"_s;
        case Refusal::NoColumn:
        case Refusal::None:
            break;
        }
        if (m_refusal == Refusal::NoColumn || !editTarget().isEmpty())
            return refused + u"テーブルの列をそのまま示す列がありません。"_s;
        return refused + u"列の元のテーブルが分かりません。"_s;
    }
    if (col >= fieldCount() || m_readOnly || writable(col))
        return QString();
    const FieldDef& d = field(col).def();
    const QString refused = u"列 %1 には書き込み出来ません。"_s.arg(field(col).displayLabel());
    const QString tn = d.typeName.toLower();
    if (identityColumn(col))
        return refused + u"IDENTITY 列です。"_s;
    if (tn == u"timestamp"_s || tn == u"rowversion"_s)
        return refused + u"rowversion 列です。"_s;
    if (!m_sourcesResolved || size_t(col) >= m_sameAs.size())
        return QString();
    if (m_computed[size_t(col)])
        return refused + u"計算列です。"_s;
    if (m_notUpdateable[size_t(col)])
        return refused + u"サーバーがこの列を更新できない列としています。"_s;
    if (const int same = m_sameAs[size_t(col)]; same >= 0)
        return refused + u"%1 列目と同じ列 %2 を示しています。"_s.arg(same + 1).arg(m_sourceColumns[size_t(same)]);
    if (!m_sourceTable.isEmpty() && sourceColumn(col).isEmpty())
        return refused + u"式、集計、または元の列が分からない列です。"_s;
    return QString();
}

QStringList Query::keyColumns(const QString& target)
{
    if (m_keyCacheFor == target)
        return m_keyCache;
    QStringList parts = splitMultipartName(target);
    const bool threeParts = parts.size() == 3;
    while (parts.size() < 3)
        parts.prepend(QString());
    const QString table = parts.takeLast();
    const QString schema = parts.takeLast();
    const QString catalog = parts.takeLast();
    DbSession& session = m_conn->session(this);
    // SQL Server answers the driver's primary-key call for the current database only.
    const QString current = session.currentDatabase();
    const bool elsewhere = threeParts && !catalog.isEmpty() && session.transactSql() && !current.isEmpty()
        && current.compare(catalog, Qt::CaseInsensitive) != 0;
    const QStringList keys = elsewhere ? catalogKeyColumns(catalog, target)
                                       : session.primaryKey(catalog, schema, table);
    // A key is usable only when every key column is in the result.
    QStringList present;
    for (const QString& k : keys) {
        bool found = false;
        for (int i = 0; i < fieldCount() && !found; ++i)
            found = sourceColumn(i).compare(k, Qt::CaseInsensitive) == 0;
        if (!found) {
            present.clear();
            break;
        }
        present.append(k);
    }
    m_keyCache = present;
    m_keyCacheFor = target;
    return present;
}

std::vector<int> Query::keyFields()
{
    std::vector<int> fields;
    if (!isOpen() || readOnly())
        return fields;
    const QString target = writeTarget();
    if (target.isEmpty())
        return fields;
    const QStringList keys = keyColumns(target);
    for (int i = 0; i < fieldCount() && !keys.isEmpty(); ++i) {
        if (keys.contains(sourceColumn(i), Qt::CaseInsensitive))
            fields.push_back(i);
    }
    return fields;
}

QStringList Query::catalogKeyColumns(const QString& catalog, const QString& target)
{
    QStringList quoted;
    for (const QString& part : splitMultipartName(target))
        quoted << (part.isEmpty() ? QString() : bracketIdent(part));
    // A catalog read ends no transaction.
    const Connection::ProgramStep own(*m_conn);
    Query q(m_conn);
    q.setSQL(keyColumnsSql(catalog, serverMajorVersion(m_conn->serverVersion())));
    q.paramByName(u"TABLE"_s).setAsWideString(quoted.join(u'.'));
    q.open();
    QStringList keys;
    for (int r = 0; r < q.recordCount(); ++r)
        if (!q.cellIsNull(r, 0))
            keys << q.cellText(r, 0).toString();
    return keys;
}

int Query::triggeredActions(const QString& target)
{
    const QStringList parts = splitMultipartName(target);
    // A temporary table has no triggers, and a table of a linked server no catalog here.
    if (parts.size() > 3 || parts.constLast().startsWith(u'#'))
        return 0;
    const QString catalog = parts.size() == 3 ? parts.first() : QString();
    const bool elsewhere = !catalog.isEmpty()
        && catalog.compare(m_conn->session(this).currentDatabase(), Qt::CaseInsensitive) != 0;
    const int version = serverMajorVersion(m_conn->serverVersion());
    // Such a server writes without OUTPUT anyway: what it would say changes only the reason.
    if (version < 9 && elsewhere)
        return 0;
    QStringList quoted;
    for (const QString& part : parts)
        quoted << (part.isEmpty() ? QString() : bracketIdent(part));
    const Connection::ProgramStep own(*m_conn);
    Query q(m_conn);
    q.setSQL(version >= 9 ? enabledTriggersSqlV9(elsewhere ? catalog : QString()) : enabledTriggersSqlV8());
    q.paramByName(u"TABLE"_s).setAsWideString(quoted.join(u'.'));
    q.open();
    if (q.recordCount() < 1 || q.fieldCount() < 2)
        return 0;
    return (q.cellText(0, 0).toInt() > 0 ? 1 : 0) | (q.cellText(0, 1).toInt() > 0 ? 2 : 0);
}

namespace {

// A stored date or date-time as a typed value, so that the server never reads it through
// DATEFORMAT or the session's language (a datetime column takes "2024-01-02" as 1 February
// under dmy). Invalid for text that is no plain date or date-time, and for text with more of
// a second than milliseconds (datetime2 to 100 ns) or a zone offset: those types read such
// text the same way under every setting, so it stays text and keeps every digit.
QVariant typedDateValue(FieldType t, const QString& text)
{
    static const QRegularExpression re(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?)?$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QVariant();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return QVariant();
    if (t == FieldType::Date)
        return m.capturedLength(4) == 0 ? QVariant(d) : QVariant();
    QString frac = m.captured(7);
    for (qsizetype i = 3; i < frac.size(); ++i)
        if (frac[i] != u'0')
            return QVariant();
    frac = frac.left(3).leftJustified(3, u'0');
    const QTime tm(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), frac.toInt());
    if (!tm.isValid())
        return QVariant();
    // UTC: server values carry no zone, and local time would move one that falls in a DST gap.
    return QDateTime(d, tm, Qt::UTC);
}

} // namespace

bool Query::transactSql() const
{
    return m_conn && m_conn->session(this).transactSql();
}

QVariant KeyBindValue(FieldType t, const QString& text, bool isNull, bool transactSql)
{
    switch (t) {
    case FieldType::Boolean:
        return isNull ? QVariant(QMetaType::fromType<bool>()) : typedValue(t, text, false);
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        return isNull ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(text.toLongLong());
    case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Blob:
        return isNull ? QVariant(QMetaType::fromType<QByteArray>()) : typedValue(t, text, false);
    case FieldType::Date: case FieldType::DateTime: case FieldType::TimeStamp:
        // Other servers compare dates as the text they stored, so that goes back unchanged.
        if (transactSql) {
            if (isNull)
                return QVariant(t == FieldType::Date ? QMetaType::fromType<QDate>() : QMetaType::fromType<QDateTime>());
            const QVariant v = typedDateValue(t, text);
            if (v.isValid())
                return v;
        }
        [[fallthrough]];
    default:
        return isNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
}

bool KeyCastsToColumnType(const QString& typeName)
{
    const QString tn = typeName.toLower();
    return tn == u"datetime"_s || tn == u"smalldatetime"_s;
}

QVariant Query::bindValue(int col, const RowValues& row) const
{
    return KeyBindValue(field(col).dataType(), row.text[size_t(col)], row.null[size_t(col)] != 0, transactSql());
}

QString Query::sourceTable()
{
    // The same condition as switching editing on: describing runs a statement of its own.
    if (!m_sourcesResolved && active() && m_fetchMode == FetchMode::All && !m_cursor)
        resolveSources();
    return m_sourcesResolved ? m_sourceTable : QString();
}
