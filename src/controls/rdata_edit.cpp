// The data frame's editing commands and column tools: the edit toggle, insert and delete,
// NULL from the keyboard, the text and date cell editors, record copy and paste, and the
// aggregates of one column.
#include "controls/rdata_edit.h"

#include "controls/fmemo.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvstatusline.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbunit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QChildEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

struct AggregateText {
    const char16_t* prefix;
    const char16_t* label;
};

AggregateText aggregateText(TAggregate kind)
{
    switch (kind) {
    case TAggregate::Count: return {u"select count(", u"]列の件数 = "};
    case TAggregate::Sum: return {u"select sum(", u"]列の合計 = "};
    case TAggregate::Average: return {u"select avg(", u"]列の平均 = "};
    case TAggregate::Max: return {u"select max(", u"]列の最大 = "};
    case TAggregate::Min: break;
    }
    return {u"select min(", u"]列の最小 = "};
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::WideString || t == FieldType::WideMemo;
}

bool isDateEditorType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::TimeStamp;
}

// The cell's text with its fraction of a second cut off and "-" read as "/".
QString dateEditorText(const Field& field)
{
    QString t = field.asString();
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0)
        t.truncate(dot);
    t.replace(u'-', u'/');
    return t;
}

// Runs a command's body; a failure is shown, a silent abort ends it quietly.
// True when the body ran to its end.
bool reported(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
    return false;
}

// The parts of a double click or a key that reach the frame from its grids' titles and from
// their cell editors, which the grids do not pass on as their own events.
class GridEditEvents final : public QObject {
public:
    explicit GridEditEvents(TfraData* frame) : QObject(frame), m_frame(frame) {}

    void watch(TqvDBGridV* grid, QHeaderView* titles)
    {
        // A header's mouse events arrive at its viewport.
        titles->viewport()->installEventFilter(this);
        m_titles << titles->viewport();
        // The cell editor is made when first shown, as a child of the viewport.
        grid->viewport()->installEventFilter(this);
        m_viewports << grid->viewport();
        if (QWidget* editor = grid->InplaceEditor())
            editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_titles.contains(watched))
            return titleEvent(watched, event);
        if (m_viewports.contains(watched)) {
            if (event->type() == QEvent::ChildAdded)
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            return false;
        }
        return editorEvent(watched, event);
    }

private:
    // A title's double click is one title click whose second press opens no editor: the
    // release that ends it would be a second title click, sorting again.
    bool titleEvent(QObject* watched, QEvent* event)
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            reported([this] { m_frame->grdData1DblClick(); });
            m_endingDoubleClick = watched;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_endingDoubleClick == watched) {
            m_endingDoubleClick = nullptr;
            return true;
        }
        return false;
    }

    bool editorEvent(QObject* watched, QEvent* event)
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* viewport = w->parentWidget();
        auto* grid = viewport ? qobject_cast<TqvDBGridV*>(viewport->parentWidget()) : nullptr;
        if (!grid)
            return false;
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            reported([this] { m_frame->grdData1DblClick(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        int key = e->key();
        reported([&] { m_frame->grdData1KeyDown(grid, key, e->modifiers()); });
        return key == 0;
    }

    TfraData* m_frame;
    QList<QObject*> m_titles;
    QList<QObject*> m_viewports;
    QObject* m_endingDoubleClick = nullptr;
};

} // namespace

// ---- texts ------------------------------------------------------------------------------

QString AggregateSQL(TAggregate kind, const QString& fieldName, const QString& sql)
{
    return QString::fromUtf16(aggregateText(kind).prefix) + BracketName(fieldName, true) + u") from ("_s
        + sql.trimmed() + u") as dummy"_s;
}

QString AggregateMessage(TAggregate kind, const QString& fieldName, const QString& value)
{
    return u'[' + fieldName + QString::fromUtf16(aggregateText(kind).label) + value;
}

