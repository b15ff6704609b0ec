/*
 * Edits one SQL Server Agent schedule in a window with a form page and a source page. Create finds
 * or builds the window, ShowDefine fills the controls from the server, and toModel gathers them
 * into the ScheduleDef from which the drop, create and alter scripts are made. Compile runs such a
 * script, or the text of the source page, and reads the new id back after a re-creation. The saved
 * values of the name and the job grid serve as the base for finding changes, so they are taken
 * right after loading. Below version 9 a schedule belongs to a single job, which changes both the
 * checks and the grid.
 */
#include "agent/fjobschedule.h"

#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kScheduleSizeKey = u"GUI\\JOBSCHEDULE"_s;
constexpr int kScheduleHelpContext = 20200;
// The same value as kJobListScheduleType, which the job list passes when it scripts a schedule;
// the two have to change together.
constexpr int kScheduleObjType = 117;

// Fills a box with the texts of a code table. The codes are not stored in the box, so the rest of
// the form works with the chosen text.
QComboBox* listBox(QWidget* parent, const QString& name, const QList<ScheduleCode>& table)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const ScheduleCode& c : table)
        box->addItem(c.text);
    return box;
}

// A text that is not in the box gives index -1, which clears the selection and makes currentText
// empty.
void selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// Serves both as the window title and as the key for finding an open window, so Create and
// ChangedIsNew have to build it the same way. The id is part of it because schedules can share a
// name.
QString Tfrmjobschedule::WindowKey(const QString& name, const QString& id, const QString& server,
                                   const QString& database)
{
    return u"SCHEDULE - "_s + name + u"(ID:"_s + id + u") @ "_s + server + u'.' + database;
}

// Opens the schedule with the given id, or a new one when the id is empty. If its window is
// already open, the call ends with SilentAbort instead of returning that window.
Tfrmjobschedule* Tfrmjobschedule::Create(TfrmObject& AOwner, const QString& ScheduleID, const QString& ObjectName)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    const QString key = WindowKey(ObjectName, ScheduleID, dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<Tfrmjobschedule>(key, true))
        throw SilentAbort();
    auto* window = new Tfrmjobschedule(AOwner);
    // Loading can throw, for example when the schedule no longer exists. The window has not been
    // shown by then and is deleted here, so no half-filled window is left behind.
    try {
        window->setWindowTitle(key);
        window->CreateTaskButton();
        window->SetObjType(kScheduleObjType);
        window->FormCreate();
        window->txtID->setText(ScheduleID);
        window->txtName->setText(ObjectName);
        // Comes after the id and the name are set, because ChangedIsNew builds the title from both
        // fields.
        window->SetIsNew(ScheduleID.isEmpty());
        // A new schedule starts on the form page whatever the option says, since its source page
        // is hidden.
        window->pagObject->setCurrentWidget(Option.OpenMode == omSource && !ScheduleID.isEmpty() ? window->tabSource
                                                                                                 : window->tabDefine);
        // Called directly because selecting a page that is already current emits no signal.
        window->pagObjectChange();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

Tfrmjobschedule::Tfrmjobschedule(TfrmObject& owner) : TAgentForm(owner, kScheduleSizeKey)
{
    setObjectName(u"frmjobschedule"_s);
    setWindowTitle(u"SCHEDULE - 新規"_s);
    SetHelpContext(this, kScheduleHelpContext);
    // The order matters: the tool bar in createLayout takes the actions made here, and
    // connectSignals comes last so that the default values set while building the page do not
    // count as edits.
    createActions();
    createLayout();
    connectSignals();
    resize(980, 460);
}

Tfrmjobschedule::~Tfrmjobschedule() = default;

void Tfrmjobschedule::createActions()
{
    createCommonActions(u"SCHEDULE(&O)"_s);
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actDelete);
}

