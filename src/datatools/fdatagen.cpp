/*
 * Opens a modal window that prepares generated rows for one table. ShowWindow() writes the table's
 * names into the controls, checks for a clustered index, loads columns and keys, then blocks until
 * the window closes. The names come first because names() reads them back from the controls for
 * both reads. LoadColumns() fills m_columns, on which the SQL builders, the link queries and
 * SetParamValues() then work. The list's rows refer to m_columns by position, so the two must be
 * renewed together.
 */
#include "datatools/fdatagen.h"

#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "controls/rdata.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/windowsize.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kDataGenSizeKey = u"GUI\\DATAGENERATE"_s;
constexpr int kKeyImage = 46;
constexpr int kGeneratorIcon = 103;
constexpr int kExecImage = 28;
constexpr int kTestImage = 43;
constexpr int kExitImage = 42;

TfrmDataGenerate::ModalRunner& modalRunner()
{
    static TfrmDataGenerate::ModalRunner runner;
    return runner;
}

} // namespace

void TfrmDataGenerate::SetModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

TfrmDataGenerate::TfrmDataGenerate(TfrmObject& owner) : TqvForm(owner), FOwner(owner)
{
    // a top-level window of its own, never entered into the multiple-document area
    setParent(static_cast<QWidget*>(&owner.mainForm()), Qt::Window | Qt::WindowStaysOnTopHint);
    // ShowWindow() owns the window through a unique_ptr and still uses it after it has closed;
    // deletion on close would leave that pointer dangling and delete the window twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"データ生成ツール"_s);
    createLayout();
    FormCreate();
    SetObjectIcon(kGeneratorIcon);
}