QDateTime DateEditorStart(const Field& field, const QString& dateFormat, const QString& timeFormat)
{
    if (field.isNull())
        return {};
    const QVariant v = field.value();
    if (v.metaType().id() == QMetaType::QDateTime && v.toDateTime().isValid()) {
        QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        dt.setTime(QTime(t.hour(), t.minute(), t.second()));
        return dt;
    }
    if (v.metaType().id() == QMetaType::QDate && v.toDate().isValid())
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    // A value the field cannot type (a datetimeoffset keeps its zone in its text): its clock
    // time as written, in no zone of the machine's.
    const QString t = dateEditorText(field).trimmed();
    QDateTime dt = naiveDateTime(t, dateFormat + u' ' + timeFormat);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t, dateFormat), QTime(0, 0), Qt::UTC);
    return dt;
}

QString DateEditorValue(const Field& field, const QDateTime& picked)
{
    if (field.dataType() == FieldType::Date)
        return picked.date().toString(u"yyyy-MM-dd"_s);
    // What followed the seconds in the stored text stays as the server wrote it: the fraction
    // to the column's own digits (100 ns for datetime2) and a datetimeoffset's zone, without
    // which the server would read the value as UTC.
    QString tail;
    if (!field.isNull()) {
        const QString s = field.storedText();
        if (s.size() > 19 && s[4] == u'-' && s[10] == u' ' && s[13] == u':' && s[16] == u':'
            && (s[19] == u'.' || s[19] == u' '))
            tail = s.mid(19);
        else if (const QVariant v = field.value(); v.metaType().id() == QMetaType::QDateTime)
            if (const int ms = v.toDateTime().time().msec(); ms > 0)
                tail = u'.' + QString::number(ms).rightJustified(3, u'0');
    }
    // Four-digit years: the text is read back without a century window.
    return picked.toString(u"yyyy-MM-dd HH:mm:ss"_s) + tail;
}

// ---- the date editor --------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    // The editor's values carry no zone (naiveDateTime): in the machine's, a day its clocks
    // skip an hour of would move a picked time by that hour.
    setTimeSpec(Qt::UTC);
    setCalendarPopup(true);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void TDateTimePicker::SetBlank(bool on)
{
    if (m_blank == on)
        return;
    m_blank = on;
    lineEdit()->setText(textFromDateTime(dateTime()));
}

QString TDateTimePicker::textFromDateTime(const QDateTime& dateTime) const
{
    return m_blank ? QString() : QDateTimeEdit::textFromDateTime(dateTime);
}

