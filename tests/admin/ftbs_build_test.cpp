// The filegroup and file window's statements: create, alter, drop and delete scripts, the
// stored objects' drops, the compile's input checks and the writers of types 69 and 71.
#include "admin/ftbs_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace ftbs_build_test {

using namespace Qt::StringLiterals;

namespace {

// Only the writers' test at the end reads from this directory; the tests before it work on values
// built in memory.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The create and alter tests pass false and expect a plain name bare in the ALTER DATABASE line
// (DB1), while the drop, delete and writer tests pass true and expect it bracketed ([DB1]). The
// connection's database is master, so scripts about DB1 concern a database the session is not in;
// the drop test depends on that for its use line.
ScriptEnv plainEnv(bool useLowerName = false)
{
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    env.database = u"master"_s;
    env.option.UseLowerName = useLowerName;
    return env;
}

// Sizes, growth and maximum stay text, as the grid's cells hold them, so an empty string can stand
// for a blank cell and leave its clause out. Type and filegroup are not set here, because only the
// file window has them; fileWindow fills them in.
TbsFileRow fileRow(const QString& name, const QString& path, const QString& size, const QString& growth,
                   const QString& unit, const QString& max)
{
    TbsFileRow row;
    row.name = name;
    row.path = path;
    row.size = size;
    row.growth = growth;
    row.growthUnit = unit;
    row.max = max;
    return row;
}

// The closing true marks a definition typed into a new window; loadedFileGroup passes false in the
// same place.
TbsDef newFileGroup(const QString& database, const QString& name, QList<TbsFileRow> rows)
{
    return TbsDef{TbsKind::FileGroup, database, name, std::move(rows), true};
}

// An existing filegroup as loaded: its files and the empty row below them.
TbsDef loadedFileGroup(QList<TbsFileRow> files)
{
    // The extra row lands at index files.size(). With one loaded file that is rows[1], where the
    // alter test types its second file.
    files << TbsFileRow{};
    return TbsDef{TbsKind::FileGroup, u"DB1"_s, u"FG1"_s, std::move(files), false};
}

// A file window has exactly one row, and the file's name travels in the definition, so callers
// leave the row's own name empty. The row comes by value, which lets type and filegroup be set
// without touching the caller's copy.
TbsDef fileWindow(const QString& name, const QString& type, const QString& group, TbsFileRow row, bool typed)
{
    row.type = type;
    row.fileGroup = group;
    return TbsDef{TbsKind::File, u"DB1"_s, name, {row}, typed};
}

} // namespace

