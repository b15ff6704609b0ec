// The ALTER DATABASE script: what differs between the database as the window loaded it and
// as it shows it now.
#include "admin/admin_model.h"
#include "admin/fdb_build.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// A row past the end reads as an empty cell, so a row added since the load compares as different
// from nothing instead of failing.
QString cellOf(const QList<QStringList>& rows, int index, int col)
{
    return index < rows.size() ? rows[index].value(col) : QString();
}

// Compares the two models section by section and writes a statement only where they differ; equal
// models give an empty script. While writing, it tracks whether the script has switched into the
// database, so that later statements can be moved back to master.
class AlterWriter {
public:
    AlterWriter(const DatabaseDef& loaded, const DatabaseDef& edited, const ScriptEnv& env, DatabaseLookups& lookups)
        : m_loaded(loaded), m_edited(edited), m_env(env), m_lookups(lookups), m_files(edited.files)
    {
        // The database already exists, so its name is always bracketed as a raw server name.
        m_db = env.BracketRawName(edited.name);
    }

    DatabaseCreateScript run()
    {
        if (m_env.server.azure)
            writeAzure();
        else
            writeServer();
        // Whatever went straight to m_output, the containment statement, ends up ahead of all
        // gathered lines.
        m_output << m_lines;
        return {m_output, m_files, m_edited.owner};
    }

private:
    void statement(const QString& tail)
    {
        m_lines << u"ALTER DATABASE "_s + m_db + tail << u"go"_s;
    }

    // Before a statement that must run from master after a removal switched to the database.
    void switchBack()
    {
        // Writes nothing unless a removal has switched to the database, so a script without
        // removals gets no extra USE lines.
        if (!m_inDatabase)
            return;
        m_lines << u"USE [master]"_s << u"go"_s;
        m_inDatabase = false;
    }

    // Writes its USE line on every call, even when the script is already in the database. Each
    // removal therefore starts with its own.
    void useDatabase()
    {
        m_lines << u"USE "_s + m_db << u"go"_s;
        m_inDatabase = true;
    }

    QString fileGroupName(const QString& name) const
    {
        for (int i = 0; i < m_edited.fileGroupRowsFromServer && i < m_edited.fileGroups.size(); ++i)
            if (m_edited.fileGroups[i].value(kGroupName) == name)
                return m_env.BracketRawName(name);
        return m_env.BracketName(name);
    }

    // A file's logical name as a name (REMOVE FILE): raw for a file on the server.
    QString fileName(const QStringList& row) const
    {
        // An empty physical name marks a file that is not on the server yet, whose logical name
        // was typed.
        return row.value(kFilePhysical).isEmpty() ? m_env.BracketName(row.value(kFileName))
                                                  : m_env.BracketRawName(row.value(kFileName));
    }

    void writeAzure()
    {
        // Size and edition go out together: if either has changed, the statement carries both
        // present values.
        if (m_loaded.azureSizeIndex == m_edited.azureSizeIndex && m_loaded.azureEditionIndex == m_edited.azureEditionIndex)
            return;
        m_lines << u"ALTER DATABASE "_s + m_db << u"MODIFY"_s << u"("_s
                << u"    MAXSIZE = "_s + AzureSizeEntries().value(m_edited.azureSizeIndex, u"1GB"_s) + u','
                << u"    EDITION = "_s + QuoteSQLString(m_edited.azureEditionIndex == 1 ? u"business" : u"web")
                << u")"_s << u"go"_s;
    }

    // Filegroups come before files, because a new file may be placed in a filegroup added by the
    // same script. The read-only switch comes last, so that when it is turned on the changes
    // before it still meet a writable database.
    void writeServer()
    {
        writeCollation();
        if (m_edited.fileGroups != m_loaded.fileGroups)
            writeFileGroups();
        if (m_edited.files != m_loaded.files)
            writeFiles();
        if (m_env.server.version >= 9)
            writeOptions();
        else
            writeVersion8Options();
        if (m_edited.readOnly != m_loaded.readOnly) {
            switchBack();
            statement(m_edited.readOnly ? u" SET  READ_ONLY "_s : u" SET  READ_WRITE"_s);
        }
    }

