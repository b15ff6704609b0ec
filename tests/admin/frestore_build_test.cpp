// The restore statements, the proposed file names and the checks before a run.
#include "admin/frestore_build.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace frestore_build_test {

using namespace Qt::StringLiterals;

namespace {

// The form as most tests start from it: it passes CheckRestoreForm unchanged, so a test that
// alters one thing sees the effect of that alone. The kind and the state are left at their
// defaults, which the expectations below show to be a database restore ending in RECOVERY.
RestoreForm twoSets()
{
    RestoreForm f;
    f.target = u"Sales2"_s;
    // The blank entry in the middle must vanish from FROM without leaving a stray comma, and the
    // apostrophe must come out doubled inside the N'...' literal.
    f.backupFiles = {u"C:\\bak\\a.bak"_s, u"  "_s, u"C:\\bak\\it's.bak"_s};
    f.setsEnabled = true;
    // The unticked set sits between two ticked ones, so the script must jump from FILE = 1 to FILE
    // = 3: FILE takes the set's position in the backup, not its place among the ticked rows. No
    // set names its own files here, so both are restored from the whole backup file list.
    f.sets = {{true, u"Full"_s, u"データベース"_s, u"Sales"_s, u"1"_s},
              {false, u"Skipped"_s, u"データベース"_s, u"Sales"_s, u"2"_s},
              {true, u"Diff"_s, u"データベースの差分"_s, u"Sales"_s, u"3"_s}};
    f.files = {{u"Sales"_s, u"D:\\data\\Sales2.mdf"_s}, {u"Sales_2"_s, u"D:\\data\\Sales2_0.LDF"_s},
               {u"Sales_log"_s, u"D:\\data\\o'neil_log_0.ldf"_s}};
    f.connectionDatabase = u"master"_s;
    return f;
}

const QString kFrom = u"FROM DISK = N'C:\\bak\\a.bak', DISK = N'C:\\bak\\it''s.bak'"_s;

} // namespace

// SQL Server accepts a further backup only while the database is still restoring, so a set with
// another one after it must go out WITH NORECOVERY; recovering after position 1 would make
// position 3 fail.
TEST(RestoreStatements, OnlyTheLastSetTakesTheChosenState)
{
    struct Case {
        const char* why;
        RestoreState state;
        QString standby;
        // Stands verbatim after "WITH FILE = 3, ". The standby text brings its own leading space,
        // which is why that statement has two spaces before STANDBY.
        QString last;
    };
    const Case cases[] = {
        {"recovery", RestoreState::Recovery, QString(), u"RECOVERY"_s},
        {"standby", RestoreState::Standby, u"C:\\undo'.bak"_s, u" STANDBY = N'C:\\undo''.bak'"_s},
        {"no recovery", RestoreState::NoRecovery, QString(), u"NORECOVERY"_s},
    };
    // Both statements repeat the same MOVE list, in the order of the form's file rows. The names
    // are those of twoSets, with the apostrophe in o'neil doubled.
    const QString moves = u", MOVE N'Sales' TO N'D:\\data\\Sales2.mdf', MOVE N'Sales_2' TO N'D:\\data\\Sales2_0.LDF'"
                          u", MOVE N'Sales_log' TO N'D:\\data\\o''neil_log_0.ldf'"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RestoreForm f = twoSets();
        f.state = c.state;
        f.standby = c.standby;
        f.replace = true;
        EXPECT_EQ(restoreStatements(f),
                  (QStringList{u"use [master]"_s, u"go"_s,
                               u"RESTORE DATABASE [Sales2]"_s, kFrom,
                               u"WITH FILE = 1, NORECOVERY, REPLACE"_s + moves + u", NOUNLOAD, STATS = 10"_s, u"go"_s,
                               u"RESTORE DATABASE [Sales2]"_s, kFrom,
                               u"WITH FILE = 3, "_s + c.last + u", REPLACE"_s + moves + u", NOUNLOAD, STATS = 10"_s,
                               u"go"_s}));
    }
}

