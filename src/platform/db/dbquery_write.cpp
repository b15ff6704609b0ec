// Edits of a query's result written to the server through generated statements, and the row
// each insert and update wrote read back: what a record holds after a write is what the
// server stored (an identity, a default, a computed value, a trigger's change), or the record
// says why it is not, and is neither edited nor deleted until the result is read again. The
// next statement is built from the values held, so a stale record could name another row.
#include "platform/db/dbquery.h"
#include "platform/db/dbkeybind.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbsqltext.h"
#include "platform/db/dbunit.h"

using namespace Qt::StringLiterals;

namespace {

const QString kWriteUndone = u"この書き込みは取り消されました。"_s;

bool isSqlite(const QString& driverName)
{
    return driverName.contains(u"sqlite"_s, Qt::CaseInsensitive);
}

// SQL Server refuses OUTPUT without INTO on a target with an enabled trigger for the
// statement's action (334), and on a column that needs data access to compute (4186). Nothing
// was written then.
bool outputRefused(const DbError& e)
{
    return e.native() == 334 || e.native() == 4186;
}

// text, ntext and image columns cannot be named in an OUTPUT clause.
bool outputTakes(const FieldDef& d)
{
    const QString tn = d.typeName.section(u' ', 0, 0).toLower();
    return tn != u"text"_s && tn != u"ntext"_s && tn != u"image"_s;
}

// The declaration of a table variable's column that holds a value of this field exactly;
// empty for a type it cannot name (a CLR type).
QString declaredType(const FieldDef& d)
{
    const QString tn = d.typeName.section(u' ', 0, 0).toLower();   // "int identity" is an int
    static const QStringList plain{u"int"_s, u"bigint"_s, u"smallint"_s, u"tinyint"_s, u"bit"_s,
                                   u"uniqueidentifier"_s, u"date"_s, u"datetime"_s, u"smalldatetime"_s,
                                   u"money"_s, u"smallmoney"_s, u"real"_s, u"float"_s, u"sql_variant"_s};
    if (plain.contains(tn))
        return tn;
    if (tn == u"char"_s || tn == u"varchar"_s || tn == u"nchar"_s || tn == u"nvarchar"_s || tn == u"binary"_s
        || tn == u"varbinary"_s) {
        // A key is at most 900 bytes: a column without a length here is no key.
        const int limit = tn.startsWith(u'n') ? 4000 : 8000;
        return d.size > 0 && d.size <= limit ? tn + u'(' + QString::number(d.size) + u')' : QString();
    }
    if (tn == u"decimal"_s || tn == u"numeric"_s)
        return d.precision > 0 ? u"%1(%2, %3)"_s.arg(tn).arg(d.precision).arg(d.scale) : QString();
    if (tn == u"datetime2"_s || tn == u"time"_s || tn == u"datetimeoffset"_s)
        return tn + u'(' + QString::number(std::clamp(d.scale, 0, 7)) + u')';
    return QString();
}

QString unreadText(const QString& cause)
{
    return u"この行は、サーバーが保存した値を読み直せていません（%1）。結果を読み直すまで、この行は変更も削除もできません。"_s
        .arg(cause);
}

// datetime and smalldatetime keep their own steps (1/300 s, minutes); a value compared as
// datetime2 (a typed parameter, the type other drivers declare) would widen such a column
// exactly first, so that 05.123 (stored as 05.1233333) would never equal it. The parameter,
// whatever it travels as, is read as the column's own type.
bool castsToColumnType(const FieldDef& d)
{
    return KeyCastsToColumnType(d.typeName);
}

using VariantBases = std::vector<std::optional<VariantBase>>;

// SQL Server 2000 has no nvarchar(max): the table data page reads a sql_variant's string of
// more than 4,000 bytes as its first 3,999 characters and "…" (`DataSelectVariantRead`). Such
// a text is no whole value: it finds no row and is never written back. A string of a varchar
// wider than 4,000 bytes that ends in "…" is taken as one (a whole one only refuses too much).
bool variantShownCut(const Query& q, int c, const VariantBase& base, const QString& shown)
{
    return q.field(c).columnRead() && (base.type == u"char"_s || base.type == u"varchar"_s) && base.maxLength > 4000
           && shown.endsWith(QChar(0x2026)) && q.connection()
           && serverMajorVersion(q.connection()->serverVersion()) < 9;
}

// "[a] = :P1 AND [b] IS NULL ..." over the given columns, values appended to `values`. A
// sql_variant is compared as a value of its old value's base type (`bases`): as text it would
// equal no number, date or binary, which SQL Server compares by base type family first. One
// whose base type is not known, a float or real (found by no equality), or whose shown text
// is no whole value (a long binary shown cut, a long string on SQL Server 2000) is left to
// the comparison of its shown text that read its base type.
QString whereClause(const Query& q, const std::vector<int>& cols, const std::vector<QVariant>& old,
                    std::vector<QVariant>& values, const VariantBases& bases = {})
{
    QStringList terms;
    for (int c : cols) {
        const FieldDef& d = q.field(c).def();
        const QString name = bracketIdent(q.sourceColumn(c));
        const QVariant& v = old[size_t(c)];
        if (v.isNull()) {
            terms << name + u" IS NULL"_s;
            continue;
        }
        const QString marker = u":P"_s + QString::number(values.size() + 1);
        if (q.field(c).showsVariant()) {
            const std::optional<VariantBase> base = size_t(c) < bases.size() ? bases[size_t(c)] : std::nullopt;
            if (!base || variantApproximate(*base) || variantShownCut(q, c, *base, v.toString()))
                continue;
            const VariantValue typed = variantValue(*base, v.toString(), marker);
            if (!typed.refusal.isEmpty())
                continue;
            values.push_back(typed.value);
            terms << name + u" = "_s + typed.sql;
            continue;
        }
        values.push_back(v);
        if (v.metaType().id() == QMetaType::QDateTime && castsToColumnType(d))
            terms << name + u" = CAST("_s + marker + u" AS "_s + d.typeName.toLower() + u')';
        else
            terms << name + u" = "_s + marker;
    }
    return terms.join(u" AND "_s);
}

// A column whose stored value an equality finds again: no approximate number, and none of the
// large, xml or spatial kinds, which SQL Server cannot compare. A sql_variant is compared as
// its base type, also where the result reads it as text (the table window's data page reads
// it as nvarchar(max), so that a long varchar comes whole).
bool comparable(const Field& f)
{
    if (f.showsVariant())
        return true;
    const FieldDef& d = f.def();
    if (isLargeType(d.type) || d.type == FieldType::Float || d.type == FieldType::Single)
        return false;
    const QString tn = d.typeName.section(u' ', 0, 0).toLower();
    return tn != u"xml"_s && tn != u"geography"_s && tn != u"geometry"_s;
}

// Columns that identify a row: the table's key, or every comparable column when it has none.
std::vector<int> identifyingColumns(const Query& q, const QStringList& keys)
{
    std::vector<int> cols;
    for (int i = 0; i < q.fieldCount(); ++i) {
        // A column without one of the table's own (an expression) cannot name the row.
        const QString source = q.sourceColumn(i);
        if (source.isEmpty())
            continue;
        if (!keys.isEmpty()) {
            if (keys.contains(source, Qt::CaseInsensitive))
                cols.push_back(i);
        } else if (comparable(q.field(i))) {
            cols.push_back(i);
        }
    }
    return cols;
}

QString countRefusal(qint64 n)
{
    return n == 0 ? u"対象のレコードが見つかりません。結果を読んだ後に行が変更または削除された可能性があります。"
                    u"結果を読み直してください。"_s
                  : u"%1 件のレコードが対象になったため更新を取り消しました。"_s.arg(n);
}

// The statement followed by the count of the rows it touched, selected in its own batch:
// @@ROWCOUNT is the statement's whatever the session's NOCOUNT, which may hold back every
// count the server would send, and whatever a trigger did after it.
QString counted(const QString& statement)
{
    return statement + u";\nSELECT @@ROWCOUNT AS [written]"_s;
}

// The batch's own result: the last that has the columns it selected. A trigger's results
// come before it and are never read as the write's.
const BatchResultSet* ownResult(const std::vector<BatchResultSet>& results, const QStringList& names)
{
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        bool same = it->fields.size() == size_t(names.size());
        for (size_t i = 0; same && i < it->fields.size(); ++i)
            same = it->fields[i].name.compare(names[qsizetype(i)], Qt::CaseInsensitive) == 0;
        if (same)
            return &*it;
    }
    return nullptr;
}