    void writeCollation()
    {
        const bool collation = m_edited.collation != m_loaded.collation;
        const bool fullText = m_edited.fullText != m_loaded.fullText;
        // Compares the entries, not the indexes, since the two lists need not hold the same levels
        // in the same places.
        const bool compat = m_edited.compatEntries.value(m_edited.compatIndex)
                            != m_loaded.compatEntries.value(m_loaded.compatIndex);
        if (!collation && !fullText && !compat)
            return;
        // This is the first section, so the flag for being in the database is still false and
        // stays right after this line.
        m_lines << u"USE [master]"_s << u"go"_s;
        if (collation)
            statement(u" COLLATE "_s + m_edited.collation);
        if (fullText)
            m_lines << u"IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))"_s << u"begin"_s
                    << u"EXEC %1.[dbo].[sp_fulltext_database] @action = '%2'"_s.arg(
                           m_db, m_edited.fullText ? u"enable"_s : u"disable"_s)
                    << u"end"_s << u"go"_s;
        if (compat)
            m_lines << u"EXEC dbo.sp_dbcmptlevel @dbname=%1, @new_cmptlevel=%2"_s.arg(
                           NameLiteral(m_edited.name),
                           QString::number(compatLevel(m_edited.compatEntries, m_edited.compatIndex)))
                    << u"go"_s;
    }

    void writeFileGroups()
    {
        switchBack();
        const QList<QStringList>& now = m_edited.fileGroups;
        for (int i = 0; i < now.size(); ++i) {
            const QString name = now[i].value(kGroupName);
            if (name.isEmpty())
                continue;
            // A group with no entry in its files cell is added here and is finished with that; the
            // checks below are for groups already listed with files.
            if (now[i].value(kGroupFiles).isEmpty()) {
                statement(u" ADD FILEGROUP "_s + fileGroupName(name));
                continue;
            }
            const bool readOnly = now[i].value(kGroupReadOnly) == u"1"_s;
            // Rows are compared by position, so removing a row higher up can make an unchanged
            // group look different. That is why the server is asked below and a statement is
            // written only if its present state differs from the wanted one. PRIMARY is left out
            // because SQL Server does not let it be read-only.
            if (now[i].value(kGroupReadOnly) != cellOf(m_loaded.fileGroups, i, kGroupReadOnly) && name != u"PRIMARY"_s) {
                const bool onServer = m_lookups.fileGroupReadOnly(m_edited.name, name);
                if (readOnly && !onServer)
                    statement(u" MODIFY FILEGROUP "_s + fileGroupName(name) + u" READONLY"_s);
                else if (!readOnly && onServer)
                    statement(u" MODIFY FILEGROUP "_s + fileGroupName(name) + u" READWRITE"_s);
            }
            // Only a mark that was set is written. Making another group the default takes the role
            // from the old one, so clearing a mark needs no statement.
            if (now[i].value(kGroupDefault) != cellOf(m_loaded.fileGroups, i, kGroupDefault)
                && now[i].value(kGroupDefault) == u"1"_s)
                statement(u" MODIFY FILEGROUP "_s + (name == u"PRIMARY"_s ? u"[PRIMARY]"_s : fileGroupName(name)) +
                          u" DEFAULT"_s);
        }
        for (const QStringList& saved : m_loaded.fileGroups) {
            const QString name = saved.value(kGroupName);
            if (name.isEmpty())
                continue;
            // Groups are matched by exact name: a loaded group whose name no longer appears counts
            // as removed.
            const bool kept = std::any_of(now.begin(), now.end(), [&](const QStringList& row) {
                return row.value(kGroupName) == name;
            });
            if (kept)
                continue;
            useDatabase();
            // SQL Server removes a filegroup only when it is empty, so the files still listed
            // under it have to go first.
            for (const QStringList& row : m_files)
                if (row.value(kFileGroup) == name)
                    statement(u"  REMOVE FILE "_s + fileName(row));
            statement(u"  REMOVE FILEGROUP "_s + m_env.BracketRawName(name));
        }
    }

