// The index adviser's commands on a proposal: the cost test with a temporary index, the
// creation through the DDL road, and the rename; and when they are offered.
#include "agent/findexadviser.h"

#include "agent/findexadviser_build_propose.h"
#include "agent/findexadviser_sql.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_dlgunit.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/ddlroad.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

bool isProposalLevel(const QTreeWidgetItem* item)
{
    return item && item->parent() && !item->parent()->parent();
}

} // namespace

TqvTreeNode* TfrmIndexAdviser::selectedNewProposal() const
{
    TqvTreeNode* node = lstNewIndex->selectedNode();
    if (!isProposalLevel(node) || node->SubItems().value(2) != QStringView(kProposalNew))
        return nullptr;
    return node;
}

void TfrmIndexAdviser::UpdateProposalActions()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == lstNewIndex || lstNewIndex->isAncestorOf(focus) || focus == btnCreate
                                   || focus == btnTest);
    const bool on = focused && selectedNewProposal() != nullptr;
    for (QAction* a : {actCreate, actTest, actNameChange})
        a->setEnabled(on);
    btnCreate->setEnabled(on);
    btnTest->setEnabled(on);
}

void TfrmIndexAdviser::connectProposalSignals()
{
    connect(actCreate, &QAction::triggered, this,
            [this] { RunUserAction([this] { actCreateExecute(); }, u"インデックスを作成できませんでした。"_s); });
    connect(actTest, &QAction::triggered, this,
            [this] { RunUserAction([this] { actTestExecute(); }, u"インデックスを試験作成できませんでした。"_s); });
    connect(actNameChange, &QAction::triggered, this, [this] { renameProposal(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateProposalActions(); });
    connect(lstNewIndex, &QTreeWidget::currentItemChanged, this, [this] { UpdateProposalActions(); });
    connect(lstNewIndex, &QTreeWidget::itemDoubleClicked, this,
            [this] { renameProposal(); });
    connect(lstNewIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = lstNewIndex->itemAt(at))
            lstNewIndex->setCurrentItem(item);   // a right click selects
        const bool on = selectedNewProposal() != nullptr;
        for (QAction* a : {actCreate, actTest, actNameChange})
            a->setEnabled(on);
        popNewIndex->popup(lstNewIndex->viewport()->mapToGlobal(at));
    });
    UpdateProposalActions();
}

std::optional<QString> TfrmIndexAdviser::testCost(bool goOnAfterError)
{
    const WaitCursor wait;
    try {
        if (!ExecutePlan())
            return std::nullopt;
    } catch (const std::exception&) {
        // Switching the plan mode off failed. Before the index exists the test stops with
        // nothing made; with it made, the test goes on so that it is dropped, the cost unknown.
        MsgBox(u"コストを計算できません。"_s, MB_ICONERROR);
        return goOnAfterError ? std::optional<QString>(QString()) : std::nullopt;
    }
    return m_capture.PlanCost;
}

void TfrmIndexAdviser::commitAfterTest()
{
    // The main window's commit acts on its current connection: make that the one the test
    // created and dropped the index on.
    FormActivate();
    QAction* commit = mainForm().Action(u"actDBCommit"_s);
    if (!commit || !commit->isEnabled())
        return;
    // The commit ends the whole transaction, the user's own changes in it too.
    if (MsgBox(QString::fromUtf16(kTestCommitQuestion), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        commit->trigger();
}

void TfrmIndexAdviser::actTestExecute()
{
    TqvTreeNode* node = selectedNewProposal();
    TfrmObject* owner = OwnerForm();
    if (!node || !owner)
        return;
    if (MsgBox(u"作成前と作成後でコストを比較します。\n(インデックスを作成し、比較後にインデックスを削除します。)\nよろしいですか？"_s,
               MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    const QStringList sub = node->SubItems();
    const QString name = node->text(0);
    const std::optional<QString> before = testCost(/*goOnAfterError*/ false);
    if (!before)
        return;
    try {
        owner->ExecuteSQL(AdviserTestIndexSql(sub.value(3), sub.value(4), sub.value(5), name, sub.value(1)));
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"インデックス %1 を試験作成できませんでした。"_s.arg(name));
        return;
    }
    const std::optional<QString> after = testCost(/*goOnAfterError*/ true);
    // The temporary index goes whatever the second capture did.
    try {
        owner->ExecuteSQL(IndexAdviserDropSql(owner->serverKind(), sub.value(3), sub.value(4), sub.value(5), name));
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"試験作成したインデックス %1 を削除できませんでした。"_s.arg(name));
        return;
    }
    commitAfterTest();
    if (!after)
        return;
    MsgBox(ProposalTestReport(*before, *after), MB_OK);
}

void TfrmIndexAdviser::actCreateExecute()
{
    TqvTreeNode* node = lstNewIndex->selectedNode();
    TfrmObject* owner = OwnerForm();
    if (isProposalLevel(node) && owner) {
        const QStringList sub = node->SubItems();
        DdlRequest request;
        request.script = AdviserCreateIndexScript(sub.value(3), sub.value(4), sub.value(5), node->text(0), sub.value(1));
        request.database = sub.value(3);
        request.schema = BracketName(sub.value(4));
        request.objName = node->text(0);
        services().runDdl(*owner, std::move(request));
    }
    // Also after a cancelled preview: the trees then show what the server holds; a failure of
    // that analysis is its own.
    Execute();
}

void TfrmIndexAdviser::renameProposal()
{
    RunUserAction([this] { actNameChangeExecute(); }, u"インデックス名を変更できませんでした。"_s);
}

void TfrmIndexAdviser::actNameChangeExecute()
{
    TqvTreeNode* node = selectedNewProposal();
    if (!node)
        return;
    for (;;) {
        QString name = node->text(0);
        if (!InputQuery(u"インデックス名の変更"_s, u"新しいインデックス名を入力して下さい。"_s, name))
            return;
        if (!name.trimmed().isEmpty()) {
            node->setText(0, name);
            return;
        }
    }
}