void Tfrmjobschedule::createLayout()
{
    QVBoxLayout* root = createToolBar({actCompile, actDelete, actRefresh, actExit});
    txtID = new TqvStrEdit;
    txtID->setObjectName(u"txtID"_s);
    txtID->setMaximumWidth(80);
    // Disabled as a whole: the id is given by the server and is not for typing.
    addNamePanel(u"pnlID"_s, u"　ID"_s, txtID)->setEnabled(false);
    txtName = new TqvStrEdit;
    txtName->setObjectName(u"txtName"_s);
    txtName->setMinimumWidth(220);
    addNamePanel(u"pnlName"_s, u"　名前"_s, txtName);
    createPages(createDefinePage());
    root->addWidget(pagObject, 1);
}

QWidget* Tfrmjobschedule::createDefinePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    auto* form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    // Running grid row; it is raised with the last widget placed in a row, so label, field and
    // unit text share one.
    int row = 0;
    chkEnabled = new TqvCheckBox(u"有効"_s, left);
    chkEnabled->setObjectName(u"chkEnabled"_s);
    chkEnabled->setChecked(true);
    form->addWidget(chkEnabled, row++, 0, 1, 3);

    cmbType = listBox(left, u"cmbType"_s, scheduleKinds());
    form->addWidget(new QLabel(u"単位"_s, left), row, 0);
    form->addWidget(cmbType, row++, 1, 1, 2);
    spnInterval = new QSpinBox(left);
    spnInterval->setObjectName(u"spnInterval"_s);
    // A starting range; cmbTypeChange later sets the maximum that fits the chosen kind.
    spnInterval->setRange(1, 100);
    lblExec = new QLabel(left);
    lblExec->setObjectName(u"lblExec"_s);
    form->addWidget(new QLabel(u"間隔"_s, left), row, 0);
    form->addWidget(spnInterval, row, 1);
    form->addWidget(lblExec, row++, 2);

    auto* grpWeek = new QGroupBox(scheduleDayGroupCaption(), left);
    grpWeek->setObjectName(u"grpWeek"_s);
    auto* days = new QGridLayout(grpWeek);
    for (const ScheduleDayBox& box : scheduleDayBoxes()) {
        auto* check = new QCheckBox(box.caption, grpWeek);
        check->setObjectName(box.checkBox);
        // The place follows from the number of boxes made so far, four to a row: the fifth box
        // sees a size of 4 and goes to row 1, column 0. chkDays keeps the order of
        // scheduleDayBoxes, on which showValues and values rely to match box and bit by index.
        days->addWidget(check, int(chkDays.size()) / 4, int(chkDays.size()) % 4);
        chkDays << check;
    }
    chkDays.front()->setChecked(true);
    auto* groups = new QVBoxLayout;
    groups->addWidget(grpWeek);

    auto* grpDay = new QGroupBox(u"実行日（月）"_s, left);
    grpDay->setObjectName(u"grpDay"_s);
    auto* dayLayout = new QHBoxLayout(grpDay);
    spnDay = new QSpinBox(grpDay);
    spnDay->setObjectName(u"spnDay"_s);
    spnDay->setRange(1, 31);
    dayLayout->addWidget(spnDay);
    dayLayout->addWidget(new QLabel(u"日に実行"_s, grpDay));
    dayLayout->addStretch(1);
    groups->addWidget(grpDay);

    auto* grpRelative = new QGroupBox(u"実行曜日（月）"_s, left);
    grpRelative->setObjectName(u"grpRelative"_s);
    auto* relative = new QHBoxLayout(grpRelative);
    cmbWeek = listBox(grpRelative, u"cmbWeek"_s, scheduleWeeks());
    cmbDay = listBox(grpRelative, u"cmbDay"_s, scheduleDayCodes());
    relative->addWidget(cmbWeek);
    relative->addWidget(cmbDay);
    relative->addStretch(1);
    groups->addWidget(grpRelative);
    groups->addStretch(1);

    cmbSubdayType = listBox(left, u"cmbSubdayType"_s, scheduleSubdayTypes());
    form->addWidget(new QLabel(u"一日の頻度"_s, left), row, 0);
    form->addWidget(cmbSubdayType, row++, 1, 1, 2);
    spnSubdayInterval = new QSpinBox(left);
    spnSubdayInterval->setObjectName(u"spnSubdayInterval"_s);
    spnSubdayInterval->setRange(1, 100);
    lblSubdayExec = new QLabel(left);
    lblSubdayExec->setObjectName(u"lblSubdayExec"_s);
    form->addWidget(new QLabel(u"間隔"_s, left), row, 0);
    form->addWidget(spnSubdayInterval, row, 1);
    form->addWidget(lblSubdayExec, row++, 2);

    const auto dateEdit = [left](const QString& name) {
        auto* edit = new QDateEdit(left);
        edit->setObjectName(name);
        edit->setDisplayFormat(u"yyyy/MM/dd"_s);
        edit->setCalendarPopup(true);
        // Reaches to the end of 9999 because Agent uses 99991231 as the end date of a schedule
        // without an end.
        edit->setDateRange(QDate(1990, 1, 1), QDate(9999, 12, 31));
        return edit;
    };
    const auto timeEdit = [left](const QString& name) {
        auto* edit = new QTimeEdit(left);
        edit->setObjectName(name);
        edit->setDisplayFormat(u"HH:mm:ss"_s);
        return edit;
    };
    dtpStartDay = dateEdit(u"dtpStartDay"_s);
    dtpStartTime = timeEdit(u"dtpStartTime"_s);
    dtpEndDay = dateEdit(u"dtpEndDay"_s);
    dtpEndTime = timeEdit(u"dtpEndTime"_s);
    const std::pair<QString, QWidget*> period[] = {
        {u"開始日"_s, dtpStartDay}, {u"開始時間"_s, dtpStartTime}, {u"終了日"_s, dtpEndDay}, {u"終了時間"_s, dtpEndTime}};
    for (const auto& [caption, edit] : period) {
        form->addWidget(new QLabel(caption, left), row, 0);
        form->addWidget(edit, row++, 1);
    }
    // Nine rows are filled by now, so row is 9: the empty row 9 takes the spare height, and the
    // day groups on the right span ten rows, 0 to 9.
    form->setRowStretch(row, 1);
    form->addLayout(groups, 0, 3, row + 1, 1);
    form->setColumnMinimumWidth(2, 90);
    showValues(defaultSchedule(QDate::currentDate()));
    layout->addWidget(left);

    auto* pnlRight = new QWidget(page);
    pnlRight->setObjectName(u"pnlRight"_s);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(new QLabel(u"ジョブ割当"_s, pnlRight));
    grdJob = new TqvStringGrid(pnlRight);
    grdJob->setObjectName(u"grdJob"_s);
    grdJob->setColCount(2);
    // One header row and one data row, the least the grid is given; ShowDefine keeps to that even
    // when there are no jobs.
    grdJob->setRowCount(2);
    grdJob->setFixedRows(1);
    grdJob->setFixedCols(0);
    grdJob->setHeader({u"割当"_s, u"ジョブ"_s});
    grdJob->setColWidths(0, 40);
    grdJob->setColWidths(1, 292);
    right->addWidget(grdJob, 1);
    layout->addWidget(pnlRight, 1);
    return page;
}

