#include "core/qvsub_options.h"

#include "core/qvsub.h"
#include "core/qvsub_options_fields.h"
#include "platform/secrets/secretstore.h"

using namespace Qt::StringLiterals;

TqvOption Option;
TqvPrintOption PrintOption;
TScriptOption ScriptOption;
TAttachOption AttachOption;
TLoadOption LoadOption;
TTrcOption TrcOption;
TCompOption CompOption;
TLockOption LockOption;
TFormatOption FormatOption;
TEditorOption EditorOption;

namespace {

TqvOptionSteps s_steps;

// The loader password lives in the secret service under this key. The settings keep only
// whether one was stored there ("PassInKeyring"), so that a start without a stored
// password never waits for the service.
const QString kLoaderSecret = u"LOADER"_s;
const QString kPassInKeyring = u"PassInKeyring"_s;

// What the secret service holds for the loader, as far as this session knows.
enum class Kept { None, Stored, Unknown };
Kept s_loaderKept = Kept::None;
QString s_loaderKeptPass;

void runStep(const std::function<void()>& step)
{
    if (step)
        step();
}

template <class R>
void loadRecord(const QString& key, std::span<const TqvOptionField<R>> fields, const R& def, R& out)
{
    Registry->OpenKey(RegistryPath(key), true);
    readOptionFields(*Registry, fields, def, out);
    Registry->CloseKey();
}

template <class R>
void saveRecord(const QString& key, std::span<const TqvOptionField<R>> fields, const R& in)
{
    Registry->OpenKey(RegistryPath(key), true);
    writeOptionFields(*Registry, fields, in);
    Registry->CloseKey();
}

void applyVersionRule()
{
    if (Registry->GetInteger(u"Version"_s, 0) < kRegistryVersion) {
        // Window layouts of an older program version may not fit this one's windows.
        Registry->DeleteKey(u"GUI"_s);
        Registry->WriteInteger(u"Version"_s, kRegistryVersion);
    }
}

void loadRoot()
{
    Registry->OpenKey(RegistryPath(), true);
    applyVersionRule();
    readOptionFields(*Registry, optionFields(), DefaultOption(), Option);
    Option.ExcelExt = Registry->GetString(u"ExcelExt"_s, QString()).toLower();
    Registry->CloseKey();
}

void loadLoader()
{
    Registry->OpenKey(RegistryPath(u"LOADER"_s), true);
    const TLoadOption def = DefaultLoadOption();
    readOptionFields(*Registry, loadOptionFields(), def, LoadOption);
    LoadOption.ControlFile.clear();
    LoadOption.DataFile.clear();
    LoadOption.Pass.clear();
    s_loaderKept = Kept::None;
    s_loaderKeptPass.clear();
    if (Registry->GetBool(kPassInKeyring, false)) {
        const SecretStore::Result r = SecretStore::instance()->read(kLoaderSecret);
        if (r.status == SecretStore::Status::Ok) {
            LoadOption.Pass = r.secret;
            s_loaderKept = Kept::Stored;
            s_loaderKeptPass = r.secret;
        } else if (r.status == SecretStore::Status::Unavailable) {
            s_loaderKept = Kept::Unknown;   // still there for a later session, maybe
        }
    }
    Registry->CloseKey();
}

// Brings the secret service in line with LoadOption.Pass; returns whether a password is
// stored there afterwards.
bool keepLoaderPassword()
{
    const QString& pass = LoadOption.Pass;
    if (pass.isEmpty() && s_loaderKept == Kept::Unknown)
        return true;   // unread this session: keep what may be there
    if (s_loaderKept == Kept::Stored && pass == s_loaderKeptPass)
        return true;
    // Nothing kept and nothing to keep: a close must not wake the keyring (it may prompt
    // for its unlock password or keep the program waiting for an answer).
    if (pass.isEmpty() && s_loaderKept == Kept::None)
        return false;
    SecretStore& secrets = *SecretStore::instance();
    if (pass.isEmpty()) {
        if (secrets.remove(kLoaderSecret) == SecretStore::Status::Unavailable)
            return s_loaderKept != Kept::None;
        s_loaderKept = Kept::None;
        s_loaderKeptPass.clear();
        return false;
    }
    if (secrets.write(kLoaderSecret, pass) != SecretStore::Status::Ok) {
        // Not kept: the loader asks for it at use and says why.
        s_loaderKept = Kept::None;
        s_loaderKeptPass.clear();
        return false;
    }
    s_loaderKept = Kept::Stored;
    s_loaderKeptPass = pass;
    return true;
}

void saveLoader()
{
    Registry->OpenKey(RegistryPath(u"LOADER"_s), true);
    writeOptionFields(*Registry, loadOptionFields(), LoadOption);
    // No password ever stays in the settings, whatever an older layout left there.
    Registry->DeleteValue(u"Pass"_s);
    Registry->WriteBool(kPassInKeyring, keepLoaderPassword());
    Registry->CloseKey();
}

} // namespace

