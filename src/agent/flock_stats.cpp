// The lock monitor's statistics page: lock events counted from trace files, on the owner's
// connection, and the events and statements of the objects of a chosen row.
#include "agent/flock.h"

#include "agent/flock_stats_sql.h"
#include "agent/ftracefolder.h"
#include "agent/monitorlist.h"
#include "agent/trace_sql.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvtableexport.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbtypes.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// More than a picture: the detail list's delegate recognises a deadlock row by this imageIndex, so
// changing the icon of those rows also changes their marking.
constexpr int kDeadlockImage = 114;
constexpr int kLockEventImage = 6;
constexpr int kStatementImage = 10;
// These numbers count the caption as column 0, while subItems begins at column 1. The text of
// column n is therefore subItems.value(n - 1): the flag of column 6 is entry 5.
constexpr int kStatsFlagColumn = 6;    // the deadlock flag, hidden
constexpr int kDetailSqlColumn = 6;    // the statement on one line
constexpr int kDetailRawColumn = 7;    // the statement as read, hidden
// Columns 0 to 6 go to Excel and the clipboard; the raw statement in column 7 stays out.
constexpr int kDetailShownColumns = 7;

QLabel* headLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(4, 2, 4, 2);
    return label;
}

} // namespace

// Builds the page from top to bottom: the conditions, the statistics list and the detail list. It
// needs pagObject and the actions actExcel and actCopy to exist already, and leaves the signals to
// connectStatsSignals.
void TfrmLock::createStatsPage()
{
    tabStats = new QWidget(pagObject);
    tabStats->setObjectName(u"tabStats"_s);
    auto* box = new QVBoxLayout(tabStats);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto* pnlCond = new QWidget(tabStats);
    pnlCond->setObjectName(u"pnlCond"_s);
    auto* cond = new QHBoxLayout(pnlCond);
    cond->setContentsMargins(4, 4, 4, 4);
    cond->addWidget(new QLabel(u"対象トレースファイル更新日時"_s, pnlCond));
    // With the time below, the threshold starts at today 00:00:00, so files last modified before
    // today are left out until the user sets an earlier moment.
    dtpFromDate = new QDateEdit(QDate::currentDate(), pnlCond);
    dtpFromDate->setObjectName(u"dtpFromDate"_s);
    // The application's formats, as every date it shows.
    dtpFromDate->setDisplayFormat(dateFormat());
    dtpFromTime = new QTimeEdit(QTime(0, 0, 0), pnlCond);
    dtpFromTime->setObjectName(u"dtpFromTime"_s);
    dtpFromTime->setDisplayFormat(timeFormat());
    cond->addWidget(dtpFromDate);
    cond->addWidget(dtpFromTime);
    cond->addWidget(new QLabel(u"(以降)"_s, pnlCond));
    cond->addSpacing(16);
    cond->addWidget(new QLabel(u"種別："_s, pnlCond));
    rdoAll = new QRadioButton(u"すべて"_s, pnlCond);
    rdoAll->setObjectName(u"rdoAll"_s);
    rdoAll->setChecked(true);
    rdoLock = new QRadioButton(u"ロックのみ"_s, pnlCond);
    rdoLock->setObjectName(u"rdoLock"_s);
    rdoDeadLock = new QRadioButton(u"デッドロックのみ"_s, pnlCond);
    rdoDeadLock->setObjectName(u"rdoDeadLock"_s);
    // The three buttons share pnlCond as parent, which makes them exclusive without a button
    // group; moving one to another parent would break that.
    for (QRadioButton* r : {rdoAll, rdoLock, rdoDeadLock})
        cond->addWidget(r);
    cond->addSpacing(16);
    chkShowSysObj = new QCheckBox(u"システムオブジェクトを表示する"_s, pnlCond);
    chkShowSysObj->setObjectName(u"chkShowSysObj"_s);
    // FormCloseQuery writes the box back to the same option, so the next window opens with the
    // last choice.
    chkShowSysObj->setChecked(LockOption.ShowSysObj);
    cond->addWidget(chkShowSysObj);
    cond->addStretch();
    box->addWidget(pnlCond);

    auto* split = new QSplitter(Qt::Vertical, tabStats);
    split->setObjectName(u"splStats"_s);
    split->setChildrenCollapsible(false);
    // Both lists get the same kind of delegate with a default draw state; only the predicate that
    // picks the marked rows differs.
    const auto redDelegate = [this](TqvListView* list, std::function<bool(const QModelIndex&)> red) {
        list->setItemDelegate(new MonitorListDelegate([] { return MonitorDrawState{}; }, list, std::move(red)));
    };

    auto* pnlStats = new QWidget(split);
    auto* statsBox = new QVBoxLayout(pnlStats);
    statsBox->setContentsMargins(0, 0, 0, 0);
    statsBox->addWidget(headLabel(u"【統計】"_s, pnlStats));
    lstLockStats = new TqvListView(pnlStats);
    lstLockStats->setObjectName(u"lstLockStats"_s);
    lstLockStats->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order must match the items built in actExecExecute, where the object name is the caption
    // and the other values follow.
    lstLockStats->setColumns({{u"対象オブジェクト"_s, 150},
                              {u"種別"_s, 180},
                              {u"発生回数"_s, 100, Qt::AlignRight},
                              {u"期間内初回発生日時"_s, 150},
                              {u"期間内最終発生日時"_s, 150},
                              {u"平均時間(ミリ秒)"_s, 140, Qt::AlignRight},
                              {u"IsDeadLock"_s, 0}});
    // Hidden, not dropped: the delegate below reads the flag to mark a row, and ShowLockDetail
    // reads it to tell a deadlock row from a lock row of the same object.
    lstLockStats->setColumnHidden(kStatsFlagColumn, true);
    redDelegate(lstLockStats, [](const QModelIndex& index) {
        return index.siblingAtColumn(kStatsFlagColumn).data(Qt::DisplayRole).toString() == u"1"_s;
    });
    statsBox->addWidget(lstLockStats);
    split->addWidget(pnlStats);

    auto* pnlDetail = new QWidget(split);
    auto* detailBox = new QVBoxLayout(pnlDetail);
    detailBox->setContentsMargins(0, 0, 0, 0);
    auto* detailHead = new QWidget(pnlDetail);
    auto* headRow = new QHBoxLayout(detailHead);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(headLabel(u"【詳細】"_s, detailHead));
    headRow->addStretch();
    tolLockDetail = new QWidget(detailHead);
    tolLockDetail->setObjectName(u"tolLockDetail"_s);
    auto* tools = new QHBoxLayout(tolLockDetail);
    tools->setContentsMargins(0, 0, 0, 0);
    const QString buttonNames[] = {u"btnExcel"_s, u"btnCopy"_s};
    int i = 0;
    for (QAction* a : {actExcel, actCopy}) {
        auto* b = new QToolButton(tolLockDetail);
        b->setObjectName(buttonNames[i++]);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tools->addWidget(b);
    }
    headRow->addWidget(tolLockDetail);
    detailBox->addWidget(detailHead);
    lstLockDetail = new TqvListView(pnlDetail);
    lstLockDetail->setObjectName(u"lstLockDetail"_s);
    lstLockDetail->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QIcon> images;
    // Copied index for index, so that an imageIndex in this list means the same picture as in
    // imgMain; leaving one out would shift those after it.
    for (int k = 0; k < mainForm().imgMain().count(); ++k)
        images.append(mainForm().imgMain().icon(k));
    lstLockDetail->setImageList(images);
    lstLockDetail->setColumns({{u"イベント名"_s, 150},
                               {u"SPID"_s, 50, Qt::AlignRight},
                               {u"対象オブジェクト"_s, 150},
                               {u"開始日時"_s, 150},
                               {u"終了日時"_s, 150},
                               {u"発生時間(ミリ秒)"_s, 150, Qt::AlignRight},
                               {u"SQL"_s, 300},
                               {u"TextData"_s, 0}});
    // Keeps the statement with its line breaks for mnuSQLCopyClick, since the visible SQL column
    // has them replaced by spaces.
    lstLockDetail->setColumnHidden(kDetailRawColumn, true);
    lstLockDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    redDelegate(lstLockDetail, [this](const QModelIndex& index) {
        // The count is tested first so that item() is asked only for a row the list holds.
        return index.row() < lstLockDetail->count() && lstLockDetail->item(index.row()).imageIndex == kDeadlockImage;
    });
    detailBox->addWidget(lstLockDetail);
    split->addWidget(pnlDetail);
    box->addWidget(split, 1);

    popLockHistory = new QMenu(lstLockDetail);
    popLockHistory->setObjectName(u"popLockHistory"_s);
    mnuSQLCopy = popLockHistory->addAction(u"SQLをコピー"_s);
    mnuSQLCopy->setObjectName(u"mnuSQLCopy"_s);
    mnuSQLCopy->setShortcut(QKeySequence(u"Ctrl+C"_s));
    // Together with addAction on the list, this makes Ctrl+C work only while the list itself has
    // the focus, so the same keys in other widgets are left to them.
    mnuSQLCopy->setShortcutContext(Qt::WidgetShortcut);
    lstLockDetail->addAction(mnuSQLCopy);
    // The detail list is still empty here, so this turns the export and copy actions off from the
    // start.
    updateDetailActions();
}

