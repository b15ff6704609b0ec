/*
 * Checks code assist from two sides: what ComputeCodeAssist offers for a typed name and which
 * statements it sends for it, and what ShowCodeAssist then does in the editor. A ScriptedSession
 * loaded from a JSON fixture plays the server and records its calls. The helpers at the top turn
 * offered lists and recorded calls into strings, so a test compares whole lists, order included.
 * The test class swaps global words and options and puts them back, and two fakes stand in for the
 * editor and its popup.
 */
#include "core/qvsub.h"
#include "core/qvsub_codeassist.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_options.h"
#include "platform/db/dberror.h"
#include "platform/db/dbscripted.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvsub_codeassist_test {

using namespace Qt::StringLiterals;

namespace {

// The profile picks the scripted server: "v13" gives the file codeassist-v13.json in the fixtures
// folder of the test data.
QString fixture(const QString& profile)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/codeassist-"_s + profile + u".json"_s;
}

// A statement as the session received it: the database it ran in, its text, its values.
QString call(const QString& database, const QString& sql, const QStringList& params = {})
{
    // A call without values still ends in the second separator, as in "master | use [master]\r\n |
    // ", so build both sides of a comparison here.
    return database + u" | "_s + sql + u" | "_s + params.join(u", "_s);
}

QStringList sent(ScriptedSession& db)
{
    // Keeps the order of the calls, since a lookup sent too early or too late is as much a failure
    // as a wrong one. Values are compared by their text, so a number and a string that print alike
    // count as equal.
    QStringList out;
    for (const ScriptedCall& c : db.calls()) {
        QStringList params;
        for (const QVariant& v : c.params)
            params << v.toString();
        out << call(c.database, c.sql, params);
    }
    return out;
}

QStringList shown(const std::optional<CodeAssistList>& list)
{
    // A missing result and a result without candidates both come out empty. A test that must tell
    // them apart asserts the optional itself as well.
    QStringList out;
    if (list)
        for (const CodeAssistCandidate& c : list->candidates)
            out << c.caption + u'|' + c.typeText + u'|' + QString::number(c.image);
    return out;
}

// These are the two words SetUp puts in ReserveWordList, so a change there needs the same change
// here.
const QStringList kKeywords = {u"FROM|KEYWORD|10"_s, u"SELECT|KEYWORD|10"_s};
// Image 1 marks the database the editor works in, here DB1, and the others carry 116. With an
// editor database that is none of the three, all three carry 116.
const QStringList kDatabases = {u"master|DATABASE|116"_s, u"DB1|DATABASE|1"_s, u"DB2|DATABASE|116"_s};
const QStringList kSchemas = {u"dbo|SCHEMA|2"_s, u"sales|SCHEMA|3"_s};
// The order is part of the expectation. PK_orders appears twice because it is offered once as an
// index and once as a constraint.
const QStringList kObjectsV8 = {u"orders|TABLE|45"_s,          u"v_orders|VIEW|47"_s,      u"PK_orders|INDEX|46"_s,
                                u"PK_orders|CONSTRAINT|66"_s,  u"usp_orders|PROCEDURE|51"_s, u"fn_total|FUNCTION|52"_s};
const QStringList kObjects = kObjectsV8 + QStringList{u"syn_orders|SYNONYM|60"_s};
// The star comes first, with no type and no image. The column id carries image 46, the one the
// index PK_orders has, and the other columns carry -1.
const QStringList kColumnsOfOrders = {u"*||-1"_s, u"id|int|46"_s, u"note|nvarchar(max)|-1"_s,
                                      u"amount|decimal(10,2)|-1"_s, u"code|char(5)|-1"_s, u"ratio|float(53)|-1"_s};

// Switching back to the session's database ends every request that switched it.
const QString kRestore = call(u"master"_s, u"use [master]\r\n"_s);

// The session's database is read before the first use line; then a first part that names no
// database is looked up as a table or view and as a synonym of schema dbo in DB1.
QStringList firstPartLookups(const QString& name, bool isOld = false, bool azure = false)
{
    // A statement for DB1 carries its own use line in its text, and the session records it under
    // the database it switched to. That is why no separate use call stands between the
    // current-database query in master and the table lookup in DB1. Names are sent in upper case,
    // so callers pass name that way.
    QStringList out = {call(u"master"_s, codeAssistEditionSql()),
                       call(u"master"_s, codeAssistDatabaseLookupSql(azure), {name}),
                       call(u"master"_s, codeAssistCurrentDatabaseSql()),
                       call(u"DB1"_s, codeAssistTableLookupSql(u"DB1"_s, isOld), {u"DBO"_s, name})};
    // Version 8 has no synonyms, so its sequence ends with the table lookup.
    if (!isOld)
        out << call(u"DB1"_s, codeAssistSynonymLookupSql(u"DB1"_s), {u"DBO"_s, name});
    return out;
}