    // Ends the script with a message naming row, file, column and text. The captions are indexed
    // by column number, so they must follow the order of the file columns, and a new column used
    // here needs its caption at the matching place.
    [[noreturn]] void refuseNumber(int index, int col) const
    {
        static const char16_t* const captions[] = {u"", u"", u"", u"初期サイズ(MB)", u"", u"", u"自動拡張", u"", u"最大サイズ"};
        throw DatabaseScriptError(u"%1 行目のファイル %2 の%3 '%4' は数値ではありません。"_s.arg(
            QString::number(index + 1), m_files[index].value(kFileName), QString::fromUtf16(captions[col]),
            m_files[index].value(col)));
    }

    // A whole number a modified or added row must hold (the maximum unless unlimited, the
    // growth); the row and cell are named.
    void requireWhole(int index, int col) const
    {
        // databaseMaxText and databaseGrowthText turn unreadable text into 0 without complaint.
        // Without this check a maximum of "abc" would reach the server as MAXSIZE = 0KB.
        bool ok = false;
        (void)m_files[index].value(col).trimmed().toLongLong(&ok);
        if (!ok)
            refuseNumber(index, col);
    }

    // Always reads strictly, for log files too. refuseNumber does not return, so the catch branch
    // needs no value.
    QString sizeKB(int index) const
    {
        try {
            return MBCellToKBText(m_files[index].value(kFileSize), NumberRead::Strict);
        } catch (const NumberTextError&) {
            refuseNumber(index, kFileSize);
        }
    }

    // Writes up to two statements for a file on the server: its rename, then one with the changed
    // properties. Cells are compared as text, so a number typed in another form counts as a
    // change.
    void modifyFile(int index, const QStringList& saved)
    {
        const QStringList& row = m_files[index];
        // The rename goes first, because the second statement already calls the file by its new
        // name.
        if (row.value(kFileName) != saved.value(kFileName))
            statement(u" MODIFY FILE (NAME=%1, NEWNAME=%2)"_s.arg(NameLiteral(saved.value(kFileName)),
                                                                 NameLiteral(row.value(kFileName))));
        const bool size = row.value(kFileSize) != saved.value(kFileSize);
        const bool max = row.value(kFileMaxSize) != saved.value(kFileMaxSize);
        const bool growth = row.value(kFileGrowth) != saved.value(kFileGrowth)
                            || row.value(kFileGrowthKind) != saved.value(kFileGrowthKind);
        if (!size && !max && !growth)
            return;
        QString clauses;
        // Only the changed clauses are added. If just the growth changes, to 128 pages, the list
        // is ", FILEGROWTH = 1024KB" and size and maximum keep their server values.
        if (size)
            clauses += u", SIZE = "_s + sizeKB(index) + u"KB"_s;
        if (max) {
            if (row.value(kFileMaxSize).trimmed() != u"-1"_s)
                requireWhole(index, kFileMaxSize);
            // This text brings its own comma and the word MAXSIZE, whereas the growth text below
            // is the bare value.
            clauses += databaseMaxText(row);
        }
        if (growth) {
            requireWhole(index, kFileGrowth);
            clauses += u", FILEGROWTH = "_s + databaseGrowthText(row);
        }
        statement(u" MODIFY FILE  ( NAME = %1%2)"_s.arg(NameLiteral(row.value(kFileName)), clauses));
    }

    // Writes a file the server does not have yet. The row must already reach the folder column, as
    // that cell is assigned directly; the completed folder goes back to the caller through
    // m_files.
    void addFile(int index)
    {
        QStringList& row = m_files[index];
        row[kFilePath] = databaseFileFolder(row.value(kFilePath));
        // Any type other than data is treated as a log, which gets .ldf and no filegroup.
        const bool data = row.value(kFileType) == kDataFileType;
        const QString size = sizeKB(index);
        if (row.value(kFileMaxSize).trimmed() != u"-1"_s)
            requireWhole(index, kFileMaxSize);
        requireWhole(index, kFileGrowth);
        const QString file = row.value(kFilePath) + row.value(kFileName) + (data ? u".ndf"_s : u".ldf"_s);
        // The parenthesis is left open here because the two kinds end differently: a data file
        // goes on with its filegroup after it, a log file just closes it.
        QString text = u" ADD %1 ( NAME = %2, FILENAME = %3, SIZE = %4KB%5, FILEGROWTH = %6"_s.arg(
            data ? u"FILE "_s : u"LOG FILE"_s, NameLiteral(row.value(kFileName)), NameLiteral(file), size,
            databaseMaxText(row), databaseGrowthText(row));
        if (data) {
            const QString group = row.value(kFileGroup);
            text += u") TO FILEGROUP "_s + (group == u"PRIMARY"_s ? u"[PRIMARY]"_s : fileGroupName(group));
        } else {
            text += u')';
        }
        statement(text);
    }

