#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvstatusline.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbsortorder.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

constexpr TDBGridOptions kEditOptions{dgEditing, dgAlwaysShowEditor};
// How often the record count of a running fetch is shown.
constexpr qint64 kProgressIntervalMs = 250;

// The status line while rows arrive and after Esc ended the fetch.
QString fetchStoppedText(int records)
{
    return QString::number(records) + u"件を読み込んだところで中断しました。"_s;
}

} // namespace

void TfraData::Prepare()
{
    const WaitCursor wait;
    qryData.close();
    qryData.setSQL(sortsOnServer() ? SortedSQL(FSQL, FSort, FDesc) : FSQL);
    const bool readOnly = !btnUpdate->isChecked();
    qryData.setReadOnly(readOnly);
    applyReadOnly(readOnly);
}

void TfraData::ShowHeldResult(std::vector<FieldDef> fields, RowStore rows)
{
    qryData.close();
    FSQL.clear();
    FSort.clear();
    FDesc = false;
    m_held = true;
    restoreRefusedToggle();
    const bool readOnly = !btnUpdate->isChecked();
    qryData.setReadOnly(readOnly);
    applyReadOnly(readOnly);
    try {
        qryData.openWithRows(std::move(fields), std::move(rows));
        // Once open, the result is asked where its columns come from, as a fetched one is.
        qryData.setReadOnly(readOnly);
    } catch (...) {
        qryDataAfterOpenClose();
        throw;
    }
    qryDataAfterOpenClose();
}

void TfraData::applyReadOnly(bool readOnly)
{
    SetGridReadOnly(grdData1, readOnly);
    grid2ReadOnly(readOnly);
}

void TfraData::SetGridReadOnly(TqvDBGridV* grid, bool readOnly)
{
    if (readOnly) {
        grid->SetOptions(grid->Options() & ~kEditOptions);
        grid->SetEditorMode(false);
    } else {
        grid->SetOptions(grid->Options() | kEditOptions);
    }
}

void TfraData::Open()
{
    // A read already under way (whatever event loop runs inside it) shows the rows the server
    // holds; a second one would pull them from under it.
    if (m_reading)
        return;
    const QScopedValueRollback reading(m_reading, true);
    const StepScope step;
    // What this read fetches is what a re-read that waited would have fetched.
    m_readAgainDue = false;
    try {
        openQuery();
        // Rows read anew under a sort the server cannot make come in the server's order; a
        // sort stopped with Esc leaves them so, and the result unsorted.
        if (!sortInProgram()) {
            FSort.clear();
            FDesc = false;
        }
    } catch (...) {
        qryDataAfterOpenClose();
        throw;
    }
    qryDataAfterOpenClose();
}

void TfraData::openQuery()
{
    const CancelScope busy;
    qryData.prepare();
    FormatOptions& fmt = qryData.formatOptions();
    fmt.strsEmpty2Null = false;
    fmt.strsTrim = true;
    fmt.maxBcdPrecision = 15;
    fmt.maxBcdScale = 4;
    fmt.currencyAsBcd = Option.CurrecyInNumericFormat;
    IStatusLine* status = StatusLine();
    // The status line paints the whole window at once (the loop does not return to the event
    // loop), grids full of new rows included: once per block that cost more than the fetch.
    QElapsedTimer shown;
    qryData.setFetchProgress([status, shown](int records) mutable {
        if (status && (!shown.isValid() || shown.elapsed() >= kProgressIntervalMs)) {
            status->SetLoopMessage(records, 0);
            shown.start();
        }
        return !pollCancel();
    });
    // The grid shows arriving rows at the pace of the count: laying it out and painting it for
    // every block would cost more than the fetch, and the user sees the same.
    qryData.setFetchNotifyInterval(int(kProgressIntervalMs));
    const auto noProgress = qScopeGuard([this] {
        qryData.setFetchProgress({});
        qryData.setFetchNotifyInterval(0);
    });
    // The hidden grid would lay itself out again for every block that arrives (its headers
    // measure every section): it takes the result whole once the fetch has ended.
    TqvDBGridV* hidden = FGridType ? static_cast<TqvDBGridV*>(grdData2) : grdData1;
    hidden->setDataSet(nullptr);
    const auto rebind = qScopeGuard([this, hidden] { hidden->setDataSet(&qryData); });
    try {
        qryData.open();
    } catch (...) {
        // The count of a fetch that failed is no longer true.
        if (status)
            status->SetDefMessage();
        throw;
    }
    if (status) {
        if (qryData.fetchCancelled())
            status->SetMessage(fetchStoppedText(qryData.recordCount()));
        else
            status->SetDefMessage();
    }
}

namespace {
TfraData::PostWatch& postWatch()
{
    static TfraData::PostWatch watch;
    return watch;
}
} // namespace

void TfraData::SetPostWatch(PostWatch watch)
{
    postWatch() = std::move(watch);
}

namespace {
TfraData::DeleteWatch& deleteWatch()
{
    static TfraData::DeleteWatch watch;
    return watch;
}
} // namespace

void TfraData::SetDeleteWatch(DeleteWatch watch)
{
    deleteWatch() = std::move(watch);
}

