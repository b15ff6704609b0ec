/*
 * Reads statement text back into grid rows and joins. ParseDesignText cuts the text into batches
 * and has each parsed; the caller makes boxes of the tables found and passes both to
 * DesignFromParse. There a RowBuilder makes one row per select item and then lets grouping,
 * conditions and sorting complete those rows, adding a new row where none fits. A condition
 * comparing columns of two boxes becomes a join instead of a row.
 */
#include "core/qvsub_batch.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"
#include "sqleditor/qvsqlbld_build.h"

using namespace Qt::StringLiterals;

namespace {

const QString kGroupBy = u"GROUP BY"_s;
const QString kHaving = u"HAVING"_s;

// A grid cell shows one line, so line breaks inside a condition become spaces.
QString noCrLf(const QString& s)
{
    QString out = s;
    out.replace(u"\r\n"_s, u" "_s);
    return TrimBlank(out);
}

// A name part freed of its double quotes or brackets.
QString unquotePart(const QString& part)
{
    const QString p = TrimBlank(part);
    if (p.startsWith(u'"'))
        return DequoteName(p);
    if (p.startsWith(u'[') && p.endsWith(u']'))
        return UnbracketName(p);
    return p;
}

// "alias.column" cut at its first dot outside [ ] and " "; no such dot means no alias.
std::pair<QString, QString> splitRef(const QString& text)
{
    // "a.[Unit Price]" gives the alias "a" and the column "Unit Price". Everything after the first
    // dot stays together as the column.
    const QStringList parts = splitDottedName(text);
    if (parts.size() < 2)
        return {QString(), unquotePart(text)};
    return {unquotePart(parts.first()), unquotePart(parts.mid(1).join(u'.'))};
}

// Good for one read only: it keeps references to its arguments, which must outlive it, and read()
// moves the result out.
class RowBuilder {
public:
    RowBuilder(const TqvParsedDesign& parsed, const QList<TqvDesignBox>& boxes) : m_parsed(parsed), m_boxes(boxes) {}

    TqvDesignRead read()
    {
        // The items must come first, since the later steps search the rows they made. Grouping
        // comes before HAVING, because store() looks at the group cell to choose a row.
        items();
        groupList();
        conditions(m_parsed.where, false);
        conditions(m_parsed.having, true);
        orderList();
        return std::move(m_out);
    }

private:
    struct Pending {
        QString l, o, r;
        bool leftOuter = false;
        bool rightOuter = false;
    };

    // The reference is valid until the next addRow, which may move the rows in memory.
    TqvDesignRow& addRow()
    {
        m_out.rows.append(TqvDesignRow(gcCount));
        return m_out.rows.last();
    }

    void items()
    {
        const bool shows = ShowsAllColumns(m_parsed.type);
        const QStringList& words = PickGroupTypes();
        for (int i = 0; i < m_parsed.items.Count(); ++i) {
            TqvDesignRow& row = addRow();
            const QString text = m_parsed.items.ObjectName(i);
            row[gcItem] = text;
            row[gcAlias] = m_parsed.items.Alias(i);
            row[gcShow] = shows ? u"1"_s : QString();
            const QString upper = text.toUpper();
            for (const QString& word : words) {
                // "sum(price)" has 10 characters and the word "SUM" 3, so the argument starts at 4
                // and is 10 - 1 - 4 = 5 long: "price". The group cell gets the list's spelling of
                // the word, which selectPart puts back around the item.
                if (upper.startsWith(word + u'(') && text.endsWith(u')')) {
                    const qsizetype from = word.size() + 1;
                    row[gcItem] = TrimBlank(text.mid(from, text.size() - 1 - from));
                    row[gcGroup] = word;
                    break;
                }
            }
        }
    }

    // The first row, below the header, whose alias, else whose expression, is text.
    int findRow(const QString& text) const
    {
        if (text.isEmpty())
            return -1;
        // All aliases are tried before any expression, so an alias wins even if an earlier row has
        // the same text as its expression.
        for (const int col : {int(gcAlias), int(gcItem)}) {
            for (int r = 0; r < m_out.rows.size(); ++r)
                if (m_out.rows[r].value(col).compare(text, Qt::CaseInsensitive) == 0)
                    return r;
        }
        return -1;
    }

