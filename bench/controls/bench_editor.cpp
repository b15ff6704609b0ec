// The SQL editor on a 10 MB script coloured with the built-in keyword list, in the normal
// and the extended-token ("QVLTS") mode:
// - loading the text plus the first paint, a jump to the end with its paint, and a
//   keystroke at the end with its restyle and paint; goals: 100 ms each, the keystroke
//   within one frame (16 ms);
// - replace-all of 100,000 hits, and the comment toggle over 100,000 rows (one undo step).
#include "controls/qvmemo.h"
#include "core/qvsub_keywords.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;
using namespace std::string_literals;

namespace {

constexpr qsizetype kScriptBytes = 10 * 1024 * 1024;
constexpr int kHits = 100'000;

QString script()
{
    static const QString block = uR"(-- orders of one customer
select o.order_id, o.ordered_at, sum(l.qty * l.price) as total /* lines */
  from dbo.orders o inner join dbo.order_lines l on l.order_id = o.order_id
 where o.customer_id = 42 and o.note <> 'it''s cancelled'
 group by o.order_id, o.ordered_at
go
)"_s;
    QString text;
    text.reserve(kScriptBytes + block.size());
    while (text.size() < kScriptBytes)
        text += block;
    return text;
}

QStringList keywords(bool extended)
{
    QStringList words = SqlKeywordList();
    if (extended) {
        for (QString& w : words)
            w.prepend(u"QVLTS"_s);
    }
    return words;
}

std::map<std::string, double> g_ms;

template <class Body>
void timed(benchmark::State& state, const std::string& name, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }
    g_ms[name] = total / double(state.iterations());
}

struct Editor {
    explicit Editor(bool extended)
    {
        TqvMemoProp prop;
        prop.ReserveWordList = keywords(extended);
        memo.AssignProp(prop);
        memo.resize(1000, 800);
        memo.show();
        QApplication::processEvents();
    }
    void paint()
    {
        // A window of the offscreen platform is never exposed; rendering it paints the same.
        benchmark::DoNotOptimize(memo.grab());
    }
    TqvMemo memo;
};

void BM_LoadAndPaint(benchmark::State& state)
{
    const bool extended = state.range(0) != 0;
    const QString text = script();
    Editor e(extended);
    timed(state, extended ? "load QVLTS" : "load", [&] {
        e.memo.setText(text);
        e.paint();
    });
}

void BM_JumpToEnd(benchmark::State& state)
{
    const bool extended = state.range(0) != 0;
    Editor e(extended);
    e.memo.setText(script());
    e.paint();
    timed(state, extended ? "jump QVLTS" : "jump", [&] {
        state.PauseTiming();
        e.memo.Jump(1);
        e.memo.setText(e.memo.text());   // forget what was styled
        e.paint();
        state.ResumeTiming();
        e.memo.Jump(e.memo.lines());
        e.paint();
    });
}

void BM_KeystrokeAtEnd(benchmark::State& state)
{
    const bool extended = state.range(0) != 0;
    Editor e(extended);
    e.memo.setText(script());
    e.memo.Jump(e.memo.lines());
    e.paint();
    timed(state, extended ? "key QVLTS" : "key", [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(&e.memo, &key);
        e.paint();
    });
}

void BM_ReplaceAll(benchmark::State& state)
{
    Editor e(false);
    QString text;
    for (int i = 0; i < kHits; ++i)
        text += u"select col_a from t where x = 1;\n"_s;
    timed(state, "replace", [&] {
        state.PauseTiming();
        e.memo.setText(text);
        e.memo.SearchValue = u"col_a"_s;
        e.memo.ReplaceValue = u"column_b"_s;
        state.ResumeTiming();
        if (e.memo.ReplaceAll() != kHits)
            state.SkipWithError("not every hit replaced");
        e.paint();
    });
}

void BM_CommentToggle(benchmark::State& state)
{
    Editor e(false);
    QString text;
    for (int i = 0; i < kHits; ++i)
        text += u"select %1;\n"_s.arg(i);
    e.memo.setText(text);
    e.memo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    timed(state, "comment", [&] {
        e.memo.selectAll();
        e.memo.SelCommentOut();
        e.paint();
    });
    e.memo.undo();
    if (!e.memo.text().startsWith(u"select 0;"_s) && !e.memo.text().startsWith(u"--select 0;"_s))
        state.SkipWithError("undo did not restore the rows");
}

}   // namespace

BENCHMARK(BM_LoadAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JumpToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeAtEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CommentToggle)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n10 MB script, per step (goal: load, jump <= 100 ms; keystroke <= 16 ms):\n");
    for (const char* mode : {"", " QVLTS"}) {
        std::printf("  %-6s load+paint %.1f ms, jump to end %.1f ms, keystroke %.1f ms\n", *mode ? "QVLTS" : "normal",
                    g_ms["load"s + mode], g_ms["jump"s + mode], g_ms["key"s + mode]);
    }
    std::printf("replace-all of %d hits: %.0f ms; comment toggle over %d rows: %.0f ms\n", kHits, g_ms["replace"], kHits,
                g_ms["comment"]);
    benchmark::Shutdown();
    return 0;
}