// Ties the controls to OnChange. textEdited and clicked come from the user alone, but the index,
// value, date and time signals also fire when the code sets a control, so ShowDefine has to clear
// the modified state after loading.
void Tfrmjobschedule::connectSignals()
{
    connect(actCompile, &QAction::triggered, this,
            [this] { runAction([this] { Compile(this); }, CompileFailureText()); });
    connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    const auto changed = [this] { OnChange(); };
    connect(txtName, &QLineEdit::textEdited, this, changed);
    connect(chkEnabled, &QCheckBox::clicked, this, changed);
    // The dependent controls are adjusted before the change is reported.
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this] {
        cmbTypeChange();
        OnChange();
    });
    connect(cmbSubdayType, &QComboBox::currentIndexChanged, this, [this] {
        cmbSubdayTypeChange();
        OnChange();
    });
    // The handler needs to know which box was clicked, as that is the one it may have to check
    // again.
    for (QCheckBox* day : chkDays)
        connect(day, &QCheckBox::clicked, this, [this, day] { chkDayofWeekClick(day); });
    for (QComboBox* box : {cmbWeek, cmbDay})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    for (QSpinBox* box : {spnInterval, spnDay, spnSubdayInterval})
        connect(box, &QSpinBox::valueChanged, this, changed);
    for (QDateEdit* edit : {dtpStartDay, dtpEndDay})
        connect(edit, &QDateEdit::dateChanged, this, changed);
    for (QTimeEdit* edit : {dtpStartTime, dtpEndTime})
        connect(edit, &QTimeEdit::timeChanged, this, changed);
    connect(grdJob, &TqvStringGrid::OnSetEditText, this, [this](int col, int row, const QString&) {
        grdJobSetEditText(col, row);
    });
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, changed);
}

