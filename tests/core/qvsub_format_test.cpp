#include "core/qvsub_format.h"

#include "support/qvtest.h"

using namespace Qt::StringLiterals;

namespace {

// Golden lines joined with CR LF, the formatter's line break.
QString lines(std::initializer_list<QString> l)
{
    return QStringList(l).join(u"\r\n"_s);
}

const QString kSelect = u"select a, b, c from t1 where a = 1 and b = 2 order by a, c"_s;

} // namespace

TEST(FormatSQL, EmptyTextGivesEmptyResult)
{
    EXPECT_EQ(FormatSQL(QString(), FormatSettings{}), QString());
}

TEST(FormatSQL, SelectUnderEachSetting)
{
    struct Case {
        const char* name;
        FormatSettings settings;
        QString expected;
    };
    FormatSettings commaEnd;
    commaEnd.CommaPos = 1;
    FormatSettings andEnd;
    andEnd.AndPos = 1;
    FormatSettings oneLine;
    oneLine.ItemReturn = 1;
    FormatSettings left;
    left.ReservePos = 1;
    FormatSettings lower;
    lower.ReserveTrans = 1;
    lower.ItemTrans = 1;
    FormatSettings unchanged;
    unchanged.ReserveTrans = 2;
    unchanged.ItemTrans = 2;
    const Case cases[] = {
        {"defaults", FormatSettings{},
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"  FROM T1"_s, u" WHERE A = 1"_s,
                u"   AND B = 2"_s, u" ORDER BY A"_s, u"         ,C"_s})},
        {"CommaPos 1", commaEnd,
         lines({u"SELECT A,"_s, u"       B,"_s, u"       C"_s, u"  FROM T1"_s, u" WHERE A = 1"_s,
                u"   AND B = 2"_s, u" ORDER BY A,"_s, u"          C"_s})},
        {"AndPos 1", andEnd,
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"  FROM T1"_s, u" WHERE A = 1 AND"_s,
                u"       B = 2"_s, u" ORDER BY A"_s, u"         ,C"_s})},
        {"ItemReturn 1", oneLine,
         lines({u"SELECT A, B, C"_s, u"  FROM T1"_s, u" WHERE A = 1 AND B = 2"_s, u" ORDER BY A, C"_s})},
        {"ReservePos 1", left,
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"FROM   T1"_s, u"WHERE  A = 1"_s,
                u"AND    B = 2"_s, u"ORDER BY A"_s, u"        ,C"_s})},
        {"lower case", lower,
         lines({u"select a"_s, u"      ,b"_s, u"      ,c"_s, u"  from t1"_s, u" where a = 1"_s,
                u"   and b = 2"_s, u" order by a"_s, u"         ,c"_s})},
        {"case unchanged", unchanged,
         lines({u"select a"_s, u"      ,b"_s, u"      ,c"_s, u"  from t1"_s, u" where a = 1"_s,
                u"   and b = 2"_s, u" ORDER BY a"_s, u"         ,c"_s})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(kSelect, c.settings), c.expected) << c.name;
}

TEST(FormatSQL, StatementsOfEveryKind)
{
    const struct { QString in, out; } cases[] = {
        {u"insert into t1 (a, b, c) values (1, 'x', 3)"_s,
         lines({u"INSERT INTO T1"_s, u"       (A"_s, u"       ,B"_s, u"       ,C)"_s, u"VALUES (1"_s,
                u"       ,'x'"_s, u"       ,3)"_s})},
        {u"update t1 set a = 1, b = 'x' where c = 2"_s,
         lines({u"UPDATE T1"_s, u"   SET A = 1"_s, u"      ,B ='x'"_s, u" WHERE C = 2"_s})},
        {u"delete from t1 where a in (1, 2) and d like 'x%'"_s,
         lines({u"DELETE "_s, u"  FROM T1"_s, u" WHERE A IN(1 , 2)"_s, u"   AND D LIKE'x%'"_s})},
        {u"select a.id, count(*) from t1 a inner join t2 b on a.id = b.id left outer join t3 c on c.id = a.id"_s,
         lines({u"SELECT A.ID"_s, u"      ,COUNT(*) "_s, u"  FROM T1 A"_s, u" INNER JOIN T2 B ON A.ID = B.ID"_s,
                u"  LEFT OUTER"_s, u"  JOIN T3 C ON C.ID = A.ID"_s})},
        {u"select left(name, 3) from t where b in (select c from u)"_s,
         lines({u"SELECT "_s, u"  LEFT (NAME, 3) "_s, u"  FROM T"_s, u" WHERE B IN("_s, u"SELECT C"_s,
                u"  FROM U)"_s})},
        {lines({u"/* Head */"_s, u"select a -- Note"_s, u", b from t where x = 1 -- Cond"_s, u"and y = 2"_s,
                u"go"_s, u"select b from u"_s}),
         lines({u"/* Head */"_s, u"SELECT A -- Note"_s, u"      ,B"_s, u"  FROM T"_s, u" WHERE X = 1 -- Cond"_s,
                u"   AND Y = 2"_s, u"go"_s, u"SELECT B"_s, u"  FROM U"_s})},
        {u"exec sp_who"_s, u"EXEC SP_WHO\r"_s},
        {u"update t set a = N'x' where b = N'y'"_s,
         lines({u"UPDATE T"_s, u"   SET A = N'x'"_s, u" WHERE B = N'y'"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, FormatSettings{}), c.out) << c.in.toStdString();
}

TEST(ExtractExecuteSQL, TakesTheFirstLiteral)
{
    const struct { QString source; bool check; QString out; } cases[] = {
        {u"exec sp_executesql N'select * from t where n = ''a''', N'@p int', @p = 1"_s, true,
         u"select * from t where n = 'a'"_s},
        {u"EXEC\r\n\tsp_executesql\u3000N'select 1'"_s, true, u"select 1"_s},
        {u"select 'x'"_s, true, u"select 'x'"_s},
        {u"select 'x', 'y'"_s, false, u"x"_s},
        {u"select 'x"_s, false, u"select 'x"_s},
        {u"select x"_s, false, u"select x"_s},
        {u"print 'it''s'"_s, false, u"it's"_s},
        {u"print 'ab'''"_s, false, u"ab'"_s},
        {u"print 'ab''"_s, false, u"ab'"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractExecuteSQL(c.source, c.check), c.out) << c.source.toStdString();
}
