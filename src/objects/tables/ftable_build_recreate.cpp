// The re-creation decision, its lookups and the script that keeps the rows.
#include "objects/tables/ftable_build_recreate.h"

#include "objects/tables/ftable_build_names.h"

#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dbquery.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- decision ------------------------------------------------------------------------------

namespace {

// The whole type text is compared in upper case, so it must come without a length: "decimal"
// matches, "decimal(18,0)" does not.
bool identityType(const QString& type)
{
    static const QStringList kTypes = {u"BIGINT"_s, u"DECIMAL"_s,  u"INT"_s,
                                       u"NUMERIC"_s, u"SMALLINT"_s, u"TINYINT"_s};
    return kTypes.contains(type.toUpper());
}

} // namespace

// Walks the named rows in grid order and compares each row's loaded position with a running count.
// ALTER is enough only when the loaded columns are all there in their old order and at most one
// new column, without a default, follows them. The first row that breaks this ends the walk with
// true.
bool isRecreate(const TableDef& edited, const TableDef& loaded, const RecreateContext& ctx)
{
    // These cases come before the column comparison, so they ask for a re-creation even when no
    // column differs.
    if (edited.isNew() || loaded.isNew() || ctx.scriptMode || ctx.sourcePage || ctx.storageChanged)
        return true;
    // Leaves before the identity and Azure checks below: a table with an identity column whose
    // columns are untouched is not created again.
    if (edited.columns == loaded.columns)
        return false;
    // Rows without a name are no columns; leaving them in would make a blank row below an
    // added column look like a second added one.
    QList<const TableColumn*> rows;
    for (const TableColumn& c : edited.columns) {
        if (!c.name.trimmed().isEmpty())
            rows << &c;
    }
    bool keyTicked = false;
    // Counts the rows expected to sit at their loaded position. It is raised before the
    // comparison, so the first row is compared with 1.
    int inPlace = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TableColumn& c = *rows[i];
        keyTicked = keyTicked || c.primary;
        // Any change of a table with an identity column: ALTER cannot keep an identity.
        const TableColumn* before = loadedColumn(loaded, c);
        // The loaded default is looked at as well, so that taking the identity away in the grid is
        // noticed: the edited cell is empty then, but the loaded one still holds the clause.
        if (identityType(c.type) && (c.defaultValue.toUpper().contains(u"IDENTITY"_s) ||
                                     (before && before->defaultValue.toUpper().contains(u"IDENTITY"_s))))
            return true;
        const bool added = c.position == 0;
        if (!added || !c.defaultValue.isEmpty()) {
            ++inPlace;
            // With three loaded columns and the second deleted, the rows carry positions 1 and 3;
            // the second row finds inPlace at 2 and 3 differs. An added row has position 0, which
            // never equals a count of 1 or more, so one with a default always ends here.
            if (c.position != inPlace)
                return true;   // moved, inserted above a loaded column, or added with a default
        } else if (i != rows.size() - 1) {
            return true;   // ALTER adds one column, at the end
        }
    }
    // Catches deletions at the end, which leave no gap for the loop to find: positions 1 and 2 of
    // three loaded columns pass it with inPlace at 2.
    if (inPlace < loaded.columns.size())
        return true;   // a loaded column was deleted
    // On Azure a table also goes through the re-creation when its loaded key is blank or when no
    // named row is ticked as key. keyTicked is complete here, since the loop has run over all the
    // rows.
    if (ctx.azure && (loaded.primary.join(QString()).trimmed().isEmpty() || !keyTicked))
        return true;
    return false;
}

// ---- lookups -------------------------------------------------------------------------------

namespace {

QString objectIdOfParameters()
{
    // For queries opened with the schema and the table as parameters, in that order.
    return u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
}

QString objectIdOfLiteral(const QString& schema, const QString& table)
{
    // The names are part of the text here, so the queries built on it are opened with an empty
    // parameter list.
    return u"object_id("_s + ObjectNameLiteral({schema, table}) + u')';
}

} // namespace

