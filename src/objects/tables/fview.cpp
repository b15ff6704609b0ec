// The view window: construction, pages, load, scripts, compile and the new view's template.
#include "objects/tables/fview.h"

#include "controls/fmemo.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/fsource_build.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rcross.h"
#include "objects/common/rgrant.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_data.h"
#include "objects/tables/fview_build.h"
#include "objects/tables/fview_load.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rexplan.h"
#include "sqleditor/rmemo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// In the order of the vg columns: name, type, length, not null, default, comment. The widths are
// fixed at setup except for the comment column, whose 200 is a minimum that fitCommentColumn()
// widens.
constexpr int kViewGridWidths[vgColumnCount] = {160, 110, 60, 40, 140, 200};
constexpr int kViewGridRowHeight = 18;
constexpr int kViewCommentColumnSlack = 24;

} // namespace

// ---- construction ----------------------------------------------------------------------------

// The view window as the data page's window: columns and comments from the column grid.
class TfrmView::DataSubject final : public IDataPageWindow {
public:
    // Only keeps the reference. The view creates this object in its initializer list, before its
    // grid and pages exist, so nothing of the view may be used here.
    explicit DataSubject(TfrmView& view) : m_view(view) {}
    DataSelectObject DataObject() const override { return DataSelectObject::View; }
    int DataTopRecord() const override { return m_view.DefTopRecord(); }
    QList<DataColumn> DataColumns() const override
    {
        QList<DataColumn> columns;
        // Row 0 is the header. The grid keeps one blank row even when there are no columns, and
        // skipping empty names keeps that row out of the list.
        for (int r = 1; r < m_view.grdColumn->RowCount(); ++r)
            if (const QString name = m_view.grdColumn->Cells(vgName, r); !name.isEmpty())
                columns.append({name, m_view.grdColumn->Cells(vgType, r)});
        return columns;
    }
    // The page counts columns from 0 and the grid has its header in row 0, so column 0 is grid row
    // 1.
    QString DataColumnComment(int row) const override { return m_view.grdColumn->Cells(vgComment, row + 1); }
    // Hands out the view's own list, not a copy: what the page changes in it is what
    // CompileScript() and AfterCompile() clear.
    QStringList& DataShowFields() override { return m_view.FShowFld; }
    // The data page gets the smShow environment whatever the window's SourceMode is.
    ScriptEnv DataScriptEnv() const override { return m_view.scriptEnv(smShow); }
    void DataRunAction(const std::function<void()>& action) override { m_view.runAction(action); }

private:
    TfrmView& m_view;
};

TfrmView* TfrmView::Create(TfrmObject& AOwner, const QString& Database, const QString& Schema,
                           const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord)
{
    // Open() can leave with SilentAbort, when the view is open already or not found; the opener in
    // InstallViewWindow() turns that into a null result. The kind of type 47 is dereferenced
    // unchecked, so it has to be known by then.
    TfrmView* window = TqvDefinitionForm::Open<TfrmView>(
        AOwner, *DefinitionKindOf(47), DefinitionIdentity{Database, Schema, ObjectName, {}}, OpenMode, DefTopRecord);
    window->SetReportList();
    return window;
}

// The order of the steps matters: m_dataSubject exists before createPages() hands it to the data
// page, createDefinePage() makes the grid that setupGrid() shapes, and connectBoxes() comes after
// the setup so that shaping the grid runs none of its handlers.
TfrmView::TfrmView(TfrmObject& owner, const DefinitionKind& kind, int defTopRecord)
    : TqvDefinitionForm(owner, kind), m_dataSubject(std::make_unique<DataSubject>(*this)),
      m_defTopRecord(defTopRecord)
{
    setObjectName(u"frmView"_s);
    createDefinePage();
    createPages();
    setupGrid();
    connectBoxes();
    rebuildMenu();
    if (azure()) {
        cmbDatabase->setEnabled(false);
        txtComment->setEnabled(false);
    }
}

// Deleting the page here also takes it out of its parent's list of children, so Qt does not delete
// it a second time with the rest of the window.
TfrmView::~TfrmView()
{
    // The page asks m_dataSubject, which goes before the window's children.
    delete DataPage;
}

