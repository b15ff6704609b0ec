// The table's CREATE and DROP scripts, the default rules and the lookups.
#include "objects/tables/ftable_build.h"

#include "objects/tables/ftable_build_names.h"

#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

#include <QLocale>

using namespace Qt::StringLiterals;

// ---- lookups -------------------------------------------------------------------------------

CatalogQuery primaryKeyLookupQuery(const ServerKind& server)
{
    // The owner and the name stay placeholders, and SessionTableLookups fills them with {schema,
    // table} in that order. The quoting happens inside the SQL, so object_id gets one qualified
    // name even when a part holds a dot or a bracket.
    const QString table = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
    if (server.version < 9) {
        // The key's index belongs to the key's table: an index of another table named like
        // the key must not answer.
        return {u"table.primaryKey"_s, u"select\to.id, o.name, o.xtype, i.indid from sysobjects o, sysindexes i where "
                                       u"o.name = i.name and i.id = o.parent_obj and o.xtype='PK' and o.parent_obj = "_s +
                                           table};
    }
    // primaryKey reads this result by position, not by name: cell 1 is the index name and cell 3
    // the index type. The query for servers below 9 lists its columns so that the name is in cell
    // 1 too; changing either select list means changing the reader.
    return {u"table.primaryKey"_s,
            u"select * from sys.indexes where object_id = "_s + table + u" and is_primary_key = 'True'"_s};
}

// Finds a clustered index of the table other than the named key, so a row in the result means that
// the clustered place is taken by something else. In sysindexes the clustered index has indid 1,
// in sys.indexes it has type 1.
CatalogQuery clusteredIndexLookupQuery(const ServerKind& server, const QString& keyName)
{
    const QString table = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
    // The key name goes into the text as a literal, unlike the table, which is bound. The N prefix
    // makes it Unicode; without it, characters outside the database's code page would be lost and
    // the key could be taken for another index.
    const QString key = u'N' + QuoteSQLString(keyName);
    if (server.version < 9) {
        return {u"table.clusteredIndex"_s,
                u"select * from sysindexes where id = "_s + table + u" and name <> "_s + key + u" and indid = 1"_s};
    }
    return {u"table.clusteredIndex"_s,
            u"select * from sys.indexes where object_id = "_s + table + u" and name <> "_s + key + u" and type = 1"_s};
}

// Takes the table as one finished name in :TABLE, not as owner and name like the two lookups
// above. Both variants return the constraint's name as their first column, the only cell
// defaultConstraint reads.
CatalogQuery defaultConstraintLookupQuery(const ServerKind& server)
{
    if (server.azure) {
        return {u"table.defaultConstraint"_s,
                u"select a.name from sys.default_constraints a inner join syscolumns b on a.parent_object_id = b.id "
                u"and parent_column_id = b.colid where a.parent_object_id = object_id(:TABLE) and b.name = :COL"_s};
    }
    return {u"table.defaultConstraint"_s,
            u"select object_name(a.constid) from sysconstraints a inner join syscolumns b on a.colid = b.colid and "
            u"a.id = b.id inner join sysobjects c on a.constid = c.id and c.xtype = 'D' where a.id = "
            u"object_id(:TABLE) and b.name = :COL"_s};
}

std::optional<TableLookups::PrimaryKey> SessionTableLookups::primaryKey(const QString& schema, const QString& table)
{
    Query q(&m_db);
    OpenCatalogQuery(q, primaryKeyLookupQuery(m_server), {schema, table}, m_database);
    if (q.isEmpty())
        return std::nullopt;
    // Below 9 the fourth column is the index id, from 9 the index type: any nonclustered
    // index has an id above 1.
    const int kind = q.cellText(0, 3).toInt();
    // Below version 9 an index id of 1 is the clustered index, so 2 or 5 gives nonclustered. From
    // 9 on the type decides: 1 is clustered and 2 nonclustered, hence the test for exactly 2.
    return PrimaryKey{q.cellText(0, 1).toString(), m_server.version < 9 ? kind > 1 : kind == 2};
}

