#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "controls/qvstatusline.h"
#include "core/qvsub_parser.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QMenu>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct SavedParam {
    FieldType type;
    QVariant value;
    ParamKind kind;
    int size;
};

} // namespace

void TfraData::grdData1TitleClick(TColumn* column)
{
    FTitleClicked = true;
    if (!qryData.isOpen() || !column)
        return;
    sortBy(grdData1->Columns().indexOf(column));
}

void TfraData::mnuSortClick()
{
    if (FGridType)
        grdData1TitleClick(SelectedColumn);
    else
        grdData2TitleClick(SelectedRow);
}

bool TfraData::statementReads() const
{
    return !m_held && IsSingleReadingSelect(FSQL);
}

bool TfraData::RereadsOnServer() const
{
    return statementReads() && !SortsOnClient(HostKind());
}

bool TfraData::sortsOnServer() const
{
    if (!RereadsOnServer() || !CanAppendOrderBy(FSQL))
        return false;
    // The server refuses to compare some types (text, xml, the spatial ones), and would order
    // a column the statement reads as text by that text: their order is the program's, over
    // the rows shown.
    const qsizetype field = FSort.toInt() - 1;
    return field < 0 || field >= qsizetype(m_serverSorts.size()) || m_serverSorts[size_t(field)];
}

FieldDef TfraData::ownDefinition(int field) const
{
    FieldDef def = qryData.field(field).def();
    QString defined = m_host ? m_host->FieldTypeReadAsText(field).toLower() : QString();
    if (defined.isEmpty())
        return def;
    // The cast to varchar tells no scale: the definition's "(n)" does, else the value's own
    // digits (typedDateTime).
    def.scale = -1;
    static const QRegularExpression scaled(u"^([a-z0-9_]+)\\((\\d+)\\)$"_s);
    if (const QRegularExpressionMatch m = scaled.match(defined); m.hasMatch()) {
        def.scale = m.captured(2).toInt();
        defined = m.captured(1);
    }
    def.typeName = defined;
    if (defined == u"time")
        def.type = FieldType::Time;
    else if (defined == u"date")
        def.type = FieldType::Date;
    else if (defined.contains(u"date"))
        def.type = FieldType::TimeStamp;   // datetime2, datetimeoffset, datetime, smalldatetime
    else if (defined == u"sql_variant")
        def.type = FieldType::Variant;
    return def;
}

bool TfraData::sortInProgram()
{
    if (FSort.isEmpty() || sortsOnServer() || !qryData.isOpen())
        return true;
    const int field = FSort.toInt() - 1;
    if (field < 0 || field >= qryData.fieldCount())
        return true;
    const FieldDef def = ownDefinition(field);
    // Nothing tells beforehand how long a sort takes (texts that share much cost what their
    // characters cost, not their count): the sort looks at the clock as it goes, and once it
    // has run for about a second it says so and stops at Esc.
    const WaitCursor wait;
    IStatusLine* status = StatusLine();
    std::optional<CancelScope> busy;
    QElapsedTimer clock;
    clock.start();
    const std::function<bool()> esc = m_sortCancelled ? m_sortCancelled : std::function<bool()>(pollCancel);
    const auto cancelled = [&] {
        if (!busy) {
            if (clock.elapsed() < m_sortNoticeAfter.count())
                return false;
            busy.emplace();
            if (status)
                status->SetMessage(u"並び替えています。[ESC]キーを押すと処理を中断します。"_s);
            processPendingEvents();
        }
        return esc();
    };
    bool sorted = false;
    try {
        sorted = qryData.sortRecords(field, def, FDesc, cancelled);
    } catch (...) {
        if (busy && status)
            status->SetDefMessage();
        throw;
    }
    if (busy && status) {
        if (sorted)
            status->SetDefMessage();
        else
            status->SetMessage(u"並び替えを中断しました。"_s);
    }
    return sorted;
}

void TfraData::reopen()
{
    // The windows of a connection share its session: the statement reads where it was run
    // first, whichever database another window has moved the session to since.
    if (qryData.sessionMoved()) {
        Query use(qryData.connection());
        use.setSQL(Use(qryData.resultDatabase(), true));
        use.execSQL();
    }
    keepParamsAcross([this] { Prepare(); });
    Open();
}