CatalogQuery temporalTypeQuery()
{
    return {u"table.temporalType"_s, u"select temporal_type from sys.tables where object_id = "_s + objectIdOfParameters()};
}

// Both forms return the constraint names as their single column and use the same three parameters,
// so periodDefaults can open either with one call. Only the catalog views differ.
CatalogQuery periodDefaultsQuery(const ServerKind& server)
{
    if (server.azure) {
        return {u"table.periodDefaults"_s,
                u"select a.name from sys.default_constraints a inner join syscolumns b on a.parent_object_id = b.id "
                u"and parent_column_id = b.colid where a.parent_object_id = object_id(:TABLE) and (b.name = :ST_COL "
                u"or b.name = :ED_COL)"_s};
    }
    return {u"table.periodDefaults"_s,
            u"select object_name(a.constid) from sysconstraints a inner join syscolumns b on a.colid = b.colid and "
            u"a.id = b.id inner join sysobjects c on a.constid = c.id and c.xtype = 'D' where a.id = "
            u"object_id(:TABLE) and (b.name = :ST_COL or b.name = :ED_COL)"_s};
}

// Returns one row for each entry in sys.indexes. Type 1 is a clustered index, and a table without
// one shows type 0 for its heap.
CatalogQuery clusteredFlagQuery(const QString& schema, const QString& table)
{
    return {u"table.clusteredFlag"_s,
            u"select type from sys.indexes where object_id = "_s + objectIdOfLiteral(schema, table)};
}

// The order by colid is essential: writeRestore pairs the names with the grid rows by their place
// in this list.
CatalogQuery serverColumnsQuery()
{
    return {u"table.serverColumns"_s,
            u" select name, colid from syscolumns where id = "_s + objectIdOfParameters() + u" ORDER BY colid"_s};
}

// copyColumns reads the result by column number, so a change to the select list has to be made
// there too. The outer joins keep the columns that have no identity, no default or no character
// length.
CatalogQuery copyColumnsQuery(const QString& schema, const QString& table)
{
    return {u"table.copyColumns"_s,
            u"select a.name, type_name(a.system_type_id), d.CHARACTER_MAXIMUM_LENGTH, a.precision, a.scale, "
            u"a.is_nullable, a.is_identity, b.seed_value, b.increment_value, c.definition from sys.columns a left "
            u"outer join sys.identity_columns b on a.object_id = b.object_id and a.column_id = b.column_id left outer "
            u"join sys.default_constraints c on a.object_id = c.parent_object_id and a.column_id = c.parent_column_id "
            u"left outer join INFORMATION_SCHEMA.COLUMNS d on a.object_id = object_id(quotename(d.TABLE_SCHEMA) + "
            u"N'.' + quotename(d.TABLE_NAME)) and a.column_id = d.ORDINAL_POSITION where a.object_id = "_s +
                objectIdOfLiteral(schema, table) + u"order by a.column_id"_s};
}

CatalogQuery clusteredColumnsQuery(const QString& schema, const QString& table)
{
    return {u"table.clusteredColumns"_s,
            u"select c.name, b.is_included_column from sys.indexes a inner join sys.index_columns b on a.object_id = "
            u"b.object_id and a.index_id = b.index_id inner join sys.columns c on a.object_id = c.object_id and "
            u"b.column_id = c.column_id where a.type = 1 and a.object_id = "_s +
                objectIdOfLiteral(schema, table) + u" order by c.column_id"_s};
}

// The sys.columns view came with version 9, so older servers are asked through syscolumns. Both
// forms return only the names, in column order.
CatalogQuery computedColumnsQuery(const ServerKind& server)
{
    if (server.version < 9) {
        return {u"table.computedColumns"_s, u"select name from syscolumns where id = "_s + objectIdOfParameters() +
                                                u" and iscomputed = 1 order by colid"_s};
    }
    return {u"table.computedColumns"_s, u"select name from sys.columns where object_id = "_s +
                                            objectIdOfParameters() + u" and is_computed = 1 order by column_id"_s};
}