// The statements of an empty name: databases, the schemas and objects of dbo in DB1.
QStringList emptyTokenCalls(bool isOld = false)
{
    // There is no name to look up, so the lists are read directly. The databases are read before
    // the first switch and are therefore recorded under master, while schemas and objects are
    // recorded under DB1.
    return {call(u"master"_s, codeAssistEditionSql()),
            call(u"master"_s, codeAssistDatabasesSql()),
            call(u"master"_s, codeAssistCurrentDatabaseSql()),
            call(u"DB1"_s, codeAssistSchemasSql(u"DB1"_s, isOld)),
            call(u"DB1"_s, codeAssistObjectsSql(u"DB1"_s, isOld, false), {u"DBO"_s}),
            kRestore};
}

// The columns of dbo.orders in database.
QStringList columnCalls(const QString& database, bool azure = false)
{
    // Two statements build one column list, the columns and then the primary key, before the
    // session goes back to master.
    return {call(database, codeAssistColumnsSql(database), {u"DBO"_s, u"ORDERS"_s}),
            call(database, codeAssistPrimaryKeySql(database, azure), {u"DBO"_s, u"ORDERS"_s}),
            kRestore};
}

// ReserveWordList and Option are globals that code assist reads, so each test gets its own values
// and must leave the old ones behind for tests in other files.
class CodeAssistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_words = ReserveWordList;
        ReserveWordList = {u"FROM"_s, u"SELECT"_s};
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so an aborted test leaks neither its words nor its
        // options.
        ReserveWordList = m_words;
        Option = m_option;
    }

    // The session starts in master; the editor works in DB1, schema dbo.
    std::optional<CodeAssistList> run(ScriptedSession& db, const QString& token, const QString& text = {},
                                      int dbVer = 13, const QString& dataBase = u"DB1"_s)
    {
        // The defaults describe a version 13 server. Tests that expect an exception or a session
        // that does not start in master call ComputeCodeAssist directly, because the check below
        // would not fit them.
        std::optional<CodeAssistList> list = ComputeCodeAssist(db, token, text, dataBase, u"dbo"_s, dbVer);
        EXPECT_EQ(db.currentDatabase(), u"master"_s) << token.toStdString();
        return list;
    }

private:
    QStringList m_words;
    // Copied when the test object is built, which happens anew for each test and before SetUp, so
    // a test may change Option freely.
    TqvOption m_option = Option;
};

TEST_F(CodeAssistTest, EmptyTokenListsEverythingUnfiltered)
{
    ScriptedSession db(fixture(u"v13"_s));
    const std::optional<CodeAssistList> list = run(db, QString());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nameCaption, u"オブジェクト名"_s);
    EXPECT_EQ(list->typeCaption, u"タイプ"_s);
    // An empty name counts as a prefix of length zero, so a prefix is present although it is
    // empty. A name that ends in a dot has none.
    EXPECT_TRUE(list->hasPrefix);
    EXPECT_EQ(list->prefix, QString());
    EXPECT_EQ(shown(list), kDatabases + kSchemas + kObjects + kKeywords);
    EXPECT_EQ(sent(db), emptyTokenCalls());
}

TEST_F(CodeAssistTest, SchemaAndDotListsItsObjectsOnly)
{
    ScriptedSession db(fixture(u"v13"_s));
    // The name is tried as database, table or view, synonym and then schema, and the schema
    // matches. The alias o in the text has no part in it.
    const std::optional<CodeAssistList> list = run(db, u"dbo."_s, u"SELECT * FROM orders o"_s);
    EXPECT_EQ(shown(list), kObjects);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->hasPrefix);
    EXPECT_EQ(sent(db), (firstPartLookups(u"DBO"_s)
                         + QStringList{call(u"DB1"_s, codeAssistSchemaLookupSql(u"DB1"_s, false), {u"DBO"_s}),
                                       call(u"DB1"_s, codeAssistObjectsSql(u"DB1"_s, false, false), {u"DBO"_s}),
                                       kRestore}));
}

