#include "sqleditor/rexplan_model.h"

#include "platform/db/dberror.h"

#include <QLocale>

#include <pugixml.hpp>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// ---- showplan XML ----------------------------------------------------------------------

// Element names without a namespace prefix: documents may bind the showplan namespace to one.
const char* localName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node), name) == 0;
}

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).as_string());
}

// The first element called `name` below a RelOp that belongs to it, not to an operator it reads from.
pugi::xml_node ownElement(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || named(child, "RelOp"))
            continue;
        if (named(child, name))
            return child;
        if (pugi::xml_node inner = ownElement(child, name))
            return inner;
    }
    return {};
}

QString objectArgument(const pugi::xml_node& object)
{
    QStringList parts;
    for (const char* part : {"Server", "Database", "Schema", "Table", "Index"})
        if (const QString p = attr(object, part); !p.isEmpty())
            parts << p;
    QString text = u"OBJECT:("_s + parts.join(u'.');
    if (const QString alias = attr(object, "Alias"); !alias.isEmpty())
        text += u" AS "_s + alias;
    return text + u')';
}

QString valuesArgument(const pugi::xml_node& values)
{
    QStringList rows;
    for (pugi::xml_node row = values.first_child(); row; row = row.next_sibling()) {
        if (!named(row, "Row"))
            continue;
        QStringList scalars;
        for (pugi::xml_node s = row.first_child(); s; s = s.next_sibling())
            if (named(s, "ScalarOperator"))
                scalars << attr(s, "ScalarString");
        // A constant of one column is already in parentheses ("(1)"); a row of several gets its own.
        rows << (scalars.size() == 1 ? scalars.constFirst() : u'(' + scalars.join(u',') + u')');
    }
    return u"VALUES:("_s + rows.join(u',') + u')';
}

// What the tabular plan shows as an operator's argument, as far as the frame reads it: the
// object it works on, or the rows of a constant scan.
QString relOpArgument(const pugi::xml_node& relOp)
{
    if (pugi::xml_node object = ownElement(relOp, "Object"))
        return objectArgument(object);
    if (pugi::xml_node values = ownElement(relOp, "Values"))
        return valuesArgument(values);
    return {};
}

QString nodeIdOf(const pugi::xml_node& relOp)
{
    return QString::number(relOp.attribute("NodeId").as_llong() + 2);
}

constexpr auto kStatementNodeId = u"1";

void walk(const pugi::xml_node& node, const QString& parentId, std::vector<PlanRow>& rows)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strncmp(localName(child), "Stmt", 4) == 0) {
            PlanRow row;
            row.stmtText = attr(child, "StatementText");
            row.nodeId = QString::fromUtf16(kStatementNodeId);
            row.parent = u"0"_s;
            row.estimateRows = attr(child, "StatementEstRows");
            row.totalSubtreeCost = attr(child, "StatementSubTreeCost");
            row.type = attr(child, "StatementType");
            rows.push_back(row);
            walk(child, row.nodeId, rows);
        } else if (named(child, "RelOp")) {
            PlanRow row;
            row.physicalOp = attr(child, "PhysicalOp");
            row.argument = relOpArgument(child);
            row.stmtText = row.physicalOp + u'(' + row.argument + u')';
            row.nodeId = nodeIdOf(child);
            row.parent = parentId;
            row.estimateRows = attr(child, "EstimateRows");
            row.avgRowSize = attr(child, "AvgRowSize");
            row.totalSubtreeCost = attr(child, "EstimatedTotalSubtreeCost");
            row.type = u"PLAN_ROW"_s;
            rows.push_back(row);
            walk(child, row.nodeId, rows);
        } else {
            walk(child, parentId, rows);
        }
    }
}

// ---- numbers ---------------------------------------------------------------------------

// Fixed notation, never an exponent; `trim` drops trailing zeros and a trailing point.
QString fixedText(double v, int decimals, bool trim)
{
    QString text = QString::number(v, 'f', decimals);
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
    value.replace(u"\r\n"_s, with.toString());
    value.replace(u'\r', with.toString());
    value.replace(u'\n', with.toString());
    return value;
}

} // namespace

std::vector<PlanRow> PlanRowsFromXml(const QString& xml)
{
    pugi::xml_document doc;
    const QByteArray utf8 = xml.toUtf8();
    const pugi::xml_parse_result parsed = doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!parsed)
        throw DbError::client(u"実行計画を読み取れません (%1)。"_s.arg(QString::fromUtf8(parsed.description())));
    std::vector<PlanRow> rows;
    walk(doc, QString::fromUtf16(kStatementNodeId), rows);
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
    return fixedText(roundTo(cost / base * 100, 10), 1, true) + u'%';
}

QString PlanObjectText(const QString& physicalOp, const QString& argument)
{
    if (!physicalOp.contains(u"Scan"_s) && !physicalOp.contains(u"Seek"_s))
        return {};
    const qsizetype at = argument.indexOf(u"OBJECT:"_s);
    const qsizetype from = at < 0 ? 0 : at + 7;
    const qsizetype comma = argument.indexOf(u',', from);
    return argument.mid(from, comma < 0 ? -1 : comma - from);
}

std::vector<PlanNode> BuildPlanNodes(const std::vector<PlanRow>& rows)
{
    std::vector<PlanNode> nodes;
    double base = 0;
    for (const PlanRow& row : rows) {
        const QString costText = PlanCostText(row.totalSubtreeCost);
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
            for (int i = int(nodes.size()) - 1; i >= 0; --i)
                if (nodes[size_t(i)].subItems.at(kPlanNodeIdItem) == row.parent) {
                    node.parent = i;
                    break;
                }
            node.text = row.physicalOp.isEmpty() ? row.stmtText : row.physicalOp;
        }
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
    for (int i = 0; i < kPlanNodeIdItem; ++i)
        line += separator + PlanFlatText(subItems.value(i));
    return line + u"\r\n"_s;
}
