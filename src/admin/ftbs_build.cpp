/*
 * Turns one filegroup or file definition into lists of script lines, with kGoItem closing the
 * batches; nothing here executes them. A TbsDef comes either from the window's grid or, for the
 * two script writers at the end, from the catalog through loadedTbsDef. The builders read it
 * together with the ScriptEnv and keep no state between calls. Rows pass through small clause
 * helpers whose pieces end in ", ", so optional ones can be left out. A filegroup taken from the
 * grid carries one empty row at its end, and the alter and delete builders count on it.
 */
#include "admin/ftbs_build.h"

#include "admin/admin_model.h"
#include "admin/ftbs_load.h"
#include "core/qvsub_text.h"
#include "core/qvsub_text_raw.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The server takes a maximum up to this many megabytes; a larger one is left to the server's
// own limit rather than sent and refused.
constexpr double kTbsMaxSizeLimitMB = 2097152;

// A typed name goes through BracketName and a catalog name through BracketRawName. boxName keeps
// the same split, so def.typed has to tell truthfully where the text came from.
QString dbName(const TbsDef& def, const ScriptEnv& env)
{
    return def.typed ? env.BracketName(def.database) : env.BracketRawName(def.database);
}

QString boxName(const TbsDef& def, const ScriptEnv& env, bool force = false)
{
    return def.typed ? env.BracketName(def.name, force) : env.BracketRawName(def.name, force);
}

bool isUnlimited(const QString& cell)
{
    return cell.trimmed().compare(QString::fromUtf16(kTbsUnlimited), Qt::CaseInsensitive) == 0;
}

bool isPercent(const TbsFileRow& row)
{
    return row.growthUnit.trimmed() == u"%"_s;
}

// Cells hold megabytes and the clauses are written in KB: a cell of 10 becomes 10240, and the
// caller appends the unit.
QString kb(const QString& cell)
{
    return MBCellToKBText(cell, NumberRead::Lenient);
}

// A percentage is written as it stands, so 10 with unit % gives "FILEGROWTH = 10%"; with another
// unit the cell counts as megabytes. No separator is appended, which lets modifyClauses end on
// this piece while fileClauses adds its own.
QString growthClause(const TbsFileRow& row)
{
    if (isPercent(row))
        return u"FILEGROWTH = "_s + NumberText(CellNumber(row.growth, NumberRead::Lenient)) + u'%';
    return u"FILEGROWTH = "_s + kb(row.growth) + u"KB"_s;
}

// The pieces after NAME of an ADD FILE clause, each ending with ", ".
QString fileClauses(const TbsFileRow& row)
{
    QString text = u"FILENAME = "_s + NameLiteral(row.path) + u", "_s;
    if (!row.size.trimmed().isEmpty())
        text += u"SIZE = "_s + kb(row.size) + u"KB, "_s;
    // An empty cell leaves its clause out and the server's default applies. UNLIMITED is left out
    // too, as kb() is meant for numbers.
    if (!row.max.trimmed().isEmpty() && !isUnlimited(row.max))
        text += u"MAXSIZE = "_s + kb(row.max) + u"KB, "_s;
    if (!row.growth.trimmed().isEmpty())
        text += growthClause(row) + u", "_s;
    return text;
}

// The text must end in ", ". Both callers meet this because their text holds at least the NAME and
// FILENAME pieces, each with its separator.
QString withoutLastSeparator(QString text)
{
    text.chop(2);
    return text;
}

bool isFileType(const TbsFileRow& row, const char16_t* type)
{
    return row.type.trimmed() == QString::fromUtf16(type);
}

// A maximum MODIFY FILE may carry: a whole number of megabytes from 1 below the server's limit.
bool modifiableMax(const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return false;
    // 1 and 2097151 pass; 0, 0.5 and 2097152 do not. A refused maximum only drops the MAXSIZE
    // piece, and the rest of the MODIFY FILE is still written.
    const double value = CellNumber(cell, NumberRead::Lenient);
    return value > 0 && value < kTbsMaxSizeLimitMB && std::floor(value) == value;
}