// A filegroup is created in a batch of its own, closed by go, before any file is added, because
// ADD FILE ... TO FILEGROUP needs the filegroup to exist. A log file belongs to no filegroup, so
// its statement ends without that line.
TEST(TbsCreateScript, NewFilegroupAndNewLogFile)
{
    const ScriptEnv env = plainEnv();
    // Megabytes become kilobytes by 1024: size 10 gives 10240KB. Growth in percent goes through as
    // 10%, and an UNLIMITED maximum writes no MAXSIZE clause here, unlike in the alter script.
    const TbsDef group = newFileGroup(
        u"DB1"_s, u"FG1"_s,
        {fileRow(u"F1"_s, u"C:\\d\\F1.ndf"_s, u"10"_s, u"10"_s, u"%"_s, u"UNLIMITED"_s), TbsFileRow{}});
    EXPECT_EQ(tbsCreateScript(group, env),
              (QStringList{u"ALTER DATABASE DB1"_s, u"  ADD FILEGROUP FG1"_s, u"go"_s, u"ALTER DATABASE DB1"_s,
                           u"  ADD FILE ( NAME = N'F1', FILENAME = N'C:\\d\\F1.ndf', SIZE = 10240KB, FILEGROWTH = 10%)"_s,
                           u"   TO FILEGROUP [FG1]"_s, u"go"_s}))
        << "the empty row adds nothing";

    // The type ログ selects ADD LOG FILE. The numbers are 5 * 1024 = 5120, 100 * 1024 = 102400 and 1
    // * 1024 = 1024, with the growth converted too because its unit is MB.
    const TbsDef log = fileWindow(u"L1"_s, u"ログ"_s, QString(),
                                  fileRow(QString(), u"C:\\d\\L1.ldf"_s, u"5"_s, u"1"_s, u"MB"_s, u"100"_s), true);
    EXPECT_EQ(tbsCreateScript(log, env),
              (QStringList{u"ALTER DATABASE DB1"_s,
                           u"  ADD LOG FILE ( NAME = N'L1', FILENAME = N'C:\\d\\L1.ldf', SIZE = 5120KB, "
                           u"MAXSIZE = 102400KB, FILEGROWTH = 1024KB)"_s,
                           u"go"_s}));

    // Blank cells leave their clause out; fractions of megabytes reach kilobytes exactly.
    const TbsDef data = fileWindow(u"D1"_s, u"データ"_s, u"FG2"_s,
                                   fileRow(QString(), u"C:\\d\\D1.ndf"_s, u"0.5"_s, QString(), u"MB"_s, u"0.1"_s), true);
    // 0.5 * 1024 is 512 and 0.1 * 1024 is 102.4, which is expected with its decimal and not
    // rounded. The unit MB alone, without a growth value, writes no FILEGROWTH.
    EXPECT_EQ(tbsCreateScript(data, env),
              (QStringList{u"ALTER DATABASE DB1"_s,
                           u"  ADD FILE ( NAME = N'D1', FILENAME = N'C:\\d\\D1.ndf', SIZE = 512KB, MAXSIZE = 102.4KB)"_s,
                           u"   TO FILEGROUP [FG2]"_s, u"go"_s}));
}