int SessionRecreateLookups::temporalType(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, temporalTypeQuery(), {schema, table}, m_database);
    return q.isEmpty() ? 0 : CatalogCell(q, 0, 0).toInt();
}

QStringList SessionRecreateLookups::periodDefaults(const QString& schema, const QString& table, const QString& start,
                                                   const QString& end)
{
    Query q(&m_db);
    // object_id takes the whole name as one string, so both parts are bracketed here before they
    // are bound as :TABLE.
    const QString qualified = BracketIdentifier(schema, {true, true}) + u'.' + BracketIdentifier(table, {true, true});
    OpenCatalogQuery(q, periodDefaultsQuery(m_server), {qualified, start, end}, m_database);
    return CatalogColumn(q);
}

bool SessionRecreateLookups::hasClusteredIndex(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, clusteredFlagQuery(schema, table), {}, m_database);
    // A table can have several indexes, so the rows are searched for the clustered one; no rows at
    // all means false.
    for (const QString& type : CatalogColumn(q)) {
        if (type.trimmed() == u"1"_s)
            return true;
    }
    return false;
}

QStringList SessionRecreateLookups::serverColumns(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, serverColumnsQuery(), {schema, table}, m_database);
    return CatalogColumn(q);
}

QList<RecreateLookups::CopyColumn> SessionRecreateLookups::copyColumns(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, copyColumnsQuery(schema, table), {}, m_database);
    QList<CopyColumn> out;
    // The cell numbers follow the select list of copyColumnsQuery.
    for (int r = 0; r < q.recordCount(); ++r) {
        CopyColumn c;
        c.name = CatalogCell(q, r, 0);
        c.type = CatalogCell(q, r, 1);
        c.maxLength = CatalogCell(q, r, 2);
        c.precision = CatalogCell(q, r, 3);
        c.scale = CatalogCell(q, r, 4);
        c.nullable = catalogBit(CatalogCell(q, r, 5));
        c.identity = catalogBit(CatalogCell(q, r, 6));
        // toLongLong gives 0 for text that is no number. Seed and increment matter only when
        // identity is set, so columns without one are not affected.
        c.seed = CatalogCell(q, r, 7).toLongLong();
        c.increment = CatalogCell(q, r, 8).toLongLong();
        c.definition = CatalogCell(q, r, 9);
        out << c;
    }
    return out;
}

QList<RecreateLookups::IndexColumn> SessionRecreateLookups::clusteredColumns(const QString& schema,
                                                                             const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, clusteredColumnsQuery(schema, table), {}, m_database);
    QList<IndexColumn> out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << IndexColumn{CatalogCell(q, r, 0), catalogBit(CatalogCell(q, r, 1))};
    return out;
}

QStringList SessionRecreateLookups::computedColumns(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, computedColumnsQuery(m_server), {schema, table}, m_database);
    return CatalogColumn(q);
}

// ---- re-creation script --------------------------------------------------------------------