    void writeFiles()
    {
        // Removing a filegroup may have left the script inside the database, while these
        // statements are to run from where it began or from master.
        switchBack();
        for (int i = 0; i < m_files.size(); ++i) {
            if (m_files[i].value(kFileName).isEmpty())
                continue;
            const QString physical = m_files[i].value(kFilePhysical);
            if (physical.isEmpty()) {
                addFile(i);
                continue;
            }
            // The physical name ties a row to its loaded state. It stays the same when the logical
            // name is edited, so that edit is seen as a rename and not as a removal and a new
            // file.
            for (const QStringList& saved : m_loaded.files)
                if (saved.value(kFilePhysical) == physical)
                    modifyFile(i, saved);
        }
        for (const QStringList& saved : m_loaded.files) {
            const QString name = saved.value(kFileName);
            if (name.isEmpty())
                continue;
            // A loaded file counts as kept if either its logical or its physical name is still
            // there, so a renamed file is not removed. An empty physical name matches nothing,
            // otherwise any new row would keep it.
            const bool kept = std::any_of(m_files.begin(), m_files.end(), [&](const QStringList& row) {
                return row.value(kFileName) == name
                       || (!saved.value(kFilePhysical).isEmpty() && row.value(kFilePhysical) == saved.value(kFilePhysical));
            });
            if (kept)
                continue;
            useDatabase();
            // The loaded name is used raw, since it is the one the server knows.
            statement(u"  REMOVE FILE "_s + m_env.BracketRawName(name));
        }
    }

    void writeRecovery()
    {
        static const char16_t* const models[] = {u"FULL", u"BULK_LOGGED", u"SIMPLE"};
        // The clamp keeps an index outside the three models from reading past the array.
        statement(u" SET RECOVERY "_s + QString::fromUtf16(models[std::clamp(m_edited.recoveryIndex, 0, 2)]));
    }

    void writeOptions()
    {
        const bool recovery = m_edited.recoveryIndex != m_loaded.recoveryIndex;
        const bool containment = m_edited.containmentIndex != m_loaded.containmentIndex;
        if (m_edited.options == m_loaded.options && !recovery && !containment)
            return;
        switchBack();
        if (recovery)
            writeRecovery();
        // Goes to m_output and so to the very front of the script. PARTIAL is then in force before
        // the option rows that require it.
        if (containment)
            m_output << u"ALTER DATABASE "_s + m_db +
                            (m_edited.containmentIndex == 1 ? u" SET CONTAINMENT = PARTIAL"_s : u" SET CONTAINMENT = NONE"_s)
                     << u"go"_s;
        for (int i = 0; i < m_edited.options.size(); ++i) {
            const DatabaseOptionRow& row = m_edited.options[i];
            // Options are matched by position, so both lists must keep the same row order. A row
            // beyond the loaded ones has an empty saved value and is written if it holds one.
            const QString saved = i < m_loaded.options.size() ? m_loaded.options[i].value : QString();
            // A cleared cell writes nothing: the server keeps the setting it has.
            if (row.value.isEmpty() || row.value == saved)
                continue;
            if (isContainmentSetting(row.label) && m_edited.containmentIndex == 0)
                continue;
            const QString tail = databaseOptionTail(row.label, row.value, m_lookups);
            if (!tail.isEmpty())
                statement(tail);
        }
    }