bool SessionTableLookups::otherClusteredIndex(const QString& schema, const QString& table, const QString& keyName)
{
    Query q(&m_db);
    OpenCatalogQuery(q, clusteredIndexLookupQuery(m_server, keyName), {schema, table}, m_database);
    return !q.isEmpty();
}

// Answers an empty string when the column has no default constraint. The name is bracketed here
// because the query passes :TABLE straight to object_id, which splits an unbracketed name at its
// dots.
QString SessionTableLookups::defaultConstraint(const QString& schema, const QString& table, const QString& column)
{
    Query q(&m_db);
    const QString qualified = BracketIdentifier(schema, {true, true}) + u'.' + BracketIdentifier(table, {true, true});
    OpenCatalogQuery(q, defaultConstraintLookupQuery(m_server), {qualified, column}, m_database);
    return q.isEmpty() ? QString() : q.cellText(0, 0).toString();
}

// ---- rules ---------------------------------------------------------------------------------

bool chkNPrefixForDef(const QString& value, const QString& dataType)
{
    // False means that a plain quoted literal meets a national type: 'abc' for NVARCHAR is
    // refused, N'abc' and 5 pass. The whole type text is compared, so the type has to come without
    // its length.
    const QString type = dataType.toUpper();
    const bool national = type == u"NCHAR"_s || type == u"NVARCHAR"_s || type == u"NTEXT"_s;
    return !(national && value.startsWith(u'\''));
}

// Copies just the names of the history table and of the period columns into the snapshot. The
// other temporal fields, such as create, type, consistency and the hidden flags, keep the
// snapshot's values.
void saveTemporal(TableDef& snapshot, const TableTemporal& current)
{
    snapshot.temporal.historySchema = current.historySchema;
    snapshot.temporal.historyTable = current.historyTable;
    snapshot.temporal.startColumn = current.startColumn;
    snapshot.temporal.endColumn = current.endColumn;
}

// Quotes defaults typed as bare text, changing edited in place. A default equal to the loaded one
// is left alone, so an expression that came from the server is not turned into a string.
void defaultAutoQuote(TableDef& edited, const TableDef& loaded, const ScriptEnv& env)
{
    if (!env.option.DefaultAutoQuote)
        return;
    // Whether a value counts as a number follows the default locale, with its decimal and group
    // separators, not the rules of SQL.
    const QLocale locale;
    for (TableColumn& c : edited.columns) {
        const TableColumn* before = loadedColumn(loaded, c);
        const QString& value = c.defaultValue;
        if (value.isEmpty() || (before && before->defaultValue == value))
            continue;
        const QString upper = value.toUpper();
        bool number = false;
        locale.toDouble(value, &number);
        // Text that already reads as a literal or an expression stays. For example 12, 'abc', (1)
        // and getdate() pass unchanged, while abc becomes a quoted string. IDENTITY( is tested
        // because the default field also carries the identity clause.
        if (value.startsWith(u'\'') || value.startsWith(u'(') || number || upper.contains(u"GETDATE()"_s) ||
            upper.contains(u"IDENTITY("_s))
            continue;
        c.defaultValue = QuoteSQLString(value);
    }
}

// ---- CREATE --------------------------------------------------------------------------------

namespace {

QString encryptedClause(const ColumnProperties& p, const ScriptEnv& env)
{
    // An empty algorithm falls back to the one named here, so the clause is complete even when the
    // column gives only its key. Encryption type 1 is written as deterministic, every other value
    // as randomized.
    const QString algorithm =
        p.encryptionAlgorithm.isEmpty() ? u"AEAD_AES_256_CBC_HMAC_SHA_256"_s : p.encryptionAlgorithm;
    return u" ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = "_s + env.BracketRawName(p.encryptionKey) +
           u", ENCRYPTION_TYPE = "_s + (p.encryptionType == 1 ? u"DETERMINISTIC"_s : u"RANDOMIZED"_s) +
           u", ALGORITHM = "_s + QuoteSQLString(algorithm) + u')';
}

// The clause of a ledger table's generated column; empty for any other column.
QString ledgerGenerated(int generatedAlways)
{
    // The values 1 and 2 mark period columns and belong to inlinePeriod, so they end in the
    // default branch. The empty answer tells tableColumnClause to write no GENERATED clause.
    switch (generatedAlways) {
    case 5:
        return u"TRANSACTION_ID START"_s;
    case 6:
        return u"TRANSACTION_ID END"_s;
    case 7:
        return u"SEQUENCE_NUMBER START"_s;
    case 8:
        return u"SEQUENCE_NUMBER END"_s;
    default:
        return {};
    }
}

// A table that is not system-versioned may still have its period: its columns stay
// GENERATED ALWAYS (and HIDDEN), and the period is written inside CREATE TABLE. Only columns
// the server reported as period columns take part, never names merely typed in the boxes.
bool hasInlinePeriod(const TableDef& t)
{
    // With temporal.create set the answer is false, because writeTemporal then adds the period in
    // an ALTER TABLE of its own; both ways together would define the period twice.
    return !t.temporal.create && !t.temporal.startColumn.isEmpty() && !t.temporal.endColumn.isEmpty();
}

} // namespace

