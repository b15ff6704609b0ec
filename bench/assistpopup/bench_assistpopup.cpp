// The code-assist popup over 100k candidates: one filter pass per typed character. Goal:
// each keystroke under one frame (16 ms) and never more than ItemMax rows listed. Besides
// the slowest keystroke it reports the first one of the run, the 99.9th percentile and how
// many keystrokes took longer than a frame.
#include "controls/qvmemo.h"
#include "controls/qvmemo_assist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCandidates = 100'000;
const QString kTyped = u"object_012"_s;   // ten characters, narrowing to a few hundred names

class Owner final : public QWidget, public ICodeAssistOwner {
public:
    Owner()
    {
        resize(800, 600);
        memo = new TqvMemo(this);
        memo->setGeometry(0, 0, 800, 600);
    }
    void WMCodeAssist(int, int) override {}
    TqvMemo* memo = nullptr;
};

void BM_FilterPerKeystroke(benchmark::State& state)
{
    Owner owner;
    owner.memo->SetCodeAssist(false, false, 0);
    int mostRows = 0;
    double slowestKey = 0;
    std::vector<double> keys;   // every keystroke's seconds, for the tail
    for (auto _ : state) {
        owner.memo->CloseCodeAssist();
        owner.memo->setText(QString());
        auto& popup = static_cast<TqvCodeAssist&>(owner.memo->CreateCodeAssist(&owner, 0, 0, {}, true));
        popup.SetColumns(u"オブジェクト名"_s, u"タイプ"_s);
        for (int i = 0; i < kCandidates; ++i)
            popup.AddCandidate({u"object_%1"_s.arg(i, 6, 10, QChar(u'0')), u"TABLE"_s, 45});
        popup.ShowItems();
        popup.ShowList();
        double total = 0;
        for (const QChar c : kTyped) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&popup, &key);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            total += seconds;
            slowestKey = std::max(slowestKey, seconds);
            keys.push_back(seconds);
            mostRows = std::max(mostRows, popup.VisibleCount());
        }
        state.SetIterationTime(total / double(kTyped.size()));
    }
    state.counters["slowest_key_ms"] = slowestKey * 1000.0;
    // The slowest of thousands of keystrokes also catches the machine's own pauses (another
    // process, a page-in), wherever they fall; the tail and the count over one frame show
    // whether the popup itself is ever slow.
    if (!keys.empty()) {
        state.counters["first_key_ms"] = keys.front() * 1000.0;
        std::vector<double> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        state.counters["p999_key_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 999 / 1000)] * 1000.0;
        state.counters["keys_over_16ms"] = double(std::count_if(keys.begin(), keys.end(), [](double k) { return k > 0.016; }));
        state.counters["keys"] = double(keys.size());
    }
    state.counters["most_rows"] = mostRows;
}
BENCHMARK(BM_FilterPerKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
