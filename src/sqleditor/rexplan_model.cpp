/*
 * Turns the tabular answer to a plan request into tree nodes, and those into lines of text for the
 * copy and the workbook. planModeHolds puts its probe through isPlanResult, the same column test
 * that the caller applies to the real results. Accepted records become PlanRow values;
 * BuildPlanNodes formats their costs, shares and objects and links each node to its parent by
 * index. No state is kept between calls, so the callers carry rows and nodes from step to step.
 */
#include "sqleditor/rexplan_model.h"

#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// ---- numbers ---------------------------------------------------------------------------

// Fixed notation, never an exponent; `trim` drops trailing zeros and a trailing point.
QString fixedText(double v, int decimals, bool trim)
{
    QString text = QString::number(v, 'f', decimals);
    // The test for a point protects whole numbers: without it "100" would shrink to "1". "50.0"
    // goes to "50." and then to "50".
    if (trim && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == u"-0"_s ? u"0"_s : text;
}

double roundTo(double v, double scale)
{
    // Ties to even, as the tabular plan's readers have always rounded.
    return std::nearbyint(v * scale) / scale;
}

QString replaceBreaks(QString value, QStringView with)
{
    // CR LF goes first; otherwise the pair would turn into two replacements instead of one.
    value.replace(u"\r\n"_s, with.toString());
    value.replace(u'\r', with.toString());
    value.replace(u'\n', with.toString());
    return value;
}

} // namespace

bool isPlanResult(const QStringList& columnNames)
{
    const auto at = [&columnNames](int i, QStringView name) {
        // value() gives an empty string past the end, so a result with too few columns simply
        // fails the test.
        return columnNames.value(i).compare(name, Qt::CaseInsensitive) == 0;
    };
    return at(4, u"PhysicalOp") && at(6, u"Argument") && at(12, u"TotalSubtreeCost");
}

QStringList resultColumnNames(const Query& q)
{
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.field(i).fieldName();
    return names;
}

bool planModeHolds(Connection& connection)
{
    Query probe(&connection);
    probe.setParamCreation(false);
    probe.setDirectExecute(true);
    probe.setSQL(u"select 1"_s);
    const bool plan = probe.openOrExecute() && isPlanResult(resultColumnNames(probe));
    probe.close();
    return plan;
}

QString planModeNotOnText()
{
    return u"SET SHOWPLAN_ALL ON が有効にならなかったため、実行計画を取得できません。\nSQL文は実行していません。"_s;
}

QString notAPlanText()
{
    return u"サーバーの応答が実行計画ではないため、実行計画を取得できません。"_s;
}

std::vector<PlanRow> PlanRowsFromResult(const ResultRows& result)
{
    // The columns the frame reads, by position, as readers of the tabular plan always have.
    enum : size_t { StmtText = 0, NodeId = 2, Parent = 3, PhysicalOp = 4, Argument = 6, EstimateRows = 8,
                    AvgRowSize = 11, TotalSubtreeCost = 12, Type = 15, Width };
    std::vector<PlanRow> rows;
    rows.reserve(result.size());
    for (const auto& record : result) {
        // Width comes out as 16, one past Type, so every index read below exists; further columns
        // are ignored. Null cells become empty strings, which the cost text and the row filter
        // test for.
        if (record.size() < Width)
            throw DbError::client(u"実行計画を読み取れません (列が %1 個しかありません)。"_s.arg(record.size()));
        const auto cell = [&record](size_t i) { return record[i].value_or(QString()); };
        rows.push_back({cell(StmtText), cell(NodeId), cell(Parent), cell(PhysicalOp), cell(Argument),
                        cell(EstimateRows), cell(AvgRowSize), cell(TotalSubtreeCost), cell(Type)});
    }
    return rows;
}

double PlanCostValue(const QString& totalSubtreeCost)
{
    return roundTo(QLocale::c().toDouble(totalSubtreeCost.trimmed()), 1e6);
}

QString PlanCostText(const QString& totalSubtreeCost)
{
    if (totalSubtreeCost.isEmpty())
        return u"0"_s;
    // Rounding comes before the choice of form: "0.0032831" gives "0.003283", "3.2E-6" gives
    // "0.000003", and "4E-7" rounds to zero and is trimmed to "0".
    const double v = PlanCostValue(totalSubtreeCost);
    if (std::fabs(v) >= 1e-5)
        return fixedText(v, 6, true);
    // A small cost keeps its six decimals, so the column never shows an exponent.
    return fixedText(v, 6, v <= 1e-7);
}