// Without its own result nothing tells what a batch wrote, and the write is undone.
[[noreturn]] void countUnknown()
{
    throw DbError::client(u"書き込んだ行の件数をサーバーから読み取れなかったため、更新を取り消しました。"_s);
}

// The count a counted batch selected in its first column.
qint64 writtenCount(const BatchResultSet* own)
{
    if (!own || own->rows.rowCount() != 1 || own->rows.isNull(0, 0))
        countUnknown();
    return own->rows.text(0, 0).toLongLong();
}

// The rows of a batch's own result that lists what it wrote (OUTPUT, a table of keys).
qint64 listedCount(const BatchResultSet* own)
{
    if (!own)
        countUnknown();
    return own->rows.rowCount();
}

void requireOneRow(qint64 n)
{
    if (n != 1)
        throw DbError::client(countRefusal(n));
}

// A write needs a WHERE: without one it would change every row.
QString whereOf(const QString& terms)
{
    if (terms.isEmpty())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    return u" WHERE "_s + terms;
}

VariantBase variantBaseOf(const RowStore& rows, int row, int first)
{
    const auto number = [&](int k) { return rows.isNull(row, k) ? 0 : rows.text(row, k).toInt(); };
    return {rows.isNull(row, first) ? QString() : rows.text(row, first).toString().toLower(), number(first + 1),
            number(first + 2), number(first + 3)};
}

} // namespace

