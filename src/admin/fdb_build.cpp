/*
 * Builds the SQL text that creates or drops a database and sets the database in front of
 * permission statements. databaseCreateScript hands the model to a CreateWriter, which gathers
 * lines in one list: first the CREATE DATABASE batch, then the ALTER and EXEC batches that need
 * the database to exist. The writer completes folders in its own copy of the file rows and returns
 * that copy with the script, so the caller's model stays as it was. The folder, growth, maximum
 * and option helpers are shared with the ALTER script. writeDatabaseScript does the whole round
 * without a window: it loads the model, builds the script and passes it to a sink.
 */
#include "admin/fdb_build.h"

#include "admin/admin_model.h"
#include "admin/fdb_load.h"
#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString ConnectionDatabaseLookups::languageLcid(const QString& alias)
{
    try {
        // The leading :: picks the free function. Without it the member of the same name hides
        // that function and the call with two arguments does not compile.
        return ::languageLcid(m_db, alias);
    } catch (const DbError&) {
        // The statement that needed it is written without the number; the server refuses
        // it with its own message when it runs.
        return QString();
    }
}

bool ConnectionDatabaseLookups::fileGroupReadOnly(const QString& database, const QString& group)
{
    return ::fileGroupReadOnly(m_db, database, group);
}

namespace {

constexpr qint64 kMaxKB = 2147483647;

// Text that is no whole number counts as 0 and raises nothing. A caller that must refuse such text
// has to check it beforehand, as the ALTER script does for maximum and growth.
qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// Makes the folder ready to have a file name appended. "C:\data" becomes "C:\data\" and
// "/var/data" becomes "/var/data/"; a path with both kinds of slash gets "\". An empty folder
// stays empty, so the file name then stands alone.
QString databaseFileFolder(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder;
    return folder + (folder.contains(u'/') && !folder.contains(u'\\') ? u'/' : u'\\');
}

// Zero is tested before the kind, so a file that does not grow gives "0" and not "0%". Otherwise
// kind "2" keeps the number as a percentage, and any other kind counts 8 KB pages: 128 becomes
// "1024KB".
QString databaseGrowthText(const QStringList& row)
{
    const QString growth = row.value(kFileGrowth).trimmed();
    if (growth == u"0"_s)
        return u"0"_s;
    if (row.value(kFileGrowthKind).trimmed() == u"2"_s)
        return growth + u'%';
    return QString::number(wholeNumber(growth) * 8) + u"KB"_s;
}

// The cell holds 8 KB pages, with -1 for no limit. 12800 pages give 102400KB; 268435456 pages
// would give 2147483648KB, one above the cap, and are written as 2147483647KB.
QString databaseMaxText(const QStringList& row)
{
    const QString max = row.value(kFileMaxSize).trimmed();
    if (max == u"-1"_s)
        return u", MAXSIZE = UNLIMITED"_s;
    // Every file is capped: the server refuses a maximum above it.
    return u", MAXSIZE = %1KB"_s.arg(std::min(wholeNumber(max) * 8, kMaxKB));
}

namespace {

// Writes one CREATE script and is then done: lines only accumulate, so run() is meant to be called
// once per object. It keeps references to its arguments, which must outlive it.
class CreateWriter {
public:
    CreateWriter(const DatabaseDef& def, const DatabaseNames& names, const ScriptEnv& env, DatabaseLookups& lookups)
        : m_def(def), m_names(names), m_env(env), m_lookups(lookups), m_files(def.files)
    {
        // A name typed for a new database and a name read from the server are bracketed by
        // different rules. The choice is made once here, and every statement reuses m_db.
        m_db = names.typedDatabase ? env.BracketName(def.name) : env.BracketRawName(def.name);
    }

    DatabaseCreateScript run()
    {
        if (m_env.server.azure)
            writeAzure();
        else
            writeServer();
        return {m_lines, m_files, m_def.owner};
    }

private:
    // The "go" closes the batch at once, so each ALTER DATABASE runs alone and a later one can
    // rely on it.
    void statement(const QString& tail)
    {
        m_lines << u"ALTER DATABASE "_s + m_db + tail << u"go"_s;
    }