QString PlanShareText(double cost, double base)
{
    if (base == 0)
        return u"0%"_s;
    // The scale of 10 keeps one decimal: 0.003283 of 0.00657 is about 49.97, which rounds to 50.0
    // and shows as "50%".
    return fixedText(roundTo(cost / base * 100, 10), 1, true) + u'%';
}

QString PlanObjectText(const QString& physicalOp, const QString& argument)
{
    if (!physicalOp.contains(u"Scan"_s) && !physicalOp.contains(u"Seek"_s))
        return {};
    const qsizetype at = argument.indexOf(u"OBJECT:"_s);
    const qsizetype from = at < 0 ? 0 : at + 7;
    // Without "OBJECT:" the search starts at 0, so a scan over "VALUES:((1),(2))" yields
    // "VALUES:((1)". With no comma the whole rest is taken.
    const qsizetype comma = argument.indexOf(u',', from);
    return argument.mid(from, comma < 0 ? -1 : comma - from);
}

std::vector<PlanNode> BuildPlanNodes(const std::vector<PlanRow>& rows)
{
    std::vector<PlanNode> nodes;
    double base = 0;
    for (const PlanRow& row : rows) {
        const QString costText = PlanCostText(row.totalSubtreeCost);
        // A row without figures is dropped unless its parent is "0", so a statement without cost
        // can still become a node. A cost that rounds to zero counts as none.
        if (row.parent != u"0"_s && costText == u"0"_s && row.estimateRows.isEmpty() && row.avgRowSize.isEmpty())
            continue;
        const double cost = row.totalSubtreeCost.isEmpty() ? 0 : PlanCostValue(row.totalSubtreeCost);
        if (base == 0)
            base = cost;
        const QString share = PlanShareText(cost, base);
        if (row.type == u"USE DATABASE"_s)
            continue;
        PlanNode node;
        if (nodes.empty()) {
            node.text = row.type + u" STATEMENT"_s;
        } else {
            node.parent = 0;
            // Searching backwards lets the newest node win when the statements of one plan repeat
            // ids. With no match the node stays under the root, index 0.
            for (int i = int(nodes.size()) - 1; i >= 0; --i)
                if (nodes[size_t(i)].subItems.at(kPlanNodeIdItem) == row.parent) {
                    node.parent = i;
                    break;
                }
            node.text = row.physicalOp.isEmpty() ? row.stmtText : row.physicalOp;
        }
        // The order is fixed: the parent search reads the id at kPlanNodeIdItem, and the copy and
        // workbook loops stop just before it.
        node.subItems = {PlanObjectText(row.physicalOp, row.argument), row.estimateRows, row.avgRowSize, costText, share,
                         row.nodeId};
        nodes.push_back(std::move(node));
    }
    return nodes;
}

QStringList PlanCaptions()
{
    return {u"操作"_s, u"オブジェクト"_s, u"予測行数"_s, u"行平均サイズ"_s, u"COST"_s, u"COST(%)"_s};
}

QString PlanFlatText(const QString& value)
{
    QString flat = replaceBreaks(value, u" ");
    flat.replace(u'\t', u' ');
    return flat;
}

QString PlanIndentedText(const QString& text, int level)
{
    return level > 0 ? QString(2 * level, u' ') + u"┗"_s + text : text;
}

QString PlanHeaderLine(const QStringList& captions)
{
    QString line;
    for (const QString& caption : captions)
        line += replaceBreaks(caption, u" ") + u'\t';
    return line + u"\r\n"_s;
}

QString PlanCopyLine(const QString& text, int level, const QStringList& subItems, QChar separator)
{
    QString line = PlanFlatText(PlanIndentedText(text, level));
    // Missing sub-items read as empty, so a line still gets its five separators and the columns
    // stay aligned.
    for (int i = 0; i < kPlanNodeIdItem; ++i)
        line += separator + PlanFlatText(subItems.value(i));
    return line + u"\r\n"_s;
}
