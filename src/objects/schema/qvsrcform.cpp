// The source and trigger windows' shared page, load, templates, compile and error list.
#include "objects/schema/qvsrcform.h"

#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/formenv.h"
#include "objects/common/fsource_load.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/modcompile_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>

#include <algorithm>

using namespace Qt::StringLiterals;

// Builds the source page and the error list, but gives the list no place yet. The constructor of
// the concrete window must call mountErrorList, because showErrors and hideErrors use the splitter
// made there.
TqvSourceForm::TqvSourceForm(TfrmObject& owner, const DefinitionKind& kind, ModuleKind module)
    : TqvDefinitionForm(owner, kind), m_module(module)
{
    addSourcePage();
    lstError = new TqvListBox(this);
    lstError->setObjectName(u"lstError"_s);
    connect(lstError, &QListWidget::itemDoubleClicked, this, [this] { lstErrorDblClick(); });
    // The old value of a rename is the box's text when it got the focus.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        for (QWidget* box : {static_cast<QWidget*>(cmbDatabase), static_cast<QWidget*>(cmbSchema),
                             static_cast<QWidget*>(txtName)}) {
            // Focus on a child, such as the line edit of an editable combo box, counts as focus in
            // the box, so a move between the two neither leaves nor enters it.
            const bool wasIn = old && (old == box || box->isAncestorOf(old));
            const bool isIn = now && (now == box || box->isAncestorOf(now));
            if (wasIn && !isIn)
                runAction([this, box] { BoxLeft(box); });
            if (isIn && !wasIn)
                BoxEntered(box);
        }
    });
    if (server().azure)
        cmbDatabase->setEnabled(false);
}

// The focus moves while the controls go: no box may be handled by a window half gone.
TqvSourceForm::~TqvSourceForm()
{
    disconnect(m_focusWatch);
}

void TqvSourceForm::mountErrorList(QWidget* above)
{
    QWidget* host = above->parentWidget();
    spl1 = new QSplitter(Qt::Vertical, host);
    spl1->setObjectName(u"spl1"_s);
    spl1->setChildrenCollapsible(false);
    // replaceWidget hands back the old layout item, which now belongs to the caller, hence the
    // delete; the widget itself lives on and moves into the splitter below. It must sit in its
    // parent's layout when this is called.
    delete host->layout()->replaceWidget(above, spl1);
    spl1->addWidget(above);
    spl1->addWidget(lstError);
    spl1->setStretchFactor(0, 1);
    lstError->hide();
    // Handle 1 is the one between the two widgets. It stays dead while the list is hidden and is
    // enabled by showErrors.
    spl1->handle(1)->setEnabled(false);
}

void TqvSourceForm::dropDefinitionPage()
{
    // Not a page change: nothing may load while the window is being built.
    const QSignalBlocker quiet(pagObject);
    // removeTab does not delete the page, so tabDefine stays a valid pointer and has to be hidden
    // by hand.
    pagObject->removeTab(pagObject->indexOf(tabDefine));
    tabDefine->hide();
}

ServerKind TqvSourceForm::server() const
{
    const TfrmObject* owner = OwnerForm();
    return owner ? owner->serverKind() : ServerKind{};
}

ScriptEnv TqvSourceForm::scriptEnv() const
{
    return FormScriptEnv(*this);
}

// ---- pages and load ------------------------------------------------------------------------

QWidget* TqvSourceForm::FirstPage(TOpenMode mode) const
{
    QWidget* chosen = nullptr;
    if (mode == omCross)
        chosen = page(PageRole::Cross);
    else if (mode == omGrant)
        chosen = page(PageRole::Grant);
    // A window without the wanted page opens on its source.
    return chosen ? chosen : tabSource;
}

void TqvSourceForm::ChangedIsNew()
{
    TqvDefinitionForm::ChangedIsNew();
    // The source page is the page of a new object too.
    pagObject->setTabVisible(pagObject->indexOf(tabSource), true);
    if (IsNew() && pagObject->currentWidget() != tabSource)
        setCurrentPageQuietly(tabSource);
}

bool TqvSourceForm::LoadDefinition()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return false;
    const DefinitionIdentity id = Identity();
    const ModuleText stored =
        readModuleText(owner->dmSQLServer()->Connection(), scriptEnv(), m_module, id.database, id.schema, id.name);
    // NotFound is the one status that fails the load, and m_text then keeps its former value. With
    // other statuses the text is taken as it came.
    if (stored.status == ModuleTextStatus::NotFound)
        return false;
    m_text = stored.text;
    return true;
}

void TqvSourceForm::ShowPage(QWidget* activePage)
{
    Q_UNUSED(activePage);
    if (!IsNew())
        return;
    // A new object reads nothing, but the session works in its database from now on, as
    // after the read of an existing one.
    TfrmObject* owner = OwnerForm();
    const QString database = cmbDatabase->currentText();
    if (owner && !database.isEmpty())
        owner->ExecuteSQL(owner->Use(database));
    // An empty list, as a trigger without a table gives, leaves the editor empty.
    setEditorLines(NewObjectText());
    // The undo history is emptied so that undo cannot take the template away again.
    fraMemo->txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    fraMemo->txtSQL->setCursorPosition(0, 0);
}

