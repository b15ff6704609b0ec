// The ODBC back end for real, against the SQLite ODBC driver.
#include "support/qvtest.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbodbc.h"
#include "platform/db/dbquery.h"
#include "platform/db/sqliteodbc.h"

namespace dbodbc_sqlite_test {

using namespace Qt::StringLiterals;

namespace {

class OdbcSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SqliteOdbc::driverInstalled())
            GTEST_SKIP() << "SQLite ODBC driver (libsqliteodbc) not installed";
        db = sqlite.connect();
        exec(u"create table t (id integer primary key, name nvarchar(50), amount varchar(60), "
             u"f float, ok bit, data varbinary(16), at datetime)"_s);
    }

    void exec(const QString& sql)
    {
        Query q(db.get());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
    }

    int count(const QString& where = QString())
    {
        Query q(db.get());
        q.setSQL(u"select count(*) from t "_s + where);
        q.open();
        return q.field(0).asInteger();
    }

    SqliteOdbc sqlite;
    std::unique_ptr<Connection> db;
};

TEST_F(OdbcSqlite, TypedValuesRoundTripThroughParameters)
{
    Query ins(db.get());
    ins.setSQL(u"insert into t (id, name, amount, f, ok, data, at) values (:ID, :NAME, :AMOUNT, :F, :OK, :DATA, :AT)"_s);
    ASSERT_EQ(ins.params().count(), 7);
    ins.paramByName(u"id"_s).setValue(1);
    ins.paramByName(u"NAME"_s).setAsWideString(u"日本語テキスト ①"_s);
    ins.paramByName(u"AMOUNT"_s).setAsWideString(u"12345678901234567890.1234567891"_s);
    ins.paramByName(u"F"_s).setValue(1.5);
    ins.paramByName(u"OK"_s).setValue(true);
    ins.paramByName(u"DATA"_s).setValue(QByteArray("\x00\xff\x10", 3));
    ins.paramByName(u"AT"_s).setAsWideString(u"2024-01-02 03:04:05.123"_s);
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);

    Query nulls(db.get());
    nulls.setSQL(u"insert into t (id, name) values (:ID, :NAME)"_s);
    nulls.params()[0].setValue(2);
    nulls.params()[1].setDataType(FieldType::WideString);   // NULL
    nulls.execSQL();

    Query q(db.get());
    q.setSQL(u"select id, name, amount, f, ok, data, at from t order by id"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).dataType(), FieldType::Integer);
    EXPECT_EQ(q.field(3).dataType(), FieldType::Float);
    EXPECT_EQ(q.field(4).dataType(), FieldType::Boolean);
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), u"日本語テキスト ①"_s);
    EXPECT_EQ(q.fieldByName(u"amount"_s).asString(), u"12345678901234567890.1234567891"_s);
    EXPECT_EQ(q.fieldByName(u"f"_s).asString(), u"1.5"_s);
    EXPECT_EQ(q.fieldByName(u"ok"_s).asString(), u"True"_s);
    EXPECT_EQ(q.fieldByName(u"data"_s).asBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(q.fieldByName(u"at"_s).asString(), u"2024/01/02 03:04:05"_s);   // the application's formats
    EXPECT_EQ(q.fieldByName(u"at"_s).asDateTime().time().msec(), 123);
    EXPECT_EQ(q.cellText(0, 6), u"2024-01-02 03:04:05.123"_s);                 // stored as the server wrote it
    q.next();
    EXPECT_EQ(q.field(0).asString(), u"2"_s);
    EXPECT_TRUE(q.fieldByName(u"name"_s).isNull());
    EXPECT_TRUE(q.fieldByName(u"data"_s).isNull());
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), QString());
}

