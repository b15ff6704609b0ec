// Throughput of the statement parser and the comment stripper on a script of several MB.
#include "core/qvsub_parser.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Measures how fast the script is parsed and how fast it and one very long line are stripped of
// comments, each input holding about 4 MiB of UTF-16. The script is built once and shared, so a
// benchmark strips a copy of it. Inputs are ready before the timed loops start, and the byte rates
// are worked out after they end.
constexpr int kScriptBytes = 4 * 1024 * 1024;

// A script of the statements a DBA keeps in a file: joins, conditions, inserts, updates,
// with line and block comments in between.
const QStringList& scriptLines()
{
    static const QStringList lines = [] {
        const QStringList pattern{
            u"-- monthly report"_s,
            u"SELECT o.id, c.name customer, sum(l.qty * l.price) total"_s,
            u"  FROM orders o INNER JOIN customers c ON o.cid = c.id /* current only */"_s,
            u"  LEFT OUTER JOIN lines l ON l.oid = o.id"_s,
            u" WHERE o.state = 'open' AND c.region <> 'JP-13'"_s,
            u" GROUP BY o.id, c.name HAVING sum(l.qty) > 10 ORDER BY total DESC"_s,
            u"INSERT INTO audit (who, what, at) VALUES ('dba', 'report', getdate())"_s,
            u"UPDATE stock SET qty = qty - 1, touched = getdate() WHERE item = 42"_s,
            u"/* housekeeping"_s,
            u"   runs nightly */ DELETE FROM sessions WHERE last_seen < @cutoff"_s,
        };
        QStringList out;
        qsizetype bytes = 0;
        // The size is checked only between whole patterns, so the block comment that one line
        // opens is closed by the next, and the total may end slightly over the target.
        while (bytes < kScriptBytes) {
            for (const QString& line : pattern) {
                out << line;
                bytes += line.size() * 2;
            }
        }
        return out;
    }();
    return lines;
}

// Counts a line end for each line, unlike the sum in scriptLines: the 17 characters of the first
// line give 36 bytes here and 34 there.
qsizetype textBytes(const QStringList& lines)
{
    qsizetype bytes = 0;
    for (const QString& line : lines)
        bytes += (line.size() + 1) * qsizetype(sizeof(char16_t));
    return bytes;
}

void BM_ParseSQLLenientScript(benchmark::State& state)
{
    // Callers strip comments before they parse.
    QStringList lines = scriptLines();
    StripSQLComments(lines, false);
    const QString script = lines.join(u'\n');
    for (auto _ : state) {
        TqvParseList items, tables, orderBy;
        QStringList where, groupBy, having;
        QString viewName;
        try {
            benchmark::DoNotOptimize(
                ParseSQL(script, items, tables, orderBy, where, groupBy, having, QString(), viewName));
        } catch (const ESQLParseError&) {
            state.SkipWithError("the benchmark script does not parse");
        }
        benchmark::DoNotOptimize(tables.Count());
    }
    // The script is already stripped here, so the rate counts only text the parser sees.
    state.SetBytesProcessed(state.iterations() * script.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_ParseSQLLenientScript)->Unit(benchmark::kMillisecond);

void stripLines(benchmark::State& state, const QStringList& lines, bool cutAtSemicolon)
{
    for (auto _ : state) {
        // The copy shares its data until the first write, so detaching it is part of the measured
        // time.
        QStringList copy = lines;
        StripSQLComments(copy, cutAtSemicolon);
        benchmark::DoNotOptimize(copy.size());
    }
    state.SetBytesProcessed(state.iterations() * textBytes(lines));
}

void BM_StripSQLComments(benchmark::State& state)
{
    stripLines(state, scriptLines(), false);
}
BENCHMARK(BM_StripSQLComments)->Unit(benchmark::kMillisecond);

void BM_StripSQLCommentsOneLongLine(benchmark::State& state)
{
    QString line;
    // A piece has 17 characters, or 34 bytes, so the loop stops after 123,362 pieces at 4,194,308
    // bytes.
    while (line.size() * qsizetype(sizeof(char16_t)) < kScriptBytes)
        line += u"a = 1 /* note */ "_s;
    stripLines(state, {line}, true);
}
BENCHMARK(BM_StripSQLCommentsOneLongLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