TEST_F(CodeAssistTest, AliasOfTheEditorTextListsColumns)
{
    ScriptedSession db(fixture(u"v13"_s));
    // Both comments are traps. Reading the first would bind o to customers, and reading the second
    // would put other words between FROM and orders.
    const std::optional<CodeAssistList> list =
        run(db, u"o."_s, u"-- FROM customers o\r\nSELECT * FROM /* x o */ orders o WHERE o."_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nameCaption, u"列名"_s);
    EXPECT_EQ(list->typeCaption, u"データ型"_s);
    EXPECT_EQ(shown(list), kColumnsOfOrders);
    // The alias counts after O has failed as database, table and synonym. No further lookup is
    // sent for orders; its columns are read at once.
    EXPECT_EQ(sent(db), firstPartLookups(u"O"_s) + columnCalls(u"DB1"_s));
}

TEST_F(CodeAssistTest, ThreePartNameListsColumnsOfThatDatabase)
{
    ScriptedSession db(fixture(u"v13"_s));
    const std::optional<CodeAssistList> list = run(db, u"DB2.dbo.[orders]."_s);
    EXPECT_EQ(shown(list), (QStringList{u"*||-1"_s, u"id|int|46"_s, u"item|varchar(20)|46"_s}));
    // Each part is tried in several roles. DBO is first tested as a database, then the pair DB2
    // and DBO as schema and table, then DBO as a schema. ORDERS is tested as a database from
    // inside DB2, because the session has switched by then, and the found table ends the search
    // without a synonym lookup.
    EXPECT_EQ(sent(db), (QStringList{
                            call(u"master"_s, codeAssistEditionSql()),
                            call(u"master"_s, codeAssistDatabaseLookupSql(false), {u"DB2"_s}),
                            call(u"master"_s, codeAssistDatabaseLookupSql(false), {u"DBO"_s}),
                            call(u"master"_s, codeAssistCurrentDatabaseSql()),
                            call(u"DB2"_s, codeAssistTableLookupSql(u"DB2"_s, false), {u"DB2"_s, u"DBO"_s}),
                            call(u"DB2"_s, codeAssistSynonymLookupSql(u"DB2"_s), {u"DB2"_s, u"DBO"_s}),
                            call(u"DB2"_s, codeAssistSchemaLookupSql(u"DB2"_s, false), {u"DBO"_s}),
                            call(u"DB2"_s, codeAssistDatabaseLookupSql(false), {u"ORDERS"_s}),
                            call(u"DB2"_s, codeAssistTableLookupSql(u"DB2"_s, false), {u"DBO"_s, u"ORDERS"_s}),
                        } + columnCalls(u"DB2"_s)));
}

TEST_F(CodeAssistTest, SynonymTypedInAnyCaseListsItsBaseTable)
{
    ScriptedSession db(fixture(u"v13"_s));
    // The lookup uses SYN_ORDERS, while the prefix stays as typed. The column list is not narrowed
    // by "am"; that is left to the popup.
    const std::optional<CodeAssistList> list = run(db, u"syn_Orders.am"_s);
    EXPECT_EQ(shown(list), kColumnsOfOrders);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->prefix, u"am"_s);
    EXPECT_EQ(sent(db), firstPartLookups(u"SYN_ORDERS"_s) + columnCalls(u"DB1"_s));
}

TEST_F(CodeAssistTest, SchemaAndPrefixListsObjectsWithDatabasesAndSchemas)
{
    ScriptedSession db(fixture(u"v13"_s));
    const std::optional<CodeAssistList> list = run(db, u"dbo.ord"_s);
    // With a prefix the databases and schemas join the objects, but the keywords stay out because
    // a schema was named.
    EXPECT_EQ(shown(list), kDatabases + kSchemas + kObjects);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->hasPrefix);
    EXPECT_EQ(list->prefix, u"ord"_s);
    // The database list is read under DB1 here, unlike for an empty name, since the lookups of DBO
    // have already switched the session.
    EXPECT_EQ(sent(db), (firstPartLookups(u"DBO"_s)
                         + QStringList{call(u"DB1"_s, codeAssistSchemaLookupSql(u"DB1"_s, false), {u"DBO"_s}),
                                       call(u"DB1"_s, codeAssistDatabasesSql()),
                                       call(u"DB1"_s, codeAssistSchemasSql(u"DB1"_s, false)),
                                       call(u"DB1"_s, codeAssistObjectsSql(u"DB1"_s, false, false), {u"DBO"_s}),
                                       kRestore}));
}