void TfraData::rereadKeepingRows(const QString& sort, bool desc, bool editing)
{
    if (m_reading)
        return;
    if (!qryData.isOpen()) {
        reopen();
        return;
    }
    const int record = qryData.recNo();
    std::vector<FieldDef> fields;
    fields.reserve(size_t(qryData.fieldCount()));
    for (int i = 0; i < qryData.fieldCount(); ++i)
        fields.push_back(qryData.field(i).def());
    const std::vector<QString> marks = qryData.recordRefusals();
    RowStore rows = qryData.takeRows();
    try {
        reopen();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        FSort = sort;
        FDesc = desc;
        btnUpdate->setChecked(editing);
        try {
            keepParamsAcross([this] { Prepare(); });
            qryData.openWithOwnRows(std::move(fields), std::move(rows));
            qryData.setRecordRefusals(marks);
            if (record > 0)
                qryData.setRecNo(record);
        } catch (const std::exception&) {
            // Putting back rows that were fetched already sends nothing but an editable
            // result's description; should even that fail, the grid stays as empty as after
            // any failed open, and the user reads the failure of the re-read, which is the
            // one to tell.
        }
        qryDataAfterOpenClose();
        std::rethrow_exception(failure);
    }
}

bool TfraData::ReadAgain()
{
    if (!m_readAgainDue || !qryData.isOpen() || !RereadsOnServer() || m_reading)
        return false;
    if (qryData.state() == DataSet::State::Edit || qryData.state() == DataSet::State::Insert) {
        // What is being typed is the user's to write or drop; the rows read anew would take
        // the typed text with them.
        m_readAgainWaits = true;
        return false;
    }
    m_readAgainWaits = false;
    const Place place = currentPlace();
    rereadKeepingRows(FSort, FDesc, btnUpdate->isChecked());
    returnTo(place);
    return true;
}

void TfraData::readAgainAfterEdit()
{
    // A read since the edit ended showed the server's rows already.
    if (!m_readAgainDue)
        return;
    // Another edit begun since waits its turn as the first did.
    if (qryData.state() != DataSet::State::Browse) {
        m_readAgainWaits = qryData.isOpen();
        return;
    }
    try {
        ReadAgain();
    } catch (const std::exception& e) {
        MsgBox(ReadAgainFailedText({TqvDBGridV::errorText(e)}), MB_ICONWARNING);
    }
}

QString TfraData::ReadAgainFailedText(const QStringList& failures)
{
    return u"トランザクションの終了後に結果を読み直せませんでした。"
           "表示中の行にはサーバーにないものが含まれている可能性があります。\n"_s
        + failures.join(u'\n');
}

QString TfraData::rowKey(int row, const std::vector<int>& fields) const
{
    // Length-prefixed, so that no text of one field can pass for a boundary; NULL is not "".
    QString key;
    for (int c : fields) {
        if (qryData.cellIsNull(row, c)) {
            key += u'-';
            continue;
        }
        const QStringView text = qryData.cellText(row, c);
        key += QString::number(text.size());
        key += u':';
        key += text;
    }
    return key;
}

TfraData::Place TfraData::currentPlace()
{
    Place place;
    place.record = qryData.currentRow();
    place.column = visibleDataGrid()->SelectedIndex();
    try {
        place.keyFields = qryData.keyFields();
    } catch (const DbError&) {
        // The key could not be asked for: the record is found again by its position, as in a
        // result without one.
    }
    if (!place.keyFields.empty()) {
        place.keys.reserve(size_t(qryData.loadedCount()));
        for (int r = 0; r < qryData.loadedCount(); ++r)
            place.keys.push_back(rowKey(r, place.keyFields));
    }
    return place;
}