TEST_F(OdbcSqlite, LongValuesComeWholeWhateverSizeTheDriverStates)
{
    // The SQLite driver calls text columns 65536 wide (read piecewise) and blobs 255 wide
    // (bound, then re-read when a value is longer).
    exec(u"create table big (id int, memo text, data blob)"_s);
    QString memo;
    for (int i = 0; i < 3000; ++i)
        memo += u"長い文章%1,"_s.arg(i);
    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data.append(char(i % 251));
    Query ins(db.get());
    ins.setSQL(u"insert into big values (:ID, :MEMO, :DATA)"_s);
    ins.params()[0].setValue(1);
    ins.params()[1].setAsWideString(memo);
    ins.params()[2].setValue(data);
    ins.execSQL();
    ins.params()[0].setValue(2);
    ins.params()[1].setAsWideString(u"short"_s);
    ins.params()[2].setValue(QByteArray("\x01", 1));
    ins.execSQL();

    // A declared size SQLite does not keep: long values deep inside a block are read whole.
    exec(u"create table narrow (id int, code varchar(5))"_s);
    exec(u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 700) "
         u"insert into narrow select x, case when x % 97 = 0 then replace(hex(zeroblob(300 + x)), '00', 'w') else 'c' || x end from c"_s);
    Query n(db.get());
    n.setSQL(u"select id, code from narrow order by id"_s);
    n.open();
    ASSERT_EQ(n.recordCount(), 700);
    for (int r : {0, 96, 193, 290, 679}) {
        const int id = r + 1;
        EXPECT_EQ(n.cellText(r, 1), id % 97 == 0 ? QString(300 + id, u'w') : u"c%1"_s.arg(id)) << id;
    }

    Query q(db.get());
    q.setSQL(u"select memo from big order by id"_s);
    q.open();
    EXPECT_EQ(q.field(0).dataType(), FieldType::Memo);
    EXPECT_EQ(q.field(0).asString(), memo);
    q.setSQL(u"select data from big order by id"_s);
    q.open();
    EXPECT_EQ(q.field(0).asBytes(), data);
    q.next();
    EXPECT_EQ(q.field(0).asBytes(), QByteArray("\x01", 1));
}

// SQLite has no output parameters: parameters bound for output go in as inputs, typed or
// not, and the statement runs; an output-only one is NULL before and after.
TEST_F(OdbcSqlite, OutputParametersGoInAsInputsAndNoValueIsMadeUp)
{
    Query q(db.get());
    q.setSQL(u"select :A as a, :B as b, :D as d"_s);
    q.paramByName(u"A"_s).setKind(ParamKind::InOut);
    q.paramByName(u"A"_s).setValue(5);
    q.paramByName(u"B"_s).setKind(ParamKind::Out);
    q.paramByName(u"B"_s).setDataType(FieldType::TimeStamp);
    q.paramByName(u"D"_s).setKind(ParamKind::InOut);
    q.paramByName(u"D"_s).setDataType(FieldType::BCD);
    q.paramByName(u"D"_s).setPrecision(10);
    q.paramByName(u"D"_s).setScale(2);
    q.paramByName(u"D"_s).setValue(u"12.50"_s);
    q.open();
    EXPECT_EQ(q.fieldByName(u"a"_s).asString(), u"5"_s);
    EXPECT_TRUE(q.fieldByName(u"b"_s).isNull());
    EXPECT_EQ(q.fieldByName(u"d"_s).asString(), u"12.50"_s);
    EXPECT_TRUE(q.paramByName(u"B"_s).isNull());
}

TEST_F(OdbcSqlite, MarkersInsideLiteralsAndCommentsStayText)
{
    // (The SQLite driver itself counts a "?" in a comment as a marker, so the comments
    // here hold colons only; comment question marks are covered by the scanner's table.)
    exec(u"create table [c:d] (x int)"_s);
    Query q(db.get());
    q.setSQL(u"select '?' as a, ':x' as b, :V as v, (select count(*) from [c:d]) as n -- :y\n/* :z */"_s);
    ASSERT_EQ(q.params().count(), 1);
    EXPECT_EQ(q.params()[0].name(), u"V"_s);
    q.paramByName(u"v"_s).setAsWideString(u"value"_s);
    q.open();
    EXPECT_EQ(q.field(0).asString(), u"?"_s);
    EXPECT_EQ(q.field(1).asString(), u":x"_s);
    EXPECT_EQ(q.field(2).asString(), u"value"_s);

    // With parameter creation off the text goes as it stands: ":x" is plain text
    Query raw(db.get());
    raw.setParamCreation(false);
    raw.setSQL(u"select ':x' || '?' as a"_s);
    EXPECT_TRUE(raw.params().isEmpty());
    raw.open();
    EXPECT_EQ(raw.field(0).asString(), u":x?"_s);
}

TEST_F(OdbcSqlite, ParametersBindByPositionAndRepeatedNamesShareAValue)
{
    exec(u"insert into t (id, name) values (1, 'a'), (2, 'b'), (3, 'c')"_s);
    Query q(db.get());
    q.setSQL(u"select name from t where id = :A or id = :B or id + 1 = :A order by id"_s);
    ASSERT_EQ(q.params().count(), 2);
    q.params()[0].setValue(2);
    q.params()[1].setValue(3);
    q.open();
    ASSERT_EQ(q.recordCount(), 3);   // ids 1 (1 + 1 = 2), 2, 3
    EXPECT_THROW(q.params()[2], DbError);   // more values than markers
}