// A file loaded at 10 MB and edited to size 8, maximum 100 and growth 5 MB gives NAME, "MAXSIZE =
// 102400KB" and "FILEGROWTH = 5120KB", without SIZE. Growth is written whichever cell changed; as
// the last piece it needs no separator cut off.
QString modifyClauses(const TbsFileRow& loaded, const TbsFileRow& edited, const QString& name)
{
    QString text = u"NAME = "_s + NameLiteral(name) + u", "_s;
    if (CellNumber(edited.size, NumberRead::Lenient) > CellNumber(loaded.size, NumberRead::Lenient))
        text += u"SIZE = "_s + kb(edited.size) + u"KB, "_s;
    if (isUnlimited(edited.max))
        text += u"MAXSIZE = UNLIMITED, "_s;
    else if (modifiableMax(edited.max))
        text += u"MAXSIZE = "_s + kb(edited.max) + u"KB, "_s;
    return text + growthClause(edited);
}

// Compares cell text, not numbers: 10 against 10.0 counts as a change, and modifyClauses then
// decides what is written. A changed name or path alone does not count.
bool sizesChanged(const TbsFileRow& loaded, const TbsFileRow& edited)
{
    return loaded.size != edited.size || loaded.growth != edited.growth || loaded.growthUnit != edited.growthUnit ||
           loaded.max != edited.max;
}

} // namespace

QStringList tbsCreateScript(const TbsDef& def, const ScriptEnv& env)
{
    const QString db = dbName(def, env);
    const bool group = def.kind == TbsKind::FileGroup;
    QStringList lines;
    // The filegroup gets its own batch first, because the ADD FILE batches after it name it as
    // their target.
    if (group)
        lines << u"ALTER DATABASE "_s + db << u"  ADD FILEGROUP "_s + boxName(def, env) << kGoItem;
    for (const TbsFileRow& row : def.rows) {
        if (group && row.name.trimmed().isEmpty())
            continue;
        lines << u"ALTER DATABASE "_s + db;
        const QString clause =
            withoutLastSeparator(u" NAME = "_s + NameLiteral(group ? row.name : def.name) + u", "_s + fileClauses(row));
        // A log file belongs to no filegroup, so its clause has no TO FILEGROUP line.
        if (!group && isFileType(row, kTbsLogType)) {
            lines << u"  ADD LOG FILE ("_s + clause + u')';
        } else if (group || isFileType(row, kTbsDataType)) {
            // The filegroup is an identifier whatever it holds: always in brackets, "]" doubled.
            const QString target = group ? boxName(def, env, true) : env.BracketName(row.fileGroup, true);
            lines << u"  ADD FILE ("_s + clause + u')' << u"   TO FILEGROUP "_s + target;
        }
        lines << kGoItem;
    }
    return lines;
}

