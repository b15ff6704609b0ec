/*
 * Writes a design as statement text without touching a widget. DesignStatement picks the clause
 * writers for the statement type and calls them in the order the clauses stand in SQL; each
 * appends to one shared list of lines. The writers end every item with its separator and cut the
 * last one off afterwards, so a writer must do its cut before the next one appends. The grid rows
 * are only read, except by orderPart, which rewrites their sort cells for the caller to copy back.
 */
#include "sqleditor/qvsqlbld_build.h"

#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// conditionPart and havingPart cut exactly this length off their last line, so the text may change
// as long as both keep using the constant.
const QString kAnd = u" AND "_s;
// Words shown in the grid's sort cell. RowBuilder::orderList writes the same two, so a change here
// has to be made there as well.
const QString kDesc = u"降順"_s;
const QString kAsc = u"昇順"_s;

QString cell(const TqvDesignRow& row, int col)
{
    return row.value(col);
}

bool blank(const TqvDesignRow& row, int col)
{
    return TrimBlank(row.value(col)).isEmpty();
}

bool checked(const TqvDesignRow& row, int col)
{
    return row.value(col) == u"1"_s;
}

// Rows may be shorter than the grid is wide, so the row is padded with empty cells up to col
// before the write.
void setCell(TqvDesignRow& row, int col, const QString& text)
{
    while (row.size() <= col)
        row.append(QString());
    row[col] = text;
}

// GROUP BY and HAVING rows take part in grouping; any other grouping word is an aggregate.
bool groups(const TqvDesignRow& row)
{
    const QString g = cell(row, gcGroup);
    return g == u"GROUP BY"_s || g == u"HAVING"_s;
}

// The enum value is the index, so the array has to follow the order in which
// TqvSQLBuildConnectType declares its values.
QString joinOperator(TqvSQLBuildConnectType type)
{
    static const QString kOps[] = {u" = "_s, u" > "_s, u" >= "_s, u" < "_s, u" <= "_s, u" != "_s};
    return kOps[type];
}

void dropLastChars(QStringList& lines, qsizetype n)
{
    if (!lines.isEmpty())
        lines.last().chop(n);
}

// With tables the SELECT line is written even if no row is shown. A row gives an item when it is
// checked and has an expression or an alias.
void selectPart(const TqvDesign& d, const QList<TqvDesignRow>& rows, QStringList& lines)
{
    if (!d.tables.isEmpty())
        lines.append(u"SELECT"_s);
    bool anyItem = false;
    for (const TqvDesignRow& row : rows) {
        if ((blank(row, gcItem) && blank(row, gcAlias)) || !checked(row, gcShow))
            continue;
        if (lines.isEmpty())
            lines.append(u"SELECT"_s);
        const QString group = cell(row, gcGroup);
        // An aggregate word wraps the expression: "SUM" with "price" becomes "SUM(price)". Rows
        // marked GROUP BY or HAVING, or without a word, keep the bare expression.
        QString item = TrimBlank(group).isEmpty() || groups(row) ? cell(row, gcItem)
                                                                 : group + u'(' + cell(row, gcItem) + u')';
        if (!blank(row, gcAlias))
            item += u' ' + cell(row, gcAlias);
        lines.append(u"  "_s + item + u',');
        anyItem = true;
    }
    // Only an item line loses its comma: without items the SELECT line stays whole.
    if (anyItem)
        dropLastChars(lines, 1);
    if (d.tables.isEmpty())
        return;
    lines.append(u"FROM"_s);
    for (const TqvDesignTable& t : d.tables)
        lines.append(u"  "_s + DesignTableText(t) + u',');
    dropLastChars(lines, 1);
}

