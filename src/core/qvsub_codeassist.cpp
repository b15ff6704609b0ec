/*
 * Works out the completion list for the dotted name at the cursor of an SQL editor and fills a
 * popup with it. ComputeCodeAssist splits the token, AssistRun finds out the server's edition, and
 * Assist classifies the parts by server lookups before it reads schemas, objects or columns. All
 * lookups share one Query on the caller's connection, so a result must be read out before the next
 * lookup starts. The session's database is put back before the list or the error reaches the
 * caller.
 */
#include "core/qvsub_codeassist.h"

#include "core/qvsub.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/qvsub_parser.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QHash>
#include <QSet>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Binding = std::pair<QString, QString>;   // parameter name, value

constexpr int kSchemaImage = 2;
constexpr int kOtherSchemaImage = 3;
constexpr int kDatabaseImage = 1;
constexpr int kOtherDatabaseImage = 116;
constexpr int kKeywordImage = 10;
constexpr int kKeyColumnImage = 46;

// What the parts of a name turned out to be, and what the list then reads.
struct Resolved {
    // One entry for each part in typed order; codeAssistListOf chooses the kind of list from this
    // sequence.
    std::vector<CodeAssistKind> kinds;
    QString currentDb;
    QString owner;
    QString table;
    QString prefix;
};

// One request's lookups on one session. The use lines switch the session's database; the
// database it was in is read before the first of them so that the caller's later statements
// (and other windows on the same connection) run where they did before.
class AssistRun {
public:
    // Versions below 9 count as old: they get other lookup texts and are not asked for synonyms.
    AssistRun(Connection& db, int dbVer) : m_query(&db), m_isOld(dbVer < 9) {}

    bool isOld() const { return m_isOld; }
    bool azure() const { return m_azure; }

    // Must run before reaches, useTarget and databases, which all go by m_azure. If Azure returns
    // no database name, m_sessionDb stays empty and reaches accepts only an empty name.
    void readEdition()
    {
        const QStringList rows = column(codeAssistEditionSql(), {}, {});
        m_azure = !rows.isEmpty() && rows.first().trimmed() == u"SQL Azure"_s;
        if (m_azure)
            m_sessionDb = column(codeAssistCurrentDatabaseSql(), {}, {}).value(0);
    }

    // Azure refuses "use" of any database but the one the session logged on to (error
    // 40508): there every lookup reads where the session is, and a name of another database
    // finds nothing rather than an error box for a list the user never asked to fail.
    bool reaches(const QString& database) const
    {
        return !m_azure || database.isEmpty() || database.compare(m_sessionDb, Qt::CaseInsensitive) == 0;
    }
    // The database a lookup's use line names: none on Azure.
    QString useTarget(const QString& database) const { return m_azure ? QString() : database; }

    // The databases a list offers. On Azure only the session's own: another one, once
    // chosen, would list nothing.
    QStringList databases()
    {
        if (!m_azure)
            return column(codeAssistDatabasesSql(), {}, {});
        return m_sessionDb.isEmpty() ? QStringList() : QStringList{m_sessionDb};
    }

    // The first column of every row of sql, run in database (none: where the session is).
    QStringList column(const QString& sql, const QString& database, std::initializer_list<Binding> bindings)
    {
        open(sql, database, bindings);
        return firstColumn();
    }

    void open(const QString& sql, const QString& database, std::initializer_list<Binding> bindings)
    {
        // This may run a query of its own on m_query, so it has to come before the lookup's text
        // and parameters are set.
        beforeUse(database);
        m_query.setSQL(sql);
        for (const Binding& b : bindings)
            m_query.paramByName(b.first).setAsWideString(b.second);
        m_query.open();
    }

    QStringList firstColumn()
    {
        // Reads the open result to its end and closes it, which frees the shared query for the
        // next lookup.
        QStringList out;
        for (m_query.first(); !m_query.eof(); m_query.next())
            out << m_query.field(0).asString();
        m_query.close();
        return out;
    }

    Query& query() { return m_query; }