TEST(RestoreStatements, ServerPathsGoTrimmedAndEachSetFromItsOwnFiles)
{
    RestoreForm f;
    f.target = u"Sales"_s;
    f.backupFiles = {u" /bak/a.bak"_s, u"/bak/b.bak "_s};
    f.setsEnabled = true;
    // The sixth value lists the files a set lies on. The first set has one and is read from a.bak
    // alone; the second has none and so takes both entries of backupFiles, trimmed.
    f.sets = {{true, QString(), u"データベース"_s, u"Sales"_s, u"1"_s, {u"/bak/a.bak"_s}},
              {true, u"Striped"_s, u"データベースの差分"_s, u"Sales"_s, u"2"_s}};
    f.files = {{u"Sales"_s, u" /data/Sales.mdf "_s}};
    EXPECT_EQ(restoreStatements(f), (QStringList{
                                        u"use [master]"_s, u"go"_s,
                                        u"RESTORE DATABASE [Sales]"_s, u"FROM DISK = N'/bak/a.bak'"_s,
                                        u"WITH FILE = 1, NORECOVERY, MOVE N'Sales' TO N'/data/Sales.mdf', NOUNLOAD, STATS = 10"_s,
                                        u"go"_s,
                                        u"RESTORE DATABASE [Sales]"_s, u"FROM DISK = N'/bak/a.bak', DISK = N'/bak/b.bak'"_s,
                                        u"WITH FILE = 2, RECOVERY, MOVE N'Sales' TO N'/data/Sales.mdf', NOUNLOAD, STATS = 10"_s,
                                        u"go"_s,
                                    }))
        << "a set that names no files lies on every named one";
}

