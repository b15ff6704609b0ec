#include "shell/fddlexec.h"

#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_batch.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbunit.h"
#include "shell/ddlmask_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/formbounds.h"
#include "shell/shell_sql.h"
#include "shell/transaction_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kLogBoundsKey = u"GUI\\LOG"_s;
constexpr int kLogWindowImage = 10;
constexpr int kChangedDatabase = 5701;
constexpr int kChangedLanguage = 5703;
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowCloseButtonHint;

} // namespace

TfrmDDLExec::TfrmDDLExec(TfrmObject& owner, const QStringList& ASQL)
    : QWidget(nullptr, kFrame), FOwner(owner), m_main(&owner.mainForm())
{
    setWindowTitle(u"スクリプト実行"_s);
    setWindowIcon(owner.mainForm().imgMain().icon(kLogWindowImage));
    m_main->setCursor(Qt::WaitCursor);
    m_main->setEnabled(false);
    createLayout();
    ApplyOptionFont(m_txtLog);
    makeOneColoured();
    m_txtLog->setReadOnly(true);
    for (const QString& line : ASQL)
        FSQL += line.split(u"\r\n"_s);
    m_batches = SplitBatches(FSQL, BatchTrim::Untrimmed);
    resize(640, 480);
    // The log runs on the owner's connection; without it there is nothing left to show.
    connect(&owner, &QObject::destroyed, this, [this] {
        m_released = true;
        delete this;
    });
}

TfrmDDLExec::~TfrmDDLExec()
{
    release();
}

void TfrmDDLExec::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_txtLog = new TqvMemo(this);
    m_txtLog->setObjectName(u"txtLog"_s);
    layout->addWidget(m_txtLog, 1);

    auto* bottom = new QHBoxLayout;
    m_chkErrorStop = new QCheckBox(u"エラー発生時に処理を中断する"_s, this);
    m_chkErrorStop->setObjectName(u"chkErrorStop"_s);
    m_chkErrorStop->setChecked(true);
    m_btnOK = new QPushButton(u"継続(&U)"_s, this);
    m_btnOK->setObjectName(u"btnOK"_s);
    m_btnOK->setEnabled(false);
    m_btnCancel = new QPushButton(u"中止(&A)"_s, this);
    m_btnCancel->setObjectName(u"btnCancel"_s);
    bottom->addWidget(m_chkErrorStop);
    bottom->addStretch(1);
    bottom->addWidget(m_btnOK);
    bottom->addWidget(m_btnCancel);
    layout->addLayout(bottom);

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmDDLExec::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmDDLExec::makeOneColoured()
{
    // A log is no script: words that look like SQL keep the text's colour.
    TqvMemoProp prop = m_txtLog->Prop();
    for (const int kind : {ccComment, ccStr, ccSymbol, ccInt, ccReserve})
        prop.View.Colors[std::size_t(kind)].Color = prop.Font.Color;
    prop.View.Brackets.clear();
    m_txtLog->AssignProp(prop);
}

QStringList TfrmDDLExec::LogLines() const
{
    return MemoLines(*m_txtLog);
}

void TfrmDDLExec::appendLine(const QString& line, bool pumpEvents)
{
    m_txtLog->setReadOnly(false);
    m_txtLog->append(m_logEmpty ? line : u"\r\n"_s + line);
    m_txtLog->setReadOnly(true);
    m_logEmpty = false;
    m_txtLog->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The log grows on screen, and a click on the abort button gets through.
    if (pumpEvents)
        processPendingEvents();
}

void TfrmDDLExec::appendLines(const QStringList& lines)
{
    // A server's message may quote the statement: masked like the batch itself.
    const QStringList shown = m_secrets.isEmpty() ? lines : MaskSecrets(lines, m_secrets).lines;
    for (const QString& line : shown)
        appendLine(line);
}

void TfrmDDLExec::logServerMessage(const DbMessage& message)
{
    // A "use" line's and the session's language notices say nothing about the batch.
    if (message.native == kChangedDatabase || message.native == kChangedLanguage)
        return;
    // The batch is still running on the connection: the log grows on screen, but no other
    // event may run a statement of its own now.
    const QStringList lines = message.text.split(u'\n');
    const QStringList shown = m_secrets.isEmpty() ? lines : MaskSecrets(lines, m_secrets).lines;
    for (const QString& line : shown)
        appendLine(line, false);
    m_txtLog->repaint();
}