    void beforeUse(const QString& database)
    {
        // Only the first lookup that names a database reads the original one; a later read would
        // return the database an earlier use line switched to. The column call below comes back
        // here through open, but with an empty name, so the recursion stops at this test.
        if (database.isEmpty() || m_original)
            return;
        const QStringList rows = column(codeAssistCurrentDatabaseSql(), {}, {});
        // An empty string still counts as read: the question is not repeated, and restore has
        // nothing to switch back to.
        m_original = rows.isEmpty() ? QString() : rows.first();
    }

    void restore()
    {
        if (!m_original || m_original->isEmpty())
            return;
        // The exchange clears m_original before the statement runs. If execSQL throws, the
        // restoreQuietly that follows finds nothing to do and does not try the same statement
        // again.
        m_query.setSQL(codeAssistUseSql(*std::exchange(m_original, std::nullopt)));
        m_query.execSQL();
    }

    // After a failed lookup: the lookup's error is what the caller sees.
    void restoreQuietly() noexcept
    {
        try {
            restore();
        } catch (...) {
        }
    }

private:
    Query m_query;
    bool m_isOld;
    bool m_azure = false;
    QString m_sessionDb;                 // on Azure: the only database the lookups can read
    std::optional<QString> m_original;   // set once read; empty when the server gave none
};

// Serves one token only: m_replacement and m_tables carry what one part found over to the later
// steps and are not reset. The run and the editor text are held by reference and must outlive the
// object.
class Assist {
public:
    Assist(AssistRun& run, const QString& editorText, const QString& dataBase, const QString& schema)
        : m_run(run), m_editorText(editorText), m_dataBase(dataBase), m_schema(schema)
    {
    }

    std::optional<CodeAssistList> compute(const CodeAssistToken& token)
    {
        // reaches is asked again after resolve because the last part, or a synonym's base object,
        // may have moved currentDb to another database.
        const std::optional<Resolved> r = resolve(token);
        if (!r || !m_run.reaches(r->currentDb))
            return std::nullopt;
        std::optional<CodeAssistList> list;
        switch (codeAssistListOf(r->kinds)) {
        case CodeAssistListKind::Schemas:
            list = schemaList(*r);
            break;
        case CodeAssistListKind::Objects:
            list = objectList(*r, token);
            break;
        case CodeAssistListKind::Columns:
            list = columnList(*r);
            break;
        case CodeAssistListKind::None:
            break;
        }
        if (list) {
            list->hasPrefix = token.hasPrefix;
            list->prefix = r->prefix;
        }
        return list;
    }

private:
    std::optional<Resolved> resolve(const CodeAssistToken& token);
    std::optional<CodeAssistKind> classify(int index, const QString& part, const QString& owner, Resolved& r);
    std::optional<QString> synonymBase(const QString& database, const QString& owner, const QString& part);
    std::optional<QString> aliasTable(const QString& part);
    std::optional<CodeAssistList> schemaList(const Resolved& r);
    std::optional<CodeAssistList> objectList(const Resolved& r, const CodeAssistToken& token);
    std::optional<CodeAssistList> columnList(const Resolved& r);
    void addSchemas(std::vector<CodeAssistCandidate>& out, const QString& database);

    AssistRun& m_run;
    const QString& m_editorText;
    QString m_dataBase;
    QString m_schema;
    QString m_replacement;   // a synonym's base object or an alias's table
    std::optional<TqvParseList> m_tables;
};

