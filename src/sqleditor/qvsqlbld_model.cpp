/*
 * Works out the builder's values from plain arguments, without widgets and without state beyond
 * constant lists. CalcLinePoints lays out a join line, whose points HitLinePoints and LabelPos
 * then read. ShowsAllColumns is the base of the grid cell rules, and GridCellActive builds on
 * GridCellEditable. Typed names and synonym bases are cut into parts differently, but both end in
 * fromParts, which supplies missing databases and schemas.
 */
#include "sqleditor/qvsqlbld_model.h"

#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_text.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartLeft = 16;
constexpr int kStartTop = 16;
constexpr int kStepRight = 150;
constexpr int kStepDown = 176;
// Length of the level piece at each end of a join line, before it slants to the other box.
constexpr int kStub = 16;

// Characters that, standing right before an alias, make it the tail of a longer name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

TqvBuildTableName fromParts(const QStringList& parts, const QString& database, const TqvDefSchema& defSchema,
                            bool useLowerName)
{
    TqvBuildTableName n;
    if (parts.size() == 2) {
        n = {database, parts[0], parts[1]};
    } else if (parts.size() == 3) {
        n = {parts[0], parts[1], parts[2]};
    } else {
        // value(0) gives an empty table name for an empty list instead of failing.
        n = {database, defSchema(), parts.value(0)};
        // Handles a qualified name that arrived as one part: with database db and default schema
        // dbo, "db.dbo.t" is cut to "t".
        if (!useLowerName) {
            n.table.remove(database + u'.');
            n.table.remove(n.schema + u'.');
        }
    }
    // A part may be present but empty: {"db", "", "t"} gets the default schema here.
    if (n.database.isEmpty())
        n.database = database;
    if (n.schema.isEmpty())
        n.schema = defSchema();
    return n;
}

} // namespace

QString NextAlias(const QStringList& used)
{
    QString alias = u"a"_s;
    while (used.contains(alias)) {
        // Only the last letter counts up; after z it turns to a and the alias grows by one letter.
        // So "z" is followed by "aa" and "az" by "aaa", not by "ba".
        if (alias.back() == u'z') {
            alias.back() = u'a';
            alias += u'a';
        } else {
            alias.back() = QChar(alias.back().unicode() + 1);
        }
    }
    return alias;
}

QPoint PlaceBox(QSize size, const QList<QRect>& others, int designerWidth)
{
    QRect r(QPoint(kStartLeft, kStartTop), size);
    const auto overlaps = [&] {
        return std::any_of(others.begin(), others.end(), [&](const QRect& o) { return o.intersects(r); });
    };
    // First fit, row by row. With a 200 by 100 box at (16, 16) and a width of 300, a second box of
    // that size still overlaps at x 166, passes the width at 316 and lands at (16, 192).
    while (overlaps()) {
        r.translate(kStepRight, 0);
        if (r.left() > designerWidth)
            r.moveTo(kStartLeft, r.top() + kStepDown);
    }
    return r.topLeft();
}

void CalcLinePoints(TqvConnectLines& lines, QPoint scroll, const TqvLineEnd& from, const TqvLineEnd& to)
{
    const auto rowY = [&](const TqvLineEnd& end, int& y) {
        if (!end.row)
            return;
        // A row scrolled out of view is clamped to the list, so the line end rests at the list's
        // edge instead of leaving the box. In a list 100 high, a row from 90 to 110 counts as 90
        // to 100 and the line meets it at 95.
        const int top = std::clamp(end.row->first, 0, end.listHeight);
        const int bottom = std::clamp(end.row->second, 0, end.listHeight);
        // 4: the box's frame and the list's own border above the list's client area
        y = scroll.y() + end.box.top() + end.listTop + top + (bottom - top) / 2 + 4;
    };
    // The previous heights are read first, because rowY leaves y untouched for a column that is
    // not listed.
    int y0 = lines[0].y();
    int y3 = lines[3].y();
    rowY(from, y0);
    rowY(to, y3);
    int x0 = 0;
    int x1 = 0;
    int x2 = 0;
    int x3 = 0;
    // The line leaves the side facing the other box. From a box at x 16, 100 wide, to one at x 300
    // without scrolling, the x values are 116, 132, 284 and 300.
    if (LineRunsLeft(from.box, to.box)) {
        x0 = scroll.x() + from.box.left();
        x3 = scroll.x() + to.box.left() + to.box.width();
        x1 = x0 - kStub;
        x2 = x3 + kStub;
    } else {
        x0 = scroll.x() + from.box.left() + from.box.width();
        x3 = scroll.x() + to.box.left();
        x1 = x0 + kStub;
        x2 = x3 - kStub;
    }
    lines[0] = QPoint(x0, y0);
    lines[1] = QPoint(x1, y0);
    lines[2] = QPoint(x2, y3);
    lines[3] = QPoint(x3, y3);
}

