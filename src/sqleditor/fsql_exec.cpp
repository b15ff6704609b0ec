// The road of a statement: the "use" line, the batches and where their results go.
#include "sqleditor/fsql.h"

#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "core/qvsub_batch.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbunit.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fsql_model.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// What the steps of one execution share.
struct TfrmSQL::RunState {
    QStringList lines;          // the run lines
    int firstLine = 0;          // of the batch running, in the run lines
    int lastLine = 0;           // its closing "go" line; at the script's end its own last line
    bool linesFollow = false;   // another batch runs after this one
    bool goOn = false;          // "処理を続行する", kept once ticked
    bool noMoreDialogs = false; // "以降の結果ダイアログを表示しない"
    bool errorMarked = false;   // the selection is the rows an error of this run marked
    qint64 totalMs = 0;         // time spent in queries
};

void TfrmSQL::actExecClick()
{
    try {
        actExecExecute();
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        MsgBox(failureText(e), MB_ICONERROR);
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

QString TfrmSQL::failureText(const DbError& e) const
{
    // A session the network or the server dropped says so, naming its connection.
    TfrmObject* owner = OwnerForm();
    return owner && owner->dmSQLServer() ? SessionFailureText(owner->dmSQLServer()->Connection(), e) : e.message();
}

void TfrmSQL::actExecExecute()
{
    const WaitCursor wait;
    // The window may be gone when a box of the run let its close through.
    const auto end = qScopeGuard([self = QPointer<TfrmSQL>(this)] {
        if (self)
            self->ResetSelectionMode();
    });
    TqvMemo* memo = fraMemo->txtSQL;
    RunState run;
    run.lines = SqlRunLines(Option.UsePartial && memo->hasSelectedText() ? memo->selectedText() : memo->text());
    // The last result stays as it was, under a word that this run sent nothing.
    if (!HasStatementToRun(run.lines)) {
        MsgBox(u"実行するSQL文がありません。"_s, MB_ICONINFORMATION);
        return;
    }
    // The run frees the results it replaces: an edit still pending in one is posted first.
    if (!postResultEdits())
        return;
    resetResults();
    writeHistory();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw DbError::client(u"接続先がありません。"_s);
    // No database shown: nothing to switch to, and an empty batch would only fail.
    if (const QString use = owner->Use(cmbDatabase->currentText()); !use.isEmpty())
        owner->ExecuteSQL(use);
    if (btnExplan->isChecked()) {
        runPlan(run.lines);
    } else {
        runBatches(run);
        finishRun();
    }
    memo->CloseCodeAssist();
}

void TfrmSQL::runBatches(RunState& run)
{
    const std::vector<SqlBatch> batches = SplitBatches(run.lines);
    for (size_t b = 0; b < batches.size(); ++b) {
        const SqlBatch& batch = batches[b];
        const QString text = BatchText(run.lines, batch);
        for (int repeat = 0; repeat < batch.count; ++repeat) {
            run.firstLine = batch.firstLine;
            // An error marks the batch together with the "go" line that sent it.
            run.lastLine = batch.separatorLine >= 0 ? batch.separatorLine : batch.lastLine;
            run.linesFollow = b + 1 < batches.size() || repeat + 1 < batch.count;
            if (ExecuteBatch(run, text))
                return;
        }
    }
}

bool TfrmSQL::ExecuteBatch(RunState& run, const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    ShowResultArea(false);
    TfraData* frame = frameForBatch();
    const auto advance = qScopeGuard([this] { ++m_sqlCount; });
    Query& query = frame->qryData;
    // What the batch returns after its first result set, in the server's order. The frame's
    // query keeps only the first; the rest gets pages once the query is done with the session.
    std::vector<LaterResult> later;
    query.setResultHandler([&later](const std::vector<FieldDef>& fields, RowStore&& rows, const DbError* failure) {
        later.push_back({fields, std::move(rows), failure ? failure->message() : QString(), -1});
    });
    query.setRowCountHandler([&later](qint64 count) { later.push_back({{}, RowStore(), QString(), count}); });
    // A title click or btnUpdate runs the batch again for its first result only.
    const auto unhook = qScopeGuard([&query] {
        query.setResultHandler({});
        query.setRowCountHandler({});
    });
    QElapsedTimer timer;
    bool isQuery = false;
    bool framePlaced = false;
    const TdmSQLServer::BatchRun batchRun(OwnerForm() ? OwnerForm()->dmSQLServer() : nullptr);
    // What the server held before the batch, and whether XACT_ABORT may be on: a stopped
    // batch's finished statements committed by themselves only where nothing was open before
    // it or after it and nothing may have rolled them back.
    const ::Connection* before = OwnerForm() && OwnerForm()->dmSQLServer() ? &OwnerForm()->dmSQLServer()->Connection() : nullptr;
    StoppedBatch stop;
    stop.text = text;
    stop.openBefore = before && before->transactionOpen();
    stop.xactAbortBefore = before && before->xactAbortNamed();
    const quint64 endsBefore = before ? before->endsFound() : 0;
    try {
        query.close();
        query.setParamCreation(CreatesParams(text));
        frame->SetSQL(text);
        frame->Prepare();
        BindParams(query.params());
        timer.start();
        isQuery = IsSelectStatement(text);
        if (isQuery)
            frame->Open();
        else if (query.openOrExecute())
            frame->qryDataAfterOpenClose();
        const bool atEnd = !query.isOpen() || query.eof();
        // An empty first result set of several is a result too: the later ones follow its page.
        const bool placed = isQuery || !atEnd || hasResultSet(later);
        if (placed) {
            framePlaced = true;
            placeResult(frame);
        }
        placeLaterResults(later);
        if (isQuery)
            run.totalMs += timer.elapsed();
        // A result that opened read-only for want of anything to write says why after the time.
        const QString notice = frame->ReadOnlyNotice();
        mainForm().SetMessage(ElapsedTimeText(run.totalMs) + (notice.isEmpty() ? QString() : u"　"_s + notice));
        collectMessages(query);
        reportRowCounts(run, later);
        // Asked before the completion box: a batch that ended the transaction and was not
        // only commits may have rolled back work, and the box that says so (once the program
        // waits for input) stands instead of a plain success.
        const bool mayHaveRolledBack = syncTransaction(text, QString());
        if (!placed && !run.noMoreDialogs && !mayHaveRolledBack) {
            TCheckList checks;
            if (run.linesFollow)
                checks.append({u"以降の結果ダイアログを表示しない"_s, run.noMoreDialogs});
            MsgDlgCheck(CompletionText(query.rowsAffected()), MB_ICONINFORMATION | MB_OK, checks);
        }
    } catch (const SilentAbort&) {
        // Cancelled half-way: what the batch did is not known, not even that it committed.
        syncTransaction(QString(), QString());
        return true;
    } catch (const std::exception& e) {
        // The result sets that came before the failure keep their pages; the one whose rows
        // failed says so on its own.
        if (!framePlaced && query.isOpen() && query.fieldCount() > 0)
            placeResult(frame);
        placeLaterResults(later);
        collectMessages(query);
        if (timer.isValid()) {
            if (isQuery)
                run.totalMs += timer.elapsed();
            mainForm().SetMessage(ElapsedTimeText(run.totalMs));
        }
        const auto* db = dynamic_cast<const DbError*>(&e);
        ::Connection* connection = OwnerForm() && OwnerForm()->dmSQLServer() ? &OwnerForm()->dmSQLServer()->Connection()
                                                                            : nullptr;
        const bool stopped = db && db->stopped() && connection;
        // The counts of a stopped batch belong to its box, which says what the server finished.
        if (!stopped)
            reportRowCounts(run, later);
        QString message = db ? failureText(*db) : QString::fromUtf8(e.what());
        syncTransaction(text, message);
        // The server may have finished statements before it answered the stop, and a batch may
        // have begun or ended a transaction: the box says what the server did and holds.
        if (stopped) {
            const QString held = connection->heldTransactionText();
            if (!held.isEmpty())
                stop.after = connection->lastServerTransaction();
            stop.endFound = connection->endsFound() != endsBefore;
            message = StoppedRunText(query.countsReported(), stop, held);
        }
        return batchFailed(run, message);
    }
    return false;
}

bool TfrmSQL::syncTransaction(const QString& batch, const QString& failure)
{
    TfrmObject* owner = OwnerForm();
    if (!owner || !owner->dmSQLServer())
        return false;
    bool mayHaveRolledBack = false;
    // A batch may hold BEGIN TRAN, COMMIT or ROLLBACK, or fail in a trigger that rolled back:
    // the connection learns what the server holds now, and the commands show it.
    try {
        mayHaveRolledBack = owner->dmSQLServer()->SyncAfterBatch(batch, failure);
    } catch (const DbError&) {
        // A session that cannot even be asked keeps its state; the batch's own outcome is
        // what the user hears, and the next statement tells the server's reason.
    }
    mainForm().UpdateTransactionActions();
    return mayHaveRolledBack;
}

bool TfrmSQL::hasResultSet(const std::vector<LaterResult>& later)
{
    return std::any_of(later.begin(), later.end(), [](const LaterResult& r) { return r.rowCount < 0; });
}

// Each result set leaves the list as it gets its page, and each count as it is told: a
// failure on the way never places or tells one twice.
void TfrmSQL::placeLaterResults(std::vector<LaterResult>& later)
{
    for (auto it = later.begin(); it != later.end();) {
        if (it->rowCount >= 0) {
            ++it;
            continue;
        }
        LaterResult r = std::move(*it);
        it = later.erase(it);
        TfraData* frame = newResultFrame();
        m_heldFrames.append(frame);
        frame->ShowHeldResult(std::move(r.fields), std::move(r.rows));
        QLabel* failure = nullptr;
        if (!r.failure.isEmpty()) {
            failure = new QLabel(r.failure);
            failure->setObjectName(u"lblResultError"_s);
            failure->setWordWrap(true);
            failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        addResultPage(frame, failure);
    }
}

// The statements between and after the result sets report their counts as a batch without
// a result set does, in the order they ran.
void TfrmSQL::reportRowCounts(RunState& run, std::vector<LaterResult>& later)
{
    std::erase_if(later, [](const LaterResult& r) { return r.rowCount < 0; });
    while (!later.empty()) {
        const qint64 count = later.front().rowCount;
        later.erase(later.begin());
        if (run.noMoreDialogs)
            continue;
        TCheckList checks;
        if (run.linesFollow || !later.empty())
            checks.append({u"以降の結果ダイアログを表示しない"_s, run.noMoreDialogs});
        MsgDlgCheck(CompletionText(count), MB_ICONINFORMATION | MB_OK, checks);
    }
}

bool TfrmSQL::batchFailed(RunState& run, const QString& message)
{
    TqvMemo* memo = fraMemo->txtSQL;
    memo->setFocus();
    // A selection the user made stays; the mark of an earlier failed batch of this run moves
    // to the batch that failed now, whose message the box shows.
    if (run.errorMarked) {
        memo->MultiLineSelect(run.firstLine, run.lastLine);
    } else {
        run.errorMarked = !memo->hasSelectedText();
        SelectErrorToken(*memo, OwnerForm() ? OwnerForm()->GetCurrentSchema() : QString(), run.firstLine,
                         run.lastLine, message);
    }
    TCheckList checks;
    if (run.linesFollow)
        checks.append({u"処理を続行する"_s, run.goOn});
    MsgDlgCheck(message, MB_ICONWARNING | MB_OK, checks);
    return !run.goOn;
}

bool TfrmSQL::IsSelectStatement(const QString& Text) const
{
    Query scratch;
    scratch.setParamCreation(CreatesParams(Text));
    scratch.setSQL(Text);
    return IsQueryKind(scratch.prepare());
}

// The run's first result set stays in fraData; each later batch gets a frame of its own,
// which a page takes when the batch brings a result.
TfraData* TfrmSQL::frameForBatch()
{
    if (!m_isFirstSelect) {
        m_fraDatas.append(fraData);
        return fraData;
    }
    TfraData* frame = newResultFrame();
    m_fraDatas.append(frame);
    return frame;
}

TfraData* TfrmSQL::newResultFrame()
{
    int n = m_sqlCount;
    while (findChild<TfraData*>(u"fraData"_s + QString::number(n)))
        ++n;
    auto* frame = new TfraData(this, extraResultHost());
    frame->hide();
    frame->setObjectName(u"fraData"_s + QString::number(n));
    frame->SetTableName(fraData->TableName());
    frame->SetGridType(fraData->GridType());
    RegisterQuery(frame->qryData, frame);
    return frame;
}

void TfrmSQL::placeResult(TfraData* frame)
{
    if (!m_isFirstSelect) {
        m_isFirstSelect = true;
        ++m_tab;
    } else {
        addResultPage(frame, nullptr);
    }
}

void TfrmSQL::addResultPage(TfraData* frame, QWidget* above)
{
    auto* sheet = new QWidget(pagData);
    sheet->setObjectName(u"tabData"_s + QString::number(m_tab + 1));
    auto* box = new QVBoxLayout(sheet);
    box->setContentsMargins(0, 0, 0, 0);
    if (above)
        box->addWidget(above);
    frame->setParent(sheet);
    box->addWidget(frame, 1);
    frame->show();
    pagData->addTab(sheet, ResultPageCaption(m_tab));
    ++m_tab;
}

void TfrmSQL::collectMessages(const Query& query)
{
    for (const DbMessage& m : query.messages())
        if (IsUserMessage(m))
            m_messages.append(m.text);
}

bool TfrmSQL::postResultEdits()
{
    // Each result's box lets events run in which another road may free a result, or the
    // window: a result gone is skipped, and a window gone ends the loop.
    const QPointer<TfrmSQL> self(this);
    QList<QPointer<TfraData>> frames{fraData};
    for (const QPointer<TfraData>& frame : std::as_const(m_fraDatas))
        if (frame && frame != fraData)
            frames.append(frame);
    for (const QPointer<TfraData>& frame : std::as_const(frames)) {
        if (!frame || frame->PostPendingEdit())
            continue;
        if (!self || !frame)
            return false;
        // The result that kept its edit comes to the front.
        if (QWidget* page = frame->parentWidget(); page && pagData->indexOf(page) >= 0)
            pagData->setCurrentWidget(page);
        return false;
    }
    return bool(self);
}

// The frames and pages of the last run go before anything runs: a result held across runs
// would keep its rows in memory for nothing.
void TfrmSQL::resetResults()
{
    for (const QPointer<TfraData>& frame : std::as_const(m_fraDatas) + std::as_const(m_heldFrames)) {
        if (!frame || frame == fraData)
            continue;
        frame->grdData1->setDataSet(nullptr);
        frame->grdData2->setDataSet(nullptr);
        delete frame.data();
    }
    m_fraDatas.clear();
    m_heldFrames.clear();
    m_sqlCount = 0;
    for (int i = pagData->count() - 1; i > 0; --i) {
        QWidget* page = pagData->widget(i);
        pagData->removeTab(i);
        if (page != txtMessage)
            delete page;
    }
    txtMessage->hide();
    txtMessage->clear();
    m_messages.clear();
    m_tab = 0;
    m_isFirstSelect = false;
}

void TfrmSQL::finishRun()
{
    const bool severalPages = pagData->count() >= 2;
    const bool hasFields = fraData->qryData.isOpen() && fraData->qryData.fieldCount() > 0;
    if (!m_messages.isEmpty()) {
        txtMessage->setPlainText(m_messages.join(u'\n'));
        pagData->addTab(txtMessage, QString::fromUtf16(kMessagePageCaption));
    }
    const bool show = severalPages || hasFields || !m_messages.isEmpty();
    pagData->setCurrentIndex(!severalPages && !hasFields && !m_messages.isEmpty() ? pagData->indexOf(txtMessage) : 0);
    ShowResultArea(show);
}
