/*
 * Answers SQL commands from a JSON fixture in place of a server and records what was sent.
 * execute() applies the command's use lines, looks up a fixture entry for each parameter row
 * through match(), and hands the collected JSON results to a cursor, which turns them into fields
 * and cell texts while the caller reads. The current database, the transaction count, the used
 * marks and any fault set live in the back end and carry over from one command to the next.
 * connect() has to come before execute(). An entry's own error is thrown by execute(), one in a
 * later result by the cursor's nextResult().
 */
#include "platform/db/dbscripted.h"

#include "platform/db/dbsqltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <thread>
#include <utility>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace {

// The one handler all back ends share. It is returned by reference so that setFailureHandler() can
// exchange it in place, and it is built on first use, so it does not depend on the order of static
// initialisation.
std::function<void(const QString&)>& failureHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The size is the default for a column that gives none. For decimal types fieldFromJson() also
// takes it as the precision.
struct TypeInfo {
    const char16_t* name;
    int sqlType;
    int size;
};

// Names must be lower case, as fieldFromJson() lowers the fixture's type before it compares. The
// types given as bare numbers are SQL Server's own and have no constant in the two ODBC headers
// included here.
const TypeInfo kTypes[] = {
    {u"nvarchar", SQL_WVARCHAR, 4000}, {u"sysname", SQL_WVARCHAR, 128}, {u"varchar", SQL_VARCHAR, 8000},
    {u"nchar", SQL_WCHAR, 1}, {u"char", SQL_CHAR, 1}, {u"ntext", SQL_WLONGVARCHAR, 0},
    {u"text", SQL_LONGVARCHAR, 0}, {u"xml", -152, 0}, {u"int", SQL_INTEGER, 10},
    {u"smallint", SQL_SMALLINT, 5}, {u"tinyint", SQL_TINYINT, 3}, {u"bigint", SQL_BIGINT, 19},
    {u"bit", SQL_BIT, 1}, {u"float", SQL_FLOAT, 15}, {u"real", SQL_REAL, 7},
    {u"decimal", SQL_DECIMAL, 18}, {u"numeric", SQL_NUMERIC, 18}, {u"money", SQL_DECIMAL, 19},
    {u"smallmoney", SQL_DECIMAL, 10}, {u"datetime", SQL_TYPE_TIMESTAMP, 23},
    {u"datetime2", SQL_TYPE_TIMESTAMP, 27}, {u"smalldatetime", SQL_TYPE_TIMESTAMP, 16},
    {u"datetimeoffset", -155, 34}, {u"date", SQL_TYPE_DATE, 10}, {u"time", -154, 16},
    {u"uniqueidentifier", SQL_GUID, 36}, {u"binary", SQL_BINARY, 1}, {u"varbinary", SQL_VARBINARY, 8000},
    {u"image", SQL_LONGVARBINARY, 0}, {u"timestamp", SQL_BINARY, 8}, {u"sql_variant", -150, 0},
};

FieldDef fieldFromJson(const QJsonValue& v, const FormatOptions& fmt)
{
    FieldDef f;
    // A column may be a bare string: "id" becomes {"name": "id"}, so the lookups below serve both
    // forms and the column ends up as nvarchar.
    const QJsonObject o = v.isObject() ? v.toObject() : QJsonObject{{u"name"_s, v.toString()}};
    f.name = o.value(u"name"_s).toString();
    f.label = f.name;
    f.typeName = o.value(u"type"_s).toString(u"nvarchar"_s).toLower();
    // These values stay when the table does not list the type: the column keeps its odd type name
    // but is treated as nvarchar of 4000.
    f.sqlType = SQL_WVARCHAR;
    f.size = 4000;
    for (const TypeInfo& t : kTypes) {
        if (f.typeName == QStringView(t.name)) {
            f.sqlType = t.sqlType;
            f.size = t.size;
            break;
        }
    }
    f.size = o.value(u"size"_s).toInt(f.size);
    // Decimal types take their size as precision unless told otherwise: decimal with size 9 gets
    // 9, money gets 19 from the table, int gets 0.
    f.precision = o.value(u"precision"_s).toInt(f.sqlType == SQL_DECIMAL || f.sqlType == SQL_NUMERIC ? f.size : 0);
    // A fine date or time type named without its scale is declared at its most, as in T-SQL.
    const bool fine = f.typeName == u"datetime2"_s || f.typeName == u"time"_s || f.typeName == u"datetimeoffset"_s;
    f.scale = o.value(u"scale"_s).toInt(f.typeName.contains(u"money"_s) ? 4 : fine ? 7 : 0);
    f.nullable = o.value(u"nullable"_s).toBool(true);
    f.baseTable = o.value(u"table"_s).toString();
    f.baseSchema = o.value(u"schema"_s).toString();
    // A column that names a table but no source column is taken to have the same name there: "id"
    // from table "Orders" gets the base column "id". Without a table it stays empty.
    f.baseColumn = o.value(u"column"_s).toString(f.baseTable.isEmpty() ? QString() : f.name);
    f.autoIncrement = o.value(u"identity"_s).toBool(false);
    f.type = fieldTypeFor(f.sqlType, f.typeName, f.size, f.precision, f.scale, fmt);
    return f;
}