namespace {

// TABLOCKX locks out other sessions from the table and HOLDLOCK keeps the lock until the
// transaction ends. Without it, rows could be changed between the copy and the drop and would be
// lost.
const QString kLockHint = u" WITH (TABLOCKX, HOLDLOCK)"_s;

// Rebuilds a column's definition from the catalog values alone, for the copy on Azure. The catalog
// keeps type name, length and precision apart, so each family of types gets its own suffix:
// decimal with 10 and 2 becomes "decimal(10,2)", nvarchar with -1 becomes "nvarchar(max)". Types
// not listed are written bare.
QString copyColumnClause(const ScriptEnv& env, const RecreateLookups::CopyColumn& c)
{
    const QString name = env.BracketRawName(c.name);
    // A name shorter than 31 characters is padded to 31, which leaves at least one blank before
    // the type. A longer one is not cut, so it needs a blank of its own.
    QString out = u"    "_s + (name.size() < 31 ? name.leftJustified(31) : name + u' ') + c.type;
    const QString type = c.type.toUpper();
    if (type == u"CHAR"_s || type == u"NCHAR"_s || type == u"BINARY"_s)
        out += u'(' + c.maxLength + u')';
    else if (type == u"VARCHAR"_s || type == u"NVARCHAR"_s || type == u"VARBINARY"_s)
        out += c.maxLength.trimmed() == u"-1"_s ? u"(max)"_s : u'(' + c.maxLength + u')';
    else if (type == u"NUMERIC"_s || type == u"DECIMAL"_s)
        out += u'(' + c.precision + u',' + c.scale + u')';
    else if (type == u"FLOAT"_s)
        out += u'(' + c.precision + u')';
    out += c.nullable ? u" NULL"_s : u" NOT NULL"_s;
    if (c.identity)
        out += u" IDENTITY(%1, %2)"_s.arg(c.seed).arg(c.increment);
    // The catalog's default text is used as it stands; chkNPrefixForDef decides whether an N goes
    // in front of it.
    if (!c.definition.isEmpty())
        out += (chkNPrefixForDef(c.definition, c.type) ? u" DEFAULT "_s : u" DEFAULT N"_s) + c.definition;
    return out;
}

// On Azure SQL Database SELECT INTO needs no clustered index but the copy's rows are inserted
// into a table that has one, so the copy is created as the table is and filled by INSERT.
void writeAzureCopy(const TableDef& t, const ScriptEnv& env, const QString& copyName, RecreateLookups& lookups,
                    QStringList& items)
{
    const QString source = env.BracketRawName(t.schema) + u'.' + env.BracketRawName(t.name);
    const QString copy = env.BracketRawName(t.schema) + u'.' + env.BracketRawName(copyName);
    // Read from the server and not from the grid: the copy has to match the table as it is now,
    // not as it was edited.
    const QList<RecreateLookups::CopyColumn> columns = lookups.copyColumns(t.schema, t.name);
    items << u"CREATE TABLE "_s + copy << u"("_s;
    QStringList names;
    bool identity = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Every column line but the last ends with a comma.
        items << copyColumnClause(env, columns[i]) + (i + 1 < columns.size() ? u","_s : QString());
        names << env.BracketRawName(columns[i].name);
        identity = identity || columns[i].identity;
    }
    items << u")"_s << kGoItem;

    QStringList keys;
    QStringList included;
    // One list comes back from the server, and the flag sorts each column into the key or the
    // INCLUDE part.
    for (const RecreateLookups::IndexColumn& c : lookups.clusteredColumns(t.schema, t.name))
        (c.included ? included : keys) << env.BracketRawName(c.name);
    // The index is created while the copy is still empty, ahead of the INSERT.
    items << u"CREATE CLUSTERED INDEX "_s + env.BracketRawName(u"IX_"_s + copyName) + u" ON "_s + copy + u'(' +
                 keys.join(u", "_s) + u')';
    if (!included.isEmpty())
        items << u"INCLUDE ("_s + included.join(u", "_s) + u')';
    items << kGoItem;

    // The copy has the same identity column as the table, and the server accepts explicit values
    // for it only while this setting is on. It also demands a column list in the INSERT, which is
    // why the names are written out.
    if (identity)
        items << u"SET IDENTITY_INSERT "_s + copy + u" ON"_s << kGoItem;
    items << u"INSERT INTO "_s + copy + u" ("_s + names.join(u", "_s) + u')';
    items << u"  SELECT "_s + names.join(u", "_s) + u" FROM "_s + source + kLockHint;
    items << kGoItem;
    // A session can have this setting on for only one table at a time. It has to be off again
    // before writeRestore switches it on for the new table.
    if (identity)
        items << u"SET IDENTITY_INSERT "_s + copy + u" OFF"_s << kGoItem;
}

