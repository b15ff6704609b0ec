// The scripted session: fixture matching, parameters, "use" tracking, strict failures.
#include "support/qvtest.h"

#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <optional>

namespace dbscripted_test {

using namespace Qt::StringLiterals;

namespace {

// Drives Query objects against ScriptedSession, which answers statements from a JSON fixture in
// place of a server, and checks what comes back. A typical test sets the text, opens or executes
// it, then reads the fields, the messages and what db.script() recorded. A statement the script
// does not expect is reported to a failure handler and also thrown as ScriptMismatch, while
// scripted server errors arrive as DbError. Most tests share the Scripted fixture, which collects
// those reports; the delay and fault tests build their scripts inline and replace the waiting or
// the answers.
QString fixture(const QString& name)
{
    // A null name gives the directory with its trailing slash, which the factory test cuts off to
    // fill QV_SCRIPTED_DIR.
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name;
}

// GoogleTest makes a new object for each test, so the session, its use of one-time entries and the
// reported list start fresh every time.
class Scripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler belongs to ScriptedBackEnd as a class, not to db, so failures of further
        // sessions a test opens (edits, typed) land in reported too. What the call returns is kept
        // for TearDown.
        harness = ScriptedBackEnd::setFailureHandler([this](const QString& text) { reported << text; });
    }
    // The handler set above captures this, so it has to be replaced before the object dies;
    // otherwise a later failure would append to a destroyed list.
    void TearDown() override { ScriptedBackEnd::setFailureHandler(harness); }

    std::function<void(const QString&)> harness;

    // Members are built before SetUp runs, so anything reported while this session is constructed
    // goes to the earlier handler and not to reported.
    ScriptedSession db{fixture(u"scripted-basic.json"_s)};
    QStringList reported;
};

TEST_F(Scripted, AnswersByNormalisedTextWithTypedValues)
{
    Query q(&db);
    // The tab, the line breaks and the doubled spaces are deliberate: the next test sends the same
    // words on one line and gets the same two records.
    q.setSQL(u"select name, state,\n\tis_read_only,  size_mb, price\r\n  from sys.databases order by name"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(1).dataType(), FieldType::Byte);
    EXPECT_EQ(q.field(2).dataType(), FieldType::Boolean);
    EXPECT_EQ(q.field(3).dataType(), FieldType::FMTBcd);
    EXPECT_EQ(q.field(4).dataType(), FieldType::Currency);
    EXPECT_EQ(q.field(2).asString(), u"False"_s);
    // Thirty digits, more than a double can carry, so the value has to stay exact from the fixture
    // to the field's text.
    EXPECT_EQ(q.field(3).asString(), u"12345678901234567890.1234567891"_s);
    q.next();
    EXPECT_EQ(q.field(0).asString(), u"売上DB"_s);
    EXPECT_EQ(q.field(2).asString(), u"True"_s);
    EXPECT_TRUE(q.field(3).isNull());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(Scripted, TakenRecordsKeepTheirOrderAndLeaveTheDatasetOpenAndEmpty)
{
    Query q(&db);
    q.setSQL(u"select name, state, is_read_only, size_mb, price from sys.databases order by name"_s);
    q.open();
    // Taking the rows moves them out of the dataset: it stays active but holds no records, so a
    // second take yields none. The query has to be opened again to fetch them anew.
    const RowStore fetched = q.takeRows();
    ASSERT_EQ(fetched.rowCount(), 2);
    EXPECT_EQ(fetched.text(0, 0), u"master"_s);
    EXPECT_EQ(fetched.text(1, 0), u"売上DB"_s);
    EXPECT_TRUE(fetched.isNull(1, 3));
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.takeRows().rowCount(), 0);

    // Records in another order than fetched are taken in the order they are shown.
    q.open();
    // The second argument asks for descending order, which turns master, 売上DB into 売上DB, master.
    // Row 1 of the sorted store is therefore row 0 of the fetched one, as the price comparison
    // below relies on.
    q.sortRecords(0, true);
    const RowStore sorted = q.takeRows();
    ASSERT_EQ(sorted.rowCount(), 2);
    EXPECT_EQ(sorted.text(0, 0), u"売上DB"_s);
    EXPECT_TRUE(sorted.isNull(0, 3));
    EXPECT_EQ(sorted.text(1, 4), fetched.text(0, 4));
}

