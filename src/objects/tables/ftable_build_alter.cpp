// The table's ALTER script: the changes of each column against the loaded snapshot, the
// primary key and the comments.
#include "objects/tables/ftable_build.h"

#include "objects/tables/ftable_build_names.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

QString typeText(const TableColumn& c, const ScriptEnv& env)
{
    return u' ' + columnTypeText(c, env);
}

// Serves columns already in the table, so the column is named after FOR; addedColumn writes its
// default inline instead. On an nvarchar column 'abc' becomes ADD DEFAULT N'abc', while
// (getdate()) takes no N.
QString addDefault(const QString& value, const TableColumn& c, const ScriptEnv& env)
{
    return (chkNPrefixForDef(value, c.type) ? u"  ADD DEFAULT "_s : u"  ADD DEFAULT N"_s) + value + u" FOR "_s +
           env.BracketRawName(c.name);
}

// Each method appends to the caller's one list and keeps no state between calls. The writer holds
// references to both definitions, the environment and the lookups, so it must not outlive them.
class AlterWriter {
public:
    AlterWriter(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env, TableLookups& lookups)
        : m_edited(edited), m_loaded(loaded), m_env(env), m_lookups(lookups),
          m_names(env, edited.database, edited.schema, edited.name), m_use(env.Use(edited.database))
    {
    }

    void addedColumn(const TableColumn& c, QStringList& items) const;
    void loadedColumn(const TableColumn& c, const TableColumn& before, QStringList& items) const;
    void droppedMasks(QStringList& items) const;
    void primaryKey(QStringList& items) const;
    void comments(QStringList& items) const;

private:
    const TableDef& m_edited;
    const TableDef& m_loaded;
    const ScriptEnv& m_env;
    TableLookups& m_lookups;
    TableNames m_names;
    QString m_use;
};

// For a column without a counterpart in the snapshot. The default travels in the same ADD
// statement because SQL Server generally refuses a NOT NULL column without one on a table that
// holds rows.
void AlterWriter::addedColumn(const TableColumn& c, QStringList& items) const
{
    QString item = m_use + u"ALTER TABLE "_s + m_names.threePart + u"\r\nADD "_s + paddedName(m_env, c.name) +
                   typeText(c, m_env);
    if (!c.collation.isEmpty())
        item += u" COLLATE "_s + c.collation + u' ';
    if (!c.defaultValue.isEmpty())
        item += (chkNPrefixForDef(c.defaultValue, c.type) ? u" DEFAULT "_s : u" DEFAULT N"_s) + c.defaultValue;
    item += c.notNull ? u" NOT NULL"_s : u" NULL"_s;
    items << item << kGoItem;
}

