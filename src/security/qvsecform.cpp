// The security windows' frame: caption, command bar, compile road and reload.
#include "security/qvsecform.h"

#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "core/widgets/qvsub_error.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/formenv.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

// The source page has to be added before it can be selected, so the two last steps keep this
// order. The schema label is looked up by object name inside pnlName, and a panel without one is
// accepted.
TqvSecurityForm::TqvSecurityForm(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
    : TqvDefinitionForm(owner, definition), m_securityKind(kind)
{
    SetHelpContext(this, kind.helpContext);
    SetDesignedSize(kind.designedSize);
    // Security windows name a principal by its name alone; their other boxes are their own.
    cmbSchema->hide();
    if (QWidget* label = pnlName->findChild<QLabel*>(u"lblSchema"_s))
        label->hide();
    arrangeCommands();
    addSourcePage();
    // Designed with the ソース page in front: a mode that names no page opens it.
    setCurrentPageQuietly(tabSource);
}

// Static because OpenSecurity needs the key before a window exists. ExistingCaption builds its
// text with the same function, so the lookup key and the shown caption of an existing principal
// agree; change the format here, not in one caller. Server and database come from the owner's
// connection, separately from keyDatabase.
QString TqvSecurityForm::captionKey(TfrmObject& owner, const SecurityKind& kind, const QString& keyDatabase,
                                    const QString& name)
{
    const TdmSQLServer* dm = owner.dmSQLServer();
    return SecurityCaptionKey(kind.definition.kindWord, keyDatabase, name, dm->Server(), dm->DataBase())
        + owner.ConnectionSuffix();
}

// Collects the tool buttons in the order compile, delete, refresh, exit by matching each button's
// default action, so the button order follows the action list and not the order in which the
// buttons were made.
void TqvSecurityForm::arrangeCommands()
{
    QList<QWidget*> order;
    for (QAction* action : {actCompile, actDelete, actRefresh, actExit}) {
        for (QToolButton* button : tolCmd->buttons()) {
            if (button->defaultAction() == action)
                order << button;
        }
    }
    tolCmd->reorder(order);
    // The name panel leaves the window's layout before the command bar takes it, so that two
    // owners do not both try to place it.
    layout()->removeWidget(pnlName);
    tolCmd->addSeparator()->setObjectName(u"btnSep"_s);
    tolCmd->addWidget(pnlName);
    mnuTool->clear();
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actDelete);
}

QWidget* TqvSecurityForm::addResourcePage(QWidget* content)
{
    tabResource = addPage(PageRole::Resource, content);
    return tabResource;
}

// omCross and omGrant have no page of their own here and end on the source page, as does a value
// outside the cases.
QWidget* TqvSecurityForm::FirstPage(TOpenMode mode) const
{
    switch (mode) {
    case omDefine:
    case omData:
        return tabDefine;
    case omSource:
        return tabSource;
    case omCross:
    case omGrant:
        break;
    }
    return tabSource;
}

// Without an owner form there is no connection to name, so the caption shrinks to the kind word
// and the name.
QString TqvSecurityForm::ExistingCaption() const
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return m_securityKind.definition.kindWord + u" - "_s + Identity().name;
    return captionKey(*owner, m_securityKind, KeyDatabase(), Identity().name);
}

QString TqvSecurityForm::NotFoundMessage() const
{
    return u"定義情報を読み込めませんでした。"_s;
}

// Only the name is filled, read from the name box at the moment of the call; database and schema
// stay empty unless a window overrides this. HistoryIdentity falls back to the same value.
DefinitionIdentity TqvSecurityForm::PreviewIdentity() const
{
    return DefinitionIdentity{QString(), QString(), PrincipalName(), QString()};
}

// The result depends on IsNew, so the same text can give another name once SetIsNew(false) has
// run. ReloadKnownObject relies on reading the names first.
QString TqvSecurityForm::PanelName(const QString& text) const
{
    return IsNew() ? UnbracketName(text) : text.trimmed();
}

QString TqvSecurityForm::PrincipalName() const
{
    return PanelName(txtName->text());
}

// For an existing principal in a visible window this is false on the definition page, which leads
// to AlterScript, and true on the source page, which leads to drop and create.
bool TqvSecurityForm::IsCreate() const
{
    return IsNew() || SourceMode == smText || pageActive(PageRole::Source);
}

ScriptEnv TqvSecurityForm::scriptEnv() const
{
    return FormScriptEnv(*this);
}

// The order of the tests matters: IsCreate is also true on the source page, but there the edited
// text goes out as it stands, as one item. If that page is in front without its editor frame, the
// last line falls back to CreateScript.
QStringList TqvSecurityForm::pageScript()
{
    if (pageActive(PageRole::Source) && fraMemo)
        return {fraMemo->txtSQL->text()};
    if (pageActive(PageRole::Resource))
        return GrantScript();
    return IsCreate() ? CreateScript() : AlterScript();
}