    void groupList()
    {
        for (const QString& entry : m_parsed.groupBy) {
            bool found = false;
            // Only the first row with the expression is marked. A grouping column that is not
            // selected gets a row of its own, with the show cell left empty so that it stays out
            // of the SELECT list.
            for (TqvDesignRow& row : m_out.rows) {
                if (row[gcItem].compare(entry, Qt::CaseInsensitive) == 0) {
                    row[gcGroup] = kGroupBy;
                    found = true;
                    break;
                }
            }
            if (!found) {
                TqvDesignRow& row = addRow();
                row[gcItem] = entry;
                row[gcGroup] = kGroupBy;
            }
        }
    }

    // The last box with that alias (any box without one) that lists the column.
    int findBox(const QString& alias, const QString& column, QString& listed) const
    {
        // Searched from the end, so the last box wins when several list the column. listed gets
        // the box's own spelling, which may differ in case from the statement's, and is set only
        // on success.
        for (int b = int(m_boxes.size()) - 1; b >= 0; --b) {
            const TqvDesignBox& box = m_boxes[b];
            if (!alias.isEmpty() && box.alias.compare(alias, Qt::CaseInsensitive) != 0)
                continue;
            for (const QString& c : box.columns) {
                if (c.compare(column, Qt::CaseInsensitive) == 0) {
                    listed = c;
                    return b;
                }
            }
        }
        return -1;
    }

    // Answers false, leaving the condition to the grid, unless the operator is a comparison and
    // both sides are listed columns. "a.id = 5" fails on the right side, as no box lists a column
    // "5".
    bool makeJoin(const Pending& p)
    {
        static const QStringList kOps = {u"="_s, u">"_s, u">="_s, u"<"_s, u"<="_s, u"!="_s, u"<>"_s};
        // Runs parallel to kOps, entry by entry; "!=" and "<>" both become ctNE.
        static const TqvSQLBuildConnectType kTypes[] = {ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE, ctNE};
        const qsizetype op = kOps.indexOf(p.o);
        if (op < 0)
            return false;
        const auto [leftAlias, leftColumn] = splitRef(p.l);
        const auto [rightAlias, rightColumn] = splitRef(p.r);
        TqvDesignJoinRead j;
        j.from = findBox(leftAlias, leftColumn, j.fromColumn);
        j.to = findBox(rightAlias, rightColumn, j.toColumn);
        if (j.from < 0 || j.to < 0)
            return false;
        j.type = kTypes[op];
        // A (+) after the left side makes a right outer join, one after the right side a left
        // outer join. If both are set, the right one wins.
        j.join = p.rightOuter ? jtRightOuter : p.leftOuter ? jtLeftOuter : jtInner;
        m_out.joins.append(j);
        return true;
    }

    void store(Pending p, bool having)
    {
        // HAVING conditions are never turned into joins.
        if (!having && makeJoin(p))
            return;
        static const QStringList kKept = {u"="_s,  u">"_s,  u">="_s, u"<"_s,    u"<="_s,     u"!="_s,
                                          u"<>"_s, u"IS"_s, u"IN"_s, u"LIKE"_s, u"BETWEEN"_s};
        // Other operators cannot be split between the item and condition cells, so the whole
        // condition is put together again as one text.
        if (!kKept.contains(p.o.toUpper())) {
            p.l = p.l + u' ' + p.o + u' ' + p.r;
            p.o.clear();
            p.r.clear();
        }
        const QString condition = noCrLf(p.o + u' ' + p.r);
        const int r = findRow(p.l);
        // A row holds one condition. If its cell is already filled, a second condition on the same
        // expression gets a row of its own.
        if (r >= 0 && TrimBlank(m_out.rows[r][gcCondition]).isEmpty()) {
            TqvDesignRow& row = m_out.rows[r];
            const QString group = TrimBlank(row[gcGroup]);
            if (!having) {
                row[gcCondition] = condition;
                return;
            }
            // A GROUP BY row can carry the HAVING condition and keep its word, since havingPart
            // writes conditions of both kinds. A row with an aggregate word is left alone and the
            // condition goes to a new row.
            if (group.isEmpty() || group == kGroupBy) {
                row[gcCondition] = condition;
                if (group.isEmpty())
                    row[gcGroup] = kHaving;
                return;
            }
        }
        TqvDesignRow& row = addRow();
        if (!p.l.isEmpty() && !p.o.isEmpty() && !p.r.isEmpty()) {
            row[gcItem] = noCrLf(p.l);
            row[gcCondition] = condition;
        } else {
            // Without all three parts there is no item to name, so the full text goes into the
            // condition cell.
            row[gcCondition] = noCrLf(p.l + u' ' + p.o + u' ' + p.r);
        }
        if (having)
            row[gcGroup] = kHaving;
    }