// Takes the parts from left to right, and one part that cannot be classified ends the request
// without a list. For the parts Sales, dbo and Ord with hasPrefix set, where Sales is a database
// and dbo a schema, kinds becomes Database, Schema, Prefix, with currentDb Sales, owner dbo and
// prefix Ord.
std::optional<Resolved> Assist::resolve(const CodeAssistToken& token)
{
    Resolved r{{}, m_dataBase, m_schema, {}, {}};
    QString previous;
    for (int i = 0; i < token.parts.size(); ++i) {
        const QString part = normalizeCodeAssistPart(token.parts[i]);
        // The last part is still being typed, so it is kept as a filter for the list and not
        // looked up.
        if (i == token.parts.size() - 1 && token.hasPrefix) {
            r.kinds.push_back(CodeAssistKind::Prefix);
            r.prefix = part;
            break;
        }
        // The first part is looked up under the editor's schema, a later one under the part before
        // it. The owner is passed in upper case, as the name is.
        const std::optional<CodeAssistKind> kind = classify(i, part, (i == 0 ? m_schema : previous).toUpper(), r);
        if (!kind)
            return std::nullopt;
        r.kinds.push_back(*kind);
        if (*kind == CodeAssistKind::Schema)
            r.owner = part;
        else if (*kind == CodeAssistKind::Table)
            r.table = part;
        previous = part;
    }
    // The target of a synonym or alias replaces database, owner and table together. This waits
    // until the loop is done, so that later parts are not looked up in the base object's database.
    if (!m_replacement.isEmpty()) {
        const CodeAssistObjectName name = splitCodeAssistObject(m_replacement, r.currentDb, m_schema);
        r.currentDb = name.database;
        r.owner = name.owner;
        r.table = name.table;
    }
    return r;
}

// The order of the tests decides when a name fits more than one kind: database, table, synonym,
// alias, schema, routine. A schema that shares its name with a database is thus taken as the
// database. Besides the returned kind, a match may change r.currentDb or m_replacement.
std::optional<CodeAssistKind> Assist::classify(int index, const QString& part, const QString& owner, Resolved& r)
{
    const QString name = part.toUpper();
    const QStringList databases =
        m_run.column(codeAssistDatabaseLookupSql(m_run.azure()), {}, {{u"NAME"_s, name}});
    if (!databases.isEmpty()) {
        // Later lookups use the name as the server returned it, not as it was typed.
        r.currentDb = databases.first();
        return CodeAssistKind::Database;
    }
    // currentDb may come from the editor or from an earlier part; on Azure the lookups below could
    // not read a foreign one.
    if (!m_run.reaches(r.currentDb))
        return std::nullopt;
    const QString db = m_run.useTarget(r.currentDb);
    const QStringList tables =
        m_run.column(codeAssistTableLookupSql(db, m_run.isOld()), db, {{u"OWNER"_s, owner}, {u"NAME"_s, name}});
    if (!tables.isEmpty())
        return CodeAssistKind::Table;
    // Synonyms came with SQL Server 2005, which is version 9.
    if (!m_run.isOld()) {
        if (std::optional<QString> base = synonymBase(db, owner, part)) {
            m_replacement = *base;
            return CodeAssistKind::Synonym;
        }
    }
    // An alias can only begin a name, so later parts skip the search and the parse of the editor
    // text it may need.
    if (index == 0) {
        if (std::optional<QString> table = aliasTable(part)) {
            m_replacement = *table;
            return CodeAssistKind::Alias;
        }
    }
    if (!m_run.column(codeAssistSchemaLookupSql(db, m_run.isOld()), db, {{u"NAME"_s, name}}).isEmpty())
        return CodeAssistKind::Schema;
    // No database is passed, so this runs wherever the lookups before it left the session. Moving
    // it ahead of them could change what it finds.
    if (!m_run.column(codeAssistRoutineLookupSql(m_run.isOld()), {}, {{u"OWNER"_s, owner}, {u"NAME"_s, name}})
             .isEmpty())
        return CodeAssistKind::Routine;
    return std::nullopt;
}

std::optional<QString> Assist::synonymBase(const QString& database, const QString& owner, const QString& part)
{
    // A server that cannot answer (no sys.synonyms, no permission) simply has no synonym.
    // The name is compared in upper case like every other lookup's, or a synonym typed in
    // any other case would never be found.
    try {
        const QStringList rows = m_run.column(codeAssistSynonymLookupSql(database), database,
                                              {{u"OWNER"_s, owner}, {u"NAME"_s, part.toUpper()}});
        // An empty base name counts as no synonym, because resolve reads an empty m_replacement as
        // no replacement.
        if (!rows.isEmpty() && !rows.first().isEmpty())
            return rows.first();
    } catch (const DbError&) {
    }
    return std::nullopt;
}

