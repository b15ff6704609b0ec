// Code assist for an empty name on a schema of 100k objects with a 1 MB editor text, against
// what it cannot avoid: fetching the same rows through the data layer and a lenient parse
// of the same text. Goal: ratio (request / (fetch + parse)) at most 1.5.
#include "core/qvsub.h"
#include "core/qvsub_codeassist.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_keywords.h"
#include "core/qvsub_parser.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// CPU time of this thread: the machine may be busy with other work while it runs.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int kObjects = 100'000;
constexpr qsizetype kTextChars = 512 * 1024;   // 1 MB of UTF-16

// Makes one statement record of the fixture. Every column is declared nvarchar, whatever it holds,
// and the database key is left out when no name is passed; here only the objects statement has
// one.
QJsonObject entry(const QString& sql, const QStringList& columns, const QJsonArray& rows, const QString& database = {})
{
    QJsonArray cols;
    for (const QString& c : columns)
        cols.append(QJsonObject{{u"name"_s, c}, {u"type"_s, u"nvarchar"_s}});
    QJsonObject e{{u"sql"_s, sql}, {u"columns"_s, cols}, {u"rows"_s, rows}};
    if (!database.isEmpty())
        e.insert(u"database"_s, database);
    return e;
}

// Writes the session's answers to a file inside dir and returns its path. The file is deleted with
// dir, so the caller must keep dir alive while the session may read it.
QString writeFixture(const QTemporaryDir& dir)
{
    static const char16_t* const kTypes[] = {u"U", u"V", u"P", u"FN", u"PK", u"IX", u"TR", u"SN"};
    QJsonArray objects;
    // Names are padded to six digits and the types repeat every eight rows: row 42 becomes
    // object_000042 of type P (42 % 8 = 2), and each type gets 12,500 rows.
    for (int i = 0; i < kObjects; ++i)
        objects.append(QJsonArray{u"object_%1"_s.arg(i, 6, 10, QChar(u'0')), QString::fromUtf16(kTypes[i % 8]), 1});
    QJsonArray statements{
        entry(codeAssistEditionSql(), {u""_s}, QJsonArray{QJsonArray{u"Developer Edition (64-bit)"_s}}),
        entry(codeAssistDatabasesSql(), {u"name"_s},
              QJsonArray{QJsonArray{u"master"_s}, QJsonArray{u"DB1"_s}, QJsonArray{u"DB2"_s}}),
        entry(codeAssistCurrentDatabaseSql(), {u""_s}, QJsonArray{QJsonArray{u"master"_s}}),
        entry(codeAssistSchemasSql(QString(), false), {u"name"_s}, QJsonArray{QJsonArray{u"dbo"_s}}),
        entry(codeAssistObjectsSql(QString(), false, false), {u"name"_s, u"xtype"_s, u"Sort"_s}, objects, u"DB1"_s),
    };
    const QJsonObject fixture{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
                              {u"database"_s, u"master"_s},
                              {u"statements"_s, statements}};
    const QString path = dir.filePath(u"codeassist-bench.json"_s);
    QFile f(path);
    // A failed open or write ends the process here, so no figures come from a missing fixture. The
    // file is flushed and closed when f leaves scope, before the caller opens it.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(fixture).toJson(QJsonDocument::Compact)) < 0)
        qFatal("cannot write the fixture");
    return path;
}

QString editorText()
{
    const QString block = u"SELECT o.id, c.name FROM orders o INNER JOIN customers c ON o.cid = c.id -- open\r\n"
                          u"WHERE o.state = 'open' /* only now */ ORDER BY c.name\r\n"_s;
    QString text;
    // The loop stops at the first whole block past the limit: 3,827 blocks of 137 characters make
    // 524,299, which is 11 over. The extra block reserved keeps the last append from reallocating.
    text.reserve(kTextChars + block.size());
    while (text.size() < kTextChars)
        text += block;
    return text;
}

void BM_CodeAssistEmptyToken(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFixture(dir);
    const QString text = editorText();
    ReserveWordList = SqlKeywordList();
    ScriptedSession db(path);
    double assistSeconds = 0;
    double baseSeconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        const std::optional<CodeAssistList> list = ComputeCodeAssist(db, QString(), text, u"DB1"_s, u"dbo"_s, 13);
        benchmark::DoNotOptimize(list->candidates.size());
        // One reading ends the request and starts the baseline. The braces below destroy the query
        // and the parse lists before t2, so releasing them counts towards the baseline.
        const double t1 = threadSeconds();
        {
            Query q(&db);
            q.setSQL(codeAssistUseSql(u"DB1"_s) + codeAssistObjectsSql(QString(), false, false));
            q.paramByName(u"OWNER"_s).setAsWideString(u"DBO"_s);
            q.open();
            qsizetype chars = 0;
            // Reading both text fields of each row makes the baseline pay for turning them into
            // strings, not just for stepping through the result.
            for (q.first(); !q.eof(); q.next())
                chars += q.field(0).asString().size() + q.field(1).asString().size();
            benchmark::DoNotOptimize(chars);
            TqvParseList items, tables, orderBy;
            QStringList where, groupBy, having;
            QString viewName;
            // A parse error ends the parse but not the iteration; the time up to the throw still
            // counts.
            try {
                ParseSQL(text, items, tables, orderBy, where, groupBy, having, QString(), viewName);
            } catch (const ESQLParseError&) {
            }
            benchmark::DoNotOptimize(tables.Count());
        }
        const double t2 = threadSeconds();
        assistSeconds += t1 - t0;
        baseSeconds += t2 - t1;
    }
    state.counters["assist_ms"] = 1000 * assistSeconds / double(state.iterations());
    state.counters["fetch_parse_ms"] = 1000 * baseSeconds / double(state.iterations());
    // Both sums cover the same iterations, so their quotient needs no scaling.
    state.counters["ratio"] = assistSeconds / baseSeconds;
}
// The time the library prints covers request and baseline together; the counters tell them apart.
// A fixed count also spares the library's trial runs, each of which would write the fixture again.
BENCHMARK(BM_CodeAssistEmptyToken)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