// Tells whether this column carries its period clause inside CREATE TABLE. With versioning off and
// the period ValidFrom to ValidTo, those two answer true if the server reported them as generated
// 1 or 2; a ledger column with value 5 answers false.
bool inlinePeriod(const TableDef& t, const TableColumn& c)
{
    const int generated = c.properties.generatedAlways;
    return hasInlinePeriod(t) && (generated == 1 || generated == 2) &&
           (c.name == t.temporal.startColumn || c.name == t.temporal.endColumn);
}

QStringList tableScriptMarks(const TableDef& t)
{
    // Each mark is a one-line SQL comment that tells the script's reader what a table created from
    // it will lack. An ordinary table gets an empty list; a ledger graph table would get both
    // lines.
    QStringList marks;
    if (t.kind.ledgerType != 0) {
        marks << u"-- 台帳テーブルです。このスクリプトで作成したテーブルには、元のテーブルの台帳の履歴とダイジェストは"
                 u"引き継がれません。"_s;
    }
    if (t.kind.graph != TableGraph::None) {
        marks << u"-- グラフテーブル（%1）です。$node_id などの疑似列はサーバーが新たに採番するため、"
                 u"元の値とエッジからの参照は引き継がれません。"_s.arg(t.kind.graph == TableGraph::Node ? u"ノード"_s
                                                                                                         : u"エッジ"_s);
    }
    return marks;
}

// Builds one column line, always ending in a comma. tableCreateScript relies on this: it removes
// the comma of the last line, and writeTemporal uses it as the separator before PERIOD. The parts
// follow the order T-SQL expects, so a new clause has to go in at its proper place.
QString tableColumnClause(const TableDef& t, const TableColumn& c, const ScriptEnv& env, bool periods)
{
    const QString name = env.BracketRawName(c.name);
    // Pads the name to 31 display cells so that the types line up: a name 4 cells wide gets 27
    // spaces. A name of 31 or more would give zero or less, so at least one space is kept between
    // name and type.
    QString out = u"    "_s + name + QString(std::max(1, 31 - DisplayLength(name)), u' ');
    const ColumnProperties& p = c.properties;
    if (p.computed) {
        // The server derives type, collation and nullability; NOT NULL needs PERSISTED.
        out += u"AS "_s + computedExpression(p.definition);
        if (p.persisted)
            out += c.notNull ? u" PERSISTED NOT NULL"_s : u" PERSISTED"_s;
        // A computed column ends here, so it never gets a default, mask, collation or period
        // clause.
        return out + u',';
    }
    out += columnTypeText(c, env);
    if (p.fileStream)
        out += u" FILESTREAM"_s;
    if (!c.collation.isEmpty())
        out += u" COLLATE "_s + c.collation + u' ';
    if (p.sparse)
        out += u" SPARSE"_s;
    if (p.columnSet)
        out += u" COLUMN_SET FOR ALL_SPARSE_COLUMNS"_s;
    if (!p.encryptionKey.isEmpty())
        out += encryptedClause(p, env);
    // The flag periods covers versioning that writeTemporal will set up, inlinePeriod a period
    // without versioning. The names are compared again inside, because with periods set this
    // branch is entered for ordinary columns too, and they must get nothing.
    if (periods || inlinePeriod(t, c)) {
        if (c.name == t.temporal.startColumn)
            out += u" GENERATED ALWAYS AS ROW START"_s + (t.temporal.startHidden ? u" HIDDEN"_s : QString());
        if (c.name == t.temporal.endColumn)
            out += u" GENERATED ALWAYS AS ROW END"_s + (t.temporal.endHidden ? u" HIDDEN"_s : QString());
    } else if (const QString ledger = ledgerGenerated(p.generatedAlways); !ledger.isEmpty()) {
        out += u" GENERATED ALWAYS AS "_s + ledger + (p.hidden ? u" HIDDEN"_s : QString());
    }
    // In show mode a mask is written whatever the MaskOutput option says; in the other modes the
    // option decides. Either way masksWritten must agree first.
    if (masksWritten(env) && (env.sourceMode == smShow || env.script.MaskOutput) && !c.mask.isEmpty())
        out += u" MASKED WITH (FUNCTION = "_s + QuoteSQLString(c.mask) + u')';
    if (!c.defaultValue.isEmpty()) {
        // The default field holds either a default or an identity clause. NOT FOR REPLICATION is
        // legal on identity but not on a default, so it is added only after isIdentityClause
        // confirms which one this is.
        out += defaultClause(c.defaultValue, c.type);
        if (p.notForReplication && isIdentityClause(c.defaultValue))
            out += u" NOT FOR REPLICATION"_s;
    }
    // A column set takes no nullability of its own.
    if (!p.columnSet)
        out += c.notNull ? u" NOT NULL"_s : u" NULL"_s;
    if (p.rowGuid)
        out += u" ROWGUIDCOL"_s;
    return out + u',';
}

