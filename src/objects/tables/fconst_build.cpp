/*
 * Builds the T-SQL that adds, drops or deletes one constraint from a ConstraintDef, and tests such
 * a definition for gaps before a compile. The functions keep no state: the differences between
 * servers and script options come in through ScriptEnv. The add and drop scripts are item lists in
 * which kGoItem closes a batch, so the order of the items matters. The helpers in the unnamed
 * namespace write pieces of a statement, and constraintCreateScript chooses among them by type.
 * The conversions between catalog text and enum values serve the loading code as well as the
 * script.
 */
#include "objects/tables/fconst_build.h"

#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

namespace {

QString tableName(const ConstraintDef& def, const ScriptEnv& env)
{
    return GetSchemaPrefix(env, def.schema) + env.BracketRawName(def.table);
}

QString alterTable(const ConstraintDef& def, const ScriptEnv& env)
{
    return u"ALTER TABLE "_s + tableName(def, env);
}

// Keeps the order of the names. foreignKeyLine relies on that, because the server matches the two
// column lists of a foreign key by position.
QString bracketedList(const QStringList& names, const ScriptEnv& env)
{
    QStringList out;
    out.reserve(names.size());
    for (const QString& name : names)
        out << env.BracketRawName(name);
    return out.join(u", "_s);
}

// DESC stands outside the brackets, and an ascending column gets no word because ascending is the
// server's default: A ascending and B descending give "[A], [B] DESC".
QString keyList(const ConstraintDef& def, const ScriptEnv& env)
{
    QStringList out;
    out.reserve(def.keyColumns.size());
    for (const KeyColumn& c : def.keyColumns)
        out << env.BracketRawName(c.name) + (c.descending ? u" DESC"_s : QString());
    return out.join(u", "_s);
}

// The server takes a line break inside the expression, but the script keeps it on one line.
QString oneLine(const QString& expression)
{
    QString text = expression;
    return text.replace(u"\r\n"_s, u" "_s);
}

// One pass splits the pairs into two parallel lists, so pairs A-X and B-Y give ([A], [B]) and
// ([X], [Y]). Both action clauses are written every time, NO ACTION included, which keeps the rule
// readable in the script.
QString foreignKeyLine(const ConstraintDef& def, const ScriptEnv& env)
{
    QStringList own;
    QStringList referenced;
    for (const ForeignKeyPair& p : def.pairs) {
        own << p.column;
        referenced << p.referenced;
    }
    return u"FOREIGN KEY ("_s + bracketedList(own, env) + u") REFERENCES "_s +
           GetSchemaPrefixEx(env, def.refSchema, def.schema) + env.BracketRawName(def.refTable) + u" ("_s +
           bracketedList(referenced, env) + u")"_s + u" ON DELETE "_s + referentialActionText(def.deleteRule) +
           u" ON UPDATE "_s + referentialActionText(def.updateRule);
}

// An empty clause adds no item, so the script gets no blank line for it.
void appendStorage(const ConstraintDef& def, const ScriptEnv& env, QStringList& items)
{
    const QString clause = storageOnClause(def.storage, env);
    if (!clause.isEmpty())
        items << clause;
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// The comparison is exact, in letter case and blanks; an empty rule ends at NoAction too.
ReferentialAction referentialActionOf(const QString& rule)
{
    if (rule == u"CASCADE"_s)
        return ReferentialAction::Cascade;
    if (rule == u"SET NULL"_s)
        return ReferentialAction::SetNull;
    if (rule == u"SET DEFAULT"_s)
        return ReferentialAction::SetDefault;
    return ReferentialAction::NoAction;
}

QString referentialActionText(ReferentialAction action)
{
    // There is no default label, so a compiler can warn when a new action is missing here.
    // NoAction leaves the switch for the final return, which gives the function a result on every
    // path.
    switch (action) {
    case ReferentialAction::Cascade:
        return u"CASCADE"_s;
    case ReferentialAction::SetNull:
        return u"SET NULL"_s;
    case ReferentialAction::SetDefault:
        return u"SET DEFAULT"_s;
    case ReferentialAction::NoAction:
        break;
    }
    return u"NO ACTION"_s;
}

// The catalog pads its two-character type code, so a foreign key can arrive as "F ". Without the
// trim the one-letter codes would not match, and loadConstraint would report the constraint as not
// found.
std::optional<ConstraintType> constraintTypeOf(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"PK"_s)
        return ConstraintType::PrimaryKey;
    if (c == u"UQ"_s)
        return ConstraintType::Unique;
    if (c == u"F"_s)
        return ConstraintType::Foreign;
    if (c == u"C"_s)
        return ConstraintType::Check;
    if (c == u"D"_s)
        return ConstraintType::Default;
    return std::nullopt;
}

// For display, hence without brackets, unlike keyList. The window keeps the raw name and the
// direction in the list item's data and need not parse this text again.
QString keyColumnText(const KeyColumn& column)
{
    return column.descending ? column.name + u" DESC"_s : column.name;
}

QStringList constraintCreateScript(const ConstraintDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.tableDatabase);
    // The server can switch only foreign keys and checks on and off. A new one needs no such line,
    // as the ADD leaves it enabled.
    const bool checkable = !def.isNew && (def.type == ConstraintType::Foreign || def.type == ConstraintType::Check);
    const bool disabled = checkable && !def.enabled;
    // Opens the statement that the switch below finishes: no "go" may come between them. For an
    // existing, disabled check the items after the head are ALTER TABLE ... WITH NOCHECK ADD
    // CONSTRAINT, CHECK (...), go, ALTER TABLE ... NOCHECK CONSTRAINT, go.
    items << alterTable(def, env) + (disabled ? u" WITH NOCHECK"_s : QString()) + u" ADD CONSTRAINT "_s +
                 env.BracketRawName(def.name);
    switch (def.type) {
    case ConstraintType::Check:
        items << u"CHECK ("_s + oneLine(def.checkExpression) + u')';
        break;
    case ConstraintType::Unique:
        items << u"UNIQUE ("_s + keyList(def, env) + u')';
        if (!env.server.azure)
            appendStorage(def, env, items);
        break;
    case ConstraintType::PrimaryKey:
        items << u"PRIMARY KEY ("_s + keyList(def, env) + u')';
        // Outside Azure the clause follows the Filegroup option, but the smShow mode writes it
        // even with the option off.
        if (!env.server.azure && (env.script.Filegroup || env.sourceMode == smShow))
            appendStorage(def, env, items);
        break;
    case ConstraintType::Foreign:
        items << foreignKeyLine(def, env);
        break;
    case ConstraintType::Default:
        items << u" DEFAULT "_s + oneLine(def.defaultExpression) + u" FOR "_s + env.BracketRawName(def.defaultColumn);
        break;
    }
    // The state is set in a batch of its own, after the ADD's batch has ended, since the
    // constraint must exist before it can be switched.
    if (checkable) {
        items << kGoItem;
        items << alterTable(def, env) + (def.enabled ? u" CHECK CONSTRAINT "_s : u" NOCHECK CONSTRAINT "_s) +
                     env.BracketRawName(def.name);
    }
    items << kGoItem;
    return items;
}

