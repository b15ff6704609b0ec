// The backup statement, its default names and the checks before a run.
#include "admin/fbackup_build.h"
#include "admin/fbackup_load.h"
#include "platform/db/dbscripted.h"

#include "core/qvsub_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace fbackup_build_test {

using namespace Qt::StringLiterals;

namespace {

// A form that passes CheckBackupForm and yields exactly three lines: target, disk and WITH. The
// fields left alone keep their defaults, on which the cases rely: a full backup, appended, with
// log truncation and the media expiry check on. Verification is switched off because it would add
// further batches.
BackupForm baseForm()
{
    BackupForm f;
    f.database = u"Sales"_s;
    f.name = u"Sales-完全 データベース バックアップ"_s;
    f.destinations = {u"C:\\bak\\Sales.bak"_s};
    f.verify = false;
    return f;
}

// Closes the WITH line whatever the kind or media, so the cases only spell out what stands before
// it.
const QString kTail = u", NOREWIND, NOUNLOAD, STATS = 10"_s;

// One change to baseForm and the options it must produce. Each case starts from a fresh form, so
// changes do not add up.
struct WithCase {
    const char* why;
    std::function<void(BackupForm&)> change;
    QString options;   // the WITH line between the name and the fixed tail
};

} // namespace

TEST(BackupStatement, WithLineFollowsKindMediaAndExpiry)
{
    const WithCase cases[] = {
        {"full, append", [](BackupForm&) {}, u", NOINIT, NOFORMAT, SKIP"_s},
        {"differential", [](BackupForm& f) { f.kind = BackupKind::Differential; },
         u", DIFFERENTIAL, NOINIT, NOFORMAT, SKIP"_s},
        {"a log backup truncates by default", [](BackupForm& f) { f.kind = BackupKind::Log; },
         u", NOINIT, NOFORMAT, SKIP"_s},
        {"log without the box keeps its records",
         [](BackupForm& f) {
             // NO_TRUNCATE needs both: the log kind and the cleared box. The case above, with the
             // box left on, has no such option.
             f.kind = BackupKind::Log;
             f.truncateLog = false;
         },
         u", NO_TRUNCATE, NOINIT, NOFORMAT, SKIP"_s},
        {"overwrite checking expiry", [](BackupForm& f) { f.media = BackupMedia::Overwrite; },
         u", INIT, NOFORMAT, NOSKIP"_s},
        {"overwrite without the check",
         [](BackupForm& f) {
             // The expiry check decides between NOSKIP and SKIP only when overwriting. Appending
             // and formatting give SKIP even with the check on.
             f.media = BackupMedia::Overwrite;
             f.checkMediaExpiry = false;
         },
         u", INIT, NOFORMAT, SKIP"_s},
        {"format ignores the check", [](BackupForm& f) { f.media = BackupMedia::Format; }, u", INIT, FORMAT, SKIP"_s},
        {"description with a quote",
         [](BackupForm& f) { f.description = u"o'neil"_s; },
         u", DESCRIPTION = N'o''neil', NOINIT, NOFORMAT, SKIP"_s},
        {"blank description adds nothing", [](BackupForm& f) { f.description = u"  "_s; },
         u", NOINIT, NOFORMAT, SKIP"_s},
        {"days as the number read",
         [](BackupForm& f) {
             // The text is read as a number and written back from it, so the blanks and the
             // leading zero go: " 07 " becomes RETAINDAYS = 7.
             f.expires = true;
             f.days = u" 07 "_s;
         },
         u", NOINIT, NOFORMAT, RETAINDAYS = 7, SKIP"_s},
        {"zero days add nothing",
         [](BackupForm& f) {
             f.expires = true;
             f.days = u"0"_s;
         },
         u", NOINIT, NOFORMAT, SKIP"_s},
        {"days that are no number add nothing",
         [](BackupForm& f) {
             // The whole text has to be a number; the leading 7 is not picked out of it.
             f.expires = true;
             f.days = u"7 days"_s;
         },
         u", NOINIT, NOFORMAT, SKIP"_s},
        {"days without the expiry box add nothing", [](BackupForm& f) { f.days = u"7"_s; },
         u", NOINIT, NOFORMAT, SKIP"_s},
        {"expiry date, empty too",
         [](BackupForm& f) {
             // The expiry date is left unset here, and an empty date still writes the option,
             // unlike days that are zero or unreadable.
             f.expires = true;
             f.expiry = BackupExpiry::Date;
         },
         u", NOINIT, NOFORMAT, EXPIREDATE = N'', SKIP"_s},
    };
    for (const WithCase& c : cases) {
        SCOPED_TRACE(c.why);
        BackupForm f = baseForm();
        c.change(f);
        const QStringList lines = backupStatement(f);
        ASSERT_EQ(lines.size(), 3);
        // The name is put in as it stands, which works because baseForm's name has no quote to
        // double.
        EXPECT_EQ(lines[2], u"WITH NAME = N'"_s + f.name + u"'"_s + c.options + kTail);
    }
}

