// The used-by tree of an object that 10 objects use, each used by 10 more, to level 4 (about
// 11,000 nodes), over a catalog that answers every read after 1 ms, with 0 and 3 chosen other
// databases, each naming 5,000 objects outside the tree. Prints the round trips, the wall time
// of the walk and the time of inserting the nodes into a tree view with its updates suspended:
// the insertion should stay a small share. With 3 chosen databases the walk should stay
// under 3 s: the users in other databases are read once per database, not once per node.
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "objects/common/rcross_load.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFanOut = 10;

// Every object named "o<path>" is used by o<path>0 .. o<path>9; other databases name only
// objects outside the tree.
class FanOutCatalog final : public CrossCatalog {
public:
    QString objectType(const QString&, const QString&, const QString&) override { return wait(), u"V "_s; }
    QString rowType(const QString&, const QString&, const QString&) override { return wait(), u"V "_s; }
    std::vector<CrossRow> uses(const CrossUsesArgs&, const QString&) override { return wait(), std::vector<CrossRow>{}; }
    std::vector<CrossRow> usedBy(const QString&, const QString& schema, const QString& name, const QString&,
                                 const QString&) override
    {
        wait();
        std::vector<CrossRow> rows;
        for (int i = 0; i < kFanOut; ++i)
            rows.push_back({schema, name + QString::number(i), u"V "_s, QString()});
        return rows;
    }
    std::vector<CrossReference> references(const QString&, const QString&) override
    {
        wait();
        std::vector<CrossReference> rows;
        for (int i = 0; i < 5000; ++i)
            rows.push_back({u"dbo"_s, u"r%1"_s.arg(i), u"P "_s, u"dbo"_s, u"elsewhere%1"_s.arg(i)});
        return rows;
    }
    int reads = 0;

private:
    void wait()
    {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void insert(TqvTreeView& tree, QTreeWidgetItem* parent, const CrossNode& node)
{
    TqvTreeNode* item = tree.addNode(parent, node.text);
    item->setImageIndex(node.image);
    for (const CrossNode& child : node.children)
        insert(tree, item, child);
}

int countNodes(const CrossNode& node)
{
    int n = 1;
    for (const CrossNode& c : node.children)
        n += countNodes(c);
    return n;
}

void BM_UsedByTree(benchmark::State& state)
{
    CrossSettings settings;
    settings.server = ServerKind{13, false, 13};
    settings.crossLevel = 3;
    for (int i = 0; i < state.range(0); ++i)
        settings.dbSelectNames << u"Other%1"_s.arg(i);
    for (auto _ : state) {
        FanOutCatalog catalog;
        CrossNode root;
        root.text = u"dbo.o"_s;
        root.image = 45;
        const auto start = std::chrono::steady_clock::now();
        buildUsedByTree(catalog, settings, u"Sales"_s, u"dbo"_s, u"o"_s, root);
        const auto walked = std::chrono::steady_clock::now();
        TqvTreeView tree;
        tree.setUpdatesEnabled(false);
        insert(tree, nullptr, root);
        tree.expandAll();
        tree.setUpdatesEnabled(true);
        const auto inserted = std::chrono::steady_clock::now();
        const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::printf("chosen %d: %d nodes, %d round trips, walk %.0f ms, insertion %.1f ms\n", int(state.range(0)),
                    countNodes(root), catalog.reads, ms(walked - start), ms(inserted - walked));
    }
}
BENCHMARK(BM_UsedByTree)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