// An option left blank in the form must drop out together with its comma, since "WITH FILE = 3, ,
// NOUNLOAD" is a syntax error.
TEST(RestoreStatements, NoEmptyOptionWhateverTheFormHolds)
{
    struct Case {
        const char* why;
        std::function<void(RestoreForm&)> change;
        QString lastWith;
    };
    const QString tail = u", NOUNLOAD, STATS = 10"_s;
    const Case cases[] = {
        {"standby of blanks",
         [](RestoreForm& f) {
             // With only blanks for a path the state option is left out as a whole, so NOUNLOAD
             // follows FILE = 3 directly. CheckRestoreForm refuses such a form, but the builder
             // must still produce well-formed text from it.
             f.state = RestoreState::Standby;
             f.standby = u"   "_s;
         },
         u"WITH FILE = 3"_s + tail},
        {"standby path as typed, trimmed",
         [](RestoreForm& f) {
             f.state = RestoreState::Standby;
             f.standby = u" /var/opt/mssql/Undo/Rollback_Sales.bak  "_s;
         },
         u"WITH FILE = 3,  STANDBY = N'/var/opt/mssql/Undo/Rollback_Sales.bak'"_s + tail},
        {"a ticked row without a position is no set",
         [](RestoreForm& f) {
             // The row is appended behind Diff on purpose: if it counted as a set it would be the
             // last one, Diff would turn to NORECOVERY and a third WITH line would appear.
             f.sets.append({true, QString(), QString(), QString(), u"  "_s});
         },
         u"WITH FILE = 3, RECOVERY"_s + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RestoreForm f = twoSets();
        // Without file rows there is no MOVE clause, so the fixed tail comes straight after the
        // state. It also keeps paths out of the lines that are split at commas below.
        f.files.clear();
        f.replace = false;
        c.change(f);
        const QStringList lines = restoreStatements(f);
        QStringList withs;
        for (const QString& line : lines) {
            if (!line.startsWith(u"WITH "_s))
                continue;
            withs << line;
            // mid(5) cuts off "WITH ", and what remains is split at its commas; a doubled or
            // trailing comma would show up as a blank piece.
            for (const QString& option : line.mid(5).split(u','))
                EXPECT_FALSE(option.trimmed().isEmpty()) << line.toStdString();
        }
        ASSERT_EQ(withs.size(), 2) << "the full and the differential set";
        EXPECT_EQ(withs[0], u"WITH FILE = 1, NORECOVERY"_s + tail);
        EXPECT_EQ(withs[1], c.lastWith);
    }
}

TEST(RestoreStatements, LogsMoveNothingAndFilesLeaveOutLdf)
{
    RestoreForm f = twoSets();
    // A closing bracket in the target must be doubled within [..], or the name would end after
    // "a".
    f.target = u"a]b"_s;
    // Only Full is left, so it is also the last set and gets the RECOVERY that Diff had.
    f.sets.resize(1);
    f.kind = RestoreKind::Log;
    // mid(2) skips "use [master]" and "go", which do not depend on the kind. The file rows are
    // still filled in, yet a log restore must not turn them into MOVE.
    EXPECT_EQ(restoreStatements(f).mid(2), (QStringList{u"RESTORE LOG [a]]b]"_s, kFrom,
                                                        u"WITH FILE = 1, RECOVERY, NOUNLOAD, STATS = 10"_s, u"go"_s}));
    // A file restore names its files in a FILE list ahead of FROM and moves just those. Sales_log
    // ends in lower-case ".ldf" and is missing from both lists, while Sales_2 with ".LDF" stays in
    // both.
    f.kind = RestoreKind::Files;
    f.files.append({u"  "_s, u"D:\\x.ndf"_s});
    EXPECT_EQ(restoreStatements(f).mid(2),
              (QStringList{u"RESTORE DATABASE [a]]b]"_s, u"FILE = N'Sales', FILE = N'Sales_2'"_s, kFrom,
                           u"WITH FILE = 1, RECOVERY, MOVE N'Sales' TO N'D:\\data\\Sales2.mdf', MOVE N'Sales_2' TO "
                           u"N'D:\\data\\Sales2_0.LDF', NOUNLOAD, STATS = 10"_s,
                           u"go"_s}))
        << "\".LDF\" counts as a data file; a row without a logical name is nobody's";
}

TEST(RestoreFiles, ProposalsUnderTheDataFolder)
{
    const QList<RestoreFileInfo> files = {{u"d"_s, u"C:\\x\\Sales.MDF"_s, u"D"_s},
                                          {u"n1"_s, u"C:\\x\\a.ndf"_s, u"D"_s},
                                          {u"ft"_s, u"C:\\x\\catalog"_s, u"F"_s},
                                          {u"n2"_s, u"C:\\x\\b.ndf"_s, u"D"_s},
                                          {u"l"_s, u"C:\\x\\Sales_log.ldf"_s, u"L"_s},
                                          {u"odd"_s, u"C:\\x\\data.dat"_s, u"D"_s}};
    // Matched to the files by index: rows 2 and 5 hold text the user may have typed. Neither
    // catalog nor data.dat gets a proposed name, so these two keep "kept" and "mine", while the
    // empty rows are filled.
    const QList<RestoreFileRow> previous = {{}, {}, {u"ft"_s, u"kept"_s}, {}, {}, {u"odd"_s, u"mine"_s}};
    const QString base = u"C:\\S\\MSSQL\\Data\\target"_s;
    const QList<RestoreFileRow> rows = RestoreFileProposals(base, files, previous);
    QStringList names;
    for (const RestoreFileRow& r : rows)
        names << r.logical + u'=' + r.physical;
    // The two .ndf files count up from _0 although the catalog lies between them, and the log has
    // a count of its own, starting at _log_0.
    EXPECT_EQ(names, (QStringList{u"d="_s + base + u".mdf"_s, u"n1="_s + base + u"_0.ndf"_s, u"ft=kept"_s,
                                  u"n2="_s + base + u"_1.ndf"_s, u"l="_s + base + u"_log_0.ldf"_s, u"odd=mine"_s}));

    // Only the first "MSSQL\Backup" is replaced, and only in exactly this case; a folder without
    // it comes back as it was, so the proposals then land in the backup folder itself.
    const struct {
        QString in, out;
    } folders[] = {
        {u"C:\\S\\MSSQL\\Backup"_s, u"C:\\S\\MSSQL\\Data"_s},
        {u"C:\\S\\MSSQL\\Backup\\MSSQL\\Backup"_s, u"C:\\S\\MSSQL\\Data\\MSSQL\\Backup"_s},
        {u"D:\\backups"_s, u"D:\\backups"_s},
        {u"C:\\S\\mssql\\backup"_s, u"C:\\S\\mssql\\backup"_s},
    };
    for (const auto& c : folders)
        EXPECT_EQ(RestoreDataFolder(c.in), c.out) << c.in.toStdString();
}

TEST(RestoreSets, KindsListTheirBackupTypes)
{
    // Runs through every number from 1 to 8, so that a type no kind lists, such as 3 or 8, is
    // checked as well as the listed ones.
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(RestoreKindLists(RestoreKind::Database, type), type == 1 || type == 5);
        EXPECT_EQ(RestoreKindLists(RestoreKind::Log, type), type == 2);
        EXPECT_EQ(RestoreKindLists(RestoreKind::Files, type), type == 4);
    }
    EXPECT_EQ(BackupTypeText(5), u"データベースの差分"_s);
    EXPECT_EQ(BackupTypeText(8), u"部分的な差分"_s);
}