// Builds the script with the same rule for recreate as Compile, but without its checks and
// questions. Change both together, or the script given here differs from the one that runs.
DefinitionScript TqvSecurityForm::CompileScript()
{
    const bool recreate = !IsNew() && IsCreate();
    const SecurityCompileScript script = SecurityScriptForRun(recreate ? DropScript() : QStringList(), pageScript(),
                                                              recreate);
    return DefinitionScript{script.items, script.allOrNothing};
}

void TqvSecurityForm::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    ExitActiveControl();
    CheckInput();

    // An existing principal that is scripted whole must be dropped first; a new one has nothing to
    // drop, and an ALTER needs no drop.
    const bool recreate = !IsNew() && IsCreate();
    // NoteSecrets appends while the scripts are built, so the list is emptied first; otherwise
    // literals of an earlier, abandoned compile would go along with this one.
    m_secrets.clear();
    SecurityCompileScript script;
    {
        const WaitCursor wait;
        script = SecurityScriptForRun(recreate ? DropScript() : QStringList(), pageScript(), recreate);
    }
    if (IsBlankScript(script.items)) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        ReloadKnownObject();
        return;
    }
    if (pageActive(PageRole::Source) && !CheckSourceText()) {
        ReloadKnownObject();
        return;
    }
    // The second button is the default, so pressing Enter answers No and nothing is run.
    if (script.askBeforeRecreate
        && MsgBox(RecreateQuestion(PrincipalName()), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();

    // Identities and type are taken before the run, and the images before and after it are saved
    // under the same kept identity, even if the reload changes the boxes.
    const DefinitionIdentity shown = PreviewIdentity();
    const DefinitionIdentity kept = HistoryIdentity();
    const int type = ObjType();
    DdlRequest request{ScriptLines(script.items), shown.database, shown.schema, shown.name, {}, script.allOrNothing,
                       std::exchange(m_secrets, {})};
    Connection& db = owner->dmSQLServer()->Connection();
    const ScriptEnv env = scriptEnv();
    // The lambda takes existing, kept and env by value but this and the connection by reference,
    // so both must outlive the run. A new principal has no earlier source to save. A failed commit
    // raises SilentAbort.
    request.beforeRun = [this, existing = !IsNew(), commit = CommitsBeforeRun(), kept, type, &db, env] {
        if (existing)
            SaveSourceImage(SourceImage::Before, db, env, kept, type);
        if (commit && !commitOpenTransaction(db))
            throw SilentAbort();
    };
    // Named before the run: afterwards the window no longer says new.
    const QString notCompiled = CompileFailureText();
    // From the run on, a failure leaves the window as the user left it: modified.
    try {
        // An outcome other than Done that comes without an exception ends here: no reload, no
        // after image, and the modified mark is not touched.
        if (services().runDdl(*owner, std::move(request)) != DdlOutcome::Done)
            return;
    } catch (const SilentAbort&) {
        SetModified(true);
        UpdateActions();
        return;
    } catch (const std::exception& e) {
        SetModified(true);
        ShowError(e, notCompiled);
        UpdateActions();
        return;
    }
    // The principal is compiled: what fails from here on is named, never the compile.
    CompileTaken();
    try {
        SaveSourceImage(SourceImage::After, db, scriptEnv(), kept, type);
        // AfterCompile and the reload share one guarded read, so a failure in either is reported
        // with the load failure text. A SilentAbort marks the window modified, and the actions are
        // still updated.
        RunRead(
            [this] {
                AfterCompile();
                ReloadKnownObject();
            },
            LoadFailureText());
    } catch (const SilentAbort&) {
        SetModified(true);
    }
    UpdateActions();
}

// The names are gathered into a local list and the shared query is closed before the box is
// touched, so a failed read cannot leave the box half filled.
void TqvSecurityForm::fillDropDownFrom(TqvComboBox* box, const QString& sql)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList names;
    const bool read = RunUserAction(
        [&] {
            Query& q = owner->OpenSQL(sql);
            names = CatalogColumn(q);
            q.close();
        },
        u"一覧を取得できませんでした。"_s);
    if (read)
        refillDropDown(box, names);
}

// A false result becomes SilentAbort, so the caller's remaining steps do not run.
void TqvSecurityForm::ExecuteOutsideTransaction(TfrmObject& owner, const QString& statement)
{
    if (!runOutsideTransaction(owner.dmSQLServer()->Connection(), [&] { owner.ExecuteSQL(statement); }))
        throw SilentAbort();
}

void TqvSecurityForm::ReloadKnownObject()
{
    if (IsNew()) {
        // A CREATE that failed while the run went on: the entries stay for another try, and
        // the next compile creates again instead of altering what is not there.
        if (!ProbeDefinition()) {
            UpdateActions();
            return;
        }
        // From now on the name panel names the principal as the server does.
        const QString database = PanelName(cmbDatabase->currentText());
        // All three names are worked out before a box is written and before the window stops being
        // new. A typed [app user] becomes app user here; with SetIsNew(false) first, PanelName
        // would only trim it and the brackets would count as part of the name.
        const QString schema = PanelName(cmbSchema->currentText());
        const QString name = PrincipalName();
        cmbDatabase->setEditText(database);
        cmbSchema->setEditText(schema);
        txtName->setText(name);
        SetIsNew(false);
    }
    pagObjectChange();
}