QStringList TqvSourceForm::CreateScript()
{
    const DefinitionIdentity id = Identity();
    // This scripts the text of the last load, not what has been typed since; OutputScript is the
    // one that takes the editor's lines.
    return moduleSourceScript(scriptEnv(), m_module, id.database, id.schema, id.name, m_text);
}

QStringList TqvSourceForm::DropScript()
{
    const DefinitionIdentity id = Identity();
    return moduleDropScript(scriptEnv(), m_module, id.database, id.schema, id.name);
}

QStringList TqvSourceForm::OutputScript()
{
    return EditorLines();
}

DefinitionScript TqvSourceForm::CompileScript()
{
    // The source page has its own road; the dependency page compiles nothing.
    if (pageActive(PageRole::Grant))
        return DefinitionScript{GrantScript(), false};
    return {};
}

QString TqvSourceForm::DropStatement()
{
    const DefinitionIdentity id = Identity();
    return ModuleDropStatement(scriptEnv(), m_module, id.schema, id.name);
}

// ---- editor text, templates and renames ------------------------------------------------------

QStringList TqvSourceForm::EditorLines() const
{
    // Splitting at LF and cutting one CR handles both line ends: "a\r\nb" and "a\nb" each give "a"
    // and "b". An empty editor gives one empty line, not an empty list, so isEmpty() on the result
    // does not tell whether there is text.
    QStringList lines = fraMemo->txtSQL->text().split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

void TqvSourceForm::setEditorLines(const QStringList& lines)
{
    fraMemo->txtSQL->setText(lines.join(u"\r\n"_s));
}

bool TqvSourceForm::TemplateOnLeaving(QWidget* box) const
{
    // The template takes its names from these two boxes, so leaving the database box does not
    // write one here; the trigger window counts that box too.
    return box == cmbSchema || box == txtName;
}

QStringList TqvSourceForm::TemplateText()
{
    return moduleTemplate(scriptEnv(), m_module, UnbracketName(cmbSchema->currentText()),
                          UnbracketName(txtName->text()));
}

void TqvSourceForm::BoxEntered(QWidget* box)
{
    m_enteredBox = box;
    // A box other than txtName must be a combo box, as the cast is not checked.
    m_enteredValue = box == txtName ? txtName->text() : static_cast<QComboBox*>(box)->currentText();
}

void TqvSourceForm::BoxLeft(QWidget* box)
{
    // Names drive the text of a new object alone; the source of an existing one is never rewritten
    // from the boxes.
    if (!IsNew() || !pnlName->isEnabled())
        return;
    // A box whose entry was not recorded has an empty old name. The record is cleared next, so one
    // entry serves one leaving.
    const QString oldValue = m_enteredBox == box ? m_enteredValue : QString();
    m_enteredBox = nullptr;
    // A blank editor has nothing to rename in: it gets a template, or stays blank if this box
    // writes none.
    if (IsBlankScript({fraMemo->txtSQL->text()})) {
        if (TemplateOnLeaving(box))
            setEditorLines(TemplateText());
        return;
    }
    QStringList lines = EditorLines();
    const ScriptEnv env = scriptEnv();
    bool changed = false;
    // An empty old name is "[]" in the text (a trigger's table template written before the
    // name was typed), so it is renamed like any other.
    if (box == cmbSchema) {
        changed = renameModuleSchema(lines, env, m_module, UnbracketName(oldValue),
                                     UnbracketName(cmbSchema->currentText()));
    } else if (box == txtName) {
        changed = renameModuleName(lines, env, UnbracketName(oldValue), UnbracketName(txtName->text()));
    }
    // Leaving the database box, or leaving a name as it was, must not rewrite the editor. When a
    // rename does, all line ends become CR LF.
    if (changed)
        setEditorLines(lines);
}

// ---- compile -------------------------------------------------------------------------------

void TqvSourceForm::Compile(QObject* Sender)
{
    // The old list goes first, so that errors of the last run do not stand beside the new one; its
    // height is kept for the next failure.
    collapseErrorList();
    if (pageActive(PageRole::Source))
        compileSource();
    else
        TqvDefinitionForm::Compile(Sender);
    UpdateActions();
}

// Checks the names and the text, builds a plan, has RunModuleCompile run it in one transaction,
// and shows the errors or the success. IsNew() shapes the plan: an existing object gets a drop and
// the lines that restore what the drop takes, a new one gets neither. The flag changes on success,
// so a new object that failed is tried again without a drop.
void TqvSourceForm::compileSource()
{
    ExitActiveControl();
    requireText(cmbDatabase, cmbDatabase->currentText(), u"データベース名を入力して下さい。"_s);
    requireText(cmbSchema, cmbSchema->currentText(), u"スキーマ名を入力して下さい。"_s);
    requireText(txtName, txtName->text(), u"名前を入力して下さい。"_s);
    const QStringList lines = EditorLines();
    // The raw text is tested because EditorLines() is never empty. The trigger window switches
    // this check off, and its empty editor goes on to the blank check below.
    if (EmptySourceIsError() && fraMemo->txtSQL->text().isEmpty()) {
        MsgBox(u"定義情報を読み込めませんでした。"_s, MB_ICONERROR);
        throw SilentAbort();
    }
    if (IsBlankScript(lines)) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();

    // The names are taken once, so the use line, the drop and both source images speak of the same
    // object.
    const DefinitionIdentity id = Identity();
    ModuleCompilePlan plan;
    // The text runs in the window's database, whatever another window of the connection
    // made current since the load.
    plan.use = owner->Use(id.database);
    plan.text = lines;
    if (!IsNew()) {
        // Read before anything runs: a failure here leaves the object untouched.
        plan.after = RestoreAfterDrop();
        // The old source has to be saved here, while the object still holds it; the run below
        // replaces it.
        SaveSourceImage(SourceImage::Before, owner->dmSQLServer()->Connection(), scriptEnv(), id, ObjType());
        // No drop for a new object: a name taken already must fail at the CREATE, not
        // replace the object that has it.
        plan.drop = owner->Use(id.database) + ModuleDropStatement(scriptEnv(), m_module, id.schema, id.name);
    }
    ModuleCompileResult result;
    {
        // The block ends the wait cursor before a message box can open.
        const WaitCursor wait;
        // A server error after the start of the transaction comes back in the result. Another
        // exception, such as a cancel, is rolled back and thrown on, past all the handling below.
        result = RunModuleCompile(
            owner->dmSQLServer()->Connection(), plan,
            [owner](const QString& sql) { owner->ExecuteSQL(sql); },
            [owner](const QStringList& script) { owner->ExecuteSQL(script, false); });
    }
    // The run was rolled back, so the server keeps the old object and the editor the failed text,
    // marked as modified. List and actions are brought up to date before the message boxes, which
    // hold the code up until they are closed.
    if (!result.ok) {
        showErrors(result.message, result.line);
        SetModified(true);
        UpdateActions();
        if (result.outerUndone)
            MsgBox(u"実行前から開いていたトランザクションの変更も、すべて取り消されました。"_s, MB_ICONWARNING);
        MsgBox(u"コンパイルエラーが発生しました。"_s, MB_ICONWARNING);
        return;
    }
    // Compile() merely hid the list; this also empties it and disables the splitter handle.
    hideErrors();
    CompileTaken();
    MsgBox(CompileDoneText(result), MB_ICONINFORMATION);
    // The object is compiled: what fails from here on is named, never the compile.
    SaveSourceImage(SourceImage::After, owner->dmSQLServer()->Connection(), scriptEnv(), id, ObjType());
    // ShowPage writes the template into the editor as long as IsNew() holds, so the flag must fall
    // before the page is shown again.
    SetIsNew(false);
    RunRead([this] { pagObjectChange(); }, LoadFailureText());
}

// ---- error list ----------------------------------------------------------------------------

void TqvSourceForm::collapseErrorList()
{
    // A hidden list is not measured, so a second collapse in a row keeps the height the user last
    // gave it.
    if (lstError->isVisible() && lstError->height() > 0)
        m_saveHeight = lstError->height();
    lstError->hide();
}

void TqvSourceForm::showErrors(const QString& message, int line)
{
    spl1->handle(1)->setEnabled(true);
    lstError->show();
    const int total = spl1->height() - spl1->handleWidth();
    // With a splitter of 605 and a handle of 5, the total is 600: the first failure gives editor
    // and list 300 each, and a saved height of 150 gives 450 and 150. A saved height above the
    // total leaves 0 for the upper part, not a negative size.
    const int height = m_saveHeight > 0 ? m_saveHeight : total / 2;
    spl1->setSizes({std::max(total - height, 0), height});
    lstError->clear();
    QStringList lines = CompileErrorLines(message, line);
    // The server counts from the start of the batch, the editor from its first row. With the last
    // "CREATE " at index 3, "Ln 1: x" becomes "Ln 4: x", the CREATE line itself. This holds if the
    // batch starts at that line; a window whose numbers already fit turns the shift off.
    if (ShiftsErrorLines())
        lines = ShiftErrorLines(lines, LastCreateLine(EditorLines()));
    lstError->addItems(lines);
}

void TqvSourceForm::hideErrors()
{
    lstError->clear();
    lstError->hide();
    spl1->handle(1)->setEnabled(false);
}

void TqvSourceForm::lstErrorDblClick()
{
    const QListWidgetItem* item = lstError->currentItem();
    if (!item)
        return;
    TqvMemo* editor = fraMemo->txtSQL;
    editor->setFocus();
    // List numbers start at 1 and editor rows at 0, so "Ln 4: x" goes to row 3; a line without a
    // number goes to row 0.
    editor->SetSelIndex(ErrorLineTarget(item->text(), editor->lines()), 0);
}

bool TqvSourceForm::FormKeyDown(QKeyEvent* event)
{
    // F5 with a modifier key is left to the base class.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        runAction([this] { Compile(this); }, CompileFailureText());
        return true;
    }
    return TqvDefinitionForm::FormKeyDown(event);
}