// The rows back from the copy: the k-th server column goes to the grid row loaded at position
// k; deleted rows have no such row and added rows get their defaults. False when no column
// pairs, and nothing was written.
bool writeRestore(const TableDef& t, const ScriptEnv& env, const QString& copyName, RecreateLookups& lookups,
                  QStringList& items)
{
    const QString table = env.BracketRawName(t.schema) + u'.' + env.BracketRawName(t.name);
    const QString copy = env.BracketRawName(t.schema) + u'.' + env.BracketRawName(copyName);
    // Read while the script is being built, when the old table still exists, so these are the
    // names before the edit.
    const QStringList server = lookups.serverColumns(t.schema, t.name);
    QStringList insert;
    QStringList select;
    bool identity = false;
    for (qsizetype k = 0; k < server.size(); ++k) {
        for (const TableColumn& c : t.columns) {
            // Positions count from 1 and k from 0. A deleted column's position is found in no row,
            // so its values stay behind in the copy.
            if (c.position == k + 1 && !c.name.trimmed().isEmpty()) {
                // The server computes the one; the copy holds the sparse columns the other
                // stands for, and they come back one by one.
                // A GENERATED ALWAYS column takes no value either: the server fills it.
                if (!c.properties.computed && !c.properties.columnSet && c.properties.generatedAlways == 0) {
                    // The target takes the edited name and the source the server's old one, which
                    // carries the values across a rename. If the second column Qty was renamed to
                    // Amount, the script inserts into Amount and selects Qty.
                    insert << env.BracketRawName(c.name);
                    select << env.BracketRawName(server[k]);
                }
                // A position belongs to one row, so the search ends here even when the column was
                // left out of the lists.
                break;
            }
        }
        for (const TableColumn& c : t.columns) {
            if (c.defaultValue.toUpper().contains(u"IDENTITY("_s) &&
                c.name.compare(server[k], Qt::CaseInsensitive) == 0)
                identity = true;
        }
    }
    // Comes before the first item is written, so that a false result leaves the script untouched.
    if (insert.isEmpty())
        return false;
    items << UseHead(env, t.database);
    // Keeps the identity values of the rows as they were; without it the server would refuse the
    // explicit values.
    if (identity)
        items << u"SET IDENTITY_INSERT "_s + table + u" ON"_s << kGoItem;
    items << u"INSERT INTO "_s + table;
    items << u"  ("_s + insert.join(u", "_s) + u')';
    items << u"  SELECT "_s + select.join(u", "_s) + u" FROM "_s + copy;
    items << kGoItem;
    if (identity)
        items << u"SET IDENTITY_INSERT "_s + table + u" OFF"_s << kGoItem;
    // An all-or-nothing run rolls back on this error, so the copy is never dropped with rows
    // the table lacks.
    items << u"IF (SELECT COUNT_BIG(*) FROM "_s + table + u") <> (SELECT COUNT_BIG(*) FROM "_s + copy + u")\r\n"_s +
                 u"  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)"_s;
    items << kGoItem;
    return true;
}

// SELECT * of a table with a column set returns the set in place of its sparse columns: the
// copy lists every other column instead, so that each keeps its own values.
QString copySelectList(const TableDef& loaded, const ScriptEnv& env)
{
    // Uses the loaded columns, since the statement reads the table before it is dropped, when it
    // still has its old names.
    QStringList names;
    bool columnSet = false;
    for (const TableColumn& c : loaded.columns) {
        if (c.properties.columnSet)
            columnSet = true;
        else
            names << env.BracketRawName(c.name);
    }
    // The names are needed only when there is a column set; for other tables the star copies the
    // columns as the server has them.
    return columnSet ? names.join(u", "_s) : u"*"_s;
}