// A fixture value as the text a real back end would have stored.
std::optional<QString> cellText(const QJsonValue& v, FieldType type)
{
    // A cell beyond the end of a short fixture row reads as undefined, so it becomes NULL just
    // like a written null.
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (v.isBool())
        return boolText(v.toBool());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A bit column may be written as 0 or 1 and still gives the same text as false or true.
        if (type == FieldType::Boolean)
            return boolText(d != 0);
        if (d == double(qint64(d)) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return floatText(d);
    }
    // An array or object has no text of its own and gives an empty string here, not NULL.
    return v.toString();
}

// A date or date-time text in the form both a fixture and a bound value reduce to, as the
// TDS test server compares them: no trailing zeros of a fraction, no midnight time.
QString dateKey(QString t)
{
    // The time needs its seconds and may follow a blank or a T; other texts come back unchanged.
    // "2024-01-05T10:30:00.500" becomes "2024-01-05 10:30:00.5", and "2024-01-05 00:00:00.000"
    // becomes "2024-01-05".
    static const QRegularExpression re(u"^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d*))?)?$"_s);
    const QRegularExpressionMatch m = re.match(t.trimmed());
    if (!m.hasMatch())
        return t;
    QString frac = m.captured(3);
    while (frac.endsWith(u'0'))
        frac.chop(1);
    QString time = m.captured(2);
    if (!frac.isEmpty())
        time += u'.' + frac;
    // The fraction is already part of the time, so 00:00:00.5 is not taken for midnight and keeps
    // its time.
    return time.isEmpty() || time == u"00:00:00"_s ? m.captured(1) : m.captured(1) + u' ' + time;
}

// A bound value equals a fixture value; dates and times compare by what they say.
bool sameValue(const QVariant& v, const QString& fixtureText)
{
    // Only values bound as QDate or QDateTime get the lenient comparison. A date bound as a string
    // has to equal the fixture's text exactly.
    const int id = v.metaType().id();
    if (id == QMetaType::QDate || id == QMetaType::QDateTime)
        return dateKey(valueText(v)) == dateKey(fixtureText);
    return valueText(v) == fixtureText;
}

QString boundText(const QVariant& v)
{
    // Keeps NULL apart from an empty string in the failure text: "a=null" against "a=".
    return v.isNull() ? u"null"_s : valueText(v);
}

