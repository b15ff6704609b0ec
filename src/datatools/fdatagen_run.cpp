// The generator's runs on the owner's connection: the statement prepared once, its parameter
// arrays filled and executed per batch by fdatagen_run_model's loops, the log in txtLog, Esc
// through the cancel poll, the error question with its ignore box.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_run_model.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbkeybind.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

const QString kWhereError = u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"_s;

// Joins the loops of the run model to this window, the connection and the prepared statement. It
// owns nothing it is given, so plan, random source, parents and keys must outlive it; the run
// methods ensure this by declaring them earlier on the stack.
class WindowRunIO final : public IDataGenRunIO {
public:
    WindowRunIO(TfrmDataGenerate& w, Connection& db, Query& exec, const DataGenParamPlan& plan,
                IDataGenRandom& random)
        : m_w(w), m_db(db), m_exec(exec), m_plan(plan), m_random(random)
    {
        // Started here, so the times in the log leave out the reading of parents or keys and the
        // preparation of the statement.
        m_timer.start();
    }
    void setParents(const DataGenParentRows* parents) { m_parents = parents; }
    void setKeys(const DataGenKeyRows* keys) { m_keys = keys; }

    // row is the loop's counter and index the slot of the parameter arrays. The parent's columns
    // and row are passed as null unless setParents and setParentRow came first.
    void fill(qint64 row, int index) override
    {
        m_w.SetParamValues(row, index, m_plan, m_exec.params(), m_random, m_parents ? &m_parents->columns : nullptr,
                           m_parentRow);
    }
    void execute(int rows) override { m_exec.execute(rows); }
    // After a failed execution, tells how many of its rows went in all the same: with three rows
    // of which the second failed, the result is 2. Rows without a reported status count as not
    // applied.
    qint64 appliedRows(int rows) const override
    {
        qint64 n = 0;
        const auto& status = m_exec.rowStatus();
        for (int i = 0; i < rows && i < int(status.size()); ++i)
            n += status[size_t(i)] == ParamRowStatus::Success || status[size_t(i)] == ParamRowStatus::SuccessWithInfo;
        return n;
    }
    qint64 affectedRows() const override { return m_exec.rowsAffected(); }
    // Keeps a pointer into the parent list, so setParents comes first and the list must not change
    // during the run.
    void setParentRow(int parent) override { m_parentRow = &m_parents->rows[size_t(parent)]; }
    void setKeyRow(int key) override
    {
        const std::vector<QVariant>& values = m_keys->values[size_t(key)];
        // The key parameters stand behind those of the plan, as the WHERE follows the SET in the
        // statement: with three planned parameters the first key column is params()[3]. An update
        // executes one row at a time, so slot 0 is enough.
        for (size_t k = 0; k < values.size(); ++k)
            m_exec.params()[int(m_plan.size() + k)].setValueAt(0, values[k]);
    }
    QString keyText(int key) const override { return m_keys->texts[size_t(key)]; }
    void commit() override
    {
        m_db.commit();
        // The next batch needs an open transaction too, or a later rollback could not take it
        // back.
        m_db.startTransaction();
    }
    void rollback() override
    {
        if (m_db.inTransaction())
            m_db.rollback();
    }
    void log(const QString& line) override { m_w.AppendLog(line); }
    // The loop keeps ignore for the whole run and passes it in again; once it is set, the loop no
    // longer asks.
    bool askContinue(const QString& text, bool& ignore) override
    {
        return MsgDlgCheck(text, MB_YESNO | MB_ICONEXCLAMATION, {{u"以降のエラーを無視する"_s, ignore}}) == IDYES;
    }
    bool cancelled() override { return pollCancel(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    TfrmDataGenerate& m_w;
    Connection& m_db;
    Query& m_exec;
    const DataGenParamPlan& m_plan;
    IDataGenRandom& m_random;
    QElapsedTimer m_timer;
    const DataGenParentRows* m_parents = nullptr;
    // Points into m_parents->rows; null until the first setParentRow.
    const QStringList* m_parentRow = nullptr;
    const DataGenKeyRows* m_keys = nullptr;
};

} // namespace

// What every run does first and last: the log, the status line, the link queries given back
// and the transaction ended on every end. A run that ends normally has committed; one that
// stopped early (a key query the server refused) or failed leaves the run's unit open, which
// is rolled back here (its own level only: what the batches committed stays), so the
// session holds no open transaction nor the locks of rows no batch committed.
class TfrmDataGenerate::RunScope {
public:
    RunScope(TfrmDataGenerate& w, Connection& db) : m_w(w), m_db(db)
    {
        w.ClearLog();
        w.AppendLog(u"SQL 文の生成中..."_s);
    }
    // The run methods declare the scope ahead of the query and the io, so it is destroyed after
    // them and the rollback comes when the statement is gone. No DbError may leave here: an
    // exception out of a destructor ends the program.
    ~RunScope()
    {
        m_w.FOwner.mainForm().SetDefMessage();
        m_w.CloseLinkQueries();
        try {
            if (m_db.inTransaction())
                m_db.rollback();
        } catch (const DbError&) {
            // A session the server dropped has no transaction left to end; the failure that
            // stopped the run is what the user is told.
        }
    }
    // A copy would close the link queries and end the transaction a second time.
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    TfrmDataGenerate& m_w;
    Connection& m_db;
};

void TfrmDataGenerate::ClearLog()
{
    txtLog->setReadOnly(false);
    txtLog->setText(QString());
    txtLog->setReadOnly(true);
    // A flag instead of a look at the text, because an empty first line leaves the text empty and
    // the next line would then lose its break.
    m_logEmpty = true;
}

void TfrmDataGenerate::AppendLog(const QString& line)
{
    txtLog->setReadOnly(false);
    // The break goes before a line, not after it, so the log has no trailing break and LogLines
    // gives back one entry per logged line.
    txtLog->append(m_logEmpty ? line : u"\r\n"_s + line);
    txtLog->setReadOnly(true);
    m_logEmpty = false;
    txtLog->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

// An empty log yields one empty string, not an empty list.
QStringList TfrmDataGenerate::LogLines() const
{
    return txtLog->text().split(u"\r\n"_s);
}

// Makes the chosen database current before the statement is built and prepared. Parameter creation
// is off so that a colon in the name is not taken for a marker.
void TfrmDataGenerate::runUseLine()
{
    Query q(&FOwner.dmSQLServer()->Connection());
    q.setParamCreation(false);
    q.setSQL(FOwner.Use(cmbDatabase->currentText()));
    q.execSQL();
}

// The SQL goes in first, since the parameters come from its markers. arraySize must be the batch
// size the loop works with, as fill() writes to the slots from 0 to that size less one.
void TfrmDataGenerate::prepareStatement(Query& exec, const QString& sql, const DataGenParamPlan& plan, int arraySize)
{
    exec.setQueryId(u"datagen.exec"_s);
    exec.setSQL(sql);
    // a statement without parameters inserts one row per execution
    exec.params().setArraySize(plan.empty() ? 1 : arraySize);
    DataGenPrepareParams(plan, exec.params());
}

// If m_seed is set it supplies the seed, so the same seed can be given to a run again; otherwise
// each run draws a new one.
quint64 TfrmDataGenerate::nextSeed()
{
    return m_seed ? m_seed() : QRandomGenerator::global()->generate64();
}

void TfrmDataGenerate::ExecNormal()
{
    const WaitCursor wait;
    Connection& db = FOwner.dmSQLServer()->Connection();
    const RunScope scope(*this, db);
    runUseLine();
    const QString sql = GetInsertSQL();
    OpenLinkQueries();
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), false, m_keys.FPrimary);
    Query exec(&db);
    // The loop works out its batch from the same option: 500 gives arrays of 500 rows, 0 gives
    // single rows with one commit at the end. A statement without parameters is also run row by
    // row and committed once.
    const int batch = plan.empty() ? 1 : DataGenBatchSize(Option.DataGenCommit);
    prepareStatement(exec, sql, plan, batch);
    FOwner.mainForm().SetLoopMessage(0, 0);
    // The loops commit and roll back but do not open the first transaction, so it must be open
    // before they start.
    if (!db.inTransaction())
        db.startTransaction();
    DataGenRandom random(nextSeed());
    WindowRunIO io(*this, db, exec, plan, random);
    const CancelScope cancel;
    (void)DataGenRunNormal(io, txtCount->ValueInt(), plan.empty() ? 0 : Option.DataGenCommit);
    endTransaction(db);
}

