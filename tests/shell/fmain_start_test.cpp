/*
 * Checks the start-up helpers that work without a window: splitting the command line, finding the
 * SQL tools folder and loading the history index files. Each gets its surroundings as arguments,
 * so a map takes the place of the machine's registry and a lambda that of the text decoder. That
 * also lets a test make either of them throw and see that the error stays inside the helper.
 */
#include "shell/fmain_start.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace fmain_start_test {

using namespace Qt::StringLiterals;

TEST(CommandLine, UserAndForcedVersion)
{
    struct Case {
        const char* why;
        QStringList args;
        QString user;
        std::optional<int> version;
    };
    // The user part ends at the first slash, or at the at sign when there is no slash: "a@b/c"
    // gives "a@b", "dev@srv" gives "dev". A version that is not a number is 0, which differs from
    // no version given, and switches are matched in either case.
    const Case cases[] = {
        {"lower-case switch with a user", {u"/u=sa"_s}, u"sa"_s, std::nullopt},
        {"empty user part", {u"/U="_s}, QString(), std::nullopt},
        {"slash right after the switch", {u"/U=/secret@srv"_s}, QString(), std::nullopt},
        {"at sign before the first slash stays", {u"/U=a@b/c"_s}, u"a@b"_s, std::nullopt},
        {"user and server", {u"/U=dev@srv"_s}, u"dev"_s, std::nullopt},
        {"later /U= replaces earlier", {u"/U=first"_s, u"/U=second"_s}, u"second"_s, std::nullopt},
        {"forced version", {u"/V=9"_s}, QString(), 9},
        {"letters force 0", {u"/V=x"_s}, QString(), 0},
        {"lower-case version switch, later wins", {u"/v=8"_s, u"/V=11"_s}, QString(), 11},
        {"other arguments ignored", {u"-platform"_s, u"offscreen"_s, u"/X=1"_s}, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CommandLineArgs parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.user, c.user);
        EXPECT_EQ(parsed.forcedVersion, c.version);
    }
}

TEST(ToolsDiscovery, NewestVersionWinsAndOldSetupKeyIsRead)
{
    const QString root = u"\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\"_s;
    QMap<QString, QMap<QString, QString>> machine;
    // The functions refer to the map itself, so each lookup sees the keys added up to that moment.
    const auto lookup = [&machine] {
        return ToolsLookup{[&machine](const QString& key) { return machine.contains(key); },
                           [&machine](const QString& key, const QString& name) {
                               return machine.value(key).value(name);
                           }};
    };
    EXPECT_EQ(DiscoverSQLToolsDir(lookup()), QString()) << "nothing installed";

    // Version 80 has its folder in a subkey under SQLPath, while 100 has it in its own key under
    // VerSpecificRootDir. That is why the SQLPath given to 110 further down does not count.
    machine[root + u"80"_s] = {};
    machine[root + u"80\\Tools\\ClientSetup"_s] = {{u"SQLPath"_s, u"/opt/mssql80/"_s}};
    EXPECT_EQ(DiscoverSQLToolsDir(lookup()), u"/opt/mssql80/"_s);

    machine[root + u"100"_s] = {{u"VerSpecificRootDir"_s, u"/opt/mssql100/"_s}};
    EXPECT_EQ(DiscoverSQLToolsDir(lookup()), u"/opt/mssql100/"_s) << "higher versions first";

    machine[root + u"110"_s] = {{u"SQLPath"_s, u"/ignored/"_s}};
    EXPECT_EQ(DiscoverSQLToolsDir(lookup()), u"/opt/mssql100/"_s)
        << "a version key without its folder value is passed over";

    // The exception comes from the very first question, before any folder is known, and must end
    // as an empty result instead of stopping the start.
    const ToolsLookup failing{[](const QString&) -> bool { throw std::runtime_error("denied"); },
                              [](const QString&, const QString&) { return QString(); }};
    EXPECT_EQ(DiscoverSQLToolsDir(failing), QString()) << "a failing store ends the search quietly";
}

TEST_F(TempHomeTest, HistoryIndexLoadsEachFileOnItsOwn)
{
    const auto utf8 = [](const QByteArray& b) { return QString::fromUtf8(b); };
    const QString dir = home.path() + u"/"_s;
    QFile favorites(dir + u"SQLLOGF.IDX"_s);
    ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
    // Lines end in CR LF, and the break after the last one must not produce an empty third entry.
    favorites.write("20260101.sql 月次集計\r\n20260102.sql 在庫\r\n");
    favorites.close();

    // A missing file is a valid empty index, so the old content is cleared. That is the opposite
    // of a failed load, which leaves the list as it was.
    QStringList history{u"stale"_s};
    QStringList favored;
    EXPECT_EQ(LoadIndexFile(dir + u"SQLLOG.IDX"_s, history, utf8), IndexLoad::Missing);
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(LoadIndexFile(dir + u"SQLLOGF.IDX"_s, favored, utf8), IndexLoad::Loaded)
        << "a missing history index must not keep the favourites from loading";
    EXPECT_EQ(favored, (QStringList{u"20260101.sql 月次集計"_s, u"20260102.sql 在庫"_s}));

    QStringList kept{u"20260101.sql 月次集計"_s};
    const auto broken = [](const QByteArray&) -> QString { throw std::runtime_error("bad bytes"); };
    EXPECT_EQ(LoadIndexFile(dir + u"SQLLOGF.IDX"_s, kept, broken), IndexLoad::Failed);
    EXPECT_EQ(kept, QStringList{u"20260101.sql 月次集計"_s}) << "a failed load changes nothing";

    // A folder of that name exists but cannot be opened as a file, so the result is Failed and not
    // Missing.
    QDir().mkpath(dir + u"unreadable.IDX"_s);
    EXPECT_EQ(LoadIndexFile(dir + u"unreadable.IDX"_s, kept, utf8), IndexLoad::Failed);
}

} // namespace fmain_start_test
