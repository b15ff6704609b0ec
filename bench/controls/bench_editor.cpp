// The SQL editor on a 10 MB script coloured with the built-in keyword list, in the normal
// and the extended-token ("QVLTS") mode:
// - loading the text plus the first paint, a jump to the end with its paint, and a
//   keystroke at the end with its restyle and paint; goals: 100 ms each, the keystroke
//   within one frame (16 ms);
// - replace-all of 100,000 hits, and the comment toggle over 100,000 rows (one undo step).
#include "bench_env.h"
#include "controls/qvmemo.h"
#include "core/qvsub_keywords.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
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

// Wall and CPU milliseconds per step: on a shared machine the wall time also counts the
// waits for a core. The first run is kept apart too: it alone gets its memory fresh from
// the system, whose page faults cost far more on a loaded virtual machine.
struct Ms {
    double wall = 0, cpu = 0;
};
std::map<std::string, Ms> g_ms;
std::map<std::string, Ms> g_first;

// Times body after prepare, which is left out of the figures.
template <class Prepare, class Body>
void timed(benchmark::State& state, const std::string& name, Prepare prepare, Body body)
{
    Ms total;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto from = std::chrono::steady_clock::now();
        const double cpuFrom = cpuMs();
        body();
        const Ms one{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count(),
                     cpuMs() - cpuFrom};
        if (!g_first.contains(name))
            g_first[name] = one;
        total.cpu += one.cpu;
        total.wall += one.wall;
    }
    g_ms[name] = {total.wall / double(state.iterations()), total.cpu / double(state.iterations())};
}

template <class Body>
void timed(benchmark::State& state, const std::string& name, Body body)
{
    timed(state, name, [] {}, body);
}

// Counts the paints the editor's area gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Editor {
    explicit Editor(bool extended)
    {
        TqvMemoProp prop;
        prop.ReserveWordList = keywords(extended);
        memo.AssignProp(prop);
        memo.resize(1000, 800);
        memo.viewport()->installEventFilter(&counter);
        memo.show();
        QApplication::processEvents();
    }
    // One paint, as the window gets it: the event loop runs what comes before it (posted
    // notifications) and paints the shown window into its backing store. Only where the
    // platform never exposes the window is it rendered instead, into one image kept for
    // every paint as a window keeps its backing store.
    void paint()
    {
        const int before = counter.paints;
        QApplication::processEvents();
        if (counter.paints == before) {
            memo.render(&frame);
            benchmark::DoNotOptimize(frame);
        }
    }
    PaintCounter counter;
    TqvMemo memo;
    QImage frame{1000, 800, QImage::Format_RGB32};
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
    timed(
        state, extended ? "jump QVLTS" : "jump",
        [&] {
            e.memo.Jump(1);
            e.memo.setText(e.memo.text());   // forget what was styled
            e.paint();
        },
        [&] {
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
    if (e.memo.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) < e.memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        state.SkipWithError("the keystrokes were not restyled");
}

void BM_ReplaceAll(benchmark::State& state)
{
    Editor e(false);
    QString text;
    for (int i = 0; i < kHits; ++i)
        text += u"select col_a from t where x = 1;\n"_s;
    timed(
        state, "replace",
        [&] {
            e.memo.setText(text);
            e.memo.SearchValue = u"col_a"_s;
            e.memo.ReplaceValue = u"column_b"_s;
        },
        [&] {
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
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n10 MB script, per step, wall/CPU ms (goal: load, jump <= 100 ms; keystroke <= 16 ms):\n");
    for (const char* mode : {"", " QVLTS"}) {
        const auto ms = [&](const std::map<std::string, Ms>& from, const char* step) {
            const Ms& m = from.at(step + std::string(mode));
            return std::to_string(int(m.wall + 0.5)) + "/" + std::to_string(int(m.cpu + 0.5));
        };
        if (!g_ms.contains("load"s + mode) || !g_ms.contains("jump"s + mode) || !g_ms.contains("key"s + mode))
            continue;   // left out by a filter
        std::printf("  %-6s load+paint %s (first %s), jump to end %s, keystroke %s (first %s)\n",
                    *mode ? "QVLTS" : "normal", ms(g_ms, "load").c_str(), ms(g_first, "load").c_str(),
                    ms(g_ms, "jump").c_str(), ms(g_ms, "key").c_str(), ms(g_first, "key").c_str());
    }
    std::printf("replace-all of %d hits: %.0f/%.0f ms; comment toggle over %d rows: %.0f/%.0f ms\n", kHits,
                g_ms["replace"].wall, g_ms["replace"].cpu, kHits, g_ms["comment"].wall, g_ms["comment"].cpu);
    benchmark::Shutdown();
    return 0;
}