TEST_F(OdbcSqlite, ParameterArraysInsertEveryRowAndReportStatus)
{
    // The SQLite driver counts the sets it ran but leaves their statuses unset, so its
    // arrays run one set at a time whatever the setting asks.
    for (const QString& arrays : {u"Yes"_s, u"No"_s}) {
        SCOPED_TRACE(arrays.toStdString());
        exec(u"delete from t"_s);
        db->setParam(u"ParamArrays"_s, arrays);
        Query q(db.get());
        q.setSQL(u"insert into t (id, name) values (:ID, :NAME)"_s);
        const int n = 120;
        q.params().setArraySize(n);
        for (int i = 0; i < n; ++i) {
            q.params()[0].setValueAt(i, i + 1);
            q.params()[1].setValueAt(i, u"行 %1"_s.arg(i + 1));
        }
        q.execute(50, 0);
        q.execute(70, 50);
        EXPECT_EQ(q.rowsAffected(), 70);
        ASSERT_EQ(q.rowStatus().size(), 70u);
        EXPECT_EQ(q.rowStatus().back(), ParamRowStatus::Success);
        EXPECT_EQ(count(), n);
        EXPECT_EQ(count(u"where name = '行 120'"_s), 1);

        // A type declared for the NULLs never forces the other values into it.
        Query mix(db.get());
        mix.setSQL(u"insert into t (id, name) values (:ID, :NAME)"_s);
        mix.params().setArraySize(2);
        mix.params()[0].setValueAt(0, 900);
        mix.params()[0].setValueAt(1, 901);
        mix.params()[1].setDataType(FieldType::Integer);
        mix.params()[1].setValueAt(0, u"abc"_s);
        mix.execute(2);
        EXPECT_EQ(count(u"where id = 900 and name = 'abc'"_s), 1);
        EXPECT_EQ(count(u"where id = 901 and name is null"_s), 1);

        // A failing set stops the run with its error; the caller learns which sets were
        // applied (the driver counts the sets it processed but leaves their statuses unset).
        Query dup(db.get());
        dup.setSQL(u"insert into t (id) values (:ID)"_s);
        dup.params().setArraySize(10);
        for (int i = 0; i < 10; ++i)
            dup.params()[0].setValueAt(i, 500 + i);
        dup.params()[0].setValueAt(4, 1);   // duplicate key
        EXPECT_THROW(dup.execute(10), DbError);
        using S = ParamRowStatus;
        EXPECT_EQ(dup.rowStatus(), (std::vector<S>{S::Success, S::Success, S::Success, S::Success, S::Error,
                                                   S::Unused, S::Unused, S::Unused, S::Unused, S::Unused}));
        EXPECT_EQ(dup.rowsAffected(), 4);
        EXPECT_EQ(count(u"where id between 500 and 503"_s), 4);
        EXPECT_EQ(count(u"where id between 504 and 509"_s), 0);
    }
}

// Texts and bytes are declared at their type's limit or as long types: every value of a
// batch still arrives whole, empty ones empty and NULLs NULL.
TEST_F(OdbcSqlite, ValuesOfAnyLengthArriveWholeInOneArray)
{
    exec(u"create table vals (id int, memo text, data blob)"_s);
    const std::vector<std::pair<QVariant, QVariant>> values = {
        {u""_s, QByteArray("")},
        {QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QByteArray>())},
        {QString(4000, u'a'), QByteArray(8000, 'b')},
        {QString(4001, u'c'), QByteArray(8001, 'd')},
        {u"short"_s, QByteArray("\x01", 1)},
    };
    Query ins(db.get());
    ins.setSQL(u"insert into vals values (:ID, :MEMO, :DATA)"_s);
    ins.params().setArraySize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        ins.params()[0].setValueAt(int(i), int(i));
        ins.params()[1].setValueAt(int(i), values[i].first);
        ins.params()[2].setValueAt(int(i), values[i].second);
    }
    ins.execute(int(values.size()));

    Query q(db.get());
    q.setSQL(u"select memo, data from vals order by id"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i, q.next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.field(0).isNull(), values[i].first.isNull());
        EXPECT_EQ(q.field(0).asString(), values[i].first.toString());
        EXPECT_EQ(q.field(1).isNull(), values[i].second.isNull());
        EXPECT_EQ(q.field(1).asBytes(), values[i].second.toByteArray());
    }
}