std::vector<int> Query::variantsToRead(const std::vector<int>& cols, const RowValues& before) const
{
    std::vector<int> out;
    for (int c : cols)
        if (field(c).showsVariant() && !before.null[size_t(c)] && std::ranges::find(out, c) == out.end())
            out.push_back(c);
    return out;
}

VariantBases Query::variantBases(const QString& target, const std::vector<int>& by, const std::vector<int>& cols,
                                 const RowValues& before, const std::vector<QVariant>& old)
{
    VariantBases bases(static_cast<size_t>(fieldCount()));
    if (cols.empty())
        return bases;
    // Each value read as the result read it, beside its base type, so that the row is told by
    // the text shown; the other identifying columns narrow the rows read.
    QStringList items;
    for (int c : cols) {
        const QString column = bracketIdent(sourceColumn(c));
        const Field::ColumnRead& read = field(c).columnRead();
        items << (read ? read(column) + u" AS "_s + column : column) << variantPropertyItems(column);
    }
    std::vector<int> narrow;
    for (int c : by)
        if (!field(c).showsVariant())
            narrow.push_back(c);
    std::vector<QVariant> values;
    const QString terms = whereClause(*this, narrow, old, values);
    Query r(m_conn);
    runWrite(r, u"SELECT "_s + items.join(u", "_s) + u" FROM "_s + target
                    + (terms.isEmpty() ? QString() : u" WHERE "_s + terms), values, true);
    const RowStore rows = r.isOpen() ? r.takeRows() : RowStore();
    const int width = 5;
    bool found = false;
    for (int i = 0; i < rows.rowCount(); ++i) {
        bool same = true;
        for (size_t j = 0; same && j < cols.size(); ++j)
            same = !rows.isNull(i, int(j) * width) && rows.text(i, int(j) * width) == before.text[size_t(cols[j])];
        if (!same)
            continue;
        for (size_t j = 0; j < cols.size(); ++j) {
            const VariantBase base = variantBaseOf(rows, i, int(j) * width + 1);
            std::optional<VariantBase>& held = bases[size_t(cols[j])];
            if (found && held != base)
                throw DbError::client(
                    u"フィールド '%1' に同じ値を表示する %2 型と %3 型の行があり、どちらの行か特定できないため書き込みを取り消しました。"_s
                        .arg(field(cols[j]).fieldName(), variantTypeText(*held), variantTypeText(base)));
            held = base;
        }
        found = true;
    }
    if (!found)
        throw DbError::client(countRefusal(0));
    return bases;
}

Query::ReadBack Query::readBackColumns(bool forOutput) const
{
    ReadBack rb;
    rb.of.assign(size_t(fieldCount()), -1);
    for (int c = 0; c < fieldCount(); ++c) {
        const QString name = readColumn(c);
        if (name.isEmpty() || (forOutput && !outputTakes(field(c).def())))
            continue;
        qsizetype k = -1;
        for (qsizetype i = 0; i < rb.names.size() && k < 0; ++i)
            if (rb.names[i].compare(name, Qt::CaseInsensitive) == 0)
                k = i;
        if (k < 0) {
            k = rb.names.size();
            rb.names << name;
            rb.shownBy.push_back(c);
        }
        rb.of[size_t(c)] = int(k);
    }
    return rb;
}

