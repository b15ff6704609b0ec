// The table-access matrix's text rules: masking, the statements kept, repeats, and the
// classification of plan rows.
#include "agent/fsqlcrud_model.h"

#include "support/qvtest.h"

namespace fsqlcrud_model_test {

using namespace Qt::StringLiterals;

// Pins down the text rules of the table-access matrix with literal inputs, using no server and no
// window. Captured text goes through masking and CrudStatementText, which yields a text or
// nothing, and CrudStatementList then folds the repeats. A CrudClassifier is built from one
// statement and a table filter and is fed that statement's plan rows in order, the statement's own
// row first; each call gives zero or more CrudRow values. The expected texts fix small details of
// cutting and folding, so a change in the model that alters one of them also changes what the
// matrix shows.
TEST(CrudMask, LiteralsFoldAndNamesStay)
{
    struct Case {
        const char* why;
        QString in;
        QString out;
    };
    // Each run of digits shrinks to one 0, so 1.25 becomes 0.0 with the point kept. A digit after
    // a letter or @p belongs to a name and stays, but an underscore does not protect it: col_1
    // gives col_0. In 'it''s' the second quote closes a string and the third opens another, so two
    // empty strings come out, written ''''.
    const Case cases[] = {
        {"unicode string emptied", u"where n = N'abc'"_s, u"where n = N''"_s},
        {"decimal: two numbers", u"x = 1.25"_s, u"x = 0.0"_s},
        {"sign stays", u"x = -3"_s, u"x = -0"_s},
        {"hex stays", u"x = 0x1F"_s, u"x = 0x1F"_s},
        {"parameter and name digits stay", u"@p1 = t2.c"_s, u"@p1 = t2.c"_s},
        {"digit after underscore is a number", u"col_1 = 5"_s, u"col_0 = 0"_s},
        {"line comment kept", u"WHERE a = 1 -- id 5\r\nand b = 22"_s, u"WHERE a = 0 -- id 5\r\nand b = 0"_s},
        {"block comment and quoted identifier kept", u"/* 12 */ \"col 3\" = 4"_s, u"/* 12 */ \"col 3\" = 0"_s},
        {"number at the very end", u"WHERE ID = 123"_s, u"WHERE ID = 0"_s},
        {"number at the very start", u"42"_s, u"0"_s},
        {"unclosed string unchanged", u"where a = 'abc 12"_s, u"where a = 'abc 12"_s},
        {"unclosed comment unchanged", u"where a /* 12"_s, u"where a /* 12"_s},
        {"doubled quote gives two empty strings", u"'it''s' 5"_s, u"'''' 0"_s},
        {"after a kanji a digit starts a number", u"値1"_s, u"値0"_s},
        {"brackets are no state", u"[1col] = 2"_s, u"[0col] = 0"_s},
        {"full-width digits are not numbers", u"x = １２"_s, u"x = １２"_s},
        {"comment right after a number", u"a=1--x 2"_s, u"a=0--x 2"_s},
        {"string after a number", u"7'x'8"_s, u"0''0"_s},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT_EQ, so this text is what tells which of them failed.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(MaskLiterals(c.in), c.out);
    }
}

TEST(CrudStatement, DeclareWrapperCutAndWhatIsKept)
{
    struct Case {
        const char* why;
        QString raw;
        // nullopt means the captured text is dropped and never becomes a statement of the matrix.
        std::optional<QString> kept;
    };
    // In the first case the text starts at UPDATE and loses "select @p1" together with the "1" and
    // line break before it. The doubled quotes of the wrapped string become single, giving 'x',
    // and masking empties that to ''. The quote that closed the N'...' argument stays before the
    // comma. In the second case INSERT is taken although UPDATE stands earlier, so position alone
    // does not choose the keyword.
    const Case cases[] = {
        {"declare wrapper cut at UPDATE and before select @p",
         u"declare @p1 int\r\nset @p1=5\r\nexec sp_prepexec @p1 output,N'@P1 int',N'UPDATE T SET a = ''x'' WHERE id = @P1',1\r\nselect @p1"_s,
         u"UPDATE T SET a = '' WHERE id = @P1',"_s},
        {"INSERT wins over an earlier UPDATE",
         u"DECLARE @x int /* UPDATE later */ INSERT INTO T VALUES (1)"_s, u"INSERT INTO T VALUES (1)"_s},
        {"select @p too close to the start leaves nothing", u"DECLARE @a int UPDATE select @p1"_s, std::nullopt},
        {"declare without a statement", u"DECLARE @a int SET @a = 1"_s, std::nullopt},
        {"procedure call", u"exec p 1"_s, std::nullopt},
        {"leading blank", u" SELECT 1"_s, std::nullopt},
        {"leading comment", u"-- x\r\nSELECT 1"_s, std::nullopt},
        {"WITH", u"WITH x AS (SELECT 1 a) SELECT a FROM x"_s, std::nullopt},
        {"empty (NULL)", QString(), std::nullopt},
        {"a sent statement keeps its doubled quotes",
         u"select * from t where name = 'it''s' and id = 3"_s, u"select * from t where name = '''' and id = 0"_s},
        {"no WHERE: not masked", u"INSERT INTO T VALUES (1, 'a')"_s, u"INSERT INTO T VALUES (1, 'a')"_s},
        {"lower case where is masked", u"delete from t where id = 9"_s, u"delete from t where id = 0"_s},
        {"create kept", u"create table #t (a int)"_s, u"create table #t (a int)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CrudStatementText(c.raw, true), c.kept);
    }
    // With the second argument false the literals come back as captured, although the text has a
    // WHERE.
    EXPECT_EQ(CrudStatementText(u"select * from t where name = 'it''s'"_s, false),
              u"select * from t where name = 'it''s'"_s)
        << "the statement is still valid SQL for its plan";
}

TEST(CrudStatement, RepeatsFoldIgnoringCaseAndWithMasking)
{
    // Six texts: four selects that differ in number or case, and two inserts without a WHERE.
    const QStringList captured = {
        u"SELECT * FROM T WHERE ID = 123"_s, u"SELECT * FROM T WHERE ID = 7"_s,
        u"INSERT INTO T VALUES (1, 'a')"_s,  u"INSERT INTO T VALUES (2, 'b')"_s,
        u"select * from t where id = 1"_s,   u"SELECT * FROM T WHERE ID = 1"_s,
    };
    // Text that gives nullopt is skipped here and never reaches the list.
    const auto collect = [&captured](bool mask) {
        CrudStatementList list;
        for (const QString& raw : captured)
            if (const auto text = CrudStatementText(raw, mask))
                list.add(*text);
        return list.texts();
    };
    // Masked, the four selects all read ID = 0 apart from case and fold to the first one. The
    // inserts have no WHERE, keep their values and so stay two: six texts become three.
    EXPECT_EQ(collect(true), (QStringList{u"SELECT * FROM T WHERE ID = 0"_s, u"INSERT INTO T VALUES (1, 'a')"_s,
                                          u"INSERT INTO T VALUES (2, 'b')"_s}));
    // Unmasked, only the last text repeats an earlier one, "id = 1" in another case, so five of
    // the six remain.
    EXPECT_EQ(collect(false),
              (QStringList{u"SELECT * FROM T WHERE ID = 123"_s, u"SELECT * FROM T WHERE ID = 7"_s,
                           u"INSERT INTO T VALUES (1, 'a')"_s, u"INSERT INTO T VALUES (2, 'b')"_s,
                           u"select * from t where id = 1"_s}))
        << "the first spelling stays";

    CrudStatementList list;
    // add() answers true for a new text and false for one the list already holds.
    EXPECT_TRUE(list.add(u"SELECT 'Straße'"_s));
    EXPECT_FALSE(list.add(u"select 'STRAßE'"_s));
    EXPECT_TRUE(list.add(u"select 'STRASSE'"_s)) << "one character is one character, as the comparison has it";
    // These letters, U+10400 and U+10428, each take two UTF-16 units. Folding one unit at a time
    // would not bring the pair together.
    EXPECT_TRUE(list.add(u"select '𐐀'"_s));
    EXPECT_FALSE(list.add(u"SELECT '𐐨'"_s)) << "outside the basic plane too";
    // This text is pure ASCII while its repeat holds U+212A, so the two must compare equal, and be
    // found as equal, across that difference.
    EXPECT_TRUE(list.add(u"SELECT 'ABCK' FROM T"_s));
    EXPECT_FALSE(list.add(u"select 'abc\u212A' from t"_s)) << "a Kelvin sign folds to the k of an ASCII block";
    EXPECT_EQ(list.size(), 4);

    // 3000 adds of 1000 different texts; the middle round is in lower case. The last text is still
    // "SELECT 999" from the first round, which shows that order and spelling come from the first
    // add.
    CrudStatementList many;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 1000; ++i)
            many.add((round == 1 ? u"select %1"_s : u"SELECT %1"_s).arg(i));
    ASSERT_EQ(many.size(), 1000) << "repeats found across the table's growth";
    EXPECT_EQ(many.texts().last(), u"SELECT 999"_s);
}

TEST(CrudFilter, EmptyAllowsAllAndNamesIgnoreCase)
{
    // A filter built without names stands for all tables, not for none.
    EXPECT_TRUE(CrudTableFilter().allows(u"ANY"_s));
    const CrudTableFilter f({u"Orders"_s, u"Lines"_s});
    EXPECT_TRUE(f.allows(u"ORDERS"_s));
    EXPECT_FALSE(f.allows(u"Customers"_s));
}

namespace {

// The plan columns the classifier needs, in the order in which classifyAll hands them over. An
// empty physicalOp marks the statement's own row in these fixtures.
struct PlanFixture {
    QString stmtText;
    QString definedValues;
    QString type;
    QString physicalOp;
};

// Feeds a whole plan to one classifier in row order and joins what the calls return. The
// classifier is not renewed between rows, so the statement's own row has to come first in the
// fixture.
QList<CrudRow> classifyAll(const QString& statement, const CrudTableFilter& filter, const QList<PlanFixture>& plan)
{
    CrudClassifier classifier(statement, filter);
    QList<CrudRow> rows;
    for (const PlanFixture& p : plan)
        rows += classifier.classify({p.stmtText, p.definedValues, p.type, p.physicalOp});
    return rows;
}

// The order of the four marks matters: INSERT and CREATE TABLE fill the first, reads the second,
// UPDATE the third and DELETE the fourth. An empty string means no such access.
CrudRow row(const QString& table, const QString& c, const QString& r, const QString& u, const QString& d,
            const QString& sql)
{
    return {table, c, r, u, d, sql};
}

} // namespace

TEST(CrudClassify, AccessesOfSmallPlans)
{
    // The SELECT's own row adds nothing; the read comes from the operator below it. A table scan
    // is marked "F".
    const QString select = u"SELECT * FROM T WHERE ID = 0"_s;
    const CrudTableFilter onlyT({u"T"_s});
    EXPECT_EQ(classifyAll(select, onlyT,
                          {{select, QString(), u"SELECT"_s, QString()},
                           {u"  |--Table Scan(OBJECT:([db].[dbo].[T]))"_s, u"[db].[dbo].[T].[ID]"_s, u"PLAN_ROW"_s,
                            u"Table Scan"_s}}),
              (QList<CrudRow>{row(u"T"_s, {}, u"F"_s, {}, {}, select)}))
        << "heap read by a table scan";
    // The same statement read through an index seek is marked "*" instead of "F".
    EXPECT_EQ(classifyAll(select, onlyT,
                          {{select, QString(), u"SELECT"_s, QString()},
                           {u"  |--Index Seek(OBJECT:([db].[dbo].[T].[IX]))"_s, u"[db].[dbo].[T].[ID]"_s,
                            u"PLAN_ROW"_s, u"Index Seek"_s}}),
              (QList<CrudRow>{row(u"T"_s, {}, u"*"_s, {}, {}, select)}));

    const QString update = u"UPDATE T SET a = 0 WHERE id = 0"_s;
    EXPECT_EQ(classifyAll(update, CrudTableFilter(),
                          {{update, QString(), u"UPDATE"_s, QString()},
                           {u"  |--Clustered Index Update(OBJECT:([db].[dbo].[T].[PK]))"_s, u"x"_s, u"PLAN_ROW"_s,
                            u"Clustered Index Update"_s}}),
              (QList<CrudRow>{row(u"T"_s, {}, {}, u"*"_s, {}, update)}))
        << "an update reads nothing";
    // One plan row is enough here, so the table name is taken from the statement text and not from
    // an operator's OBJECT.
    const QString del = u"DELETE FROM T WHERE id = 0"_s;
    EXPECT_EQ(classifyAll(del, CrudTableFilter(), {{del, QString(), u"DELETE"_s, QString()}}),
              (QList<CrudRow>{row(u"T"_s, {}, {}, {}, u"*"_s, del)}));
    const QString del2 = u"delete t where id = 0"_s;
    EXPECT_EQ(classifyAll(del2, CrudTableFilter(), {{del2, QString(), u"DELETE"_s, QString()}}),
              (QList<CrudRow>{row(u"T"_s, {}, {}, {}, u"*"_s, del2)}))
        << "without FROM the name follows DELETE";

    // S is scanned in the plan, yet only the insert into T may come out.
    const QString insert = u"INSERT INTO T (a) SELECT a FROM S"_s;
    EXPECT_EQ(classifyAll(insert, CrudTableFilter(),
                          {{insert, QString(), u"INSERT"_s, QString()},
                           {u"  |--Table Scan(OBJECT:([db].[dbo].[S]))"_s, u"[S].[a]"_s, u"PLAN_ROW"_s,
                            u"Table Scan"_s}}),
              (QList<CrudRow>{row(u"T"_s, u"*"_s, {}, {}, {}, insert)}))
        << "an INSERT ... SELECT gives no read";
    // The name loses its qualifier and ends at the parenthesis: "dbo.N(a" gives N.
    const QString create = u"CREATE TABLE dbo.N(a int)"_s;
    EXPECT_EQ(classifyAll(create, CrudTableFilter(), {{create, QString(), u"CREATE TABLE"_s, QString()}}),
              (QList<CrudRow>{row(u"N"_s, u"*"_s, {}, {}, {}, create)}));
}

TEST(CrudClassify, FilterAndNames)
{
    // Two operators, a seek on Orders and a scan on Lines, classified below once without and once
    // with a table filter.
    const QString join = u"select * from Orders o join Lines l on l.oid = o.id where o.id = 0"_s;
    const QList<PlanFixture> plan = {
        {join, QString(), u"SELECT"_s, QString()},
        {u"  |--Clustered Index Seek(OBJECT:([db].[dbo].[Orders].[PK]))"_s, u"[o].[id]"_s, u"PLAN_ROW"_s,
         u"Clustered Index Seek"_s},
        {u"  |--Table Scan(OBJECT:([db].[dbo].[Lines]))"_s, u"[l].[oid]"_s, u"PLAN_ROW"_s, u"Table Scan"_s},
    };
    EXPECT_EQ(classifyAll(join, CrudTableFilter(), plan),
              (QList<CrudRow>{row(u"ORDERS"_s, {}, u"*"_s, {}, {}, join), row(u"ORDERS"_s, {}, u"F"_s, {}, {}, join)}))
        << "with every table the name after FROM names each read";
    // The name after FROM is Orders, so LINES can only come from the scan's OBJECT: a filter with
    // names makes the plan decide.
    EXPECT_EQ(classifyAll(join, CrudTableFilter({u"Lines"_s}), plan),
              (QList<CrudRow>{row(u"LINES"_s, {}, u"F"_s, {}, {}, join)}))
        << "an unchecked table gives no row";

    struct Case {
        const char* why;
        QString statement;
        // Empty means that no row at all is expected.
        QString table;
    };
    // The name ends at a blank or line break, then loses its qualifiers and double quotes and is
    // put in upper case. "My T" is therefore cut to "My with an open quote and gives nothing,
    // "dbo. T" is cut right after the dot, and a tab stays inside the name.
    const Case cases[] = {
        {"two qualifiers go", u"SELECT * FROM DB.DBO.T WHERE a = 0"_s, u"T"_s},
        {"double-quoted", u"SELECT * FROM \"MyT\" WHERE a = 0"_s, u"MYT"_s},
        {"double-quoted with a blank is cut first", u"SELECT * FROM \"My T\" WHERE a = 0"_s, QString()},
        {"brackets stay", u"SELECT * FROM [dbo].[T] WHERE a = 0"_s, u"[T]"_s},
        {"a tab does not end it", u"SELECT * FROM\tT\tWHERE a = 0"_s, u"T\tWHERE"_s},
        {"line break ends it", u"SELECT *\r\nFROM\r\n  T\r\nWHERE a = 0"_s, u"T"_s},
        {"a blank after the dot ends the name first", u"SELECT * FROM dbo. T"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The operator's text "op" holds no OBJECT, so the name can only come from the statement.
        const QList<CrudRow> rows = classifyAll(
            c.statement, CrudTableFilter(),
            {{c.statement, QString(), u"SELECT"_s, QString()}, {u"op"_s, u"v"_s, u"PLAN_ROW"_s, u"Table Scan"_s}});
        if (c.table.isEmpty())
            EXPECT_TRUE(rows.isEmpty());
        else
            EXPECT_EQ(rows, (QList<CrudRow>{row(c.table, {}, u"F"_s, {}, {}, c.statement)}));
    }
}

TEST(CrudClassify, PlanRowColumnsByPositionAndPhysicalOpByName)
{
    QStringList names;
    QStringList values;
    // Except for column 4 the names are just c0 to c20, so the values at 0, 7 and 15 can be found
    // by position only.
    for (int i = 0; i < 21; ++i) {
        names << u"c%1"_s.arg(i);
        values << u"v%1"_s.arg(i);
    }
    names[4] = u"PhysicalOp"_s;
    values[4] = u"Table Scan"_s;
    const CrudPlanRow r = crudPlanRow(values, names);
    EXPECT_EQ(r.stmtText, u"v0"_s);
    EXPECT_EQ(r.definedValues, u"v7"_s);
    EXPECT_EQ(r.type, u"v15"_s);
    EXPECT_EQ(r.physicalOp, u"Table Scan"_s);
}

} // namespace fsqlcrud_model_test