bool HitSegment(QPoint from, QPoint to, QPoint p)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    // The cross product equals the distance of p from the line through both points, times the
    // segment's length. The factors are widened to 64 bits before multiplying so that large
    // coordinates cannot overflow.
    const long long cross = qint64(from.x() - p.x()) * dy - qint64(from.y() - p.y()) * dx;
    // The right side estimates the length without a square root, so the test means a distance of
    // about one pixel. From (0, 0) to (10, 10) the estimate is 15; p (5, 6) gives 10 and hits. A
    // segment of zero length gives 0 and cannot be hit.
    return std::llabs(cross) < std::max(adx, ady) + std::min(adx, ady) / 2;
}

bool HitLinePoints(const TqvConnectLines& lines, QPoint p)
{
    for (int i = 0; i < 3; ++i) {
        if (HitSegment(lines[size_t(i)], lines[size_t(i) + 1], p))
            return true;
    }
    return false;
}

QString ConnectLabel(TqvSQLBuildConnectType type, TqvSQLBuildJoinType join, bool runsLeft)
{
    // Both arrays are indexed by TqvSQLBuildConnectType and must keep its order. The mirrored one
    // serves lines running left, where the to-box is read first: a > b then reads as b < a.
    static const QString kOps[] = {u"="_s, u">"_s, u">="_s, u"<"_s, u"<="_s, u"!="_s};
    static const QString kMirrored[] = {u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"!="_s};
    const QString op = runsLeft ? kMirrored[type] : kOps[type];
    // The "(+)" marks the outer side, which swaps with the line's direction.
    const bool plusAfter = (join == jtLeftOuter) != runsLeft;
    switch (join) {
    case jtInner:
        return u' ' + op + u' ';
    case jtLeftOuter:
    case jtRightOuter:
        return plusAfter ? u' ' + op + u"(+)"_s : u"(+)"_s + op + u' ';
    }
    return op;
}

QPoint LabelPos(const TqvConnectLines& lines, QSize textSize)
{
    // Centres the text on the slanted middle piece. With x from 132 to 284, y from 50 to 90 and a
    // text of 20 by 12, the corner is (198, 64).
    return {lines[1].x() + (lines[2].x() - lines[1].x()) / 2 - textSize.width() / 2,
            lines[0].y() + (lines[3].y() - lines[0].y()) / 2 - textSize.height() / 2};
}

bool ShowsAllColumns(TqvSQLType type)
{
    return type == sqltSelect || type == sqltCreateView;
}

bool GridCellEditable(TqvSQLType type, int col)
{
    switch (col) {
    case gcItem:
        return true;
    case gcAlias:
        return ShowsAllColumns(type) || type == sqltInsert || type == sqltUpdate;
    case gcSort:
    case gcSortOrder:
    case gcGroup:
        return ShowsAllColumns(type);
    case gcCondition:
        return ShowsAllColumns(type) || type == sqltUpdate || type == sqltDelete;
    // gcShow ends here for every kind: it is a check box with no text to edit, and GridCellActive
    // treats it separately.
    default:
        return false;
    }
}

bool GridCellActive(TqvSQLType type, int col)
{
    return col == gcShow ? ShowsAllColumns(type) : GridCellEditable(type, col);
}

QString GridAliasCaption(TqvSQLType type)
{
    // DELETE gets the second caption as well, though its alias cells stay closed to editing.
    return ShowsAllColumns(type) ? u"別名"_s : u"値"_s;
}