namespace {

// Turns a table just created without its period columns into a system-versioned one. The first
// batch adds the two columns and the period, the second switches versioning on. They must run in
// this order, since SQL Server accepts SYSTEM_VERSIONING only on a table that has a period.
void writeTemporal(const TableDef& t, const ScriptEnv& env, const QString& prefixed, const QStringList& periodClauses,
                   bool periods, QStringList& items)
{
    if (!t.temporal.create)
        return;
    if (periods) {
        items << u"ALTER TABLE "_s + prefixed + u" ADD "_s;
        // These clauses still end in their commas, which separate them from each other and from
        // the PERIOD line that follows.
        items << periodClauses;
        items << u"    PERIOD FOR SYSTEM_TIME ("_s + env.BracketRawName(t.temporal.startColumn) + u',' +
                     env.BracketRawName(t.temporal.endColumn) + u')';
        items << kGoItem;
        items << u"ALTER TABLE "_s + prefixed + u" SET "_s;
        // Both parts of the history name are needed to write HISTORY_TABLE. If one is empty the
        // server picks the history table itself, and the consistency setting is not written.
        if (!t.temporal.historySchema.isEmpty() && !t.temporal.historyTable.isEmpty()) {
            items << u"(SYSTEM_VERSIONING = ON (HISTORY_TABLE = "_s + env.BracketRawName(t.temporal.historySchema) +
                         u'.' + env.BracketRawName(t.temporal.historyTable) + u", DATA_CONSISTENCY_CHECK = "_s +
                         (t.temporal.consistency ? u"ON"_s : u"OFF"_s) + u"))"_s;
        } else {
            items << u"(SYSTEM_VERSIONING = ON)"_s;
        }
    }
    items << kGoItem;
}

} // namespace

QString ConstraintLeftOutText(const QString& name, const QString& reason)
{
    return u"制約 %1 のスクリプトを作成できませんでした: %2"_s.arg(name, OneLine(reason.trimmed()));
}

void NotingConstraintWriter::write(const QString& database, const QString& schema, const QString& table,
                                   const ConstraintNode& node, QStringList& items)
{
    // Appends to both lists together, so that the same index in m_failed and m_reasons belongs to
    // one constraint; leftOut pairs them that way.
    const auto note = [&](const QString& reason) {
        m_failed << node.name;
        m_reasons << reason;
        // One line, so that nothing of the server's text can leave the comment.
        items << u"-- "_s + ConstraintLeftOutText(node.name, reason);
    };
    try {
        m_writer.write(database, schema, table, node, items);
    } catch (const DbError& e) {
        note(e.message());
        // Thrown on after the note, so the caller still learns of the failure. tableCreateScript
        // swallows it and goes on with the next constraint, while the note stays in the script and
        // in leftOut.
        throw;
    } catch (const std::exception& e) {
        note(QString::fromUtf8(e.what()));
        throw;
    }
}

