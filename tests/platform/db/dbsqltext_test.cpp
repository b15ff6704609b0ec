// Reading SQL text without a server: markers, statement kinds, "use" lines.
#include "support/qvtest.h"

#include "platform/db/dbsqltext.h"
#include "platform/db/dbtypes.h"

#include <ctime>
#include <span>

namespace dbsqltext_test {

using namespace Qt::StringLiterals;

namespace {

// A column of a declared date or time type: "datetime", "datetime2(3)", "time(7)", "date".
FieldDef dateColumn(const QString& declared)
{
    // The type name is what stands before the bracket: "datetime2(3)" gives "datetime2", and a
    // text without a bracket, such as "date", comes back whole.
    const QString name = declared.section(u'(', 0, 0);
    FieldDef d;
    // The two exact names "date" and "time" get their own kinds and every other name becomes
    // TimeStamp. smalldatetime, datetime, datetime2 and datetimeoffset therefore share one kind
    // here, and the code under test can tell them apart by typeName alone.
    d.type = name == u"date"_s ? FieldType::Date : name == u"time"_s ? FieldType::Time : FieldType::TimeStamp;
    d.typeName = name;
    // For "datetime2(3)" the part after the bracket is "3)", and dropping its last character
    // leaves 3. Without a bracket datetime gets 3 and any other type 0, so a bare "datetime2"
    // means no fraction digits in these tests, although the server would take 7. A case that needs
    // seven digits has to write "datetime2(7)".
    d.scale = declared.contains(u'(') ? declared.section(u'(', 1).chopped(1).toInt() : name == u"datetime"_s ? 3 : 0;
    return d;
}

// Keeps just the stored text of the result, which is empty when the typed text was refused, so a
// case can state a refusal as an empty expectation. It reads the text under the date and time
// formats in force at the moment of the call, so a test that calls setDateTimeFormats changes what
// this returns.
QString storedIn(const QString& declared, const QString& typed)
{
    return typedDateTime(dateColumn(declared), typed).stored;
}

// One parse to check. The names list holds each distinct parameter once, in order of first
// appearance, so it can be shorter than the number of "?" in the expected text.
struct MarkerCase {
    const char* why;
    QString in;
    QString out;
    QStringList names;
};

TEST(ParamMarkers, FoundOnlyOutsideLiteralsCommentsAndNames)
{
    const MarkerCase cases[] = {
        {"plain markers in order", u"select * from t where a = :A and b = :b2"_s,
         u"select * from t where a = ? and b = ?"_s, {u"A"_s, u"b2"_s}},
        {"repeated name is one parameter", u"where a = :X or b = :x"_s, u"where a = ? or b = ?"_s, {u"X"_s}},
        {"string literal with doubled quote", u"select 'it''s :no ?' , :YES"_s,
         u"select 'it''s :no ?' , ?"_s, {u"YES"_s}},
        {"unicode literal", u"select N':no'"_s, u"select N':no'"_s, {}},
        {"bracketed name with ]] inside", u"select [a]]:b] from t"_s, u"select [a]]:b] from t"_s, {}},
        {"quoted identifier", u"select \"x:y\" from t"_s, u"select \"x:y\" from t"_s, {}},
        {"line comment", u"select 1 -- :no ?\n, :P"_s, u"select 1 -- :no ?\n, ?"_s, {u"P"_s}},
        {"nested block comment", u"/* a /* :no */ :no? */ :P"_s, u"/* a /* :no */ :no? */ ?"_s, {u"P"_s}},
        {"double colon is not a marker", u"select * from ::fn_helpcollations()"_s,
         u"select * from ::fn_helpcollations()"_s, {}},
        {"lone colon and question mark kept", u"select ? , a : b"_s, u"select ? , a : b"_s, {}},
        {"unterminated literal swallows the rest", u"select ':A"_s, u"select ':A"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ParsedSql p = parseParamMarkers(c.in);
        EXPECT_EQ(p.text, c.out);
        EXPECT_EQ(p.names, c.names);
    }
    // markerParam has one entry for each "?" written, holding the index of its name in the names
    // list. For ":A :B :A" the names are A and B, and the entries are 0, 1 and 0 again, so one
    // value can be bound at both places of A.
    const ParsedSql rep = parseParamMarkers(u":A :B :A"_s);
    EXPECT_EQ(rep.markerParam, (std::vector<int>{0, 1, 0}));
}

TEST(StatementKinds, JudgedFromTheMainKeyword)
{
    // The two CTE cases start with the same words and differ only after the closing bracket, so
    // the kind must come from the statement behind the WITH list. SELECT INTO is Other although it
    // starts with SELECT, because it creates a table instead of returning rows. A batch that opens
    // with DECLARE, or one with nothing but a comment, stays Unknown, which is a different answer
    // from Other.
    const struct {
        const char* why;
        QString sql;
        StatementKind kind;
    } cases[] = {
        {"select", u"  select 1"_s, StatementKind::Select},
        {"comment before select", u"-- x\n/* y */ SELECT a FROM t"_s, StatementKind::Select},
        {"parenthesised select", u"(select 1) union (select 2)"_s, StatementKind::Select},
        {"cte select", u"with c as (select 1 a) select * from c"_s, StatementKind::Select},
        {"cte delete", u"with c as (select 1 a) delete from t"_s, StatementKind::Other},
        {"lock hint", u"select * from t with (updlock) where a = 1"_s, StatementKind::SelectForLock},
        {"for update", u"select * from t for update"_s, StatementKind::SelectForLock},
        {"select into makes a table", u"select * into #t from t"_s, StatementKind::Other},
        {"exec", u"exec sp_who"_s, StatementKind::Execute},
        {"execute", u"EXECUTE dbo.p 1"_s, StatementKind::Execute},
        {"insert", u"insert into t values (1)"_s, StatementKind::Other},
        {"create", u"create view v as select 1 a"_s, StatementKind::Other},
        {"declare is not judged", u"declare @a int select @a"_s, StatementKind::Unknown},
        {"empty", u"  -- nothing"_s, StatementKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(statementKind(c.sql), c.kind);
    }
}

TEST(StatementKinds, ProcedureCallsAnswerAsProcedures)
{
    // The call may sit in the ODBC braces, with or without a return value marker before the equals
    // sign, and in either letter case. The negative cases guard the near misses: EXEC with a
    // bracketed string runs SQL text and no procedure, "executed" merely begins with the keyword,
    // and "{fn now()}" is an ODBC escape for a function.
    const struct {
        QString sql;
        bool call;
    } cases[] = {
        {u"exec dbo.p"_s, true},
        {u"  EXECUTE @r = p 1"_s, true},
        {u"{call dbo.p(:A)}"_s, true},
        {u"{ ? = call [dbo].[p](?, ?)}"_s, true},
        {u"{:RET = CALL p()}"_s, true},
        {u"exec ('select 1')"_s, false},
        {u"select 1"_s, false},
        {u"executed"_s, false},
        {u"{fn now()}"_s, false},
    };
    // There is no description in these cases, so the SQL itself is written to the failure message
    // to tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(isProcedureCall(c.sql), c.call) << c.sql.toStdString();
}

TEST(SingleTable, NamedOnlyForPlainSelects)
{
    // An expected table is written with each part in brackets, even where the query had none:
    // "dbo.T" becomes "[dbo].[T]". An empty string means that the rows don't belong to one named
    // table. The word FOR needs care: FOR XML or FOR JSON on the outer query gives no table, the
    // same words inside a subquery of the select list don't count, and FOR SYSTEM_TIME belongs to
    // the table itself and leaves it named.
    const struct {
        const char* why;
        QString sql;
        QString table;
    } cases[] = {
        {"schema and table", u"select * from dbo.T where a = 1"_s, u"[dbo].[T]"_s},
        {"bracketed with alias", u"SELECT t.a FROM [my db].[dbo].[a]]b] AS t ORDER BY 1"_s, u"[my db].[dbo].[a]]b]"_s},
        {"after a use line", u"use [DB1]\r\nselect a from T x;"_s, u"[T]"_s},
        {"subquery in the where clause", u"select a from T where b in (select b from U join V on 1=1)"_s, u"[T]"_s},
        {"temporary table", u"select * from #work"_s, u"[#work]"_s},
        {"join", u"select * from T join U on T.a = U.a"_s, QString()},
        {"comma list", u"select * from T, U"_s, QString()},
        {"union", u"select a from T union select a from U"_s, QString()},
        {"grouping", u"select a, count(*) from T group by a"_s, QString()},
        {"table function", u"select * from fn_helpcollations()"_s, QString()},
        {"derived table", u"select * from (select 1 a) x"_s, QString()},
        {"not a select", u"exec sp_who"_s, QString()},
        {"table variable", u"select * from @t"_s, QString()},
        {"for xml", u"select id, v from dbo.t for xml path('r')"_s, QString()},
        {"for json after a where", u"select id from dbo.t where id > 1 FOR JSON AUTO"_s, QString()},
        {"for xml in a subquery leaves the table", u"select (select 1 for xml path) as x, a from T"_s, u"[T]"_s},
        {"for system_time", u"select a from T for system_time all"_s, u"[T]"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(singleTableOf(c.sql), c.table);
    }
}

// What each item of a column list writes: a label never stands for a column, only the
// column an item reads does; anything computed writes nothing.
TEST(SelectListOf, NamesTheColumnEachItemReadsNotItsLabel)
{
    using K = SelectItem::Kind;
    // Each pair is the kind of an item and the column it reads; the column is empty for stars and
    // expressions. An empty list of pairs means that the statement gives no column list at all, as
    // for an UPDATE or a SELECT without FROM.
    struct Case { const char* why; QString sql; std::vector<std::pair<K, QString>> items; };
    // The T-SQL form "b = a" is a label followed by the column, so it reads a, while "x = a + 1"
    // is computed. A COLLATE behind a column makes the item an expression, and current_timestamp
    // looks like a name but is a function. The comma inside "decimal(10,2)" and the one in the
    // comment must not split an item, or the count would no longer match.
    const Case cases[] = {
        {"alias names another column", u"select id, a as b from dbo.t"_s, {{K::Column, u"id"_s}, {K::Column, u"a"_s}}},
        {"swapped aliases", u"select a as b, b as a from dbo.t"_s, {{K::Column, u"a"_s}, {K::Column, u"b"_s}}},
        {"alias without AS, bracketed and quoted", u"select [a] b, t.\"c d\" 'e' from t"_s,
         {{K::Column, u"a"_s}, {K::Column, u"c d"_s}}},
        {"label = column", u"select b = a, x = a + 1 from t"_s, {{K::Column, u"a"_s}, {K::Expression, QString()}}},
        {"expression with alias", u"select id, cast(id * 1.25 as decimal(10,2)) as amt from dbo.t"_s,
         {{K::Column, u"id"_s}, {K::Expression, QString()}}},
        {"literals, variables and NULL", u"select 1, 'x', @v, null, current_timestamp from t"_s,
         {{K::Expression, QString()}, {K::Expression, QString()}, {K::Expression, QString()},
          {K::Expression, QString()}, {K::Expression, QString()}}},
        {"stars", u"select *, t.*, a from t"_s, {{K::Star, QString()}, {K::Star, QString()}, {K::Column, u"a"_s}}},
        {"top and a use line", u"use db1\nselect top (5) a collate Latin1_General_CI_AS, b from t order by a"_s,
         {{K::Expression, QString()}, {K::Column, u"b"_s}}},
        {"comments between", u"select a /* x, y */ as -- z\n q from t"_s, {{K::Column, u"a"_s}}},
        {"no FROM", u"select 1 as a"_s, {}},
        {"not a SELECT", u"update t set a = 1"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<SelectItem> got = selectListOf(c.sql);
        // This has to stop the test when the counts differ: the loop below runs over the parsed
        // items and indexes the expected ones with the same number, so a longer result would read
        // past their end.
        ASSERT_EQ(got.size(), c.items.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.items[i].first) << i;
            EXPECT_EQ(got[i].column, c.items[i].second) << i;
        }
    }
    // The statement to describe travels as the parameter :TSQL, so quotes inside it need no
    // doubling in this text.
    EXPECT_EQ(describeFirstResultSql(),
              u"EXEC sp_describe_first_result_set @tsql = :TSQL, @params = NULL, @browse_information_mode = 1"_s);
}

TEST(KeyColumnsSql, ReadsTheOtherDatabasesCatalogByVersion)
{
    // The closing bracket in the database name is doubled at each of its three uses, or the
    // identifier would end early at "D". The table name stays a parameter for OBJECT_ID. Sorting
    // by key_ordinal returns the columns of a composite key in key order, which need not be their
    // order in the table.
    EXPECT_EQ(keyColumnsSql(u"D]B"_s, 13),
              u"SELECT c.name\n"
              u"FROM [D]]B].sys.indexes AS i\n"
              u"JOIN [D]]B].sys.index_columns AS ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id\n"
              u"JOIN [D]]B].sys.columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id\n"
              u"WHERE i.object_id = OBJECT_ID(:TABLE) AND i.is_primary_key = 1\n"
              u"ORDER BY ic.key_ordinal"_s);
    // Version 9 marks the border: it gives the same text as the V9 builder, with the sys views,
    // while version 8 below gets the older system tables.
    EXPECT_EQ(keyColumnsSql(u"D]B"_s, 9), keyColumnsSqlV9(u"D]B"_s));
    // The database name "%1" is chosen because it looks like a QString::arg placeholder. If the
    // name were put in by repeated arg calls, a later call would replace the "%1" that came in
    // with the name; here it must come out unchanged in all three places.
    EXPECT_EQ(keyColumnsSql(u"%1"_s, 8),
              u"SELECT c.name\n"
              u"FROM [%1].dbo.sysindexes AS i\n"
              u"JOIN [%1].dbo.sysindexkeys AS k ON k.id = i.id AND k.indid = i.indid\n"
              u"JOIN [%1].dbo.syscolumns AS c ON c.id = k.id AND c.colid = k.colid\n"
              u"WHERE i.id = OBJECT_ID(:TABLE) AND (i.status & 2048) <> 0\n"
              u"ORDER BY k.keyno"_s);
    // The major version is the number before the first dot, read in decimal with its leading zero
    // ignored, so "08.00.2039" gives 8. An empty version text gives 0 rather than a guess.
    EXPECT_EQ(serverMajorVersion(u"08.00.2039"_s), 8);
    EXPECT_EQ(serverMajorVersion(u"13.00.4001"_s), 13);
    EXPECT_EQ(serverMajorVersion(QString()), 0);
}

TEST(EnabledTriggersSql, CountsInsertAndUpdateTriggersByVersion)
{
    // A CASE without ELSE yields NULL, and COUNT skips NULL, so each column counts just the rows
    // of its own event. A trigger declared for both INSERT and UPDATE has two rows in
    // trigger_events and adds one to each count. The doubled bracket and the :TABLE parameter
    // follow the same rules as in the key column query.
    EXPECT_EQ(enabledTriggersSqlV9(u"D]B"_s),
              u"SELECT COUNT(CASE WHEN e.type_desc = 'INSERT' THEN 1 END) AS inserts,\n"
              u"COUNT(CASE WHEN e.type_desc = 'UPDATE' THEN 1 END) AS updates\n"
              u"FROM [D]]B].sys.triggers AS t\n"
              u"JOIN [D]]B].sys.trigger_events AS e ON e.object_id = t.object_id\n"
              u"WHERE t.parent_id = OBJECT_ID(:TABLE) AND t.is_disabled = 0"_s);
    // Without a database name the prefix goes away together with its dot, so the views resolve in
    // the current database. A leftover "[]." would be a syntax error.
    EXPECT_TRUE(enabledTriggersSqlV9(QString()).contains(u"\nFROM sys.triggers AS t\nJOIN sys.trigger_events AS e"_s));
    // This form takes no database name. It reads one row per trigger from sysobjects and asks for
    // each event with OBJECTPROPERTY, so a trigger for both events adds to both counts from a
    // single row.
    EXPECT_EQ(enabledTriggersSqlV8(),
              u"SELECT COUNT(CASE WHEN OBJECTPROPERTY(id, 'ExecIsInsertTrigger') = 1 THEN 1 END) AS inserts,\n"
              u"COUNT(CASE WHEN OBJECTPROPERTY(id, 'ExecIsUpdateTrigger') = 1 THEN 1 END) AS updates\n"
              u"FROM sysobjects\n"
              u"WHERE type = 'TR' AND parent_obj = OBJECT_ID(:TABLE) AND OBJECTPROPERTY(id, 'ExecIsTriggerDisabled') = 0"_s);
}

TEST(UseLines, SplitFromTheStatement)
{
    // The name comes back without its brackets and with "]]" read as one "]", so "[My]]Db]" gives
    // "My]Db". The rest is compared after normalizeSql, so the test leaves open how much blank
    // space the split keeps in front of it.
    const UseSplit a = splitUseLines(u"use [My]]Db]\r\nselect 1"_s);
    EXPECT_EQ(a.databases, QStringList{u"My]Db"_s});
    EXPECT_EQ(normalizeSql(a.rest), u"select 1"_s);
    // A USE and a statement on one line are split too: the end of the name is enough, with no line
    // break or semicolon between them.
    const UseSplit b = splitUseLines(u"use [a] select name from sysusers"_s);
    EXPECT_EQ(b.databases, QStringList{u"a"_s});
    EXPECT_EQ(normalizeSql(b.rest), u"select name from sysusers"_s);
    // Several USE lines in a row give all their databases in the order written, with or without a
    // semicolon. Nothing but blanks is left over, so the rest normalizes to an empty text.
    const UseSplit c = splitUseLines(u"USE master;\nuse [b]\n"_s);
    EXPECT_EQ(c.databases, (QStringList{u"master"_s, u"b"_s}));
    EXPECT_TRUE(normalizeSql(c.rest).isEmpty());
    // "user_name()" starts with the letters of USE. The keyword has to be a whole word, or this
    // would be taken for a switch to another database.
    EXPECT_TRUE(splitUseLines(u"user_name()"_s).databases.isEmpty());
    // The reverse of the reading above: an inner "]" is doubled when the name is put in brackets.
    EXPECT_EQ(bracketIdent(u"a]b"_s), u"[a]]b]"_s);
}

TEST(ValueTexts, FollowTheProgramsConventions)
{
    // Without a second argument floatText writes at most 15 significant digits: 123456789012345678
    // rounds to 1.23456789012346 times ten to the 17th. The exponent has neither a plus sign nor
    // padding zeros, "1E20" and not "1E+20", and small values such as 0.0032831234 stay in plain
    // notation.
    const struct {
        double v;
        QString text;
    } floats[] = {{1.5, u"1.5"_s}, {0.1, u"0.1"_s}, {-2, u"-2"_s}, {1e20, u"1E20"_s}, {1.25e-7, u"1.25E-7"_s},
                  {123456789012345678.0, u"1.23456789012346E17"_s}, {0.0032831234, u"0.0032831234"_s}};
    for (const auto& c : floats)
        EXPECT_EQ(floatText(c.v), c.text);
    // A real is written with seven digits. The largest one is given as 3.4028235e38, but the float
    // nearest to that is about 3.40282347e38, so its seventh digit rounds to 3 and the text is
    // "-3.402823E38".
    const struct {
        float v;
        QString text;
    } reals[] = {{0.1f, u"0.1"_s}, {123456.7f, u"123456.7"_s}, {1e20f, u"1E20"_s}, {-3.4028235e38f, u"-3.402823E38"_s}};
    for (const auto& c : reals) {
        SCOPED_TRACE(c.text.toStdString());
        // The value is widened to double first, which turns 0.1f into about 0.10000000149.
        // kSingleDigits cuts that tail off again, and 15 digits would show it.
        EXPECT_EQ(floatText(double(c.v), kSingleDigits), c.text);
        // No digit count is passed here. The QVariant holds a float, and valueText must arrive at
        // the same seven digits from that type by itself.
        EXPECT_EQ(valueText(QVariant(c.v)), c.text);
    }
    // Stored floats: the shortest text that reads back, the longest ones included, written
    // without an allocation the way a fetch converts them.
    const struct {
        // One field carries both widths. Where single is set the loop narrows the value to float
        // before it asks for the text, so 0.1 is then the float nearest to 0.1 and its shortest
        // text is again "0.1".
        double v;
        bool single;
        QString text;
    } stored[] = {{0.1 + 0.2, false, u"0.30000000000000004"_s}, {-1.7976931348623157e308, false, u"-1.7976931348623157E308"_s},
                  {5e-324, false, u"5E-324"_s}, {-2.5e-7, false, u"-2.5E-7"_s}, {3.4028235e38, true, u"3.4028235E38"_s},
                  {1e-45, true, u"1E-45"_s}, {0.1, true, u"0.1"_s},
                  // "7.038531E-26" read as a double (as SQL Server reads a literal) narrows to
                  // the next real.
                  {double(7.038531e-26f), true, u"7.03853069E-26"_s}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.text.toStdString());
        // The buffer form returns the number of characters written, and the view below is built
        // from that count, so the test doesn't depend on a terminating null. kFloatTextRoom has to
        // hold the longest text, such as "-1.7976931348623157E308" with its 23 characters.
        char16_t buf[kFloatTextRoom];
        const qsizetype n = c.single ? roundTripText(float(c.v), buf) : roundTripText(c.v, buf);
        EXPECT_EQ(QStringView(buf, n), c.text);
        // The form that returns a QString must give the same text as the buffer form, so that a
        // value reads alike whichever of the two wrote it.
        EXPECT_EQ(c.single ? roundTripText(float(c.v)) : roundTripText(c.v), c.text);
    }
    // The missing zero before the point is added, behind the minus sign if there is one. The
    // closing zero of "12.50" stays, since the digits after the point show the scale of a decimal.
    EXPECT_EQ(decimalText(u".5"_s), u"0.5"_s);
    EXPECT_EQ(decimalText(u"-.25"_s), u"-0.25"_s);
    EXPECT_EQ(decimalText(u"12.50"_s), u"12.50"_s);
    // The length is passed beside the pointer because the first byte is zero and would end a C
    // string at once. Writing gives capital hex digits, while reading also takes small ones, as
    // the next check shows.
    EXPECT_EQ(binaryText("\x00\xab", 2), u"0x00AB"_s);
    EXPECT_EQ(bytesFromText(u"0x00ab"_s), QByteArray("\x00\xab", 2));
    EXPECT_EQ(boolText(true), u"True"_s);
}

namespace {

// A stored text of a type and the text a grid shows for it.
struct ShownText {
    // The kind decides how stored is read: the same "1.50" shows as "1.5" for a Float and
    // unchanged for a String. When stored can't be read as its kind, shown repeats it exactly.
    FieldType type;
    QString stored;
    QString shown;
};

} // namespace

TEST(ValueTexts, FloatsShowTheirDisplayDigits)
{
    // A Float is shown with 15 digits, which turns 0.30000000000000004 into 0.3, and a Single with
    // seven. The text has to be a number from its first to its last character: "1.5x" is not cut
    // to 1.5 but shown as it is.
    const ShownText cases[] = {
        {FieldType::Float, u"1.5"_s, u"1.5"_s},
        {FieldType::Float, u"0.30000000000000004"_s, u"0.3"_s},
        {FieldType::Float, u"-1e20"_s, u"-1E20"_s},
        {FieldType::Float, u"+2.5"_s, u"2.5"_s},                 // a sign the quick reader leaves
        {FieldType::Float, u"v1_4"_s, u"v1_4"_s},                // no number: shown as stored
        {FieldType::Float, u"1.5x"_s, u"1.5x"_s},
        {FieldType::Single, u"0.33333334"_s, u"0.3333333"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(displayText(c.type, c.stored), c.shown);
    }
}

// A float's or real's editor and copy text is its whole value, with an exponent where the grid
// writes one for it; what the grid shows stays as it was. A text that is no finite number is
// handed out as it is.
TEST(ValueTexts, AFloatsEditTextIsItsWholeValueLaidOutAsShown)
{
    // The edited text takes its layout from the shown one and its digits from the value.
    // "1.2345678912345679E8" is shown as 123456789.123457, without an exponent, so it is edited as
    // 123456789.12345679. The layout changes between 1E14, written out with its 15 digits, and
    // 1.5E15, which keeps the exponent. The smallest doubles carry fewer real digits, so the grid
    // shows 1E-310 as 9.99999999999997E-311 while the edit text stays the short form that reads
    // back to the same value.
    const struct {
        FieldType type;
        QString stored;
        QString shown;
        QString edited;
    } cases[] = {
        {FieldType::Float, u"0.30000000000000004"_s, u"0.3"_s, u"0.30000000000000004"_s},
        {FieldType::Float, u"1.2345678912345679E8"_s, u"123456789.123457"_s, u"123456789.12345679"_s},
        {FieldType::Float, u"1E14"_s, u"100000000000000"_s, u"100000000000000"_s},
        {FieldType::Float, u"1.5E15"_s, u"1.5E15"_s, u"1.5E15"_s},
        {FieldType::Float, u"100000.5"_s, u"100000.5"_s, u"100000.5"_s},
        {FieldType::Float, u"0.00012345678901234567"_s, u"0.000123456789012346"_s, u"0.00012345678901234567"_s},
        {FieldType::Float, u"1.5E-5"_s, u"1.5E-5"_s, u"1.5E-5"_s},
        {FieldType::Float, u"-2.5E-7"_s, u"-2.5E-7"_s, u"-2.5E-7"_s},
        {FieldType::Float, u"-0"_s, u"-0"_s, u"-0"_s},
        {FieldType::Float, u"1E-310"_s, u"9.99999999999997E-311"_s, u"1E-310"_s},
        {FieldType::Float, u"5E-324"_s, u"4.94065645841247E-324"_s, u"5E-324"_s},
        {FieldType::Float, u"-1.7976931348623157E308"_s, u"-1.79769313486232E308"_s, u"-1.7976931348623157E308"_s},
        {FieldType::Float, u"inf"_s, u"inf"_s, u"inf"_s},
        {FieldType::Float, u"1.5x"_s, u"1.5x"_s, u"1.5x"_s},
        {FieldType::Single, u"0.33333334"_s, u"0.3333333"_s, u"0.33333334"_s},
        {FieldType::Single, u"1234567"_s, u"1234567"_s, u"1234567"_s},
        {FieldType::Single, u"1.6777216E7"_s, u"1.677722E7"_s, u"1.6777216E7"_s},
        {FieldType::Single, u"3.4028235E38"_s, u"3.402823E38"_s, u"3.4028235E38"_s},
        {FieldType::Single, u"1E-45"_s, u"1.401298E-45"_s, u"1E-45"_s},
        // As a fetch stored it before: read through a double it narrows to the next real.
        {FieldType::Single, u"7.038531E-26"_s, u"7.038531E-26"_s, u"7.03853069E-26"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(displayText(c.type, c.stored), c.shown);
        EXPECT_EQ(editText(c.type, c.stored), c.edited);
    }
}

// A reader of a row store asks for the shown text only where it differs; a caller that gives its
// text away gets it back without a copy when it is shown as stored.
TEST(ValueTexts, EveryRoadToTheShownTextAgrees)
{
    // A time is trimmed and loses its fraction, and a date-time at midnight shows its date alone.
    // Date-times with a "T" or an offset are shown as stored, and so is any text that can't be
    // read as its kind, non-ASCII letters included.
    const ShownText cases[] = {
        {FieldType::Float, u"1.50"_s, u"1.5"_s},
        {FieldType::Float, u"v1_4"_s, u"v1_4"_s},
        {FieldType::Float, u"été"_s, u"été"_s},
        {FieldType::Float, u"nan"_s, u"nan"_s},
        {FieldType::Single, u"0.33333334"_s, u"0.3333333"_s},
        {FieldType::Date, u"2024-01-02"_s, u"2024/01/02"_s},
        {FieldType::Date, u"tomorrow"_s, u"tomorrow"_s},
        {FieldType::Time, u" 13:14:15.250 "_s, u"13:14:15"_s},
        {FieldType::Time, u"noon"_s, u"noon"_s},
        {FieldType::TimeStamp, u"2024-01-02 00:00:00"_s, u"2024/01/02"_s},
        {FieldType::TimeStamp, u"2024-01-02T03:04:05"_s, u"2024-01-02T03:04:05"_s},
        {FieldType::TimeStamp, u"2024-01-02 03:04:05 +09:00"_s, u"2024-01-02 03:04:05 +09:00"_s},
        {FieldType::String, u"1.50"_s, u"1.50"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(displayText(c.type, c.stored), c.shown);
        // changedDisplayText answers with no value when the stored text can be shown as it is, so
        // falling back to the stored text must give the same result as displayText.
        EXPECT_EQ(changedDisplayText(c.type, c.stored).value_or(c.stored), c.shown);
        // This copy shares its characters with the case, and constData doesn't detach it, so the
        // pointer is that of the shared text. The case keeps the characters alive after the move,
        // which keeps the pointer valid for the comparison below.
        QString given = c.stored;
        const QChar* data = given.constData();
        const QString moved = displayText(c.type, std::move(given));
        EXPECT_EQ(moved, c.shown);
        // The pointer is compared just where the text is unchanged and changedDisplayText says so.
        // Equal pointers then prove that the text was handed back without being built anew.
        if (c.shown == c.stored && !changedDisplayText(c.type, c.stored)) {
            EXPECT_EQ(moved.constData(), data);
        }
    }
}

TEST(ValueTexts, DatesShowInTheApplicationsFormats)
{
    // The shown form drops the fraction, and on the next line also a time of exactly midnight.
    // With an offset the text stays as stored, since the application's formats have no place for
    // it.
    EXPECT_EQ(displayText(FieldType::TimeStamp, u"2024-01-02 03:04:05.1234567"_s), u"2024/01/02 03:04:05"_s);
    EXPECT_EQ(displayText(FieldType::TimeStamp, u"2024-01-02 00:00:00.000"_s), u"2024/01/02"_s);
    EXPECT_EQ(displayText(FieldType::TimeStamp, u"2024-01-02 03:04:05.1234567 +09:00"_s),
              u"2024-01-02 03:04:05.1234567 +09:00"_s);
    EXPECT_EQ(displayText(FieldType::Date, u"2024-01-02"_s), u"2024/01/02"_s);
    {
        // A server's datetime has no zone: a time the local clock skips still shows as stored.
        const QByteArray savedZone = qgetenv("TZ");
        // In Berlin the clocks jump from 02:00 to 03:00 on 31 March 2024, so 02:30 doesn't exist
        // that day, and on 27 October 02:30 comes twice. A conversion through local time could
        // move either value by an hour. The call to tzset makes the C library take up the new
        // zone.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        EXPECT_EQ(displayText(FieldType::TimeStamp, u"2024-03-31 02:30:00.000"_s), u"2024/03/31 02:30:00"_s);
        EXPECT_EQ(displayText(FieldType::DateTime, u"2024-10-27 02:30:00"_s), u"2024/10/27 02:30:00"_s);
        // A null array means that TZ was not set at all, which differs from being set to an empty
        // text, so it is removed instead of written back. The zone belongs to the whole process,
        // and tests that run later would otherwise inherit it.
        if (savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
        tzset();
    }
    // The formats are shared by the whole program and serve both for showing and for reading, so
    // the checks from here to the reset depend on this call. With "zzz" in the time format, the .5
    // of the next line is shown as .500.
    setDateTimeFormats(u"dd/MM/yy"_s, u"HH:mm:ss.zzz"_s);
    EXPECT_EQ(displayText(FieldType::Time, u"13:14:15.5"_s), u"13:14:15.500"_s);
    // Under dd/MM/yy the text "02/01/24" is 2 January and not 1 February. The next check shows
    // that the stored form with its four-digit year is still read while another format is in
    // force.
    EXPECT_EQ(storedIn(u"datetime2(3)"_s, u"02/01/24 03:04:05.006"_s), u"2024-01-02 03:04:05.006"_s);
    EXPECT_EQ(storedIn(u"datetime"_s, u"2024-01-02 03:04:05"_s), u"2024-01-02 03:04:05.000"_s);
    // A two-digit year by SQL Server's cutoff, whatever year it is today.
    EXPECT_EQ(storedIn(u"date"_s, u"31/12/49"_s), u"2049-12-31"_s);
    EXPECT_TRUE(storedIn(u"date"_s, u"yesterday"_s).isEmpty());
    // Two empty strings bring the default formats back, as the last check confirms. Without this,
    // the tests that follow would show and read dates day first.
    setDateTimeFormats(QString(), QString());
    EXPECT_EQ(dateFormat(), u"yyyy/MM/dd"_s);
}

// A fraction of a second typed into a column that holds 100 ns keeps its digits, in either
// form a date is typed in; other columns keep milliseconds, as they hold no more. The editor
// shows the fraction the server stored.
// A typed date is refused outside the range its column holds, never brought to its nearest
// end; years before 1000 are dates like any other, shown and typed with four digits.
TEST(ValueTexts, TypedDatesKeepToTheirColumnsRangeFromYearOne)
{
    // The cases sit on both sides of each border: datetime starts with 1753, and smalldatetime
    // runs from 1900-01-01 to the last minute of 2079-06-06. The value 1752-12-31 23:59:59.997 is
    // less than one hundredth of a second too early and is still refused.
    const struct {
        QString type;
        FieldType kind;
        QString stored;
        bool taken;
    } cases[] = {
        {u"datetime2"_s, FieldType::TimeStamp, u"0001-01-01 00:00:00.0000010"_s, true},
        {u"datetime2"_s, FieldType::TimeStamp, u"9999-12-31 23:59:59.9999999"_s, true},
        {u"date"_s, FieldType::Date, u"0001-01-01"_s, true},
        {u"datetimeoffset"_s, FieldType::TimeStamp, u"0001-01-01 00:00:00.0000000 +09:00"_s, true},
        {u"datetime"_s, FieldType::TimeStamp, u"1753-01-01 00:00:00.000"_s, true},
        {u"datetime"_s, FieldType::TimeStamp, u"1752-12-31 23:59:59.997"_s, false},
        {u"datetime"_s, FieldType::TimeStamp, u"1500-06-01 00:00:00.000"_s, false},
        {u"smalldatetime"_s, FieldType::TimeStamp, u"1900-01-01 00:00:00.000"_s, true},
        {u"smalldatetime"_s, FieldType::TimeStamp, u"1899-12-31 23:59:00.000"_s, false},
        {u"smalldatetime"_s, FieldType::TimeStamp, u"2079-06-06 23:59:00.000"_s, true},
        {u"smalldatetime"_s, FieldType::TimeStamp, u"2079-06-07 00:00:00.000"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + u' ' + c.stored).toStdString());
        // The definition is filled by hand and without a scale, because the range follows from the
        // type name: the same kind TimeStamp has a different range for each name.
        FieldDef d;
        d.type = c.kind;
        d.typeName = c.type;
        const QString why = dateRangeRefusal(d, c.stored);
        EXPECT_EQ(why.isEmpty(), c.taken) << why.toStdString();
        // An empty answer means that the value fits. A refusal has to quote the value, so that the
        // user can see which one was turned down.
        if (!c.taken) {
            EXPECT_TRUE(why.contains(c.stored)) << why.toStdString();
        }
    }
    // The stored fraction keeps the digits typed and is filled up to three, not to the scale: six
    // digits stay six in a datetime2(7), and the next check, typed without a fraction, gets
    // ".000".
    EXPECT_EQ(storedIn(u"datetime2(7)"_s, u"0001-01-02 00:00:00.000001"_s),
              u"0001-01-02 00:00:00.000001"_s);
    EXPECT_EQ(storedIn(u"datetime2(7)"_s, u"0999/12/31 10:00:00"_s), u"0999-12-31 10:00:00.000"_s);
    EXPECT_EQ(storedIn(u"date"_s, u"0001/01/02"_s), u"0001-01-02"_s);
    // Years before 1000 keep their leading zeros when shown. Without them the text could no longer
    // be told from one with a short year.
    EXPECT_EQ(displayText(FieldType::TimeStamp, u"0001-01-01 10:00:00.0000010"_s), u"0001/01/01 10:00:00"_s);
    EXPECT_EQ(displayText(FieldType::Date, u"0999-12-31"_s), u"0999/12/31"_s);
}

namespace {

// Text typed into a column of a declared type, and what it stores.
struct TypedDate {
    QString type;
    QString typed;
    QString stored;   // empty: refused
};

// Takes a span so that tables of any length can be passed. Each case goes through storedIn, so the
// format in force counts here as well, and the callers run it under the defaults.
void expectStored(std::span<const TypedDate> cases)
{
    for (const TypedDate& c : cases) {
        SCOPED_TRACE((c.type + u' ' + c.typed).toStdString());
        EXPECT_EQ(storedIn(c.type, c.typed), c.stored);
    }
}

} // namespace

// 24:00 is no time of day on any road, in the stored form or the application's; a date and
// time without seconds is a whole smalldatetime (the column keeps minutes) in either form.
TEST(ValueTexts, TwentyFourHundredIsNoTimeAndMinutesAreAWholeDateTime)
{
    // Each refusal of 24:00 has a valid neighbour in the table, such as 23:59:59 or 10:11, so a
    // reader that refused everything would fail too. A time without seconds is stored with
    // ":00.000" in both the dashed and the slashed form.
    const TypedDate cases[] = {
        {u"time(7)"_s, u"24:00:00"_s, {}},
        {u"time(7)"_s, u"24:00"_s, {}},
        {u"time(7)"_s, u"24:00:00.0000000"_s, {}},
        {u"time(3)"_s, u"23:59:59"_s, u"23:59:59.000"_s},
        {u"datetime"_s, u"2024-03-10 24:00:00"_s, {}},
        {u"datetime"_s, u"2024/03/10 24:00:00"_s, {}},
        {u"datetime"_s, u"2024-03-10 24:00"_s, {}},
        {u"datetime2(7)"_s, u"2024-03-10 24:00:00.0000000"_s, {}},
        {u"datetime"_s, u"2024-08-02 10:11"_s, u"2024-08-02 10:11:00.000"_s},
        {u"datetime"_s, u"2024/08/02 10:11"_s, u"2024-08-02 10:11:00.000"_s},
        {u"datetime2(7)"_s, u"2024-08-02 10:11"_s, u"2024-08-02 10:11:00.000"_s},
    };
    expectStored(cases);
}

// ISO 8601 with a "T" (from a log, JSON or this program's own statements) and "yyyymmdd" are
// dates like the stored and shown forms, with what each column holds; what is no date stays
// refused in these forms too, and a date column takes a date-time only at midnight.
TEST(ValueTexts, IsoDatesWithATAndTheSentFormsAreTyped)
{
    // The offset is stored behind one blank however it was typed. The "T" must be a capital and
    // must be followed by a time, so "2024-05-15T" and a small "t" are refused. Eight digits count
    // as a date only if they name a real day: "20241315" would need a month 13. A time column
    // refuses them altogether.
    const TypedDate cases[] = {
        {u"datetime"_s, u"2024-05-15T23:59:59"_s, u"2024-05-15 23:59:59.000"_s},
        {u"datetime2(7)"_s, u"0001-01-01T01:02:03"_s, u"0001-01-01 01:02:03.000"_s},
        {u"datetime"_s, u" 2024-05-15T10:00:00.123 "_s, u"2024-05-15 10:00:00.123"_s},
        {u"datetime2(7)"_s, u"2024-05-15T10:00:00.1234567"_s, u"2024-05-15 10:00:00.1234567"_s},
        {u"datetime"_s, u"2024-05-15T10:11"_s, u"2024-05-15 10:11:00.000"_s},
        {u"datetimeoffset(7)"_s, u"2024-05-15T10:00:00.1234567+09:00"_s, u"2024-05-15 10:00:00.1234567 +09:00"_s},
        {u"datetimeoffset(7)"_s, u"2024-05-15T10:00:00 -05:00"_s, u"2024-05-15 10:00:00.000 -05:00"_s},
        {u"datetime"_s, u"20240515"_s, u"2024-05-15 00:00:00.000"_s},
        {u"datetime"_s, u"20240515 10:11:12"_s, u"2024-05-15 10:11:12.000"_s},
        {u"datetime"_s, u"20240515T10:11:12.5"_s, u"2024-05-15 10:11:12.500"_s},
        {u"date"_s, u"20240515"_s, u"2024-05-15"_s},
        {u"date"_s, u"0001-01-01T00:00:00"_s, u"0001-01-01"_s},
        {u"date"_s, u"2024-05-15 00:00:00.000"_s, u"2024-05-15"_s},
        // still taken as before
        {u"datetime"_s, u"2024/05/15 23:59:59"_s, u"2024-05-15 23:59:59.000"_s},
        {u"datetime"_s, u"2024-05-15 23:59:59"_s, u"2024-05-15 23:59:59.000"_s},
        {u"date"_s, u"2024/05/15"_s, u"2024-05-15"_s},
        // no date
        {u"datetime"_s, u"2024-05-15T24:00:00"_s, {}},
        {u"datetime"_s, u"2024-05-15T24:00"_s, {}},
        {u"datetime2(7)"_s, u"2024-05-15T24:00:00.0000000"_s, {}},
        {u"datetime"_s, u"2024-13-15T10:00:00"_s, {}},
        {u"datetime"_s, u"2024-05-15T"_s, {}},
        {u"datetime"_s, u"2024-05-15t10:00:00"_s, {}},
        {u"datetime"_s, u"20241315"_s, {}},
        {u"datetime"_s, u"0"_s, {}},
        {u"datetime"_s, u"T10:00:00"_s, {}},
        {u"date"_s, u"2024-05-15T10:00:00"_s, {}},
        {u"date"_s, u"0"_s, {}},
        {u"date"_s, u"garbage"_s, {}},
        {u"time(7)"_s, u"20240515"_s, {}},
    };
    expectStored(cases);
    // Eight digits the application's own date format reads as another day are that day.
    setDateTimeFormats(u"ddMMyyyy"_s, QString());
    // Read as yyyymmdd, "15052024" would have month 20, so only the application's ddMMyyyy makes a
    // date of it. The next text is the reverse: as ddMMyyyy "20240515" would have month 24, so the
    // year-first reading applies.
    EXPECT_EQ(storedIn(u"date"_s, u"15052024"_s), u"2024-05-15"_s);
    EXPECT_EQ(storedIn(u"date"_s, u"20240515"_s), u"2024-05-15"_s);
    setDateTimeFormats(u"yyyyMMdd"_s, QString());
    // Here the application's own format is the undivided one, and a time must still be found
    // behind it, after a "T" as well as after a blank.
    EXPECT_EQ(storedIn(u"datetime"_s, u"20240515T10:11:12"_s), u"2024-05-15 10:11:12.000"_s);
    EXPECT_EQ(storedIn(u"datetime"_s, u"20240515 10:11"_s), u"2024-05-15 10:11:00.000"_s);
    // Puts the defaults back, since the formats outlive this test.
    setDateTimeFormats(QString(), QString());
}

TEST(ValueTexts, TypedFractionsKeepTheDigitsTheirColumnHolds)
{
    // A short fraction is filled up to three digits, so .5 is stored as .500, and a longer one
    // keeps its own length, as .12345 does. datetime refuses .1234567 instead of rounding it, and
    // month 13 stays refused however good the fraction is.
    const struct {
        const char* why;
        QString type;
        QString typed;
        QString stored;
    } typed[] = {
        {"datetime2, stored form", u"datetime2(7)"_s, u"2023-05-06 10:11:12.1234567"_s, u"2023-05-06 10:11:12.1234567"_s},
        {"datetime2, shown form", u"datetime2(7)"_s, u"2023/05/06 10:11:12.12345"_s, u"2023-05-06 10:11:12.12345"_s},
        // An eighth digit is a step the type does not hold: refused, not cut.
        {"datetime2, more than 7 digits", u"datetime2(7)"_s, u"2023-05-06 10:11:12.123456789"_s, QString()},
        {"datetime2, one digit", u"datetime2(7)"_s, u"2023-05-06 10:11:12.5"_s, u"2023-05-06 10:11:12.500"_s},
        {"time(7)", u"time(7)"_s, u"10:11:12.1234567"_s, u"10:11:12.1234567"_s},
        {"datetime holds no digit past its steps", u"datetime"_s, u"2023-05-06 10:11:12.1234567"_s, QString()},
        {"no fraction", u"datetime2(7)"_s, u"2023/05/06 10:11:12"_s, u"2023-05-06 10:11:12.000"_s},
        {"no date", u"datetime2(7)"_s, u"2023/13/06 10:11:12.1234567"_s, QString()},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(storedIn(c.type, c.typed), c.stored);
    }
    // Closing zeros go, but a fraction that isn't zero keeps at least three digits: .1200000
    // becomes .120. A fraction of zeros alone disappears. Midnight is left out only when it is
    // exact, so 00:00:00.0000001 must show its time or the value would be lost on saving.
    const struct {
        const char* why;
        FieldType type;
        QString stored;
        QString edited;
    } edits[] = {
        {"100 ns", FieldType::TimeStamp, u"2023-05-06 10:11:12.1234567"_s, u"2023/05/06 10:11:12.1234567"_s},
        {"trailing zeros go", FieldType::TimeStamp, u"2023-05-06 10:11:12.1200000"_s, u"2023/05/06 10:11:12.120"_s},
        {"no fraction", FieldType::TimeStamp, u"2023-05-06 10:11:12.0000000"_s, u"2023/05/06 10:11:12"_s},
        {"midnight with a fraction", FieldType::TimeStamp, u"2023-05-06 00:00:00.0000001"_s,
         u"2023/05/06 00:00:00.0000001"_s},
        {"time", FieldType::Time, u"10:11:12.1234567"_s, u"10:11:12.1234567"_s},
        {"an offset shows as stored", FieldType::TimeStamp, u"2023-05-06 10:11:12.1234567 +09:00"_s,
         u"2023-05-06 10:11:12.1234567 +09:00"_s},
    };
    for (const auto& c : edits) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(editText(c.type, c.stored), c.edited);
    }
    // Formats that would leave a part of the value out hand out the stored form instead; the
    // shown form stays wherever it holds the whole value.
    const struct {
        // The century decides the first case: 1950-04-01 would read "50/04/01", so the stored form
        // is offered although 50 is read as 1950. For the same reason "zzz" is not enough for
        // .1234567, and "HH:mm" is enough for 10:11:00 but not for 10:11:12. A plain time has no
        // year to lose, so it keeps the application's form with its fraction added. A "yyyy"
        // inside quotes is literal text and doesn't count as a four-digit year.
        const char* why;
        QString dateFormat;
        QString timeFormat;
        FieldType type;
        QString stored;
        QString edited;
    } formatted[] = {
        {"two-digit year", u"yy/MM/dd"_s, u"HH:mm:ss"_s, FieldType::Date, u"1950-04-01"_s, u"1950-04-01"_s},
        {"two-digit year, a time", u"MM/dd/yy"_s, u"HH:mm:ss"_s, FieldType::DateTime, u"0001-01-01 10:11:12.127"_s,
         u"0001-01-01 10:11:12.127"_s},
        {"two-digit year, midnight", u"dd/MM/yy"_s, u"HH:mm:ss"_s, FieldType::TimeStamp, u"9999-12-31 00:00:00.0000000"_s,
         u"9999-12-31"_s},
        {"a time has no year", u"yy/MM/dd"_s, u"HH:mm:ss"_s, FieldType::Time, u"10:11:12.5000000"_s, u"10:11:12.500"_s},
        {"milliseconds shown whole", u"yyyy/MM/dd"_s, u"HH:mm:ss.zzz"_s, FieldType::DateTime, u"2024-01-02 10:11:12.127"_s,
         u"2024/01/02 10:11:12.127"_s},
        {"more digits than milliseconds", u"yyyy/MM/dd"_s, u"HH:mm:ss.zzz"_s, FieldType::TimeStamp,
         u"2024-01-02 10:11:12.1234567"_s, u"2024-01-02 10:11:12.1234567"_s},
        {"no seconds, none held", u"dd/MM/yyyy"_s, u"HH:mm"_s, FieldType::DateTime, u"2024-01-02 10:11:00"_s,
         u"02/01/2024 10:11"_s},
        {"no seconds, some held", u"dd/MM/yyyy"_s, u"HH:mm"_s, FieldType::DateTime, u"2024-01-02 10:11:12"_s,
         u"2024-01-02 10:11:12"_s},
        {"a quoted yyyy is no year", u"yy/MM/dd 'yyyy'"_s, u"HH:mm:ss"_s, FieldType::Date, u"2024-01-02"_s,
         u"2024-01-02"_s},
    };
    for (const auto& c : formatted) {
        SCOPED_TRACE(c.why);
        // Each case sets both formats, so none depends on the case before it. The reset after the
        // loop covers the last one.
        setDateTimeFormats(c.dateFormat, c.timeFormat);
        EXPECT_EQ(editText(c.type, c.stored), c.edited);
    }
    setDateTimeFormats(QString(), QString());
    // The scale is added to a bare name that takes one. A name that already carries "(3)" stays as
    // it is, with the scale of -1 ignored, and datetime gets no bracket although its scale is 3,
    // because "datetime(3)" is no type of the server.
    EXPECT_EQ(dateTimeTypeText(FieldDef{.type = FieldType::TimeStamp, .typeName = u"datetime2"_s, .scale = 7}),
              u"datetime2(7)"_s);
    EXPECT_EQ(dateTimeTypeText(FieldDef{.type = FieldType::TimeStamp, .typeName = u"datetime2(3)"_s, .scale = -1}),
              u"datetime2(3)"_s);
    EXPECT_EQ(dateTimeTypeText(FieldDef{.type = FieldType::TimeStamp, .typeName = u"datetime"_s, .scale = 3}),
              u"datetime"_s);
    // A type the column does not name: its kind at 100 ns.
    EXPECT_EQ(dateTimeTypeText(FieldDef{.type = FieldType::Time, .typeName = u"nvarchar"_s}), u"time(7)"_s);
}

// A typed date or time is the instant written or it is refused with the column's rule: the
// server would round datetime's fraction to its 1/300 s steps (.999 on 31 December to the next
// year), smalldatetime's seconds to the minute, a fraction past the scale to the scale, and
// would drop an offset a column has no room for. Nothing but zeros is cut by the program.
TEST(TypedDates, AreTheInstantWrittenOrRefusedNamingTheColumnsRule)
{
    using Fault = TypedDateTime::Fault;
    // Where a text breaks two rules the fault shows which one is tested first: 23:59:30 on
    // 2079-06-06 has seconds and also lies past the end of smalldatetime, and it is reported as
    // Range. Digits past the scale matter only if they aren't zero, so .123456700 passes for
    // datetime2(7) and .12345678 does not. For datetime .01 passes, as it means .010 and ends in
    // 0, while .0033 falls between two steps.
    const struct {
        QString type;
        QString typed;
        QString stored;   // empty: refused
        Fault fault;
        QString word;     // in the refusal
    } cases[] = {
        // datetime: three digits ending in 0, 3 or 7
        {u"datetime"_s, u"2024-12-31 23:59:59.997"_s, u"2024-12-31 23:59:59.997"_s, Fault::None, {}},
        {u"datetime"_s, u"2024-12-31 23:59:59.998"_s, {}, Fault::Steps, u".000、.003、.007"_s},
        {u"datetime"_s, u"2024-12-31 23:59:59.999"_s, {}, Fault::Steps, u"datetime 型の値"_s},
        {u"datetime"_s, u"2024-12-31 23:59:59.9995"_s, {}, Fault::Steps, u"1/300"_s},
        {u"datetime"_s, u"2024-12-31 23:59:59.9970000"_s, u"2024-12-31 23:59:59.997"_s, Fault::None, {}},
        {u"datetime"_s, u"2024-05-15T10:00:00.003"_s, u"2024-05-15 10:00:00.003"_s, Fault::None, {}},
        {u"datetime"_s, u"2024-05-15 10:00:00.01"_s, u"2024-05-15 10:00:00.010"_s, Fault::None, {}},
        {u"datetime"_s, u"2024-05-15 10:00:00.0033"_s, {}, Fault::Steps, u".003"_s},
        {u"datetime"_s, u"9999-12-31 23:59:59.997"_s, u"9999-12-31 23:59:59.997"_s, Fault::None, {}},
        {u"datetime"_s, u"1752-12-31 23:59:59.997"_s, {}, Fault::Range, u"1753/01/01"_s},
        // smalldatetime: whole minutes; the last day's 23:59:30 is out of its range as well
        {u"smalldatetime"_s, u"2024-12-31 23:59"_s, u"2024-12-31 23:59:00.000"_s, Fault::None, {}},
        {u"smalldatetime"_s, u"20241231"_s, u"2024-12-31 00:00:00.000"_s, Fault::None, {}},
        {u"smalldatetime"_s, u"2024-12-31 23:59:29"_s, {}, Fault::Steps, u"秒は 00"_s},
        {u"smalldatetime"_s, u"2024-12-31 23:59:30"_s, {}, Fault::Steps, u"smalldatetime 型は分単位"_s},
        {u"smalldatetime"_s, u"2024-12-31 23:59:00.5"_s, {}, Fault::Steps, u"秒は 00"_s},
        {u"smalldatetime"_s, u"2079-06-06 23:59:00.000"_s, u"2079-06-06 23:59:00.000"_s, Fault::None, {}},
        {u"smalldatetime"_s, u"2079-06-06 23:59:30"_s, {}, Fault::Range, u"2079/06/06"_s},
        // n digits of time(n), datetime2(n), datetimeoffset(n); zeros past them change nothing
        {u"time(0)"_s, u"10:00:00.000"_s, u"10:00:00.000"_s, Fault::None, {}},
        {u"time(0)"_s, u"10:00:00.5"_s, {}, Fault::Steps, u"time(0) 型は秒の端数を持てません"_s},
        {u"time(3)"_s, u"10:00:00.1230000"_s, u"10:00:00.123"_s, Fault::None, {}},
        {u"time(3)"_s, u"10:00:00.1234"_s, {}, Fault::Steps, u"3 桁"_s},
        {u"datetime2(3)"_s, u"2024-05-15 10:00:00.1234"_s, {}, Fault::Steps, u"datetime2(3) 型の秒の端数は 3 桁"_s},
        {u"datetime2(3)"_s, u"2024-05-15 10:00:00.999"_s, u"2024-05-15 10:00:00.999"_s, Fault::None, {}},
        {u"datetime2(7)"_s, u"2024-05-15 10:00:00.1234567"_s, u"2024-05-15 10:00:00.1234567"_s, Fault::None, {}},
        {u"datetime2(7)"_s, u"2024-05-15 10:00:00.12345678"_s, {}, Fault::Steps, u"7 桁"_s},
        {u"datetime2(7)"_s, u"2024-05-15 10:00:00.123456700"_s, u"2024-05-15 10:00:00.1234567"_s, Fault::None, {}},
        {u"datetimeoffset(2)"_s, u"2024-05-15 10:00:00.123+09:00"_s, {}, Fault::Steps, u"2 桁"_s},
        {u"datetimeoffset(2)"_s, u"2024-05-15 10:00:00.12 +09:00"_s, u"2024-05-15 10:00:00.120 +09:00"_s,
         Fault::None, {}},
        // an offset only where the column holds one; Z is UTC
        {u"datetime2(3)"_s, u"2024-05-15T10:00:00+09:00"_s, {}, Fault::Offset, u"+09:00"_s},
        {u"datetime"_s, u"2024-05-15T10:00:00Z"_s, {}, Fault::Offset, u"オフセット"_s},
        {u"smalldatetime"_s, u"2024-05-15 10:00 -05:00"_s, {}, Fault::Offset, u"smalldatetime 型はタイムゾーン"_s},
        {u"time(7)"_s, u"10:00:00+09:00"_s, {}, Fault::Offset, u"オフセット"_s},
        {u"datetimeoffset(7)"_s, u"2024-05-15T10:00:00Z"_s, u"2024-05-15 10:00:00.000 +00:00"_s, Fault::None, {}},
        {u"datetimeoffset(7)"_s, u"2024-05-15 10:00:00.5 -14:00"_s, u"2024-05-15 10:00:00.500 -14:00"_s,
         Fault::None, {}},
        {u"datetimeoffset(7)"_s, u"2024-05-15 10:00:00 +14:01"_s, {}, Fault::Offset, u"+14:00"_s},
        {u"datetimeoffset(7)"_s, u"2024-05-15 10:00:00"_s, u"2024-05-15 10:00:00.000 +00:00"_s, Fault::None, {}},
        // a date column holds no time of day, a time column no day
        {u"date"_s, u"2024-05-15T10:00:00"_s, {}, Fault::TimePart, u"date 型は時刻を持てません"_s},
        {u"date"_s, u"10:00:00"_s, {}, Fault::TimePart, u"date 型は時刻を持てません"_s},
        {u"date"_s, u"2024-05-15T00:00:00.000"_s, u"2024-05-15"_s, Fault::None, {}},
        {u"date"_s, u"2024-05-15 00:00:00.001"_s, {}, Fault::TimePart, u"時刻"_s},
        {u"time(7)"_s, u"2024-05-15T10:00:00"_s, {}, Fault::DatePart, u"time 型は日付を持てません"_s},
        // the text is read whole
        {u"datetime2(7)"_s, u"2024-08-02 10:11:00-02-16"_s, {}, Fault::Leftover, u"'-02-16'"_s},
        {u"datetimeoffset(7)"_s, u"2024-08-02 10:11:00+09:00:00"_s, {}, Fault::Leftover, u"':00'"_s},
        {u"datetime"_s, u"2024-08-02 10:11:00 pm"_s, {}, Fault::Leftover, u"' pm'"_s},
        {u"date"_s, u"2024-08-02x"_s, {}, Fault::Leftover, u"'x'"_s},
        {u"datetime"_s, u"2024-13-45"_s, {}, Fault::NoDate, u"正しい日付または時刻ではありません"_s},
        {u"datetime"_s, u"2024-05-15 24:00"_s, {}, Fault::NoDate, u"正しい日付"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.type + u' ' + c.typed).toStdString());
        // No held offset is passed, so a datetimeoffset typed without one is stored with +00:00 in
        // this table.
        const TypedDateTime t = typedDateTime(dateColumn(c.type), c.typed);
        EXPECT_EQ(t.stored, c.stored);
        EXPECT_EQ(t.fault, c.fault);
        // An empty word is contained in any text, so for accepted cases this line checks nothing.
        // The next one does, since it demands an empty refusal exactly where the fault is None.
        EXPECT_TRUE(t.refusal.contains(c.word)) << t.refusal.toStdString();
        EXPECT_EQ(t.refusal.isEmpty(), c.fault == Fault::None);
        // These faults share one build: a first sentence that quotes the typed text and the
        // declared type, then the reason at the end. NoDate and Range are left out of this check;
        // their wording is tested by the word of the case alone.
        if (c.fault != Fault::None && c.fault != Fault::NoDate && c.fault != Fault::Range) {
            // Both texts go into one arg call, which fills the two places in a single pass, so a
            // percent sign in the typed text could not be taken for a placeholder.
            EXPECT_TRUE(t.refusal.startsWith(u"'%1' は %2 型の値として正しくありません。"_s.arg(c.typed, c.type)))
                << t.refusal.toStdString();
            // Any text ends with an empty one, so the reason must also be tested for being there.
            EXPECT_TRUE(t.refusal.endsWith(t.reason) && !t.reason.isEmpty());
        }
    }
    // A datetimeoffset typed without an offset keeps the one it held.
    EXPECT_EQ(typedDateTime(dateColumn(u"datetimeoffset(7)"_s), u"2024-05-15 10:00"_s, u"+09:00"_s).stored,
              u"2024-05-15 10:00:00.000 +09:00"_s);
    // storedOffset reads from a stored text the offset that typedDateTime takes as its third
    // argument. A value without an offset gives an empty string.
    EXPECT_EQ(storedOffset(u"2024-05-15 10:00:00.0000000 -05:30"_s), u"-05:30"_s);
    EXPECT_EQ(storedOffset(u"2024-05-15 10:00:00.000"_s), QString());
}

// The forms people type are read in every date format the options offer, each part of one or
// two digits, full-width or not, and the text is read whole: what follows a fraction or an
// offset refuses it as what follows the seconds does; an offset typed is the one written.
TEST(TypedDates, TheFormsPeopleTypeAreReadWholeOrRefusedWithTheReason)
{
    using Fault = TypedDateTime::Fault;
    // The format orders the parts unless a four-digit year stands first, so "2024/5/6" is 6 May
    // even under MM/dd/yyyy. A refused order isn't retried in another: "31/02/24" under dd/MM/yy
    // is no date, although it would be one with the year first. Years of two digits split at 50,
    // so 49 is 2049 and 79 is 1979, even in a smalldatetime that could hold 2079-06-06. A fraction
    // needs seconds before it, which is why "7:08.5" leaves ".5" over.
    const struct {
        QString dateFormat;   // the options' date format (empty: yyyy/MM/dd)
        QString type;
        QString typed;
        QString stored;       // empty: refused
        Fault fault;
        QString word;         // in the refusal
    } cases[] = {
        // one- or two-digit parts, "/", "-" or "." between the date's, a blank or "T" before the time
        {{}, u"datetime"_s, u"2024/5/6"_s, u"2024-05-06 00:00:00.000"_s, Fault::None, {}},
        {{}, u"datetime"_s, u"2024-5-6"_s, u"2024-05-06 00:00:00.000"_s, Fault::None, {}},
        {{}, u"date"_s, u"2024.5.6"_s, u"2024-05-06"_s, Fault::None, {}},
        {{}, u"smalldatetime"_s, u"2024/05/06 7:08"_s, u"2024-05-06 07:08:00.000"_s, Fault::None, {}},
        {{}, u"time(0)"_s, u"7:08"_s, u"07:08:00.000"_s, Fault::None, {}},
        {{}, u"time(7)"_s, u"7:8:9.1234567"_s, u"07:08:09.1234567"_s, Fault::None, {}},
        {{}, u"datetime"_s, u"2024-01-02T9:05:00"_s, u"2024-01-02 09:05:00.000"_s, Fault::None, {}},
        {{}, u"datetime2(0)"_s, u"2024-5-6   7:08:09"_s, u"2024-05-06 07:08:09.000"_s, Fault::None, {}},
        {{}, u"datetime"_s, u"2024年5月6日"_s, u"2024-05-06 00:00:00.000"_s, Fault::None, {}},
        {{}, u"smalldatetime"_s, u"2024年5月6日 7:08"_s, u"2024-05-06 07:08:00.000"_s, Fault::None, {}},
        {{}, u"datetime2(3)"_s, u"2024年05月06日7:08:09.5"_s, u"2024-05-06 07:08:09.500"_s, Fault::None, {}},
        {{}, u"date"_s, u"２０２４／０５／０６"_s, u"2024-05-06"_s, Fault::None, {}},
        {{}, u"datetime2(7)"_s, u"２０２４－５－６　７：０８：０９．１２３４５６７"_s, u"2024-05-06 07:08:09.1234567"_s,
         Fault::None, {}},
        {{}, u"datetime"_s, u"２０２４年５月６日 ７:０８"_s, u"2024-05-06 07:08:00.000"_s, Fault::None, {}},
        // an offset typed is the one written: "+hh:mm", "+hhmm", "Z", "z"; none keeps the held one
        {{}, u"datetimeoffset(3)"_s, u"2024-05-06 07:08:09.123 -0500"_s, u"2024-05-06 07:08:09.123 -05:00"_s,
         Fault::None, {}},
        {{}, u"datetimeoffset(0)"_s, u"2024-05-06 07:08:09+0530"_s, u"2024-05-06 07:08:09.000 +05:30"_s, Fault::None, {}},
        {{}, u"datetimeoffset(7)"_s, u"2024-05-06T07:08:09z"_s, u"2024-05-06 07:08:09.000 +00:00"_s, Fault::None, {}},
        {{}, u"datetimeoffset(7)"_s, u"2024/5/6 7:08 ＋０９：００"_s, u"2024-05-06 07:08:00.000 +09:00"_s, Fault::None, {}},
        {{}, u"datetimeoffset(7)"_s, u"2024/5/6 7:08"_s, u"2024-05-06 07:08:00.000 -03:00"_s, Fault::None, {}},
        {{}, u"datetimeoffset(7)"_s, u"2024-05-06 07:08 +1401"_s, {}, Fault::Offset, u"+14:00"_s},
        // text after a fraction is refused as text after the seconds is, never dropped with it
        {{}, u"datetime"_s, u"2024-05-06 07:08:09.123 UTC"_s, {}, Fault::Leftover, u"' UTC'"_s},
        {{}, u"datetime"_s, u"2024-05-06 07:08:09.5 +0900"_s, {}, Fault::Offset, u"(+09:00)"_s},
        {{}, u"datetime2(3)"_s, u"2024-05-06 07:08:09.123 abc"_s, {}, Fault::Leftover, u"' abc'"_s},
        {{}, u"datetime2(6)"_s, u"2024-05-06 17:08:17.670319bad"_s, {}, Fault::Leftover, u"'bad'"_s},
        {{}, u"datetimeoffset(6)"_s, u"2024-05-06 17:08:17.670319 x"_s, {}, Fault::Leftover, u"' x'"_s},
        {{}, u"datetimeoffset(6)"_s, u"2024-05-06 17:08:17.670319 +09:00 x"_s, {}, Fault::Leftover, u"' x'"_s},
        {{}, u"datetime2(6)"_s, u"2024-05-06 17:08:17.670319.5"_s, {}, Fault::Leftover, u"'.5'"_s},
        {{}, u"datetime2(6)"_s, u"2024-05-06 17:08:17.670319+09:00"_s, {}, Fault::Offset, u"(+09:00)"_s},
        {{}, u"time(7)"_s, u"7:08.5"_s, {}, Fault::Leftover, u"'.5'"_s},
        {{}, u"date"_s, u"2024/5/6/7"_s, {}, Fault::Leftover, u"'/7'"_s},
        {{}, u"datetime"_s, u"2024年5月6日です"_s, {}, Fault::Leftover, u"'です'"_s},
        {{}, u"datetime"_s, u"２０２４－０５－０６ ７：０８ｘ"_s, {}, Fault::Leftover, u"'ｘ'"_s},
        // no day or time of day
        {{}, u"datetime"_s, u"2024-5-32"_s, {}, Fault::NoDate, u"正しい日付または時刻ではありません"_s},
        {{}, u"datetime"_s, u"202-05-06"_s, {}, Fault::NoDate, u"正しい日付"_s},
        {{}, u"datetime"_s, u"2024-005-06"_s, {}, Fault::NoDate, u"正しい日付"_s},
        {{}, u"time(7)"_s, u"7:60"_s, {}, Fault::NoDate, u"正しい日付"_s},
        {{}, u"datetime"_s, u"2024年13月1日"_s, {}, Fault::NoDate, u"正しい日付"_s},
        // the date format in force orders the parts; a four-digit year first is year, month, day
        {u"yy/MM/dd"_s, u"date"_s, u"24/05/06"_s, u"2024-05-06"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"date"_s, u"49/12/31"_s, u"2049-12-31"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"date"_s, u"50/04/01"_s, u"1950-04-01"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"date"_s, u"2050/04/01"_s, u"2050-04-01"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"date"_s, u"0001/01/01"_s, u"0001-01-01"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"smalldatetime"_s, u"79/06/06 23:59"_s, u"1979-06-06 23:59:00.000"_s, Fault::None, {}},
        {u"yy/MM/dd"_s, u"smalldatetime"_s, u"50/01/01 10:00:30"_s, {}, Fault::Steps, u"50～99 を 1900 年代"_s},
        {u"MM/dd/yy"_s, u"datetime"_s, u"5/6/24 7:08"_s, u"2024-05-06 07:08:00.000"_s, Fault::None, {}},
        {u"MM/dd/yyyy"_s, u"date"_s, u"05-06-2024"_s, u"2024-05-06"_s, Fault::None, {}},
        {u"MM/dd/yyyy"_s, u"date"_s, u"2024/5/6"_s, u"2024-05-06"_s, Fault::None, {}},
        {u"dd/MM/yyyy"_s, u"datetime"_s, u"6.5.2024 7:08"_s, u"2024-05-06 07:08:00.000"_s, Fault::None, {}},
        {u"dd/MM/yy"_s, u"date"_s, u"06/05/99"_s, u"1999-05-06"_s, Fault::None, {}},
        {u"dd/MM/yy"_s, u"date"_s, u"31/02/24"_s, {}, Fault::NoDate, u"正しい日付"_s},
        {u"yyyy/MM/dd"_s, u"date"_s, u"24-5-6"_s, u"2024-05-06"_s, Fault::None, {}},
        {u"ddMMyyyy"_s, u"date"_s, u"06052024"_s, u"2024-05-06"_s, Fault::None, {}},
        {u"dd MMM yyyy"_s, u"date"_s, u"06 May 2024"_s, u"2024-05-06"_s, Fault::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.dateFormat + u' ' + c.type + u' ' + c.typed).toStdString());
        // Runs before the text is read and for every case, because an empty format must undo the
        // one of an earlier case and return to yyyy/MM/dd.
        setDateTimeFormats(c.dateFormat, QString());
        // The held offset of -03:00 is passed in all cases. It shows up just for the
        // datetimeoffset typed without an offset; a typed "Z" or "+0530" wins over it, and the
        // columns that hold no offset must ignore it instead of reporting an Offset fault.
        const TypedDateTime t = typedDateTime(dateColumn(c.type), c.typed, u"-03:00"_s);
        EXPECT_EQ(t.stored, c.stored);
        EXPECT_EQ(t.fault, c.fault);
        EXPECT_TRUE(t.refusal.contains(c.word)) << t.refusal.toStdString();
        EXPECT_EQ(t.refusal.isEmpty(), c.fault == Fault::None);
    }
    // The last cases leave a format with a month name in force, so the defaults are restored for
    // the tests that follow.
    setDateTimeFormats(QString(), QString());
}

// The default formats are written without Qt's formatter; they must read the same as its output.
TEST(ValueTexts, DefaultDateFormatsReadAsQtWritesThem)
{
    // Years 5 and 999 test the padding to four digits, and 29 February a leap day. No case lies at
    // midnight, because a date-time is then shown without its time and would not match the text
    // built below; 00:00:01 comes as near as it can. The last case carries 997 milliseconds, which
    // the shown form has to drop, not round up into the next year.
    const struct {
        QDate date;
        QTime time;
    } cases[] = {{{5, 6, 7}, {8, 9, 10}},      {{999, 12, 31}, {23, 59, 59}}, {{1753, 1, 1}, {0, 0, 1}},
                 {{2024, 2, 29}, {12, 0, 0}}, {{9999, 12, 31}, {23, 59, 59, 997}}};
    for (const auto& c : cases) {
        // Qt writes both the stored text and the expected one, so the expectation doesn't rest on
        // the program's own code.
        const QString stored = c.date.toString(u"yyyy-MM-dd"_s) + c.time.toString(u" HH:mm:ss.zzz"_s);
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(displayText(FieldType::DateTime, stored),
                  c.date.toString(u"yyyy/MM/dd"_s) + u' ' + c.time.toString(u"HH:mm:ss"_s));
        // The date fills the first 10 characters and a blank follows, so the time starts at
        // position 11. Cutting the same text gives the Date and Time kinds their input without a
        // second table.
        EXPECT_EQ(displayText(FieldType::Date, stored.left(10)), c.date.toString(u"yyyy/MM/dd"_s));
        EXPECT_EQ(displayText(FieldType::Time, stored.mid(11)), c.time.toString(u"HH:mm:ss"_s));
    }
}

} // namespace

} // namespace dbsqltext_test