int Tfrmjobschedule::serverVersion() const
{
    // Without an owner the version is 0, which leads callers into their branches for servers below
    // version 9.
    return OwnerForm() ? OwnerForm()->DBVer() : 0;
}

// ---- state ---------------------------------------------------------------------------------

void Tfrmjobschedule::ChangedIsNew()
{
    const TdmSQLServer* dm = OwnerForm() ? OwnerForm()->dmSQLServer() : nullptr;
    // A window without an owner or connection data is titled like a new one, since the full title
    // needs server and database.
    if (IsNew() || !dm) {
        setWindowTitle(u"SCHEDULE - 新規"_s);
        SetTaskCaption(u"新規"_s);
        txtName->setFocus();
    } else {
        setWindowTitle(WindowKey(txtName->text(), txtID->text(), dm->Server(), dm->DataBase())
                       + OwnerForm()->ConnectionSuffix());
        SetTaskCaption(txtName->text() + u"(ID:"_s + txtID->text() + u')');
    }
    // A new schedule has no stored definition to show as source.
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    UpdateActions();
}

void Tfrmjobschedule::UpdateActions()
{
    // On the source page the text can be run as it stands, so no edit is needed there.
    actCompile->setEnabled(Modified() || pagObject->currentWidget() == tabSource);
    actDelete->setEnabled(!IsNew());
}

QString Tfrmjobschedule::MemoNameText() const
{
    return txtName->text();
}

QString Tfrmjobschedule::ObjectText() const
{
    return u"スケジュール %1"_s.arg(txtName->text());
}

bool Tfrmjobschedule::IsRecreate() const
{
    // True where the script has to create the schedule in full: for a new one, in text mode and on
    // the source page. Otherwise Compile sends an alter script with the changes.
    return IsNew() || SourceMode == smText || pagObject->currentWidget() == tabSource;
}

// ---- values --------------------------------------------------------------------------------

void Tfrmjobschedule::showValues(const ScheduleValues& v)
{
    // An empty name in the values leaves the name field as it is.
    txtName->setText(v.name.isEmpty() ? txtName->text() : v.name);
    chkEnabled->setChecked(v.enabled);
    // The kind goes in before the interval, because once the signals are connected its change sets
    // the interval's maximum, and a spin box cuts a larger value down to that. The daily frequency
    // and its interval further down follow the same order.
    selectText(cmbType, v.kindText);
    spnInterval->setValue(v.interval.toInt());
    for (int i = 0; i < chkDays.size(); ++i)
        chkDays[i]->setChecked(v.dayMask & scheduleDayBoxes().at(i).bit);
    spnDay->setValue(v.dayOfMonth.toInt());
    selectText(cmbWeek, v.weekText);
    selectText(cmbDay, v.dayText);
    selectText(cmbSubdayType, v.subdayText);
    spnSubdayInterval->setValue(v.subdayInterval.toInt());
    dtpStartDay->setDate(v.startDate);
    dtpStartTime->setTime(v.startTime);
    dtpEndDay->setDate(v.endDate);
    dtpEndTime->setTime(v.endTime);
}