void TDateTimePicker::DropDown()
{
    watchCalendar();
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    combo.frame = spin.frame;
    combo.subControls = QStyle::SC_All;
    const QPoint at = style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

void TDateTimePicker::SetRange(const QDateTime& first, const QDateTime& last)
{
    // Qt's date editor holds no year before 100: an earlier first day leaves it at its own.
    static const QDateTime kEditorFirst(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime from(first.date(), first.time(), Qt::UTC);
    const QDateTime to(last.date(), last.time(), Qt::UTC);
    setDateTimeRange(std::max(from, kEditorFirst), to);
}

int TDateTimePicker::FullWidth() const
{
    int text = 0;
    for (const QDateTime& at : {minimumDateTime(), maximumDateTime()})
        text = std::max(text, fontMetrics().horizontalAdvance(QDateTimeEdit::textFromDateTime(at) + u' '));
    // As the editor measures itself: the text, room for the caret, then the frame and button
    // of a drop-down box.
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &combo, QSize(text + 2, height()), this).width();
}

bool TDateTimePicker::Dropped() const
{
    return m_popup && m_popup->isVisible();
}

void TDateTimePicker::watchCalendar()
{
    if (m_popup)
        return;
    // The calendar Qt would make, but heard before Qt's own handlers close it: blank, the
    // editor holds a day the user has not seen (today's), and picking that very day changes
    // no value, yet it is the user's pick. Any other day changes the value (OnChange).
    auto* own = new QCalendarWidget(this);
    own->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(own, signal, this, [this](QDate day) {
            if (m_blank && day == date() && OnChange)
                OnChange();
        });
    setCalendarWidget(own);
    if (QCalendarWidget* calendar = calendarWidget()) {
        m_popup = calendar->window();
        m_popup->installEventFilter(this);
        // Ahead of the calendar's own reading of typed dates, which brings a date outside its
        // range to the nearest end of it.
        m_calendarKeys << calendar;
        for (QAbstractItemView* view : calendar->findChildren<QAbstractItemView*>())
            m_calendarKeys << view;
        for (QObject* o : std::as_const(m_calendarKeys))
            o->installEventFilter(this);
    }
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup && event->type() == QEvent::Hide && OnCloseUp)
        OnCloseUp();
    if (event->type() == QEvent::KeyPress && m_calendarKeys.contains(watched) && OnTypedKey && Dropped()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // A blank, Return and the arrows stay the calendar's own keys.
        if (!typed.isEmpty() && typed.front().isPrint() && typed.front() != u' '
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QKeyEvent first(QEvent::KeyPress, key->key(), key->modifiers(), typed);
            const std::function<void(const QKeyEvent&)> typedKey = OnTypedKey;
            m_popup->hide();
            typedKey(first);
            return true;
        }
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

// ---- the frame's commands -----------------------------------------------------------------

void TfraData::createEditCommands()
{
    dtpInputDate = new TDateTimePicker(this);
    dtpInputDate->setObjectName(u"dtpInputDate"_s);
    dtpInputDate->hide();
    dtpInputDate->OnCloseUp = [this] { dtpInputDateCloseUp(); };
    dtpInputDate->OnTypedKey = [this](const QKeyEvent& key) { dtpInputDateTyped(key); };

    connect(btnUpdate, &QAction::triggered, this, &TfraData::btnUpdateClick);
    connect(btnUpdate, &QAction::toggled, this, [this] {
        if (!m_refusingToggle)
            m_toggleRefused = false;
    });
    SetCommandHandler(btnIns, [this] { btnInsClick(); });
    SetCommandHandler(mnuIns, [this] { btnInsClick(); });
    SetCommandHandler(btnDel, [this] { btnDelClick(); });
    SetCommandHandler(mnuDel, [this] { btnDelClick(); });
    SetCommandHandler(mnuCopy, [this] { mnuCopyClick(); });
    SetCommandHandler(mnuPaste, [this] { mnuPasteClick(); });
    const std::pair<QAction*, TAggregate> aggregates[] = {{mnuCount, TAggregate::Count}, {mnuSum, TAggregate::Sum},
                                                          {mnuAverage, TAggregate::Average}, {mnuMax, TAggregate::Max},
                                                          {mnuMin, TAggregate::Min}};
    for (const auto& [item, kind] : aggregates) {
        SetCommandHandler(item, [this, kind] { mnuAggregateClick(kind); });
        item->setEnabled(true);
    }

    auto* events = new GridEditEvents(this);
    events->watch(grdData1, grdData1->horizontalHeader());
    events->watch(grdData2, grdData2->verticalHeader());
    for (TqvDBGridV* grid : {static_cast<TqvDBGridV*>(grdData1), static_cast<TqvDBGridV*>(grdData2)}) {
        grid->OnKeyDown = [this](TqvDBGridV* sender, int& key, Qt::KeyboardModifiers shift) {
            grdData1KeyDown(sender, key, shift);
        };
        grid->OnEditButtonClick = [this](TqvDBGridV*) { reported([this] { grdData1EditButtonClick(); }); };
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { reported([this] { grdData1DblClick(); }); });
    }
}

TqvDBGridV* TfraData::visibleDataGrid() const
{
    return FGridType ? grdData1 : static_cast<TqvDBGridV*>(grdData2);
}

bool TfraData::PostPendingEdit()
{
    if (!qryData.isOpen())
        return true;
    // The box's event loop may let another road free the frame with its window: the caller
    // then stops, as after Cancel.
    const QPointer<TfraData> self(this);
    const StepScope step;
    try {
        // The cell editor's text reaches its field (the dataset's UpdateRecord), then the
        // record is posted; an untouched inserted record is cancelled.
        qryData.checkBrowseMode();
        return true;
    } catch (const std::exception& e) {
        // A session that went says so, naming its connection: no write can reach it now.
        const auto* db = dynamic_cast<const DbError*>(&e);
        const QString why = db && qryData.connection() ? SessionFailureText(*qryData.connection(), *db)
                                                       : TqvDBGridV::errorText(e);
        const QString text = why + u"\n\n変更を書き込めませんでした。変更を破棄して続けますか？"_s;
        const int answer = MsgBox(text, MB_ICONWARNING | MB_OKCANCEL);
        if (!self)
            return false;
        if (answer != IDOK) {
            if (QWidget* grid = VisibleGrid(); grid && grid->isVisible())
                grid->setFocus();
            return false;
        }
    }
    try {
        qryData.cancel();
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
        return false;
    }
    return true;
}

void TfraData::btnUpdateClick()
{
    if (!qryData.isOpen())
        return;
    const bool editing = btnUpdate->isChecked();
    const QPointer<TfraData> self(this);
    if (!PostPendingEdit()) {
        // The toggle stays as the result is (unless the frame went while its box was up).
        if (self)
            btnUpdate->setChecked(!editing);
        return;
    }
    if (!RereadsOnServer()) {
        // Running the statement again would repeat what the user ran once (or lose the rows
        // held): only editing is switched, over the rows as they are.
        qryData.setReadOnly(!editing);
        applyReadOnly(!editing);
        qryDataAfterOpenClose();
    } else if (!reported([this, editing] { rereadKeepingRows(FSort, FDesc, !editing); })) {
        // The re-read failed and was told; the rows and the toggle stay as they were.
        return;
    }
    // The state refresh put the toggle up again for a result that cannot be written; the
    // click that asked for editing hears so now, not at the next one.
    if (editing && qryData.isOpen() && !btnUpdate->isChecked())
        MsgBox(u"この結果セットには書き込み出来ません。"_s, MB_ICONWARNING);
}

void TfraData::refuseUnwritable()
{
    // Asked before the result turns read-only, which leaves nothing to explain.
    m_readOnlyNotice = qryData.readOnlyReason(-1);
    if (m_readOnlyNotice.isEmpty())
        m_readOnlyNotice = u"この結果セットには書き込み出来ません。"_s;
    qryData.setReadOnly(true);
    applyReadOnly(true);
    for (TqvDBGridV* grid : {static_cast<TqvDBGridV*>(grdData1), static_cast<TqvDBGridV*>(grdData2)})
        grid->SetReadOnlyReason(m_readOnlyNotice);
    if (btnUpdate->isChecked()) {
        const QScopedValueRollback refusing(m_refusingToggle, true);
        btnUpdate->setChecked(false);
        m_toggleRefused = true;
    }
    // A host that hides the toggle offers no editing, and has nothing to explain.
    if (IStatusLine* status = StatusLine(); status && btnUpdate->isVisible())
        status->SetMessage(m_readOnlyNotice);
}

void TfraData::restoreRefusedToggle()
{
    if (m_toggleRefused)
        btnUpdate->setChecked(true);
}

void TfraData::btnInsClick()
{
    if (!qryData.isOpen())
        return;
    reported([this] {
        clearVisibleSelection();
        qryData.insert();
    });
}

void TfraData::btnDelClick()
{
    if (qryData.isEmpty() || !qryData.isOpen())
        return;
    TqvDBGridV* grid = visibleDataGrid();
    // A record that may not be deleted says why before the question, and none is deleted.
    QString refused = qryData.recordRefusal();
    if (const TBookmarkList& selected = grid->SelectedRows(); selected.Count() > 0) {
        refused.clear();
        for (int i = 0; i < selected.Count() && refused.isEmpty(); ++i)
            refused = qryData.recordRefusal(selected.Items(i));
    }
    if (!refused.isEmpty()) {
        TqvDBGridV::showErrorBox(DbError::client(refused));
        return;
    }
    if (MsgBox(u"レコードを削除しますか？"_s, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    reported([this, grid] {
        TBookmarkList& selected = grid->SelectedRows();
        if (selected.Count() == 0) {
            qryData.deleteRecord();
            return;
        }
        std::vector<Bookmark> marks;
        for (int i = 0; i < selected.Count(); ++i)
            marks.push_back(selected.Items(i));
        {
            const WaitCursor wait;
            qryData.disableControls();
            const auto enable = qScopeGuard([this] { qryData.enableControls(); });
            for (auto b = marks.rbegin(); b != marks.rend(); ++b) {
                qryData.gotoBookmark(*b);
                qryData.deleteRecord();
            }
        }
        // What the server holds now, under the same statement and sort; a statement that
        // cannot run again keeps its rows without the deleted ones.
        if (!RereadsOnServer())
            return;
        // Read where the result was read, under its sort; a re-read that fails keeps the rows.
        rereadKeepingRows(FSort, FDesc, btnUpdate->isChecked());
    });
}

void TfraData::grdData1KeyDown(TqvDBGridV* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (key != Qt::Key_0 || !(shift & Qt::ControlModifier))
        return;
    Q_UNUSED(sender);
    TqvDBGridV* grid = visibleDataGrid();
    Field* f = grid->SelectedField();
    if (!f || !qryData.isOpen())
        return;
    key = 0;
    // A cell that takes no writing (editing off included) is told so, as a typed key is; the
    // record stays as it was.
    if (!btnUpdate->isChecked() || !grid->canModifyCell()) {
        grid->RefuseWrite();
        return;
    }
    // Text typed into the cell goes to the field first, so that the NULL is what stays.
    grid->DataLink()->UpdateData();
    qryData.edit();
    f->clear();
    grid->RefreshRecord(f);
}

void TfraData::grdData1DblClick()
{
    if (FTitleClicked) {
        FTitleClicked = false;
        return;
    }
    if (btnUpdate->isChecked())
        grdData1EditButtonClick();
}

void TfraData::grdData1EditButtonClick()
{
    if (!OpensCellEditor(HostKind()) || !qryData.isOpen() || !btnUpdate->isChecked())
        return;
    TqvDBGridV* grid = visibleDataGrid();
    Field* f = grid->SelectedField();
    if (!f)
        return;
    // The cell editor's text reaches the field before the field is read.
    grid->DataLink()->UpdateData();
    if (isTextType(f->dataType())) {
        QString text = f->asString();
        if (TfrmMemo::ShowWindow(text) == 1 && f->asString() != text) {
            qryData.edit();
            f->setAsString(text);
            grid->RefreshRecord(f);
        }
        grid->setFocus();
        return;
    }
    const TDBGridItem* item = grid->currentItem();
    if (isDateEditorType(f->dataType()) && item && item->ButtonStyle() == TColumnButtonStyle::cbsEllipsis)
        showDateEditor(grid, *f);
}

void TfraData::showDateEditor(TqvDBGridV* grid, const Field& field)
{
    const int w = grid == grdData1 ? grdData1->Columns()[grdData1->SelectedIndex()]->Width()
                                   : grdData2->GetColWidth(grdData2->SelectedIndex());
    const QRect r = grid->GetCellRect(grid->SelectedCell().x(), grid->SelectedCell().y());
    dtpInputDate->OnChange = nullptr;
    // Over the cell itself: a taller or shifted editor would cover the rows beside it.
    dtpInputDate->setGeometry(QRect(grid->mapTo(this, r.topLeft()), QSize(w, r.height())));
    dtpInputDate->show();
    dtpInputDate->raise();
    const QString t = dateEditorText(field).trimmed();
    const QString dateFormat = Option.DateFormat;
    const QString format = t.size() > dateFormat.size() ? dateFormat + u' ' + Option.TimeFormat : dateFormat;
    const QDateTime start = DateEditorStart(field, Option.DateFormat, Option.TimeFormat);
    dtpInputDate->setDisplayFormat(format);
    const DateTimeRange range = columnDateRange(field.def());
    dtpInputDate->SetRange(range.first, range.last);
    if (t.isEmpty() || !start.isValid() || start.date() < dtpInputDate->minimumDate()
        || start.date() > dtpInputDate->maximumDate()) {
        // A NULL, or a day the calendar cannot show (a year before 100), opens on today and
        // shows no value until a date is picked; a picked day keeps the cell's time of day.
        dtpInputDate->SetBlank(true);
        const QTime time = start.isValid() ? start.time() : QTime(0, 0);
        dtpInputDate->setDateTime(QDateTime(QDate::currentDate(), time, Qt::UTC));
    } else {
        dtpInputDate->SetBlank(false);
        dtpInputDate->setDateTime(start);
    }
    // A column narrower than the date widens the editor rather than cutting the year off.
    dtpInputDate->resize(std::max(dtpInputDate->width(), dtpInputDate->FullWidth()), dtpInputDate->height());
    dtpInputDate->OnChange = [this] { dtpInputdateChange(); };
    dtpInputDate->setFocus();
    dtpInputDate->DropDown();
}

void TfraData::dtpInputdateChange()
{
    if (!qryData.isOpen())
        return;
    try {
        TqvDBGridV* grid = visibleDataGrid();
        Field* f = grid->SelectedField();
        if (!f)
            throw SilentAbort();
        qryData.edit();
        f->setAsString(DateEditorValue(*f, dtpInputDate->dateTime()));
        grid->RefreshRecord(f);
        if (dtpInputDate->Blank()) {
            dtpInputDate->SetBlank(false);
            dtpInputDate->setDisplayFormat(Option.DateFormat);
        }
    } catch (const SilentAbort&) {
        dtpInputDateCloseUp();
    } catch (const std::exception& e) {
        // The picked date is refused with its reason; the field keeps its value.
        dtpInputDateCloseUp();
        TqvDBGridV::showErrorBox(e);
    } catch (...) {
        // Nothing here throws but the layer's errors; whatever else came must not leave this
        // signal's handler, and closing the picker leaves the field as it was.
        dtpInputDateCloseUp();
    }
}

void TfraData::dtpInputDateTyped(const QKeyEvent& key)
{
    // The calendar has closed. The typed value goes to the cell's own text editor, which
    // reads every date of the column's range and refuses with a word what it cannot read:
    // the calendar would bring such a value to the nearest day it can show.
    TqvDBGridV* grid = visibleDataGrid();
    grid->SetEditorMode(true);
    TDBGridInplaceEdit* editor = grid->InplaceEditor();
    if (!editor || !grid->EditorMode())
        return;
    editor->setFocus();
    editor->selectAll();
    QKeyEvent copy(QEvent::KeyPress, key.key(), key.modifiers(), key.text());
    QApplication::sendEvent(editor, &copy);
}

void TfraData::dtpInputDateCloseUp()
{
    dtpInputDate->OnChange = nullptr;
    dtpInputDate->hide();
    visibleDataGrid()->setFocus();
}

void TfraData::mnuCopyClick()
{
    TqvDBGridV* grid = visibleDataGrid();
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != grid && grid->isAncestorOf(focus) && QMetaObject::invokeMethod(focus, "copy"))
        return;
    grid->copy();
}

void TfraData::mnuPasteClick()
{
    grdData1->SetEditorMode(true);
    visibleDataGrid()->paste();
}

void TfraData::mnuAggregateClick(TAggregate kind)
{
    const TDBGridItem* item = FGridType ? static_cast<const TDBGridItem*>(SelectedColumn)
                                        : static_cast<const TDBGridItem*>(SelectedRow);
    if (!item)
        return;
    const QString n = item->FieldName();
    Query q(qryData.connection());
    try {
        q.setSQL(AggregateSQL(kind, n, FSQL));
        // The statement's parameters keep the values its own result was read with.
        for (Param& p : q.params())
            if (const Param* from = qryData.params().findParam(p.name())) {
                p.setDataType(from->dataType());
                p.setValue(from->value());
                p.setKind(from->kind());
                p.setSize(from->size());
            }
        const WaitCursor wait;
        q.open();
    } catch (const std::exception&) {
        MsgBox(u"集計情報を求めることができません。"_s, MB_ICONWARNING);
        return;
    }
    if (q.isEmpty() || q.fieldCount() == 0 || q.field(0).isNull()) {
        MsgBox(u"レコードがありません"_s, MB_ICONWARNING);
        return;
    }
    MsgBox(AggregateMessage(kind, n, q.field(0).asString()), MB_OK);
}