// The statement of an array run is kept for the next run of its text: it still runs after its
// table was dropped and made again with the columns in another order, and not after the
// table is gone.
TEST_F(OdbcSqlite, KeptArrayStatementFollowsItsTable)
{
    Query q(db.get());
    q.setSQL(u"insert into kept (id, name) values (:ID, :NAME)"_s);
    const auto run = [&](int first) {
        q.params().setArraySize(2);
        for (int i = 0; i < 2; ++i) {
            q.params()[0].setValueAt(i, first + i);
            q.params()[1].setValueAt(i, u"名前 %1"_s.arg(first + i));
        }
        q.execute(2);
        EXPECT_EQ(q.rowsAffected(), 2);
    };
    const auto rows = [&] {
        Query r(db.get());
        r.setSQL(u"select id, name from kept order by id"_s);
        r.open();
        QStringList out;
        for (; !r.eof(); r.next())
            out << r.field(0).asString() + u' ' + r.field(1).asString();
        return out;
    };
    exec(u"create table kept (id int, name text)"_s);
    run(1);
    run(3);
    exec(u"drop table kept"_s);
    exec(u"create table kept (name text, extra int default 7, id int)"_s);
    run(5);
    EXPECT_EQ(rows(), (QStringList{u"5 名前 5"_s, u"6 名前 6"_s}));
    exec(u"drop table kept"_s);
    EXPECT_THROW(run(7), DbError);
}

TEST_F(OdbcSqlite, FetchAllNavigatesWithStableBookmarks)
{
    Query ins(db.get());
    ins.setSQL(u"insert into t (id) values (:ID)"_s);
    ins.params().setArraySize(1000);
    for (int i = 0; i < 1000; ++i)
        ins.params()[0].setValueAt(i, i + 1);
    ins.execute(1000);

    Query q(db.get());
    q.setSQL(u"select id from t order by id"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.eof());
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), 1000);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 1000);   // the last record stays current
    q.setRecNo(600);
    const Bookmark at600 = q.bookmark();
    EXPECT_EQ(q.moveBy(-599), -599);
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.moveBy(-1), 0);
    EXPECT_TRUE(q.bof());
    const Bookmark at1 = q.bookmark();
    EXPECT_EQ(q.compareBookmarks(at1, at600), -1);
    EXPECT_EQ(q.compareBookmarks(at600, at1), 1);
    q.gotoBookmark(at600);
    EXPECT_EQ(q.field(0).asInteger(), 600);
    EXPECT_EQ(q.cellText(999, 0), u"1000"_s);

    int walked = 0;
    for (q.first(); !q.eof(); q.next())
        ++walked;
    EXPECT_EQ(walked, 1000);
}

TEST_F(OdbcSqlite, RowByRowClosesEarlyAndYieldsTheSessionToAnotherStatement)
{
    exec(u"insert into t (id) values (1), (2), (3), (4), (5)"_s);
    Query rows(db.get());
    rows.setFetchMode(Query::FetchMode::RowByRow);
    rows.setSQL(u"select id from t order by id"_s);
    rows.open();
    EXPECT_EQ(rows.field(0).asInteger(), 1);
    rows.next();
    EXPECT_EQ(rows.field(0).asInteger(), 2);
    EXPECT_EQ(rows.recNo(), 2);

    // Another statement on the same session: the reader's rest is fetched first.
    EXPECT_EQ(count(), 5);
    std::vector<int> rest;
    for (rows.next(); !rows.eof(); rows.next())
        rest.push_back(rows.field(0).asInteger());
    EXPECT_EQ(rest, (std::vector<int>{3, 4, 5}));

    Query first(db.get());
    first.setFetchMode(Query::FetchMode::RowByRow);
    first.setSQL(u"select id from t order by id desc"_s);
    first.open();
    EXPECT_EQ(first.field(0).asInteger(), 5);
    first.close();   // the rest is cancelled
    EXPECT_EQ(count(), 5);

    Query one(db.get());
    one.setSQL(u"select id from t order by id"_s);
    one.openFirstRow();
    EXPECT_EQ(one.recordCount(), 1);
    EXPECT_EQ(one.field(0).asInteger(), 1);
    one.next();
    EXPECT_TRUE(one.eof());
    EXPECT_EQ(count(), 5);
}