std::optional<QString> Assist::aliasTable(const QString& part)
{
    // The editor text is parsed at most once per request. The list is created before the parse, so
    // a parse that fails is not repeated either.
    if (!m_tables) {
        m_tables.emplace();
        // Half-typed text is the normal case here: whatever the parse found before it gave
        // up is used.
        try {
            // Text with LF or CR LF line ends becomes bare lines here, so the join below does not
            // double a CR.
            QStringList lines = m_editorText.split(u'\n');
            for (QString& l : lines)
                if (l.endsWith(u'\r'))
                    l.chop(1);
            StripSQLComments(lines, false);
            TqvParseList items, orderBy;
            QStringList where, groupBy, having;
            QString viewName;
            ParseSQL(lines.join(u"\r\n"_s), items, *m_tables, orderBy, where, groupBy, having, QString(), viewName);
        } catch (const std::exception&) {
        }
    }
    // When an alias occurs more than once in the text, the first entry in the parser's list wins.
    for (int i = 0; i < m_tables->Count(); ++i)
        if (m_tables->Alias(i).compare(part, Qt::CaseInsensitive) == 0)
            return m_tables->ObjectName(i);
    return std::nullopt;
}

void Assist::addSchemas(std::vector<CodeAssistCandidate>& out, const QString& database)
{
    const QString db = m_run.useTarget(database);
    // The comparison is exact, so a schema whose name differs from the editor's only in case gets
    // the image of the other schemas.
    for (const QString& name : m_run.column(codeAssistSchemasSql(db, m_run.isOld()), db, {}))
        out.push_back({name, u"SCHEMA"_s, name == m_schema ? kSchemaImage : kOtherSchemaImage});
}

std::optional<CodeAssistList> Assist::schemaList(const Resolved& r)
{
    // hasPrefix and prefix are left at their empty values here; compute fills them in for all
    // kinds of list.
    CodeAssistList list{u"スキーマ名"_s, u"タイプ"_s, {}, false, {}};
    addSchemas(list.candidates, r.currentDb);
    if (list.candidates.empty())
        return std::nullopt;
    return list;
}

// Puts databases and schemas first, then the owner's objects, then keywords. The first two must be
// complete before the object query opens, since they are read through the same Query.
std::optional<CodeAssistList> Assist::objectList(const Resolved& r, const CodeAssistToken& token)
{
    CodeAssistList list{u"オブジェクト名"_s, u"タイプ"_s, {}, false, {}};
    std::vector<CodeAssistCandidate>& out = list.candidates;
    if (token.listDatabases)
        for (const QString& name : m_run.databases())
            out.push_back({name, u"DATABASE"_s, name == m_dataBase ? kDatabaseImage : kOtherDatabaseImage});
    if (token.listSchemas)
        addSchemas(out, r.currentDb);

    const QString db = m_run.useTarget(r.currentDb);
    m_run.open(codeAssistObjectsSql(db, m_run.isOld(), m_run.azure()), db, {{u"OWNER"_s, r.owner.toUpper()}});
    Query& q = m_run.query();
    // Only a size estimate: the reserved words are counted even when none are added below.
    out.reserve(out.size() + size_t(q.recordCount()) + size_t(ReserveWordList.size()));
    // A schema holds few kinds of object: translate each xtype once.
    QHash<QString, std::pair<QString, int>> types;
    for (q.first(); !q.eof(); q.next()) {
        const QString xtype = q.field(1).asString();
        auto it = types.find(xtype);
        if (it == types.end())
            it = types.insert(xtype, {ObjectTypeNameOfXType(xtype), ObjectTypeOfXType(xtype)});
        out.push_back({q.field(0).asString(), it->first, it->second});
    }
    q.close();

    // Keywords fit only where a name starts. A lone prefix "sel" gets them; "dbo.sel" has the
    // kinds Schema and Prefix and does not.
    if (r.kinds == std::vector{CodeAssistKind::Prefix})
        for (const QString& word : ReserveWordList)
            out.push_back({word, u"KEYWORD"_s, kKeywordImage});
    if (out.empty())
        return std::nullopt;
    return list;
}