QString copiedConstraintName(const ConstraintDef& def, const QString& copyTable, const QStringList& taken)
{
    constexpr qsizetype kMaxName = 128;
    QStringList parts;
    switch (def.type) {
    case ConstraintType::PrimaryKey:
    case ConstraintType::Unique:
        parts << (def.type == ConstraintType::PrimaryKey ? u"PK"_s : u"UQ"_s) << copyTable;
        for (const KeyColumn& c : def.keyColumns)
            parts << c.name;
        break;
    case ConstraintType::Foreign:
        parts << u"FK"_s << copyTable;
        for (const ForeignKeyPair& p : def.pairs)
            parts << p.column;
        break;
    // A check's columns are not listed in the definition, so its name has only the prefix and the
    // table. Two checks copied to T2 thus become CK_T2 and CK_T2_2, provided the caller adds the
    // first name to taken.
    case ConstraintType::Check:
        parts << u"CK"_s << copyTable;
        break;
    case ConstraintType::Default:
        parts << u"DF"_s << copyTable << def.defaultColumn;
        break;
    }
    const QString base = parts.join(u'_');
    QString name = base.left(kMaxName);
    // Each try starts from base again, so suffixes do not pile up: UQ_T2_A, then UQ_T2_A_2, then
    // UQ_T2_A_3. The cut makes room for the suffix: a base of 130 characters is cut to 126 plus
    // "_2", and to 125 plus "_10". The number therefore survives the cut, every try is a different
    // name and the loop ends.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = u"_%1"_s.arg(n);
        name = base.left(kMaxName - suffix.size()) + suffix;
    }
    return name;
}