TEST_F(OdbcSqlite, RowByRowReadsAheadInBlocksAndHandsOutEveryRowInTurn)
{
    exec(u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 700) "
         u"insert into t (id, name) select x, 'n' || x from c"_s);
    // The driver's streaming mode: rows are made as they are fetched, so a failing row fails
    // its fetch and not the statement.
    db->setParam(u"ODBCOptions"_s, u"StepAPI=1"_s);
    struct Case {
        const char* what;
        int failAt;   // 0: none
    };
    for (const Case& c : {Case{"whole", 0}, Case{"fails in a later block", 600}, Case{"fails in the first block", 5}}) {
        SCOPED_TRACE(c.what);
        Query rows(db.get());
        rows.setFetchMode(Query::FetchMode::RowByRow);
        // abs() of the smallest integer overflows: SQLite fails that row. The columns are the
        // table's own, so the rows come in bound blocks.
        rows.setSQL(u"select id, name from t where case when id = %1 then abs(-9223372036854775807 - 1) else 0 end = 0 "
                    u"order by id"_s.arg(c.failAt));
        std::vector<int> seen;
        bool failed = false;
        try {
            rows.open();
            for (; !rows.eof(); rows.next()) {
                EXPECT_EQ(rows.loadedCount(), 1);
                EXPECT_EQ(rows.recNo(), int(seen.size()) + 1);
                EXPECT_EQ(rows.field(1).asString(), u"n%1"_s.arg(rows.field(0).asInteger()));
                seen.push_back(rows.field(0).asInteger());
            }
        } catch (const DbError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.failAt > 0);
        const int expected = c.failAt > 0 ? c.failAt - 1 : 700;
        ASSERT_EQ(int(seen.size()), expected);
        for (int i = 0; i < expected; ++i)
            ASSERT_EQ(seen[size_t(i)], i + 1);
        rows.close();
    }
    EXPECT_EQ(count(), 700);   // the session is free again

    // Another statement while rows read ahead are still unread: they come first, then the rest.
    Query rows(db.get());
    rows.setFetchMode(Query::FetchMode::RowByRow);
    rows.setSQL(u"select id from t order by id"_s);
    rows.open();
    rows.next();
    EXPECT_EQ(count(), 700);
    int expected = 2;
    for (; !rows.eof(); rows.next())
        ASSERT_EQ(rows.field(0).asInteger(), expected++);
    EXPECT_EQ(expected, 701);
}

TEST_F(OdbcSqlite, ClosingTheSessionUnderARowReaderKeepsItsRows)
{
    exec(u"insert into t (id) values (1), (2), (3), (4)"_s);
    Query rows(db.get());
    rows.setFetchMode(Query::FetchMode::RowByRow);
    rows.setSQL(u"select id from t order by id"_s);
    rows.open();
    rows.next();
    db->close();
    EXPECT_FALSE(db->connected());
    std::vector<int> seen{rows.field(0).asInteger()};
    for (rows.next(); !rows.eof(); rows.next())
        seen.push_back(rows.field(0).asInteger());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(count(), 4);   // the next statement reconnects
}

TEST_F(OdbcSqlite, EditsPostTheRightRows)
{
    exec(u"insert into t (id, name) values (1, 'one'), (2, 'two'), (3, 'three')"_s);
    Query q(db.get());
    q.setSQL(u"select id, name from t order by id"_s);
    q.open();
    EXPECT_FALSE(q.canModify());   // read-only until switched
    q.close();
    q.setReadOnly(false);
    q.open();
    ASSERT_TRUE(q.canModify()) << q.editTarget().toStdString();

    q.setRecNo(2);
    const Bookmark two = q.bookmark();
    q.edit();
    q.fieldByName(u"name"_s).setAsString(u"二"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), u"二"_s);

    q.append();
    q.fieldByName(u"id"_s).setValue(4);
    q.fieldByName(u"name"_s).setAsString(u"four"_s);
    q.post();
    EXPECT_EQ(q.recordCount(), 4);

    // Moving on while editing posts the edit.
    q.setRecNo(3);
    q.edit();
    q.fieldByName(u"name"_s).setAsString(u"THREE"_s);
    q.prior();
    EXPECT_EQ(q.state(), DataSet::State::Browse);

    q.first();
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bookmarkValid(two));
    q.gotoBookmark(two);
    EXPECT_EQ(q.fieldByName(u"id"_s).asInteger(), 2);

    Query check(db.get());
    check.setSQL(u"select id || ':' || name from t order by id"_s);
    check.open();
    QStringList rows;
    for (; !check.eof(); check.next())
        rows << check.field(0).asString();
    EXPECT_EQ(rows, (QStringList{u"2:二"_s, u"3:THREE"_s, u"4:four"_s}));
}