    // Conditions joined by AND, each read as left side, operator and right side; a
    // BETWEEN's own AND belongs to its right side.
    void conditions(QStringList tokens, bool having)
    {
        // A closing AND makes the loop store the last condition like the others.
        tokens.append(u"AND"_s);
        Pending p;
        bool between = false;
        for (const QString& token : std::as_const(tokens)) {
            const QString upper = token.toUpper();
            if (upper == u"BETWEEN"_s)
                between = true;
            if (upper == u"AND"_s && !between) {
                if (!p.l.isEmpty() || !p.o.isEmpty() || !p.r.isEmpty())
                    store(p, having);
                p = Pending();
                continue;
            }
            // For "x", "BETWEEN", "1", "AND", "5" the flag keeps this AND in the condition: the
            // right side grows to "1 AND 5", and the next AND ends the condition.
            if (upper == u"AND"_s)
                between = false;
            gather(p, token, having);
        }
    }

    // Fills left side, operator and right side in that order; later tokens are added to the right
    // side after a space. In WHERE a left side ending in a dot takes the next token too, so "a."
    // and "id" become "a.id".
    static void gather(Pending& p, const QString& token, bool having)
    {
        const bool plus = !having && token == u"(+)"_s;
        if (p.l.isEmpty() || (!having && p.l.endsWith(u'.'))) {
            p.l += token;
        } else if (p.o.isEmpty()) {
            if (plus)
                p.rightOuter = true;
            else
                p.o = token;
        } else if (!p.r.isEmpty()) {
            if (plus)
                p.leftOuter = true;
            else
                p.r += u' ' + token;
        } else {
            p.r = token;
        }
    }

    void orderList()
    {
        for (int i = 0; i < m_parsed.orderBy.Count(); ++i) {
            const QString text = m_parsed.orderBy.ObjectName(i);
            const QString direction =
                m_parsed.orderBy.Alias(i).compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"降順"_s : u"昇順"_s;
            const int r = findRow(text);
            // Sorting marks the row whose alias or expression matches; an expression that is not
            // selected gets a new row. Positions start at 1, in the order of the clause.
            TqvDesignRow& row = r >= 0 ? m_out.rows[r] : addRow();
            if (r < 0)
                row[gcItem] = text;
            row[gcSort] = direction;
            row[gcSortOrder] = QString::number(i + 1);
        }
    }

    const TqvParsedDesign& m_parsed;
    const QList<TqvDesignBox>& m_boxes;
    TqvDesignRead m_out;
};

} // namespace

std::optional<TqvParsedDesign> ParseDesignText(const QString& text, const QString& message)
{
    QString normal = text;
    normal.replace(u"\r\n"_s, u"\n"_s);
    const QStringList lines = normal.split(u'\n');
    // The untrimmed rule of generated scripts: an indented "go" stays in its batch.
    std::vector<QStringList> batches(1);
    // Each separator line opens a new batch and is itself dropped. The list starts with one batch,
    // so back() is valid from the first line.
    for (const QString& line : lines) {
        if (IsBatchEnd(line, BatchTrim::Untrimmed))
            batches.emplace_back();
        else
            batches.back().append(line);
    }
    std::optional<TqvParsedDesign> out;
    for (QStringList& batch : batches) {
        StripSQLComments(batch, true);
        const QString sql = batch.join(u"\r\n"_s);
        // A batch holding only blanks or comments is skipped and leaves an earlier result in
        // place.
        if (TrimBlank(sql).isEmpty())
            continue;
        TqvParsedDesign d;
        TqvParseList tables;
        d.type = ParseSQL(sql, d.items, tables, d.orderBy, d.where, d.groupBy, d.having, message, d.viewName);
        for (int i = 0; i < tables.Count(); ++i) {
            QString name = tables.ObjectName(i);
            if (name.startsWith(u'"'))
                name = DequoteName(name);
            d.tables.append({name, tables.Alias(i)});
        }
        // Each parsed batch replaces the one before. Earlier batches are still parsed, so one that
        // is refused ends the whole read.
        out = std::move(d);
    }
    return out;
}

TqvDesignRead DesignFromParse(const TqvParsedDesign& parsed, const QList<TqvDesignBox>& boxes)
{
    return RowBuilder(parsed, boxes).read();
}