TEST(BackupStatement, TargetFilesAndDisks)
{
    BackupForm f = baseForm();
    f.database = u"a]b"_s;
    f.name = u"it's"_s;
    f.kind = BackupKind::Files;
    // Each place has its own quoting: inside brackets a ] is doubled, inside N'' a quote is. The
    // unticked row is left out, so only a and b'c are named.
    f.files = {{true, u"a]b"_s, u"PRIMARY"_s, u"a"_s}, {false, u"a]b"_s, u"FG"_s, u"skip"_s},
               {true, u"a]b"_s, u"FG"_s, u"b'c"_s}};
    // The empty row is dropped and the first remaining one opens with TO DISK, its surrounding
    // blanks removed; the next follows as ", DISK".
    f.destinations = {QString(), u" D:\\x'y.bak "_s, u"E:\\z.bak"_s};
    EXPECT_EQ(backupStatement(f), (QStringList{
                                      u"BACKUP DATABASE [a]]b]"_s,
                                      u"FILE = N'a', FILE = N'b''c'"_s,
                                      u"TO DISK = N'D:\\x''y.bak'"_s,
                                      u", DISK = N'E:\\z.bak'"_s,
                                      u"WITH NAME = N'it''s', NOINIT, NOFORMAT, SKIP"_s + kTail,
                                  }));
    // The ticked files stay in the form, so this shows that the kind alone decides whether the
    // FILE line is written.
    f.kind = BackupKind::Log;
    EXPECT_EQ(backupStatement(f).first(), u"BACKUP LOG [a]]b]"_s);
    EXPECT_EQ(backupStatement(f)[1], u"TO DISK = N'D:\\x''y.bak'"_s) << "the files belong to the file kind only";
}

TEST(BackupStatement, VerificationChecksTheLatestSetOnEveryDisk)
{
    BackupForm f = baseForm();
    f.database = u"o'neil 100%"_s;
    f.verify = true;
    f.destinations = {u"C:\\a.bak"_s, u"C:\\b.bak"_s};
    const QStringList lines = backupStatement(f);
    const QString db = u"N'o''neil 100%'"_s;
    // Two disks make a statement of four lines, indexes 0 to 3, so the separating go is at index
    // 4. In the raiserror text the name has its quote doubled and its % as %%, because raiserror
    // reads the message as a format; in the queries the % stays single.
    EXPECT_EQ(lines.mid(4), (QStringList{
                                u"go"_s,
                                u"declare @backupSetId as int"_s,
                                u"select @backupSetId = position from msdb..backupset where database_name = "_s + db
                                    + u" and backup_set_id = (select max(backup_set_id) from msdb..backupset where "
                                      u"database_name = "_s
                                    + db + u")"_s,
                                u"if @backupSetId is null raiserror(N'検証に失敗しました。データベース \"o''neil 100%%\" "
                                u"のバックアップ情報が見つかりません。', 16, 1)"_s,
                                u"RESTORE VERIFYONLY FROM DISK = N'C:\\a.bak', DISK = N'C:\\b.bak' WITH FILE = "
                                u"@backupSetId, NOUNLOAD, NOREWIND"_s,
                                u"go"_s,
                            }))
        << "a % of the name stays one in the server's message";
    EXPECT_EQ(lines[0], u"BACKUP DATABASE [o'neil 100%]"_s);
    f.verify = false;
    EXPECT_FALSE(backupStatement(f).contains(u"go"_s)) << "without verification the statement is one batch";
}

