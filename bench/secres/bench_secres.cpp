// The リソース page of a login filled with 500 and with 5,000 securables, every one of them
// listed, through a scripted session that answers each statement after 1 ms. The page reads
// the permissions of each listed securable on its own, so the round trips grow with the
// count; prints them with the wall and CPU time of one fill and the ratio of the two fills.
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"
#include "security/rsecres.h"
#include "support/fixturejson.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Times how the page fills its list when each statement has a fixed delay. A fixture supplies the
// rows, Host owns the scripted session that serves them, and the frame calls back into Host for
// the connection, the queries and their parameters. The benchmark calls ShowResource and takes the
// round trips from the growth of the session's call log. Figures are kept by securable count until
// main prints them.
constexpr int kDelayMs = 1;

// The fixture refers to these queries by id and supplies the rows itself, so the tables named in
// the text need not exist.
const CatalogQuery kSecurables{u"bench.qrySecurables"_s, u"select name, kind, mark from securables where principal = :NAME"_s};
const CatalogQuery kPermissions{u"bench.qryPermissions"_s,
                                u"select state, grantor, permission_name from perms where class = :CLS and securable = :SEC"_s};

QList<SecurableClass> classes()
{
    SecurableClass login;
    login.RsType = 1;
    // Has to agree with the kind column of the fixture's rows, which is "1" in every row.
    login.kindCodes = {u"1"_s};
    login.kindText = u"ログイン"_s;
    login.image = 119;
    login.catalogClass = 101;
    login.permissions = {u"ALTER"_s, u"CONTROL"_s, u"IMPERSONATE"_s, u"VIEW DEFINITION"_s};
    login.onForm = u" ON LOGIN::"_s;
    login.defaultGrantor = u"sa"_s;
    return {login};
}

QJsonObject fixture(int count)
{
    QJsonArray rows;
    // Row 0 is login00000 with mark "0" and row 1 is login00001 with mark "1". Padding to five
    // digits keeps the names equally long at both sizes.
    for (int i = 0; i < count; ++i)
        rows.append(QJsonArray{u"login%1"_s.arg(i, 5, 10, QChar(u'0')), u"1"_s, i % 2 ? u"1"_s : u"0"_s});
    QJsonArray s;
    // Every securable's read gets the same two rows: the session's match stays one lookup.
    // (an entry without "params" answers whatever is bound).
    s << QJsonObject{{u"id"_s, kPermissions.id},
                     {u"columns"_s, fixtureColumns({u"state"_s, u"grantor"_s, u"permission_name"_s})},
                     {u"rows"_s, QJsonArray{QJsonArray{u"G"_s, u"sa"_s, u"CONTROL"_s},
                                           QJsonArray{u"W"_s, u"sa"_s, u"IMPERSONATE"_s}}}};
    // This entry does carry a parameter: "app" has to match what ResourceSource binds for the
    // securables query.
    s << fixtureEntryRows(kSecurables.id, {u"app"_s}, {u"name"_s, u"kind"_s, u"mark"_s}, rows);
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"master"_s},
                       {u"statements"_s, s}};
}

// Stands in for the login dialog around the frame. The session is a member set up before the
// constructor body, so it exists by the time the frame is created and can ask for it.
class Host final : public QWidget, public ISecResourceHost {
public:
    explicit Host(int count) : m_db(fixture(count), u"bench-secres"_s)
    {
        // With a permission read for each securable, the delay alone adds at least 0.5 s to a fill
        // of 500 and 5 s to a fill of 5,000.
        script().setStatementDelay(std::chrono::milliseconds(kDelayMs));
        frame = new TfraSecResource(*this, this);
        frame->rdoall->setChecked(true);
        resize(800, 600);
    }
    ScriptedBackEnd& script() { return m_db.script(); }
    // The frame reads through the host's one session.
    Connection* ResourceConnection() const override { return &m_db; }
    SecResourceSource ResourceSource() const override
    {
        SecResourceSource source;
        source.securables = kSecurables;
        source.securableParams = {u"app"_s};
        source.classes = classes();
        source.permissions = [](const SecurableClass& cls, const QString& securable) {
            // The values follow the order of :CLS and :SEC in the query; for login00007 they are
            // "101" and "login00007". The lambda captures nothing, so it stays valid after this
            // source object is gone.
            return std::pair{kPermissions, QVariantList{QString::number(cls.catalogClass), securable}};
        };
        return source;
    }
    QString ResourcePrincipal() const override { return u"app"_s; }
    QString ResourceHeadDatabase() const override { return u"master"_s; }
    ScriptEnv ResourceScriptEnv() const override { return ScriptEnv{}; }
    // This and the next callback do nothing, so a call from the frame cannot set off another fill
    // inside the timed one.
    void ResourceReload() override {}
    void ResourceModified() override {}

    TfraSecResource* frame = nullptr;

private:
    // Mutable because ResourceConnection is const but hands out a non-const pointer to the
    // session.
    mutable ScriptedSession m_db;
};

// The times are summed over the fills and then divided into means, while trips and listed hold the
// values of the last fill.
struct Figures {
    std::size_t trips = 0;
    double wallMs = 0;
    double cpuMs = 0;
    int listed = 0;
};
std::map<int, Figures> g_figures;

void BM_SecResourceShowAll(benchmark::State& state)
{
    const int count = int(state.range(0));
    Host host(count);
    // Shown before the loop, so statements sent during this call are in the log before the first
    // count is taken. The same frame serves both fills, and the second one meets the list left by
    // the first.
    host.show();
    Figures& f = g_figures[count];
    for (auto _ : state) {
        const std::size_t before = host.script().calls().size();
        const double cpu = cpuMs();
        const auto from = std::chrono::steady_clock::now();
        host.frame->ShowResource();
        f.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        f.cpuMs += cpuMs() - cpu;
        f.trips = host.script().calls().size() - before;
        f.listed = host.frame->lstResource->count();
    }
    // Two fills of 600 and 620 ms have summed to 1,220 by now and leave a mean of 610.
    f.wallMs /= double(state.iterations());
    f.cpuMs /= double(state.iterations());
}

} // namespace

BENCHMARK(BM_SecResourceShowAll)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // The environment and the home folder are set up before QApplication is built. The temporary
    // folder is declared ahead of the application, so it is removed after the application is
    // destroyed.
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nリソース page, every securable listed, %d ms per statement:\n", kDelayMs);
    for (const auto& [count, f] : g_figures) {
        std::printf("  %5d securables: %d listed, %zu round trips, %.1f ms wall, %.1f ms CPU per fill\n", count,
                    f.listed, f.trips, f.wallMs, f.cpuMs);
    }
    // count() is asked first so that a size skipped by a filter gets no empty entry from
    // operator[]. Fills of 5,300 and 530 ms print 10.00, which is linear growth for ten times the
    // securables.
    if (g_figures.count(500) && g_figures.count(5000) && g_figures[500].wallMs > 0)
        std::printf("  load time ratio 5,000 / 500: %.2f\n", g_figures[5000].wallMs / g_figures[500].wallMs);
    benchmark::Shutdown();
    return 0;
}