void TfrmView::createDefinePage()
{
    tabDefine->setObjectName(u"tabDefine"_s);
    auto* pnlComment = new QWidget(tabDefine);
    pnlComment->setObjectName(u"pnlComment"_s);
    auto* row = new QHBoxLayout(pnlComment);
    row->setContentsMargins(4, 2, 4, 2);
    lblComment = new QLabel(u"コメント"_s, pnlComment);
    txtComment = new TqvStrEdit(pnlComment);
    txtComment->setObjectName(u"txtComment"_s);
    row->addWidget(lblComment);
    row->addWidget(txtComment, 1);
    tabDefine->layout()->addWidget(pnlComment);
    grdColumn = new TTableColumnGrid(tabDefine);
    grdColumn->setObjectName(u"grdColumn"_s);
    tabDefine->layout()->addWidget(grdColumn);
}

// The tabs are added in the order of the calls: source, data, plan, permissions, cross references.
// Moving a block therefore moves its tab.
void TfrmView::createPages()
{
    addSourcePage()->setObjectName(u"tabSource"_s);
    DataPage = new TTableDataPage(*this, *m_dataSubject);
    tabData = addPage(PageRole::Data, DataPage);
    tabData->setObjectName(u"tabData"_s);
    // The plan page has no role of its own; it sits between the data and permission pages.
    tabExplan = new QWidget(pagObject);
    tabExplan->setObjectName(u"tabExplan"_s);
    auto* explanLayout = new QVBoxLayout(tabExplan);
    explanLayout->setContentsMargins(0, 0, 0, 0);
    splExplan = new QSplitter(Qt::Vertical, tabExplan);
    splExplan->setObjectName(u"splExplan"_s);
    splExplan->setChildrenCollapsible(false);
    fraExplan = new TfraExplan(splExplan);
    fraExplan->setObjectName(u"fraExplan"_s);
    fraExplan->RegisterQueries(*this);
    splExplan->addWidget(fraExplan);
    explanLayout->addWidget(splExplan);
    pagObject->addTab(tabExplan, u"実行計画"_s);
    fraGrant = new TfraGrant(*this);
    fraGrant->setObjectName(u"fraGrant"_s);
    tabGrant = addPage(PageRole::Grant, fraGrant);
    tabGrant->setObjectName(u"tabGrant"_s);
    fraCross = new TfraCross(*this);
    fraCross->setObjectName(u"fraCross"_s);
    tabCross = addPage(PageRole::Cross, fraCross);
    tabCross->setObjectName(u"tabCross"_s);
}

void TfrmView::setupGrid()
{
    // The grid gets its size before its header and widths, which address columns by index. The
    // second row is the blank data row that also stays when a view has no columns.
    grdColumn->setColCount(vgColumnCount);
    grdColumn->setRowCount(2);
    grdColumn->setFixedCols(0);
    grdColumn->setFixedRows(1);
    grdColumn->setHeader({u"項目名"_s, u"型"_s, u"長さ"_s, u"必須"_s, u"省略時値"_s, u"コメント"_s});
    for (int c = 0; c < vgColumnCount; ++c)
        grdColumn->setColWidths(c, kViewGridWidths[c]);
    grdColumn->verticalHeader()->setDefaultSectionSize(kViewGridRowHeight);
    // goEditing is left out on purpose: grdColumnSelectCell() turns it on and off as the selection
    // moves, so that only comments can be typed.
    grdColumn->setOptions(goTabs);
    grdColumn->setGridMode(geNormal);
    grdColumn->SetEditStyles(vgNotNull, geViewCheckBox);
    // The ellipsis button leads to grdColumnEditButtonClick(), which opens the comment in a larger
    // editor.
    grdColumn->SetEditStyles(vgComment, geEllipsis);
}

