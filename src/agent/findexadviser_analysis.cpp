/*
 * Runs one analysis over the adviser window, from the column-limit check to two filled trees. The
 * plan is captured first, because the index rows compare themselves with its index list. Then the
 * statement is parsed, each FROM entry that is a table gets a node with its existing indexes, and
 * the condition tokens become proposals. The window's capture record carries the FROM list,
 * condition items and group count between steps. The current-index tree is itself an input: the
 * proposals read the existing indexes back from its nodes, so it must be filled before them.
 */
#include "agent/findexadviser_analysis.h"

#include "agent/findexadviser.h"
#include "agent/findexadviser_build_propose.h"
#include "agent/findexadviser_load.h"
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_parser.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAnalysisTableImage = 45;
constexpr int kAnalysisIndexImage = 46;

// The selection when there is one (whatever the partial-run option says), else the whole
// text; nullopt after the user was told why not.
std::optional<AdviserStatement> parseStatement(TfrmIndexAdviser& w)
{
    const QString selected = w.txtSQL->selectedText();
    AdviserStatement parsed;
    try {
        parsed = parseAdviserStatement(selected.isEmpty() ? w.txtSQL->text() : selected);
    } catch (const ESQLParseError& e) {
        MsgBox(e.message(), MB_ICONWARNING | MB_OK);
        return std::nullopt;
    }
    // Text that holds nothing but comments parses to sqltNone without an exception, so it is
    // turned away here together with statement kinds that have no conditions to index.
    if (parsed.type != sqltSelect && parsed.type != sqltUpdate && parsed.type != sqltDelete) {
        MsgBox(u"この SQL を解析することが出来ません。"_s, MB_ICONWARNING);
        return std::nullopt;
    }
    return parsed;
}

// Adds one top-level node per FROM entry, so a table named twice in the FROM list is listed twice.
// A name that is no table in its database leaves the optional empty and gets no node, which
// differs from a table without indexes: that one gets a node with the marker under it.
void addTableIndexes(TfrmIndexAdviser& w, TfrmObject& owner, const AdviserTable& table)
{
    std::optional<QList<AdviserIndexRow>> indexes;
    RunRead(
        [&] {
            indexes = loadAdviserIndexes(owner.dmSQLServer()->Connection(), owner.serverKind(), table,
                                         w.capture().PlanIndexList);
        },
        u"テーブル %1 のインデックスを読み込めませんでした。"_s.arg(table.nodeText()));
    if (!indexes)
        return;
    TqvTreeNode* node = w.lstIndex->addNode(nullptr, table.nodeText());
    node->setImageIndex(kAnalysisTableImage);
    for (const AdviserIndexRow& row : *indexes) {
        TqvTreeNode* index = w.lstIndex->addNode(node, row.name);
        index->setImageIndex(kAnalysisIndexImage);
        // The order is a contract with existingIndexes, which reads sub-item 0 back as the type
        // and sub-item 1 as the columns.
        index->setSubItems({row.unique ? u"UNIQUE INDEX"_s : u"NONUNIQUE INDEX"_s, row.columns,
                            row.used ? u"使用"_s : u"未使用"_s, table.database, table.schema, table.table});
    }
    if (indexes->isEmpty())
        w.lstIndex->addNode(node, QString::fromUtf16(kNoIndexMarker))->setImageIndex(kAnalysisIndexImage);
}

// The current-index tree as the proposals compare with it.
QList<ExistingTable> existingIndexes(const TqvTreeView& tree)
{
    QList<ExistingTable> tables;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const TqvTreeNode* top = tree.node(tree.topLevelItem(i));
        ExistingTable table{top->text(0), {}};
        for (int c = 0; c < top->childCount(); ++c) {
            const TqvTreeNode* index = tree.node(top->child(c));
            // The marker is added only when a table has no index rows, so it is the first child
            // and stopping here leaves the table's index list empty.
            if (index->text(0) == QStringView(kNoIndexMarker))
                break;
            table.indexes.append({index->text(0), index->SubItems().value(0), index->SubItems().value(1)});
        }
        tables.append(table);
    }
    return tables;
}

