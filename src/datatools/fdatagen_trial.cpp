// The generator's trial run: at most 100 rows into a scratch copy of the target, shown on the
// result page, the copy dropped again. Only a copy this trial created is ever dropped, and a
// copy that cannot be created ends the trial before anything else touches the database.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_trial_build.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbkeybind.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbsqltext.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kTrialWhereError = u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"_s;

// Every failure the trial tells ends it: the box says what failed and carries the server's text.
[[noreturn]] void abortTrial(const std::exception& e, const QString& whatFailed)
{
    ShowErrorBox(e, whatFailed);
    throw SilentAbort();
}

void execute(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.execSQL();
}

bool copyTaken(Connection& db, const QString& useLine, const QString& schema, const QString& copy)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(useLine + DataGenCopyExistsSql(schema, copy));
    q.open();
    return q.loadedCount() > 0 && q.cellText(0, 0).toString() == u"1"_s;
}

} // namespace

void TfrmDataGenerate::createAzureCopy(Connection& db, const QString& copy, bool& created)
{
    const QString schema = cmbSchema->currentText();
    const QString table = txtName->text();
    QList<DataGenCopyColumn> columns;
    QList<DataGenClusteredColumn> clustered;
    {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(DataGenCopyColumnsSql(schema, table));
        q.open();
        const auto cell = [&q](int r, int c) { return q.cellText(r, c).toString(); };
        for (int r = 0; r < q.loadedCount(); ++r)
            columns.append({cell(r, 0), cell(r, 1), cell(r, 2).toInt(), cell(r, 3).toInt(), cell(r, 4).toInt(),
                            cell(r, 5) == u"1"_s || cell(r, 5).compare(u"true"_s, Qt::CaseInsensitive) == 0,
                            cell(r, 6) == u"1"_s || cell(r, 6).compare(u"true"_s, Qt::CaseInsensitive) == 0,
                            cell(r, 7).toLongLong(), cell(r, 8).toLongLong(), q.cellIsNull(r, 9) ? QString() : cell(r, 9)});
    }
    {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(DataGenCopyClusteredSql(schema, table));
        q.open();
        for (int r = 0; r < q.loadedCount(); ++r) {
            const QString included = q.cellText(r, 1).toString();
            clustered.append({q.cellText(r, 0).toString(),
                              included == u"1"_s || included.compare(u"true"_s, Qt::CaseInsensitive) == 0});
        }
    }
    const auto script = DataGenCopyTableScript(schema, copy, columns, clustered);
    if (!script) {
        MsgBox(u"クラスタインデックスが存在しない為、\r\nデータを作成することができません。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    QStringList batch;
    for (const QString& line : *script) {
        if (line == u"go"_s) {
            execute(db, batch.join(u"\r\n"_s));
            // from the table's batch on the copy exists: a failing index still drops it
            created = true;
            batch.clear();
        } else {
            batch << line;
        }
    }
}

void TfrmDataGenerate::endTrial(Connection& db, const QString& useLine, const QString& copy, bool nested)
{
    if (!nested) {
        try {
            // Nothing was open when the trial began, so nothing is asked.
            (void)commitOpenTransaction(db);
        } catch (const DbError& e) {
            ShowErrorBox(e, u"開いているトランザクションをコミットできませんでした。"_s);
        }
        try {
            db.startTransaction();
        } catch (const DbError&) {
            // the drop then runs in automatic commit, which is all it needs
        }
    }
    try {
        execute(db, DataGenDropCopySql(useLine, cmbSchema->currentText(), copy));
    } catch (const DbError& e) {
        // the copy stays; its name carries the trial's time, so the user can find it
        ShowErrorBox(e, u"テスト用のテーブル %1.%2 を削除できませんでした。"_s.arg(cmbSchema->currentText(), copy));
    }
    if (db.inTransaction()) {
        try {
            db.commit();
        } catch (const DbError& e) {
            ShowErrorBox(e, u"テストのトランザクションを確定できませんでした。"_s);
        }
    }
    if (!nested)
        restartAutoTransaction(db);
}

void TfrmDataGenerate::undoTrial(Connection& db)
{
    try {
        db.rollback();
    } catch (const DbError& e) {
        // The server ended the user's transaction with the trial: that is what must be told.
        ShowErrorBox(e, u"テストを取り消せませんでした。"_s);
    }
}

bool TfrmDataGenerate::trialCancelled()
{
    return m_trialCancel ? m_trialCancel() : pollCancel();
}

void TfrmDataGenerate::trialFillNormal(Connection& db, const QString& copy)
{
    const QString sql = GetInsertSQL(copy);
    OpenLinkQueries();
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), false, m_keys.FPrimary);
    Query exec(&db);
    prepareStatement(exec, sql, plan, kDataGenTrialRows);
    const int rows = std::clamp(txtCount->ValueInt(), 0, kDataGenTrialRows);
    DataGenRandom random(nextSeed());
    for (int i = 0; i < rows; ++i)
        SetParamValues(i, i, plan, exec.params(), random);
    if (plan.empty()) {
        // without parameters each execution writes one row
        for (int i = 0; i < rows; ++i)
            exec.execute(1);
    } else if (rows > 0) {
        exec.execute(rows);
    }
}