// In an INSERT the alias cell holds the value for the column in the item cell. Rows "a" / "1" and
// "b" / "2" give "(a, b)" and "VALUES(1, 2)"; a row without a value is left out of both lists.
void insertPart(const TqvDesign& d, const QList<TqvDesignRow>& rows, QStringList& lines)
{
    lines.append(u"INSERT INTO "_s + (d.tables.isEmpty() ? QString() : DesignTableText(d.tables.first())));
    QString columns;
    QString values;
    for (const TqvDesignRow& row : rows) {
        if (blank(row, gcAlias))
            continue;
        if (!columns.isEmpty()) {
            columns += u", "_s;
            values += u", "_s;
        }
        columns += cell(row, gcItem);
        values += cell(row, gcAlias);
    }
    if (!columns.isEmpty())
        lines.append(u"  ("_s + columns + u')');
    if (!values.isEmpty())
        lines.append(u"  VALUES("_s + values + u')');
}

void updatePart(const TqvDesign& d, const QList<TqvDesignRow>& rows, QStringList& lines)
{
    if (!d.tables.isEmpty())
        lines.append(u"UPDATE "_s + DesignTableText(d.tables.first()) + u" SET"_s);
    bool any = false;
    for (const TqvDesignRow& row : rows) {
        // The alias cell holds the new value here, so a row needs both cells to become "item =
        // value".
        if (blank(row, gcItem) || blank(row, gcAlias))
            continue;
        lines.append(u"  "_s + cell(row, gcItem) + u" = "_s + cell(row, gcAlias) + u',');
        any = true;
    }
    if (any)
        dropLastChars(lines, 1);
}

void conditionPart(const TqvDesign& d, const QList<TqvDesignRow>& rows, QStringList& lines)
{
    bool where = false;
    if (!d.joins.isEmpty()) {
        lines.append(u"WHERE"_s);
        where = true;
        // The joins come first in WHERE, ahead of the rows' conditions. from and to must be valid
        // indexes into d.tables. refName is put straight in front of the column, so it has to
        // bring its own dot.
        for (const TqvDesignJoin& j : d.joins) {
            const TqvDesignTable& from = d.tables.at(j.from);
            const TqvDesignTable& to = d.tables.at(j.to);
            lines.append(u"  "_s + from.refName + BracketName(j.fromColumn) + joinOperator(j.type) + to.refName
                         + BracketName(j.toColumn) + kAnd);
        }
    }
    for (const TqvDesignRow& row : rows) {
        // Conditions of GROUP BY and HAVING rows are left to havingPart, which tests the same
        // groups() the other way round; no condition is written twice.
        if (blank(row, gcCondition) || groups(row))
            continue;
        if (!where)
            lines.append(u"WHERE"_s);
        where = true;
        lines.append(u"  "_s + cell(row, gcItem) + u' ' + cell(row, gcCondition) + kAnd);
    }
    if (where)
        dropLastChars(lines, kAnd.size());
}

void groupPart(const QList<TqvDesignRow>& rows, QStringList& lines)
{
    QStringList list;
    for (const TqvDesignRow& row : rows) {
        // HAVING rows take part in grouping but are not listed here; they only supply a condition.
        if (!blank(row, gcItem) && cell(row, gcGroup) == u"GROUP BY"_s)
            list.append(cell(row, gcItem));
    }
    if (!list.isEmpty())
        lines.append(u"GROUP BY "_s + list.join(u','));
}

void havingPart(const QList<TqvDesignRow>& rows, QStringList& lines)
{
    bool having = false;
    for (const TqvDesignRow& row : rows) {
        if (blank(row, gcCondition) || !groups(row))
            continue;
        if (!having)
            lines.append(u"HAVING"_s);
        having = true;
        lines.append(u"  "_s + cell(row, gcItem) + u' ' + cell(row, gcCondition) + kAnd);
    }
    if (having)
        dropLastChars(lines, kAnd.size());
}