// Reads the columns first and the primary key second, then joins the two by column name.
std::optional<CodeAssistList> Assist::columnList(const Resolved& r)
{
    const QString owner = r.owner.toUpper();
    const QString table = r.table.toUpper();
    struct Column {
        QString name, type;
    };
    // The rows are copied out because the key query below reuses the same Query.
    std::vector<Column> columns;
    const QString db = m_run.useTarget(r.currentDb);
    m_run.open(codeAssistColumnsSql(db), db, {{u"OWNER"_s, owner}, {u"TABLENAME"_s, table}});
    Query& q = m_run.query();
    // The field numbers follow the order of the select list in codeAssistColumnsSql, so the two
    // must change together.
    for (q.first(); !q.eof(); q.next())
        columns.push_back({q.field(0).asString(),
                           codeAssistColumnType(q.field(1).asString(), q.field(5).asString(), q.field(3).asString(),
                                                q.field(4).asString(), m_run.isOld())});
    q.close();
    // Returning here keeps a table without readable columns from showing a list that holds only
    // "*".
    if (columns.empty())
        return std::nullopt;

    // Set up without open, as the parameters are bound by position: owner first, then table.
    // beforeUse is not needed again, because the column lookup has already called it for this
    // database.
    q.setSQL(codeAssistPrimaryKeySql(db, m_run.azure()));
    q.params()[0].setAsWideString(owner);
    q.params()[1].setAsWideString(table);
    q.open();
    const QStringList keyList = m_run.firstColumn();
    const QSet<QString> keys(keyList.begin(), keyList.end());

    CodeAssistList list{u"列名"_s, u"データ型"_s, {}, false, {}};
    // "*" heads the list so that all columns can be chosen at once; like a column outside the key
    // it has image -1.
    list.candidates.push_back({u"*"_s, QString(), -1});
    for (const Column& c : columns)
        list.candidates.push_back({c.name, c.type, keys.contains(c.name) ? kKeyColumnImage : -1});
    return list;
}

} // namespace

std::optional<CodeAssistList> ComputeCodeAssist(Connection& db, const QString& token, const QString& editorText,
                                                const QString& dataBase, const QString& schema, int dbVer)
{
    // A token that cannot be split ends here, before anything is sent to the server.
    const std::optional<CodeAssistToken> parts = codeAssistToken(token, dataBase, schema);
    if (!parts)
        return std::nullopt;
    AssistRun run(db, dbVer);
    try {
        run.readEdition();
        Assist assist(run, editorText, dataBase, schema);
        std::optional<CodeAssistList> list = assist.compute(*parts);
        // Inside the try on purpose: if switching back fails after a good lookup, the caller gets
        // that error and no list.
        run.restore();
        return list;
    } catch (...) {
        // The switch back is tried first and its own failure dropped, so the rethrow passes on the
        // first error.
        run.restoreQuietly();
        throw;
    }
}

void ShowCodeAssist(ICodeAssistMemo& memo, QObject* owner, Connection& db, const QString& dataBase,
                    const QString& schema, int dbVer, int x, int y)
{
    // Tested before anything else, so a switched-off option or a popup that is already open costs
    // no server lookup.
    if (!Option.CodeAssist || memo.HasCodeAssist())
        return;
    const std::optional<CodeAssistList> list =
        ComputeCodeAssist(db, memo.GetCodeAssistToken(), memo.CodeAssistText(), dataBase, schema, dbVer);
    if (!list)
        return;
    // The popup is created only once there is a list, so an empty result or a failed lookup leaves
    // none behind.
    ICodeAssistPopup& popup = memo.CreateCodeAssist(owner, x, y, ReserveWordList, Option.UseLowerName);
    popup.SetColumns(list->nameCaption, list->typeCaption);
    for (const CodeAssistCandidate& c : list->candidates)
        popup.AddCandidate(c);
    // The typed prefix goes in after the candidates and before ShowItems, so that the count below
    // is taken with it in place.
    if (list->hasPrefix)
        popup.SetBuffer(list->prefix);
    popup.ShowItems();
    // A single remaining candidate is accepted at once without showing a list; with none or
    // several the list is shown.
    if (popup.VisibleCount() == 1)
        popup.AcceptSelected();
    else
        popup.ShowList();
}
