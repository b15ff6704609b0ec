// Laying text out on recorded pages: the cost must grow with the text, not with its square,
// for many short lines and for one very long line. The last document goes to a PDF.
#include "controls/fprint.h"
#include "controls/qvprinter.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Times the recording of whole documents and compares each size with its double. A benchmark
// builds its source once, records it in each pass and leaves the mean seconds here under a key of
// name and size, such as "lines10000". After the run, main looks the pairs up by those same keys,
// prints their ratios and sends the recorded pages to a PDF. The print host must be set before the
// benchmarks run.
std::map<std::string, double> g_seconds;

void record(const QStringList& source)
{
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"bench.dbo.Source"_s, source, true);
    TfrmPrint::EndPrint();
}

template <class Make>
void timed(benchmark::State& state, const std::string& name, Make make)
{
    const QStringList source = make(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        // The pass is timed by hand as well, because main needs the figure after the benchmark has
        // finished.
        const auto from = std::chrono::steady_clock::now();
        record(source);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    g_seconds[name + std::to_string(state.range(0))] = total / double(state.iterations());
    state.counters["pages"] = PrintRecorder().PageCount();
}

// arg() fills both %1 marks with the same number. Later numbers have more digits, so twice the
// lines is slightly more than twice the text.
QStringList manyLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << u"    SELECT c%1, name, object_id FROM sys.objects WHERE object_id = %1\tAND type = 'U'"_s.arg(i);
    return lines;
}

QStringList oneLongLine(int chars)
{
    QString line;
    line.reserve(chars);
    while (line.size() < chars)
        line += u"abcdefghij klmnopqrs "_s;
    // 4,762 pieces of 21 characters make 100,002, so two are cut; the larger line is then exactly
    // twice the smaller.
    line.truncate(chars);
    return {line};
}

void BM_ManyLines(benchmark::State& state) { timed(state, "lines", manyLines); }
void BM_OneLongLine(benchmark::State& state) { timed(state, "long", oneLongLine); }

}   // namespace

BENCHMARK(BM_ManyLines)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneLongLine)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrinterInfo.setPrinterIndex(int(PrinterInfo.Printers().size()) - 1);
    PrinterInfo.printer().setResolution(600);
    PrinterInfo.Refresh();
    QMainWindow host;
    TqvPrintdata recorder;
    SetPrintHost(&host, &recorder);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto ratio = [](const char* what, const std::string& small, const std::string& large) {
        // A benchmark left out by a filter has no entry, and operator[] then yields 0, so its
        // ratio is not printed.
        const double a = g_seconds[small], b = g_seconds[large];
        if (a > 0 && b > 0)
            std::printf("%s: %.1f ms and %.1f ms, ratio %.2f (goal <= 2.2)\n", what, a * 1e3, b * 1e3, b / a);
    };
    std::printf("\n");
    ratio("20,000 lines against 10,000", "lines10000", "lines20000");
    ratio("one 200,000-character line against 100,000", "long100000", "long200000");

    if (recorder.PageCount() > 0 && !recorder.Printing()) {
        const QString pdf = QDir::temp().filePath(u"bench_print.pdf"_s);
        PrinterInfo.printer().setOutputFileName(pdf);
        TPrintJob job;
        job.title = u"bench"_s;
        PrintRecordedPages(PrinterInfo, recorder, job);
        std::printf("last document (%d pages): %s\n", recorder.PageCount(), qPrintable(pdf));
    }
    // The host and the recorder are locals of main, so their pointers are withdrawn before both
    // are destroyed.
    SetPrintHost(nullptr, nullptr);
    return 0;
}