void TfraData::returnTo(const Place& place)
{
    if (!qryData.isOpen() || qryData.isEmpty() || place.record < 0)
        return;
    int row = -1;
    const bool keyed = !place.keys.empty()
        && std::ranges::all_of(place.keyFields, [this](int c) { return c < qryData.fieldCount(); });
    if (keyed) {
        QHash<QString, int> shownAt;
        for (int i = int(place.keys.size()) - 1; i >= 0; --i)
            shownAt.insert(place.keys[size_t(i)], i);
        // Without a sort the server's order is no order at all: the rows stay where the user
        // saw them, and rows new to the result follow in the server's order.
        if (FSort.isEmpty()) {
            std::vector<int> rank(size_t(qryData.loadedCount()));
            for (int r = 0; r < qryData.loadedCount(); ++r)
                rank[size_t(r)] = shownAt.value(rowKey(r, place.keyFields), std::numeric_limits<int>::max());
            qryData.arrangeRecords(rank);
        }
        const QString current = place.keys[size_t(place.record)];
        for (int r = 0; r < qryData.loadedCount() && row < 0; ++r)
            if (rowKey(r, place.keyFields) == current)
                row = r;
    }
    if (row < 0)
        row = std::min(place.record, qryData.loadedCount() - 1);
    qryData.setRecNo(row + 1);
    if (place.column >= 0)
        visibleDataGrid()->SetSelectedIndex(place.column);
}

void TfraData::sortBy(int index)
{
    const StepScope step;
    // A sort may run the statement again: an edit still pending is posted first, or the sort
    // does not happen.
    if (!PostPendingEdit())
        return;
    const QString sort = FSort;
    const bool desc = FDesc;
    const QString n = QString::number(index + 1);
    if (FSort != n) {
        FSort = n;
        FDesc = false;
    } else {
        FDesc = !FDesc;
    }
    try {
        // A statement that cannot take an ORDER BY at its end (one of its own, an OPTION, a
        // FOR XML), one whose TOP would pick other rows under it, a column the server cannot
        // compare and one the statement reads as text are sorted here, as a result that is
        // not read again is.
        if (!sortsOnServer()) {
            // Stopped with Esc: the rows stand as they were, and so does the sort they show.
            if (!sortInProgram()) {
                FSort = sort;
                FDesc = desc;
            }
        } else {
            rereadKeepingRows(sort, desc, btnUpdate->isChecked());
        }
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
}

// Preparing sets the text again, which makes the parameters anew: their types, values,
// kinds and sizes come back by position.
void TfraData::keepParamsAcross(const std::function<void()>& prepare)
{
    std::vector<SavedParam> saved;
    for (const Param& p : qryData.params())
        saved.push_back({p.dataType(), p.value(), p.kind(), p.size()});
    prepare();
    Params& params = qryData.params();
    for (int i = 0; i < params.count() && i < int(saved.size()); ++i) {
        const SavedParam& s = saved[size_t(i)];
        params[i].setDataType(s.type);
        params[i].setValue(s.value);
        params[i].setKind(s.kind);
        params[i].setSize(s.size);
    }
}

void TfraData::clearVisibleSelection()
{
    if (FGridType)
        grdData1->SelectedRows().Clear();
    else
        grid2ClearSelection();
}

void TfraData::moveTo(const std::function<void()>& step)
{
    if (!qryData.isOpen())
        return;
    clearVisibleSelection();
    step();
}

void TfraData::btnFirstClick()
{
    moveTo([this] { qryData.first(); });
}

void TfraData::btnPrevClick()
{
    moveTo([this] { qryData.prior(); });
}

void TfraData::btnNextClick()
{
    moveTo([this] { qryData.next(); });
}

void TfraData::btnLastClick()
{
    moveTo([this] { qryData.last(); });
}

QMenu* TfraData::PopupMenuAt(QWidget* grid, QPoint pos) const
{
    // A host that hides btnUpdate shows a result without the frame's commands.
    if (!btnUpdate->isVisible())
        return nullptr;
    if (grid != grdData1)
        return grid2PopupAt(pos);
    const QHeaderView* indicator = grdData1->verticalHeader();
    const QHeaderView* titles = grdData1->horizontalHeader();
    if (indicator->isVisible() && pos.x() <= indicator->geometry().right())
        return popRecord;
    if (titles->isVisible() && pos.y() <= titles->geometry().bottom())
        return popColumn;
    return nullptr;
}

void TfraData::popColumnPopup(QWidget* grid, QPoint pos)
{
    if (grid != grdData1) {
        grid2RememberRow(pos);
        return;
    }
    TDBGridColumns& columns = grdData1->Columns();
    const QHeaderView* titles = grdData1->horizontalHeader();
    const int dataCol = titles->logicalIndexAt(pos.x() - titles->geometry().x());
    if (dataCol >= 0 && dataCol < columns.Count())
        SelectedColumn = columns[dataCol];
    else
        SelectedColumn = columns.Count() > 0 ? columns[0] : nullptr;
}