// Sort positions are renumbered 1, 2, ... on every rewrite; a row with a direction but no
// position sorts after the numbered ones.
void orderPart(QList<TqvDesignRow>& rows, QStringList& lines)
{
    struct Key {
        qint64 number;
        int row;
    };
    constexpr qint64 kNoPosition = 99999;
    QList<Key> keys;
    // First pass: collects the rows that sort, each with its position as a number. Rows without an
    // item and an alias, or without any sort entry, keep their cells untouched.
    for (int r = 0; r < rows.size(); ++r) {
        TqvDesignRow& row = rows[r];
        if ((blank(row, gcItem) && blank(row, gcAlias)) || (blank(row, gcSort) && blank(row, gcSortOrder)))
            continue;
        // Only the digits 0 to 9 count, so other characters in the cell are ignored. A row left
        // with neither digits nor a direction does not sort.
        QString digits;
        for (const QChar c : TrimBlank(cell(row, gcSortOrder)))
            if (c >= u'0' && c <= u'9')
                digits += c;
        if (digits.isEmpty() && blank(row, gcSort))
            continue;
        // Compared as numbers: a position longer than five digits must not sort as text.
        bool ok = false;
        // Fifteen digits always fit a qint64, so a very long entry cannot overflow.
        const qint64 n = digits.isEmpty() ? kNoPosition : digits.left(15).toLongLong(&ok);
        keys.append({digits.isEmpty() || !ok ? kNoPosition : n, r});
        setCell(row, gcSortOrder, QString());
    }
    // Stable, so rows with equal positions stay in grid order. Positions 10, 2 and none sort as 2,
    // 10, none and are renumbered 1, 2, 3.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.number < b.number; });
    QStringList entries;
    int n = 0;
    for (const Key& k : keys) {
        TqvDesignRow& row = rows[k.row];
        // An alias is preferred to the expression it names.
        QString entry = blank(row, gcAlias) ? cell(row, gcItem) : cell(row, gcAlias);
        if (cell(row, gcSort) == kDesc)
            entry += u" DESC"_s;
        // A row with a position but no direction gets the ascending word in its cell; the
        // statement needs no keyword for it.
        if (TrimBlank(cell(row, gcSort)).isEmpty())
            setCell(row, gcSort, kAsc);
        setCell(row, gcSortOrder, QString::number(++n));
        entries.append(entry);
    }
    if (!entries.isEmpty())
        lines.append(u"ORDER BY "_s + entries.join(u','));
}

} // namespace

QString DesignTableText(const TqvDesignTable& table)
{
    // A derived table is already an expression in parentheses, and brackets would turn it into a
    // name. An alias equal to the table name means none was typed, so it is not written.
    QString text = table.prefix + (IsDerivedTable(table.tableName) ? table.tableName : BracketName(table.tableName));
    if (table.alias != table.tableName)
        text += u' ' + table.alias;
    return text;
}

QString DesignStatement(const TqvDesign& design, QList<TqvDesignRow>& rows)
{
    QStringList lines;
    const bool select = ShowsAllColumns(design.type);
    if (design.type == sqltCreateView)
        lines.append(u"CREATE VIEW "_s + BracketName(design.viewName) + u" AS "_s);
    if (select)
        selectPart(design, rows, lines);
    else if (design.type == sqltInsert)
        insertPart(design, rows, lines);
    else if (design.type == sqltUpdate)
        updatePart(design, rows, lines);
    else if (design.type == sqltDelete && !design.tables.isEmpty())
        lines.append(u"DELETE FROM "_s + DesignTableText(design.tables.first()));
    // INSERT and an unset type have neither WHERE nor HAVING. UPDATE and DELETE share the
    // condition code with SELECT.
    if (design.type != sqltInsert && design.type != sqltNone)
        conditionPart(design, rows, lines);
    if (select)
        groupPart(rows, lines);
    if (design.type != sqltInsert && design.type != sqltNone)
        havingPart(rows, lines);
    if (select)
        orderPart(rows, lines);
    return lines.join(u"\r\n"_s);
}