QString Query::readBackList(const ReadBack& rb, const QString& prefix) const
{
    QStringList out;
    for (qsizetype i = 0; i < rb.names.size(); ++i) {
        const QString column = prefix + bracketIdent(rb.names[i]);
        const Field::ColumnRead& read = field(rb.shownBy[size_t(i)]).columnRead();
        out << (read ? read(column) + u" AS "_s + bracketIdent(rb.names[i]) : column);
    }
    return out.join(u", "_s);
}

void Query::takeReadRow(const RowStore& rows, const ReadBack& rb, RowValues& row) const
{
    for (int c = 0; c < fieldCount(); ++c) {
        const int k = rb.of[size_t(c)];
        if (k < 0 || k >= rows.columns())
            continue;
        row.null[size_t(c)] = rows.isNull(0, k);
        row.text[size_t(c)] = row.null[size_t(c)] ? QString() : rows.text(0, k).toString();
    }
    row.unread.clear();
}

void Query::runWrite(Query& q, const QString& sql, const std::vector<QVariant>& values, bool reads) const
{
    // The row read back must come as this result's rows came: the same trimming and types.
    q.formatOptions() = m_format;
    q.setSQL(sql);
    for (size_t i = 0; i < values.size(); ++i)
        q.params()[int(i)].setValue(values[i]);
    if (reads)
        q.openOrExecute();
    else
        q.execSQL();
}

std::vector<BatchResultSet> Query::runBatch(const QString& sql, const std::vector<QVariant>& values) const
{
    std::vector<BatchResultSet> results;
    Query q(m_conn);
    q.setResultHandler([&results](const std::vector<FieldDef>& fields, RowStore&& rows, const DbError*) {
        results.push_back(BatchResultSet{fields, std::move(rows)});
    });
    runWrite(q, sql, values, false);
    return results;
}

void Query::runCountedWrite(const QString& sql, const std::vector<QVariant>& values) const
{
    if (!transactSql()) {
        // Other servers know no NOCOUNT: the count the driver reports is the statement's.
        Query q(m_conn);
        runWrite(q, sql, values, false);
        if (const qint64 n = q.rowsAffected(); n >= 0)
            requireOneRow(n);
        return;
    }
    requireOneRow(writtenCount(ownResult(runBatch(counted(sql), values), {u"written"_s})));
}

void Query::inEditTransaction(const std::function<void()>& body)
{
    // A transaction of our own, or a savepoint in the user's open one: a statement that would
    // change other than one row changes none, and the user's earlier work stays. Its end asks
    // the server what became of it.
    const Connection::ProgramStep own(*m_conn);
    RunAsUnit(*m_conn, body, kWriteUndone, kWriteUndone);
}

bool Query::readBackByKey(const QString& target, const std::vector<int>& keyCols, const std::vector<QVariant>& keyValues,
                          RowValues& row)
{
    const ReadBack rb = readBackColumns(false);
    std::vector<QVariant> values;
    std::vector<QVariant> byCol(static_cast<size_t>(fieldCount()));
    for (size_t i = 0; i < keyCols.size(); ++i)
        byCol[size_t(keyCols[i])] = keyValues[i];
    const QString sql = u"SELECT "_s + readBackList(rb) + u" FROM "_s + target + u" WHERE "_s
        + whereClause(*this, keyCols, byCol, values);
    Query r(m_conn);
    runWrite(r, sql, values, true);
    if (!r.isOpen() || r.recordCount() != 1)
        return false;
    takeReadRow(r.takeRows(), rb, row);
    return true;
}