    // A filegroup the server returned is raw; one typed into the window is quoted as typed.
    QString fileGroupName(const QString& name) const
    {
        // Only the first fileGroupRowsFromServer rows came from the server; rows after them were
        // typed. The match is exact, including case.
        for (int i = 0; i < m_def.fileGroupRowsFromServer && i < m_def.fileGroups.size(); ++i)
            if (m_def.fileGroups[i].value(kGroupName) == name)
                return m_env.BracketRawName(name);
        return m_env.BracketName(name);
    }

    void writeAzure()
    {
        // An index outside the size list falls back to 1GB, and any edition index other than 1
        // gives web.
        m_lines << u"CREATE DATABASE "_s + m_db << u"("_s
                << u"    MAXSIZE = "_s + AzureSizeEntries().value(m_def.azureSizeIndex, u"1GB"_s) + u','
                << u"    EDITION = "_s + QuoteSQLString(m_def.azureEditionIndex == 1 ? u"business" : u"web") << u")"_s
                << u"go"_s;
    }

    // Writes one file specification and leaves a comma at its end, so that another file or a
    // FILEGROUP section can follow. chopLast takes off the comma that turns out to be the last.
    void fileLine(int index, const QString& defaultExtension, bool strictSize)
    {
        QStringList& row = m_files[index];
        // The lines below index cells directly, so a short row is first filled up with empty
        // cells.
        while (row.size() < kFileColumnCount)
            row << QString();
        row[kFilePath] = databaseFileFolder(row[kFilePath]);
        // A row that already has a physical name keeps it. Otherwise the logical name plus the
        // default extension is used: "sales" as a log becomes "sales.ldf".
        const QString file = row[kFilePhysical].isEmpty() ? row[kFileName] + defaultExtension : row[kFilePhysical];
        QString size;
        try {
            size = MBCellToKBText(row[kFileSize], strictSize ? NumberRead::Strict : NumberRead::Lenient);
        } catch (const NumberTextError&) {
            // Turns the number error into a message the user can place. Rows are counted from one
            // there, so index 1 is reported as row 2.
            throw DatabaseScriptError(u"%1 行目のファイル %2 の初期サイズ '%3' は数値ではありません。"_s.arg(
                QString::number(index + 1), row[kFileName], row[kFileSize]));
        }
        // All values go into one arg() call, which replaces the markers in a single pass. A file
        // name that itself contains "%1" is therefore left alone, which chained calls would not
        // ensure.
        m_lines << u"( NAME = %1, FILENAME = %2, SIZE = %3KB%4, FILEGROWTH = %5) ,"_s.arg(
            NameLiteral(row[kFileName]), NameLiteral(row[kFilePath] + file), size, databaseMaxText(row), databaseGrowthText(row));
    }

    // Drops the comma of the last file line. A file line ends in ") ,", so when there are no log
    // files and this runs twice on the same line, the second call takes the blank and the
    // parenthesis stays.
    void chopLast()
    {
        if (!m_lines.isEmpty())
            m_lines.last().chop(1);
    }

    // Collects the filegroups that need a FILEGROUP section: those named by a data file, apart
    // from PRIMARY. Names differing only in case count as one and keep the spelling met first; the
    // result is sorted without regard to case.
    QStringList fileGroupList() const
    {
        QStringList list;
        for (const QStringList& row : m_files) {
            const QString group = row.value(kFileGroup);
            if (group == u"PRIMARY"_s || row.value(kFileType) == kLogFileType)
                continue;
            if (!list.contains(group, Qt::CaseInsensitive))
                list << group;
        }
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return list;
    }