TEST_F(Scripted, MatchesByQueryIdAndChecksParameters)
{
    Query q(&db);
    q.setQueryId(u"qryColumns"_s);
    q.setSQL(u"select c.name from sys.columns c where schema_name(c.object_id) = :SCHEMA and c.object_id = :OBJID"_s);
    q.paramByName(u"SCHEMA"_s).setAsWideString(u"dbo"_s);
    q.paramByName(u"OBJID"_s).setValue(42);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);

    // Text and query id are unchanged; the value 43 in place of 42 is enough to make the statement
    // unexpected.
    q.paramByName(u"OBJID"_s).setValue(43);
    EXPECT_THROW(q.open(), ScriptMismatch);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(u"c.object_id = :OBJID"_s));
    EXPECT_TRUE(reported[0].contains(u"OBJID=43"_s));
    // The script keeps its own list of failures, with the same texts in the same order as the
    // handler received.
    EXPECT_EQ(db.script().failures(), reported);
}

TEST_F(Scripted, TracksTheDatabaseOfUseLinesAndRecordsEveryCall)
{
    Query q(&db);
    std::vector<DbMessage> live;
    // The callback hears messages as they arrive, while q.messages() keeps them for later; both
    // must end up with two.
    q.setMessageCallback([&](const DbMessage& m) { live.push_back(m); });
    q.setSQL(u"use [Sales]\r\nselect name from sys.tables"_s);
    q.open();
    // The session learns its database from the use line in the text, and the entry for the select
    // is matched in that database.
    EXPECT_EQ(db.currentDatabase(), u"Sales"_s);
    EXPECT_EQ(q.field(0).asString(), u"Orders"_s);
    ASSERT_EQ(live.size(), 2u);   // the context change, then the statement's own message
    EXPECT_EQ(live[0].native, 5701);
    EXPECT_EQ(live[1].text, u"Warning: statistics are old"_s);
    EXPECT_EQ(q.messages().size(), 2u);

    // The same statement outside that database is not expected.
    q.setSQL(u"use master select name from sys.tables"_s);
    EXPECT_THROW(q.open(), ScriptMismatch);
    // A refused statement is recorded as well, with its full text and the database its own use
    // prefix switched to, even where no line break ends that prefix.
    ASSERT_EQ(db.calls().size(), 2u);
    EXPECT_EQ(db.calls()[0].database, u"Sales"_s);
    EXPECT_EQ(db.calls()[1].database, u"master"_s);
    EXPECT_EQ(db.calls()[1].sql, u"use master select name from sys.tables"_s);
}

TEST_F(Scripted, StrictFailureIsNoServerErrorAndNamesTheStatement)
{
    Query q(&db);
    q.setSQL(u"select * from something_unexpected"_s);
    // The order of the handlers matters: were ScriptMismatch derived from DbError, the first one
    // would catch it and fail the test. Code that handles server errors must not swallow a mistake
    // in the script.
    try {
        q.open();
        FAIL() << "an unexpected statement was answered";
    } catch (const DbError&) {
        FAIL() << "a strict failure must not look like a server error";
    } catch (const ScriptMismatch& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(u"select * from something_unexpected"_s));
    }
}