// The driver reports an AUTOINCREMENT key as generated: its value is read back with SQLite's
// own last_insert_rowid(). A plain INTEGER PRIMARY KEY is a column the user fills.
TEST_F(OdbcSqlite, InsertedRowKeepsItsRowidAndADateEditReadsBackTheSame)
{
    for (const char* key : {"integer primary key autoincrement", "integer primary key"}) {
        SCOPED_TRACE(key);
        exec(u"drop table if exists s"_s);
        exec(u"create table s (id %1, name nvarchar(20), day date)"_s.arg(QString::fromLatin1(key)));
        exec(u"insert into s (id, name, day) values (7, 'seven', '2024-01-02')"_s);
        Query q(db.get());
        q.setReadOnly(false);
        q.setSQL(u"select id, name, day from s order by id"_s);
        q.open();
        ASSERT_TRUE(q.canModify());
        const bool generated = q.fieldByName(u"id"_s).def().autoIncrement;
        EXPECT_EQ(generated, QByteArray(key).contains("autoincrement"));
        q.append();
        if (!generated)
            q.fieldByName(u"id"_s).setValue(8);
        q.fieldByName(u"name"_s).setAsString(u"eight"_s);
        q.post();
        EXPECT_EQ(q.fieldByName(u"id"_s).asInteger(), 8);
        // The new record is found again by its key.
        q.edit();
        q.fieldByName(u"name"_s).setAsString(u"八"_s);
        q.post();

        q.first();
        q.edit();
        q.fieldByName(u"day"_s).setAsString(u"2024/03/04"_s);
        q.post();
        EXPECT_EQ(q.fieldByName(u"day"_s).value().toDate(), QDate(2024, 3, 4));

        Query check(db.get());
        check.setSQL(u"select id || ':' || name || ':' || ifnull(day, '-') from s order by id"_s);
        check.open();
        QStringList rows;
        for (; !check.eof(); check.next())
            rows << check.field(0).asString();
        EXPECT_EQ(rows, (QStringList{u"7:seven:2024-03-04"_s, u"8:八:-"_s}));
    }
}

TEST_F(OdbcSqlite, FetchCanBeStoppedBetweenBlocks)
{
    exec(u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 1500) "
         u"insert into t (id) select x from c"_s);
    Query q(db.get());
    std::vector<int> seen;
    q.setFetchProgress([&](int records) {
        seen.push_back(records);
        return records < 500;
    });
    q.setSQL(u"select id from t order by id"_s);
    q.open();
    EXPECT_TRUE(q.fetchCancelled());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(q.recordCount(), seen.back());
    EXPECT_LT(q.recordCount(), 1500);
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), q.recordCount());
    EXPECT_EQ(count(), 1500);   // the session is free again
}

// With a notify interval the first block is told at once and the rest in one notice at the
// end, also when the fetch is stopped; the progress count never lags the rows fetched.
TEST_F(OdbcSqlite, ListenersHearLaterBlocksTogetherAtTheNotifyInterval)
{
    exec(u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 1500) "
         u"insert into t (id) select x from c"_s);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "read whole");
        Query q(db.get());
        q.setFetchNotifyInterval(3'600'000);
        std::vector<int> told;
        q.addListener([&](DataSet::Event e, int row) {
            if (e == DataSet::Event::RowsAppended)
                told.push_back(row);
        });
        std::vector<int> seen;
        q.setFetchProgress([&](int records) {
            seen.push_back(records);
            return !stop || records < 1000;
        });
        q.setSQL(u"select id from t order by id"_s);
        q.open();
        ASSERT_GE(seen.size(), 2u);
        EXPECT_GT(seen[1], seen[0]);
        EXPECT_EQ(told, (std::vector<int>{0, seen.front()}));
        EXPECT_EQ(q.recordCount(), seen.back());
        EXPECT_EQ(q.recordCount() < 1500, stop);
        q.last();
        EXPECT_EQ(q.field(0).asInteger(), q.recordCount());
    }
}

TEST_F(OdbcSqlite, FetchedRowsOutliveTheirConnection)
{
    exec(u"insert into t (id, name) values (1, 'a')"_s);
    Query q(db.get());
    q.setReadOnly(false);
    q.setSQL(u"select id, name from t"_s);
    q.open();
    db.reset();
    EXPECT_EQ(q.connection(), nullptr);
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), u"a"_s);
    EXPECT_FALSE(q.canModify());
}