// A statement's literals, comments and double-quoted texts replaced by marks: what is left
// names the statement without any value it carried (a password, a data value).
QString withoutLiterals(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    const auto identChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
    };
    // Each branch moves i forward by at least one character. An unclosed quote or block comment
    // takes i to the end or past it, so the rest is masked and not shown.
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                // A doubled quote stays inside the literal: 'it''s' is one literal and leaves a
                // single mark.
                if (sql[j] == c && j + 1 < n && sql[j + 1] == c)
                    j += 2;
                else if (sql[j] == c)
                    break;
                else
                    ++j;
            }
            out += c + u"…"_s + c;
            i = j + 1;
        } else if (c == u'[') {
            // Bracketed names are copied whole, so the quote in [it's] does not open a literal.
            const qsizetype end = sql.indexOf(u']', i);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            out += u"--…"_s;
            // Stops on the line break, not after it, so the break is copied and
            // statementHeadline() can still split the lines.
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            out += u"/*…*/"_s;
            i = end < 0 ? n : end + 2;
        } else if (c.isDigit() && (i == 0 || !identChar(sql[i - 1]))) {
            qsizetype j = i;
            // Letters and dots belong to the number, so 0x1F and 1.50 each become one question
            // mark.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'.'))
                ++j;
            out += u'?';
            i = j;
        } else if (identChar(c)) {
            // Words are taken whole, so the digits of Orders2 or @p1 never reach the number
            // branch. The N of N'abc' is copied here and the literal after it is masked in the
            // next round.
            qsizetype j = i;
            while (j < n && identChar(sql[j]))
                ++j;
            out += sql.mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The first line of a statement without its literals, cut to a length a message box shows.
QString statementHeadline(const QString& sql)
{
    constexpr qsizetype kMax = 80;
    // Masking comes before the split because a literal can span lines; split first, its second
    // line would look like plain SQL and be shown.
    for (const QString& line : withoutLiterals(sql).split(u'\n')) {
        const QString shown = normalizeSql(line);
        if (shown.isEmpty())
            continue;
        return shown.size() > kMax ? shown.left(kMax) + u"…"_s : shown;
    }
    return QString();
}

DbError scriptedError(const QJsonObject& err)
{
    return DbError(DbError::Info{err.value(u"number"_s).toInt(50000), err.value(u"state"_s).toString(u"42000"_s),
                                 err.value(u"message"_s).toString(), err.value(u"line"_s).toInt(1), true});
}

// Steps through results it owns, so it does not need the back end once it is made. It also keeps
// the message callback and calls it while results are read, so whatever the callback refers to
// must live as long as the cursor. An empty result list is valid and shows no columns and a row
// count of -1.
class ScriptedCursor final : public DbCursor {
public:
    ScriptedCursor(std::vector<QJsonObject> results, FormatOptions fmt, std::vector<std::pair<int, QVariant>> outputs,
                   DbMessageCallback onMessage)
        : m_results(std::move(results)), m_fmt(fmt), m_outputs(std::move(outputs)), m_onMessage(std::move(onMessage))
    {
        // The first result is ready before any nextResult(), so its messages go out while
        // execute() is still running.
        load();
    }

    bool hasColumns() const override { return !m_fields.empty(); }
    const std::vector<FieldDef>& fields() const override { return m_fields; }
    qint64 rowCount() const override { return m_rowCount; }
    // Empty until the cursor is done, as SQL Server sends output values after the last result. A
    // caller must read on until nextResult() returns false.
    std::vector<std::pair<int, QVariant>> outputValues() const override { return m_done ? m_outputs : decltype(m_outputs){}; }

    // Appends to the store without clearing it and goes on where the last call stopped: five rows
    // read with maxRows 2 give 2, 2, 1 and then 0. The field list sets the width, so surplus cells
    // in a fixture row are ignored.
    int fetch(RowStore& out, int maxRows) override
    {
        int n = 0;
        while (n < maxRows && m_row < m_rows.size()) {
            const QJsonArray row = m_rows[m_row++].toArray();
            for (size_t c = 0; c < m_fields.size(); ++c) {
                const std::optional<QString> t = cellText(row.at(qsizetype(c)), m_fields[c].type);
                if (!t)
                    out.appendNull();
                else
                    out.appendCell(QStringView(*t));
            }
            out.endRow();
            ++n;
        }
        return n;
    }

    bool nextResult() override
    {
        if (m_done)
            return false;
        if (++m_index >= m_results.size()) {
            m_done = true;
            m_fields.clear();
            m_rowCount = -1;
            return false;
        }
        const QJsonObject r = m_results[m_index];
        if (r.contains(u"error"_s)) {
            // load() is not reached on this path, so the messages that come before the error are
            // sent here.
            sendMessages(r);
            // a later statement of the batch fails after the earlier results were read
            m_done = true;
            m_fields.clear();
            throw scriptedError(r.value(u"error"_s).toObject());
        }
        load();
        return true;
    }

    void cancel() override { m_done = true; }

private:
    // Messages of one result (a PRINT between two SELECTs) arrive as the cursor reaches it.
    void sendMessages(const QJsonObject& r) const
    {
        if (m_onMessage)
            for (const QJsonValue& m : r.value(u"messages"_s).toArray())
                m_onMessage(DbMessage{0, u"01000"_s, m.toString(), 0});
    }

    void load()
    {
        // The old result is cleared before the index is checked, so nothing of it shows when there
        // is no result to load.
        m_fields.clear();
        m_rows = QJsonArray();
        m_row = 0;
        m_rowCount = -1;
        if (m_index >= m_results.size())
            return;
        const QJsonObject r = m_results[m_index];
        sendMessages(r);
        for (const QJsonValue& c : r.value(u"columns"_s).toArray())
            m_fields.push_back(fieldFromJson(c, m_fmt));
        m_rows = r.value(u"rows"_s).toArray();
        // A count is taken only from a result without columns. A result set reports -1 even if the
        // fixture gives it a count.
        if (m_fields.empty())
            m_rowCount = r.value(u"rowsAffected"_s).toInteger(-1);
    }

    std::vector<QJsonObject> m_results;
    FormatOptions m_fmt;
    std::vector<std::pair<int, QVariant>> m_outputs;
    DbMessageCallback m_onMessage;
    size_t m_index = 0;
    std::vector<FieldDef> m_fields;
    QJsonArray m_rows;
    // The next row to hand out, not the last one read.
    qsizetype m_row = 0;
    qint64 m_rowCount = -1;
    bool m_done = false;
};

// What a driver delivers of a procedure's answer. FreeTDS passes over the row counts of the
// statements inside a procedure until the next result set or message, or the procedure's
// end, and keeps only the last of them (a statement without a count changes nothing);
// before the first result set it keeps none, unless no result set follows at all. The scripted session answers a procedure call the same way,
// so that it stays what the real road delivers.
std::vector<QJsonObject> procedureAnswer(const std::vector<QJsonObject>& results)
{
    std::vector<QJsonObject> out;
    // The last count seen and not yet passed on. For counts 3 and 5, a result set, then counts 2
    // and 4, the answer is the result set and count 4; for 3 and 5 alone it is count 5.
    std::optional<QJsonObject> count;
    bool rowsSeen = false;
    // Clears the waiting count in either case, but passes it on only after a result set has been
    // seen.
    const auto flush = [&] {
        if (count && rowsSeen)
            out.push_back(*count);
        count.reset();
    };
    for (const QJsonObject& r : results) {
        if (r.contains(u"rowsAffected"_s) && !r.contains(u"columns"_s) && !r.contains(u"error"_s)) {
            // A count with messages is split. The message ends the run of earlier counts and goes
            // out as a result of its own; the statement's own count then waits like any other.
            if (r.contains(u"messages"_s)) {
                flush();
                out.push_back(QJsonObject{{u"messages"_s, r.value(u"messages"_s)}});
            }
            // A statement without a count leaves the last count standing.
            if (r.value(u"rowsAffected"_s).toInteger(-1) >= 0)
                count = QJsonObject{{u"rowsAffected"_s, r.value(u"rowsAffected"_s)}};
            continue;
        }
        if (r.contains(u"columns"_s)) {
            // Must come before rowsSeen is set, or a count from ahead of the first result set
            // would be passed on.
            flush();
            rowsSeen = true;
        } else {
            flush();
        }
        out.push_back(r);
    }
    // No test of rowsSeen here: a procedure that returns only counts still delivers its last one.
    if (count)
        out.push_back(*count);
    return out;
}

ScriptedBackEnd::Duration secondsToDuration(double seconds)
{
    // Rounds to whole microseconds and takes a negative delay as none: 0.5 gives 500000.
    return ScriptedBackEnd::Duration(std::llround(std::max(seconds, 0.0) * 1e6));
}

QJsonObject readFixture(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError::client(u"スクリプトセッションのファイル \"%1\" を開けません。"_s.arg(path));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // Valid JSON with an array at its root is refused too, since the constructor looks up keys in
    // an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw DbError::client(u"スクリプトセッションのファイル \"%1\" が正しくありません: %2"_s.arg(path, err.errorString()));
    return doc.object();
}

} // namespace