void TfrmDDLExec::logFailure(const QString& message)
{
    ++m_errorCount;
    appendLine(u"《エラー》"_s);
    appendLines(message.split(u'\n'));
    appendLine(QString());
}

bool TfrmDDLExec::runBatch(const SqlBatch& batch)
{
    ::Connection* connection = FOwner.dmSQLServer() ? &FOwner.dmSQLServer()->Connection() : nullptr;
    StoppedBatch stop;
    stop.text = BatchText(FSQL, batch);
    stop.openBefore = connection && connection->transactionOpen();
    stop.xactAbortBefore = connection && connection->xactAbortNamed();
    const quint64 endsBefore = connection ? connection->endsFound() : 0;
    try {
        const DbMessageCallback onMessage = [this](const DbMessage& m) { logServerMessage(m); };
        for (int run = 0; run < batch.count; ++run)
            FOwner.ExecuteSQL(stop.text, onMessage);
    } catch (const DbError& e) {
        // A batch stopped at Esc may have been finished by the server before it took the
        // stop: the log says so, whether its work may have been rolled back since, and what
        // the connection's transaction now holds.
        QString message = connection ? SessionFailureText(*connection, e) : e.message();
        if (e.stopped()) {
            message = StopAskedText();
            const QString held = connection ? connection->heldTransactionText() : QString();
            if (!held.isEmpty())
                stop.after = connection->lastServerTransaction();
            stop.endFound = connection && connection->endsFound() != endsBefore;
            if (const StoppedWorkRisk risk = StoppedWorkRiskOf(stop); risk != StoppedWorkRisk::None)
                message += u"\n"_s + StoppedWorkRiskText(risk);
            if (!held.isEmpty())
                message += u"\n"_s + held;
        }
        logFailure(message);
        return false;
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        // A statement the session could not run at all (the demo's session meets one it does
        // not know) fails the batch as a server's error would: told here, never left to end
        // the road elsewhere while this window waits as if still running.
        logFailure(QString::fromUtf8(e.what()));
        return false;
    }
    appendLine(u"《正常終了》"_s);
    appendLine(QString());
    return true;
}

void TfrmDDLExec::RunScript()
{
    m_btnOK->setEnabled(false);
    // Any other exception (a lost connection) leaves a window that can still be closed.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);
    while (m_next < m_batches.size() && !m_endProc) {
        const SqlBatch& batch = m_batches[m_next++];
        appendLines(FSQL.mid(batch.firstLine, batch.lastLine - batch.firstLine + 1));
        if (m_endProc)
            break;   // aborted while the batch was shown: it does not run
        const bool failed = !runBatch(batch);
        if (failed && m_allOrNothing && !m_endProc)
            undoRun();
        if (failed && m_chkErrorStop->isChecked() && !m_endProc) {
            m_btnOK->setEnabled(true);
            m_btnOK->setFocus();
            throw SilentAbort();
        }
    }
    if (m_endProc) {
        m_running = false;
        if (m_allOrNothing && m_runTransaction) {
            try {
                undoRun();
            } catch (const SilentAbort&) {
            }
        }
        close();
        throw SilentAbort();
    }
    finishRun();
}

void TfrmDDLExec::beginRunTransaction()
{
    try {
        FOwner.dmSQLServer()->Connection().startTransaction();
    } catch (const DbError& e) {
        ++m_errorCount;
        appendLine(u"《エラー》"_s);
        appendLines(e.message().split(u'\n'));
        m_endProc = true;
        m_btnCancel->setText(u"終了(&X)"_s);
        throw SilentAbort();
    }
    m_runTransaction = true;
}