// What a box of the program shows when the demo meets a statement it does not know: the
// statement's first line without a value it carried; the harness still gets everything.
TEST_F(Scripted, StrictFailureShowsTheFirstLineWithoutItsLiterals)
{
    // One unexpected statement, and how the exception may and may not show it.
    struct Case {
        const char* why;
        QString sql;
        QString queryId;
        QString shown;            // the statement as the failure names it
        QStringList neverShown;   // literals and values that stay out of it
    };
    // Names in brackets and keywords stay, string literals become N'…' and numbers become ?. A
    // doubled quote does not end a literal, and a literal over several lines does not end the
    // statement's first line. A leading use line is passed over. The cut comes after 80
    // characters: "select " is 7, and 73 x's fill the rest before the ellipsis.
    const Case cases[] = {
        {"a login's password", u"CREATE LOGIN [bob] WITH PASSWORD = N'Pa''ss w0rd!', CHECK_POLICY = OFF"_s, {},
         u"CREATE LOGIN [bob] WITH PASSWORD = N'…', CHECK_POLICY = OFF"_s, {u"Pa"_s, u"w0rd"_s}},
        {"the first line only", u"use [Sales]\r\nupdate dbo.Customers\r\nset email = N'a@b.jp'\r\nwhere id = 7"_s, {},
         u"update dbo.Customers"_s, {u"a@b.jp"_s, u"7"_s}},
        {"numbers, binaries and comments", u"insert into t values (42, 0xDEADBEEF, 3.5e2) -- note 99"_s, {},
         u"insert into t values (?, ?, ?) --…"_s, {u"42"_s, u"DEADBEEF"_s, u"99"_s}},
        {"a literal over several lines", u"exec sp_addlogin N'bob', N'line1\nline2'"_s, {},
         u"exec sp_addlogin N'…', N'…'"_s, {u"line1"_s, u"line2"_s}},
        {"a bound value and the query id", u"select name from t where id = :ID"_s, u"t.qryName"_s,
         u"select name from t where id = :ID"_s, {u"12345"_s}},
        {"a long line is cut", u"select "_s + QString(100, u'x') + u" from t"_s, {},
         u"select "_s + QString(73, u'x') + u"…"_s, {u" from t"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The list lives as long as the test, so it is emptied for each case; otherwise the check
        // for exactly one report would fail from the second case on.
        reported.clear();
        Query q(&db);
        q.setQueryId(c.queryId);
        // Lets setSQL make a parameter of :ID, so that the loop below has something to bind. For
        // texts without a marker the loop does nothing.
        q.setParamCreation(true);
        q.setSQL(c.sql);
        for (Param& p : q.params())
            p.setValue(12345);
        try {
            q.open();
            FAIL() << "an unexpected statement was answered";
        } catch (const ScriptMismatch& e) {
            const QString text = QString::fromUtf8(e.what());
            // Matching the end, not just the content, proves that nothing follows the shortened
            // statement, such as parameter values or further lines.
            EXPECT_TRUE(text.endsWith(u":\n"_s + c.shown)) << text.toStdString();
            // The database is read from the session each time because a case with a use line may
            // have changed it.
            EXPECT_TRUE(text.contains(db.currentDatabase())) << text.toStdString();
            if (!c.queryId.isEmpty())
                EXPECT_TRUE(text.contains(c.queryId)) << text.toStdString();
            for (const QString& secret : c.neverShown)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        }
        ASSERT_EQ(reported.size(), 1);
        EXPECT_TRUE(reported[0].contains(c.sql)) << "the test's author sees the whole statement";
    }
}

TEST_F(Scripted, ScriptedServerErrorCarriesItsFields)
{
    Query q(&db);
    q.setSQL(u"delete from missing"_s);
    try {
        q.execSQL();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 208);
        EXPECT_EQ(e.sqlState(), u"42S02"_s);
        EXPECT_EQ(e.line(), 3);
        EXPECT_TRUE(e.fromServer());
    }
}

TEST_F(Scripted, FirstResultIsTheQuerysAndLaterOnesAreDrained)
{
    Query q(&db);
    q.setSQL(u"exec dbo.batch"_s);
    q.open();
    EXPECT_EQ(q.field(0).fieldName(), u"a"_s);
    EXPECT_EQ(q.rowsAffected(), 7);   // the last non-negative count
    // The return value tells whether there was a result set: true for the batch, false for the
    // insert further down, which only has a count.
    EXPECT_TRUE(q.openOrExecute());
    // Only the first result's single column is visible; the later results were read for their
    // counts and messages, not shown.
    EXPECT_EQ(q.fieldCount(), 1);

    Query ins(&db);
    ins.setSQL(u"insert into log (msg) values (:MSG)"_s);
    ins.params()[0].setAsWideString(u"x"_s);
    EXPECT_FALSE(ins.openOrExecute());
    EXPECT_EQ(ins.rowsAffected(), 1);
    EXPECT_THROW(ins.open(), DbError);   // no result set to open
}

TEST_F(Scripted, OutputParametersArriveOnceTheResultsAreRead)
{
    Query q(&db);
    q.setSQL(u"exec :RET = dbo.next_key :TABLE, :KEY output"_s);
    q.paramByName(u"RET"_s).setKind(ParamKind::Result);
    q.paramByName(u"TABLE"_s).setAsWideString(u"Orders"_s);
    q.paramByName(u"KEY"_s).setKind(ParamKind::Out);
    // KEY is given no value, so its type is stated explicitly.
    q.paramByName(u"KEY"_s).setDataType(FieldType::Integer);
    q.execSQL();
    EXPECT_EQ(q.paramByName(u"RET"_s).value().toInt(), 0);
    // An empty QVariant also converts to 0, so the check above would pass if nothing had arrived.
    // This one proves that the return value was delivered.
    EXPECT_FALSE(q.paramByName(u"RET"_s).isNull());
    EXPECT_EQ(q.paramByName(u"KEY"_s).asString(), u"1042"_s);
    EXPECT_EQ(q.paramByName(u"TABLE"_s).asString(), u"Orders"_s);
    EXPECT_EQ(q.rowsAffected(), 1);
}

TEST_F(Scripted, ListenersFollowTheDatasetUnlessControlsAreDisabled)
{
    Query q(&db);
    std::vector<std::pair<DataSet::Event, int>> heard;
    const int id = q.addListener([&](DataSet::Event e, int row) { heard.emplace_back(e, row); });
    q.setSQL(u"select id, customer from dbo.Orders"_s);
    q.open();
    q.next();
    using E = DataSet::Event;
    // The number is a row index, or -1 where the event concerns no single row: the appended rows
    // start at 0, and next() moves to 1.
    const std::vector<std::pair<E, int>> opened = {{E::Opened, -1}, {E::RowsAppended, 0}, {E::RecordMoved, 1}};
    EXPECT_EQ(heard, opened);
    heard.clear();
    // While controls are disabled the two moves are not announced one by one; enabling them again
    // sends a single Changed in their place.
    q.disableControls();
    q.first();
    q.last();
    q.enableControls();
    EXPECT_EQ(heard, (std::vector<std::pair<E, int>>{{E::Changed, -1}}));
    q.removeListener(id);
    q.close();
    // Still the one Changed from before: close() no longer reaches the removed listener.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Scripted, OnceEntriesAnswerInTurn)
{
    Query q(&db);
    q.setSQL(u"select next_id from counters"_s);
    // Only one entry is marked for single use. It answers first with 1 and is then spent; an
    // ordinary entry gives 2 from there on, as often as it is asked.
    EXPECT_EQ(db.script().unusedOnceEntries(), QStringList{u"select next_id from counters"_s});
    q.open();
    EXPECT_TRUE(db.script().unusedOnceEntries().isEmpty());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
}

TEST_F(Scripted, EditsSendKeyedStatements)
{
    Query q(&db);
    q.setReadOnly(false);
    q.setSQL(u"select id, customer from dbo.Orders"_s);
    q.open();
    // The target is read from the select's text and bracketed part by part. An empty target would
    // leave nothing to post to, hence the ASSERT.
    ASSERT_EQ(q.editTarget(), u"[dbo].[Orders]"_s);
    q.last();
    q.edit();
    q.fieldByName(u"customer"_s).setAsString(u"Z"_s);
    q.post();
    // The test never starts a transaction itself: post() wraps its statement in one and commits
    // it.
    EXPECT_EQ(db.script().events(), (QStringList{u"connect"_s, u"begin"_s, u"commit"_s}));

    // A delete that finds no row is an error and changes nothing here.
    q.first();
    EXPECT_THROW(q.deleteRecord(), DbError);
    EXPECT_EQ(q.recordCount(), 2);
    // The failed delete was rolled back, and the record stays in the dataset, so the screen and
    // the server still agree.
    EXPECT_EQ(db.script().events().last(), u"rollback"_s);
}

TEST_F(Scripted, EditsQuoteEveryNameAndBindEveryValue)
{
    // Names holding "]" are bracketed with it doubled; values, hostile or NULL, are bound.
    ScriptedSession edits(fixture(u"scripted-edit.json"_s));
    Query q(&edits);
    q.setReadOnly(false);
    // In the text a closing bracket inside a name is doubled, so [cu]]st] is the column cu]st, and
    // fieldByName below takes the plain name.
    q.setSQL(u"select id, [cu]]st], note from [we]]ird].[Or]]ders]"_s);
    q.open();
    ASSERT_EQ(q.editTarget(), u"[we]]ird].[Or]]ders]"_s);
    q.edit();
    q.fieldByName(u"cu]st"_s).setAsString(u"x'); drop table t --"_s);
    q.fieldByName(u"note"_s).clear();
    q.post();
    // The new record sets id and cu]st but leaves note alone, so the value shown after post can
    // only have come back from the session.
    q.append();
    q.fieldByName(u"id"_s).setValue(3);
    q.fieldByName(u"cu]st"_s).setAsString(u"]]"_s);
    q.post();
    // The new row shows what the server stored, its default included.
    EXPECT_EQ(q.fieldByName(u"note"_s).asString(), u"default note"_s);
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName(u"id"_s).asInteger(), 2);
    q.deleteRecord();
    // Two records at first, one appended, one deleted.
    EXPECT_EQ(q.recordCount(), 2);

    // Without a key every comparable column names the row; large values are left out.
    Query log(&edits);
    log.setReadOnly(false);
    log.setSQL(u"select at, msg, body from dbo.Log"_s);
    log.open();
    log.edit();
    log.fieldByName(u"msg"_s).setAsString(u"seen"_s);
    log.post();

    // The generated statements are checked by the fixture: an entry left unused means an expected
    // update, insert or delete was not sent, and a statement that differs from its entry would
    // show up in reported.
    EXPECT_TRUE(edits.script().unusedOnceEntries().isEmpty()) << edits.script().unusedOnceEntries().join(u'\n').toStdString();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_F(Scripted, TypedInTextMustBeAValueOfTheFieldsType)
{
    ScriptedSession typed(fixture(u"scripted-types.json"_s));
    Query q(&typed);
    q.setReadOnly(false);
    q.setSQL(u"select i, b, s, l, f, r, d, m, ok, at, name, bin, day from dbo.Typed"_s);
    q.open();
    // Marks for the two outcomes that are not a stored text. NULL needs its own, because an empty
    // string is a valid value for name.
    const QString kNull = u"<null>"_s;
    const QString kRefused = u"<refused>"_s;
    // Refusals sit at the edges of each type: 2147483648 is one past int, 32768 one past smallint,
    // -1 is below tinyint's 0. Accepted text comes back in the field's own form, so 1e3 reads
    // 1000, -.5 reads -0.5 and ff reads 0xFF. Empty input is NULL for numbers, booleans and dates,
    // but an empty value for text and binary.
    const struct {
        const char* field;
        QString in;
        QString stored;
    } cases[] = {
        {"i", u" 42 "_s, u"42"_s},
        {"i", u"-2147483648"_s, u"-2147483648"_s},
        {"i", u"2147483648"_s, kRefused},
        {"i", u"abc"_s, kRefused},          // would travel as 0
        {"i", u"1.5"_s, kRefused},
        {"i", u""_s, kNull},                // not 0
        {"b", u"255"_s, u"255"_s},
        {"b", u"-1"_s, kRefused},
        {"s", u"32768"_s, kRefused},
        {"l", u"9223372036854775807"_s, u"9223372036854775807"_s},
        {"f", u"1e3"_s, u"1000"_s},
        {"f", u"x"_s, kRefused},
        {"f", u"  "_s, kNull},
        {"r", u"0.1"_s, u"0.1"_s},
        {"d", u"12345678901234567890.123456"_s, u"12345678901234567890.123456"_s},
        {"d", u"-.5"_s, u"-0.5"_s},
        {"d", u"1.2.3"_s, kRefused},
        {"m", u""_s, kNull},
        {"ok", u"FALSE"_s, u"False"_s},
        {"ok", u"1"_s, u"True"_s},
        {"ok", u"maybe"_s, kRefused},       // would travel as False
        {"ok", u""_s, kNull},
        {"at", u""_s, kNull},
        {"at", u"2024-05-06 07:08:09"_s, u"2024/05/06 07:08:09"_s},
        {"name", u""_s, u""_s},             // an empty string stays a string
        {"bin", u"0xab01"_s, u"0xAB01"_s},
        {"bin", u"ff"_s, u"0xFF"_s},
        {"bin", u""_s, u"0x"_s},
        {"bin", u"hello"_s, kRefused},      // would store the bytes of its hex-looking letters
        {"bin", u"0xABC"_s, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.in.toStdString() + "'");
        q.edit();
        Field& f = q.fieldByName(QString::fromLatin1(c.field));
        const QString before = f.asString();
        if (c.stored == kRefused) {
            EXPECT_THROW(f.setAsString(c.in), DbError);
            // A refused text must leave the field as it was, not cleared or half converted.
            EXPECT_EQ(f.asString(), before);
        } else {
            f.setAsString(c.in);
            EXPECT_EQ(f.isNull() ? kNull : f.asString(), c.stored);
        }
        // Drops the edit after a refusal too, so each case starts from the record as fetched.
        q.cancel();
    }

    // Typed values meet the same checks.
    q.edit();
    EXPECT_THROW(q.fieldByName(u"i"_s).setValue(1.5), DbError);
    EXPECT_THROW(q.fieldByName(u"i"_s).setValue(u"abc"_s), DbError);
    q.fieldByName(u"i"_s).setValue(qint64(7));
    EXPECT_EQ(q.fieldByName(u"i"_s).asString(), u"7"_s);
    q.fieldByName(u"ok"_s).setValue(false);
    EXPECT_EQ(q.fieldByName(u"ok"_s).asString(), u"False"_s);
    q.fieldByName(u"at"_s).setValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    // The date and clock time are kept as given, milliseconds included, and only labelled UTC. A
    // conversion from local time would shift the hour on machines in other zones.
    EXPECT_EQ(q.fieldByName(u"at"_s).asDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    // The field holds a date only, so the 07:08 is dropped.
    q.fieldByName(u"day"_s).setValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8)));   // a date picker's value
    EXPECT_EQ(q.fieldByName(u"day"_s).asString(), u"2024/05/06"_s);
    q.fieldByName(u"d"_s).setValue(QVariant());
    EXPECT_TRUE(q.fieldByName(u"d"_s).isNull());
    q.cancel();
}