ScriptedBackEnd::ScriptedBackEnd(const QString& fixturePath) : ScriptedBackEnd(readFixture(fixturePath)) {}

// Fills three lists that share one index: the entries, their prepared texts and their used marks.
// Entries are not added later, so the pointers match() returns stay valid for the life of the back
// end.
ScriptedBackEnd::ScriptedBackEnd(const QJsonObject& fixture) : m_fixture(fixture)
{
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray()) {
        const QJsonObject e = v.toObject();
        // Split and folded once here, not for every statement a walk sends against every entry.
        Entry prepared{e.value(u"id"_s).toString(), {}, {}, e.contains(u"sql"_s)};
        // An entry without "sql" can match by id only. One whose text is "use DB1" and then
        // "select 1" is kept as "select 1" and answers only while DB1 is current.
        if (prepared.hasText) {
            const UseSplit own = splitUseLines(e.value(u"sql"_s).toString());
            prepared.text = normalizeSql(own.rest);
            if (!own.databases.isEmpty())
                prepared.useDatabase = own.databases.last();
        }
        m_entries.push_back(e);
        m_prepared.push_back(std::move(prepared));
    }
    m_used.assign(m_entries.size(), 0);
    m_database = fixture.value(u"database"_s).toString(u"master"_s);
    m_sleep = [](Duration d) { std::this_thread::sleep_for(d); };
}

