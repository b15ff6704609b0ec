/*
 * Writes the script of one table: its definition or its drop statement, then on request its rows
 * as INSERT statements and its indexes. writeTableScript loads the table over the caller's
 * connection and runs these steps in that order against one sink, while the rows may go to a data
 * file of their own, chosen by tableDataFile and written through DataFileWriter. Parts that could
 * not be read are named in the result and the script goes on without them; a ScriptWriteError ends
 * the run. The sink passed in is not flushed here, so the caller does that after success.
 */
#include "objects/tables/ftable_script_sql.h"

#include "core/qvsub_file.h"
#include "core/qvsub_sqlvalue.h"
#include "core/qvsub_text.h"
#include "objects/common/findex_build.h"
#include "objects/common/findex_load.h"
#include "objects/tables/fconst_load.h"
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_build_names.h"
#include "objects/tables/ftable_load.h"
#include "platform/db/dbquery.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A line of a list goes on to a new line once it is longer than this.
constexpr qsizetype kInsertLineWidth = 70;
// Records written between two polls of the cancel service.
constexpr qint64 kRowsPerPoll = 64;

// One file-name part of a data file's path: no separator, and never "." or "..", which
// would name the folder itself or the one above it.
QString outputFolder(const ScriptEnv& env)
{
    QString folder = env.script.Path;
    // Without this check an empty path would become "/" in the next step, and the data files would
    // go to the root of the file system.
    if (folder.trimmed().isEmpty())
        throw ScriptWriteError(u"データファイルの出力先フォルダが指定されていません。"_s);
    // tableDataFile appends folder names straight to the result, so it has to end with a slash.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Identity is told from the column's default text, where the loaded table keeps "IDENTITY(seed,
// increment)". The answer decides whether the rows are wrapped in SET IDENTITY_INSERT and whether
// the INSERT statements carry a column list.
bool identityTable(const TableDef& table)
{
    for (const TableColumn& c : table.columns)
        if (!c.name.isEmpty() && c.defaultValue.toUpper().contains(u"IDENTITY("_s))
            return true;
    return false;
}

// Columns the server fills itself and refuses a value for: computed columns, GENERATED
// ALWAYS columns (periods, also of a table that is no longer versioned, and a ledger's), and
// the ids of a graph table's nodes and edges.
QStringList serverFilledColumns(const TableDef& table)
{
    // Only this graph type is left out. Columns with another non-zero graph type stay in the
    // INSERT statements unless one of the other two tests catches them.
    constexpr int kGraphIdComputed = 2;
    QStringList names;
    for (const TableColumn& c : table.columns) {
        const ColumnProperties& p = c.properties;
        if (p.computed || p.generatedAlways != 0 || p.graphType == kGraphIdComputed)
            names << c.name;
    }
    // Type 2 is a system-versioned table. Its period columns may already be in the list through
    // generatedAlways; a name listed twice does no harm, as the list is only searched.
    if (table.temporal.type == 2) {
        if (!table.temporal.startColumn.isEmpty())
            names << table.temporal.startColumn;
        if (!table.temporal.endColumn.isEmpty())
            names << table.temporal.endColumn;
    }
    return names;
}

// The "use" block of the data part: off Azure, with the script option Database 0, or 1 when
// the table's database is not the connection's.
QString dataUseBlock(const ScriptEnv& env, const QString& database)
{
    // Example: with option 1, a table in Sales and a connection on Sales give no block, while a
    // connection on master gives one. Option 0 writes it in both cases, any other value in
    // neither.
    if (env.server.azure || database.trimmed().isEmpty())
        return {};
    const int option = env.script.Database;
    if (option != 0 && !(option == 1 && database.trimmed() != env.database.trimmed()))
        return {};
    return env.Use(database) + u"go\r\n"_s;
}

// The open data file of one table and the sink over it.
class DataFileWriter {
public:
    // Opens the target so that a failure shows before any row is written. Both kinds of file end
    // up in m_device and the sink is laid over it, so the device must be open before the sink is
    // made.
    DataFileWriter(const TableDataFile& target, int encoding)
    {
        // mkpath also succeeds when the folder is already there, so false means that it really
        // could not be created.
        if (!QDir().mkpath(target.folder))
            throw ScriptWriteError(u"フォルダを作成できません: %1"_s.arg(QDir::toNativeSeparators(target.folder)));
        if (target.append) {
            // A shared file is extended in place, since several tables write to it in turn. Rows
            // written before a failure therefore stay in it.
            auto file = std::make_unique<QFile>(target.path);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
                fail(*file);
            m_device = std::move(file);
        } else {
            // Written beside the old file and renamed over it at the end, so a failure keeps it.
            auto file = std::make_unique<QSaveFile>(target.path);
            if (!file->open(QIODevice::WriteOnly))
                fail(*file);
            // Kept as a second, typed pointer because commit() is not part of QIODevice. Whether
            // it is null also tells close() which kind of file is open.
            m_saveFile = file.get();
            m_device = std::move(file);
        }
        m_sink = ScriptSink(ScriptStream{m_device.get(), false}, encoding);
        m_sink.passThrough();
    }

    ScriptSink& sink() { return m_sink; }

    // Has to be called after the last write. If an exception skips it, the QSaveFile is destroyed
    // without a commit and the old file stays as it was.
    void close()
    {
        // The sink may still hold text, which must reach the device before the file is committed
        // or closed.
        m_sink.flush();
        if (m_saveFile) {
            if (!m_saveFile->commit())
                fail(*m_saveFile);
        } else {
            // The cast holds because the constructor stores a QFile whenever it leaves m_saveFile
            // null. flush() is tested first since close() returns no result, and a full disk would
            // otherwise go unnoticed.
            auto* file = static_cast<QFile*>(m_device.get());
            if (!file->flush())
                fail(*file);
            file->close();
        }
    }

private:
    [[noreturn]] static void fail(const QFileDevice& file)
    {
        throw ScriptWriteError(
            u"ファイルに書き込めません: %1\r\n%2"_s.arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }

    // Declared before the sink that writes to it, so that it is destroyed after the sink.
    std::unique_ptr<QIODevice> m_device;
    // Not an owner: it points at the object held by m_device, or is null when appending.
    QSaveFile* m_saveFile = nullptr;
    ScriptSink m_sink;
};

// Runs the table's SELECT and turns its rows into INSERT statements, either in the caller's sink
// or in a data file. The file is closed here on success; the caller's sink is left open for the
// indexes that follow.
void writeTableData(Connection& db, const TableDef& table, const TableCopy& copy, const ScriptEnv& env,
                    ScriptSink& sink, ScriptWriteResult& result)
{
    const bool identity = identityTable(table);
    const QStringList leftOut = serverFilledColumns(table);
    const std::optional<TableDataFile> file = tableDataFile(env, table.database, table.schema, table.name);

    Query q(&db);
    const CatalogQuery data = tableDataQuery(env, table.database, table.schema, table.name);
    q.setParamCreation(false);
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setQueryId(data.id);
    q.setSQL(data.sql);
    q.open();
    // Taken right after opening, before the insert loop moves the cursor to the end. The early
    // return below comes before any folder or file is touched, so an existing data file of a table
    // that is now empty keeps its content.
    const bool rows = !q.eof();
    // A table without rows opens no data file.
    if (file && !rows)
        return;

    std::optional<DataFileWriter> dataFile;
    if (file)
        dataFile.emplace(*file, env.option.Encoding);
    else
        sink.passThrough();
    // From here on the code does not need to know where the text goes.
    ScriptSink& out = dataFile ? dataFile->sink() : sink;

    // Written even when the table has no rows, provided the text goes to the caller's sink.
    out.write(dataUseBlock(env, table.database));
    if (rows) {
        // For a copy the statements name the new schema and table, although the rows were read
        // from the old one.
        const TableNames target(env, table.database, copy.active() ? copy.schema : table.schema,
                                copy.active() ? copy.table : table.name);
        // The server refuses explicit identity values unless this is ON, and then demands a column
        // list, which is why insertLayout receives the same flag.
        if (identity)
            out.write(u"SET IDENTITY_INSERT "_s + target.prefixed + u" ON\r\ngo\r\n"_s);
        const InsertLayout layout = insertLayout(q, target.prefixed, leftOut, identity, env);
        // A cancel makes this return early instead of throwing. The OFF statement and the closing
        // of the file still follow, so the rows written so far form a complete script; a session
        // can have IDENTITY_INSERT on for one table only, and a missing OFF would block the next
        // one.
        const InsertRowsWritten written = WriteInsertStatements(q, layout, out, env);
        result.interrupted = written.interrupted;
        if (identity)
            out.write(u"SET IDENTITY_INSERT "_s + target.prefixed + u" OFF\r\ngo\r\n"_s);
    }
    q.close();
    if (dataFile)
        dataFile->close();
}

// The server gives the index behind a primary or unique key the constraint's name. True therefore
// means that the index comes with its constraint, and a separate CREATE INDEX would clash with it.
bool keyConstraintIndex(Connection& db, const ScriptEnv& env, const TableDef& table, const QString& index)
{
    const CatalogQuery query = keyConstraintIndexQuery(env, table.database, table.schema, table.name, index);
    Query q(&db);
    q.setParamCreation(false);
    q.setQueryId(query.id);
    q.setSQL(query.sql);
    q.open();
    return !q.isEmpty();
}

void writeTableIndexes(Connection& db, const TableDef& table, const TableCopy& copy, const ScriptEnv& env,
                       ScriptSink& sink, ScriptWriteResult& result)
{
    for (const ConstraintNode& node : table.nodes.value(kIndexGroup).children) {
        if (node.image != 46)
            continue;
        // The try block covers a single index, so one that cannot be read is noted and the loop
        // goes on with the next.
        try {
            if (keyConstraintIndex(db, env, table, node.name))
                continue;
            std::optional<IndexDef> def = loadIndex(db, env.server, {table.database, node.schema, node.name, table.name});
            if (!def) {
                // skipped and skippedReasons are parallel lists: an entry in one needs its entry
                // in the other, at the same position.
                result.skipped << node.name;
                result.skippedReasons << u"インデックスが見つかりません。"_s;
                continue;
            }
            // The rows went into the copy: so do its indexes.
            if (copy.active()) {
                // Schema, owner and table change together, or the statement would point partly at
                // the original. The index keeps its loaded name unless renames has an entry for
                // it.
                def->schema = copy.schema;
                def->tableOwner = copy.schema;
                def->table = copy.table;
                def->name = copy.renames.value(node.name, def->name);
            }
            WriteScriptItems(sink, indexCreateScript(*def, env, true), env);
        } catch (const ScriptWriteError&) {
            throw;   // the stream itself failed: nothing further can be written
        } catch (const DbError& e) {
            result.skipped << node.name;
            result.skippedReasons << e.message();
        } catch (const std::exception& e) {
            result.skipped << node.name;
            result.skippedReasons << QString::fromUtf8(e.what());
        }
    }
}

// What the table's own reads could not give (its key when sp_pkeys fails), each with the
// server's text on one line.
QStringList unreadParts(const TableDef& table)
{
    // The caller puts each text behind "-- ". OneLine is what keeps a server message of several
    // lines inside that comment; its second line would otherwise stand in the script as a
    // statement.
    QStringList parts;
    for (const QString& text : table.unread)
        parts << u"定義の一部を読み込めませんでした: "_s + OneLine(text.trimmed());
    return parts;
}

} // namespace

// SELECT * fixes the field order that insertLayout refers to by number, so the layout has to be
// built from the result of this same query.
CatalogQuery tableDataQuery(const ScriptEnv& env, const QString& database, const QString& schema,
                            const QString& table)
{
    return {u"table.data"_s, env.Use(database) + u" SELECT * FROM "_s + env.BracketRawName(schema, true) + u'.' +
                                 env.BracketRawName(table, true)};
}

// The caller only asks whether a row comes back; the selected name itself is not used. Both forms
// apply the same conditions and differ in the view they start from.
CatalogQuery keyConstraintIndexQuery(const ScriptEnv& env, const QString& database, const QString& schema,
                                     const QString& table, const QString& index)
{
    const QString parent = ObjectNameLiteral({schema, table});
    // The N prefix makes it a Unicode literal, so index names outside the database's code page
    // still match.
    const QString name = u"N"_s + QuoteSQLString(index);
    if (env.server.azure) {
        return {u"table.keyIndex"_s,
                env.Use(database) + u" select object_name(a.parent_object_id) from sys.key_constraints a"
                                    u" left outer join sysobjects b"
                                    u" on a.object_id = b.id"
                                    u" where b.xtype in (N'PK', N'UQ')"
                                    u" and b.parent_obj = object_id("_s +
                    parent + u")"
                             u" and b.name = "_s +
                    name};
    }
    return {u"table.keyIndex"_s, env.Use(database) + u" select object_name(a.id) from sysconstraints a"
                                                     u" left outer join sysobjects b"
                                                     u" on a.constid = b.id"
                                                     u" where b.xtype in (N'PK', N'UQ')"
                                                     u" and b.parent_obj = object_id("_s +
                                     parent + u")"
                                              u" and b.name = "_s +
                                     name};
}

// No value means that the rows belong in the main script: with OneScript set, or with an
// InsertMode other than 1 and 2. Mode 1 gives each table a file that is replaced, mode 2 a shared
// file that is appended to.
std::optional<TableDataFile> tableDataFile(const ScriptEnv& env, const QString& database, const QString& schema,
                                           const QString& table)
{
    if (env.script.OneScript || (env.script.InsertMode != 1 && env.script.InsertMode != 2))
        return std::nullopt;
    const QString root = outputFolder(env);
    const QString d = FileNamePart(database);
    const QString s = FileNamePart(schema);
    // Example for mode 1 with root out/, database Sales, schema dbo and table Orders:
    // out/Sales/dbo/DATA/Orders.SQL when databases come first, otherwise
    // out/DATA/Sales/dbo/Orders.SQL.
    const bool databasesFirst = env.option.TreeSort == 0;
    TableDataFile file;
    if (env.script.InsertMode == 1) {
        file.folder = databasesFirst ? root + d + u'/' + s + u"/DATA"_s : root + u"DATA/"_s + d + u'/' + s;
        file.path = FitFileName(file.folder + u'/' + FileNamePart(table) + u".SQL"_s);
        return file;
    }
    file.append = true;
    if (!env.script.Dir)
        file.folder = root;
    else if (databasesFirst)
        file.folder = root + d + u'/' + s;
    else
        file.folder = root + u"TABLE"_s;
    // The root already ends with a slash and the two composed folders do not. The results are
    // out/_DATA.SQL, out/Sales/dbo/_DATA.SQL or out/TABLE/_DATA.SQL.
    if (!file.folder.endsWith(u'/'))
        file.folder += u'/';
    file.path = file.folder + u"_DATA.SQL"_s;
    return file;
}

// fields and types run in parallel: entry k of both describes the k-th value written. columns is
// either empty or just as long.
InsertLayout insertLayout(const DataSet& ds, const QString& target, const QStringList& leftOut, bool identity,
                          const ScriptEnv& env)
{
    InsertLayout layout;
    layout.target = target;
    bool skipped = false;
    QStringList names;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const FieldDef& def = ds.field(i).def();
        // The server generates rowversion values itself, so such a column is left out like the
        // names in leftOut. For the fields id, total and qty with total computed, the layout keeps
        // fields 0 and 2.
        if (IsRowVersionColumn(def) || leftOut.contains(def.name, Qt::CaseInsensitive)) {
            skipped = true;
            continue;
        }
        layout.fields << i;
        layout.types.push_back(def.type);
        names << env.BracketRawName(def.name, true);
    }
    // Without a column list the values must match the table's columns one to one, which fails as
    // soon as one was skipped. Identity inserts need the list in any case.
    if (identity || skipped)
        layout.columns = names;
    return layout;
}