TEST_F(CodeAssistTest, OtherListsOfTheDecisionTable)
{
    struct Case {
        const char* why;
        QString token;
        QString text;
        QStringList candidates;
    };
    // Each row is one token with its editor text and the candidates expected for it. The row X.i
    // finds the alias written as a small x, so alias names match in any case, and it follows the
    // three-part name into DB2.
    const Case cases[] = {
        {"lone dot: the default schema's objects with the schemas", u"."_s, {}, kSchemas + kObjects},
        {"a database: its schemas", u"DB2."_s, {}, {u"dbo|SCHEMA|2"_s}},
        {"database and schema: its objects", u"[DB2].dbo."_s, {}, {u"orders|TABLE|45"_s}},
        {"a table: its columns", u"orders."_s, {}, kColumnsOfOrders},
        {"alias of a three-part name", u"X.i"_s, u"select * from [DB2].dbo.orders x"_s,
         {u"*||-1"_s, u"id|int|46"_s, u"item|varchar(20)|46"_s}},
        {"a routine lists nothing", u"usp_orders."_s, {}, {}},
        {"a name no lookup finds", u"nothing."_s, u"SELECT * FROM orders o"_s, {}},
        {"a broken editor text hides no lookup", u"nothing."_s, u"SELECT ) FROM ((( 'x"_s, {}},
        {"a synonym lookup that fails counts as not found", u"syn_broken."_s, {}, {}},
        {"a schema then a database", u"dbo.DB2."_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new session for each row keeps the rows independent of the database and the calls of
        // the row before.
        ScriptedSession db(fixture(u"v13"_s));
        EXPECT_EQ(shown(run(db, c.token, c.text)), c.candidates);
    }
}

TEST_F(CodeAssistTest, FivePartsSendNothing)
{
    ScriptedSession db(fixture(u"v13"_s));
    // The number of parts is judged before the session is touched, so not even the edition query
    // goes out.
    EXPECT_FALSE(run(db, u"a.b.c.d.e"_s));
    EXPECT_TRUE(db.calls().empty());
}

TEST_F(CodeAssistTest, FailedLookupReachesTheCallerAndTheDatabaseIsRestored)
{
    ScriptedSession db(fixture(u"v13"_s));
    // This lookup error must reach the caller, in contrast to a failing synonym lookup, which
    // counts as not found.
    try {
        (void)ComputeCodeAssist(db, u"broken."_s, {}, u"DB1"_s, u"dbo"_s, 13);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 208);
    }
    // The way back to master has to run on the error path as well, or the user's next statement
    // would run in DB1.
    EXPECT_EQ(db.currentDatabase(), u"master"_s);
    EXPECT_EQ(sent(db).last(), kRestore);
}

TEST_F(CodeAssistTest, DatabaseNameIsQuotedInEveryUseLine)
{
    ScriptedSession db(fixture(u"v13"_s));
    // The closing bracket in a]b must be doubled, giving [a]]b], or the name would end after the
    // a. No schemas or objects are expected for this name, and no listed database is marked as
    // current.
    EXPECT_EQ(shown(run(db, QString(), {}, 13, u"a]b"_s)),
              (QStringList{u"master|DATABASE|116"_s, u"DB1|DATABASE|116"_s, u"DB2|DATABASE|116"_s} + kKeywords));
    int useLines = 0;
    for (const ScriptedCall& c : db.calls()) {
        // Skips statements without a use line and the final return to master, which leaves those
        // that switch to the editor's database.
        if (!c.sql.startsWith(u"use "_s) || c.sql == u"use [master]\r\n"_s)
            continue;
        ++useLines;
        EXPECT_TRUE(c.sql.startsWith(u"use [a]]b]\r\n"_s)) << c.sql.toStdString();
        EXPECT_EQ(c.database, u"a]b"_s);
    }
    // The two are the schemas and the objects. Without this count the loop would also pass if no
    // use line had been sent.
    EXPECT_EQ(useLines, 2);
}