ScheduleValues Tfrmjobschedule::values() const
{
    ScheduleValues v;
    v.name = txtName->text();
    v.enabled = chkEnabled->isChecked();
    v.kindText = cmbType->currentText();
    v.interval = spnInterval->text();
    // Joins the bits of the checked days: boxes with the bits 2 and 4 give the mask 6.
    for (int i = 0; i < chkDays.size(); ++i)
        if (chkDays[i]->isChecked())
            v.dayMask |= scheduleDayBoxes().at(i).bit;
    v.dayOfMonth = spnDay->text();
    v.weekText = cmbWeek->currentText();
    v.dayText = cmbDay->currentText();
    v.subdayText = cmbSubdayType->currentText();
    v.subdayInterval = spnSubdayInterval->text();
    v.startDate = dtpStartDay->date();
    v.startTime = dtpStartTime->time();
    v.endDate = dtpEndDay->date();
    v.endTime = dtpEndTime->time();
    return v;
}

// Takes a snapshot of the form for the script builders. The name and the job marks go in twice, as
// they are now and as last saved, so that a rename or a changed assignment can be told from the
// old state.
ScheduleDef Tfrmjobschedule::toModel() const
{
    ScheduleDef def;
    def.id = txtID->text();
    def.savedName = txtName->SaveValue();
    def.values = values();
    // Row 0 is the header. The blank row that stands in for an empty job list has no name and is
    // skipped.
    for (int row = 1; row < grdJob->RowCount(); ++row) {
        const QString name = grdJob->Cells(1, row);
        if (name.isEmpty())
            continue;
        def.jobs << ScheduleJob{name, grdJob->Cells(0, row) == u"1"_s, grdJob->GetSaveCells(0, row) == u"1"_s};
    }
    return def;
}

// ---- control rules -------------------------------------------------------------------------

void Tfrmjobschedule::cmbTypeChange()
{
    // Enables the controls that apply to the chosen kind. Disabled ones keep their values, and
    // values still reads them.
    const ScheduleControlState s = scheduleControlState(cmbType->currentText(), cmbSubdayType->currentText());
    spnInterval->setEnabled(s.interval);
    spnInterval->setMaximum(s.intervalMax);
    lblExec->setText(s.unitText);
    for (QCheckBox* day : chkDays)
        day->setEnabled(s.dayBoxes);
    spnDay->setEnabled(s.dayOfMonth);
    cmbWeek->setEnabled(s.weekAndDay);
    cmbDay->setEnabled(s.weekAndDay);
    cmbSubdayType->setEnabled(s.subdayType);
    dtpStartDay->setEnabled(s.start);
    dtpStartTime->setEnabled(s.start);
    // The daily part depends on the kind as well, so it is worked out again here.
    cmbSubdayTypeChange();
}

void Tfrmjobschedule::cmbSubdayTypeChange()
{
    const ScheduleControlState s = scheduleControlState(cmbType->currentText(), cmbSubdayType->currentText());
    spnSubdayInterval->setEnabled(s.subdayInterval);
    dtpEndDay->setEnabled(s.end);
    dtpEndTime->setEnabled(s.end);
    lblSubdayExec->setText(s.subdayUnitText);
    // A maximum of 0 means there is none to apply, and the former one stays.
    if (s.subdayIntervalMax > 0)
        spnSubdayInterval->setMaximum(s.subdayIntervalMax);
}

void Tfrmjobschedule::chkDayofWeekClick(QCheckBox* clicked)
{
    // With a day still checked the click is a normal change. Otherwise it is undone without
    // OnChange; setChecked does not emit clicked, so this handler is not entered again.
    for (const QCheckBox* day : std::as_const(chkDays))
        if (day->isChecked()) {
            OnChange();
            return;
        }
    // At least one day: the last one cannot be unchecked.
    clicked->setChecked(true);
}