// Two quoting rules meet in one script. An identifier in brackets doubles the closing bracket, so
// a]b becomes [a]]b], while a string literal doubles only the single quote, so f]1 stays N'f]1'
// and o'neil_1 becomes N'o''neil_1'.
TEST(TbsCreateScript, NamesAreQuotedWhereTheyGo)
{
    struct Case {
        const char* why;
        QString database;
        QString group;
        QString file;
        QStringList expected;
    };
    // The same filegroup name can appear in two forms: 売上FG is bare after ADD FILEGROUP but
    // bracketed after TO FILEGROUP. A name already typed as [FG 1] must not be wrapped again, or
    // the brackets would become part of the name.
    const Case cases[] = {
        {"a bracket in every name", u"d]b"_s, u"a]b"_s, u"f]1"_s,
         {u"ALTER DATABASE [d]]b]"_s, u"  ADD FILEGROUP [a]]b]"_s, u"go"_s, u"ALTER DATABASE [d]]b]"_s,
          u"  ADD FILE ( NAME = N'f]1', FILENAME = N'C:\\d\\x.ndf')"_s, u"   TO FILEGROUP [a]]b]"_s, u"go"_s}},
        {"Japanese names keep N", u"売上"_s, u"売上FG"_s, u"売上1"_s,
         {u"ALTER DATABASE 売上"_s, u"  ADD FILEGROUP 売上FG"_s, u"go"_s, u"ALTER DATABASE 売上"_s,
          u"  ADD FILE ( NAME = N'売上1', FILENAME = N'C:\\d\\x.ndf')"_s, u"   TO FILEGROUP [売上FG]"_s, u"go"_s}},
        {"a quote in a literal is doubled", u"DB1"_s, u"o'neil"_s, u"o'neil_1"_s,
         {u"ALTER DATABASE DB1"_s, u"  ADD FILEGROUP [o'neil]"_s, u"go"_s, u"ALTER DATABASE DB1"_s,
          u"  ADD FILE ( NAME = N'o''neil_1', FILENAME = N'C:\\d\\x.ndf')"_s, u"   TO FILEGROUP [o'neil]"_s,
          u"go"_s}},
        {"a name typed in brackets stays", u"DB1"_s, u"[FG 1]"_s, u"F1"_s,
         {u"ALTER DATABASE DB1"_s, u"  ADD FILEGROUP [FG 1]"_s, u"go"_s, u"ALTER DATABASE DB1"_s,
          u"  ADD FILE ( NAME = N'F1', FILENAME = N'C:\\d\\x.ndf')"_s, u"   TO FILEGROUP [FG 1]"_s, u"go"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // With size, growth and maximum blank, the file clause shrinks to NAME and FILENAME, so a
        // mismatch can only come from quoting.
        const TbsDef def = newFileGroup(c.database, c.group,
                                        {fileRow(c.file, u"C:\\d\\x.ndf"_s, QString(), QString(), QString(), QString())});
        EXPECT_EQ(tbsCreateScript(def, plainEnv()), c.expected);
    }
}

// The script comes from comparing the edited definition with the loaded one, so both are passed.
// Changed files get a MODIFY FILE statement, and rows typed below them an ADD FILE.
TEST(TbsAlterScript, ModifiesWhatChangedAndAddsTypedRowsFirst)
{
    const ScriptEnv env = plainEnv();
    const TbsFileRow f1 = fileRow(u"F1"_s, u"C:\\d\\F1.ndf"_s, u"10"_s, u"10"_s, u"%"_s, u"UNLIMITED"_s);
    const TbsDef loaded = loadedFileGroup({f1});
    EXPECT_TRUE(tbsAlterScript(loaded, loaded, env).isEmpty()) << "nothing while the grid equals its load";

    struct Case {
        const char* why;
        QString size;
        QString max;
        QString expected;   // the MODIFY FILE line; empty: no statement
    };
    // A changed row writes its maximum and growth even if only the size was edited, but the size
    // only when it grew, since MODIFY FILE accepts no size below the current one: 20 gives
    // 20480KB, 5 gives nothing. A maximum is written when it is UNLIMITED or a whole number of
    // megabytes above zero and below 2097152, so 100 gives 102400KB while 1.5 and 0 drop the
    // clause.
    const Case cases[] = {
        {"a larger size", u"20"_s, u"UNLIMITED"_s,
         u"MODIFY FILE (NAME = N'F1', SIZE = 20480KB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)"_s},
        {"a smaller size is left out", u"5"_s, u"UNLIMITED"_s,
         u"MODIFY FILE (NAME = N'F1', MAXSIZE = UNLIMITED, FILEGROWTH = 10%)"_s},
        {"a whole maximum", u"10"_s, u"100"_s, u"MODIFY FILE (NAME = N'F1', MAXSIZE = 102400KB, FILEGROWTH = 10%)"_s},
        {"the server's limit is left out", u"10"_s, u"2097152"_s, u"MODIFY FILE (NAME = N'F1', FILEGROWTH = 10%)"_s},
        {"a fraction is left out", u"10"_s, u"1.5"_s, u"MODIFY FILE (NAME = N'F1', FILEGROWTH = 10%)"_s},
        {"zero is left out", u"10"_s, u"0"_s, u"MODIFY FILE (NAME = N'F1', FILEGROWTH = 10%)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy for each case keeps one case's size or maximum from leaking into the next.
        TbsDef edited = loaded;
        edited.rows[0].size = c.size;
        edited.rows[0].max = c.max;
        EXPECT_EQ(tbsAlterScript(loaded, edited, env), (QStringList{u"ALTER DATABASE DB1"_s, c.expected, u"go"_s}));
    }

    // A row typed below the files comes first; growth in megabytes is written in kilobytes.
    TbsDef edited = loaded;
    // The unit changes along with the number, from 10% to 2 MB, so the growth is expected as 2 *
    // 1024 = 2048KB.
    edited.rows[0].growth = u"2"_s;
    edited.rows[0].growthUnit = u"MB"_s;
    // This overwrites the empty row that loadedFileGroup added, as typing into the grid would.
    edited.rows[1] = fileRow(u"F2"_s, u"C:\\d\\F2.ndf"_s, u"1"_s, QString(), QString(), QString());
    // F3 has a name and a size but no path, and a new empty row follows it. Neither may produce a
    // statement.
    edited.rows << fileRow(u"F3"_s, QString(), u"1"_s, QString(), QString(), QString()) << TbsFileRow{};
    EXPECT_EQ(tbsAlterScript(loaded, edited, env),
              (QStringList{u"ALTER DATABASE DB1"_s,
                           u"  ADD FILE (NAME = N'F2', FILENAME = N'C:\\d\\F2.ndf', SIZE = 1024KB)"_s,
                           u"   TO FILEGROUP [FG1]"_s, u"go"_s, u"ALTER DATABASE DB1"_s,
                           u"MODIFY FILE (NAME = N'F1', MAXSIZE = UNLIMITED, FILEGROWTH = 2048KB)"_s, u"go"_s}))
        << "a typed row without a path adds nothing";
}

TEST(TbsAlterScript, AFileWindowModifiesItsFileAndIgnoresPathAndFilegroup)
{
    const ScriptEnv env = plainEnv();
    // The last argument is false, so this counts as a file loaded from the server. The
    // definition's name D1 is what the MODIFY FILE line must carry, as the row has none.
    const TbsDef loaded = fileWindow(u"D1"_s, u"データ"_s, u"FG2"_s,
                                     fileRow(QString(), u"C:\\d\\D1.ndf"_s, u"80"_s, u"10"_s, u"MB"_s, u"1000"_s), false);
    // Only the path and the filegroup differ from the load, and the result is an empty script. The
    // window's compile turns that into its message that no change was found.
    TbsDef moved = loaded;
    moved.rows[0].path = u"E:\\d\\D1.ndf"_s;
    moved.rows[0].fileGroup = u"PRIMARY"_s;
    EXPECT_TRUE(tbsAlterScript(loaded, moved, env).isEmpty()) << "neither path nor filegroup can be altered here";

    // 2000 * 1024 is 2048000, and the growth of 10 MB is repeated as 10240KB. The size of 80 is
    // unchanged, so no SIZE clause appears.
    TbsDef bigger = loaded;
    bigger.rows[0].max = u"2000"_s;
    EXPECT_EQ(tbsAlterScript(loaded, bigger, env),
              (QStringList{u"ALTER DATABASE DB1"_s,
                           u"MODIFY FILE (NAME = N'D1', MAXSIZE = 2048000KB, FILEGROWTH = 10240KB)"_s, u"go"_s}))
        << "a data file's maximum is written as a log file's";
}

// The head is the pair "use [master]" and "go". These cases expect it with the Database option at
// 0, and at 1 when the target is not the connection's database, but not on Azure, where USE cannot
// switch databases, nor with the option at 3.
TEST(TbsDropScript, HeadByTheScriptOptionThenTheRemovals)
{
    ScriptEnv env = plainEnv(true);
    env.sourceMode = smText;
    env.script.Database = 0;
    const TbsDef file = fileWindow(u"F1"_s, u"データ"_s, u"FG1"_s, TbsFileRow{}, false);
    EXPECT_EQ(tbsDropScript(file, {}, env),
              (QStringList{u"use [master]"_s, u"go"_s, u"ALTER DATABASE [DB1] REMOVE FILE [F1]"_s, u"go"_s}));
    env.script.Database = 1;
    EXPECT_EQ(tbsDropScript(file, {}, env).first(), u"use [master]"_s) << "DB1 is not the connection's database";
    env.database = u"DB1"_s;
    // Two lines are the removal and its go; with the head there would be four.
    EXPECT_EQ(tbsDropScript(file, {}, env).size(), 2) << "in DB1 already";
    env.script.Database = 0;
    env.server.azure = true;
    EXPECT_EQ(tbsDropScript(file, {}, env).size(), 2) << "no head on Azure";

    // Rebuilding the environment clears the Azure flag and puts the connection back in master, so
    // the absent head below is due to the option alone.
    env = plainEnv(true);
    env.script.Database = 3;
    const TbsDef group{TbsKind::FileGroup, u"DB1"_s, u"a]b"_s, {}, false};
    // The files come from the second argument, since the definition has no rows. "F1 " loses its
    // trailing space, the null name is skipped, and x]y becomes [x]]y]. The filegroup goes last
    // because the server refuses to remove one that still has files.
    EXPECT_EQ(tbsDropScript(group, {u"F1 "_s, u"x]y"_s, QString()}, env),
              (QStringList{u"ALTER DATABASE [DB1] REMOVE FILE [F1]"_s, u"go"_s,
                           u"ALTER DATABASE [DB1] REMOVE FILE [x]]y]"_s, u"go"_s,
                           u"ALTER DATABASE [DB1] REMOVE FILEGROUP [a]]b]"_s, u"go"_s}));
}

// Unlike the drop script, this one is in lower case and puts no go after use [master], so the use
// line shares a batch with the first removal. The empty row below the loaded files adds no
// statement.
TEST(TbsDeleteScript, RemovesOnlyLoadedFilesAndTheFilegroupWithTheBox)
{
    const ScriptEnv env = plainEnv(true);
    const TbsDef loaded = loadedFileGroup({fileRow(u"F1"_s, u"C:\\d\\F1.ndf"_s, {}, {}, {}, {}),
                                           fileRow(u"F]2"_s, u"C:\\d\\F2.ndf"_s, {}, {}, {}, {})});
    EXPECT_EQ(tbsDeleteScript(loaded, false, env),
              (QStringList{u"use [master]"_s, u"alter database [DB1] remove file [F1]"_s, u"go"_s,
                           u"alter database [DB1] remove file [F]]2]"_s, u"go"_s}));
    // Skipping five lines passes the use line and the two removals with their go lines, which
    // leaves what the box adds.
    EXPECT_EQ(tbsDeleteScript(loaded, true, env).mid(5),
              (QStringList{u"alter database [DB1] remove filegroup [FG1]"_s, u"go"_s}));
    // A file window removes the file named by the definition, and the false for the box does not
    // hold that back.
    const TbsDef file = fileWindow(u"a]b"_s, u"ログ"_s, QString(), TbsFileRow{}, false);
    EXPECT_EQ(tbsDeleteScript(file, false, env),
              (QStringList{u"use [master]"_s, u"alter database [DB1] remove file [a]]b]"_s, u"go"_s}));
}

// The image number picks the statement, and the result is optional: no value means this list
// cannot drop that kind. Callers must handle that case, as the window does by naming the object in
// a message.
TEST(TbsStoredObjectDrop, EachKindItsStatementAndNoneForOthers)
{
    const ScriptEnv env = plainEnv(false);
    struct Case {
        int image;
        QString expected;
    };
    // With useLowerName false, tables and views are expected in double quotes, yet the index
    // statement uses brackets all the same. Constraint and index take the table from the parent
    // argument, and the constraint's own name stays bare.
    const Case cases[] = {
        {45, u"DROP TABLE \"dbo\".\"Orders\""_s},
        {47, u"DROP VIEW \"dbo\".\"vOrders\""_s},
        {66, u"ALTER TABLE \"dbo\".\"Orders\" DROP CONSTRAINT vOrders"_s},
        {46, u"DROP INDEX [vOrders] ON [dbo].[Orders]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // A table is its own parent, so its name must be Orders; the other kinds need a name that
        // differs from the parent to show which of the two went where.
        const QString name = c.image == 45 ? u"Orders"_s : u"vOrders"_s;
        // The fallback "(none)" makes an unexpected empty result readable in the failure text.
        EXPECT_EQ(tbsStoredObjectDrop(c.image, u"dbo"_s, name, u"Orders"_s, env).value_or(u"(none)"_s), c.expected);
    }
    EXPECT_EQ(tbsStoredObjectDrop(46, u"d]b"_s, u"IX]1"_s, u"T]1"_s, env).value_or(QString()),
              u"DROP INDEX [IX]]1] ON [d]]b].[T]]1]"_s);
    EXPECT_FALSE(tbsStoredObjectDrop(-1, u"dbo"_s, u"TT_OrderList"_s, QString(), env));
    EXPECT_FALSE(tbsStoredObjectDrop(52, u"dbo"_s, u"fn"_s, QString(), env));
}

// The checks run from the database to the name and then to the rows, and the first fault ends
// them. Text made only of spaces counts as blank throughout these cases.
TEST(TbsCheckInput, TellsTheFirstMissingInputInOrder)
{
    const TbsFileRow good = fileRow(u"F1"_s, u"C:\\d\\F1.ndf"_s, u"1"_s, {}, {}, {});
    struct Case {
        const char* why;
        TbsDef def;
        QString message;   // empty: passes
        // The faulty row counts from 0 without the grid's header; -1 means no row is at fault.
        int row;
        // This tells the compile whether any file was entered. If not, a filegroup can still be
        // created, but only after the user agrees.
        bool hasDataRow;
    };
    TbsFileRow noName = good;
    noName.name.clear();
    TbsFileRow noPath = good;
    noPath.path = u"  "_s;
    const TbsFileRow onlyPath = fileRow(QString(), u"C:\\d\\F1.ndf"_s, {}, {}, {}, {});
    // A file window checks the path before the type and the type before the filegroup, which is
    // why its wholly empty row reports the path. That same row counts as data there, whereas in a
    // filegroup an empty row is skipped and leaves hasDataRow false.
    const Case cases[] = {
        {"database first", TbsDef{TbsKind::FileGroup, u" "_s, QString(), {}, true}, u"データベース名を入力して下さい。"_s,
         -1, false},
        {"then the name", TbsDef{TbsKind::FileGroup, u"DB1"_s, u" "_s, {}, true}, u"名前を入力して下さい。"_s, -1, false},
        {"a blank filegroup row is skipped", newFileGroup(u"DB1"_s, u"FG1"_s, {good, TbsFileRow{}}), QString(), -1, true},
        {"only blank rows", newFileGroup(u"DB1"_s, u"FG1"_s, {TbsFileRow{}}), QString(), -1, false},
        {"a row without its name", newFileGroup(u"DB1"_s, u"FG1"_s, {good, noName}),
         u"データファイル名を指定して下さい。"_s, 1, true},
        {"a row without its path", newFileGroup(u"DB1"_s, u"FG1"_s, {noPath}), u"ファイルパスを指定して下さい。"_s, 0,
         true},
        {"a file without its type", fileWindow(u"F1"_s, QString(), QString(), onlyPath, true),
         u"種別を指定して下さい。"_s, 0, true},
        {"a data file without its filegroup", fileWindow(u"F1"_s, u"データ"_s, QString(), onlyPath, true),
         u"ファイルグループを指定して下さい。"_s, 0, true},
        {"a log file needs none", fileWindow(u"F1"_s, u"ログ"_s, QString(), onlyPath, true), QString(), -1, true},
        {"a file window's empty row is a data row", fileWindow(u"F1"_s, QString(), QString(), TbsFileRow{}, true),
         u"ファイルパスを指定して下さい。"_s, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TbsInputCheck check = tbsCheckInput(c.def);
        EXPECT_EQ(check.fault ? check.fault->message : QString(), c.message);
        EXPECT_EQ(check.fault ? check.fault->row : -1, c.row);
        // A fault without a row concerns the database or the name, so hasDataRow is compared only
        // for a pass or for a fault in a row.
        if (!check.fault || check.fault->row >= 0) {
            EXPECT_EQ(check.hasDataRow, c.hasDataRow);
        }
    }
}

// The writers load the object from the server by name and then write its create or drop script to
// a stream, so this test joins the loading to the builders tested above.
TEST(TbsScriptWriters, WriteFilegroupsAndFilesAndNothingForMissingOnes)
{
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/tbs-writers-v13.json"_s);
    ScriptEnv env = plainEnv(true);
    env.server = s.server();
    env.sourceMode = smText;
    // With 3 no use line is written, and the expected texts begin directly with ALTER DATABASE.
    env.script.Database = 3;
    // write() finds the writer by type number, so both must be registered before the first call.
    ScriptWriters().add(kTbsFileGroupType, writeFileGroupScript);
    ScriptWriters().add(kTbsFileType, writeFileScript);
    const auto request = [](const QString& name) { return ScriptRequest{u"Sales"_s, QString(), name, {}, {}, {}}; };

    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    ScriptWriteResult result =
        ScriptWriters().write(kTbsFileGroupType, s.db(), request(u"FG2"_s), env, ScriptStream{&memory, true});
    ASSERT_EQ(result.status, ScriptWriteStatus::Written) << result.reason.toStdString();
    const QByteArray bytes = memory.data();
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2)) << "no byte-order mark";
    // Two bytes make one UTF-16 unit, hence the halved length. The maximum of 2097152 MB is
    // written here as 2147483648KB, although the alter script leaves that same value out.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
              u"ALTER DATABASE [Sales]\r\n  ADD FILEGROUP [FG2]\r\ngo\r\nALTER DATABASE [Sales]\r\n"
              u"  ADD FILE ( NAME = N'Sales_2', FILENAME = N'C:\\data\\Sales_2.ndf', SIZE = 81920KB, "
              u"MAXSIZE = 2147483648KB, FILEGROWTH = 10%)\r\n   TO FILEGROUP [FG2]\r\ngo\r\n"_s);

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // The second stream is opened with false and encoding 2, and its bytes are read back as UTF-8.
    env.option.Encoding = 2;
    result = ScriptWriters().write(kTbsFileType, s.db(), request(u"Sales_log"_s), env, ScriptStream{&file, false});
    ASSERT_EQ(result.status, ScriptWriteStatus::Written) << result.reason.toStdString();
    EXPECT_EQ(QString::fromUtf8(file.data()),
              u"ALTER DATABASE [Sales]\r\n  ADD LOG FILE ( NAME = N'Sales_log', FILENAME = N'C:\\data\\Sales_log.ldf', "
              u"SIZE = 8192KB, FILEGROWTH = 10%)\r\ngo\r\n"_s);

    QBuffer drop;
    drop.open(QIODevice::WriteOnly);
    // Drop replaces the create script with the removals. The request names only FG2, so the file
    // Sales_2 has to come from the server. The flag stays set for the loop below.
    env.script.Drop = true;
    result = ScriptWriters().write(kTbsFileGroupType, s.db(), request(u"FG2"_s), env, ScriptStream{&drop, false});
    ASSERT_EQ(result.status, ScriptWriteStatus::Written) << result.reason.toStdString();
    EXPECT_EQ(drop.data(), QByteArray("ALTER DATABASE [Sales] REMOVE FILE [Sales_2]\r\ngo\r\n"
                                      "ALTER DATABASE [Sales] REMOVE FILEGROUP [FG2]\r\ngo\r\n"));

    // An unknown name must report Missing and leave the stream empty, so that no half-written
    // script is mistaken for a real one.
    for (const int type : {kTbsFileGroupType, kTbsFileType}) {
        SCOPED_TRACE(type);
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        result = ScriptWriters().write(type, s.db(), request(u"Gone"_s), env, ScriptStream{&none, false});
        EXPECT_EQ(result.status, ScriptWriteStatus::Missing);
        EXPECT_TRUE(none.data().isEmpty());
    }
    EXPECT_TRUE(s.db().script().failures().isEmpty()) << s.db().script().failures().join(u'\n').toStdString();
}

} // namespace ftbs_build_test