TEST_F(CodeAssistTest, Version8ReadsUsersAndNoSynonyms)
{
    ScriptedSession db(fixture(u"v8"_s));
    EXPECT_EQ(shown(run(db, QString(), {}, 8)), kDatabases + kSchemas + kObjectsV8 + kKeywords);
    EXPECT_EQ(shown(run(db, u"o."_s, u"SELECT * FROM orders o"_s, 8)),
              (QStringList{u"*||-1"_s, u"id|int|46"_s, u"note|nvarchar(4000)|-1"_s, u"amount|decimal(10,2)|-1"_s,
                           u"code|char(5)|-1"_s, u"ratio|float(53)|-1"_s}));
    // Both requests ran on the same session, so the recorded calls are the two sequences end to
    // end. The edition is read again by the second request.
    EXPECT_EQ(sent(db), emptyTokenCalls(true) + firstPartLookups(u"O"_s, true) + columnCalls(u"DB1"_s));
    ScriptedSession schema(fixture(u"v8"_s));
    EXPECT_EQ(shown(run(schema, u"sales."_s, {}, 8)), QStringList{u"customers|TABLE|45"_s});
    EXPECT_TRUE(sent(schema).contains(call(u"DB1"_s, codeAssistSchemaLookupSql(u"DB1"_s, true), {u"SALES"_s})));
}