TEST_F(Scripted, LaterFailureKeepsTheFirstResultBesideTheError)
{
    Query q(&db);
    q.setSQL(u"select 1 as a select * from missing"_s);
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 208);
    }
    // open() threw, yet the query is left open on the result that came before the error. The
    // ASSERT guards the field access that follows.
    ASSERT_TRUE(q.isOpen());
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(Scripted, EveryMessageOfABatchArrivesInOrder)
{
    // The fails flag marks a batch whose later statement raises an error; messages lists what has
    // to be heard up to that point, so 'never' is missing from the third.
    struct Case { const char* sql; QStringList messages; bool fails; };
    const Case cases[] = {
        {"print 'a'; select 1 as x; print 'b'; select 2 as y", {u"a"_s, u"b"_s}, false},
        {"raiserror('n', 10, 1) with nowait; select 1 as x; print 'tail'", {u"n"_s, u"tail"_s}, false},
        {"print 'before'; insert into log (msg) values ('x'); select * from missing; print 'never'", {u"before"_s}, true},
    };
    for (const Case& c : cases) {
        for (const bool open : {true, false}) {
            SCOPED_TRACE(std::string(c.sql) + (open ? " (open)" : " (exec)"));
            Query q(&db);
            QStringList heard;
            q.setMessageCallback([&](const DbMessage& m) { heard << m.text; });
            q.setSQL(QString::fromUtf8(c.sql));
            try {
                // execSQL() is paired with false through the comma operator only to give both arms
                // of the conditional the same type; the result is not used.
                open ? q.openOrExecute() : (q.execSQL(), false);
                EXPECT_FALSE(c.fails);
            } catch (const DbError& e) {
                EXPECT_TRUE(c.fails);
                EXPECT_EQ(e.native(), 208);   // the second statement's error, after the first one's count
                EXPECT_EQ(q.rowsAffected(), 1);
            }
            QStringList kept;
            for (const DbMessage& m : q.messages())
                kept << m.text;
            // The kept list and the callback must agree, whether the batch was opened or executed
            // and even if it ended in an error.
            EXPECT_EQ(kept, c.messages);
            EXPECT_EQ(heard, c.messages);
        }
    }
}