void TfrmView::connectBoxes()
{
    for (TqvComboBox* box : {cmbDatabase, cmbSchema}) {
        box->setAutoSave(true);
        // txtNameExit() gets the box that was left, because a schema and a name are replaced in
        // the view's text in different ways. It reads SaveValue() as the former name and the box's
        // text as the new one.
        connect(box, &TqvComboBox::OnExit, this, [this, box] { txtNameExit(box); });
    }
    txtName->setAutoSave(true);
    connect(txtName, &QLineEdit::editingFinished, this, [this] { txtNameExit(txtName); });
    connect(txtComment, &QLineEdit::textChanged, this, [this] { OnChange(); });
    grdColumn->setOnSelectCell([this](int col, int row) { grdColumnSelectCell(col, row); });
    connect(grdColumn, &TqvStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString&) { grdColumnSetEditText(col, row); });
    connect(grdColumn, &TqvStringGrid::OnEditButtonClick, this, [this] { grdColumnEditButtonClick(); });
    // For every other cell the handler returns without painting. Where it does paint, save() and
    // restore() keep its pen from leaking into whatever the same painter draws next.
    grdColumn->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        // Azure SQL Database keeps no comments: the cells look read-only.
        if (!azure() || col != vgComment || row < grdColumn->FixedRows())
            return;
        painter->save();
        painter->fillRect(option.rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          grdColumn->Cells(col, row));
        painter->restore();
    });
}

void TfrmView::rebuildMenu()
{
    // The view's menu: its commands and output, without refresh and exit.
    mnuTool->clear();
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actDelete);
    mnuTool->addAction(actDataGenerate);
    mnuTool->addSeparator();
    mnuTool->addAction(actPrint);
    mnuTool->addAction(actSave);
}

// ---- identity and state ----------------------------------------------------------------------

bool TfrmView::azure() const
{
    // A window without an owner form counts as not Azure.
    return OwnerForm() && OwnerForm()->IsAzure();
}

// The mode is a parameter because not every script follows the window's SourceMode: OutputScript()
// asks for smText and the data page for smShow. Without an owner form the result is a default
// environment.
ScriptEnv TfrmView::scriptEnv(TSourceMode mode) const
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return {};
    const TdmSQLServer* dm = owner->dmSQLServer();
    // The comment level follows what the server itself reports, not a forced version.
    return ScriptEnvFromOptions(mode, owner->serverKind(), dm->DataBase(), owner->GetCurrentSchema(), dm->Server());
}

void TfrmView::ChangedIsNew()
{
    TqvDefinitionForm::ChangedIsNew();
    const bool isNew = IsNew();
    // A new view is its text alone: the source page shows, and is the page.
    pagObject->setTabVisible(pagObject->indexOf(tabSource), true);
    // The switch to the source page comes before the other pages are hidden; hiding the current
    // tab would make Qt pick another one by itself.
    if (isNew)
        setCurrentPageQuietly(tabSource);
    // These run in both directions, so the two pages come back once a new view has been created
    // and IsNew() turns false.
    pagObject->setTabVisible(pagObject->indexOf(tabDefine), !isNew);
    pagObject->setTabVisible(pagObject->indexOf(tabExplan), !isNew);
    if (isNew)
        txtName->setFocus();
}

// Collects the identity, the comments and the columns as they stand in the window. Each comment
// travels with its saved value, the one from the last load, so that a script can tell an edited
// comment from an untouched one.
ViewDef TfrmView::EditedView() const
{
    const DefinitionIdentity id = Identity();
    ViewDef view;
    view.database = id.database;
    view.schema = id.schema;
    view.name = id.name;
    view.comment = txtComment->text();
    view.savedComment = txtComment->SaveValue();
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
        ViewColumn c;
        c.name = grdColumn->Cells(vgName, r);
        c.type = grdColumn->Cells(vgType, r);
        c.length = grdColumn->Cells(vgLength, r);
        // "1" is the ticked state that fillGrid() writes; any other content counts as not ticked.
        c.notNull = grdColumn->Cells(vgNotNull, r) == u"1"_s;
        c.defaultValue = grdColumn->Cells(vgDefault, r);
        c.comment = grdColumn->Cells(vgComment, r);
        c.savedComment = grdColumn->GetSaveCells(vgComment, r);
        view.columns << c;
    }
    return view;
}

// ---- load ------------------------------------------------------------------------------------

