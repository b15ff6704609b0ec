// The program's own sort of a result (a title click it cannot leave to the server) per kind
// of column, 100,000 and 1,000,000 rows in a random order, beside the fetch of as many rows
// of the same kinds through FreeTDS from the loopback TDS test server. The goal: 100,000 rows
// sort in under a tenth of their fetch, 1,000,000 rows of text in a few seconds at most.
// The loopback server replays rows it made once, so its fetch is quicker than any real
// server's, and the ratio printed is the least favourable one. Making the million rows of
// every kind takes the server about a minute, on the first fetch of each.
// Then long texts alone, sorted without a fetch beside them: 200 characters at 100,000 and
// 1,000,000 rows, 2,000 at 100,000 rows, with the time and the memory the sort takes at its
// peak beyond the rows held. 2,000 characters at 1,000,000 rows hold 4 GB of text and take a
// minute to make: they run with QV_BENCH_SORT_HUGE=1, on a machine with 6 GB to spare.
// Then texts that all begin with one 80-character URL, as links, paths, JSON and log lines
// do: 200 characters at 1,000,000 rows and 2,000 at 100,000 (and at 1,000,000 with
// QV_BENCH_SORT_HUGE=1), whose order the first characters cannot tell; 2,000 characters at
// 100,000 rows that share their first 1,000, and 2,000 at 100,000 rows behind the URL or those
// 1,000 written in a case of each row's own (alike only to a collator that ignores case).
// Then texts that extend one another (append-only notes, transcripts, breadcrumb paths: each
// row's text is the one before and one character more, 64 to 4,063 or 6,063 characters) at
// 4,000 and 6,000 rows, in that order and shuffled, beside texts of the same lengths that
// differ early.
// Then texts that give the sort no place to key them afresh inside what they share unless it
// knows where a character's weight hangs on the one before: a kana and a run of 63 to 4,062
// prolonged sound marks, each row the one before and one mark more, at 500 to 4,000 rows;
// emoji (surrogate pairs) that extend one another, 32 to 2,031 of them, at 1,000 and 2,000
// rows; 100,000 texts of 300 characters behind a separator line of 120 prolonged sound marks,
// and of 120 horizontal bars. Each beside texts of the same lengths that differ early.
#include "platform/db/dbconnection.h"
#include "platform/db/dbdataset.h"
#include "platform/db/dbquery.h"
#include "support/tdsserver/tdstestserver.h"

#include "bench_env.h"
#include "bench_memory.h"
#include "bench_times.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows[] = {100'000, 1'000'000};

struct Kind {
    const char* name;
    FieldType type;
    const char16_t* typeName;
};

const Kind kKinds[] = {
    {"int", FieldType::Integer, u"int"},
    {"decimal", FieldType::FMTBcd, u"decimal"},
    {"datetime2", FieldType::TimeStamp, u"datetime2"},
    {"datetimeoffset", FieldType::TimeStamp, u"datetimeoffset"},
    {"uniqueidentifier", FieldType::Guid, u"uniqueidentifier"},
    {"japanese", FieldType::WideString, u"nvarchar"},
    {"latin", FieldType::WideString, u"nvarchar"},
};

QString digits(std::mt19937_64& rng, int count, bool leadingZero)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + int(rng() % 10));
    if (!leadingZero && s.front() == u'0')
        s.front() = u'1';
    return s;
}