// Azure refuses "use" of any database but the one the session logged on to: code assist
// reads where the session is, with no use line, offers that database alone among the
// databases (the fixture's server has others), and a name of another database lists nothing
// (no lookup there, no error).
TEST_F(CodeAssistTest, AzureReadsTheSessionsDatabaseOnly)
{
    // The fixture is read by hand so that its start database can be changed to DB1. On Azure the
    // session is already where the editor works, so the helper that expects master does not apply.
    QFile file(fixture(u"azure"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject onDb1 = QJsonDocument::fromJson(file.readAll()).object();
    onDb1.insert(u"database"_s, u"DB1"_s);
    const QStringList kSessionDb = {u"DB1|DATABASE|1"_s};
    struct Case {
        const char* why;
        QString token;
        QString text;
        QStringList shown;
    };
    // The first two rows expect the same list, since a typed prefix does not filter here. The
    // three rows that name DB2 expect no candidates and, by the check below, no exception.
    const Case cases[] = {
        {"empty name", QString(), {}, kSessionDb + kSchemas + kObjects + kKeywords},
        {"a typed prefix", u"d"_s, {}, kSessionDb + kSchemas + kObjects + kKeywords},
        {"a schema and a typed prefix", u"dbo.o"_s, {}, kSessionDb + kSchemas + kObjects},
        {"alias of a table", u"o."_s, u"SELECT * FROM orders o"_s, kColumnsOfOrders},
        {"the session's database named", u"DB1.dbo."_s, {}, kObjects},
        {"another database", u"DB2."_s, {}, {}},
        {"a schema of another database", u"DB2.dbo."_s, {}, {}},
        {"a table of another database", u"DB2.dbo.orders."_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedSession db(onDb1, u"codeassist-azure"_s);
        std::optional<CodeAssistList> list;
        EXPECT_NO_THROW(list = ComputeCodeAssist(db, c.token, c.text, u"DB1"_s, u"dbo"_s, 12));
        EXPECT_EQ(shown(list), c.shown);
        // No statement may switch, which rules out the closing return as well, and each must have
        // run in DB1.
        for (const ScriptedCall& call : db.calls()) {
            EXPECT_FALSE(call.sql.startsWith(u"use "_s, Qt::CaseInsensitive)) << call.sql.toStdString();
            EXPECT_EQ(call.database, u"DB1"_s) << call.sql.toStdString();
        }
    }
}

// The editor and its popup as ShowCodeAssist drives them.
class FakePopup final : public ICodeAssistPopup {
public:
    void SetColumns(const QString& nameCaption, const QString& typeCaption) override
    {
        columns = {nameCaption, typeCaption};
    }
    void AddCandidate(const CodeAssistCandidate& c) override { candidates.push_back(c); }
    void SetBuffer(const QString& b) override { buffer = b; }
    // Keeps the captions that start with the buffer, in any case. With no buffer set the empty
    // string is used, which every caption starts with, so the whole list is visible.
    void ShowItems() override
    {
        visible.clear();
        for (const CodeAssistCandidate& c : candidates)
            if (c.caption.startsWith(buffer.value_or(QString()), Qt::CaseInsensitive))
                visible << c.caption;
    }
    int VisibleCount() const override { return int(visible.size()); }
    // Takes the first visible caption, or an empty string when nothing is visible.
    void AcceptSelected() override { accepted = visible.value(0); }
    void ShowList() override { listShown = true; }

    QStringList columns;
    std::vector<CodeAssistCandidate> candidates;
    // Optional so that a test can tell a buffer that was never set from one set to an empty
    // string.
    std::optional<QString> buffer;
    QStringList visible;
    QString accepted;
    bool listShown = false;
};

class FakeMemo final : public ICodeAssistMemo {
public:
    QString GetCodeAssistToken() const override { return token; }
    QString CodeAssistText() const override { return text; }
    // The popup's existence is the open state, so a test can fake an open popup by filling the
    // member itself.
    bool HasCodeAssist() const override { return popup != nullptr; }
    ICodeAssistPopup& CreateCodeAssist(QObject* owner, int x, int y, const QStringList& wordTable,
                                       bool useBQuote) override
    {
        // Keeps the arguments for the test to check. The memo owns the popup, and creating another
        // destroys the one before along with references to it.
        created = {owner, x, y, wordTable, useBQuote};
        popup = std::make_unique<FakePopup>();
        return *popup;
    }

    struct Created {
        QObject* owner = nullptr;
        int x = 0, y = 0;
        QStringList wordTable;
        bool useBQuote = false;
    };
    QString token;
    QString text;
    std::unique_ptr<FakePopup> popup;
    Created created;
};

TEST_F(CodeAssistTest, SingleMatchIsTakenAtOnce)
{
    ScriptedSession db(fixture(u"v13"_s));
    FakeMemo memo;
    // Of the databases, schemas and objects offered for this token, fn_total alone starts with
    // FN_T when case is ignored, so it is accepted without showing the list.
    memo.token = u"dbo.FN_T"_s;
    Option.UseLowerName = false;
    QObject owner;
    ShowCodeAssist(memo, &owner, db, u"DB1"_s, u"dbo"_s, 13, 120, 48);
    ASSERT_TRUE(memo.popup);
    EXPECT_EQ(memo.created.owner, &owner);
    EXPECT_EQ(memo.created.x, 120);
    EXPECT_EQ(memo.created.y, 48);
    EXPECT_EQ(memo.created.wordTable, ReserveWordList);
    EXPECT_FALSE(memo.created.useBQuote);
    EXPECT_EQ(memo.popup->columns, (QStringList{u"オブジェクト名"_s, u"タイプ"_s}));
    EXPECT_EQ(memo.popup->buffer, u"FN_T"_s);
    EXPECT_EQ(memo.popup->accepted, u"fn_total"_s);
    EXPECT_FALSE(memo.popup->listShown);
    EXPECT_EQ(db.currentDatabase(), u"master"_s);
}

TEST_F(CodeAssistTest, SeveralMatchesShowTheList)
{
    ScriptedSession db(fixture(u"v13"_s));
    FakeMemo memo;
    memo.token = u"o."_s;
    memo.text = u"SELECT * FROM orders o"_s;
    ShowCodeAssist(memo, nullptr, db, u"DB1"_s, u"dbo"_s, 13, 0, 0);
    ASSERT_TRUE(memo.popup);
    EXPECT_FALSE(memo.popup->buffer);
    // The star and the five columns of orders. The name ends in a dot, so no buffer is set and
    // nothing is filtered out.
    EXPECT_EQ(memo.popup->visible.size(), 6);
    EXPECT_TRUE(memo.popup->listShown);
    EXPECT_TRUE(memo.popup->accepted.isEmpty());
}

TEST_F(CodeAssistTest, NothingWhenOffOrOpenOrNoList)
{
    // One session serves all three parts. The first two must send nothing, so the calls found at
    // the end belong to the third.
    ScriptedSession db(fixture(u"v13"_s));
    FakeMemo memo;
    memo.token = u"dbo."_s;
    Option.CodeAssist = false;
    ShowCodeAssist(memo, nullptr, db, u"DB1"_s, u"dbo"_s, 13, 0, 0);
    EXPECT_FALSE(memo.popup);
    EXPECT_TRUE(db.calls().empty());

    Option.CodeAssist = true;
    // Stands for a popup that is already open. It must get no candidates, and no query may be
    // sent.
    memo.popup = std::make_unique<FakePopup>();
    ShowCodeAssist(memo, nullptr, db, u"DB1"_s, u"dbo"_s, 13, 0, 0);
    EXPECT_TRUE(memo.popup->candidates.empty());
    EXPECT_TRUE(db.calls().empty());

    memo.popup.reset();
    memo.token = u"nothing."_s;
    ShowCodeAssist(memo, nullptr, db, u"DB1"_s, u"dbo"_s, 13, 0, 0);
    EXPECT_FALSE(memo.popup);
    // The lookups did run, so the missing popup comes from the empty result and not from an early
    // exit.
    EXPECT_FALSE(db.calls().empty());
}

} // namespace

} // namespace qvsub_codeassist_test