bool TfrmView::LoadDefinition()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return false;
    // The view is read into a local first. If loadView() fails, the boxes and the grid have not
    // been touched and the caller gets false.
    const DefinitionIdentity id = Identity();
    ViewDef view{id.database, id.schema, id.name, {}, {}, {}};
    if (!loadView(owner->dmSQLServer()->Connection(), scriptEnv(SourceMode).server, view))
        return false;
    txtComment->setText(view.comment);
    fillGrid(view.columns);
    // Saved only after filling: this makes the loaded comments the baseline that EditedView()
    // reads back through SaveValue() and GetSaveCells(). Saved any earlier, every loaded comment
    // would look like an edit.
    txtComment->Save();
    grdColumn->Save();
    // The data page gets names and types straight from the loaded view, without the detour through
    // the grid.
    QList<DataColumn> columns;
    for (const ViewColumn& c : view.columns)
        columns.append({c.name, c.type});
    DataPage->ColumnsLoaded(columns);
    return true;
}

void TfrmView::fillGrid(const QList<ViewColumn>& columns)
{
    grdColumn->Clear();
    // One row more than there are columns, for the header, but at least two: 3 columns give 4
    // rows, and none gives 2, the header and a blank row.
    grdColumn->setRowCount(std::max(2, int(columns.size()) + 1));
    for (int i = 0; i < columns.size(); ++i) {
        const ViewColumn& c = columns[i];
        const int r = i + 1;
        grdColumn->setCells(vgName, r, c.name);
        grdColumn->setCells(vgType, r, c.type);
        grdColumn->setCells(vgLength, r, c.length);
        grdColumn->setCells(vgNotNull, r, c.notNull ? u"1"_s : QString());
        grdColumn->setCells(vgDefault, r, c.defaultValue);
        grdColumn->setCells(vgComment, r, c.comment);
    }
    grdColumn->setCurrentCell(vgName, 1);
}

// Fills a page when it comes to the front. A new view has nothing on the server to show, so it
// returns early; the definition and source pages of an existing view need nothing here.
void TfrmView::ShowPage(QWidget* activePage)
{
    if (IsNew()) {
        // A new view's text is written from its names.
        fraMemo->txtSQL->clear();
        return;
    }
    const DefinitionIdentity id = Identity();
    if (activePage == tabGrant) {
        fraGrant->ShowData(id.database, id.schema, id.name);
    } else if (activePage == tabCross) {
        fraCross->ShowData(id.database, id.schema, id.name);
    } else if (activePage == tabData) {
        SetModified(false);
        // The data page and the plan page share one panel of DataPage. It is moved back to the
        // data page here and over to splExplan for the plan, each time before the page is filled.
        DataPage->MovePanelTo(DataPage->splWhere);
        DataPage->Show();
    } else if (activePage == tabExplan) {
        SetModified(false);
        DataPage->MovePanelTo(splExplan);
        showPlan();
    }
}

void TfrmView::showPlan()
{
    // The plan is that of the data page's own SELECT, so it follows the choices made there. An
    // empty statement is still passed on, which replaces the former one, but no plan is requested
    // for it.
    fraExplan->SetSQL(DataPage->GetDataSQL());
    if (!fraExplan->SQL().isEmpty())
        fraExplan->ShowData();
}

void TfrmView::ReleaseForClose()
{
    DataPage->CloseData();
}

// ---- scripts ---------------------------------------------------------------------------------

QStringList TfrmView::fullScript(const ScriptEnv& env)
{
    // Combines two sources: the view's text is read afresh from the server, so unsaved changes in
    // the editor are not in it, while the comments come from the window as edited.
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    const DefinitionIdentity id = Identity();
    const ModuleText text = readViewText(owner->dmSQLServer()->Connection(), env, id.database, id.schema, id.name);
    if (text.status == ModuleTextStatus::NotFound) {
        // The message belongs to smShow alone; in the other modes a missing view ends the script
        // without a word.
        if (SourceMode == smShow)
            MsgBox(u"オブジェクトが見つからないか、参照できませんでした。"_s, MB_ICONERROR);
        throw SilentAbort();
    }
    return viewFullScript(env, EditedView(), text.text);
}