void TfrmDataGenerate::ExecMaster()
{
    const WaitCursor wait;
    Connection& db = FOwner.dmSQLServer()->Connection();
    const RunScope scope(*this, db);
    // No runUseLine here: ReadParentRows sends the Use text ahead of its own SELECT.
    OpenLinkQueries();
    const QString sql = GetInsertSQL();
    // The list is complete and its query gone before the first insert, so no open result stands in
    // the way on the shared connection.
    const DataGenParentRows parents = ReadParentRows(db);
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), false, m_keys.FPrimary);
    Query exec(&db);
    prepareStatement(exec, sql, plan, DataGenBatchSize(Option.DataGenCommit));
    FOwner.mainForm().SetLoopMessage(0, 0);
    if (!db.inTransaction())
        db.startTransaction();
    DataGenRandom random(nextSeed());
    WindowRunIO io(*this, db, exec, plan, random);
    io.setParents(&parents);
    const CancelScope cancel;
    (void)DataGenRunMaster(io, int(parents.rows.size()), txtCountFrom->ValueInt(), txtCountTo->ValueInt(),
                           plan.empty() ? 0 : Option.DataGenCommit, random);
    endTransaction(db);
}

// Reads the keys of the rows to change, then updates them one at a time, so that a key that
// matches no row can be told apart and logged.
void TfrmDataGenerate::ExecUpdate()
{
    const WaitCursor wait;
    Connection& db = FOwner.dmSQLServer()->Connection();
    const RunScope scope(*this, db);
    runUseLine();
    QStringList keyNames;
    // The order of FPrimary fixes the order of the selected columns, of the :K markers and of the
    // key parameters, so all three must keep following this one list.
    for (const QString& k : m_keys.FPrimary)
        keyNames << BracketRawName(k);
    QString keySql = u"SELECT "_s + keyNames.join(u","_s) + u" FROM "_s + BracketRawName(cmbSchema->currentText()) + u'.'
                     + BracketRawName(txtName->text());
    // Trimmed for the test only: a blank condition selects the whole table, anything else goes in
    // as typed.
    const QString where = TrimBlank(txtWhere->text());
    if (!where.isEmpty())
        keySql += u"\r\nWHERE "_s + txtWhere->text();
    const QString setSql = GetUpdateSQL();
    OpenLinkQueries();
    DataGenKeyRows keys;
    try {
        keys = readKeyRows(db, keySql);
    } catch (const DbError& e) {
        // Split at the line feed; trimmed() takes off a carriage return left before it.
        for (const QString& line : e.message().split(u'\n'))
            AppendLog(line.trimmed());
        MsgBox(kWhereError, MB_ICONERROR);
        return;
    }
    const DataGenParamPlan plan = DataGenPlanParams(m_columns, ListRows(), true, m_keys.FPrimary);
    Query exec(&db);
    exec.setQueryId(u"datagen.exec"_s);
    exec.setSQL(setSql + u"\r\nWHERE "_s + keyCondition(keys, db.session().transactSql()));
    exec.params().setArraySize(1);
    DataGenPrepareParams(plan, exec.params());
    FOwner.mainForm().SetLoopMessage(0, 0);
    if (!db.inTransaction())
        db.startTransaction();
    DataGenRandom random(nextSeed());
    WindowRunIO io(*this, db, exec, plan, random);
    io.setKeys(&keys);
    const CancelScope cancel;
    (void)DataGenRunUpdate(io, int(keys.values.size()), Option.DataGenCommit);
    endTransaction(db);
}