TEST_F(Scripted, UpdateTableNameServesResultsWithoutABaseTable)
{
    Query q(&db);
    q.setReadOnly(false);
    q.setSQL(u"exec dbo.batch"_s);
    q.open();
    // Allowing edits is not enough: an exec names no table, so there is nowhere to write until a
    // name is supplied.
    EXPECT_FALSE(q.canModify());
    // A global that queries consult when asked, so it takes effect on one already open. The
    // query's own setUpdateTableName, used below, outranks it.
    UpdateTableName = u"[master].[dbo].[batch_rows]"_s;
    EXPECT_TRUE(q.canModify());
    EXPECT_EQ(q.editTarget(), u"[master].[dbo].[batch_rows]"_s);
    q.setUpdateTableName(u"[x]"_s);
    EXPECT_EQ(q.editTarget(), u"[x]"_s);
    // The global outlives this test; left set, it could give a target to the join in the next one,
    // which expects none.
    UpdateTableName.clear();
}

// The table read from the text is kept between calls: a new text must not keep the old one.
TEST_F(Scripted, EditTargetFollowsEachNewText)
{
    Query q(&db);
    const std::pair<QString, QString> cases[] = {
        {u"select a from dbo.T"_s, u"[dbo].[T]"_s},
        {u"select a from U"_s, u"[U]"_s},
        {u"select a from T join U on 1 = 1"_s, QString()},
        {u"select a from dbo.T"_s, u"[dbo].[T]"_s},
    };
    for (const auto& [sql, target] : cases) {
        q.setSQL(sql);
        // Asked twice on purpose: the first call reads the new text, the second may answer from
        // what was kept, and both must give the same. The join comes between two single tables to
        // show that an empty result replaces an older one.
        EXPECT_EQ(q.editTarget(), target) << sql.toStdString();
        EXPECT_EQ(q.editTarget(), target) << sql.toStdString();
    }
}