void TfrmDataGenerate::createLayout()
{
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnExec = new QPushButton(u"実行(&E)"_s, this);
    btnTest = new QPushButton(u"テスト(&T)"_s, this);
    btnExit = new QPushButton(u"終了(&X)"_s, this);
    const TqvImageList& buttons = FOwner.mainForm().imgButton();
    btnExec->setIcon(buttons.icon(kExecImage));
    btnTest->setIcon(buttons.icon(kTestImage));
    btnExit->setIcon(buttons.icon(kExitImage));
    pnlName = new QWidget(this);
    auto* names = new QHBoxLayout(pnlName);
    names->setContentsMargins(0, 0, 0, 0);
    cmbDatabase = new QComboBox(pnlName);
    cmbSchema = new QComboBox(pnlName);
    txtName = new QLineEdit(pnlName);
    // Editable, because the boxes get no items here: setCurrentText() puts text without a matching
    // item into an editable box but leaves any other box unchanged.
    for (QComboBox* box : {cmbDatabase, cmbSchema})
        box->setEditable(true);
    names->addWidget(cmbDatabase);
    names->addWidget(cmbSchema);
    names->addWidget(txtName, 1);
    // Disabled for the user only: the code still fills and reads these fields, and the user cannot
    // move them away from the columns already loaded.
    pnlName->setEnabled(false);
    bar->addWidget(btnExec);
    bar->addWidget(btnTest);
    bar->addWidget(btnExit);
    bar->addWidget(pnlName, 1);
    root->addLayout(bar);
    btnExec->setFocusPolicy(Qt::NoFocus);
    btnTest->setFocusPolicy(Qt::NoFocus);
    connect(btnTest, &QPushButton::clicked, this, [this] { RunCommand([this] { btnTestClick(); }); });
    btnExit->setFocusPolicy(Qt::NoFocus);
    connect(btnExec, &QPushButton::clicked, this, [this] { RunCommand([this] { btnExecClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });

    pagGenerate = new QTabWidget(this);
    tabOption = new QWidget;
    tabLog = new QWidget;
    pagGenerate->addTab(tabOption, u"オプション"_s);
    pagGenerate->addTab(tabLog, u" 結果"_s);
    root->addWidget(pagGenerate, 1);

    createOptionPage();

    auto* log = new QVBoxLayout(tabLog);
    txtLog = new TqvMemo(tabLog);
    txtLog->setObjectName(u"txtLog"_s);
    txtLog->setReadOnly(true);
    log->addWidget(txtLog, 1);
    fraData = new TfraData(tabLog, this);
    fraData->setObjectName(u"fraData"_s);
    log->addWidget(fraData, 1);
}

void TfrmDataGenerate::setupResultFrame()
{
    fraData->SetTableName(u"DATAGEN"_s);
    fraData->qryData.setConnection(&FOwner.dmSQLServer()->Connection());
    fraData->qryData.close();
    txtLog->show();
    fraData->hide();
    // the frame only shows a trial's rows: nothing to edit, export or write back
    for (QAction* item : {fraData->btnUpdate, fraData->btnExcel, fraData->btnCopy, fraData->btnInsert,
                          fraData->btnIns, fraData->btnDel, fraData->btnS1, fraData->btnS2})
        item->setVisible(false);
}

void TfrmDataGenerate::applyEditorLooks()
{
    ApplyOptionFont(txtVariable);
    ApplyOptionFont(grdIn);
    grdIn->Clear();
    // A log is no script: words that look like SQL keep the text's colour.
    TqvMemoProp log = txtLog->Prop();
    for (const int kind : {ccComment, ccStr, ccSymbol, ccInt, ccReserve})
        log.View.Colors[std::size_t(kind)].Color = log.Font.Color;
    log.View.Brackets.clear();
    txtLog->AssignProp(log);
    // Read after ApplyOptionFont() above: the properties include the font, so an earlier copy
    // would bring the old font back when assigned.
    TqvMemoProp value = txtVariable->Prop();
    value.Leftbar.Visible = false;
    value.HorzScrollBar = false;
    value.VertScrollBar = true;
    txtVariable->AssignProp(value);
}

// For database Sales, schema dbo and table Orders this gives データ生成ツール - Sales.dbo.Orders. The
// texts go in with one arg() call, so a %1 inside a name is not taken for a placeholder.
QString TfrmDataGenerate::ActionContext() const
{
    return u"%1 - %2.%3.%4"_s.arg(windowTitle(), cmbDatabase->currentText(), cmbSchema->currentText(), txtName->text());
}

void TfrmDataGenerate::RunCommand(const std::function<void()>& command)
{
    RunUserAction(command, ActionContext());
}

TInsertTarget TfrmDataGenerate::InsertTarget() const
{
    return {cmbSchema->currentText(), txtName->text()};
}

DataGenNames TfrmDataGenerate::names() const
{
    return {cmbDatabase->currentText(), cmbSchema->currentText(), txtName->text(),
            cmbMasterDatabase->currentText(), cmbLinkDatabase->currentText(), FSetSqlKind};
}

bool TfrmDataGenerate::CheckClusteredIndex()
{
    return DataGenCheckClusteredIndex(FOwner.dmSQLServer()->Connection(), FOwner.serverKind(), names());
}

bool TfrmDataGenerate::LoadColumns()
{
    const WaitCursor wait;
    // The model and the list are emptied before the read, so a read that fails leaves no rows
    // pointing into old columns.
    ClearColParams();
    lstColumn->clear();
    auto loaded = LoadDataGenColumns(FOwner.dmSQLServer()->Connection(), FOwner.serverKind(), names(),
                                     rdoMaster->isChecked());
    if (!loaded)
        return false;
    m_columns = std::move(loaded->columns);
    m_keys = loaded->keys;
    std::vector<TqvListItem> rows;
    rows.reserve(std::size_t(m_columns.size()));
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const TColParams& c = m_columns[i];
        // the list can be re-sorted by its headers: the row keeps the position of its entry
        rows.push_back({c.ColumnName,
                        {loaded->typeTexts.value(i), c.NotNull ? u"Y"_s : QString(), QString(), QString()},
                        m_keys.FPrimary.contains(c.ColumnName) ? kKeyImage : -1,
                        int(i)});
    }
    lstColumn->addItems(std::move(rows));
    if (lstColumn->count() > 0)
        lstColumn->selectOnly(0);
    // A preset parent is filled in before the radio button is checked and cmbMasterTableSelect()
    // runs, so both find its schema and table in place. The checked state also goes into any later
    // LoadDataGenColumns() call.
    if (loaded->parentPreset()) {
        cmbMasterSchema->setCurrentText(loaded->masterSchema);
        cmbMasterTable->setCurrentText(loaded->masterTable);
        rdoMaster->setChecked(true);
        cmbMasterTableSelect(false);
    }
    const QStringList templates = DataGenTemplateItems(AppDataDir + u"DATAGEN/"_s);
    for (QComboBox* box : {cmbTemplate1, cmbTemplate2}) {
        box->clear();
        box->addItems(templates);
    }
    return true;
}

// Rows come in the order the list shows them, each with its position in m_columns. With three
// columns sorted into reverse order the positions read 2, 1, 0.
QList<DataGenListRow> TfrmDataGenerate::ListRows() const
{
    QList<DataGenListRow> rows;
    rows.reserve(lstColumn->count());
    for (int i = 0; i < lstColumn->count(); ++i)
        rows.append({lstColumn->item(i).caption, lstColumn->item(i).data.toInt()});
    return rows;
}

// An empty tableName means the window's own table. Another name replaces the table but keeps the
// schema: #work with schema dbo gives the target dbo and #work.
QString TfrmDataGenerate::GetInsertSQL(const QString& tableName)
{
    LoadDataGenTemplates(m_columns, AppDataDir + u"DATAGEN/"_s);
    return DataGenInsertSQL(m_columns, ListRows(),
                            {cmbSchema->currentText(), tableName.isEmpty() ? txtName->text() : tableName});
}

// Follows the target rule of GetInsertSQL(), but the primary key goes along too, so LoadColumns()
// must have filled m_keys.
QString TfrmDataGenerate::GetUpdateSQL(const QString& tableName)
{
    LoadDataGenTemplates(m_columns, AppDataDir + u"DATAGEN/"_s);
    return DataGenUpdateSQL(m_columns, ListRows(), m_keys.FPrimary,
                            {cmbSchema->currentText(), tableName.isEmpty() ? txtName->text() : tableName});
}

void TfrmDataGenerate::OpenLinkQueries()
{
    CloseLinkQueries();
    const auto selects = DataGenLinkQueries::Selects(m_columns, FOwner.Use(cmbDatabase->currentText()));
    m_links.Open(FOwner.dmSQLServer()->Connection(), selects);
}

void TfrmDataGenerate::NextLinkRows(IDataGenRandom& random)
{
    m_links.NextLinkRows(random);
}

void TfrmDataGenerate::CloseLinkQueries()
{
    m_links.Close();
}

// One call makes one row: NextLinkRows() runs first, then params is filled. A second call for the
// same row would advance the link queries again, so OpenLinkQueries() comes once before the rows
// and this once per row.
void TfrmDataGenerate::SetParamValues(qint64 row, int index, const DataGenParamPlan& plan, Params& params,
                                      IDataGenRandom& random, const QStringList* parentColumns,
                                      const QStringList* parentRow)
{
    NextLinkRows(random);
    DataGenFillRow(plan, m_columns, row, index, random, {&m_links, parentColumns, parentRow}, params);
}

void TfrmDataGenerate::ReadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kDataGenSizeKey);
}

