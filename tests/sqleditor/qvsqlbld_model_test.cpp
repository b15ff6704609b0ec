// The query builder's rules without widgets: aliases, placement, line geometry, labels,
// grid cells and name splitting.
#include "core/qvsub_options.h"
#include "sqleditor/qvsqlbld_model.h"
#include "support/qvtest.h"

namespace qvsqlbld_model_test {

using namespace Qt::StringLiterals;

namespace {

// Both ends are included, and each letter is put after the prefix: a to z with prefix a gives aa
// to az. The loop needs an upper end below the largest char16_t value, or the counter would wrap
// and never stop.
QStringList letters(QChar from, QChar to, const QString& prefix = QString())
{
    QStringList out;
    for (char16_t c = from.unicode(); c <= to.unicode(); ++c)
        out.append(prefix + QChar(c));
    return out;
}

// The first free name wins, counted from a, so gaps are reused. The comparison is case-sensitive:
// a used A doesn't block a.
TEST(BuilderModel, NextAliasSkipsUsedOnes)
{
    struct Case {
        const char* why;
        QStringList used;
        QString next;
    };
    // After z the name grows by a leading a instead of moving on to ba: once a to z and aa to az
    // are taken, the next one is aaa. Entries such as Orders may stand in the list without
    // disturbing the search.
    const Case cases[] = {
        {"none used", {}, u"a"_s},
        {"a, b, c used", {u"a"_s, u"b"_s, u"c"_s}, u"d"_s},
        {"a gap is filled", {u"b"_s, u"c"_s}, u"a"_s},
        {"letter case counts", {u"A"_s}, u"a"_s},
        {"a..z used", letters(u'a', u'z'), u"aa"_s},
        {"a..z and aa..az used", letters(u'a', u'z') + letters(u'a', u'z', u"a"_s), u"aaa"_s},
        {"table names are not aliases of the pattern", {u"Orders"_s, u"a"_s}, u"b"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NextAlias(c.used), c.next);
    }
}

TEST(BuilderModel, PlaceBoxStepsRightThenWraps)
{
    const QSize size(120, 100);
    // An empty designer puts the first box at 16, 16. For a box 120 wide the next candidate lies
    // 150 further right, which leaves a gap of 30.
    EXPECT_EQ(PlaceBox(size, {}, 500), QPoint(16, 16));
    const QRect first(QPoint(16, 16), size);
    EXPECT_EQ(PlaceBox(size, {first}, 500), QPoint(166, 16));

    // 16, 166, 316, 466 fit a 500-pixel designer; the next left edge (616) wraps.
    QList<QRect> row;
    for (const int left : {16, 166, 316, 466})
        row.append(QRect(QPoint(left, 16), size));
    const QPoint wrapped = PlaceBox(size, row, 500);
    EXPECT_EQ(wrapped, QPoint(16, 192));
    for (const QRect& r : row)
        EXPECT_FALSE(r.intersects(QRect(wrapped, size)));

    // A box moved by hand into the way is stepped over as well.
    const QRect moved(QPoint(100, 100), size);
    // The moved box covers x 100 to 219 and y 100 to 199. Candidates at 16 and 166 both overlap
    // it, since a box at y 16 reaches down to 115, so 316 is the first free place.
    EXPECT_EQ(PlaceBox(size, {moved}, 500), QPoint(316, 16));
}

// The row pair holds the top and bottom of the column's row, measured from the top of the list;
// nullopt stands for a column without a row in the list. The defaults put the list 40 below the
// top of the box, with a height of 80.
TqvLineEnd end(QRect box, std::optional<std::pair<int, int>> row, int listTop = 40, int listHeight = 80)
{
    return {box, listTop, listHeight, row};
}

// Points 0 and 3 touch the boxes, and points 1 and 2 lie 16 pixels outside them, which gives a
// short level stub at each end and a slanted part between.
TEST(BuilderModel, CalcLinesLeavesTheFacingEdges)
{
    const QRect left(10, 20, 120, 150);
    const QRect right(300, 50, 120, 150);
    TqvConnectLines lines{};

    // Left to right: from the right edge of the from-box to the left edge of the to-box.
    CalcLinePoints(lines, QPoint(0, 0), end(left, std::pair(16, 32)), end(right, std::pair(0, 16)));
    // The y value adds box top 20, list top 40, row top 16, half the row height 8 and a fixed 4,
    // which makes 88. The x value is the box's right edge, 10 + 120.
    EXPECT_EQ(lines[0], QPoint(130, 20 + 40 + 16 + 8 + 4));
    EXPECT_EQ(lines[1], QPoint(146, 88));
    EXPECT_EQ(lines[2], QPoint(284, 50 + 40 + 0 + 8 + 4));
    EXPECT_EQ(lines[3], QPoint(300, 102));

    // Right to left, scrolled: content coordinates add the scroll positions.
    CalcLinePoints(lines, QPoint(5, 7), end(right, std::pair(0, 16)), end(left, std::pair(16, 32)));
    EXPECT_EQ(lines[0], QPoint(305, 7 + 102));
    EXPECT_EQ(lines[1], QPoint(289, 109));
    // The to-box is now on the left, so the line enters its right edge at 5 + 130 = 135, and the
    // stub ends 16 further right at 151.
    EXPECT_EQ(lines[2], QPoint(5 + 130 + 16, 7 + 88));
    EXPECT_EQ(lines[3], QPoint(135, 95));
}

TEST(BuilderModel, CalcLinesClampsRowsAndKeepsUnlistedEnds)
{
    const QRect a(0, 0, 100, 200);
    const QRect b(200, 0, 100, 200);
    TqvConnectLines lines{};
    // Old y values are set beforehand to show which end is recalculated: 11 must be overwritten,
    // while 22 must survive because that end has no row.
    lines[0].setY(11);
    lines[3].setY(22);
    // A row scrolled out below the list sits on the list's bottom edge.
    CalcLinePoints(lines, QPoint(), end(a, std::pair(90, 106)), end(b, std::nullopt));
    // The row's middle, 98, lies below the list height of 80 and is held at 80, so y is 40 + 80 +
    // 4 = 124.
    EXPECT_EQ(lines[0].y(), 40 + 80 + 4);
    EXPECT_EQ(lines[3].y(), 22);
    // The stub's inner point takes the kept y as well, so the stub stays level.
    EXPECT_EQ(lines[2].y(), 22);
}

// The tolerance isn't a fixed number of pixels: one pixel off misses the 16-pixel stub but still
// hits the long middle part. That part runs from 146, 88 to 284, 102, so its midpoint 215, 95 is
// an exact hit.
TEST(BuilderModel, HitTestNearSegmentsOnly)
{
    TqvConnectLines lines{QPoint(130, 88), QPoint(146, 88), QPoint(284, 102), QPoint(300, 102), QPoint()};
    struct Case {
        const char* why;
        QPoint p;
        bool hit;
    };
    const Case cases[] = {
        {"on the first stub", {138, 88}, true},
        {"one pixel off a short stub", {138, 89}, false},
        {"far above the stub", {138, 70}, false},
        {"on the slanted middle", {215, 95}, true},
        {"one pixel off the slanted middle", {215, 96}, true},
        {"beside the slanted middle", {215, 110}, false},
        {"on the last stub", {292, 102}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HitLinePoints(lines, c.p), c.hit);
    }
    // The formula is a band along the whole line through a segment.
    EXPECT_TRUE(HitSegment(QPoint(0, 0), QPoint(10, 0), QPoint(50, 0)));
}

// The label reads from left to right on screen. When the join runs left, the operator is mirrored,
// so > becomes < while = and != stay, and the outer mark changes sides with it.
TEST(BuilderModel, LabelsShowOperatorAndOuterSide)
{
    struct Case {
        TqvSQLBuildConnectType type;
        TqvSQLBuildJoinType join;
        bool runsLeft;
        QString label;
    };
    // A left outer join running right shows =(+), and the same join running left shows (+)=. In
    // the last case both rules apply: a right outer > running left becomes <(+).
    const Case cases[] = {
        {ctEQ, jtInner, false, u" = "_s},      {ctGT, jtInner, false, u" > "_s},
        {ctGE, jtInner, false, u" >= "_s},     {ctLT, jtInner, false, u" < "_s},
        {ctLE, jtInner, false, u" <= "_s},     {ctNE, jtInner, false, u" != "_s},
        {ctGT, jtInner, true, u" < "_s},       {ctGE, jtInner, true, u" <= "_s},
        {ctLT, jtInner, true, u" > "_s},       {ctLE, jtInner, true, u" >= "_s},
        {ctNE, jtInner, true, u" != "_s},      {ctEQ, jtLeftOuter, false, u" =(+)"_s},
        {ctEQ, jtRightOuter, false, u"(+)= "_s}, {ctEQ, jtLeftOuter, true, u"(+)= "_s},
        {ctGT, jtRightOuter, true, u" <(+)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(ConnectLabel(c.type, c.join, c.runsLeft), c.label);
    }
    const TqvConnectLines lines{QPoint(130, 88), QPoint(146, 88), QPoint(284, 102), QPoint(300, 102), QPoint()};
    // The label is centred on the middle segment: its midpoint is 215, 95, and half of the 20 by
    // 10 label is taken off, giving 205, 90.
    EXPECT_EQ(LabelPos(lines, QSize(20, 10)), QPoint(146 + 69 - 10, 88 + 7 - 5));
}

TEST(BuilderModel, GridCellsPerKind)
{
    // Columns 0..6: which ones can be edited.
    struct Case {
        TqvSQLType type;
        const char* editable;
    };
    // Each string holds one digit per grid column, and 1 means editable. An insert allows just the
    // first two columns, an update adds the last one, and a delete allows the first and the last.
    const Case cases[] = {
        {sqltSelect, "1101111"}, {sqltCreateView, "1101111"}, {sqltInsert, "1100000"},
        {sqltUpdate, "1100001"}, {sqltDelete, "1000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editable);
        for (int col = 0; col < gcCount; ++col)
            EXPECT_EQ(GridCellEditable(c.type, col), c.editable[col] == '1') << col;
    }
    // Whether a column is active is a separate question from whether its cells can be edited, and
    // it also depends on the statement kind.
    EXPECT_TRUE(GridCellActive(sqltSelect, gcShow));
    EXPECT_FALSE(GridCellActive(sqltUpdate, gcShow));
    EXPECT_EQ(GridAliasCaption(sqltCreateView), u"別名"_s);
    EXPECT_EQ(GridAliasCaption(sqltDelete), u"値"_s);
    EXPECT_EQ(PickGroupTypes().size(), 15);
    EXPECT_EQ(PickGroupTypes().last(), u"VARIANCE"_s);
}

TEST(BuilderModel, ColumnReferences)
{
    // This test has no fixture, so it saves and restores the global Option itself. Use EXPECT
    // here: a failing ASSERT would return before the restore and leave the changed option to later
    // tests.
    const TqvOption saved = Option;
    Option.UseLowerName = false;
    // The prefix is passed with its dot. The star must stay bare, since in brackets it would name
    // a column; a name with a space needs the brackets.
    EXPECT_EQ(ColumnReference(u"a."_s, u"*"_s), u"a.*"_s);
    EXPECT_EQ(ColumnReference(u"a."_s, u"Unit Price"_s), u"a.[Unit Price]"_s);
    EXPECT_EQ(ColumnReference(QString(), u"id"_s), u"id"_s);
    Option = saved;
}

// An alias counts only as a whole name followed by a dot, compared without regard to case. In
// data.id = a.id the a at the end of data is left alone and just the second reference changes.
TEST(BuilderModel, RenameAliasRewritesOnlyTheAlias)
{
    struct Case {
        const char* why;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"plain reference", u"a.[id]"_s, u"x.[id]"_s},
        {"other letter case", u"A.[id]"_s, u"x.[id]"_s},
        {"every occurrence", u"= a.[id] + a.n"_s, u"= x.[id] + x.n"_s},
        {"a longer alias ending in the old one", u"aa.[id]"_s, u"aa.[id]"_s},
        {"a name ending in the old one", u"data.id = a.id"_s, u"data.id = x.id"_s},
        {"no dot, no change", u"a"_s, u"a"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RenameAliasRefs(c.in, u"a"_s, u"x"_s), c.out);
    }
}

TEST(BuilderModel, SplitTableNames)
{
    // Counts calls to the default schema callback. It may be asked only when the name itself gives
    // no schema, and then once.
    int asked = 0;
    const TqvDefSchema defSchema = [&asked] {
        ++asked;
        return u"app"_s;
    };
    struct Case {
        const char* why;
        QString name;
        bool lower;
        TqvBuildTableName want;
        int asks;
    };
    // Parts are filled from the right: table, schema, database. A missing or empty database
    // becomes Sales, and a missing or empty schema becomes app. Dots inside brackets don't split,
    // and a doubled closing bracket stands for one: [db.1].dbo.[x]]y] gives db.1, dbo and x]y.
    const Case cases[] = {
        {"bracketed two parts", u"[dbo].[Order Details]"_s, false, {u"Sales"_s, u"dbo"_s, u"Order Details"_s}, 0},
        {"three parts", u"db1.dbo.t"_s, false, {u"db1"_s, u"dbo"_s, u"t"_s}, 0},
        {"one part", u"t"_s, false, {u"Sales"_s, u"app"_s, u"t"_s}, 1},
        {"empty schema", u"db1..t"_s, false, {u"db1"_s, u"app"_s, u"t"_s}, 1},
        {"empty database", u".dbo.t"_s, true, {u"Sales"_s, u"dbo"_s, u"t"_s}, 0},
        {"dot inside brackets", u"[dbo].[a.b]"_s, false, {u"Sales"_s, u"dbo"_s, u"a.b"_s}, 0},
        {"doubled bracket", u"[db.1].dbo.[x]]y]"_s, false, {u"db.1"_s, u"dbo"_s, u"x]y"_s}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The counter is shared by all cases, so it has to start from zero for each.
        asked = 0;
        const TqvBuildTableName n = SplitTableName(c.name, u"Sales"_s, defSchema, c.lower);
        EXPECT_EQ(n.database, c.want.database);
        EXPECT_EQ(n.schema, c.want.schema);
        EXPECT_EQ(n.table, c.want.table);
        EXPECT_EQ(asked, c.asks);
    }
}

TEST(BuilderModel, SynonymBaseNames)
{
    EXPECT_EQ(SynonymBaseParts(u"[dbo].[T]"_s), QStringList({u"dbo"_s, u"T"_s}));
    EXPECT_EQ(SynonymBaseParts(u"[db1].[dbo].[Order Details]"_s),
              QStringList({u"db1"_s, u"dbo"_s, u"Order Details"_s}));
    EXPECT_EQ(SynonymBaseParts(u"[a]]b].[T]"_s), QStringList({u"a]b"_s, u"T"_s}));
    // The two-part base name has no database and gets Sales. Its schema is given, so the
    // callback's app must not appear in the result.
    const TqvBuildTableName n =
        SynonymBaseName(SynonymBaseParts(u"[dbo].[T]"_s), u"Sales"_s, [] { return u"app"_s; }, false);
    EXPECT_EQ(n.database, u"Sales"_s);
    EXPECT_EQ(n.schema, u"dbo"_s);
    EXPECT_EQ(n.table, u"T"_s);
    // Only text that is parenthesised as a whole counts as a derived table; with an alias after
    // the bracket it doesn't.
    EXPECT_TRUE(IsDerivedTable(u"(select 1 as x)"_s));
    EXPECT_FALSE(IsDerivedTable(u"(select 1) t"_s));
}

} // namespace

} // namespace qvsqlbld_model_test