void Query::applyUpdate(const RowValues& before, RowValues& after)
{
    const QString target = writeTarget();
    std::vector<int> changed;
    for (int c = 0; c < fieldCount(); ++c) {
        if (!after.assigned[size_t(c)] || !writable(c))
            continue;
        if (after.null[size_t(c)] == before.null[size_t(c)] && after.text[size_t(c)] == before.text[size_t(c)])
            continue;
        changed.push_back(c);
    }
    if (changed.empty())
        return;
    const QStringList keys = keyColumns(target);
    std::vector<QVariant> old;
    for (int c = 0; c < fieldCount(); ++c)
        old.push_back(bindValue(c, before));
    const std::vector<int> where = identifyingColumns(*this, keys);
    if (where.empty())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    // The key names the row; the old values of what changes find it only as it was read, so
    // that a change another session made since is refused, not overwritten.
    std::vector<int> found = where;
    if (!keys.isEmpty())
        for (int c : changed)
            if (comparable(field(c)) && std::ranges::find(found, c) == found.end())
                found.push_back(c);
    RowValues kept = after;   // the edit stays as typed when the write fails
    inEditTransaction([&] {
        std::vector<int> bases = variantsToRead(found, before);
        for (int c : variantsToRead(changed, before))
            if (std::ranges::find(bases, c) == bases.end())
                bases.push_back(c);
        const VariantBases held = variantBases(target, found, bases, before, old);
        std::vector<QVariant> values;
        QStringList sets;
        for (int c : changed) {
            const QString marker = u":P"_s + QString::number(values.size() + 1);
            const std::optional<VariantBase>& base = held[size_t(c)];
            if (base && !after.null[size_t(c)]) {
                if (variantShownCut(*this, c, *base, before.text[size_t(c)]))
                    throw DbError::client(
                        u"フィールド '%1' の値は長いため一部だけを表示しています（末尾の「…」）。この値は書き換えられません。"_s.arg(
                            field(c).fieldName()));
                // A value typed over a sql_variant's keeps its base type.
                const VariantValue typed = variantValue(*base, after.text[size_t(c)], marker,
                                                        before.null[size_t(c)] ? QString() : before.text[size_t(c)]);
                if (!typed.refusal.isEmpty())
                    throw DbError::client(typed.refusal);
                values.push_back(typed.value);
                sets << bracketIdent(sourceColumn(c)) + u" = "_s + typed.sql;
                continue;
            }
            values.push_back(bindValue(c, after));
            sets << bracketIdent(sourceColumn(c)) + u" = "_s + marker;
        }
        const QString head = u"UPDATE "_s + target + u" SET "_s + sets.join(u", "_s);
        if (!keys.isEmpty()) {
            std::vector<QVariant> plainValues = values;
            runCountedWrite(head + whereOf(whereClause(*this, found, old, plainValues, held)), plainValues);
            // The row is read again by the key it has now.
            std::vector<QVariant> newKey;
            for (int c : where)
                newKey.push_back(after.assigned[size_t(c)] ? bindValue(c, after) : old[size_t(c)]);
            if (!readBackByKey(target, where, newKey, kept))
                kept.unread = unreadText(u"書き込んだ行をキーで見つけられませんでした。トリガーがキーを変えた可能性があります"_s);
            return;
        }
        kept.unread = writeWithoutKey(target, head, QString(), where, old, values, kept, held);
    });
    after = std::move(kept);
}

QString Query::writeWithoutKey(const QString& target, const QString& head, const QString& tail, const std::vector<int>& where,
                               const std::vector<QVariant>& old, const std::vector<QVariant>& values, RowValues& row,
                               const VariantBases& bases)
{
    // Without a key the row is found again only by its values, which another row may hold and
    // a trigger may change after the write: the row is read as the statement wrote it
    // (OUTPUT), which SQL Server allows where no trigger follows the write.
    const bool insert = where.empty();
    const auto statement = [&](const QString& output, std::vector<QVariant>& vals) {
        QString sql = head + output;
        if (!insert)
            sql += whereOf(whereClause(*this, where, old, vals, bases));
        return sql + tail;
    };
    const int action = insert ? 1 : 2;
    const bool canOutput = transactSql() && serverMajorVersion(m_conn->serverVersion()) >= 9;
    if (transactSql() && !m_triggersAsked) {
        // A trigger may change the row after OUTPUT saw it. SQL Server refuses OUTPUT beside
        // one, but not every server that speaks its protocol does: the catalog tells ahead.
        m_outputRefused |= triggeredActions(target);
        m_triggersAsked = true;
    }
    const ReadBack rb = readBackColumns(true);
    if (canOutput && !(m_outputRefused & action) && !rb.names.isEmpty()) {
        std::vector<QVariant> vals = values;
        std::vector<BatchResultSet> results;
        bool refused = false;
        try {
            results = runBatch(statement(u" OUTPUT "_s + readBackList(rb, u"inserted."_s), vals), vals);
        } catch (const DbError& e) {
            if (!outputRefused(e))
                throw;
            // Nothing was written: the statement is written again without OUTPUT below.
            refused = true;
            m_outputRefused |= action;
        }
        if (!refused) {
            // The rows of the OUTPUT are the count, whatever NOCOUNT holds back.
            const BatchResultSet* own = ownResult(results, rb.names);
            requireOneRow(listedCount(own));
            // Results nobody asked for come from a trigger, which may have changed the row
            // after OUTPUT saw it.
            if (results.size() > 1)
                return unreadText(u"書き込みと一緒にトリガーなどが結果を返しました"_s);
            takeReadRow(own->rows, rb, row);
            return QString();
        }
    }
    std::vector<QVariant> vals = values;
    runCountedWrite(statement(QString(), vals), vals);
    if (m_outputRefused & action)
        return unreadText(u"主キーのないテーブルで、トリガーが書き込んだ行を変えることがあります"_s);
    if (transactSql())
        return unreadText(u"主キーのないテーブルの書き込んだ行を、このバージョンのサーバーでは読み取れません"_s);
    return unreadText(u"主キーのないテーブルの書き込んだ行を特定できません"_s);
}