// Collects the columns that take their value from the parent. One parent column may serve several
// of them and then stands here more than once; the reader keeps it once.
DataGenParentRows TfrmDataGenerate::ReadParentRows(Connection& db)
{
    QStringList taken;
    for (const TColParams& c : m_columns)
        if (c.SetType == stMaster)
            taken << c.LinkColumn;
    return DataGenReadParentRows(db,
                                 FOwner.Use(cmbDatabase->currentText()) + u"SELECT * FROM "_s
                                     + BracketRawName(cmbMasterDatabase->currentText()) + u'.'
                                     + BracketRawName(cmbMasterSchema->currentText()) + u'.'
                                     + BracketRawName(cmbMasterTable->currentText()),
                                 taken);
}

// Holds each key twice: as values to bind, and as a text such as A=1, B=2 that the log shows when
// the update finds no row.
DataGenKeyRows TfrmDataGenerate::readKeyRows(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setQueryId(u"datagen.keys"_s);
    q.setSQL(sql);
    q.open();
    const bool tsql = db.session().transactSql();
    DataGenKeyRows keys;
    keys.columns = m_keys.FPrimary;
    // keyCondition looks these names up by position, to decide on the cast and to write its target
    // type.
    for (int f = 0; f < q.fieldCount(); ++f)
        keys.typeNames << q.field(f).def().typeName.toLower();
    for (int r = 0; r < q.loadedCount(); ++r) {
        std::vector<QVariant> values;
        QStringList shown;
        for (int f = 0; f < q.fieldCount(); ++f) {
            const QString text = q.cellText(r, f).toString();
            values.push_back(KeyBindValue(q.field(f).dataType(), text, q.cellIsNull(r, f), tsql));
            shown << keys.columns.value(f) + u'=' + text;
        }
        keys.values.push_back(std::move(values));
        keys.texts.push_back(shown.join(u", "_s));
    }
    return keys;
}

// For key columns A and B, of which only B needs the cast and has the type datetime, the result is
// A = :K1 AND B = CAST(:K2 AS datetime), with the names passed through BracketRawName.
QString TfrmDataGenerate::keyCondition(const DataGenKeyRows& keys, bool tsql) const
{
    QStringList terms;
    for (qsizetype k = 0; k < keys.columns.size(); ++k) {
        const QString marker = u":K"_s + QString::number(k + 1);
        // a typed date-time is widened to datetime2 by the server: cast it down to the column's steps
        const QString type = keys.typeNames.value(k);
        terms << BracketRawName(keys.columns[k]) + u" = "_s
                     + (tsql && KeyCastsToColumnType(type) ? u"CAST("_s + marker + u" AS "_s + type + u')' : marker);
    }
    return terms.join(u" AND "_s);
}

// Reached only when a loop has returned; an exception skips it and leaves the rollback to
// RunScope. After a cancel the io has rolled back already, hence the test.
void TfrmDataGenerate::endTransaction(Connection& db)
{
    // the run's last commit opened the next transaction for nothing: close it
    if (db.inTransaction())
        db.commit();
}