void TfrmDataGenerate::trialFillParent(Connection& db, const QString& copy)
{
    const QString sql = GetInsertSQL(copy);
    OpenLinkQueries();
    FOwner.mainForm().SetLoopMessage(0, 0);
    const DataGenParentRows parents = ReadParentRows(db);
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), false, m_keys.FPrimary);
    Query exec(&db);
    prepareStatement(exec, sql, plan, kDataGenTrialRows);
    DataGenRandom random(nextSeed());
    const int lower = txtCountFrom->ValueInt();
    const int upper = txtCountTo->ValueInt();
    int prepared = 0;
    {
        const CancelScope cancel;
        for (size_t p = 0; p < parents.rows.size() && prepared < kDataGenTrialRows; ++p) {
            // Esc ends the reading; what was prepared is still inserted and shown
            if (trialCancelled())
                break;
            for (int k = 1; k <= upper && prepared < kDataGenTrialRows; ++k) {
                if (k > lower && random.below(upper - k + 2) == 0)
                    break;
                SetParamValues(k - 1, prepared, plan, exec.params(), random, &parents.columns, &parents.rows[p]);
                ++prepared;
            }
        }
    }
    try {
        if (prepared > 0)
            exec.execute(plan.empty() ? 1 : prepared);
    } catch (const DbError& e) {
        abortTrial(e, u"テストデータを登録できませんでした。"_s);
    }
}

void TfrmDataGenerate::trialFillUpdate(Connection& db, const QString& copy)
{
    const QString schema = cmbSchema->currentText();
    try {
        QStringList columns;
        bool identity = false;
        for (const TColParams& c : m_columns) {
            identity = identity || c.IsIdentity;
            // a rowversion column takes no value; the copy makes its own
            if (c.DataType != u"TIMESTAMP"_s && c.DataType != u"ROWVERSION"_s)
                columns << c.ColumnName;
        }
        for (const QString& sql : DataGenCopyRowsSql(schema, txtName->text(), copy, columns, identity))
            execute(db, sql);
    } catch (const DbError& e) {
        abortTrial(e, u"テスト用のテーブルに行を複写できませんでした。"_s);
    }
    DataGenKeyRows keys;
    try {
        keys = readKeyRows(db, DataGenTrialKeySql(m_keys.FPrimary, schema, copy, txtWhere->text()));
    } catch (const DbError& e) {
        abortTrial(e, isPermissionError(e) ? NoRightsText() : kTrialWhereError);
    }
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), true, m_keys.FPrimary);
    Query exec(&db);
    exec.setQueryId(u"datagen.exec"_s);
    try {
        exec.setSQL(GetUpdateSQL(copy) + u"\r\nWHERE "_s + keyCondition(keys, db.session().transactSql()));
        exec.params().setArraySize(1);
        DataGenPrepareParams(plan, exec.params());
        OpenLinkQueries();
    } catch (const DbError& e) {
        abortTrial(e, u"テストの更新を準備できませんでした。"_s);
    }
    DataGenRandom random(nextSeed());
    const CancelScope cancel;
    for (size_t j = 0; j < keys.values.size(); ++j) {
        // Esc ends the trial at once: nothing is shown
        if (trialCancelled())
            throw SilentAbort();
        SetParamValues(qint64(j), 0, plan, exec.params(), random);
        for (size_t k = 0; k < keys.values[j].size(); ++k)
            exec.params()[int(plan.size() + k)].setValueAt(0, keys.values[j][k]);
        try {
            exec.execute(1);
        } catch (const DbError& e) {
            abortTrial(e, u"テストデータを更新できませんでした。"_s);
        }
    }
}

void TfrmDataGenerate::btnTestClick()
{
    InputCheck();
    const bool azure = FOwner.serverKind().azure;
    const QString question = u"データ生成のテストを行い、生成されるデータを表示します。\n"_s
                             + (azure ? u"(ダミーのテーブルにデータを作成するため、料金が発生します。)\nよろしいですか？"_s
                                      : u"(実際にテーブルにはデータは生成されません。)よろしいですか？"_s);
    if (MsgBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SaveSettings();
    txtLog->hide();
    fraData->show();
    Connection& db = FOwner.dmSQLServer()->Connection();
    const QString useLine = FOwner.Use(cmbDatabase->currentText());
    const QString schema = cmbSchema->currentText();
    const QDateTime now = m_clock();
    QString copy = DataGenCopyName(txtName->text(), now);
    for (int counter = 2; copyTaken(db, useLine, schema, copy); ++counter)
        copy = DataGenCopyName(txtName->text(), now, counter);
    // Inside an open transaction, the user's BEGIN TRAN or AutoTran's holding edits the
    // rollback command can still undo, the trial is a unit of its own (a savepoint): nothing
    // open is committed, and a failed trial is undone alone.
    const bool nested = userTransactionLevels(db) > 0 || db.inTransaction();
    if (nested)
        db.startTransaction();
    // a copy that cannot be made ends the trial with the server's error: nothing to drop
    bool created = false;
    try {
        if (azure) {
            createAzureCopy(db, copy, created);
        } else {
            execute(db, DataGenCopyCreateSql(useLine, schema, txtName->text(), copy));
            created = true;
        }
        runUseLine();
        if (rdoMaster->isChecked())
            trialFillParent(db, copy);
        else if (rdoUpdate->isChecked())
            trialFillUpdate(db, copy);
        else
            trialFillNormal(db, copy);
        // read whole before the drop, so the rows stay on the page
        fraData->qryData.close();
        fraData->SetSQL(DataGenShowCopySql(useLine, schema, copy));
        // The copy's own columns under their own names: no need to ask where they come from.
        fraData->qryData.setUpdateTableName(singleTableOf(fraData->SQL()));
        fraData->Prepare();
        fraData->Open();
    } catch (...) {
        FOwner.mainForm().SetDefMessage();
        if (nested)
            undoTrial(db);
        else if (created)
            endTrial(db, useLine, copy, false);
        throw;
    }
    FOwner.mainForm().SetDefMessage();
    endTrial(db, useLine, copy, nested);
    pagGenerate->setCurrentWidget(tabLog);
}