// Appends to out without clearing it, so the caller decides whether statements pile up.
void AppendInsertStatement(QString& out, const InsertLayout& layout, const DataSet& ds, int row)
{
    out += u"INSERT INTO "_s;
    out += layout.target;
    out += u"\r\n"_s;
    // Reached when every column is filled by the server. An empty VALUES list is no valid SQL, and
    // DEFAULT VALUES still creates the row.
    if (layout.fields.isEmpty()) {
        out += u" DEFAULT VALUES\r\ngo\r\n"_s;
        return;
    }
    const qsizetype count = layout.fields.size();
    // An offset into out, which may hold earlier text; the difference to the current size is the
    // length of the line being written.
    qsizetype lineStart = out.size();
    if (!layout.columns.isEmpty()) {
        out += u" ("_s;
        for (qsizetype k = 0; k < count; ++k) {
            out += layout.columns[k];
            if (k + 1 < count) {
                out += u',';
                // Tested after the comma, so a line breaks only between two names and can run past
                // 70 characters by the length of the last one.
                if (out.size() - lineStart > kInsertLineWidth) {
                    out += u"\r\n"_s;
                    lineStart = out.size();
                }
            }
        }
        out += u")\r\n"_s;
        lineStart = out.size();
    }
    out += u" VALUES("_s;
    for (qsizetype k = 0; k < count; ++k) {
        // k counts the values written, field is the column's number in the data set. The two drift
        // apart once a column has been skipped.
        const int field = layout.fields[k];
        AppendSQLValueLiteral(out, layout.types[size_t(k)], ds.cellText(row, field), ds.cellIsNull(row, field));
        if (k + 1 < count)
            out += u',';
        if (out.size() - lineStart > kInsertLineWidth) {
            out += u"\r\n"_s;
            lineStart = out.size();
        }
    }
    out += u")\r\ngo\r\n"_s;
}