void TfrmDDLExec::undoRun()
{
    bool wholeTransaction = false;
    if (m_runTransaction) {
        m_runTransaction = false;
        try {
            wholeTransaction = RollbackFailedRun(FOwner.dmSQLServer()->Connection());
        } catch (const DbError& e) {
            appendLines(e.message().split(u'\n'));
        }
    }
    if (wholeTransaction)
        appendLine(u"実行前から開いていたトランザクションの変更も、すべて取り消されました。"_s);
    appendLine(u"エラーが発生したため、すべての変更を取り消しました。"_s);
    // Nothing of the run is left to continue.
    m_btnOK->setEnabled(false);
    m_endProc = true;
    m_btnCancel->setText(u"終了(&X)"_s);
    m_btnCancel->setFocus();
    throw SilentAbort();
}

void TfrmDDLExec::finishRun()
{
    appendLine(u"スクリプト実行が完了しました。"_s);
    appendLine(u"エラー: %1 件"_s.arg(m_errorCount));
    m_btnCancel->setText(u"終了(&X)"_s);
    m_btnCancel->setFocus();
    m_endProc = true;
    m_running = false;
    if (m_closeWhenIdle || (m_errorCount == 0 && Option.CloseDDL))
        close();
}

void TfrmDDLExec::btnOKClick()
{
    try {
        RunScript();
    } catch (const SilentAbort&) {
        // Stopped again at an error, or aborted: the log says which.
    }
}

void TfrmDDLExec::closeEvent(QCloseEvent* event)
{
    if (m_released) {
        event->accept();
        return;
    }
    if (!m_endProc) {
        if (MsgBox(u"処理を中断しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            event->ignore();
            return;
        }
        m_endProc = true;
    }
    if (m_running) {
        // The running batch loop is on the stack below this event: it ends the run and
        // closes the window before the next batch starts.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    event->accept();
    release();
    QTimer::singleShot(0, this, [this] { delete this; });
}

void TfrmDDLExec::release()
{
    if (m_released)
        return;
    m_released = true;
    if (m_main) {
        m_main->unsetCursor();
        m_main->setEnabled(true);
    }
    SaveFormBounds(*this, kLogBoundsKey);
    emit Closed();
}

TfrmDDLExec* TfrmDDLExec::Current()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* log = qobject_cast<TfrmDDLExec*>(w);
        if (log && !log->m_released)
            return log;
    }
    return nullptr;
}

void TfrmDDLExec::WaitProc()
{
    while (TfrmDDLExec* log = Current()) {
        QEventLoop loop;
        connect(log, &TfrmDDLExec::Closed, &loop, &QEventLoop::quit);
        connect(log, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TfrmDDLExec::ShowWindow(TfrmObject& AOwner, const QStringList& ASQL, bool AllOrNothing,
                             const QStringList& Secrets)
{
    auto* log = new TfrmDDLExec(AOwner, ASQL);
    log->m_allOrNothing = AllOrNothing;
    log->m_secrets = Secrets;
    if (!LoadFormBounds(*log, kLogBoundsKey))
        CentreWindowOn(*log, &AOwner.mainForm());
    log->show();
    bool stopped = false;
    try {
        if (AllOrNothing)
            log->beginRunTransaction();
        log->RunScript();
    } catch (const SilentAbort&) {
        stopped = true;
    }
    ::Connection& connection = AOwner.dmSQLServer()->Connection();
    // A window that closed itself after the run goes with the next event loop (a question).
    const QPointer<TfrmDDLExec> shown(log);
    bool committed = true;
    if (!stopped) {
        try {
            // The run's own unit first (a savepoint is only forgotten), then AutoTran's
            // transaction; levels the user began inside that one are committed only when the
            // user agrees, and a transaction the user began alone is theirs to end.
            if (AllOrNothing)
                connection.commit();
            if (connection.ownsTransaction())
                (void)commitOpenTransaction(connection);
            if (connection.serverTransaction().count > 0 && shown)
                shown->appendLine(u"開いているトランザクションの中で実行したため、変更はまだコミットされていません。"_s,
                                  false);
        } catch (const DbError& e) {
            // The caller must not treat the change as made: no after-image, no reload.
            committed = false;
            MsgBox(u"スクリプトの実行結果をコミットできませんでした。\n%1"_s.arg(e.message()), MB_ICONERROR);
        }
    }
    restartAutoTransaction(connection);
    if (stopped || !committed)
        throw SilentAbort();
}