QStringList NotingConstraintWriter::leftOut() const
{
    QStringList out;
    for (qsizetype i = 0; i < m_failed.size(); ++i)
        out << ConstraintLeftOutText(m_failed[i], m_reasons.value(i));
    return out;
}

namespace {

// The WITH clause that makes a ledger table; empty for any other table. A copy names neither
// the history table nor the view: those names belong to the table it was copied from.
QString ledgerOption(const TableDef& t, const ScriptEnv& env, bool copy)
{
    // Only 2, an updatable ledger table, and 3, an append-only one, need the option. For any other
    // value the empty answer leaves the clause out.
    if (t.kind.ledgerType != 2 && t.kind.ledgerType != 3)
        return {};
    QStringList ledger;
    if (!copy && !t.kind.ledgerViewSchema.isEmpty() && !t.kind.ledgerView.isEmpty())
        ledger << u"LEDGER_VIEW = "_s + env.BracketRawName(t.kind.ledgerViewSchema) + u'.' +
                      env.BracketRawName(t.kind.ledgerView);
    // An append-only table has no history table, so it returns before any SYSTEM_VERSIONING is
    // written. APPEND_ONLY is always in the list here, which is why the brackets need no test for
    // an empty one.
    if (t.kind.ledgerType == 3) {
        ledger << u"APPEND_ONLY = ON"_s;
        return u"WITH (LEDGER = ON ("_s + ledger.join(u", "_s) + u"))"_s;
    }
    const QString on = ledger.isEmpty() ? u"LEDGER = ON"_s : u"LEDGER = ON ("_s + ledger.join(u", "_s) + u')';
    if (copy || t.temporal.historySchema.isEmpty() || t.temporal.historyTable.isEmpty())
        return u"WITH (SYSTEM_VERSIONING = ON, "_s + on + u')';
    // With history table h and view v in schema s this gives WITH (SYSTEM_VERSIONING = ON
    // (HISTORY_TABLE = s.h), LEDGER = ON (LEDGER_VIEW = s.v)), with the names as BracketRawName
    // writes them.
    return u"WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = "_s + env.BracketRawName(t.temporal.historySchema) + u'.' +
           env.BracketRawName(t.temporal.historyTable) + u"), "_s + on + u')';
}

} // namespace

QString newPrimaryKeyName(const QString& table)
{
    // SQL Server's limit for an identifier is 128 characters. PK_ takes three, so a table name of
    // up to 125 fits whole and one of 126 loses its last character.
    constexpr qsizetype kMaxName = 128;
    return (u"PK_"_s + table).left(kMaxName);
}