// Up to three steps in fixed order: rename, ALTER COLUMN, default. The rename comes first because
// the later statements already use the new name.
void AlterWriter::loadedColumn(const TableColumn& c, const TableColumn& before, QStringList& items) const
{
    if (c.name != before.name) {
        // The old name goes in bracketed, as part of a path. The new name stays bare, since
        // sp_rename takes it literally and brackets would become part of it.
        items << m_use + u"go\r\nExec dbo.sp_rename @objname=N"_s +
                     QuoteSQLString(m_names.qualified + u'.' + m_env.BracketRawName(before.name)) +
                     u", @newname=N"_s + QuoteSQLString(c.name) + u", @objtype=N'COLUMN'"_s
              << kGoItem;
    }
    // Covers a mask that was set or replaced. A cleared one needs DROP MASKED, which droppedMasks
    // writes.
    const bool maskSet = c.mask != before.mask && !c.mask.isEmpty();
    // One difference restates the whole definition. Lengthening a NOT NULL nvarchar column from 20
    // to 50 also writes its collation and NOT NULL, because SQL Server would otherwise fall back
    // to defaults for them.
    if (c.type != before.type || c.length != before.length || c.notNull != before.notNull ||
        c.collation != before.collation || maskSet) {
        QString item = m_use + u"go\r\nALTER TABLE "_s + m_names.qualified + u"\r\nALTER COLUMN  "_s +
                       paddedName(m_env, c.name) + typeText(c, m_env);
        if (!c.collation.isEmpty())
            item += u" COLLATE "_s + c.collation;
        if (masksWritten(m_env) && !c.mask.isEmpty())
            item += u"  MASKED WITH (FUNCTION = "_s + QuoteSQLString(c.mask) + u')';
        item += c.notNull ? u" NOT NULL"_s : u" NULL"_s;
        // ALTER COLUMN without SPARSE would make the column a stored one.
        if (c.properties.sparse)
            item += u" SPARSE"_s;
        items << item << kGoItem;
    }
    // A default is a constraint of its own, not part of ALTER COLUMN, so it gets separate
    // statements.
    if (c.defaultValue == before.defaultValue)
        return;
    const QString head = u"ALTER TABLE "_s + m_names.qualified + u"\r\n"_s;
    if (before.defaultValue.isEmpty()) {
        items << head + addDefault(c.defaultValue, c, m_env) << kGoItem;
        return;
    }
    // The lookup runs before the script, so it names the column as the server has it.
    const QString constraint = m_lookups.defaultConstraint(m_edited.schema, m_edited.name, before.name);
    // Drop comes before add, as a column can hold one default. Changing ((0)) to ((1)) gives a
    // DROP CONSTRAINT, a go and an ADD DEFAULT ((1)) in one item; clearing it gives the drop
    // alone. existingTableScript searches the items for DROP CONSTRAINT with a space on both
    // sides, so keep that text intact.
    QStringList parts;
    if (!constraint.isEmpty())
        parts << head + u" DROP CONSTRAINT "_s + m_env.BracketRawName(constraint);
    // Without a constraint found (a default bound the old way) there is nothing to drop by
    // name; the new default is added alone.
    if (!c.defaultValue.isEmpty())
        parts << head + addDefault(c.defaultValue, c, m_env);
    if (!parts.isEmpty())
        items << parts.join(u"\r\ngo\r\n"_s) << kGoItem;
}

void AlterWriter::droppedMasks(QStringList& items) const
{
    if (!masksWritten(m_env))
        return;
    for (const TableColumn& c : m_edited.columns) {
        // The :: is needed: inside the class the member loadedColumn hides the free function that
        // finds a column's snapshot.
        const TableColumn* before = ::loadedColumn(m_loaded, c);
        if (c.name.isEmpty() || !before || !c.mask.isEmpty() || before->mask.isEmpty())
            continue;
        items << u"ALTER TABLE "_s + m_names.qualified + u"\r\n ALTER COLUMN "_s + m_env.BracketRawName(c.name) +
                     u" DROP MASKED"_s
              << kGoItem;
    }
}

// Rebuilds the key when a column's key flag differs from the snapshot; an added column counts as
// changed if it is in the key. An existing key's name is reused for the new one.
void AlterWriter::primaryKey(QStringList& items) const
{
    bool changed = false;
    for (const TableColumn& c : m_edited.columns) {
        if (c.name.isEmpty())
            continue;
        const TableColumn* before = ::loadedColumn(m_loaded, c);
        if (before ? c.primary != before->primary : c.primary)
            changed = true;
    }
    if (!changed)
        return;
    const QString keys = keyList(m_edited, m_env);
    QString keyName;
    for (const ConstraintNode& node : m_edited.nodes.value(kConstraintGroup).children) {
        if (node.image == 66 && node.kind == u"PRIMARY KEY"_s) {
            keyName = node.name;
            break;
        }
    }
    if (!keyName.isEmpty()) {
        // The old key goes before any column statement: a key column cannot be altered.
        items.insert(0, kGoItem);
        // Both inserts go to the front, so the go item put in first ends up behind this statement.
        items.insert(0, u"ALTER TABLE "_s + m_names.prefixed + u" DROP CONSTRAINT "_s + m_env.BracketRawName(keyName));
    } else {
        keyName = newPrimaryKeyName(m_edited.name);
    }
    // With every key flag cleared, the drop above is the whole change.
    if (keys.isEmpty())
        return;
    // The old key still stands on the server while the script is built, so its name is passed to
    // leave its own index out. Another clustered index makes the new key nonclustered, as a table
    // can have one.
    const bool nonclustered = m_lookups.otherClusteredIndex(m_edited.schema, m_edited.name, keyName);
    // These items form a single statement; no go may come between them before the closing one.
    items << u"ALTER TABLE "_s + m_names.prefixed + u" ADD CONSTRAINT "_s + m_env.BracketRawName(keyName);
    items << (nonclustered ? u"PRIMARY KEY NONCLUSTERED ("_s : u"PRIMARY KEY ("_s) + keys + u')';
    const QString storage = storageClause(m_edited, m_env);
    if (!storage.isEmpty())
        items << storage;
    items << kGoItem;
}

