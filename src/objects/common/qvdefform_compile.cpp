// The definition window's compile and delete.
#include "objects/common/qvdefform.h"

#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/formenv.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/sourcehistory_sql.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

using namespace Qt::StringLiterals;

// Throws instead of returning a result, so the checks in Compile run in order and the first empty
// box ends the whole compile with the focus in that box.
void TqvDefinitionForm::requireText(QWidget* box, const QString& text, const QString& message)
{
    if (!text.isEmpty())
        return;
    MsgBox(message, MB_ICONWARNING);
    box->setFocus();
    throw SilentAbort();
}

// Picks the script by the active page, and only a script that drops an existing object and creates
// it again can come back as all or nothing. Compile calls it after the box checks, so the names
// are filled in by then.
DefinitionScript TqvDefinitionForm::CompileScript()
{
    // Permissions change the object in place, so nothing is dropped and the statements need not
    // stand or fall together.
    if (pageActive(PageRole::Grant))
        return DefinitionScript{GrantScript(), false};
    if (pageActive(PageRole::Source) && fraMemo) {
        // The user's text runs as it stands.
        const QStringList text{fraMemo->txtSQL->text()};
        // A new object has nothing to drop. For an existing one the DROP items go in front of the
        // editor's text, which is a single item however many lines it has.
        return IsNew() ? DefinitionScript{text, false} : DropAndCreate(DropScript(), text);
    }
    return IsNew() ? DefinitionScript{CreateScript(), false} : DropAndCreate(DropScript(), CreateScript());
}

void TqvDefinitionForm::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    ExitActiveControl();
    requireText(cmbDatabase, cmbDatabase->currentText(), u"データベース名を入力して下さい。"_s);
    requireText(cmbSchema, cmbSchema->currentText(), u"スキーマ名を入力して下さい。"_s);
    requireText(txtName, txtName->text(), u"名前を入力して下さい。"_s);
    CheckInput();

    DefinitionScript script;
    {
        // The block ends the wait cursor before a message box can open below.
        const WaitCursor wait;
        script = CompileScript();
    }
    // Nothing is sent to the server here. The reload ends with Modified cleared by LoadObject, so
    // a page change that asked for this compile can go on.
    if (IsBlankScript(script.items)) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s,
               NothingToCompileIsInformation() ? MB_ICONINFORMATION : MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();

    // Taken once, so the request, the before-image and the after-image all name the same object.
    const DefinitionIdentity id = Identity();
    const bool existing = !IsNew();
    // Named before the run: afterwards the window no longer says new.
    const QString notCompiled = CompileFailureText();
    DdlRequest request{ScriptLines(script.items), id.database, id.schema, id.name, {}, script.allOrNothing, {}};
    // Only an existing object has a source to keep from before the change. The hook holds its own
    // copies of the identity and the type.
    if (existing) {
        request.beforeRun = [this, owner, id, type = ObjType()] {
            SaveSourceImage(SourceImage::Before, owner->dmSQLServer()->Connection(), FormScriptEnv(*this), id, type);
        };
    }
    // From the run on, a failure leaves the window as the user left it: modified.
    try {
        // Neither of the first two outcomes touches Modified or the new flag. The edits stay, and
        // pagObjectChanging, which returns !Modified(), then keeps the user on the page.
        switch (services().runDdl(*owner, std::move(request))) {
        case DdlOutcome::NotRun:
        case DdlOutcome::Stopped:
            return;
        case DdlOutcome::Done:
            break;
        }
    } catch (const SilentAbort&) {
        // Set again because pagObjectChanging reads this flag to learn whether the compile went
        // through. No message is added, since SilentAbort means a quiet end.
        SetModified(true);
        UpdateActions();
        return;
    } catch (const std::exception& e) {
        SetModified(true);
        ShowError(e, notCompiled);
        UpdateActions();
        return;
    }
    // The object is compiled: what fails from here on is named, never the compile.
    CompileTaken();
    try {
        SaveSourceImage(SourceImage::After, owner->dmSQLServer()->Connection(), FormScriptEnv(*this), id, ObjType());
        // Has to come before the reload: LoadObject reads the definition from the catalog only
        // when the window is not new.
        SetIsNew(false);
        RunRead(
            [this] {
                AfterCompile();
                pagObjectChange();
            },
            LoadFailureText());
    } catch (const SilentAbort&) {
        // LoadObject clears Modified even when it fails, so the flag is set again here to mark
        // that the window was not fully reloaded.
        SetModified(true);
    }
    UpdateActions();
}

QString TqvDefinitionForm::CompileFailureText() const
{
    return (IsNew() ? u"%1 を作成できませんでした。"_s : u"%1 を変更できませんでした。"_s).arg(ObjectText());
}

void TqvDefinitionForm::SaveSourceImage(SourceImage image, Connection& db, const ScriptEnv& env,
                                        const DefinitionIdentity& id, int type) const
{
    const QString object = ObjectNameText(type, id.schema, id.name);
    // Only the before-image passes the compile's failure text as well, because losing it stops the
    // compile, while the after-image is saved once the object has already changed.
    if (image == SourceImage::Before) {
        RunStep([&] { CurrentSourceHistory().SaveBeforeSource(db, env, id.database, id.schema, id.name, type); },
                u"%1 の変更前ソースを保存できませんでした。"_s.arg(object), CompileFailureText());
    } else {
        RunStep([&] { CurrentSourceHistory().SaveAfterSource(db, env, id.database, id.schema, id.name, type); },
                u"%1 の変更後ソースを保存できませんでした。"_s.arg(object));
    }
}

void TqvDefinitionForm::DeleteObject(TfrmObject& owner)
{
    // The text from Use and the drop go out as one string, so the drop is tied to the database
    // named in the box.
    owner.ExecuteChange(owner.Use(cmbDatabase->currentText()) + DropStatement());
}

void TqvDefinitionForm::actDeleteExecute()
{
    TfrmObject* owner = OwnerForm();
    // The enabled state is tested again because the method can also be called directly, without
    // going through the action.
    if (IsNew() || !owner || !actDelete->isEnabled())
        return;
    // No is the default button, so a stray Enter deletes nothing.
    if (MsgBox(u"オブジェクトを削除しますか？"_s, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    try {
        {
            const WaitCursor wait;
            DeleteObject(*owner);
        }
        MsgBox(u"オブジェクトが削除されました。"_s, MB_ICONINFORMATION);
        // Reached only when the delete did not throw. After a failure the window stays open with
        // its edits and its Modified flag.
        SetModified(false);
        close();
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"%1 を削除できませんでした。"_s.arg(ObjectText()));
    }
}