QStringList TfrmView::CreateScript()
{
    // A new view has no script yet. For an existing one the whole script is made for smText or
    // while the source page is in front; from any other page only the comment changes are written.
    if (IsNew())
        return {};
    const ScriptEnv env = scriptEnv(SourceMode);
    if (SourceMode == smText || pageActive(PageRole::Source))
        return fullScript(env);
    return viewCommentScript(env, EditedView());
}

QStringList TfrmView::OutputScript()
{
    // Output is the full script whichever page is in front, unlike CreateScript().
    return fullScript(scriptEnv(smText));
}

QStringList TfrmView::DropScript()
{
    const DefinitionIdentity id = Identity();
    return viewDropScript(scriptEnv(SourceMode), id.database, id.schema, id.name);
}

QStringList TfrmView::GrantScript()
{
    QStringList script;
    fraGrant->GetSource(script);
    return script;
}

QString TfrmView::DropStatement()
{
    const DefinitionIdentity id = Identity();
    return viewDeleteStatement(scriptEnv(SourceMode), id.schema, id.name);
}

// ---- compile ---------------------------------------------------------------------------------

DefinitionScript TfrmView::CompileScript()
{
    // What is compiled depends on the page in front: the permissions, the view's text or the
    // comments. From the data, plan and cross reference pages the script stays empty.
    DefinitionScript script;
    if (pageActive(PageRole::Grant)) {
        script.items = GrantScript();
    } else if (pageActive(PageRole::Source)) {
        const QString text = fraMemo->txtSQL->text();
        if (IsNew()) {
            // A new view has nothing to drop and nothing to restore, so its text runs alone.
            script.items = QStringList{text};
        } else if (!text.trimmed().isEmpty()) {
            // DROP VIEW takes the view's triggers and permissions along: their scripts are
            // made first, and without them nothing runs.
            const DefinitionIdentity id = Identity();
            const ViewRestoreScripts restore =
                captureViewRestoreScripts(OwnerForm()->dmSQLServer()->Connection(), scriptEnv(SourceMode),
                                          ScriptWriters(), id.database, id.schema, id.name);
            if (!restore.ok) {
                MsgBox(viewRestoreFailedMessage(restore.failed), MB_ICONERROR);
                throw SilentAbort();
            }
            // The triggers and permissions captured above go into the same script as the drop and
            // the new text, so the compile can put them back.
            script = viewSourceCompileScript(DropScript(), text, restore.triggers, restore.grants);
        }
        // A blank editor drops nothing: the view would be gone with nothing to replace it.
    } else if (pageActive(PageRole::Define)) {
        script.items = viewCommentScript(scriptEnv(SourceMode), EditedView());
    }
    if (IsBlankScript(script.items))
        FShowFld.clear();
    return script;
}

void TfrmView::AfterCompile()
{
    // A compile can change the view's columns, so the data page's field list, which may name
    // columns that are gone, starts empty again.
    FShowFld.clear();
}

// ---- new view --------------------------------------------------------------------------------

void TfrmView::txtNameExit(QWidget* box)
{
    // Only a new view's text follows the name boxes. An existing view's text is left alone when
    // they change.
    if (!IsNew() || !fraMemo)
        return;
    const ScriptEnv env = scriptEnv(SourceMode);
    TqvMemo* editor = fraMemo->txtSQL;
    // With nothing written yet the template is made from the current schema and name. Once there
    // is text, only the names inside it are replaced, so what the user has typed is kept.
    if (editor->text().trimmed().isEmpty()) {
        const QStringList lines =
            viewTemplate(env, UnbracketName(cmbSchema->currentText()), UnbracketName(txtName->text()));
        editor->setText(lines.join(u"\r\n"_s));
        return;
    }
    QStringList lines = viewTextLines(editor->text());
    bool changed = false;
    // When the schema goes from "dbo" to "sales", SaveValue() still gives "dbo", the name to look
    // for, and the box gives "sales". Leaving the database box matches neither branch, so the text
    // stays as it is.
    if (box == cmbSchema) {
        changed = renameModuleSchema(lines, env, ModuleKind::View, UnbracketName(cmbSchema->SaveValue()),
                                     UnbracketName(cmbSchema->currentText()));
    } else if (box == txtName) {
        changed = renameModuleName(lines, env, UnbracketName(txtName->SaveValue()), UnbracketName(txtName->text()));
    }
    // The editor is written only when a name was really replaced; merely passing through a box
    // leaves it untouched.
    if (changed)
        editor->setText(lines.join(u"\r\n"_s));
}