QStringList ScriptedBackEnd::unusedOnceEntries() const
{
    QStringList out;
    // Only "once" entries ever get a used mark, so the others are left out here and not reported
    // as unused.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_used[i] && m_entries[i].value(u"once"_s).toBool(false))
            out << m_entries[i].value(u"id"_s).toString(m_entries[i].value(u"sql"_s).toString());
    return out;
}

std::function<void(const QString&)> ScriptedBackEnd::setFailureHandler(std::function<void(const QString&)> handler)
{
    // An empty handler is allowed and switches the reporting off, as fail() tests it before the
    // call.
    return std::exchange(failureHandler(), std::move(handler));
}

void ScriptedBackEnd::connect(const ConnectionParams& params, int)
{
    const QString db = params.value(u"Database"_s);
    // Without a database in the parameters the current one stays: the fixture's, or the one an
    // earlier use line left.
    if (!db.isEmpty())
        m_database = db;
    m_connected = true;
    m_events << u"connect"_s;
}

void ScriptedBackEnd::disconnect()
{
    // A second disconnect leaves no second event. The used marks and the current database are
    // kept, so a new connect goes on in the same script.
    if (m_connected)
        m_events << u"disconnect"_s;
    m_connected = false;
    m_tranCount = 0;   // the server rolls back what a session leaves open
    m_manualCommit = false;
}

void ScriptedBackEnd::setAutoCommit(bool on)
{
    if (!on) {
        m_events << u"begin"_s;
        ++m_tranCount;
    } else if (m_manualCommit) {
        m_tranCount = 0;
    }
    m_manualCommit = !on;
}

void ScriptedBackEnd::commit()
{
    if (m_fault == Fault::Dropped)
        answerFault();
    m_events << u"commit"_s;
    // In manual commit a new level opens at once, so a count of 1 stays 1. In auto-commit 2
    // becomes 1, and 0 stays 0.
    m_tranCount = std::max(m_tranCount - 1, 0) + (m_manualCommit ? 1 : 0);
}

void ScriptedBackEnd::rollback()
{
    if (m_fault == Fault::Dropped)
        answerFault();
    m_events << u"rollback"_s;
    m_tranCount = m_manualCommit ? 1 : 0;
}

ServerTransaction ScriptedBackEnd::serverTransaction()
{
    if (m_fault == Fault::Dropped)
        answerFault();
    return ServerTransaction{m_tranCount, m_tranCount > 0 ? 1 : 0};
}

void ScriptedBackEnd::commitLevelsAbove(int keep)
{
    // Records an event only when there is a level to end, so the event list shows no request that
    // did nothing.
    if (m_tranCount > keep) {
        m_events << u"commit levels above %1"_s.arg(keep);
        m_tranCount = keep;
    }
}

void ScriptedBackEnd::rollbackServerTransaction()
{
    if (m_tranCount > 0) {
        m_events << u"rollback server transaction"_s;
        m_tranCount = 0;
    }
}