void TfrmLock::connectStatsSignals()
{
    // The statistics and the detail are reads of the trace files: a failure names them.
    const auto readStats = [this] { (void)TryRead([this] { actExecExecute(); }, u"ロックの統計情報を読み込めませんでした。"_s); };
    connect(actExec, &QAction::triggered, this, readStats);
    connect(actSelectFolder, &QAction::triggered, this, [this] { actSelectFolderExecute(); });
    // clicked comes once, for the button the user pressed. toggled would also come from the radio
    // button going off and run the analysis twice.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rdoAll, rdoLock, rdoDeadLock, chkShowSysObj})
        connect(b, &QAbstractButton::clicked, this, readStats);
    connect(lstLockStats, &TqvListView::OnChange, this, [this] {
        // A deselection leaves the detail as it is. The row is tested here as well as in
        // ShowLockDetail because the failure text needs its caption.
        if (const int row = lstLockStats->Selected(); row >= 0)
            (void)TryRead([this] { ShowLockDetail(); },
                          u"%1 のロックの詳細を読み込めませんでした。"_s.arg(lstLockStats->item(row).caption));
    });
    connect(actExcel, &QAction::triggered, this, [this] { actExcelExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(mnuSQLCopy, &QAction::triggered, this, [this] { mnuSQLCopyClick(); });
    connect(lstLockDetail, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // One selected row with a statement is enough to offer the copy; rows with blank SQL alone
        // leave it grey.
        bool any = false;
        for (int row : lstLockDetail->selectedRows())
            any = any || !lstLockDetail->item(row).subItems.value(kDetailSqlColumn - 1).trimmed().isEmpty();
        mnuSQLCopy->setEnabled(any);
        popLockHistory->popup(lstLockDetail->viewport()->mapToGlobal(at));
    });
}

// Nothing reports a changed row count to the actions, so code that empties or refills the detail
// list has to call this afterwards.
void TfrmLock::updateDetailActions()
{
    const bool rows = lstLockDetail->count() > 0;
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
}

// Gives the SQL column the width the six columns before it leave, less 4 pixels, but at least 50.
// With the starting widths, which add up to 800, a list 1200 wide gives 396, and one 700 wide
// gives 50 instead of -104.
void TfrmLock::fitSqlColumn()
{
    int others = 0;
    for (int column = 0; column < kDetailSqlColumn; ++column)
        others += lstLockDetail->columnWidth(column);
    lstLockDetail->setColumnWidth(kDetailSqlColumn, std::max(50, lstLockDetail->width() - others - 4));
}

void TfrmLock::resizeEvent(QResizeEvent* event)
{
    TqvForm::resizeEvent(event);
    // Skipped while the lock page is in front; pagObjectChange fits the column when the statistics
    // page comes up.
    if (!lockPageShown())
        fitSqlColumn();
}

// Used as the moment to keep the check box's state; it returns true in every case, so it never
// holds up the closing.
bool TfrmLock::FormCloseQuery()
{
    LockOption.ShowSysObj = chkShowSysObj->isChecked();
    return true;
}

void TfrmLock::actSelectFolderExecute()
{
    (void)ChooseTraceFolder(this);
}

// True with an empty list means that no file reached the threshold, which is not the same as a
// cancelled dialog, so callers have to test both.
bool TfrmLock::traceFiles(QStringList& names)
{
    names.clear();
    const QString local = TraceLocalFolder();
    if (local.isEmpty() || !QDir(local).exists()) {
        if (!ChooseTraceFolder(this))
            return false;
    }
    // The two pickers form one moment in local time.
    const QDateTime threshold(dtpFromDate->date(), dtpFromTime->time());
    // Only bare names are returned. The statements join them to TraceServerFolder(), while the
    // local folder serves for the check above.
    for (const TraceFile& f : ListTraceFiles(threshold))
        names << f.name;
    return true;
}

// Empties both lists before it looks for files, so a cancelled folder dialog or an empty result
// leaves the page blank and not with counts from an earlier run.
void TfrmLock::actExecExecute()
{
    TfrmObject* owner = OwnerForm();
    if (lockPageShown() || !owner)
        return;
    const WaitCursor wait;
    // Its destructor runs on each way out from here, the early returns and a throwing query
    // included. Without it a failed read would leave the list stuck between BeginUpdate and
    // EndUpdate.
    struct Done {
        TfrmLock& w;
        ~Done()
        {
            w.lstLockStats->EndUpdate();
            w.updateDetailActions();
            w.mainForm().SetDefMessage();
        }
    } done{*this};
    lstLockStats->BeginUpdate();
    lstLockStats->clear();
    lstLockDetail->clear();
    QStringList files;
    if (!traceFiles(files))
        return;
    if (files.isEmpty()) {
        // Files older than the threshold say nothing here: only a folder without any is told.
        if (QDir(TraceLocalFolder()).entryList({u"*.trc"_s}, QDir::Files | QDir::Hidden | QDir::System).isEmpty())
            MsgBox(u"トレースファイルが見つかりませんでした。\n選択ボタンよりトレースファイル格納フォルダを指定してください。"_s,
                   MB_ICONWARNING);
        return;
    }
    // The radio buttons are exclusive, so when neither of the two narrower ones is checked the
    // kind is All.
    const LockStatsKind kind = rdoLock->isChecked()       ? LockStatsKind::LockOnly
                               : rdoDeadLock->isChecked() ? LockStatsKind::DeadlockOnly
                                                          : LockStatsKind::All;
    Query q(&owner->dmSQLServer()->Connection());
    // The text carries file paths and nothing is bound, so a colon, as after a drive letter, must
    // not be taken for the start of a parameter.
    q.setParamCreation(false);
    q.setSQL(lockStatsSql(TraceServerFolder(), files, kind, chkShowSysObj->isChecked(), owner->DBVer()));
    q.open();
    std::vector<TqvListItem> items;
    for (; !q.eof(); q.next()) {
        const QString object = q.fieldByName(u"ObjectName"_s).asString();
        // A row without an object name could not be looked up later: ShowLockDetail uses the
        // caption as part of its key.
        if (object.trimmed().isEmpty())
            continue;
        items.push_back(TqvListItem{object,
                                    {q.fieldByName(u"EventName"_s).asString(), q.fieldByName(u"LockCount"_s).asString(),
                                     q.fieldByName(u"FirstStartDate"_s).asString(),
                                     q.fieldByName(u"LastStartDate"_s).asString(),
                                     lockMillisecondsText(q.fieldByName(u"Average"_s).value().toLongLong()),
                                     q.fieldByName(u"IsDeadLock"_s).asString()}});
    }
    // Added in one go after the last record, so a read that fails midway shows no partial
    // statistics.
    lstLockStats->addItems(std::move(items));
}

// Reads the events of the trace files and keeps those that LockDetailMatcher accepts for the
// chosen row, so the choice of records is made here and not in the statement. The file list is
// built anew from the pickers on each call.
void TfrmLock::ShowLockDetail()
{
    TfrmObject* owner = OwnerForm();
    const int row = lstLockStats->Selected();
    if (!owner || row < 0)
        return;
    const WaitCursor wait;
    // Refreshes the actions and the default message on each way out; unlike the one in
    // actExecExecute it has no EndUpdate, because the list is updated only at the end.
    struct Done {
        TfrmLock& w;
        ~Done()
        {
            w.updateDetailActions();
            w.mainForm().SetDefMessage();
        }
    } done{*this};
    QStringList files;
    if (!traceFiles(files) || files.isEmpty())
        return;
    // One key for each row in list order, so keys.value(row) is the selected one. The names to
    // match are worked out from that key together with all the others, not from the chosen row
    // alone.
    QList<LockStatsRowKey> keys;
    for (int i = 0; i < lstLockStats->count(); ++i) {
        const TqvListItem& item = lstLockStats->item(i);
        keys.append({item.caption, item.subItems.value(kStatsFlagColumn - 1) == u"1"_s});
    }
    const LockDetailMatcher matcher(lockDetailNames(keys.value(row), keys));

    Query q(&owner->dmSQLServer()->Connection());
    // Off for the same reason as in actExecExecute: the text holds paths and no parameters.
    q.setParamCreation(false);
    q.setSQL(lockDetailSql(TraceServerFolder(), files, owner->DBVer()));
    q.open();
    // Fields by name, looked up once; a record is copied out only when it matches.
    const auto column = [&q](const QString& name) { return q.fieldByName(name).index(); };
    const int objectCol = column(u"ObjectName"_s), textCol = column(u"TextData"_s);
    const int eventCol = column(u"EventName"_s), spidCol = column(u"SPID"_s), startCol = column(u"StartTime"_s);
    const int endCol = column(u"EndTime"_s), durationCol = column(u"Duration"_s);
    const int lockCol = column(u"IsLock"_s), deadlockCol = column(u"IsDeadLock"_s);
    // As the field shows it: dates and times in the application's formats.
    const auto shown = [&q](int r, int col) {
        const FieldType type = q.field(col).dataType();
        const QString stored = q.cellText(r, col).toString();
        return showsDisplayText(type) ? displayText(type, stored) : stored;
    };
    std::vector<TqvListItem> items;
    // Goes through the loaded records by index, without moving the query's cursor. The cells come
    // as views, so whatever the items keep is turned into strings of their own before q goes away.
    for (int r = 0; r < q.loadedCount(); ++r) {
        const QStringView object = q.cellText(r, objectCol);
        const QStringView text = q.cellText(r, textCol);
        if (!matcher.matches(object, text))
            continue;
        // The deadlock flag is tested first: a record with both flags set gets the deadlock image
        // and with it the marking by the delegate. One with neither counts as a statement.
        const int image = q.cellText(r, deadlockCol) == u"1" ? kDeadlockImage
                          : q.cellText(r, lockCol) == u"1"   ? kLockEventImage
                                                             : kStatementImage;
        // Each CR LF pair becomes one space, so "select 1", a line break and "from t" read as
        // "select 1 from t" in the SQL column; the untouched text goes to the hidden column.
        QString oneLine = text.toString();
        oneLine.replace(u"\r\n"_s, u" "_s);
        items.push_back(TqvListItem{shown(r, eventCol),
                                    {shown(r, spidCol), object.toString(), shown(r, startCol), shown(r, endCol),
                                     lockMillisecondsText(q.cellText(r, durationCol).toLongLong()), oneLine,
                                     text.toString()},
                                    image});
    }
    // The old rows go only once all records are read, so a failed read leaves the former detail in
    // place.
    lstLockDetail->BeginUpdate();
    lstLockDetail->clear();
    lstLockDetail->addItems(std::move(items));
    lstLockDetail->EndUpdate();
}

void TfrmLock::mnuSQLCopyClick()
{
    if (lockPageShown())
        return;
    QStringList oneLine;
    QStringList raw;
    // Keeps clearSelection below from raising OnChange; the texts are collected before the
    // selection is cleared, as selectedRows() would be empty afterwards.
    lstLockDetail->detachChange();
    for (int row : lstLockDetail->selectedRows()) {
        const TqvListItem& item = lstLockDetail->item(row);
        oneLine << item.subItems.value(kDetailSqlColumn - 1);
        raw << item.subItems.value(kDetailRawColumn - 1);
    }
    lstLockDetail->clearSelection();
    lstLockDetail->attachChange();
    // The two lists run in parallel, one entry in each for a selected row. A blank statement is
    // added too, so the positions keep matching.
    QApplication::clipboard()->setText(lockSqlCopyText(oneLine, raw));
}

void TfrmLock::actExcelExecute()
{
    (void)ExportTableToExcel(this, fromListView(*lstLockDetail, kDetailShownColumns), u"LOCKDETAIL"_s);
}

// Takes the same seven columns as the Excel export, so both outputs show what the list shows.
void TfrmLock::actCopyExecute()
{
    (void)CopyTableToClipboard(fromListView(*lstLockDetail, kDetailShownColumns));
}