TEST(ScriptedFactory, ServerNameNeedsTheTestSwitch)
{
    const QByteArray oldAllow = qgetenv("QV_ALLOW_SCRIPTED");
    const QByteArray oldDir = qgetenv("QV_SCRIPTED_DIR");
    // resolveFixturePath looks for fixtures by bare name, so the directory is supplied here
    // without its trailing slash.
    qputenv("QV_SCRIPTED_DIR", QFile::encodeName(fixture(QString()).chopped(1)));
    Connection c;
    c.setParam(u"Server"_s, u"scripted:scripted-basic"_s);
    qunsetenv("QV_ALLOW_SCRIPTED");
    // The scripted: prefix alone must not be enough; the same connection opens once
    // QV_ALLOW_SCRIPTED is set.
    EXPECT_THROW(c.open(), DbError);
    qputenv("QV_ALLOW_SCRIPTED", "1");
    c.open();
    EXPECT_EQ(c.driverName(), u"scripted"_s);
    EXPECT_EQ(c.serverVersion(), u"13.00.4001"_s);
    Query q(&c);
    q.setSQL(u"select SERVERPROPERTY('productversion')"_s);
    q.open();
    EXPECT_EQ(q.field(0).asString(), u"13.0.4001.0"_s);
    // The clone takes over the parameters but not the open session, so it needs its own open().
    std::unique_ptr<Connection> second = c.cloneParams();
    second->open();   // a second session on the same fixture
    EXPECT_TRUE(second->connected());
    EXPECT_THROW(resolveFixturePath(u"no-such-fixture"_s), DbError);
    qputenv("QV_ALLOW_SCRIPTED", oldAllow);
    qputenv("QV_SCRIPTED_DIR", oldDir);
}

} // namespace