// The server's computed columns that the loaded table does not carry with a definition: they
// would come back as stored columns.
QStringList uncarriedComputedColumns(const TableDef& edited, const TableDef& loaded, RecreateLookups& lookups)
{
    // Three cases put a name on the list: the loaded table lacks the column, does not mark it as
    // computed, or holds only a blank definition for it. Names are compared with their case.
    QStringList names;
    for (const QString& name : lookups.computedColumns(edited.schema, edited.name)) {
        const auto it = std::find_if(loaded.columns.cbegin(), loaded.columns.cend(),
                                     [&](const TableColumn& c) { return c.name == name; });
        if (it == loaded.columns.cend() || !it->properties.computed || it->properties.definition.trimmed().isEmpty())
            names << name;
    }
    return names;
}

// Why the table cannot be dropped and made again from a copy of its rows; nullopt when it can.
std::optional<QString> uncopiableTable(const TableDef& loaded)
{
    // The checks run from the table's kind down to its columns, and the first reason found is the
    // one returned.
    if (loaded.kind.ledgerType != 0) {
        return u"台帳テーブルは再作成できません。\r\n"
               u"台帳の履歴とダイジェストは行のコピーでは引き継げないため、新しいテーブルを作成して行を移してください。"_s;
    }
    if (loaded.kind.graph != TableGraph::None) {
        return u"グラフテーブル（ノード、エッジ）は再作成できません。\r\n"
               u"$node_id などの疑似列はサーバーが採番するため、行をコピーしても元の値とエッジからの参照は"
               u"戻せません。"_s;
    }
    // Gathers all the encrypted columns before answering, so that the message can name every one.
    QStringList encrypted;
    for (const TableColumn& c : loaded.columns) {
        if (c.properties.encryptionType != 0)
            encrypted << c.name;
    }
    if (!encrypted.isEmpty()) {
        return u"暗号化列（Always Encrypted）を含むテーブルは再作成できません。\r\n"
               u"暗号化された値はサーバー上でコピーして戻すことができません。\r\n"_s +
               encrypted.join(u", "_s);
    }
    return std::nullopt;
}

// No is the preselected answer, and anything but Yes leaves by exception. The caller needs no
// check of its own and never hands out a half-built plan.
void askOrAbort(Asker& asker, const QString& text)
{
    if (asker.ask(text, AskIcon::Warning, AskAnswer::No) != AskAnswer::Yes)
        throw SilentAbort();
}

} // namespace

QString recreateCopyName(const QString& table, const QDateTime& now)
{
    // The time part has ten digits, so the name has at most 19 + 1 + 10 = 30 characters.
    // CustomerOrderHistoryArchive on March 5 at 14:22:10 gives CustomerOrderHistor_0305142210.
    return table.left(19) + u'_' + now.toString(u"MMddHHmmss"_s);
}