// Writes the script in the order the server needs: the table, its primary key, system versioning,
// the descriptions, then the remaining constraints. The loaded table tells whether the table
// exists already and which descriptions it had; a copy takes its target names from copy but its
// definition from edited.
QStringList tableCreateScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                              TableLookups& lookups, ConstraintScriptWriter& constraintWriter, bool recreatePending,
                              const TableCopy& copy)
{
    const QString schema = copy.active() ? copy.schema : edited.schema;
    QString table = copy.active() ? copy.table : edited.name;
    const bool temporary = edited.storage.kind == StorageKind::Temporary;
    // The prefix makes the table temporary, so it is added when the name lacks it: Work becomes
    // #Work, or ##Work for a global one. It is done before TableNames is built, so that the later
    // statements use the same name.
    if (temporary) {
        if (!edited.storage.global && !table.startsWith(u'#'))
            table.prepend(u'#');
        else if (edited.storage.global && !table.startsWith(u"##"_s))
            table.prepend(u"##"_s);
    }
    const TableNames names(env, edited.database, schema, table);
    QStringList items = UseHead(env, edited.database);
    items << tableScriptMarks(edited);
    items << u"CREATE TABLE "_s + names.prefixed << u"("_s;
    const bool periods =
        edited.temporal.create && !edited.temporal.startColumn.isEmpty() && !edited.temporal.endColumn.isEmpty();
    QStringList periodClauses;
    bool inlined = false;
    for (const TableColumn& c : edited.columns) {
        // A graph table's pseudo-columns come with AS NODE or AS EDGE.
        if (c.name.isEmpty() || c.properties.graphType != 0)
            continue;
        const QString clause = tableColumnClause(edited, c, env, periods);
        // With versioning to be set up, the two period columns are kept out of CREATE TABLE and
        // handed to writeTemporal. Everything else goes straight into the column list.
        const bool period = periods && (c.name == edited.temporal.startColumn || c.name == edited.temporal.endColumn);
        (period ? periodClauses : items) << clause;
        inlined = inlined || inlinePeriod(edited, c);
    }
    // One inlined column is enough to write the period, and the line names both columns. It ends
    // in a comma like a column clause, so that the chop below works the same with or without it.
    if (inlined) {
        items << u"    PERIOD FOR SYSTEM_TIME ("_s + env.BracketRawName(edited.temporal.startColumn) + u',' +
                     env.BracketRawName(edited.temporal.endColumn) + u"),"_s;
    }
    // Removes the comma that every column clause and the period line end in. Nothing may be
    // appended between the last of them and this step.
    items.last().chop(1);
    items << u")"_s;
    if (edited.kind.graph != TableGraph::None)
        items << (edited.kind.graph == TableGraph::Node ? u"AS NODE"_s : u"AS EDGE"_s);
    // The same clause is used again for the primary key below, so that a clustered key stays on
    // the storage chosen for the table.
    const QString storage = storageClause(edited, env);
    if (!storage.isEmpty()) {
        items << storage;
        if (!edited.kind.fileStreamGroup.isEmpty())
            items << u"FILESTREAM_ON "_s + env.BracketRawName(edited.kind.fileStreamGroup);
    }
    if (const QString ledger = ledgerOption(edited, env, copy.active()); !ledger.isEmpty())
        items << ledger;
    items << kGoItem;

    const QString keys = keyList(edited, env);
    if (!keys.isEmpty()) {
        // This name stands for a new table, when the server knows no key for an existing one, and
        // for a copy whose renames hold no entry for the source's key.
        QString keyName = newPrimaryKeyName(table);
        bool nonclustered = false;
        // An existing table's key is looked up on the server for its real name and its kind.
        // Without that, a nonclustered key would be scripted as a plain PRIMARY KEY, which SQL
        // Server makes clustered by default.
        if (!loaded.isNew()) {
            // A copy's key is the source's, under the new name the copy gives it, if any.
            const auto key = copy.active() ? lookups.primaryKey(edited.schema, edited.name)
                                           : lookups.primaryKey(schema, table);
            if (key) {
                keyName = copy.active() ? copy.renames.value(key->name, keyName) : key->name;
                nonclustered = key->nonclustered;
            }
        }
        items << u"ALTER TABLE "_s + names.prefixed + u" ADD CONSTRAINT "_s + env.BracketRawName(keyName);
        items << (nonclustered ? u"PRIMARY KEY NONCLUSTERED ("_s : u"PRIMARY KEY ("_s) + keys + u')';
        if (!storage.isEmpty())
            items << storage;
        items << kGoItem;
    }
    writeTemporal(edited, env, names.prefixed, periodClauses, periods, items);

    // Table and column descriptions are left out for Azure and for temporary tables.
    if (!env.server.azure && !temporary) {
        const bool existing = !loaded.isNew();
        if (edited.comment.trimmed().isEmpty()) {
            if (!loaded.comment.isEmpty())
                items << names.dropComment() << kGoItem;
        } else {
            // An existing table that stays in place has its description dropped before the new one
            // is added. When the table is about to be recreated the new one starts without a
            // description, so the drop is skipped.
            if (existing && !recreatePending)
                items << names.dropComment() << kGoItem;
            items << names.addComment(edited.comment) << kGoItem;
        }
        for (const TableColumn& c : edited.columns) {
            if (c.name.isEmpty() || c.comment.isEmpty())
                continue;
            // A column's old description is dropped only if the loaded column had one. A column
            // added in the window has no loaded counterpart and gets just the add.
            const TableColumn* before = loadedColumn(loaded, c);
            if (before && !before->comment.isEmpty() && !recreatePending)
                items << names.dropComment(c.name) << kGoItem;
            items << names.addComment(c.comment, c.name) << kGoItem;
        }
    }

    // Constraints name the table they are written for: a copy's constraints the copy, each
    // under a name of its own, its checks and references too, so that the copy refuses the
    // rows the original refuses.
    for (const ConstraintNode& node : edited.nodes.value(kConstraintGroup).children) {
        // The primary key was already written above from the key columns; a second one from the
        // constraint tree would make the script fail.
        if (node.kind == u"PRIMARY KEY"_s)
            continue;
        // The try stands inside the loop, so one constraint that cannot be scripted does not cost
        // the others.
        try {
            constraintWriter.write(edited.database, copy.active() ? copy.schema : edited.schema,
                                   copy.active() ? copy.table : edited.name, node, items);
        } catch (const std::exception&) {
            // Left out of the script; a NotingConstraintWriter tells its caller which and why.
        }
    }
    QStringList lines = ScriptLines(items);
    RemoveRepeatedUse(lines);
    return lines;
}

