// Plan mode of the SQL window: the plan page and the road of a text that is explained
// instead of run.
#include "sqleditor/fsql.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fsql_model.h"
#include "sqleditor/fsql_plan_model.h"
#include "sqleditor/rexplan.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kObjectColumnWidth = 99;

} // namespace

void TfrmSQL::createPlanPage()
{
    auto* box = new QVBoxLayout(tabExplan);
    box->setContentsMargins(0, 0, 0, 0);
    fraExplan = new TfraExplan(tabExplan);
    fraExplan->SetObjectColumnWidth(kObjectColumnWidth);
    box->addWidget(fraExplan);
    fraExplan->RegisterQueries(*this);
    // Enabled last, since plan mode works through fraExplan, which exists only from here on.
    btnExplan->setEnabled(true);
}

TfrmSQL* TfrmSQL::ShowPlanFor(TfrmObject& AOwner, const QString& text)
{
    TfrmSQL* window = Create(AOwner);
    window->fraMemo->txtSQL->setText(text);
    // As a click on the plan button does.
    window->btnExplan->setChecked(true);
    window->ShowResultArea(true);
    window->actExecClick();
    return window;
}

// Prepares the text, refuses it when the parameter grid is up, then lets the frame load the plan.
// Errors end here with a message box, while SilentAbort travels on to the caller.
void TfrmSQL::runPlan(const QStringList& runLines)
{
    fraExplan->SetSQL(PlanStatementText(runLines));
    BindParams(fraExplan->qryData.params());
    // isHidden reads the grid's own flag, so the test holds even while the page around it is not
    // on screen.
    if (!grdParam->isHidden()) {
        MsgBox(u"バインド変数がある場合、実行計画を使用できません。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    QElapsedTimer timer;
    timer.start();
    // Runs on each way out from here, so the main form gets a time also when ShowData throws.
    const auto elapsed = qScopeGuard([&] { mainForm().SetMessage(ElapsedTimeText(timer.elapsed())); });
    ShowResultArea(true);
    try {
        fraExplan->ShowData();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        const QString message = db ? db->message() : QString::fromUtf8(e.what());
        TqvMemo* memo = fraMemo->txtSQL;
        // Set here as well because the guard acts only on leaving the function, after the message
        // box call below.
        mainForm().SetMessage(ElapsedTimeText(timer.elapsed()));
        memo->setFocus();
        SelectErrorToken(*memo, OwnerForm() ? OwnerForm()->GetCurrentSchema() : QString(), 0, memo->lines() - 1,
                         message);
        MsgBox(message, MB_ICONERROR);
    }
}