void Query::applyInsert(RowValues& row)
{
    const QString target = writeTarget();
    std::vector<QVariant> values;
    QStringList cols, marks;
    for (int c = 0; c < fieldCount(); ++c) {
        if (!row.assigned[size_t(c)] || !writable(c))
            continue;
        const QString marker = u":P"_s + QString::number(values.size() + 1);
        cols << bracketIdent(sourceColumn(c));
        if (field(c).showsVariant() && !row.null[size_t(c)]) {
            // A text typed into a new row's sql_variant is a string, as over a NULL: one longer
            // than nvarchar holds there goes as varchar, or is refused before anything is sent.
            const VariantValue typed = variantValue(VariantBase{}, row.text[size_t(c)], marker);
            if (!typed.refusal.isEmpty())
                throw DbError::client(typed.refusal);
            values.push_back(typed.value);
            marks << typed.sql;
            continue;
        }
        values.push_back(bindValue(c, row));
        marks << marker;
    }
    const QString head = u"INSERT INTO "_s + target + (cols.isEmpty() ? QString() : u" ("_s + cols.join(u", "_s) + u')');
    const QString tail = cols.isEmpty() ? u" DEFAULT VALUES"_s : u" VALUES ("_s + marks.join(u", "_s) + u')';
    const QStringList keys = keyColumns(target);
    RowValues kept = row;   // the record stays as typed when the write fails
    inEditTransaction([&] {
        if (keys.isEmpty()) {
            kept.unread = writeWithoutKey(target, head, tail, {}, {}, values, kept);
            return;
        }
        const std::vector<int> keyCols = identifyingColumns(*this, keys);
        std::vector<QVariant> keyValues;
        const QString why = insertWithKey(head, tail, values, keyCols, row, keyValues);
        if (!why.isEmpty()) {
            kept.unread = unreadText(why);
            return;
        }
        if (!readBackByKey(target, keyCols, keyValues, kept))
            kept.unread = unreadText(u"書き込んだ行をキーで見つけられませんでした。トリガーがキーを変えた可能性があります"_s);
    });
    row = std::move(kept);
}