TqvOption DefaultOption()
{
    TqvOption o;
    o.SaveBeforeSrcDir = AppDataDir;
    o.SaveAfterSrcDir = AppDataDir;
    o.FileDir = DocumentDir;
    o.ExcelDir = DocumentDir;
    // The program's own matrix template is a workbook of today's format.
    o.ExcelFormMatrix = AppDataDir + u"xlsdef/qvmatrix.xlsx"_s;
    o.TempDir = AppDataDir + u"temp/"_s;
    return o;
}

TScriptOption DefaultScriptOption()
{
    TScriptOption o;
    o.Path = DocumentDir;
    return o;
}

TLoadOption DefaultLoadOption()
{
    TLoadOption o;
    o.SaveDir = DocumentDir;
    return o;
}

void SetEditorOptionSteps(TqvOptionSteps steps)
{
    s_steps = std::move(steps);
}

void ReadEditorOption(const TqvRegistry& reg)
{
    readOptionFields(reg, editorOptionFields(), TEditorOption{}, EditorOption);
}

void WriteEditorOption(TqvRegistry& reg)
{
    writeOptionFields(reg, editorOptionFields(), EditorOption);
}

void LoadOptions()
{
    TqvRegistry::UpdateScope batch(*Registry);
    loadRoot();
    loadRecord(u"PRINTOPTION"_s, printOptionFields(), TqvPrintOption{}, PrintOption);
    runStep(s_steps.LoadShortcut);
    loadRecord(u"TEXTOUT"_s, scriptOptionFields(), DefaultScriptOption(), ScriptOption);
    loadRecord(u"ATTACH"_s, attachOptionFields(), TAttachOption{}, AttachOption);
    loadLoader();
    loadRecord(u"TRACE"_s, trcOptionFields(), TTrcOption{}, TrcOption);
    loadRecord(u"COMP"_s, compOptionFields(), TCompOption{}, CompOption);
    loadRecord(u"LOCK"_s, lockOptionFields(), TLockOption{}, LockOption);
    loadRecord(u"FORMAT"_s, formatOptionFields(), TFormatOption{}, FormatOption);
    runStep(s_steps.LoadReserve);
    runStep(s_steps.LoadEditor);
    // Loading must not fail; the version mark and new keys are written by the next save.
    Registry->TryFlush();
}

void SaveOptions()
{
    TqvRegistry::UpdateScope batch(*Registry);
    Registry->OpenKey(RegistryPath(), true);
    writeOptionFields(*Registry, optionFields(), Option);
    Registry->CloseKey();
    saveRecord(u"PRINTOPTION"_s, printOptionFields(), PrintOption);
    runStep(s_steps.SaveShortcut);
    saveRecord(u"TEXTOUT"_s, scriptOptionFields(), ScriptOption);
    saveRecord(u"ATTACH"_s, attachOptionFields(), AttachOption);
    saveLoader();
    saveRecord(u"TRACE"_s, trcOptionFields(), TrcOption);
    saveRecord(u"COMP"_s, compOptionFields(), CompOption);
    saveRecord(u"LOCK"_s, lockOptionFields(), LockOption);
    saveRecord(u"FORMAT"_s, formatOptionFields(), FormatOption);
    runStep(s_steps.SaveEditor);
    runStep(s_steps.SaveReserve);
    Registry->Flush();
}

void ResetOptions()
{
    Option = {};
    PrintOption = {};
    ScriptOption = {};
    AttachOption = {};
    LoadOption = {};
    TrcOption = {};
    CompOption = {};
    LockOption = {};
    FormatOption = {};
    EditorOption = {};
    s_loaderKept = Kept::None;
    s_loaderKeptPass.clear();
}

QString PasswordStorageProblem()
{
    return SecretStore::instance()->problem();
}