// ---- DROP ----------------------------------------------------------------------------------

namespace {

// The IF has no BEGIN block and so guards only the single statement after it. Each ALTER or DROP
// therefore needs a guard of its own.
QString existsGuard(const QString& schema, const QString& table)
{
    return u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id("_s + ObjectNameLiteral({schema, table}) + u"))"_s;
}

} // namespace

// Switches versioning off, drops the table and, if asked, its history table, each in a batch of
// its own. The result is the raw item list, not passed through ScriptLines as tableCreateScript
// does.
QStringList tableDropScript(const TableDef& table, const ScriptEnv& env, HistoryTableDrop history)
{
    QStringList items = UseHead(env, table.database);
    const QString qualified = env.BracketRawName(table.schema) + u'.' + env.BracketRawName(table.name);
    // The server refuses to drop a system-versioned table; with versioning off the history
    // table is a table of its own and stays unless it was asked for.
    const bool versioned = table.temporal.type == 2;
    if (versioned) {
        items << existsGuard(table.schema, table.name);
        items << u"ALTER TABLE "_s + qualified + u" SET (SYSTEM_VERSIONING = OFF)"_s;
        items << kGoItem;
    }
    items << existsGuard(table.schema, table.name);
    items << u"DROP TABLE "_s + qualified;
    items << kGoItem;
    const TableTemporal& t = table.temporal;
    // The history table goes last, after the table that used it. It needs an explicit Drop and
    // both parts of its name; a table that was not versioned never reaches this.
    if (versioned && history == HistoryTableDrop::Drop && !t.historySchema.isEmpty() && !t.historyTable.isEmpty()) {
        items << existsGuard(t.historySchema, t.historyTable);
        items << u"DROP TABLE "_s + env.BracketRawName(t.historySchema) + u'.' + env.BracketRawName(t.historyTable);
        items << kGoItem;
    }
    return items;
}

// Gives an empty list for a table that is not system-versioned, without asking anything. For a
// versioned one the user is asked about the history table only if its full name is known, and any
// answer but Yes keeps it.
QStringList tableDeleteScript(const TableDef& loaded, const ScriptEnv& env, Asker& asker)
{
    const TableTemporal& t = loaded.temporal;
    if (t.type != 2)
        return {};
    HistoryTableDrop history = HistoryTableDrop::Keep;
    if (!t.historySchema.isEmpty() && !t.historyTable.isEmpty() &&
        asker.ask(u"履歴テーブル %1.%2 も削除しますか？"_s.arg(env.BracketRawName(t.historySchema),
                                                            env.BracketRawName(t.historyTable)),
                  AskIcon::Question, AskAnswer::No) == AskAnswer::Yes)
        history = HistoryTableDrop::Drop;
    return tableDropScript(loaded, env, history);
}
