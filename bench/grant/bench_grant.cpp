// The permission page of a table in a database of 5,000 principals, each holding rights on
// the table, filled in show mode 1 (every principal listed) through a scripted session that
// answers each statement after 1 ms. Prints the round trips and the wall and CPU time of one
// fill: the reads are a fixed handful whatever the number of principals, so the time beyond
// them is the frame's own work per principal.
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "objects/common/rgrant.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "shell/shell_sql.h"
#include "support/fixturejson.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrincipals = 5000;
constexpr int kDelayMs = 1;

// Puts a ScriptedBackEnd under a real Connection, so the forms run their normal statement path
// while the answers come from the fixture.
class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
    // The cast holds because the constructor installs a ScriptedBackEnd and nothing in this class
    // replaces it.
    ScriptedBackEnd& script() { return *static_cast<ScriptedBackEnd*>(backEnd()); }
};

class GrantHost final : public TqvForm {
public:
    explicit GrantHost(TfrmObject& owner) : TqvForm(owner)
    {
        // The object type is set before the frame is built, and FormCreate runs last, when the
        // frame pointer is already filled.
        SetObjType(45);
        frame = new TfraGrant(*this, this);
        FormCreate();
    }
    TfraGrant* frame = nullptr;
};

// Builds an answer that is looked up by its statement text; the grant reads further down are keyed
// by an id instead.
QJsonObject sqlEntry(const QString& sql, const QStringList& columns, const QJsonArray& rows)
{
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, fixtureColumns(columns)}, {u"rows"_s, rows}};
}

// Zero-padded to five digits, so 42 gives user00042 and text order equals numeric order for the
// 5,000 names.
QString principal(int i)
{
    return u"user%1"_s.arg(i, 5, 10, QChar(u'0'));
}

QJsonObject fixture()
{
    QJsonArray s;
    s << QJsonObject{{u"sql"_s, SessionSetupSql()}};
    // Adds an answer of one row with one unnamed column, the shape of a scalar select.
    const auto value = [&](const QString& sql, const QString& v) {
        s << sqlEntry(sql, {u""_s}, QJsonArray{QJsonArray{v}});
    };
    value(u"select suser_sname()"_s, u"sa"_s);
    value(u"select SERVERPROPERTY('productversion')"_s, u"13.0.4001.0"_s);
    value(u"select serverproperty('Edition')"_s, u"Developer Edition (64-bit)"_s);
    value(u"select db_name()"_s, u"Sales"_s);
    value(u"select dbname from master.dbo.syslogins where name = N'sa'"_s, u"Sales"_s);
    value(u"select user_name()"_s, u"dbo"_s);
    value(u"select default_schema_name from sys.database_principals where name = user_name()"_s, u"dbo"_s);
    value(u"select @@SPID"_s, u"57"_s);
    // The object tree of the new window.
    value(u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s, u"Sales"_s);
    value(u"select name from sys.databases"_s, u"Sales"_s);
    value(u"SELECT SERVERPROPERTY(N'productversion')"_s, u"13.0.4001.0"_s);

    QJsonArray names, types, grants;
    const char16_t* rights[] = {u"SELECT", u"INSERT", u"UPDATE"};
    // The three row sets are built in one loop from the same principal(i), so each name in the
    // user list also has a type and a grant. For i = 4 that is user00004 with type 1, INSERT and
    // 205; for i = 10 the type is 0.
    for (int i = 0; i < kPrincipals; ++i) {
        names.append(QJsonArray{principal(i)});
        types.append(QJsonArray{principal(i), i % 10 == 0 ? 0 : 1});
        grants.append(QJsonArray{principal(i), QString::fromUtf16(rights[i % 3]), 204 + i % 3});
    }
    // The statement text is generated rather than typed out. Its server kind has to agree with the
    // version 13 answered above, since the text is built from it.
    s << sqlEntry(UserListSql(ServerKind{13, false, 13}, u"Sales"_s, true), {u"name"_s}, names);
    s << fixtureEntryRows(u"grant.qryUserType"_s, {}, {u"name"_s, u"issqluser"_s}, types);
    // Sales, dbo and Big are the names BM_GrantShowAll passes to ShowData; change them in both
    // places together.
    s << fixtureEntryRows(u"grant.qryGrant"_s, {u"Sales"_s, u"dbo"_s, u"Big"_s},
                          {u"GRANTEE"_s, u"PRIVILEGE"_s, u"PRIVTYPE"_s}, grants);
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"master"_s},
                       {u"statements"_s, s}};
}

// The two times are summed over the passes and divided at the end, while trips and listed hold the
// values of the last pass.
struct Figures {
    std::size_t trips = 0;
    double wallMs = 0;
    double cpuMs = 0;
    int listed = 0;
} g_figures;

void BM_GrantShowAll(benchmark::State& state)
{
    TfrmMain main;
    main.show();
    auto connection = std::make_unique<ScriptedConnection>(fixture());
    // Taken before the connection is moved into the window. Moving the unique_ptr leaves the
    // Connection where it is, so the reference stays good while the window keeps it.
    ScriptedBackEnd& script = connection->script();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s, std::move(connection));
    // Set after Create, so this delay does not apply to the statements that open the window.
    script.setStatementDelay(std::chrono::milliseconds(kDelayMs));
    GrantHost host(*owner);
    host.frame->setShowMode(1);
    host.resize(800, 600);
    host.show();
    for (auto _ : state) {
        // The call list keeps growing over the session, so one fill's trips are the difference
        // between two sizes, not the size itself.
        const std::size_t before = script.calls().size();
        const double cpu = cpuMs();
        const auto from = std::chrono::steady_clock::now();
        host.frame->ShowData(u"Sales"_s, u"dbo"_s, u"Big"_s);
        g_figures.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        g_figures.cpuMs += cpuMs() - cpu;
        g_figures.trips = script.calls().size() - before;
        // The count goes into the printed line, where it can be compared with kPrincipals to see
        // that the whole list was filled.
        g_figures.listed = host.frame->lstGrant->count();
    }
    g_figures.wallMs /= double(state.iterations());
    g_figures.cpuMs /= double(state.iterations());
    // The host was built on a reference to the owner, so it is closed first.
    host.close();
    owner->close();
}

} // namespace

// The fixed count also spares the function the trial runs the library makes to choose one; those
// would add to the sums in g_figures.
BENCHMARK(BM_GrantShowAll)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    // Declared before the application, so the directory is removed after the application object is
    // gone.
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\npermission page, %d principals with rights on the table, show mode 1, %d ms per statement:\n",
                kPrincipals, kDelayMs);
    std::printf("  %d listed, %zu round trips, %.1f ms wall, %.1f ms CPU per fill\n", g_figures.listed,
                g_figures.trips, g_figures.wallMs, g_figures.cpuMs);
    benchmark::Shutdown();
    return 0;
}