// Words as a name list or a description holds them, with hyphens and apostrophes among them,
// up to `length` characters.
QString longText(std::mt19937_64& rng, int length)
{
    static const std::vector<QString> kWords{
        u"alpha"_s, u"Beta"_s, u"GAMMA"_s, u"delta"_s, u"customer"_s, u"order"_s, u"Osaka"_s, u"tokyo"_s,
        u"Müller"_s, u"café"_s, u"résumé"_s, u"O'Brien"_s, u"co-op"_s, u"X-100"_s, u"shipment"_s, u"the"_s,
        u"of"_s, u"and"_s, u"invoice"_s, u"東京"_s, u"さくら"_s, u"サクラ"_s};
    QString s;
    s.reserve(length + 16);
    while (s.size() < length) {
        s += kWords[size_t(rng() % kWords.size())];
        s += rng() % 8 == 0 ? u", "_s : u" "_s;
    }
    s.truncate(length);
    return s;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

QString words(std::mt19937_64& rng, const std::vector<QString>& pool, const QString& blank)
{
    QString s;
    const int count = 2 + int(rng() % 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            s += blank;
        s += pool[size_t(rng() % pool.size())];
    }
    return s + blank + QString::number(rng() % 1000);
}

// A value of the kind as the driver's text of it: random, with ties among the texts and
// among values the collator holds equal (case, width, hiragana and katakana).
QString randomValue(const Kind& k, std::mt19937_64& rng)
{
    static const std::vector<QString> kJapanese{
        u"さくら"_s, u"サクラ"_s, u"ｻｸﾗ"_s, u"やまだ"_s, u"ヤマダ"_s, u"山田"_s, u"東京"_s, u"大阪"_s, u"名古屋"_s,
        u"株式会社"_s, u"商事"_s, u"すずき"_s, u"スズキ"_s, u"ＡＢＣ"_s, u"データ"_s, u"がっこう"_s, u"ガッコウ"_s, u"支店"_s};
    static const std::vector<QString> kLatin{
        u"alpha"_s, u"Beta"_s, u"GAMMA"_s, u"delta"_s, u"Echo"_s, u"customer"_s, u"Name"_s, u"Osaka"_s,
        u"tokyo"_s, u"Müller"_s, u"café"_s, u"resume"_s, u"résumé"_s, u"O'Brien"_s, u"co-op"_s};
    const std::string name = k.name;
    if (name == "int")
        return QString::number(qint32(rng()));
    if (name == "decimal") {
        const QString sign = rng() % 2 ? u"-"_s : QString();
        return sign + digits(rng, 1 + int(rng() % 34), false) + u'.' + digits(rng, 4, true);
    }
    if (name == "datetime2" || name == "datetimeoffset") {
        const QDate day = QDate(1990, 1, 1).addDays(qint64(rng() % (50 * 365)));
        const qint64 ticks = qint64(rng() % (86'400ull * 10'000'000));
        const qint64 seconds = ticks / 10'000'000;
        QString s = day.toString(u"yyyy-MM-dd "_s) + twoDigits(int(seconds / 3600)) + u':'
            + twoDigits(int(seconds / 60 % 60)) + u':' + twoDigits(int(seconds % 60)) + u'.'
            + QString::number(ticks % 10'000'000).rightJustified(7, u'0');
        if (name == "datetime2")
            return s;
        const int quarters = int(rng() % (26 * 4 + 1)) - 12 * 4;   // -12:00 to +14:00
        const int minutes = std::abs(quarters) * 15;
        return s + (quarters < 0 ? u" -"_s : u" +"_s) + twoDigits(minutes / 60) + u':' + twoDigits(minutes % 60);
    }
    if (name == "uniqueidentifier") {
        QString hex;
        for (int i = 0; i < 2; ++i)
            hex += QString::number(rng(), 16).rightJustified(16, u'0').toUpper();
        return hex.first(8) + u'-' + hex.sliced(8, 4) + u'-' + hex.sliced(12, 4) + u'-' + hex.sliced(16, 4) + u'-'
            + hex.sliced(20);
    }
    if (name == "japanese")
        return words(rng, kJapanese, u"　"_s);
    return words(rng, kLatin, u" "_s);
}

// Rows (id, v) held in memory in a random order of v, as a result that was fetched.
class SortRows : public DataSet {
public:
    SortRows(const Kind& k, int rows) : SortRows(k, rows, [&k](std::mt19937_64& rng) { return randomValue(k, rng); }) {}

    SortRows(const Kind& k, int rows, const std::function<QString(std::mt19937_64&)>& value)
    {
        FieldDef id;
        id.name = u"id"_s;
        id.type = FieldType::Integer;
        id.typeName = u"int"_s;
        FieldDef v;
        v.name = u"v"_s;
        v.type = k.type;
        v.typeName = QString::fromUtf16(k.typeName);
        v.size = 40;
        openWith({id, v});
        std::mt19937_64 rng(20240310);
        for (int r = 0; r < rows; ++r) {
            store().appendCell(QStringView(QString::number(r + 1)));
            store().appendCell(QStringView(value(rng)));
            store().endRow();
        }
        addStoredRows(0);
        resetPosition();
    }
};

std::unique_ptr<TdsTestServer> g_server;
std::unique_ptr<Connection> g_db;

QString selectOf(const Kind& k, int rows)
{
    return u"select id, v from sort_%1_%2"_s.arg(QString::fromLatin1(k.name)).arg(rows);
}

void fetch(benchmark::State& state, const Kind& k, int rows)
{
    // The server makes each statement's rows on its first answer and replays them after.
    Query warm(g_db.get());
    warm.setSQL(selectOf(k, rows));
    warm.open();
    warm.close();
    for (auto _ : state) {
        Query q(g_db.get());
        q.setSQL(selectOf(k, rows));
        q.open();
        if (q.recordCount() != rows)
            state.SkipWithError("the fetch read a wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void sort(benchmark::State& state, const Kind& k, int rows)
{
    SortRows held(k, rows);
    for (auto _ : state) {
        state.PauseTiming();
        held.sortRecords(0, false);   // back to the random order the rows came in
        state.ResumeTiming();
        held.sortRecords(1, false);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

enum class Shape {
    Early,            // words from the first character on
    Url,              // every text begins with the same URL
    HalfShared,       // every text begins with the same 1,000 characters
    AlikeButCase,     // every text begins with the URL, each row's letters in a case of their own
    HalfAlikeButCase, // every text begins with the same 1,000 characters, each row's letters alike
    Growing,          // row r has kNestedStart + r characters, differing early
    Nested,           // row r is row r - 1 and one character more
    NestedShuffled,   // those rows in a random order
    LongVowels,       // row r is a kana and kNestedStart - 1 + r prolonged sound marks
    Emoji,            // row r is kNestedStart / 2 + r emoji, the one before and one more
    Separator,        // every text begins with kSeparator characters `line`
};

struct LongText {
    int length;   // of every text; the shortest one's for the growing and nested shapes
    int rows;
    Shape shape = Shape::Early;
    char16_t line = 0;   // the separator's character
};

constexpr int kNestedStart = 64;
constexpr int kHalfShared = 1000;
constexpr int kSeparator = 120;
constexpr char16_t kProlonged = u'ー';
constexpr char16_t kBar = u'―';

const LongText kLongTexts[] = {
    {200, 100'000},
    {200, 1'000'000},
    {2000, 100'000},
    {2000, 1'000'000},
    {200, 1'000'000, Shape::Url},
    {2000, 100'000, Shape::Url},
    {2000, 1'000'000, Shape::Url},
    {2000, 100'000, Shape::HalfShared},
    {2000, 100'000, Shape::AlikeButCase},
    {2000, 100'000, Shape::HalfAlikeButCase},
    {kNestedStart, 4000, Shape::Growing},
    {kNestedStart, 4000, Shape::Nested},
    {kNestedStart, 4000, Shape::NestedShuffled},
    {kNestedStart, 6000, Shape::Growing},
    {kNestedStart, 6000, Shape::Nested},
    {kNestedStart, 6000, Shape::NestedShuffled},
    {kNestedStart, 500, Shape::Growing},
    {kNestedStart, 500, Shape::LongVowels},
    {kNestedStart, 1000, Shape::Growing},
    {kNestedStart, 1000, Shape::LongVowels},
    {kNestedStart, 2000, Shape::Growing},
    {kNestedStart, 2000, Shape::LongVowels},
    {kNestedStart, 4000, Shape::LongVowels},
    {kNestedStart, 1000, Shape::Emoji},
    {kNestedStart, 2000, Shape::Emoji},
    {300, 100'000},
    {300, 100'000, Shape::Separator, kProlonged},
    {300, 100'000, Shape::Separator, kBar},
};

// 80 characters, hyphens among them, as a link to a page of a shop's site is written.
constexpr char16_t kSharedStart[] =
    u"https://shop.example.co.jp/catalogue/2024/winter-sale/items/detail?lang=ja&page=";
static_assert(std::size(kSharedStart) - 1 == 80);

bool nested(const LongText& t)
{
    return t.shape == Shape::Growing || t.shape == Shape::Nested || t.shape == Shape::NestedShuffled
        || t.shape == Shape::LongVowels || t.shape == Shape::Emoji;
}

// `count` emoji (each a surrogate pair) picked at random.
QString emoji(std::mt19937_64& rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        const char32_t c = U'\U0001F600' + char32_t(rng() % 80);
        s += QString::fromUcs4(&c, 1);
    }
    return s;
}

// The values of a column of the shape, in the order of their rows.
std::vector<QString> longValues(const LongText& t)
{
    std::mt19937_64 rng(20240310);
    std::vector<QString> values;
    values.reserve(size_t(t.rows));
    if (t.shape == Shape::LongVowels || t.shape == Shape::Emoji) {
        const QString longest = t.shape == Shape::Emoji ? emoji(rng, t.length / 2 + t.rows - 1)
                                                        : u"カ"_s + QString(t.length - 2 + t.rows, kProlonged);
        const int unit = t.shape == Shape::Emoji ? 2 : 1;
        for (int r = 0; r < t.rows; ++r)
            values.push_back(longest.first(t.length + unit * r));
        return values;
    }
    if (nested(t)) {
        const QString longest = longText(rng, t.length + t.rows - 1);
        for (int r = 0; r < t.rows; ++r)
            values.push_back(t.shape == Shape::Growing ? longText(rng, t.length + r) : longest.first(t.length + r));
        if (t.shape == Shape::NestedShuffled)
            std::shuffle(values.begin(), values.end(), rng);
        return values;
    }
    QString start;
    if (t.shape == Shape::Url)
        start = QString::fromUtf16(kSharedStart);
    else if (t.shape == Shape::HalfShared || t.shape == Shape::HalfAlikeButCase)
        start = longText(rng, kHalfShared);
    else if (t.shape == Shape::AlikeButCase)
        start = QString::fromUtf16(kSharedStart);
    else if (t.shape == Shape::Separator)
        start = QString(kSeparator, QChar(t.line));
    for (int r = 0; r < t.rows; ++r) {
        QString s = start + longText(rng, t.length - int(start.size()));
        if (t.shape == Shape::AlikeButCase || t.shape == Shape::HalfAlikeButCase)
            for (qsizetype i = 0; i < start.size(); ++i)
                s[i] = rng() % 2 ? s[i].toUpper() : s[i];
        values.push_back(s);
    }
    return values;
}

bool runsHuge()
{
    return qEnvironmentVariableIntValue("QV_BENCH_SORT_HUGE") != 0;
}

std::string longName(const LongText& t)
{
    static const std::map<Shape, std::string> kNames{
        {Shape::Early, "SortLong/"},          {Shape::Url, "SortLongShared/"},
        {Shape::HalfShared, "SortLongHalfShared/"}, {Shape::AlikeButCase, "SortLongAlikeButCase/"},
        {Shape::HalfAlikeButCase, "SortLongHalfAlikeButCase/"},
        {Shape::Growing, "SortGrowing/"},
        {Shape::Nested, "SortNested/"},       {Shape::NestedShuffled, "SortNestedShuffled/"},
        {Shape::LongVowels, "SortLongVowels/"}, {Shape::Emoji, "SortEmoji/"},
        {Shape::Separator, "SortSeparator/"}};
    const std::string line = t.shape != Shape::Separator ? "" : t.line == kProlonged ? "prolonged/" : "bar/";
    return kNames.at(t.shape) + line + std::to_string(t.length) + "/" + std::to_string(t.rows);
}

std::string longWhat(const LongText& t)
{
    const std::string length = std::to_string(t.length);
    switch (t.shape) {
    case Shape::Early: break;
    case Shape::Url: return length + " characters, one URL";
    case Shape::HalfShared: return length + " characters, 1,000 alike";
    case Shape::AlikeButCase: return length + ", one URL in any case";
    case Shape::HalfAlikeButCase: return length + ", 1,000 in any case";
    case Shape::Growing: return length + " characters and up";
    case Shape::Nested: return length + " and up, nested";
    case Shape::NestedShuffled: return length + " and up, nested, shuffled";
    case Shape::LongVowels: return length + " and up, カ and ー";
    case Shape::Emoji: return length + " and up, nested emoji";
    case Shape::Separator: return length + (t.line == kProlonged ? ", 120 ー first" : ", 120 ― first");
    }
    return length + " characters";
}

std::map<std::string, double> g_peakBytes;

// The sort of one column of long texts, and the most memory it took beyond the rows held.
void sortLong(benchmark::State& state, const LongText& t)
{
    static const Kind kText{"latin", FieldType::WideString, u"nvarchar"};
    const std::vector<QString> values = longValues(t);
    size_t next = 0;
    SortRows held(kText, t.rows, [&](std::mt19937_64&) { return values[next++]; });
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        held.sortRecords(0, false);
        const double base = resetPeak();
        state.ResumeTiming();
        held.sortRecords(1, false);
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - base);
        state.ResumeTiming();
    }
    g_peakBytes[longName(t)] = peak;
    state.counters["peak_MB"] = peak / 1e6;
    state.SetItemsProcessed(state.iterations() * t.rows);
}

std::string fetchName(const Kind& k, int rows)
{
    return std::string("Fetch/") + k.name + "/" + std::to_string(rows);
}

std::string sortName(const Kind& k, int rows)
{
    return std::string("Sort/") + k.name + "/" + std::to_string(rows);
}

void printSummary(const TimesReporter& times)
{
    std::printf("\n%-17s %11s %11s %10s %11s %11s %10s\n", "kind", "fetch 100k", "sort 100k", "sort/fetch",
                "fetch 1M", "sort 1M", "sort/fetch");
    for (const Kind& k : kKinds) {
        std::printf("%-17s", k.name);
        for (int rows : kRows) {
            const double fetched = times.seconds(fetchName(k, rows)) * 1000;
            const double sorted = times.seconds(sortName(k, rows)) * 1000;
            std::printf(" %8.1f ms %8.1f ms %9.1f%%", fetched, sorted, fetched > 0 ? 100.0 * sorted / fetched : 0.0);
        }
        std::printf("\n");
    }
    std::printf("\n%-28s %11s %11s %14s\n", "long text", "rows", "sort", "peak beyond");
    for (const LongText& t : kLongTexts) {
        const double sorted = times.seconds(longName(t)) * 1000;
        if (sorted <= 0)
            continue;
        std::printf("%-28s %11d %8.1f ms %11.0f MB\n", longWhat(t).c_str(), t.rows, sorted,
                    g_peakBytes[longName(t)] / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    benchmark::Initialize(&argc, argv);
    QString why;
    if (!TdsTestServer::available(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    g_server = std::make_unique<TdsTestServer>(QStringLiteral(QV_BENCH_DIR) + u"/sort-fetch.json"_s,
                                               TdsTestServer::Record::Off);
    if (!g_server->running()) {
        std::fprintf(stderr, "%s\n", qPrintable(g_server->error()));
        return 1;
    }
    g_db = g_server->connection();
    for (int rows : kRows) {
        const int iterations = rows > 100'000 ? 2 : 5;
        for (const Kind& k : kKinds) {
            benchmark::RegisterBenchmark(fetchName(k, rows).c_str(),
                                         [&k, rows](benchmark::State& s) { fetch(s, k, rows); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
            benchmark::RegisterBenchmark(sortName(k, rows).c_str(),
                                         [&k, rows](benchmark::State& s) { sort(s, k, rows); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
    }
    for (const LongText& t : kLongTexts) {
        if (qint64(t.length) * t.rows > 1'000'000'000 && !runsHuge())
            continue;
        benchmark::RegisterBenchmark(longName(t).c_str(), [&t](benchmark::State& s) { sortLong(s, t); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(t.rows > 100'000 || nested(t) ? 2 : 3);
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    g_db.reset();
    g_server.reset();
    return 0;
}