void Tfrmjobschedule::grdJobSetEditText(int ACol, int ARow)
{
    // Cells filled by ShowDefine are no edits, and column 1 holds just the job names.
    if (m_loading || ACol != 0)
        return;
    // Below version 9 a schedule belongs to one job.
    if (serverVersion() < 9 && grdJob->Cells(0, ARow) == u"1"_s) {
        for (int row = 1; row < grdJob->RowCount(); ++row)
            if (row != ARow)
                grdJob->setCells(0, row, QString());
    }
    OnChange();
}

void Tfrmjobschedule::pnlRightResize()
{
    // Gives the job column what the mark column leaves, less 20 pixels, but at least 40: a
    // viewport of 400 with a mark column of 40 gives 340.
    grdJob->setColWidths(1, std::max(grdJob->viewport()->width() - grdJob->columnWidth(0) - 20, 40));
}

void Tfrmjobschedule::resizeEvent(QResizeEvent* event)
{
    // Uses grdJob right after the base class, so the grid has to exist before a resize arrives;
    // the constructor builds the layout first.
    TAgentForm::resizeEvent(event);
    pnlRightResize();
}

// ---- loading -------------------------------------------------------------------------------

void Tfrmjobschedule::ShowDefine(bool Drop)
{
    // Runs on every way out of ShowDefine, also when SilentAbort is thrown. Being declared before
    // the loading flag, it is destroyed after it, so the modified state is cleared once the flag
    // has its former value again.
    struct Finish {
        Tfrmjobschedule& w;
        ~Finish()
        {
            if (w.grdJob->InplaceEditor())
                w.grdJob->InplaceEditor()->hide();
            w.SetModified(false);
            w.UpdateActions();
        }
    } finish{*this};
    const QScopedValueRollback loading(m_loading, true);
    const WaitCursor wait;
    // No later step sets the start date of a new schedule, so it opens with today's date.
    dtpStartDay->setDate(QDate::currentDate());
    TfrmObject& owner = *OwnerForm();
    Connection& db = owner.dmSQLServer()->Connection();
    const int version = serverVersion();

    grdJob->setOptions(grdJob->Options() & ~TqvGridOptions(goEditing));
    // The assignment can be changed from version 9 on, or while the schedule is new; an existing
    // one on an older server gets the other check box style.
    grdJob->SetEditStyles(0, version >= 9 || IsNew() ? geCheckBox : geViewCheckBox);
    const QList<ScheduleJob> jobs = loadScheduleJobs(db, txtID->text());
    // Without jobs the grid still has two rows, with three jobs it has four.
    grdJob->setRowCount(std::max(int(jobs.size()), 1) + 1);
    // Blanks the first data row, so no job from an earlier load remains when the new list is
    // empty.
    grdJob->setCells(0, 1, QString());
    grdJob->setCells(1, 1, QString());
    for (int i = 0; i < jobs.size(); ++i) {
        grdJob->setCells(0, i + 1, jobs[i].checked ? u"1"_s : QString());
        grdJob->setCells(1, i + 1, jobs[i].name);
    }
    grdJob->setEnabled(!jobs.isEmpty());

    if (!IsNew()) {
        // Needs the grid filled above, because the checked job is read from it through toModel.
        const std::optional<QStringList> row = loadScheduleRow(db, owner.serverKind(), txtID->text(),
                                                               firstCheckedJob(toModel()));
        if (!row) {
            // In text mode the failure is not shown here; SilentAbort ends the load in both cases.
            if (SourceMode != smText)
                MsgBox(u"定義情報を読み込めませんでした。"_s, MB_ICONERROR);
            throw SilentAbort();
        }
        showValues(scheduleFromRow(*row, values()));
    }
    // Called outright because selecting the kind that is already shown fires no signal, and a new
    // schedule does not pass through showValues here.
    cmbTypeChange();
    // From here on the loaded name and marks are the saved state that toModel compares against, so
    // this has to follow the filling of the controls.
    txtName->Save();
    grdJob->Save();
    pnlRightResize();
    // The script is made when it will be seen or used as text. It comes after the saves, so its
    // saved and current values agree.
    if (!IsNew() && (pagObject->currentWidget() == tabSource || SourceMode == smText)) {
        const ScheduleDef def = toModel();
        TqvMemo* editor = fraMemo->txtSQL;
        editor->setText(
            (Drop ? scheduleDropScript(def, version) : scheduleCreateScript(def, version)).join(u"\r\n"_s));
        // Otherwise undo could take the user back to the text from before the load.
        editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor->setCursorPosition(0, 0);
    }
}