InsertRowsWritten WriteInsertStatements(DataSet& ds, const InsertLayout& layout, ScriptSink& sink,
                                        const ScriptEnv& env)
{
    InsertRowsWritten written;
    QString block;
    for (; !ds.eof(); ds.next()) {
        // Polls before rows 65, 129 and so on, never before the first one. On a cancel the current
        // row has not been written, and rows counts just those that were.
        if (written.rows % kRowsPerPoll == 0 && written.rows > 0 && env.cancelRequested()) {
            written.interrupted = true;
            break;
        }
        // AppendInsertStatement only adds text; without this each write would repeat the
        // statements before it.
        block.clear();
        AppendInsertStatement(block, layout, ds, ds.currentRow());
        sink.write(block);
        ++written.rows;
    }
    return written;
}

// missing() is returned for a blank name or a table that loadTable does not find, and in both
// cases nothing has been written to the sink.
ScriptWriteResult writeTableScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                   ScriptSink& sink)
{
    if (request.name.trimmed().isEmpty())
        return ScriptWriteResult::missing();
    TableDef table;
    if (loadTable(db, env, request.database, request.schema, request.name, table) == TableLoadStatus::NotFound)
        return ScriptWriteResult::missing();
    // A drop script stands alone: the options for rows and indexes have no effect on it.
    if (env.script.Drop) {
        WriteScriptItems(sink, tableDropScript(table, env), env);
        return ScriptWriteResult::written();
    }
    const TableCopy copy{request.newSchema, request.newName, request.renames};
    QStringList leftOut;
    {
        // The block ends the lifetime of the lookups and constraint writers before the rows are
        // read over the same connection. leftOut is declared outside because the result needs it
        // later.
        SessionTableLookups lookups(db, env.server, request.database);
        ConstraintStorageScriptWriter constraints(db, env, copy.renames);
        // Passed on in place of the plain constraint writer, so that constraints which could not
        // be described are collected while the script is built.
        NotingConstraintWriter noting(constraints);
        const QStringList unread = unreadParts(table);
        // The table as the window's source shows it: a constraint the server would not describe
        // is a comment line in its place, a part of the table's own read one at the top. The
        // result names them, so that no caller takes the script for the whole table.
        QStringList script;
        for (const QString& part : unread)
            script << u"-- "_s + part;
        script << tableCreateScript(table, table, env, lookups, noting, false, copy);
        WriteScriptItems(sink, script, env);
        // Read only after tableCreateScript has run, since that call is what fills the list.
        leftOut = unread + noting.leftOut();
    }
    ScriptWriteResult result = ScriptWriteResult::written();
    result.leftOut = leftOut;
    // Rows come after the CREATE statement that they depend on and before the indexes, and all
    // three go to the same sink unless the rows have a data file.
    if (env.script.Insert)
        writeTableData(db, table, copy, env, sink, result);
    if (env.script.Index)
        writeTableIndexes(db, table, copy, env, sink, result);
    return result;
}

// Has to run before a table script is asked for through ScriptWriters(), which otherwise has no
// entry from this function under 45.
void InstallTableScriptWriter()
{
    ScriptWriters().add(45, writeTableScript);
}