TEST_F(OdbcSqlite, ResultWithoutATableCannotBeEdited)
{
    Query q(db.get());
    q.setReadOnly(false);
    q.setSQL(u"select 1 + 1 as two"_s);
    q.open();
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.edit(), DbError);
}

TEST_F(OdbcSqlite, FailingStatementGivesTheErrorFields)
{
    Query q(db.get());
    q.setSQL(u"select * from no_such_table"_s);
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState().size(), 5);
        EXPECT_TRUE(e.message().contains(u"no_such_table"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().startsWith(u'['));   // driver prefixes removed
    }
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(count(), 0);   // the session is still usable
}

TEST_F(OdbcSqlite, UnknownDriverFailsWithTheDriverManagersReason)
{
    auto c = sqlite.connect();
    c->setParam(u"ODBCDriver"_s, u"NoSuchDriver"_s);
    try {
        c->open();
        FAIL() << "connected without a driver";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(u"NoSuchDriver"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.fromServer());
    }
}

TEST_F(OdbcSqlite, HostilePasswordAddsNoKeywordForTheDriverManager)
{
    // The driver manager reads the string too, and a later Driver= there would load another
    // library. The SQLite driver cannot take such a value whole: it is refused, and the
    // session keeps working with a harmless one.
    const QString hostile[] = {u"a;Driver=/nonexistent/evil.so"_s, u"x};Driver=/nonexistent/evil.so;y={"_s,
                               u"}}};Driver=/nonexistent/evil.so"_s};
    for (const QString& pw : hostile) {
        SCOPED_TRACE(pw.toStdString());
        auto c = sqlite.connect();
        c->setParam(u"User_Name"_s, u"u"_s);
        c->setParam(u"Password"_s, pw);
        Query q(c.get());
        q.setSQL(u"select count(*) from t"_s);
        try {
            q.open();
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_FALSE(e.fromServer());
            EXPECT_FALSE(e.message().contains(pw));
        }
        c->setParam(u"Password"_s, u"a}b=c"_s);
        EXPECT_NO_THROW(q.open());
    }
}

TEST_F(OdbcSqlite, DatabaseFileNameReachesTheDriverAsTyped)
{
    // The SQLite driver reads a value up to the next ";" and knows no quoting, and the driver
    // manager garbles non-ASCII text for it: a name it can read whole is used as typed, one
    // it cannot is refused before anything is opened.
    const QString names[] = {u"a}b=c.db"_s, u" blank at both ends "_s, u"x{y}.db"_s, u"{lead"_s};
    QTemporaryDir dir;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        auto c = sqlite.connect();
        c->setParam(u"Database"_s, path);
        Query q(c.get());
        q.setParamCreation(false);
        q.setSQL(u"create table marker (x int)"_s);
        q.execSQL();
        EXPECT_TRUE(QFile::exists(path));
    }
    for (const QString& name : {u"a;b.db"_s, u"日本語.db"_s}) {
        auto c = sqlite.connect();
        c->setParam(u"Database"_s, dir.filePath(name));
        EXPECT_THROW(c->open(), DbError);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), std::size(names));
}

TEST_F(OdbcSqlite, TransactionsRollBackAndCommit)
{
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    exec(u"insert into t (id) values (1)"_s);
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 0);

    db->startTransaction();
    exec(u"insert into t (id) values (2)"_s);
    db->commit();
    auto other = sqlite.connect();
    Query q(other.get());
    q.setSQL(u"select count(*) from t"_s);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// SQLite cannot say what it holds (no @@TRANCOUNT): a failed statement inside the program's
// transaction changes nothing and is told to nobody.
TEST_F(OdbcSqlite, AFailedStatementInATransactionAsksNothingOfABackEndThatCannotTell)
{
    int told = 0;
    db->setTransactionEndedHook([&told](Connection&, const QString&, bool) { ++told; });
    db->setTransactionDoubtHook([&told](Connection&, const QString&) { ++told; });
    db->startTransaction();
    exec(u"insert into t (id) values (3)"_s);
    EXPECT_THROW(exec(u"insert into missing (id) values (1)"_s), DbError);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(db->inTransaction());
    db->commit();
    EXPECT_EQ(count(), 1);
}

TEST_F(OdbcSqlite, DisconnectEndsAnOpenTransaction)
{
    // A session left in a transaction (its rollback failed, or nobody ended it) must still
    // go: the driver refuses to disconnect it, and its handle would keep the locks.
    OdbcSession s;
    s.connect(db->params(), 5);
    s.setAutoCommit(false);
    Command cmd;
    cmd.sql = cmd.driverText = u"insert into t (id) values (77)"_s;
    s.execute(cmd).reset();
    const QString journal = sqlite.databaseFile() + u"-journal"_s;
    ASSERT_TRUE(QFile::exists(journal));   // the write transaction is open
    s.disconnect();
    EXPECT_FALSE(s.connected());
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(count(u"where id = 77"_s), 0);
}