QString Query::insertWithKey(const QString& head, const QString& tail, const std::vector<QVariant>& values,
                             const std::vector<int>& keyCols, const RowValues& row, std::vector<QVariant>& keyValues)
{
    // The key after the insert: what was typed, the identity the insert made, or a value a
    // default made, which only the statement's OUTPUT tells.
    int identity = -1;
    std::vector<int> generated;
    for (int c : keyCols) {
        if (identityColumn(c))
            identity = c;
        else if (!row.assigned[size_t(c)] || !writable(c))
            generated.push_back(c);
    }
    const bool tsql = transactSql();
    QStringList declared;
    for (int c : keyCols)
        declared << bracketIdent(sourceColumn(c)) + u' ' + declaredType(field(c).def());
    const bool declarable = std::ranges::none_of(keyCols, [this](int c) { return declaredType(field(c).def()).isEmpty(); });
    if (!generated.empty() && !(tsql && serverMajorVersion(m_conn->serverVersion()) >= 9 && declarable)) {
        runCountedWrite(head + tail, values);
        return u"キーの値をサーバーが既定値で作り、このサーバーでは読み取れません"_s;
    }
    QStringList keyNames, keyColumnNames;
    for (int c : keyCols) {
        keyNames << bracketIdent(sourceColumn(c));
        keyColumnNames << sourceColumn(c);
    }
    std::optional<QString> identityText;
    if (!generated.empty()) {
        // OUTPUT INTO a table variable is allowed whatever triggers the table has; the key
        // names the row also after a trigger changed its other values.
        QStringList output;
        for (const QString& k : keyNames)
            output << u"inserted."_s + k;
        const QString sql = u"DECLARE @k TABLE ("_s + declared.join(u", "_s) + u");\n"_s + head + u" OUTPUT "_s
            + output.join(u", "_s) + u" INTO @k"_s + tail + u";\nSELECT "_s + keyNames.join(u", "_s) + u" FROM @k"_s;
        // The rows of @k are the count, and its SELECT ends the batch, after whatever a
        // trigger returned.
        const std::vector<BatchResultSet> results = runBatch(sql, values);
        const BatchResultSet* own = ownResult(results, keyColumnNames);
        requireOneRow(listedCount(own));
        for (size_t i = 0; i < keyCols.size(); ++i)
            keyValues.push_back(KeyBindValue(field(keyCols[i]).dataType(), own->rows.text(0, int(i)).toString(),
                                             own->rows.isNull(0, int(i)), tsql));
        return QString();
    }
    if (identity >= 0 && tsql) {
        // SCOPE_IDENTITY in the INSERT's own batch: an identity a trigger makes elsewhere does
        // not replace it, and a result the trigger returns comes before this one.
        const std::vector<BatchResultSet> results
            = runBatch(head + tail + u";\nSELECT @@ROWCOUNT AS [written], SCOPE_IDENTITY() AS [scope_identity]"_s, values);
        const BatchResultSet* own = ownResult(results, {u"written"_s, u"scope_identity"_s});
        requireOneRow(writtenCount(own));
        if (!own->rows.isNull(0, 1))
            identityText = own->rows.text(0, 1).toString();
    } else {
        runCountedWrite(head + tail, values);
    }
    if (identity >= 0 && !tsql && isSqlite(m_conn->driverName())) {
        // SQLite's rowid is the session's last one.
        Query r(m_conn);
        r.setParamCreation(false);
        r.setSQL(u"SELECT last_insert_rowid()"_s);
        r.openOrExecute();
        if (r.isOpen() && r.recordCount() > 0 && !r.cellIsNull(0, 0))
            identityText = r.cellText(0, 0).toString();
    }
    if (identity >= 0 && !identityText)
        return u"サーバーが作った IDENTITY 値を読み取れません"_s;
    for (int c : keyCols) {
        // SCOPE_IDENTITY is numeric(38, 0): its text is the integer as an int column shows it.
        if (c == identity)
            keyValues.push_back(KeyBindValue(field(c).dataType(), *identityText, false, tsql));
        else
            keyValues.push_back(bindValue(c, row));
    }
    return QString();
}

void Query::applyDelete(const RowValues& before)
{
    const QString target = writeTarget();
    std::vector<QVariant> old;
    for (int c = 0; c < fieldCount(); ++c)
        old.push_back(bindValue(c, before));
    const std::vector<int> where = identifyingColumns(*this, keyColumns(target));
    if (where.empty())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    inEditTransaction([&] {
        const VariantBases bases = variantBases(target, where, variantsToRead(where, before), before, old);
        std::vector<QVariant> values;
        const QString sql = u"DELETE FROM "_s + target + whereOf(whereClause(*this, where, old, values, bases));
        runCountedWrite(sql, values);
    });
}

Query::RowProbe Query::probeCurrent()
{
    const RowValues row = currentValues();
    return probeValues(row.text, row.null);
}