void TfrmDataGenerate::WriteWindowSize()
{
    SaveNormalWindowSize(*this, kDataGenSizeKey);
}

// Leaves the list alone, whose rows then hold positions that no longer exist. A caller that goes
// on using the window must clear the list as well, as LoadColumns() does.
void TfrmDataGenerate::ClearColParams()
{
    m_columns.clear();
}

void TfrmDataGenerate::runModal()
{
    // An installed runner replaces both show() and the loop: it gets the window not yet shown, and
    // the call ends when the runner returns.
    if (modalRunner()) {
        modalRunner()(*this);
        return;
    }
    QEventLoop loop;
    // Lets closeEvent() end this loop. It is reset after exec() because the loop lives in this
    // stack frame, and a later close would otherwise reach a dead object.
    m_loop = &loop;
    show();
    loop.exec();
    m_loop = nullptr;
}

void TfrmDataGenerate::closeEvent(QCloseEvent* event)
{
    // The base class decides first. A refused close leaves the window open, so the loop must go
    // on; m_loop is null when a runner stands in for it.
    TqvForm::closeEvent(event);
    if (event->isAccepted() && m_loop)
        m_loop->quit();
}

void TfrmDataGenerate::ShowWindow(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                                  const QString& ObjectName)
{
    const std::unique_ptr<TfrmDataGenerate> w(new TfrmDataGenerate(AOwner));
    // On every end, a failure included: the model goes, the size is kept while normal.
    struct Cleanup {
        // Declared after w, so it is destroyed before it: the destructor still finds a living
        // window on every return below.
        TfrmDataGenerate& w;
        ~Cleanup()
        {
            w.ClearColParams();
            w.WriteWindowSize();
            w.CloseLinkQueries();
        }
    } cleanup{*w};

    w->setupResultFrame();
    const bool azure = AOwner.serverKind().azure;
    // Set before the two reads below, which take their names from the controls. The parent's
    // database and schema start as the table's own; LoadColumns() may replace the schema.
    w->cmbDatabase->setCurrentText(DataBase);
    w->cmbSchema->setCurrentText(Schema);
    w->txtName->setText(ObjectName);
    w->cmbMasterDatabase->setCurrentText(DataBase);
    w->cmbMasterSchema->setCurrentText(Schema);
    // one database per connection on Azure
    w->cmbMasterDatabase->setEnabled(!azure);
    w->cmbLinkDatabase->setEnabled(!azure);
    w->pagGenerate->setCurrentWidget(w->tabOption);
    const QDate today = QDate::currentDate();
    w->dtpDateFrom->setDate(today);
    // addMonths() stays within the target month: from 31 January the range ends on 28 or 29
    // February, not in March.
    w->dtpDateTo->setDate(today.addMonths(1));
    // The indexes, columns and keys the generator stands on: without them it does not open.
    const QString notOpened = u"%1を開けませんでした。"_s.arg(w->windowTitle());
    // Starts as false, so the window opens only after a check that ran to its end and found an
    // index.
    bool clustered = false;
    RunRead([&] { clustered = w->CheckClusteredIndex(); },
            u"%1.%2 のクラスタインデックスを読み込めませんでした。"_s.arg(Schema, ObjectName), notOpened);
    if (!clustered) {
        MsgBox(u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s, MB_ICONWARNING);
        return;
    }
    bool loaded = false;
    RunRead([&] { loaded = w->LoadColumns(); }, u"%1.%2 の列とキーを読み込めませんでした。"_s.arg(Schema, ObjectName),
            notOpened);
    if (!loaded)
        return;
    w->applyEditorLooks();
    w->rdoNormalClick();
    w->ReadWindowSize();
    w->runModal();
}