// Runs after the column statements because it names columns as edited, including renamed and added
// ones.
void AlterWriter::comments(QStringList& items) const
{
    if (m_env.server.azure)
        return;
    const QString& comment = m_edited.comment;
    const QString& saved = m_loaded.comment;
    // A table comment of blanks counts as none: it drops a saved comment and otherwise writes
    // nothing. Column comments are tested with isEmpty, so blanks there are written as text.
    if (comment.trimmed().isEmpty()) {
        if (!saved.isEmpty())
            items << m_names.dropComment() << kGoItem;
    } else if (comment != saved) {
        items << (saved.isEmpty() ? m_names.addComment(comment) : m_names.updateComment(comment, QString(), u", "_s))
              << kGoItem;
    }
    for (const TableColumn& c : m_edited.columns) {
        if (c.name.isEmpty())
            continue;
        const TableColumn* before = ::loadedColumn(m_loaded, c);
        const QString savedComment = before ? before->comment : QString();
        // Takes in both unchanged and cleared comments; the inner test lets just the cleared ones
        // through to a drop.
        if (c.comment.isEmpty() || c.comment == savedComment) {
            if (!savedComment.isEmpty() && c.comment.isEmpty())
                items << m_names.dropComment(c.name) << kGoItem;
        } else if (savedComment.isEmpty()) {
            items << m_names.addComment(c.comment, c.name, u" , "_s) << kGoItem;
        } else {
            items << m_names.updateComment(c.comment, c.name, u" , "_s) << kGoItem;
        }
    }
}

} // namespace

// Columns are checked in order and the first hit is returned. New columns pass, and so does a mere
// rename, since the name is not compared.
std::optional<QString> refusedColumnEdit(const TableDef& edited, const TableDef& loaded, bool alter)
{
    for (const TableColumn& c : edited.columns) {
        const TableColumn* before = loadedColumn(loaded, c);
        if (c.name.isEmpty() || !before)
            continue;
        // The kind is judged by the loaded properties, which describe the column the statement
        // would meet.
        const ColumnProperties& p = before->properties;
        QString kind;
        if (p.computed)
            kind = u"計算列"_s;
        else if (alter && p.rowGuid)
            kind = u"ROWGUIDCOL 列"_s;
        else if (alter && p.fileStream)
            kind = u"FILESTREAM 列"_s;
        else if (alter && p.columnSet)
            kind = u"列セット"_s;
        if (kind.isEmpty())
            continue;
        // The grid's own names for the cells, so the user finds what to put back.
        QString cell;
        if (c.type != before->type)
            cell = u"型"_s;
        else if (c.length != before->length)
            cell = u"長さ"_s;
        else if (c.notNull != before->notNull)
            cell = u"必須"_s;
        else if (c.collation != before->collation)
            cell = u"照合順序"_s;
        else if (c.mask != before->mask)
            cell = u"動的データマスク"_s;
        else if (p.computed && c.defaultValue != before->defaultValue)
            cell = u"省略時値"_s;
        // The three-argument arg() fills all places in one pass, so a column name containing %2 is
        // not expanded again. A computed column with a changed length yields 計算列 and 長さ.
        if (!cell.isEmpty())
            return u"列「%1」は%2のため、%3を変更できません。"_s.arg(c.name, kind, cell);
    }
    return std::nullopt;
}

QStringList tableAlterScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                             TableLookups& lookups)
{
    // Must stay ahead of the writer, whose methods query the server as they build.
    if (const auto why = refusedColumnEdit(edited, loaded, true))
        throw TableScriptRefused(*why);
    const AlterWriter writer(edited, loaded, env, lookups);
    QStringList items;
    for (const TableColumn& c : edited.columns) {
        if (c.name.isEmpty())
            continue;
        if (const TableColumn* before = loadedColumn(loaded, c))
            writer.loadedColumn(c, *before, items);
        else
            writer.addedColumn(c, items);
    }
    // Masks, key and comments follow the column loop: the new key may cover columns just added,
    // renamed or made NOT NULL. The key needs the same list, since its drop goes to the front.
    writer.droppedMasks(items);
    writer.primaryKey(items);
    writer.comments(items);
    return items;
}