void TfraData::onDataSetEvent(DataSet::Event e, int row)
{
    if (e == DataSet::Event::BeforePost || e == DataSet::Event::Posted) {
        if (const PostWatch& watch = postWatch())
            watch(*this, e == DataSet::Event::Posted);
        return;
    }
    if (e == DataSet::Event::BeforeDelete || e == DataSet::Event::Deleted) {
        if (const DeleteWatch& watch = deleteWatch())
            watch(*this, e == DataSet::Event::Deleted);
        return;
    }
    // The re-read that waited for the edit runs once the edit is posted or dropped, after the
    // step that ended it: reading in the middle of it would pull the rows from under it.
    if (m_readAgainWaits && qryData.state() == DataSet::State::Browse
        && (e == DataSet::Event::StateChanged || e == DataSet::Event::RecordChanged
            || e == DataSet::Event::RecordInserted)) {
        m_readAgainWaits = false;
        // Not from inside the step that ended the edit, nor from a box or another read: once
        // the program waits for input.
        WhenIdle(this, [this] { readAgainAfterEdit(); });
    }
    // A write whose row could not be read back is told at once: the record shows what was
    // typed, and the user should know before trying to change it again.
    if (e == DataSet::Event::RecordChanged || e == DataSet::Event::RecordInserted) {
        if (const QString why = qryData.recordRefusal(row); !why.isEmpty())
            if (IStatusLine* status = StatusLine())
                status->SetMessage(why);
        return;
    }
    if (e == DataSet::Event::BeforeClose)
        qryDataBeforeClose();
    else if (e == DataSet::Event::Closed) {
        m_widthsApplied = false;
        m_readAgainWaits = false;
        qryDataAfterOpenClose();
    }
}

void TfraData::qryDataAfterOpenClose()
{
    const bool open = qryData.isOpen();
    // The fields the frame keeps from typing count before the result is judged writable.
    if (open)
        readOnlyFields();
    if (open && !qryData.readOnly() && !qryData.canModify()) {
        refuseUnwritable();
    } else if (!open || !qryData.readOnly()) {
        m_readOnlyNotice.clear();
        grdData1->SetReadOnlyReason(QString());
        grdData2->SetReadOnlyReason(QString());
    }
    for (QAction* a : {btnExcel, btnInsert, btnCopy, btnFirst, btnPrev, btnNext, btnLast, mnuSort,
                       mnugroup->menuAction(), mnuCopy})
        setEnabledIfHandled(a, open);
    // The aggregates ask the server over the frame's own statement: only one SELECT can stand
    // in their derived table (a result another run read has no statement at all).
    if (!statementReads())
        mnugroup->menuAction()->setEnabled(false);
    const bool editable = open && !qryData.readOnly();
    setEnabledIfHandled(btnIns, editable);
    setEnabledIfHandled(btnDel, editable);
    setEnabledIfHandled(mnuIns, btnIns->isEnabled());
    setEnabledIfHandled(mnuDel, btnDel->isEnabled());
    setEnabledIfHandled(mnuPaste, btnDel->isEnabled());
    if (!open)
        return;
    m_serverSorts.clear();
    for (int i = 0; i < qryData.fieldCount(); ++i) {
        const bool readAsText = m_host && !m_host->FieldTypeReadAsText(i).isEmpty();
        m_serverSorts.push_back(ServerSortsColumn(qryData.field(i).def()) && !readAsText);
        // A time typed into a time read as text is checked as a time (24:00:00 is none).
        if (readAsText) {
            qryData.field(i).setReadAsTextOf(ownDefinition(i));
            qryData.field(i).setColumnRead(m_host->FieldRead(i));
        }
    }
    // The styles before the widths: a column with a cell button is made wider for it.
    SetButtonStyles();
    // transactionOpen(): the user's own BEGIN TRAN is the transaction AutoTran asks for; a
    // savepoint of ours in it would make the user's COMMIT look like the server ending ours.
    if (Option.AutoTran && qryData.connection() && !qryData.connection()->transactionOpen())
        qryData.connection()->startTransaction();
    applyColumnWidths();
}

void TfraData::readOnlyFields()
{
    const bool blobs = !EditsBlobs(HostKind());
    const QStringList computed = m_host ? m_host->ComputedFields() : QStringList();
    for (int i = 0; i < qryData.fieldCount(); ++i) {
        Field& f = qryData.field(i);
        if ((blobs && f.dataType() == FieldType::Blob) || computed.contains(f.fieldName(), Qt::CaseInsensitive))
            f.setReadOnly(true);
    }
}

void TfraData::SetButtonStyles()
{
    if (!qryData.isOpen())
        return;
    TDBGridColumns& columns = grdData1->Columns();
    for (int i = 0; i < qryData.fieldCount() && i < columns.Count(); ++i)
        columns[i]->SetButtonStyle(EditButtonStyle(qryData.field(i).dataType()));
    grid2ButtonStyles();
}

TColumnButtonStyle TfraData::EditButtonStyle(FieldType t)
{
    const bool ellipsis = t == FieldType::String || t == FieldType::Memo || t == FieldType::WideString
                       || t == FieldType::WideMemo || t == FieldType::TimeStamp;
    return ellipsis ? TColumnButtonStyle::cbsEllipsis : TColumnButtonStyle::cbsNone;
}
