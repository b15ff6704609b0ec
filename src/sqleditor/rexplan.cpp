#include "sqleditor/rexplan.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbresults.h"
#include "shell/qvforms.h"
#include "sqleditor/fsql_model.h"
#include "sqleditor/rexplan_model.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text as a query's line list holds it: every line, the last one too, ends in CR LF.
QString queryText(const QString& value)
{
    QStringList lines = SqlRunLines(value);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + u"\r\n"_s;
    return text;
}

constexpr int kObjectSection = 1;

// The plan of every statement of sql, the session in plan mode: each statement may come back
// as a result of its own, and all of them, in order, make one plan. nullopt when a result is
// no plan.
std::optional<std::vector<PlanRow>> readPlanRows(Connection& connection, const QString& sql)
{
    std::vector<QStringList> columns;
    const std::vector<ResultRows> results = ReadAllResults(connection, sql, &columns);
    std::vector<PlanRow> rows;
    for (size_t i = 0; i < results.size(); ++i) {
        if (!isPlanResult(columns[i]))
            return std::nullopt;
        for (PlanRow& row : PlanRowsFromResult(results[i]))
            rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

TfraExplan::TfraExplan(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"fraExplan"_s);
    createActions();
    createLayout();
    connect(btnCopy, &QAction::triggered, this, &TfraExplan::btnCopyClick);
    connect(btnExcel, &QAction::triggered, this, &TfraExplan::btnExcelClick);
}

TfraExplan::~TfraExplan() = default;

void TfraExplan::createActions()
{
    tolLeft = new QToolBar(this);
    tolLeft->setObjectName(u"tolLeft"_s);
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setIconSize(QSize(16, 16));
    tolLeft->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto add = [this](const QString& name, int image, const QString& hint) {
        auto* a = new QAction(ObjectImages().icon(image), hint, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        tolLeft->addAction(a);
        return a;
    };
    btnExcel = add(u"btnExcel"_s, 44, u"結果をExcelファイルに出力する"_s);
    btnCopy = add(u"btnCopy"_s, 21, u"結果をクリップボードにコピーする"_s);
}

void TfraExplan::createLayout()
{
    lstPlan = new TqvTreeView(this);
    lstPlan->setObjectName(u"lstPlan"_s);
    const QStringList captions = PlanCaptions();
    const int widths[] = {200, 100, 80, 100, 100, 70};
    QList<TqvListColumn> sections;
    for (int i = 0; i < captions.size(); ++i)
        sections.append({captions[i], widths[i]});
    lstPlan->setHeaderSections(sections);
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPlan->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPlan->setFrameShape(QFrame::NoFrame);
    lstPlan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = lstPlan->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kObjectSection, QHeaderView::Stretch);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(tolLeft);
    row->addWidget(lstPlan, 1);
}

void TfraExplan::RegisterQueries(TqvForm& host)
{
    host.RegisterQuery(qryData, this);
    host.RegisterQuery(qryPlan, this);
}

void TfraExplan::SetObjectColumnWidth(int width)
{
    lstPlan->header()->setSectionResizeMode(kObjectSection, QHeaderView::Interactive);
    lstPlan->setColumnWidth(kObjectSection, width);
}

void TfraExplan::SetSQL(const QString& Value)
{
    qryData.close();
    qryData.setSQL(QString());
    qryData.setParamCreation(CreatesParams(Value));
    const QString text = queryText(Value);
    qryData.setSQL(text);
    qryData.prepare();
    FSQL = text;
}

QStringList TfraExplan::Captions() const
{
    QStringList captions;
    for (int i = 0; i < lstPlan->columnCount(); ++i)
        captions << lstPlan->headerItem()->text(i);
    return captions;
}

QList<TfraExplan::Line> TfraExplan::PlanLines() const
{
    QList<Line> lines;
    for (QTreeWidgetItemIterator it(lstPlan); *it; ++it) {
        int level = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++level;
        const TqvTreeNode* node = lstPlan->node(*it);
        lines.append({level, (*it)->text(0), node ? node->SubItems() : QStringList()});
    }
    return lines;
}

// The SET statement goes alone and unprepared: the server takes it only as a batch of its own.
void TfraExplan::setPlanMode(bool on)
{
    qryPlan.close();
    qryPlan.setDirectExecute(true);
    qryPlan.setParamCreation(false);
    qryPlan.setSQL(on ? u"set showplan_all on"_s : u"set showplan_all off"_s);
    qryPlan.execSQL();
}

void TfraExplan::ShowPlan()
{
    try {
        setPlanMode(true);
    } catch (const DbError& e) {
        MsgBox(u"実行計画を使用できません。\n"_s + e.message(), MB_ICONWARNING);
        try {
            setPlanMode(false);
        } catch (const DbError&) {
            // Switching off a mode that never came on: the refusal above was told.
        }
        return;
    }
    QString warning;
    try {
        if (!qryPlan.connection())
            throw DbError::client(u"クエリに接続が設定されていません。"_s);
        Connection& connection = *qryPlan.connection();
        // The user asked for a plan, not a run: where the mode did not take, the statement
        // would run for real, so it is sent only after the probe came back as a plan.
        if (!planModeHolds(connection)) {
            warning = planModeNotOnText();
        } else {
            {
                const QSignalBlocker quiet(lstPlan);
                lstPlan->setUpdatesEnabled(false);
                lstPlan->clear();
                lstPlan->setUpdatesEnabled(true);
            }
            if (const std::optional<std::vector<PlanRow>> rows = readPlanRows(connection, FSQL))
                fillTree(BuildPlanNodes(*rows));
            else
                warning = notAPlanText();
        }
    } catch (...) {
        // The session must not stay in plan mode: its next statement would not run.
        try {
            setPlanMode(false);
        } catch (const DbError&) {
            // The failure that brought us here is the one the user hears of.
        }
        throw;
    }
    setPlanMode(false);
    if (!warning.isEmpty())
        MsgBox(warning, MB_ICONWARNING);
}

void TfraExplan::fillTree(const std::vector<PlanNode>& nodes)
{
    lstPlan->setUpdatesEnabled(false);
    std::vector<TqvTreeNode*> items;
    items.reserve(nodes.size());
    for (const PlanNode& node : nodes) {
        TqvTreeNode* item = lstPlan->addNode(node.parent < 0 ? nullptr : items[size_t(node.parent)], node.text);
        item->setSubItems(node.subItems);
        if (node.isTableScan())
            item->setForeground(0, Qt::red);
        items.push_back(item);
    }
    if (!items.empty())
        lstPlan->expandRecursively(lstPlan->indexFromItem(items.front()));
    lstPlan->setUpdatesEnabled(true);
}