Query::RowProbe Query::probeValues(const std::vector<QString>& text, const std::vector<char>& null)
{
    RowProbe probe;
    const size_t n = size_t(fieldCount());
    if (text.size() != n || null.size() != n)
        return probe;
    const QString target = writeTarget();
    if (target.isEmpty())
        return probe;
    const std::vector<int> by = identifyingColumns(*this, keyColumns(target));
    RowValues row;
    row.text = text;
    row.null = null;
    row.assigned.assign(n, 0);
    std::vector<QVariant> old;
    for (int c = 0; c < fieldCount(); ++c)
        old.push_back(bindValue(c, row));
    const ReadBack rb = readBackColumns(false);
    std::vector<QVariant> values;
    const QString terms = whereClause(*this, by, old, values);
    if (terms.isEmpty() || rb.names.isEmpty())
        return probe;
    // Two rows are enough to tell one from several.
    const QString head = u"SELECT "_s + (transactSql() ? u"TOP (2) "_s : QString()) + readBackList(rb) + u" FROM "_s;
    probe.sql = head + target + u" WHERE "_s + terms;
    probe.countSql = u"SELECT COUNT(*) FROM "_s + target + u" WHERE "_s + terms;
    if (transactSql()) {
        // The write runs in the session's database as it stands now, the moment it is made.
        const QString database = m_conn->session(this).currentDatabase();
        if (const QString there = targetIn(target, database); there != target) {
            probe.database = database;
            probe.sqlThere = head + there + u" WHERE "_s + terms;
            probe.countSqlThere = u"SELECT COUNT(*) FROM "_s + there + u" WHERE "_s + terms;
        }
    }
    probe.values = std::move(values);
    probe.format = m_format;
    probe.of = rb.of;
    return probe;
}

int Query::addRowReadPastFetched(const std::vector<QString>& text, const std::vector<char>& null, bool keyed)
{
    const RowProbe probe = probeValues(text, null);
    if (probe.sql.isEmpty())
        return 0;
    const RowStore rows = probe.read(*m_conn);
    // By the key the row is the one it names, whatever it holds now, as among the rows
    // fetched; without one it is a row holding every value seen.
    int found = 0;
    int at = -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (keyed || probe.holds(rows, r, text, null)) {
            at = at < 0 ? r : at;
            ++found;
        }
    }
    if (found != 1)
        return found;
    const int n = fieldCount();
    if (int(probe.of.size()) != n
        || std::ranges::any_of(probe.of, [&rows](int k) { return k < 0 || k >= rows.columns(); }))
        return -1;
    // Read in this result's formats and through its columns' reads: the texts are those its
    // own fetch would have stored.
    RowStore& stored = store();
    for (int c = 0; c < n; ++c) {
        const int k = probe.of[size_t(c)];
        if (rows.isNull(at, k))
            stored.appendNull();
        else
            stored.appendCell(rows.text(at, k));
    }
    stored.endRow();
    addStoredRows(stored.rowCount() - 1);
    return 1;
}

RowStore Query::RowProbe::read(Connection& connection) const
{
    const Connection::ProgramStep own(connection);
    Query q(&connection);
    q.formatOptions() = format;
    // Where the session still stands in the write's database the read is the one made with
    // the write; elsewhere (another window's run or database box moved it) it names the
    // database, as the write's own statements do once the session has moved.
    const bool moved = !database.isEmpty()
        && connection.session(&q).currentDatabase().compare(database, Qt::CaseInsensitive) != 0;
    q.setSQL(moved ? sqlThere : sql);
    for (size_t i = 0; i < values.size(); ++i)
        q.params()[int(i)].setValue(values[i]);
    // A read that brings no rows at all is no answer: "no such row" is the server's word only.
    if (!q.openOrExecute())
        throw DbError::client(u"サーバーの行を読む文が結果を返しませんでした。"_s);
    return q.takeRows();
}

qint64 Query::RowProbe::count(Connection& connection) const
{
    if (countSql.isEmpty())
        throw DbError::client(u"同じ値を持つ行の数をサーバーから読み取れませんでした。"_s);
    // Read as the rows are, so that it looks where they are looked for.
    RowProbe counting = *this;
    counting.sql = countSql;
    counting.sqlThere = countSqlThere;
    const RowStore rows = counting.read(connection);
    bool ok = false;
    const qint64 n = rows.rowCount() == 1 && rows.columns() == 1 && !rows.isNull(0, 0)
        ? rows.text(0, 0).toString().toLongLong(&ok)
        : 0;
    if (!ok)
        throw DbError::client(u"同じ値を持つ行の数をサーバーから読み取れませんでした。"_s);
    return n;
}

bool Query::RowProbe::holds(const RowStore& rows, int r, const std::vector<QString>& text,
                            const std::vector<char>& null) const
{
    if (r < 0 || r >= rows.rowCount() || text.size() != of.size() || null.size() != of.size())
        return false;
    for (size_t c = 0; c < of.size(); ++c) {
        const int k = of[c];
        if (k < 0 || k >= rows.columns())
            continue;
        if (rows.isNull(r, k) != bool(null[c]) || (!null[c] && rows.text(r, k) != text[c]))
            return false;
    }
    return true;
}