QStringList constraintDropScript(const ConstraintDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.database);
    // Without a "use" head the script is not tied to a database, and the ALTER below then leaves
    // the database out as well.
    const bool head = !items.isEmpty();
    // Both names bracketed part by part: a bare name resolves in the default schema only.
    const QString constraint = ObjectNameLiteral({def.schema, def.name});
    const QString table = ObjectNameLiteral({def.schema, def.table});
    // Both forms ask for the constraint together with its parent table. One of the same name on
    // another table does not pass, so the ALTER is not tried where it would fail.
    if (env.server.azure) {
        items << u"IF EXISTS (SELECT * FROM sys.all_objects WHERE object_id = object_id("_s + constraint +
                     u") and parent_object_id = object_id("_s + table + u"))"_s;
    } else {
        items << u"IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id("_s + constraint +
                     u") and id = object_id("_s + table + u"))"_s;
    }
    const QString database = head ? env.BracketRawName(def.tableDatabase) + u'.' : QString();
    // The IF above has no BEGIN and END and governs just the one statement after it. An item put
    // between the two would take the ALTER out of the test.
    items << u"ALTER TABLE "_s + database + env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.table) +
                 u" DROP CONSTRAINT "_s + env.BracketRawName(def.name);
    items << kGoItem;
    return items;
}

// The table is named in three parts and there is no existence test, so the server raises an error
// if the constraint is already gone.
QString constraintDeleteStatement(const ConstraintDef& def, const ScriptEnv& env)
{
    return u"alter table "_s + env.BracketRawName(def.tableDatabase) + u'.' + env.BracketRawName(def.schema) + u'.' +
           env.BracketRawName(def.table) + u" drop constraint "_s + env.BracketRawName(def.name);
}

// Stops at the first gap and reports that one alone. It looks only for missing input; whether the
// names exist is left to the server.
std::optional<ConstraintProblem> constraintCheck(const ConstraintDef& def)
{
    using F = ConstraintField;
    const auto problem = [](F field, const QString& message, int row = -1) {
        return std::optional<ConstraintProblem>(ConstraintProblem{field, message, row});
    };
    if (blank(def.database))
        return problem(F::Database, u"データベース名を入力して下さい。"_s);
    if (blank(def.schema))
        return problem(F::Schema, u"スキーマ名を入力して下さい。"_s);
    if (blank(def.name))
        return problem(F::Name, u"名前を入力して下さい。"_s);
    if (blank(def.tableDatabase))
        return problem(F::TableDatabase, u"データベース名を入力して下さい。"_s);
    if (blank(def.table))
        return problem(F::Table, u"テーブルを入力して下さい。"_s);
    switch (def.type) {
    case ConstraintType::PrimaryKey:
    case ConstraintType::Unique:
        if (def.keyColumns.isEmpty())
            return problem(F::KeyColumns, u"列を指定して下さい。"_s);
        break;
    case ConstraintType::Foreign:
        if (blank(def.refSchema))
            return problem(F::RefSchema, u"スキーマを入力して下さい。"_s);
        if (blank(def.refTable))
            return problem(F::RefTable, u"親テーブルを入力して下さい。"_s);
        if (blank(def.refIndex))
            return problem(F::RefIndex, u"インデックスを入力して下さい。"_s);
        if (def.pairs.isEmpty())
            return problem(F::PairColumn, u"テーブル項目名を入力して下さい。"_s, 0);
        // Rows count from 0: with the columns A, empty, C the problem is reported at row 1.
        for (int row = 0; row < def.pairs.size(); ++row) {
            if (def.pairs[row].column.isEmpty())
                return problem(F::PairColumn, u"テーブル項目名を入力して下さい。"_s, row);
        }
        break;
    case ConstraintType::Check:
        if (blank(def.checkExpression))
            return problem(F::CheckExpression, u"式を入力して下さい。"_s);
        break;
    case ConstraintType::Default:
        if (blank(def.defaultColumn))
            return problem(F::DefaultColumn, u"列を入力して下さい。"_s);
        if (blank(def.defaultExpression))
            return problem(F::DefaultExpression, u"式を入力して下さい。"_s);
        break;
    }
    return std::nullopt;
}