void ScriptedBackEnd::setFault(Fault fault, const DbError::Info& error)
{
    m_fault = fault;
    m_faultError = error;
    // A dropped session ignores the error passed in and always answers with the link failure.
    if (fault == Fault::Dropped)
        m_faultError = DbError::Info{0, u"08S01"_s, u"Communication link failure"_s, 0, false};
}

void ScriptedBackEnd::answerFault()
{
    // Throws without looking at m_fault, so callers test it first.
    ++m_faulted;
    // A dropped session keeps its handle, as an ODBC one does: every later call on it fails
    // the same way until the session is closed and opened again.
    throw DbError(m_faultError);
}

void ScriptedBackEnd::savepoint(int level)
{
    // Savepoints are only recorded; they leave the transaction count alone.
    m_events << u"savepoint %1"_s.arg(level);
}

void ScriptedBackEnd::rollbackToSavepoint(int level)
{
    m_events << u"rollback to %1"_s.arg(level);
}

void ScriptedBackEnd::releaseSavepoint(int level)
{
    m_events << u"release %1"_s.arg(level);
}

QString ScriptedBackEnd::driverName() const
{
    return m_fixture.value(u"server"_s).toObject().value(u"driver"_s).toString(u"scripted"_s);
}

QString ScriptedBackEnd::serverVersion() const
{
    return m_fixture.value(u"server"_s).toObject().value(u"version"_s).toString();
}

QStringList ScriptedBackEnd::primaryKey(const QString&, const QString& schema, const QString& table)
{
    const QJsonObject keys = m_fixture.value(u"primaryKeys"_s).toObject();
    // The first fitting key wins. A schema missing on either side fits any: "dbo.Orders" answers
    // for ORDERS in DBO or with no schema given, but not for Orders in sales. The catalog is not
    // looked at.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const QString name = it.key();
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString t = dot < 0 ? name : name.mid(dot + 1);
        const QString s = dot < 0 ? QString() : name.left(dot);
        if (t.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (!s.isEmpty() && !schema.isEmpty() && s.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        QStringList out;
        for (const QJsonValue& v : it.value().toArray())
            out << v.toString();
        return out;
    }
    return {};
}

// Returns the first unused entry, in fixture order, that fits by id or text and then by database
// and parameters, or null. It also uses up "once" entries, so it must be called exactly once for
// each parameter row.
const QJsonObject* ScriptedBackEnd::match(const QString& rest, const Command& cmd, int element)
{
    const QString want = normalizeSql(rest);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QJsonObject& e = m_entries[i];
        if (m_used[i])
            continue;
        const Entry& own = m_prepared[i];
        const bool byId = !own.id.isEmpty() && own.id == cmd.queryId;
        const bool byText = own.hasText && own.text == want;
        if (!byId && !byText)
            continue;
        // The entry's "database" goes before its own use line; with neither it answers in any
        // database. The command's use lines have already changed m_database by now.
        QString db = e.value(u"database"_s).toString();
        if (db.isEmpty())
            db = own.useDatabase;
        if (!db.isEmpty() && db.compare(m_database, Qt::CaseInsensitive) != 0)
            continue;
        // Without "params" the bound values do not matter, while an empty list demands that none
        // are bound.
        if (e.contains(u"params"_s)) {
            const QJsonArray want = e.value(u"params"_s).toArray();
            const int bound = cmd.params ? cmd.params->count() : 0;
            bool same = want.size() == bound;
            for (int p = 0; same && p < bound; ++p) {
                const QVariant v = (*cmd.params)[p].valueAt(element);
                const std::optional<QString> w = cellText(want.at(p), FieldType::Unknown);
                // A null in the fixture fits only a bound NULL, and a bound NULL fits nothing
                // else, not even an empty string.
                same = w ? (!v.isNull() && sameValue(v, *w)) : v.isNull();
            }
            if (!same)
                continue;
        }
        // Marked only after every condition held, so a near miss does not use the entry up.
        if (e.value(u"once"_s).toBool(false))
            m_used[i] = 1;
        return &e;
    }
    return nullptr;
}

