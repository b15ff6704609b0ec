/*
 * Holds the text work of the adviser, without window or server: names, plan arguments, costs and
 * statements go in as strings and come out as plain records. FROM names and condition tokens pass
 * through the same cleaner, EraseStr, so that a qualifier and an alias or table name written with
 * different quoting can later be compared directly. The plan side yields index records and a cost
 * text, and the statement side yields the FROM list and grouped condition items from which
 * proposals are built.
 */
#include "agent/findexadviser_model.h"

#include "core/qvsub_parser.h"
#include "core/qvsub_sqlutil.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ExtractDQuote(const QString& s)
{
    if (!s.startsWith(u'"'))
        return s;
    QString out;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] != u'"') {
            out += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == u'"') {
            // A doubled quote stands for one character and both are consumed, so "a""b"x gives
            // a"b. Without a closing quote the text runs to the end.
            out += u'"';
            ++i;
        } else {
            break;   // the closing quote: what follows it is dropped
        }
    }
    return out;
}

QString EraseStr(const QString& s)
{
    QString out = s;
    // Done before the quotes and brackets, while the semicolon is still the last character: [Id];
    // becomes Id.
    if (out.endsWith(u';'))
        out.chop(1);
    if (out.startsWith(u'"'))
        out = ExtractDQuote(out);
    out.remove(u'[');
    out.remove(u']');
    return out;
}

int CountDots(const QString& s)
{
    // Counts dots inside brackets or quotes as well, just as the split in adviserTableOf cuts at
    // them, so the count is always one less than the number of parts.
    return int(s.count(u'.'));
}

QStringList planArgumentParts(const QString& argument)
{
    QStringList parts;
    qsizetype p = argument.indexOf(u'[');
    if (p < 0)
        return parts;
    qsizetype e = argument.indexOf(u']', p);
    // Without a parenthesis this is -1, which any later bracket position exceeds, so the loop then
    // ends after the first part.
    const qsizetype close = argument.indexOf(u')');
    while (e >= 0) {
        parts << argument.mid(p + 1, e - p - 1);
        if (parts.size() == 4)
            break;
        // Steps over the closing bracket and the dot to the next opening one: in
        // ([db].[dbo].[T].[IX]) the parts come out as db, dbo, T, IX.
        p = e + 2;
        e = argument.indexOf(u']', p);
        // Past the object's closing parenthesis (or without one) the brackets belong to
        // another clause of the operator.
        if (e > close)
            break;
    }
    return parts;
}

std::optional<PlanIndex> planIndexOf(const QString& physicalOp, const QString& argument)
{
    // The match is case-sensitive and finds the word anywhere, as in "Index Seek" or "Clustered
    // Index Scan".
    if (!physicalOp.contains(u"Index"_s))
        return std::nullopt;
    const QStringList parts = planArgumentParts(argument);
    if (parts.size() != 4)
        return std::nullopt;
    // Part 3, the table, is skipped.
    return PlanIndex{parts[0], parts[1], parts[3]};
}

QString planCostText(double cost)
{
    // For example, 0.0032831 scales to 3283.1, rounds to 3283 and comes back as 0.003283.
    const double rounded = std::nearbyint(cost * 1e6) * 0.000001;   // the default rounding: halves to even
    // QString::number writes in the C locale whatever the process's locale says.
    if (std::fabs(rounded) >= 1e15)
        return QString::number(rounded, 'g', 15);
    QString text = QString::number(rounded, 'f', 6);
    // The fixed six decimals guarantee a point, which stops the trimming: 100.000000 shrinks to
    // "100." and then to 100, never to 1.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative cost can round to negative zero, whose sign is dropped here.
    return text == u"-0"_s ? u"0"_s : text;
}