TEST(BackupForm, DefaultNamesAndRefusals)
{
    EXPECT_EQ(BackupDefaultName(u"db"_s, BackupKind::Log), u"db-トランザクション ログ  バックアップ"_s);
    EXPECT_EQ(BackupDefaultName(u"db"_s, BackupKind::Files), u"db-ファイル グループ バックアップ"_s);
    struct Case {
        const char* why;
        std::function<void(BackupForm&)> change;
        QString message;
        BackupFocus focus;
    };
    // Two cases break more than one rule to fix the order of the checks: the database is asked for
    // before the name, and the ticked files before the destinations.
    const Case cases[] = {
        {"blank database", [](BackupForm& f) { f.database = u" "_s; f.name.clear(); }, u"データベースを選択して下さい。"_s,
         BackupFocus::None},
        {"blank name", [](BackupForm& f) { f.name = u" "_s; }, u"名前を入力して下さい。"_s, BackupFocus::Name},
        {"file kind, nothing ticked",
         [](BackupForm& f) {
             f.kind = BackupKind::Files;
             f.files = {{false, u"Sales"_s, u"PRIMARY"_s, u"Sales"_s}};
             f.destinations = {QString()};
         },
         u"ファイルを1つ以上選択して下さい。"_s, BackupFocus::None},
        {"no destination", [](BackupForm& f) { f.destinations = {QString(), QString()}; },
         u"出力先を1つ以上指定してください。"_s, BackupFocus::Destinations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BackupForm f = baseForm();
        c.change(f);
        const std::optional<BackupRefusal> refusal = CheckBackupForm(f);
        // An assertion that ends the test, since the refusal is dereferenced right below.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->focus, c.focus);
    }
    // Only an empty text counts as a missing destination in the check; blanks are passed on.
    BackupForm blanks = baseForm();
    blanks.destinations = {u"  "_s};
    EXPECT_FALSE(CheckBackupForm(blanks)) << "a destination of blanks is the server's to refuse";
}

TEST(BackupLoad, ReadsPutTheSessionBackInItsDatabase)
{
    struct Case {
        const char* why;
        std::function<void(Connection&)> read;
    };
    const Case cases[] = {
        {"history after use master",
         [](Connection& db) { EXPECT_EQ(loadBackupHistory(db, u"Sales"_s).size(), 3); }},
        {"no history: the default folder",
         [](Connection& db) {
             // An empty history is a normal result and not an error. The folder query then
             // supplies C:\Backup, to which the database name and .bak are added.
             EXPECT_TRUE(loadBackupHistory(db, u"Empty"_s).isEmpty());
             EXPECT_EQ(backupDefaultDestination(loadBackupFolder(db), u"Empty"_s), u"C:\\Backup\\Empty.bak"_s);
         }},
        {"the data files after use of the database",
         [](Connection& db) { EXPECT_EQ(loadBackupFiles(db, ServerKind{13, false, 13}, u"Sales"_s).size(), 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new session for each case, so a database left changed by one read cannot affect the
        // next.
        ScriptedSession db(QStringLiteral(QV_TEST_DATA_DIR "/fixtures/backup-v13.json"));
        db.setParam(u"Database"_s, u"Work"_s);
        db.open();
        c.read(db);
        EXPECT_EQ(db.currentDatabase(), u"Work"_s) << "later reads of other windows run where the session was";
        EXPECT_TRUE(db.script().failures().isEmpty()) << db.script().failures().join(u'\n').toStdString();
    }
}

} // namespace fbackup_build_test