// The element picks the row of a parameter array, so the values listed are those of the row that
// found no entry.
void ScriptedBackEnd::fail(const Command& cmd, int element)
{
    // The query id names the statement for a fixture entry, shorter than its text.
    const QString id = cmd.queryId.isEmpty() ? QString() : u" (query id %1)"_s.arg(cmd.queryId);
    QString text = u"unexpected statement in database %1%2:\n%3"_s.arg(m_database, id, cmd.sql);
    if (cmd.params && cmd.params->count() > 0) {
        QStringList values;
        for (const Param& p : *cmd.params)
            values << p.name() + u'=' + boundText(p.valueAt(element));
        text += u"\nparams: "_s + values.join(u", "_s);
    }
    // Stored before the handler runs, so the text is in failures() even if the handler throws.
    m_failures << text;
    if (failureHandler())
        failureHandler()(text);
    // The exception reaches the program's boxes and logs when it runs on the demo: it names
    // the statement by its first line without literals, never a value it carried (the
    // password of a CREATE LOGIN, a row's data). Only a test harness sees the whole text.
    const QString cmdId = cmd.queryId.isEmpty() ? QString() : u"、クエリ ID %1"_s.arg(cmd.queryId);
    throw ScriptMismatch(u"スクリプトセッションはこの文に答えられません（データベース %1%2）:\n%3"_s
                             .arg(m_database, cmdId, statementHeadline(splitUseLines(cmd.sql).rest))
                             .toStdString());
}

std::unique_ptr<DbCursor> ScriptedBackEnd::execute(const Command& cmd)
{
    if (!m_connected)
        throw DbError::client(u"データベースに接続していません。"_s);
    if (m_statementDelay.count() > 0)
        m_sleep(m_statementDelay);
    // Tested before the use lines, so a faulted command leaves the current database as it was. It
    // is still recorded, without its parameters, and has already waited the statement delay.
    if (m_fault != Fault::None) {
        m_calls.push_back(ScriptedCall{cmd.sql, cmd.queryId, {}, m_database});
        answerFault();
    }
    const UseSplit split = splitUseLines(cmd.sql);
    for (const QString& db : split.databases) {
        // Takes effect before the lookup and stays for later commands, even if this one then
        // fails.
        m_database = db;
        if (cmd.onMessage)
            cmd.onMessage(DbMessage{5701, u"01000"_s, u"Changed database context to '%1'."_s.arg(db), 0});
    }
    std::vector<QJsonObject> results;
    std::vector<std::pair<int, QVariant>> outputs;
    const int sets = std::max(cmd.arraySize, 1);
    qint64 arrayCount = 0;
    // Filled only for a real array. If the second of three rows fails, the caller finds Success,
    // Error, Unused.
    if (cmd.rowStatus)
        cmd.rowStatus->assign(size_t(cmd.arraySize > 1 ? sets : 0), ParamRowStatus::Unused);
    for (int s = 0; s < sets; ++s) {
        // An array can be sent in slices: offset 100 and size 50 read rows 100 to 149, while the
        // row status is indexed from 0 within the slice.
        const int element = cmd.arrayOffset + s;
        ScriptedCall call{cmd.sql, cmd.queryId, {}, m_database};
        if (cmd.params)
            for (const Param& p : *cmd.params)
                call.params.push_back(p.valueAt(element));
        // Recorded before the lookup, so calls() also holds statements that find no entry. An
        // array leaves one call for each row tried.
        m_calls.push_back(call);
        if (normalizeSql(split.rest).isEmpty())
            continue;   // a "use" line alone
        const QJsonObject* e = match(split.rest, cmd, element);
        // An empty result of one column: a read finds no row, a statement without a
        // result drains it.
        static const QJsonObject unknownAnswer{
            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"x"_s}, {u"type"_s, u"int"_s}}}},
            {u"rows"_s, QJsonArray()}};
        if (!e && m_answerUnknown)
            e = &unknownAnswer;
        if (!e)
            fail(cmd, element);
        // Comes on top of the delay that applies to every statement.
        if (const Duration own = secondsToDuration(e->value(u"delay"_s).toDouble(0)); own.count() > 0)
            m_sleep(own);
        for (const QJsonValue& m : e->value(u"messages"_s).toArray())
            if (cmd.onMessage)
                cmd.onMessage(DbMessage{0, u"01000"_s, m.toString(), 0});
        // Set before the error is looked at, so an entry can carry both; an error marked
        // "endsTransaction" then still brings the count to 0.
        if (e->contains(u"trancount"_s))
            m_tranCount = e->value(u"trancount"_s).toInt();
        if (e->contains(u"error"_s)) {
            const QJsonObject err = e->value(u"error"_s).toObject();
            if (err.value(u"endsTransaction"_s).toBool())
                m_tranCount = 0;
            if (cmd.rowStatus && cmd.arraySize > 1)
                (*cmd.rowStatus)[size_t(s)] = ParamRowStatus::Error;
            throw scriptedError(err);
        }
        if (cmd.rowStatus && cmd.arraySize > 1)
            (*cmd.rowStatus)[size_t(s)] = ParamRowStatus::Success;
        if (sets > 1) {
            // Of an array only the counts are kept, and an entry without one counts as one row:
            // three such rows add up to 3.
            arrayCount += e->value(u"rowsAffected"_s).toInteger(1);
            continue;
        }
        // A trigger's results come out of the statement that fired it, before the batch's own.
        for (const QJsonValue& r : e->value(u"triggerResults"_s).toArray())
            results.push_back(r.toObject());
        if (e->contains(u"results"_s)) {
            std::vector<QJsonObject> answer;
            for (const QJsonValue& r : e->value(u"results"_s).toArray())
                answer.push_back(r.toObject());
            if (isProcedureCall(split.rest))
                answer = procedureAnswer(answer);
            results.insert(results.end(), answer.begin(), answer.end());
        } else {
            // The entry serves as its own single result. The change is made on a copy, so the
            // fixture keeps its messages for the next match; left in, the cursor would send them a
            // second time.
            QJsonObject only = *e;
            only.remove(u"messages"_s);   // sent already, before the result
            results.push_back(only);
        }
        const QJsonObject outs = e->value(u"outputs"_s).toObject();
        for (auto it = outs.begin(); it != outs.end(); ++it) {
            // An output is passed on by the position of the parameter with that name, in any
            // letter case. A name no parameter has is dropped.
            for (int p = 0; cmd.params && p < cmd.params->count(); ++p)
                if ((*cmd.params)[p].name().compare(it.key(), Qt::CaseInsensitive) == 0)
                    outputs.emplace_back(p, it.value().toVariant());
        }
    }
    // The whole array answers with one count, as a single result.
    if (sets > 1)
        results.push_back(QJsonObject{{u"rowsAffected"_s, arrayCount}});
    return std::make_unique<ScriptedCursor>(std::move(results), cmd.format, std::move(outputs), cmd.onMessage);
}