QString planStatementText(const QStringList& lines, const QString& selection, bool usePartial)
{
    QStringList taken = usePartial && !selection.isEmpty() ? selection.split(u"\r\n"_s) : lines;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        // Checked on the raw lines, before comments are stripped. A separator on the first line
        // leaves nothing to send.
        if (IsBatchSeparator(taken[i])) {
            taken.resize(i);
            break;
        }
    }
    StripSQLComments(taken, true);
    const QString text = taken.join(u"\r\n"_s);
    // Whitespace alone becomes an empty string; other text is returned untrimmed.
    return text.trimmed().isEmpty() ? QString() : text;
}

QString AdviserTable::nodeText() const
{
    if (dots >= 2)
        return database + u'.' + schema + u'.' + table;
    if (dots == 1)
        return schema + u'.' + table;
    return table;
}

AdviserTable adviserTableOf(const QString& objectName, const QString& alias, const QString& database,
                            const std::function<QString()>& defaultSchema)
{
    AdviserTable t;
    // Kept uncleaned beside the cleaned parts; the proposals use it to find the table's node among
    // the existing ones.
    t.objectName = objectName;
    t.alias = EraseStr(alias);
    t.database = database;
    t.dots = CountDots(objectName);
    const QStringList parts = objectName.split(u'.');
    // For example, [Sales].dbo."Orders" gives Sales, dbo and Orders, overriding the chosen
    // database.
    if (t.dots == 2) {
        t.database = EraseStr(parts[0]);
        t.schema = EraseStr(parts[1]);
        t.table = EraseStr(parts[2]);
    } else if (t.dots == 1) {
        t.schema = EraseStr(parts[0]);
        t.table = EraseStr(parts[1]);
    } else {
        // An empty function is allowed and leaves the schema empty.
        t.schema = defaultSchema ? defaultSchema() : QString();
        t.table = EraseStr(objectName);
    }
    return t;
}

QList<WhereItem> adviserWhereItems(const QStringList& tokens, int& orGroupCount)
{
    QList<WhereItem> items;
    orGroupCount = 0;
    for (const QString& token : tokens) {
        WhereItem item;
        const QStringList parts = token.split(u'.');
        // The case numbers are dot counts. A token with no dot, or more than three, is kept whole
        // as the column.
        switch (parts.size() - 1) {
        case 1:
            item.tableName = EraseStr(parts[0]);
            item.columnName = EraseStr(parts[1]);
            break;
        case 2:
            item.tableName = EraseStr(parts[1]);
            item.columnName = EraseStr(parts[2]);
            break;
        case 3:
            item.tableName = EraseStr(parts[2]);
            item.columnName = EraseStr(parts[3]);
            break;
        default:
            item.columnName = EraseStr(token);
            break;
        }
        // For the tokens a, =, 1, OR, b, the first three get group 0, OR and b get group 1, and
        // the count ends at 1.
        if (token.compare(u"OR"_s, Qt::CaseInsensitive) == 0)
            ++orGroupCount;
        item.group = orGroupCount;
        items.append(item);
    }
    return items;
}

AdviserStatement parseAdviserStatement(const QString& text)
{
    QStringList lines = text.split(u'\n');
    // Splitting at the line feed and removing carriage returns accepts both line-ending styles.
    lines.replaceInStrings(u"\r"_s, QString());
    StripSQLComments(lines, true);
    AdviserStatement statement;
    if (lines.isEmpty())
        return statement;
    TqvParseList items;
    TqvParseList tables;
    TqvParseList orderBy;
    QStringList groupBy;
    QStringList having;
    QString viewName;
    // The parser fills the condition tokens straight into the result; of its other lists only the
    // tables are used.
    statement.type = ParseSQL(lines.join(u"\r\n"_s), items, tables, orderBy, statement.conditions, groupBy, having,
                              u"この SQL を解析することは出来ません。"_s, viewName);
    for (int i = 0; i < tables.Count(); ++i)
        statement.from.append({tables.ObjectName(i), tables.Alias(i)});
    return statement;
}