// Needs a filled current-index tree and a capture whose FROM list, condition items and group count
// come from the same statement. buildProposals marks claimed tokens in the capture's own
// WhereItemList, not in a copy.
void addProposals(TfrmIndexAdviser& w, TfrmObject& owner, const std::function<QString()>& defaultSchema)
{
    ProposalInput input;
    input.from = w.capture().FromList;
    input.orGroupCount = w.capture().OrGroupCount;
    // run has already refused values below 1, and text that is no number, which toInt reads as 0.
    input.columnLimit = w.txtColCount->text().trimmed().toInt();
    input.database = w.Database();
    input.defaultSchema = defaultSchema;
    input.existing = existingIndexes(*w.lstIndex);
    SessionProposalLookups lookups(owner.dmSQLServer()->Connection(), owner.serverKind());
    QList<ProposalTable> proposals;
    RunRead([&] { proposals = buildProposals(input, w.capture().WhereItemList, lookups); },
            u"インデックス候補のテーブルと列を読み込めませんでした。"_s);
    for (const ProposalTable& table : std::as_const(proposals)) {
        TqvTreeNode* node = w.lstNewIndex->addNode(nullptr, table.nodeText);
        node->setImageIndex(kAnalysisTableImage);
        for (const Proposal& p : table.proposals) {
            TqvTreeNode* proposal = w.lstNewIndex->addNode(node, p.name);
            // Sub-items run type, columns, state, database, schema, table; the first two sit where
            // the current-index tree has them.
            proposal->setSubItems({p.type, p.columns, p.state, p.database, p.schema, p.table});
            proposal->setImageIndex(kAnalysisIndexImage);
        }
    }
}

} // namespace

void IndexAnalysis::run(TfrmIndexAdviser& w)
{
    TfrmObject* owner = w.OwnerForm();
    if (!owner)
        return;
    if (w.txtColCount->text().trimmed().toInt() <= 0) {
        MsgBox(QString::fromUtf16(kColCountMessage), MB_ICONWARNING);
        w.txtColCount->setFocus();
        return;
    }
    const WaitCursor wait;
    // Comes before the plan and the parse, so it also happens for a statement that fails in
    // either.
    w.StoreHistory();
    try {
        if (!w.ExecutePlan())
            return;
    } catch (const std::exception& e) {
        w.txtSQL->setFocus();
        MsgBox(ReadFailureMessage(e, u"実行計画を取得できませんでした。"_s), MB_ICONERROR);
        return;
    }
    // Parsed before the trees are cleared, so a statement that cannot be analysed leaves the
    // previous result on display.
    const std::optional<AdviserStatement> parsed = parseStatement(w);
    if (!parsed)
        return;

    // Filled unpainted, shown once at the end, also when a catalog read fails on the way.
    w.lstIndex->setUpdatesEnabled(false);
    w.lstNewIndex->setUpdatesEnabled(false);
    // Runs on each way out from here, exceptions included, and before the wait cursor goes, since
    // locals are destroyed in reverse order.
    const auto unlock = qScopeGuard([&w] {
        w.lstIndex->setUpdatesEnabled(true);
        w.lstNewIndex->setUpdatesEnabled(true);
        w.lstNewIndex->expandAll();
    });
    w.lstIndex->clear();
    w.lstNewIndex->clear();
    w.capture().FromList = parsed->from;

    // Asked once a run, and only when an unqualified name needs it.
    std::optional<QString> defaultSchema;
    // The optional tells "not asked yet" from an empty answer, so even an empty schema is fetched
    // once. The lambda refers to locals of run and must not be kept beyond it.
    const auto schemaOfDatabase = [&] {
        if (!defaultSchema)
            defaultSchema = w.GetDefaultSchema(w.Database());
        return *defaultSchema;
    };
    for (const FromEntry& entry : parsed->from)
        addTableIndexes(w, *owner, adviserTableOf(entry.objectName, entry.alias, w.Database(), schemaOfDatabase));
    w.lstIndex->expandAll();
    // The run goes on after this message, so the condition items and group count are still
    // replaced and do not stay behind from an earlier statement.
    if (w.lstIndex->topLevelItemCount() == 0)
        MsgBox(u"対象のテーブルが見つかりません。"_s, MB_ICONERROR);

    // Must precede addProposals: it builds fresh items with no claims and sets the group count
    // that bounds the proposal loop.
    w.capture().WhereItemList = adviserWhereItems(parsed->conditions, w.capture().OrGroupCount);
    addProposals(w, *owner, schemaOfDatabase);
}