    // The order matters: everything up to the first "go" is a single CREATE DATABASE statement,
    // the ALTER statements need the database it makes, and the statements after USE act on the
    // current database.
    void writeServer()
    {
        const QStringList groups = fileGroupList();
        m_lines << u"CREATE DATABASE "_s + m_db + u" ON  PRIMARY "_s;
        // The index counts all rows, not just those in PRIMARY, so only row 0 can get .mdf by
        // default. A size here is read strictly, and text that is no number stops the script.
        for (int i = 0; i < m_files.size(); ++i)
            if (m_files[i].value(kFileGroup) == u"PRIMARY"_s)
                fileLine(i, i == 0 ? u".mdf"_s : u".ndf"_s, true);
        for (const QString& group : groups) {
            m_lines << u" FILEGROUP "_s + fileGroupName(group);
            for (int i = 0; i < m_files.size(); ++i) {
                const QString rowGroup = m_files[i].value(kFileGroup);
                // Sections match as the server names filegroups: without regard to case.
                if (rowGroup.compare(group, Qt::CaseInsensitive) == 0 && rowGroup != u"PRIMARY"_s
                    && m_files[i].value(kFileType) != kLogFileType)
                    fileLine(i, u".ndf"_s, false);
            }
        }
        // LOG ON must not follow a comma, so the one after the last data file goes first.
        chopLast();
        bool logs = false;
        for (int i = 0; i < m_files.size(); ++i) {
            if (m_files[i].value(kFileType) != kLogFileType)
                continue;
            // The heading is written once, before the first log row, and not at all when there is
            // none.
            if (!logs)
                m_lines << u" LOG ON"_s;
            logs = true;
            fileLine(i, u".ldf"_s, false);
        }
        chopLast();
        // Written for every entry, the first included: the database gets the collation chosen.
        if (!m_def.collation.isEmpty())
            m_lines << u" COLLATE "_s + m_def.collation;
        m_lines << u"go"_s;
        // Empty filegroups have to exist before one of them can be made the default, which happens
        // further down, after USE.
        const QString defaultGroup = writeEmptyFileGroups();
        m_lines << u"EXEC dbo.sp_dbcmptlevel @dbname=%1, @new_cmptlevel=%2"_s.arg(
                       NameLiteral(m_def.name), QString::number(compatLevel(m_def.compatEntries, m_def.compatIndex)))
                << u"go"_s;
        // The server tests for the full-text component itself, so the same script also runs where
        // it is not installed. The three-part name runs the procedure in the new database without
        // a USE.
        m_lines << u"IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))"_s << u"begin"_s
                << u"EXEC %1.[dbo].[sp_fulltext_database] @action = '%2'"_s.arg(m_db, m_def.fullText ? u"enable"_s
                                                                                                    : u"disable"_s)
                << u"end"_s << u"go"_s;
        if (m_env.server.version >= 9)
            writeOptions();
        else
            writeVersion8Options();
        // From here on the session must be in the new database: sysfilegroups lists the filegroups
        // of the current database, and sp_changedbowner changes the owner of the current one.
        m_lines << u"USE "_s + m_db << u"go"_s;
        writeDefaultFileGroup(defaultGroup);
        writeReadOnlyFileGroups(groups);
        writeOwner();
    }

