// The generator's run and exit commands and the input check before a run or a trial.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_check_model.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

bool TfrmDataGenerate::FixedValueIsValid(const QString& selectText)
{
    try {
        Query q(&FOwner.dmSQLServer()->Connection());
        // the value is the user's expression: a ":x" in it is no parameter
        q.setParamCreation(false);
        q.setSQL(FOwner.Use(cmbDatabase->currentText()) + selectText);
        q.open();
        q.close();
        return true;
    } catch (const DbError&) {
        // the check's message replaces the server's text: the value is what is wrong
        return false;
    }
}

void TfrmDataGenerate::InputCheck()
{
    DataGenCheckInput input;
    input.mode = rdoMaster->isChecked() ? 1 : rdoUpdate->isChecked() ? 2 : 0;
    input.count = txtCount->ValueInt();
    input.countFrom = txtCountFrom->ValueInt();
    input.countTo = txtCountTo->ValueInt();
    input.masterDatabase = cmbMasterDatabase->currentText();
    input.masterSchema = cmbMasterSchema->currentText();
    input.masterTable = cmbMasterTable->currentText();
    input.primary = m_keys.FPrimary;
    const auto failure = DataGenInputCheck(input, m_columns, ListRows(),
                                           [this](const QString& select) { return FixedValueIsValid(select); });
    if (!failure)
        return;
    MsgBox(failure->message, MB_ICONWARNING);
    if (failure->showOptions)
        pagGenerate->setCurrentWidget(tabOption);
    if (failure->row >= 0 && lstColumn->Selected() != failure->row)
        lstColumn->selectOnly(failure->row);
    QWidget* focus = nullptr;
    switch (failure->focus) {
    case DataGenFocus::Count: focus = txtCount; break;
    case DataGenFocus::MasterDatabase: focus = cmbMasterDatabase; break;
    case DataGenFocus::MasterSchema: focus = cmbMasterSchema; break;
    case DataGenFocus::MasterTable: focus = cmbMasterTable; break;
    case DataGenFocus::CountFrom: focus = txtCountFrom; break;
    case DataGenFocus::CountTo: focus = txtCountTo; break;
    case DataGenFocus::List: focus = lstColumn; break;
    case DataGenFocus::StrDigit: focus = txtStrDigit; break;
    case DataGenFocus::None: break;
    }
    if (focus)
        focus->setFocus();
    throw SilentAbort();
}

void TfrmDataGenerate::btnExecClick()
{
    // a value typed and not yet left (the digit box) is stored before the check reads it
    ExitActiveControl();
    InputCheck();
    const bool update = rdoUpdate->isChecked();
    if (MsgBox(update ? u"データを更新します。よろしいですか？"_s : u"データを生成します。よろしいですか？"_s,
               MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // The run commits batch by batch: nothing else may be open in the session meanwhile.
    // With AutoTran the next transaction starts after the run, however it ended.
    Connection& db = FOwner.dmSQLServer()->Connection();
    (void)runOutsideTransaction(db, [&] {
        SaveSettings();
        pagGenerate->setCurrentWidget(tabLog);
        txtLog->show();
        fraData->hide();
        try {
            db.startTransaction();
        } catch (const DbError&) {
            // the run then writes in automatic commit; Esc can no longer undo its batches
        }
        if (m_runner)
            m_runner(*this, rdoMaster->isChecked() ? 1 : update ? 2 : 0);
        else if (rdoMaster->isChecked())
            ExecMaster();
        else if (update)
            ExecUpdate();
        else
            ExecNormal();
    });
}

void TfrmDataGenerate::btnExitClick()
{
    try {
        fraData->qryData.close();
    } catch (const std::exception&) {
        // the window closes whatever the result's query says
    }
    close();
}