TEST(RestoreForm, RefusalsInOrder)
{
    struct Case {
        const char* why;
        std::function<void(RestoreForm&)> change;
        QString message;
        bool warning;
        RestorePage page;
        RestoreFocus focus;
    };
    using P = RestorePage;
    using F = RestoreFocus;
    // Two cases break two rules at once to pin the order: the missing backup file is told before
    // the missing target, and the missing standby file before the lack of sets.
    const Case cases[] = {
        {"no backup file", [](RestoreForm& f) { f.backupFiles = {u" "_s}; f.target.clear(); },
         u"バックアップファイルを1つ以上指定してください。"_s, false, P::Select, F::BackupFiles},
        {"no target", [](RestoreForm& f) { f.target.clear(); }, u"復元先データベースを選択または入力して下さい。"_s, true,
         P::Select, F::Target},
        {"a target of blanks", [](RestoreForm& f) { f.target = u"  "_s; },
         u"復元先データベースを選択または入力して下さい。"_s, true, P::Select, F::Target},
        {"standby without a file", [](RestoreForm& f) { f.state = RestoreState::Standby; f.setsEnabled = false; },
         u"スタンバイファイルを指定して下さい。"_s, true, P::Option, F::Standby},
        {"standby of blanks",
         [](RestoreForm& f) {
             f.state = RestoreState::Standby;
             f.standby = u" \t "_s;
         },
         u"スタンバイファイルを指定して下さい。"_s, true, P::Option, F::Standby},
        {"nothing restorable", [](RestoreForm& f) { f.setsEnabled = false; }, u"復元可能なバックアップセットがありません。"_s,
         false, P::Select, F::Target},
        {"rows that no set read from a backup filled",
         [](RestoreForm& f) {
             // The rows stay ticked but have no position, which counts the same as a disabled set
             // list: there is nothing to restore, rather than nothing chosen.
             for (RestoreSet& s : f.sets)
                 s.position = u" "_s;
         },
         u"復元可能なバックアップセットがありません。"_s, false, P::Select, F::Target},
        {"nothing ticked",
         [](RestoreForm& f) {
             for (RestoreSet& s : f.sets)
                 s.ticked = false;
         },
         u"復元するバックアップセットを1つ以上指定して下さい。"_s, false, P::Select, F::Sets},
        {"only a ticked row without a position",
         [](RestoreForm& f) {
             for (RestoreSet& s : f.sets)
                 s.ticked = false;
             // The unticked rows still have positions, so sets do exist; the ticked row without
             // one does not count as a choice, and the message asks for a set.
             f.sets.append({true, u"x"_s, QString(), QString(), QString()});
         },
         u"復元するバックアップセットを1つ以上指定して下さい。"_s, false, P::Select, F::Sets},
        {"no recovery on the connection's database",
         [](RestoreForm& f) {
             f.state = RestoreState::NoRecovery;
             // Left restoring, the database the connection was opened with could not be used by it
             // any more. Standby leaves it readable, which is why the same target is accepted
             // further down.
             f.connectionDatabase = f.target;
         },
         u"接続時に選択したDBに対し使用不可状態にすることができません。"_s, true, P::Option, F::State},
        {"a moved file without a physical name", [](RestoreForm& f) { f.files[2].physical = u" "_s; },
         u"物理ファイルを指定して下さい。"_s, true, P::Option, F::DatabaseFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RestoreForm f = twoSets();
        c.change(f);
        const std::optional<RestoreRefusal> refusal = CheckRestoreForm(f);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->warning, c.warning);
        EXPECT_EQ(refusal->page, c.page);
        EXPECT_EQ(refusal->focus, c.focus);
    }
    RestoreForm standby = twoSets();
    standby.state = RestoreState::Standby;
    standby.standby = u"C:\\undo.bak"_s;
    standby.connectionDatabase = standby.target;
    EXPECT_FALSE(CheckRestoreForm(standby)) << "standby on the connection's database is allowed";
    RestoreForm unnamed = twoSets();
    for (RestoreSet& s : unnamed.sets)
        s.name.clear();
    EXPECT_FALSE(CheckRestoreForm(unnamed)) << "a set made without a name is known by its position";
    EXPECT_EQ(RestoreSetCaption(unnamed.sets[0]), u"(名前なし: 位置 1)"_s);
    RestoreForm log = twoSets();
    log.kind = RestoreKind::Log;
    // The blank physical name that is refused for a database restore must not block a log restore,
    // whose script has no MOVE to put it in.
    log.files[0].physical.clear();
    EXPECT_FALSE(CheckRestoreForm(log)) << "a log restore moves no file";
}

} // namespace frestore_build_test