// ---- commands ------------------------------------------------------------------------------

void Tfrmjobschedule::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Leaves the control being edited before toModel reads the form.
    ExitActiveControl();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    const int version = serverVersion();
    const ScheduleDef def = toModel();
    // A name is required, and below version 9 also a job, since the schedule can exist only as
    // part of one.
    if (TrimBlank(def.values.name).isEmpty() || (version < 9 && firstCheckedJob(def).isEmpty())) {
        MsgBox(TrimBlank(def.values.name).isEmpty() ? u"名前を入力して下さい。"_s : u"割当先のジョブを選択して下さい。"_s,
               MB_ICONWARNING);
        txtName->setFocus();
        throw SilentAbort();
    }
    // Both are fixed before the script runs, as they decide the script, the way it is run and
    // whether an id has to be read.
    const bool existing = !IsNew();
    const bool recreate = IsRecreate();
    QStringList script;
    // An existing schedule that is created anew has to be dropped first; the drop goes in front of
    // the source text as well as of a generated script.
    if (existing && recreate)
        script << scheduleDropScript(def, version);
    if (pagObject->currentWidget() == tabSource)
        script << fraMemo->txtSQL->text();
    else
        script << (recreate ? scheduleCreateScript(def, version) : scheduleAlterScript(def, version));
    // An alter script without changes comes out blank. The user is told, and the page is loaded
    // again without sending anything.
    if (TrimBlank(script.join(u"\r\n"_s)).isEmpty()) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    // A re-creation that failed after its drop would lose the schedule.
    if (!runScript(script, def.values.name, existing && recreate))
        return;
    // Stays true after an alter, which leaves the id as it was.
    bool idKnown = true;
    if (recreate) {
        // The schedule exists now: a failed id read is told, and the compile still ends below,
        // without reading back a schedule it cannot name.
        const QString notRead = u"スケジュール %1 は作成されましたが、IDを読み込めませんでした。"_s.arg(def.values.name);
        QString id;
        try {
            id = loadNewScheduleId(owner->dmSQLServer()->Connection(), owner->serverKind(), def.values.name,
                                   firstCheckedJob(def));
            if (id.isEmpty())
                MsgBox(notRead, MB_ICONWARNING);
        } catch (const std::exception& e) {
            ShowErrorBox(e, notRead);
        }
        // Also set when the read failed: the field becomes empty, so the id of the dropped
        // schedule does not linger in the window.
        txtID->setText(id);
        idKnown = !id.isEmpty();
    }
    finishCompile(def.values.name, idKnown);
}

QString Tfrmjobschedule::HistoryName(const QString&) const
{
    // The history goes by id, since a schedule's name need not be unique.
    return txtID->text();
}

void Tfrmjobschedule::actDeleteExecute()
{
    // Passes just the first statement of the drop script, so that list must not be empty.
    deleteObject(u"オブジェクトを削除しますか？"_s, scheduleDropScript(toModel(), serverVersion()).first(),
                 u"オブジェクトが削除されました。"_s);
}

// ---- registration --------------------------------------------------------------------------

void InstallScheduleWindow()
{
    // The arguments come as id, then name. A missing one reads as an empty string, and an empty id
    // opens a new schedule.
    RegisterObjectOpener({kScheduleObjType}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return Tfrmjobschedule::Create(owner, a.value(0).toString(), a.value(1).toString());
    });
    ScriptWriters().add(kScheduleObjType, writeScheduleScript);
}