QStringList tbsAlterScript(const TbsDef& loaded, const TbsDef& edited, const ScriptEnv& env)
{
    if (loaded.rows == edited.rows)
        return {};
    const QString db = dbName(edited, env);
    const bool group = edited.kind == TbsKind::FileGroup;
    // With two files loaded, loaded.rows has three entries, the last being the empty row, so index
    // 2 is the first that can hold a new file. Once the user types there and the grid grows to
    // four rows, index 2 is added and the empty index 3 is skipped for its missing path. For a
    // file the start equals the row count, so nothing is added. The max keeps an empty load from
    // starting at -1.
    const qsizetype firstNew = group ? std::max<qsizetype>(loaded.rows.size() - 1, 0) : edited.rows.size();
    QStringList lines;
    for (qsizetype i = firstNew; i < edited.rows.size(); ++i) {
        const TbsFileRow& row = edited.rows[i];
        if (row.path.trimmed().isEmpty())
            continue;
        lines << u"ALTER DATABASE "_s + db
              << u"  ADD FILE ("_s + withoutLastSeparator(u"NAME = "_s + NameLiteral(row.name) + u", "_s +
                                                          fileClauses(row)) +
                     u')'
              << u"   TO FILEGROUP "_s + boxName(edited, env, true) << kGoItem;
    }
    // A filegroup's files stand above its empty row; a file window's single row is the file.
    const qsizetype existing = group ? std::min(loaded.rows.size() - 1, edited.rows.size()) : edited.rows.size();
    // After an empty filegroup load the bound is -1 and the loop does not run.
    for (qsizetype i = 0; i < existing; ++i) {
        // value() gives a default row where the load has none; indexing would run out of range.
        const TbsFileRow saved = loaded.rows.value(i);
        const TbsFileRow& row = edited.rows[i];
        if (!sizesChanged(saved, row))
            continue;
        // The server still knows a filegroup's file by its loaded name, so saved.name is used even
        // if the name cell was edited.
        lines << u"ALTER DATABASE "_s + db
              << u"MODIFY FILE ("_s + modifyClauses(saved, row, group ? saved.name : edited.name) + u')' << kGoItem;
    }
    return lines;
}

QStringList tbsDropScript(const TbsDef& def, const QStringList& groupFiles, const ScriptEnv& env)
{
    QStringList lines;
    if (!env.server.azure &&
        (env.script.Database == 0 ||
         (env.script.Database == 1 && def.database.trimmed() != env.database.trimmed())))
        lines << env.Use(u"master"_s).trimmed() << kGoItem;
    const QString head = u"ALTER DATABASE "_s + dbName(def, env);
    if (def.kind == TbsKind::File)
        return lines << head + u" REMOVE FILE "_s + boxName(def, env) << kGoItem;
    // Files go before their filegroup, since the server removes a filegroup only once it is empty.
    for (const QString& file : groupFiles)
        if (!file.trimmed().isEmpty())
            lines << head + u" REMOVE FILE "_s + env.BracketRawName(file.trimmed()) << kGoItem;
    return lines << head + u" REMOVE FILEGROUP "_s + boxName(def, env) << kGoItem;
}

QStringList tbsDeleteScript(const TbsDef& loaded, bool dropGroup, const ScriptEnv& env)
{
    // No "go" after the use line: it runs with the first batch.
    QStringList lines{env.Use(u"master"_s).trimmed()};
    const QString head = u"alter database "_s + dbName(loaded, env);
    if (loaded.kind == TbsKind::FileGroup) {
        // Stopping one short leaves out the empty last row: three loaded rows give two REMOVE FILE
        // lines at most.
        for (qsizetype i = 0; i + 1 < loaded.rows.size(); ++i)
            if (!loaded.rows[i].name.trimmed().isEmpty())
                lines << head + u" remove file "_s + env.BracketRawName(loaded.rows[i].name.trimmed()) << kGoItem;
        if (dropGroup)
            lines << head + u" remove filegroup "_s + boxName(loaded, env) << kGoItem;
    } else {
        lines << head + u" remove file "_s + boxName(loaded, env) << kGoItem;
    }
    return lines;
}

// Gives one bare statement without "go", so the caller can put its "use" text in front. Tables and
// views ignore parent; constraints and indexes are reached through it.
std::optional<QString> tbsStoredObjectDrop(int image, const QString& schema, const QString& name,
                                           const QString& parent, const ScriptEnv& env)
{
    const BracketRule rule{env.option.UseLowerName, true};
    const auto quoted = [&rule](const QString& n) { return QuoteIdentifier(n, rule); };
    switch (image) {
    case 45:
        return u"DROP TABLE "_s + quoted(schema) + u'.' + quoted(name);
    case 47:
        return u"DROP VIEW "_s + quoted(schema) + u'.' + quoted(name);
    case 66:
        return u"ALTER TABLE "_s + quoted(schema) + u'.' + quoted(parent) + u" DROP CONSTRAINT "_s +
               env.BracketRawName(name);
    case 46:
        // The server finds an index through its table.
        return u"DROP INDEX "_s + env.BracketRawName(name, true) + u" ON "_s + env.BracketRawName(schema, true) +
               u'.' + env.BracketRawName(parent, true);
    default:
        return std::nullopt;
    }
}