    void writeVersion8Options()
    {
        const DatabaseDef& a = m_loaded;
        const DatabaseDef& b = m_edited;
        // True when access moves from or to 0, multi user. Going from 0 to 1 sets it and writes
        // SINGLE_USER below. Going from 2 to 1 does not; that change is caught by dbowner, and the
        // second branch writes SINGLE_USER.
        const bool accessBox = (a.access != 0) != (b.access != 0);
        const bool dbowner = (a.access != 1) != (b.access != 1);
        const bool single = (a.access == 1) != (b.access == 1);
        // Decides whether the section writes at all, which keeps a needless switch to master out
        // of the script. The read-only flag counts here although its statement is written by
        // writeServer.
        const bool any = accessBox || dbowner || single || a.readOnly != b.readOnly || a.recoveryIndex != b.recoveryIndex
                         || a.ansiNullDefault != b.ansiNullDefault || a.recursiveTriggers != b.recursiveTriggers
                         || a.autoUpdateStatistics != b.autoUpdateStatistics || a.pageVerify != b.pageVerify
                         || a.autoClose != b.autoClose || a.autoShrink != b.autoShrink
                         || a.autoCreateStatistics != b.autoCreateStatistics || a.quotedIdentifier != b.quotedIdentifier;
        if (!any)
            return;
        switchBack();
        // Each option is written only if it has changed, unlike in the CREATE script, which states
        // every one.
        const auto onOff = [this](const QString& option, bool before, bool after) {
            if (before != after)
                statement(u" SET %1 %2"_s.arg(option, after ? u"ON"_s : u"OFF"_s));
        };
        onOff(u"ANSI_NULL_DEFAULT"_s, a.ansiNullDefault, b.ansiNullDefault);
        onOff(u"AUTO_CLOSE"_s, a.autoClose, b.autoClose);
        onOff(u"AUTO_CREATE_STATISTICS"_s, a.autoCreateStatistics, b.autoCreateStatistics);
        onOff(u"AUTO_SHRINK"_s, a.autoShrink, b.autoShrink);
        onOff(u"AUTO_UPDATE_STATISTICS"_s, a.autoUpdateStatistics, b.autoUpdateStatistics);
        onOff(u"QUOTED_IDENTIFIER"_s, a.quotedIdentifier, b.quotedIdentifier);
        onOff(u"RECURSIVE_TRIGGERS"_s, a.recursiveTriggers, b.recursiveTriggers);
        if (a.recoveryIndex != b.recoveryIndex)
            writeRecovery();
        if (accessBox) {
            statement(b.access == 2   ? u" SET  RESTRICTED_USER"_s
                      : b.access == 1 ? u" SET  SINGLE_USER"_s
                                      : u" SET  MULTI_USER"_s);
        } else if (dbowner) {
            // As the statement has always been written here: the next statement's "go" ends
            // its batch.
            m_lines << u"ALTER DATABASE "_s + m_db + (b.access != 1 ? u" SET  RESTRICTED_USER"_s : u" SET  SINGLE_USER"_s);
        }
        if (a.pageVerify != b.pageVerify)
            statement(b.pageVerify ? u" SET  TORN_PAGE_DETECTION ON"_s : u" SET TORN_PAGE_DETECTION OFF"_s);
    }

    const DatabaseDef& m_loaded;
    const DatabaseDef& m_edited;
    const ScriptEnv& m_env;
    DatabaseLookups& m_lookups;
    // Copy of the edited rows, in which addFile completes the folders; it is returned with the
    // script.
    QList<QStringList> m_files;
    QString m_db;
    QStringList m_lines;    // gathered, appended at the end
    QStringList m_output;   // the containment statement goes here at once
    // True from useDatabase until the next switchBack, following the lines in the order they are
    // written.
    bool m_inDatabase = false;
};

} // namespace

DatabaseCreateScript databaseAlterScript(const DatabaseDef& loaded, const DatabaseDef& edited,
                                         const DatabaseNames& names, const ScriptEnv& env, DatabaseLookups& lookups)
{
    // The names matter only for a database that may be new. Here it exists, so the writer takes
    // the raw name from the edited model.
    Q_UNUSED(names);
    return AlterWriter(loaded, edited, env, lookups).run();
}