TEST(ScriptedDelay, EveryStatementWaitsTheDelayAndAnEntryItsOwn)
{
    // An entry's delay is given in seconds: 0.5 shows up below as 500000 microseconds, next to the
    // 2000 of the general 2 ms.
    const QJsonObject fixture{
        {u"statements"_s, QJsonArray{QJsonObject{{u"sql"_s, u"select 1"_s}},
                                     QJsonObject{{u"sql"_s, u"select 2"_s}, {u"delay"_s, 0.5}}}}};
    ScriptedSession db(fixture, u"delay"_s);
    std::vector<qint64> waits;
    db.script().setStatementDelay(std::chrono::milliseconds(2));
    // Records each wait in place of sleeping, so the test takes no time and can compare exact
    // values.
    db.script().setSleeper([&waits](ScriptedBackEnd::Duration d) { waits.push_back(d.count()); });
    Query q(&db);
    q.setParamCreation(false);
    for (const QString& sql : {u"select 1"_s, u"use Sales\r\nselect 1"_s, u"select 2"_s}) {
        q.setSQL(sql);
        q.execSQL();
    }
    // Three texts, four waits: the use line travels as a statement of its own before its select.
    // The last entry's delay replaces the general one and is not added to it.
    EXPECT_EQ(waits, (std::vector<qint64>{2000, 2000, 2000, 500000})) << "one wait per round trip";
    db.script().setStatementDelay(ScriptedBackEnd::Duration(0));
    waits.clear();
    q.setSQL(u"select 1"_s);
    q.execSQL();
    // With a delay of zero the sleeper is not called at all, not even with 0.
    EXPECT_TRUE(waits.empty());
}