// Works in three stages: the refusals, then the questions, then the script. The first two leave by
// exception, so the plan is started only once nothing can stop it on those grounds. No statement
// is run here; the lookups read the server while the text is put together.
RecreatePlan recreateScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                            const RecreateRequest& request, TableLookups& tableLookups,
                            ConstraintScriptWriter& constraintWriter, RecreateLookups& lookups, Asker& asker)
{
    // The rows of a system-versioned table cannot be put back as they were: its period
    // columns take no values, hidden ones are not even copied, and versioning forbids the
    // drop. The temporal page only ever changes versioning; columns change on the
    // definition page.
    if (request.page == RecreatePage::Temporal) {
        throw RecreateRefused(u"テンポラルタブからはテーブルを再作成できません。\r\n"
                              u"列の変更は定義情報タブで行ってください。"
                              u"テンポラルテーブルの場合は、先にテンポラルテーブルの設定を外してください。"_s);
    }
    // Looks at the loaded table, because it is the existing rows that would have to survive the
    // copy.
    if (const auto why = uncopiableTable(loaded))
        throw RecreateRefused(*why);
    // With the source page, the user's text creates the table and the grid's edits do not, so they
    // are not judged.
    if (request.page != RecreatePage::Source) {
        if (const auto why = refusedColumnEdit(edited, loaded, false))
            throw RecreateRefused(*why);
    }
    // Applies to the source page too, unlike the check above.
    const QStringList uncarried = uncarriedComputedColumns(edited, loaded, lookups);
    if (!uncarried.isEmpty())
        throw RecreateRefused(u"計算列を含むテーブルは再作成できません。\r\n"_s + uncarried.join(u", "_s));

    const bool azure = env.server.azure;
    const bool temporary = edited.storage.kind == StorageKind::Temporary;
    // A temporary table's rows are not copied, whatever the option says.
    const bool keepData = env.option.BackupData && !temporary;
    // Outside Azure this is true without asking the server, because SELECT INTO makes the copy
    // there whether or not an index exists.
    const bool clustered = !azure || lookups.hasClusteredIndex(edited.schema, edited.name);
    // Asked when the option gives the rows up. A temporary table is dropped and created without
    // this question.
    if (!keepData && !temporary) {
        askOrAbort(asker, u"テーブルを再作成する為、既存のデータは全て失われます。\r\n"
                          u"また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\r\n"
                          u"処理を続行しますか？"_s);
    }
    // Yes means going on without a copy: copied stays false below, and the rows go with the old
    // table.
    if (azure && !clustered) {
        askOrAbort(asker, u"クラスタインデックスが存在しない為、既存のデータを別テーブルに退避することができません。\r\n"
                          u"また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\r\n"
                          u"処理を続行しますか？"_s);
    }

    RecreatePlan plan;
    plan.script.allOrNothing = true;
    // Refers to the list inside the plan, so whatever the helpers append lands in the returned
    // script.
    QStringList& items = plan.script.items;
    const bool copied = keepData && clustered;
    if (copied) {
        // The clock is read once and the name kept in the plan, so that the copy, the restore and
        // the final drop all mean the same table.
        plan.copyName = recreateCopyName(edited.name, env.now());
        const QString copy = env.BracketRawName(edited.schema) + u'.' + env.BracketRawName(plan.copyName);
        if (azure) {
            writeAzureCopy(edited, env, plan.copyName, lookups, items);
        } else {
            items << UseHead(env, edited.database);
            // Creates the copy and fills it in one statement, so no column definitions are needed
            // as they are on Azure.
            items << u"SELECT "_s + copySelectList(loaded, env) + u" INTO "_s + copy;
            items << u"  FROM "_s + env.BracketRawName(edited.schema) + u'.' + env.BracketRawName(edited.name) +
                         kLockHint;
            items << kGoItem;
        }
    }
    // Has to come after the copy, which reads from the table dropped here.
    items << tableDropScript(edited, env);
    if (request.page == RecreatePage::Source)
        items << request.source;
    else
        items << tableCreateScript(edited, loaded, env, tableLookups, constraintWriter, true);

    // The restore comes before the side list: the table's triggers must not fire on the rows
    // put back.
    if (copied)
        plan.restored = writeRestore(edited, env, plan.copyName, lookups, items);
    items << request.sideList;

    // The source page's text may not be the grid's table: its copy stays for the user.
    const bool dropPage =
        request.page == RecreatePage::Define || (!azure && request.page == RecreatePage::Storage);
    // The copy is dropped only when its rows were put back. The definition page drops it on every
    // server, the storage page only outside Azure and the source page never. In the other cases
    // the table stays in the database, and copyName with copyDropped false tells the caller so.
    if (plan.restored && dropPage) {
        items << UseHead(env, edited.database);
        items << u"DROP TABLE "_s + env.BracketRawName(edited.schema) + u'.' + env.BracketRawName(plan.copyName);
        items << kGoItem;
        plan.copyDropped = true;
    }
    return plan;
}
