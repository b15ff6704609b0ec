/*
 * Moves the keyboard shortcuts of registered actions to and from the SHORTCUT settings key. One
 * fixed table of value names drives both directions: each name is turned into an action name,
 * looked up in the process-wide registry of actions, and the entry found is read or set through
 * its callbacks. Actions must be registered before a load or save runs, because a name without a
 * live entry is passed over. Load and save share the global Registry object, and each opens and
 * closes the key itself.
 */
#include "core/qvsub_shortcut.h"

#include "core/qvsub.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

// The size is fixed by kShortcutCount: more names than that do not compile, but fewer would leave
// null pointers at the end, so the constant and the list change together.
const char16_t* const kValueNames[kShortcutCount] = {
    u"DBCommit",          u"DBRollback",        u"DBLogon",          u"DBLogoff",
    u"FileExit",          u"EditUndo",          u"EditRedo",         u"EditCut",
    u"EditCopy",          u"EditPaste",         u"EditDelete",       u"EditSelectAll",
    u"EditSelectMode",    u"EditFind",          u"EditFindNext",     u"EditFindPrev",
    u"EditReplace",       u"EditJump",          u"EditFormat",       u"EditUpperCase",
    u"EditLowerCase",     u"EditIndentF",       u"EditIndentR",      u"EditMacroSave",
    u"EditMacroExec",     u"EditOpen",          u"ObjectNew",        u"ObjectOpen",
    u"ObjectOpenDefine",  u"ObjectOpenSource",  u"ObjectOpenData",   u"ObjectOpenDataTop",
    u"ObjectExec",        u"ObjectCompile",     u"ObjectScript",     u"ObjectPrint",
    u"ObjectSynonym",     u"ObjectCross",       u"ObjectMatrix",     u"ObjectGrant",
    u"ObjectAnalyze",     u"ObjectDelete",      u"ObjectGrep",       u"ObjectExport",
    u"ObjectRestore",     u"ObjectLoad",        u"ViewSQL",          u"ViewScript",
    u"ViewTemplate",      u"ViewComp",          u"AdminUser",        u"AdminStorage",
    u"AdminSession",      u"AdminLock",         u"AdminJob",         u"AdminDatabase",
    u"AdminPerform",      u"AdminExport",       u"AdminImport",      u"AdminLoad",
    u"ToolCommandSetup",  u"ToolReportSetup",   u"ToolOption",       u"ToolEditorOption",
    u"ToolScriptOption",  u"EditComment",       u"EditGetSQL",       u"AdminBackup",
    u"AdminRestore",      u"AdminAttach",       u"ToolIndexAdviser", u"ViewSQLCRUD",
    u"ViewSQLCatch",      u"ViewMS",            u"ViewMSDTS",        u"ViewMSProfiler",
    u"Comment",           u"ConstEnable",       u"ConstDisable",     u"AddWorkSpace",
};

} // namespace

std::span<const char16_t* const> ShortcutValueNames()
{
    return kValueNames;
}

QString ShortcutActionName(const QString& valueName)
{
    if (valueName == u"EditOpen"_s)
        return u"actEditJumpDefine"_s;
    // The size test keeps a bare "Object" from shrinking to "act". "ObjectOpenData" loses its
    // first six characters and gives "actOpenData".
    if (valueName.startsWith(u"Object"_s) && valueName.size() > 6)
        return u"act"_s + valueName.mid(6);
    return u"act"_s + valueName;
}

QString ShortcutToText(const QKeySequence& shortcut)
{
    return shortcut.isEmpty() ? kNoShortcutText : shortcut.toString(QKeySequence::PortableText);
}

QKeySequence TextToShortcut(const QString& text)
{
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    // fromString reports no error; a key name it cannot read becomes Key_unknown. One such key
    // drops the whole sequence, so a partly readable text never turns into a different shortcut.
    for (int i = 0; i < seq.count(); ++i) {
        if (seq[i].key() == Qt::Key_unknown)
            return QKeySequence();
    }
    return seq;
}

void TqvShortcutActions::Register(const QString& actionName, Entry entry)
{
    // Assignment replaces an entry of the same name, so the last registration wins.
    m_entries[actionName] = std::move(entry);
}

void TqvShortcutActions::Register(QAction* action)
{
    // The registry does not own the action. The QPointer turns null when the action is destroyed,
    // so the three callbacks can outlive it.
    const QPointer<QAction> guarded(action);
    Register(action->objectName(),
             Entry{[guarded] { return guarded ? guarded->shortcut() : QKeySequence(); },
                   [guarded](const QKeySequence& k) {
                       if (guarded)
                           guarded->setShortcut(k);
                   },
                   [guarded] { return !guarded.isNull(); }});
}

void TqvShortcutActions::Unregister(const QString& actionName)
{
    m_entries.erase(actionName);
}

void TqvShortcutActions::Clear()
{
    m_entries.clear();
}

const TqvShortcutActions::Entry* TqvShortcutActions::Find(const QString& actionName) const
{
    const auto it = m_entries.find(actionName);
    // A dead entry stays in the map and is only hidden here. The empty "alive" is ruled out first
    // because calling an empty std::function throws.
    if (it == m_entries.end() || (it->second.alive && !it->second.alive()))
        return nullptr;
    // The pointer goes into the map, so it holds until that entry is unregistered or the map is
    // cleared.
    return &it->second;
}

TqvShortcutActions& ShortcutActions()
{
    static TqvShortcutActions actions;
    return actions;
}

void LoadShortcuts()
{
    const TqvShortcutActions& actions = ShortcutActions();
    Registry->OpenKey(RegistryPath(u"SHORTCUT"_s), true);
    for (const char16_t* name : ShortcutValueNames()) {
        const QString value = QString::fromUtf16(name);
        const TqvShortcutActions::Entry* action = actions.Find(ShortcutActionName(value));
        if (!action)
            continue;
        // The action's current key is the default; a stored text replaces it, and a text
        // that is no key sequence leaves the action without one.
        const QKeySequence current = action->get();
        const QString text = Registry->GetString(value, current.toString(QKeySequence::PortableText));
        action->set(TextToShortcut(text));
    }
    Registry->CloseKey();
}

void SaveShortcuts()
{
    const TqvShortcutActions& actions = ShortcutActions();
    Registry->OpenKey(RegistryPath(u"SHORTCUT"_s), true);
    for (const char16_t* name : ShortcutValueNames()) {
        const QString value = QString::fromUtf16(name);
        // An action without a key is still written, as kNoShortcutText, so that the next load
        // clears the key instead of falling back to the current one.
        if (const TqvShortcutActions::Entry* action = actions.Find(ShortcutActionName(value)))
            Registry->WriteString(value, ShortcutToText(action->get()));
    }
    Registry->CloseKey();
}