TEST(ScriptedFault, EveryStatementFailsUntilTheFaultIsClearedAndADropEndsTheSession)
{
    const QJsonObject fixture{{u"statements"_s, QJsonArray{QJsonObject{{u"sql"_s, u"select 1"_s}}}}};
    ScriptedSession db(fixture, u"fault"_s);
    Query q(&db);
    q.setParamCreation(false);
    // Returns the error, or nothing on success. A ScriptMismatch is no DbError, so it would escape
    // from here and fail the test.
    const auto run = [&q](const QString& sql) -> std::optional<DbError> {
        q.setSQL(sql);
        try {
            q.execSQL();
        } catch (const DbError& e) {
            return e;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(run(u"select 1"_s));

    db.script().setFault(ScriptedBackEnd::Fault::ServerError,
                         DbError::Info{229, u"42000"_s, u"permission denied"_s, 1, true});
    // The fault comes before any matching: even a text the fixture lacks gets error 229 and not a
    // ScriptMismatch, and the use line fails as well.
    for (const QString& sql : {u"select 1"_s, u"use Sales"_s, u"a statement no fixture knows"_s}) {
        const std::optional<DbError> e = run(sql);
        ASSERT_TRUE(e) << sql.toStdString();
        EXPECT_EQ(e->native(), 229);
        EXPECT_EQ(e->message(), u"permission denied"_s);
    }
    EXPECT_EQ(db.script().faultedStatements(), 3);

    db.script().setFault(ScriptedBackEnd::Fault::Dropped);
    const std::optional<DbError> dropped = run(u"select 1"_s);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->sqlState(), u"08S01"_s);
    // A dropped connection is reported by the client side, so the error does not claim to come
    // from the server.
    EXPECT_FALSE(dropped->fromServer());
    EXPECT_TRUE(run(u"select 1"_s)) << "every later statement on the dead session fails too";
    // A unit of work asks the server first: on a dead session it cannot even begin.
    EXPECT_THROW(db.startTransaction(), DbError);
    // The failed begin must not leave the session believing that a transaction is open.
    EXPECT_FALSE(db.inTransaction());

    db.script().setFault(ScriptedBackEnd::Fault::None);
    // Clearing the fault revives the same session; it does not have to be opened again.
    EXPECT_FALSE(run(u"select 1"_s));
}

} // namespace dbscripted_test