TbsInputCheck tbsCheckInput(const TbsDef& def)
{
    TbsInputCheck check;
    // Records the fault in the shared check and returns that, so hasDataRow keeps what was found
    // up to then. A fault in a box leaves row at -1.
    const auto fault = [&check](const QString& message, TbsInputField field, int row = -1) {
        check.fault = TbsInputFault{message, field, row};
        return check;
    };
    if (def.database.trimmed().isEmpty())
        return fault(u"データベース名を入力して下さい。"_s, TbsInputField::Database);
    if (def.name.trimmed().isEmpty())
        return fault(u"名前を入力して下さい。"_s, TbsInputField::Name);
    const bool group = def.kind == TbsKind::FileGroup;
    for (int i = 0; i < def.rows.size(); ++i) {
        const TbsFileRow& row = def.rows[i];
        if (group && row.blank())
            continue;
        // Set before the cells are tested, so an incomplete row already counts as data.
        check.hasDataRow = true;
        if (group && row.name.trimmed().isEmpty())
            return fault(u"データファイル名を指定して下さい。"_s, TbsInputField::RowName, i);
        if (row.path.trimmed().isEmpty())
            return fault(u"ファイルパスを指定して下さい。"_s, TbsInputField::Path, i);
        if (!group && row.type.trimmed().isEmpty())
            return fault(u"種別を指定して下さい。"_s, TbsInputField::Type, i);
        // Only a data file needs a filegroup; a log file passes with the cell empty.
        if (!group && isFileType(row, kTbsDataType) && row.fileGroup.trimmed().isEmpty())
            return fault(u"ファイルグループを指定して下さい。"_s, TbsInputField::FileGroup, i);
    }
    return check;
}

namespace {

// The object as its window loads it, without the window: the boxes hold the catalog's names.
TbsDef loadedTbsDef(Connection& db, TbsKind kind, const ScriptRequest& request, const ScriptEnv& env)
{
    TbsDef def{kind, request.database, request.name, {}, false};
    const TbsColumns columns = TbsColumnsOf(kind);
    for (const TbsFileRead& read : loadTbsFiles(db, env.server.version, kind, request.database, request.name))
        def.rows << TbsFileRowOf(TbsRowOf(read, columns), columns);
    return def;
}

} // namespace

ScriptWriteResult writeFileGroupScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                       ScriptSink& sink)
{
    // A filegroup without files is still a filegroup: whether it exists is asked apart.
    if (!fileGroupExists(db, request.database, request.name))
        return ScriptWriteResult::missing();
    const TbsDef def = loadedTbsDef(db, TbsKind::FileGroup, request, env);
    QStringList files;
    for (const TbsFileRow& row : def.rows)
        files << row.name;
    WriteScriptItems(sink, env.script.Drop ? tbsDropScript(def, files, env) : tbsCreateScript(def, env), env);
    return ScriptWriteResult::written();
}

ScriptWriteResult writeFileScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                  ScriptSink& sink)
{
    TbsDef def = loadedTbsDef(db, TbsKind::File, request, env);
    // An empty read means the file is unknown, and it must be ruled out before resize(1), which
    // would otherwise make up a default row.
    if (def.rows.isEmpty())
        return ScriptWriteResult::missing();
    // The window shows one file; a name the server repeated would not fit it either.
    def.rows.resize(1);
    // The empty file list is enough here, because tbsDropScript returns for a file before it reads
    // groupFiles.
    WriteScriptItems(sink, env.script.Drop ? tbsDropScript(def, {}, env) : tbsCreateScript(def, env), env);
    return ScriptWriteResult::written();
}