ScriptedSession::ScriptedSession(const QString& fixturePath)
    : Connection(std::make_unique<ScriptedBackEnd>(fixturePath))
{
    setParam(u"Server"_s, u"scripted:"_s + fixturePath);
}

ScriptedSession::ScriptedSession(const QJsonObject& fixture, const QString& name)
    : Connection(std::make_unique<ScriptedBackEnd>(fixture))
{
    setParam(u"Server"_s, u"scripted:"_s + name);
}

QString resolveFixturePath(const QString& name)
{
    const QString n = name.trimmed();
    QStringList dirs;
    if (QFileInfo(n).isAbsolute()) {
        // The empty folder stands for "use the name as it is".
        dirs << QString();
    } else {
        for (const QString& d : qEnvironmentVariable("QV_SCRIPTED_DIR").split(u':', Qt::SkipEmptyParts))
            dirs << d;
        dirs << QDir::currentPath();
    }
    // Folders of the variable come before the current one, and in each the bare name comes before
    // the one with ".json". With "/a:/b" and "demo" the order is /a/demo, /a/demo.json, /b/demo
    // and so on. A folder of that name is passed over.
    for (const QString& d : dirs) {
        const QString base = d.isEmpty() ? n : QDir(d).filePath(n);
        for (const QString& candidate : {base, base + u".json"_s})
            if (QFileInfo(candidate).isFile())
                return candidate;
    }
    throw DbError::client(u"スクリプトセッションのファイル \"%1\" が見つかりません。"_s.arg(n));
}