TEST_F(OdbcSqlite, DisconnectFreesAnOpenCursorsStatementFirst)
{
    // ODBC frees a statement before its connection; a cursor that outlives the disconnect
    // must not reach its driver again, neither to read nor to free its handle.
    exec(u"insert into t (id) values (1), (2), (3), (4)"_s);
    const int refusedBefore = OdbcHandle::freeFailures();
    OdbcSession s;
    s.connect(db->params(), 5);
    Command cmd;
    cmd.sql = cmd.driverText = u"select id from t order by id"_s;
    std::unique_ptr<DbCursor> cursor = s.execute(cmd);
    RowStore rows;
    rows.reset(1);
    ASSERT_EQ(cursor->fetch(rows, 1), 1);
    s.disconnect();
    EXPECT_THROW(cursor->fetch(rows, 1), DbError);
    EXPECT_FALSE(cursor->nextResult());
    cursor->cancel();
    cursor.reset();
    EXPECT_EQ(OdbcHandle::freeFailures(), refusedBefore);
}

TEST_F(OdbcSqlite, NestedTransactionRollsBackOnlyItsOwnWork)
{
    db->startTransaction();
    exec(u"insert into t (id) values (1)"_s);
    db->startTransaction();
    EXPECT_EQ(db->transactionDepth(), 2);
    exec(u"insert into t (id) values (2)"_s);
    db->rollback();
    EXPECT_TRUE(db->inTransaction());
    db->startTransaction();
    exec(u"insert into t (id) values (3)"_s);
    db->commit();
    EXPECT_EQ(db->transactionDepth(), 1);
    db->commit();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(u"where id = 2"_s), 0);
}

TEST_F(OdbcSqlite, ChangingAParameterReconnectsWithTheNewValue)
{
    exec(u"insert into t (id) values (1)"_s);
    ASSERT_TRUE(db->connected());
    SqliteOdbc otherFile;   // a second, empty database
    db->setParam(u"database"_s, otherFile.databaseFile());
    EXPECT_FALSE(db->connected());
    EXPECT_EQ(db->param(u"DataBase"_s), otherFile.databaseFile());
    Query q(db.get());
    q.setSQL(u"select count(*) from sqlite_master"_s);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    EXPECT_TRUE(db->connected());
    EXPECT_FALSE(db->driverName().isEmpty());
    EXPECT_TRUE(db->infoReport().filter(u"Driver name = "_s).size() == 1);
}

TEST_F(OdbcSqlite, WaitHookBracketsEveryCall)
{
    QStringList seen;
    setBusyHook([&](bool busy) { seen << (busy ? u"on"_s : u"off"_s); });
    exec(u"insert into t (id) values (1)"_s);
    setBusyHook({});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), u"on"_s);
    EXPECT_EQ(seen.last(), u"off"_s);
    EXPECT_EQ(seen.count(u"on"_s), seen.count(u"off"_s));
}

} // namespace

namespace {

// Trimming is for the padding of fixed-length values only: a blank stored in a variable
// length value is data that exports and posted edits must give back.
TEST_F(OdbcSqlite, TrimDropsOnlyThePaddingOfFixedLengthValues)
{
    exec(u"create table pad (c char(6), nc nchar(6), v varchar(6), nv nvarchar(6))"_s);
    exec(u"insert into pad values ('ab  ', 'cd  ', 'ab  ', 'cd  ')"_s);
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim);
        Query q(db.get());
        q.formatOptions().strsTrim = trim;
        q.setSQL(u"select c, nc, v, nv from pad"_s);
        q.open();
        ASSERT_EQ(q.field(0).dataType(), FieldType::FixedChar);
        ASSERT_EQ(q.field(1).dataType(), FieldType::FixedWideChar);
        EXPECT_EQ(q.field(0).asString(), trim ? u"ab"_s : u"ab  "_s);
        EXPECT_EQ(q.field(1).asString(), trim ? u"cd"_s : u"cd  "_s);
        EXPECT_EQ(q.field(2).asString(), u"ab  "_s);
        EXPECT_EQ(q.field(3).asString(), u"cd  "_s);
    }
}

} // namespace

} // namespace dbodbc_sqlite_test
