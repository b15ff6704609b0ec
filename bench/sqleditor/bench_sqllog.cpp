// The history dialog opening on 999 history entries, then switching to 1,000 favourites: one
// file read per entry and one list insertion per page (goal: each page within a second).
#include "bench_env.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "controls/qvcomctrls.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/qvforms.h"
#include "sqleditor/fsqllog.h"
#include "sqleditor/fsqllog_model.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Fills a temporary folder and the two global index lists once, then in each iteration builds a
// dialog, shows it and switches it to its second tab, timing the two steps apart. The times go
// into two globals that main prints after the run, so the printed figures are those of the last
// iteration. The index lists and Option are shared program state and are set before the first
// dialog is built.
constexpr int kHistory = 999;
constexpr int kFavorites = 1000;

class Host : public TqvForm {
public:
    explicit Host(TfrmMain& main) : TqvForm(main) { FormCreate(); }
};

// Still -1 in the printed line if the benchmark did not run, for instance because a command-line
// filter left it out.
double g_historyMs = -1;
double g_favoritesMs = -1;

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void fillHistory(const SqlHistoryStore& store)
{
    const QString text = u"select c.name, c.column_id\r\nfrom sys.columns c\r\nwhere c.object_id = 42\r\n"_s;
    // The lists are globals and outlive one call: with repetitions a second fill would otherwise
    // leave 2,000 favourites and fail the count check.
    SQLLogIndex.clear();
    SQLLogFavoriteIndex.clear();
    for (int n = 1; n <= kHistory; ++n) {
        SQLLogIndex << HistoryFileName(n);
        writeTextFile(store.folder + SQLLogIndex.last(), text, *store.codec);
    }
    for (int n = 1; n <= kFavorites; ++n) {
        SQLLogFavoriteIndex << FavoriteLine(FavoriteFileName(n), u"集計 %1"_s.arg(n));
        writeTextFile(store.folder + FavoriteFileName(n), text, *store.codec);
    }
}

void BM_OpenHistoryDialog(benchmark::State& state)
{
    TfrmMain main;
    QTemporaryDir folder;
    Option.TempDir = folder.path() + u'/';
    const SqlHistoryStore store = ProgramHistoryStore(main);
    fillHistory(store);
    Host host(main);
    for (auto _ : state) {
        TfrmSQLLog dialog(host, store);
        // Building the dialog stays outside this time, which covers show() and the events pending
        // after it.
        auto from = std::chrono::steady_clock::now();
        dialog.show();
        QApplication::processEvents();
        g_historyMs = msSince(from);
        from = std::chrono::steady_clock::now();
        dialog.pagSQLList->setCurrentIndex(1);
        QApplication::processEvents();
        g_favoritesMs = msSince(from);
        // A short list would look fast, so a wrong count turns the run into an error.
        if (dialog.lstSQL->count() != kFavorites)
            state.SkipWithError("the favourites were not listed");
    }
}

} // namespace

BENCHMARK(BM_OpenHistoryDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nhistory page of %d entries: %.0f ms, favourites page of %d: %.0f ms (goal: each within 1000 ms)\n",
                kHistory, g_historyMs, kFavorites, g_favoritesMs);
    benchmark::Shutdown();
    return 0;
}