    // Adds the filegroups that no file row names, as the CREATE statement had no section for them.
    // Returns the group marked as default, the last one if several are marked, or an empty string.
    QString writeEmptyFileGroups()
    {
        QString defaultGroup;
        for (const QStringList& group : m_def.fileGroups) {
            const QString name = group.value(kGroupName);
            if (name.isEmpty())
                continue;
            if (group.value(kGroupDefault) == u"1"_s)
                defaultGroup = name;
            const bool named = std::any_of(m_files.begin(), m_files.end(), [&](const QStringList& row) {
                return row.value(kFileGroup).compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!named)
                statement(u" ADD FILEGROUP "_s + fileGroupName(name));
        }
        return defaultGroup;
    }

    void writeRecovery()
    {
        static const char16_t* const models[] = {u"FULL", u"BULK_LOGGED", u"SIMPLE"};
        // An index outside the list is pulled to the nearest model: -1 gives FULL and 5 gives
        // SIMPLE.
        const int index = std::clamp(m_def.recoveryIndex, 0, 2);
        statement(u" SET RECOVERY "_s + QString::fromUtf16(models[index]));
    }

    void writeOptions()
    {
        writeRecovery();
        // Containment comes before the option rows because some of them are accepted only by a
        // partially contained database. Those rows are skipped below when the index is 0.
        if (m_env.server.version >= 11)
            statement(m_def.containmentIndex == 1 ? u" SET CONTAINMENT = PARTIAL"_s : u" SET CONTAINMENT = NONE"_s);
        for (const DatabaseOptionRow& row : m_def.options) {
            if (row.value.isEmpty())
                continue;
            if (isContainmentSetting(row.label) && m_def.containmentIndex == 0)
                continue;
            // For a new database encryption is written only when it is switched on. The ALTER
            // script has no such test and writes OFF as well.
            if (row.label == u"暗号化有効"_s && row.value != u"ON"_s)
                continue;
            const QString tail = databaseOptionTail(row.label, row.value, m_lookups);
            if (!tail.isEmpty())
                statement(tail);
        }
    }

    void writeVersion8Options()
    {
        const auto onOff = [this](const QString& option, bool on) {
            statement(u" SET %1 %2"_s.arg(option, on ? u"ON"_s : u"OFF"_s));
        };
        onOff(u"ANSI_NULL_DEFAULT"_s, m_def.ansiNullDefault);
        onOff(u"AUTO_CLOSE"_s, m_def.autoClose);
        onOff(u"AUTO_CREATE_STATISTICS"_s, m_def.autoCreateStatistics);
        onOff(u"AUTO_SHRINK"_s, m_def.autoShrink);
        onOff(u"AUTO_UPDATE_STATISTICS"_s, m_def.autoUpdateStatistics);
        onOff(u"QUOTED_IDENTIFIER"_s, m_def.quotedIdentifier);
        onOff(u"RECURSIVE_TRIGGERS"_s, m_def.recursiveTriggers);
        statement(m_def.readOnly ? u" SET  READ_ONLY "_s : u" SET  READ_WRITE"_s);
        writeRecovery();
        // Access 1 is single user and 2 is restricted; any other value falls through to
        // MULTI_USER.
        statement(m_def.access == 2   ? u" SET  RESTRICTED_USER"_s
                  : m_def.access == 1 ? u" SET  SINGLE_USER"_s
                                      : u" SET  MULTI_USER"_s);
        statement(m_def.pageVerify ? u" SET  TORN_PAGE_DETECTION ON"_s : u" SET TORN_PAGE_DETECTION OFF"_s);
    }

    // The IF and the ALTER share one line and one batch, so the group is changed only when it is
    // not the default already. PRIMARY is a reserved word and needs its brackets.
    void writeDefaultFileGroup(const QString& group)
    {
        if (group.isEmpty())
            return;
        const bool primary = group == u"PRIMARY"_s;
        m_lines << u"IF NOT EXISTS (SELECT groupname FROM dbo.sysfilegroups WHERE (status & 0x10) != 0 AND groupname = "
                   u"%1) ALTER DATABASE %2 MODIFY FILEGROUP %3 DEFAULT"_s.arg(
                       NameLiteral(group), m_db, primary ? u"[PRIMARY]"_s : fileGroupName(group))
                << u"go"_s;
    }

    // The list passed in holds neither PRIMARY nor a group without files, so a read-only mark on
    // one of those writes nothing. This runs after the default has been set.
    void writeReadOnlyFileGroups(const QStringList& groups)
    {
        for (const QString& name : groups)
            for (const QStringList& group : m_def.fileGroups)
                if (group.value(kGroupName).compare(name, Qt::CaseInsensitive) == 0
                    && group.value(kGroupReadOnly) == u"1"_s)
                    statement(u" MODIFY FILEGROUP "_s + fileGroupName(group.value(kGroupName)) + u" READONLY"_s);
    }

    void writeOwner()
    {
        QStringList owners = m_def.ownerChoices;
        owners.sort(Qt::CaseInsensitive);
        // The owner that sorts first among the choices stands for no change. With b, A, c the
        // order is A, b, c: owner A writes nothing, owner b writes the statement. An owner outside
        // the list gives -1 and is written too.
        if (owners.indexOf(m_def.owner) == 0)
            return;
        // Whoever creates a database owns it, so up to version 8 naming the login again is left
        // out.
        if (m_env.server.version < 9 && m_def.owner == m_names.login)
            return;
        m_lines << u"EXEC dbo.sp_changedbowner @loginame = %1, @map = false "_s.arg(NameLiteral(m_def.owner)) << u"go"_s;
    }

    const DatabaseDef& m_def;
    const DatabaseNames& m_names;
    const ScriptEnv& m_env;
    DatabaseLookups& m_lookups;
    // Working copy: fileLine pads its rows and completes their folders, and run() returns it.
    QList<QStringList> m_files;
    QString m_db;
    QStringList m_lines;
};

struct OptionTail {
    const char16_t* label;
    const char16_t* head;   // " SET X " the value follows
};

// The label must equal the option row's label exactly. Two entries have only " SET " because the
// chosen value is itself the whole clause, and the FILESTREAM entry opens a parenthesis that
// databaseOptionTail closes.
constexpr OptionTail kValueTails[] = {
    {u"Brokerの優先度の許可", u" SET HONOR_BROKER_PRIORITY "},
    {u"コミットでカーソルを閉じる", u" SET CURSOR_CLOSE_ON_COMMIT "},
    {u"既定のカーソル", u" SET CURSOR_DEFAULT "},
    {u"ノイズワード変換", u" SET TRANSFORM_NOISE_WORDS = "},
    {u"入れ子になったトリガーが有効", u" SET NESTED_TRIGGERS = "},
    {u"ANSI NULL既定値", u" SET ANSI_NULL_DEFAULT "},
    {u"ANSI NULL有効", u" SET ANSI_NULLS "},
    {u"ANSI PADDING有効", u" SET ANSI_PADDING "},
    {u"ANSI警告有効", u" SET ANSI_WARNINGS "},
    {u"Is Read Committed Snapshot On", u" SET READ_COMMITTED_SNAPSHOT "},
    {u"NULLとの連結でNULLを使用", u" SET CONCAT_NULL_YIELDS_NULL "},
    {u"スナップショット分離を許可", u" SET ALLOW_SNAPSHOT_ISOLATION "},
    {u"パラメーター化", u" SET PARAMETERIZATION "},
    {u"引用符で囲まれた識別子有効", u" SET QUOTED_IDENTIFIER "},
    {u"再帰トリガー有効", u" SET RECURSIVE_TRIGGERS "},
    {u"算術アボート有効", u" SET ARITHABORT "},
    {u"信頼可能", u" SET TRUSTWORTHY "},
    {u"数値丸め処理アボート", u" SET NUMERIC_ROUNDABORT "},
    {u"日付の相関関係の最適化有効", u" SET DATE_CORRELATION_OPTIMIZATION "},
    {u"複数データベースの組合せ所有権有効", u" SET DB_CHAINING "},
    {u"自動圧縮", u" SET AUTO_SHRINK "},
    {u"自動終了", u" SET AUTO_CLOSE "},
    {u"統計の自動更新", u" SET AUTO_UPDATE_STATISTICS "},
    {u"統計の自動作成", u" SET AUTO_CREATE_STATISTICS "},
    {u"統計の非同期的自動更新", u" SET AUTO_UPDATE_STATISTICS_ASYNC "},
    {u"アクセスの制限", u" SET "},
    {u"暗号化有効", u" SET ENCRYPTION "},
    {u"読み取り専用データベース", u" SET "},
    {u"ページ確認", u" SET PAGE_VERIFY "},
    {u"FILESTREAM 非トランザクションアクセス", u" SET FILESTREAM( NON_TRANSACTED_ACCESS = "},
};

// Accepts a sign and blanks around the number, so callers trim before they write it. "2049"
// passes; "20x" and an empty text do not. Whether the number is in range is left to the server.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    (void)text.toLongLong(&ok);
    return ok && !text.trimmed().isEmpty();
}

[[noreturn]] void refuse(const QString& label, const QString& value)
{
    throw DatabaseScriptError(u"「%1」に '%2' は設定できません。"_s.arg(label, value));
}

} // namespace

// Turns one option row into the text after the database name, for both scripts. An empty result
// means that the row has no statement and the caller must skip it; a value that does not fit the
// row throws.
QString databaseOptionTail(const QString& label, const QString& value, DatabaseLookups& lookups)
{
    const OptionRowRule* rule = optionRowRule(label);
    if (!rule)
        return QString();
    // A directory name is free text, so it goes in as a quoted literal and needs no list to be
    // checked against.
    if (label == u"FILESTREAM ディレクトリ名"_s)
        return u" SET FILESTREAM( DIRECTORY_NAME = %1)"_s.arg(NameLiteral(value));
    if (label == u"2桁表記の年の基準になる年"_s || label == u"既定のフルテキスト言語のLCID"_s
        || label == u"ターゲットの復旧時間(秒)"_s) {
        // Typed as plain text: only a number can go into the statement.
        if (!isWholeNumber(value))
            refuse(label, value);
        if (label == u"2桁表記の年の基準になる年"_s)
            return u" SET TWO_DIGIT_YEAR_CUTOFF = "_s + value.trimmed();
        if (label == u"既定のフルテキスト言語のLCID"_s)
            return u" SET DEFAULT_FULLTEXT_LANGUAGE = "_s + value.trimmed();
        return u" SET TARGET_RECOVERY_TIME = "_s + value.trimmed() + u" SECONDS"_s;
    }
    if (label == u"既定の言語"_s) {
        const QString lcid = lookups.languageLcid(value);
        return u" SET DEFAULT_LANGUAGE = "_s + (isWholeNumber(lcid) ? lcid.trimmed() : QString());
    }
    // The broker has two separate keywords instead of an ON or OFF behind a common one, so it
    // cannot be in the table. Any other value is refused.
    if (label == u"Brokerが有効"_s) {
        if (value == u"ON"_s)
            return u" SET ENABLE_BROKER"_s;
        if (value == u"OFF"_s)
            return u" SET DISABLE_BROKER"_s;
        refuse(label, value);
    }
    for (const OptionTail& tail : kValueTails) {
        if (label != QString::fromUtf16(tail.label))
            continue;
        // A pick-list cell takes typed text too: only a value of its list reaches the statement.
        if (!optionPickList(label, {}).contains(value))
            refuse(label, value);
        const QString head = QString::fromUtf16(tail.head);
        return head + value + (label == u"FILESTREAM 非トランザクションアクセス"_s ? u")"_s : QString());
    }
    return QString();
}

DatabaseCreateScript databaseCreateScript(const DatabaseDef& def, const DatabaseNames& names, const ScriptEnv& env,
                                          DatabaseLookups& lookups)
{
    return CreateWriter(def, names, env, lookups).run();
}

QStringList databaseDropScript(const DatabaseDef& def, const DatabaseNames& names, const ScriptEnv& env)
{
    QStringList lines;
    // A database cannot be dropped while the session is using it, hence the move to master. Azure
    // does not switch databases with USE, so a written script leaves the line out there.
    const bool useLine = env.sourceMode == smShow
                         || (!env.server.azure && (env.script.Database == 0 || env.script.Database == 1));
    if (useLine)
        lines << env.Use(u"master"_s).trimmed() << u"go"_s;
    lines << u"DROP DATABASE "_s + (names.typedDatabase ? env.BracketName(def.name) : env.BracketRawName(def.name))
          << u"go"_s;
    return lines;
}

QStringList databaseGrantScript(const QString& database, const QStringList& grants, const ScriptEnv& env)
{
    if (grants.isEmpty() || env.server.azure)
        return grants;
    return QStringList{env.Use(database).trimmed(), u"go"_s} + grants;
}

ScriptWriteResult writeDatabaseScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink)
{
    DatabaseDef def;
    const QString login = db.param(u"User_Name"_s);
    loadDatabaseChoices(db, env.server, login, env.database, def);
    // The name must be in place before loadDatabase, which gets its database from the model and
    // has no other argument for it.
    def.name = request.name.isEmpty() ? request.database : request.name;
    if (!request.schema.isEmpty())
        def.owner = request.schema;
    if (!loadDatabase(db, env.server, def))
        return ScriptWriteResult::missing();
    const DatabaseNames names{false, login};
    if (env.script.Drop) {
        WriteScriptItems(sink, databaseDropScript(def, names, env), env);
        return ScriptWriteResult::written();
    }
    ConnectionDatabaseLookups lookups(db);
    // The script is complete before the sink gets its first line. If building it throws, the error
    // passes to the caller and nothing has been written.
    WriteScriptItems(sink, databaseCreateScript(def, names, env, lookups).lines, env);
    return ScriptWriteResult::written();
}