const QStringList& PickSortTypes()
{
    // The empty first entry lets the user take a sort off again; gridSetEditText then empties the
    // sort order too.
    static const QStringList kList = {QString(), u"昇順"_s, u"降順"_s};
    return kList;
}

const QStringList& PickGroupTypes()
{
    static const QStringList kList = {
        QString(),     u"GROUP BY"_s,   u"HAVING"_s,      u"AVG"_s, u"COUNT"_s,   u"MAX"_s,     u"MEDIAN"_s,
        u"MIN"_s,      u"STDDEV"_s,     u"STDDEV_POP"_s,  u"STDDEV_SAMP"_s,     u"SUM"_s,     u"VAR_POP"_s,
        u"VAR_SAMP"_s, u"VARIANCE"_s,
    };
    return kList;
}

QString ColumnReference(const QString& refName, const QString& column)
{
    // refName brings its own dot, or is empty when columns stand unqualified.
    return refName + (column == u"*"_s ? column : BracketName(column));
}

// Only where the old alias starts a name: with the aliases a and aa, renaming a must leave
// "aa.[id]" (and "data.[id]") alone.
QString RenameAliasRefs(const QString& text, const QString& oldAlias, const QString& newAlias)
{
    const QString from = oldAlias + u'.';
    const QString to = newAlias + u'.';
    QString out;
    qsizetype done = 0;
    qsizetype at = text.indexOf(from, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        // The search goes on one character further, and the skipped text is copied later because
        // done has not moved.
        if (at > 0 && (isNameChar(text[at - 1]) || text[at - 1] == u']' || text[at - 1] == u'.')) {
            at = text.indexOf(from, at + 1, Qt::CaseInsensitive);
            continue;
        }
        out += QStringView(text).mid(done, at - done);
        out += to;
        done = at + from.size();
        // The search stays in the source text and does not look at what was inserted, so a new
        // alias containing the old one is not replaced again. Going from a to b, "a.id = A.no"
        // becomes "b.id = b.no".
        at = text.indexOf(from, done, Qt::CaseInsensitive);
    }
    out += QStringView(text).mid(done);
    return out;
}

TqvBuildTableName SplitTableName(const QString& name, const QString& database, const TqvDefSchema& defSchema,
                                 bool useLowerName)
{
    // A dot inside [ ] or " " belongs to the name: "[dbo].[a.b]" is the table a.b.
    QStringList parts = splitDottedName(name);
    for (QString& part : parts)
        part = normalizeCodeAssistPart(part);
    return fromParts(parts, database, defSchema, useLowerName);
}

QStringList SynonymBaseParts(const QString& baseName)
{
    QStringList parts;
    // Starts behind the first "[". Without any bracket this is 0, no "]" is found either, and the
    // list stays empty.
    qsizetype pos = baseName.indexOf(u'[') + 1;
    while (pos < baseName.size()) {
        QString part;
        qsizetype end = pos;
        for (;;) {
            end = baseName.indexOf(u']', end);
            if (end < 0 || end + 1 >= baseName.size() || baseName[end + 1] != u']')
                break;
            // Takes the text up to and including the first "]" of a pair, then steps over both:
            // "[dbo].[a]]b]" gives "dbo" and "a]b".
            part += QStringView(baseName).mid(pos, end + 1 - pos);
            end += 2;
            pos = end;
        }
        // A part whose closing bracket is missing is dropped, and the parts before it are kept.
        if (end < 0)
            break;
        part += QStringView(baseName).mid(pos, end - pos);
        parts.append(part);
        pos = end + 3;   // past "].["
    }
    return parts;
}

TqvBuildTableName SynonymBaseName(const QStringList& parts, const QString& database,
                                  const TqvDefSchema& defSchema, bool useLowerName)
{
    // The parts are already free of brackets, so they skip the splitting that SplitTableName does.
    return fromParts(parts, database, defSchema, useLowerName);
}

bool IsDerivedTable(const QString& name)
{
    return name.startsWith(u'(') && name.endsWith(u')');
}