// ---- column grid -----------------------------------------------------------------------------

void TfrmView::grdColumnSelectCell(int col, int row)
{
    Q_UNUSED(row);
    TqvGridOptions options = grdColumn->Options();
    // Typing is possible in the comment column alone, and not on Azure. The flag is changed in a
    // copy, so the grid is touched only when the selection moves between an editable and a locked
    // cell.
    options.setFlag(goEditing, col == vgComment && !azure());
    if (options != grdColumn->Options())
        grdColumn->setOptions(options);
}

void TfrmView::grdColumnSetEditText(int col, int row)
{
    // Keeps a change noted earlier: typing one comment back to its saved value must not make the
    // window look unmodified while another edit is still waiting.
    SetModified(Modified() || grdColumn->GetIsChangedCell(col, row));
    UpdateActions();
}

void TfrmView::grdColumnEditButtonClick()
{
    const int col = grdColumn->Col();
    const int row = grdColumn->Row();
    if (col != vgComment || azure())
        return;
    TqvInplaceEditor* editor = grdColumn->InplaceEditor();
    // While the cell is being edited its newest text is in the in-place editor and may not have
    // reached the cell yet, so the larger editor starts from there. The column and row are
    // compared because the open editor could belong to another cell.
    const bool editing = editor && grdColumn->isEditorShowing() && editor->col() == col && editor->row() == row;
    QString text = editing ? editor->text() : grdColumn->Cells(col, row);
    // The comparison is with the cell, not with the starting text: if the cell holds "a" and "ab"
    // was typed in place, confirming "ab" unchanged still stores it.
    if (TfrmMemo::ShowWindow(text) != 1 || text == grdColumn->Cells(col, row))
        return;
    grdColumn->SetEditText(col, row, text);
}

// ---- size and show ---------------------------------------------------------------------------

void TfrmView::resizeEvent(QResizeEvent* event)
{
    TqvDefinitionForm::resizeEvent(event);
    // Put off to the next turn of the event loop, when the layout has given the grid its new
    // width; measured right here, the viewport could still have the old one.
    QTimer::singleShot(0, this, &TfrmView::fitCommentColumn);
}

void TfrmView::showEvent(QShowEvent* event)
{
    TqvDefinitionForm::showEvent(event);
    if (m_viewShownOnce)
        return;
    // The width is fitted on the first show only; after that a resize is what triggers it again.
    m_viewShownOnce = true;
    QTimer::singleShot(0, this, &TfrmView::fitCommentColumn);
}

void TfrmView::fitCommentColumn()
{
    // The comment column takes what the other columns leave. With the initial widths they use 510,
    // so a viewport of 1000 gives 1000 - 510 - 24 = 466, while one of 700 gives 166, which is
    // raised to the minimum of 200.
    int used = 0;
    for (int c = 0; c < vgComment; ++c)
        used += grdColumn->columnWidth(c);
    const int width = grdColumn->viewport()->width() - used - kViewCommentColumnSlack;
    grdColumn->setColWidths(vgComment, std::max(kViewGridWidths[vgComment], width));
}

// ---- registration ----------------------------------------------------------------------------

void InstallViewWindow()
{
    // The arguments come by position: database, schema, name, open mode, top record. value()
    // returns an empty variant for one that is not there, so a short list gives empty names and
    // zeros instead of an out-of-range access.
    RegisterObjectOpener({47}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        try {
            return TfrmView::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                    TOpenMode(a.value(3).toInt()), a.value(4).toInt());
        } catch (const SilentAbort&) {
            // open already (it came forward), or not found (told)
            return nullptr;
        }
    });
    // Registered under the same type number as the window, so a view's script can be written
    // without opening one.
    ScriptWriters().add(47, writeViewScript);
}
