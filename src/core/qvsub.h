#pragma once
// The shared unit's globals and its start-up and shut-down. Start-up runs once before the
// main window exists and shut-down once after it is gone (QvSubScope does both).
#include "core/qvreg.h"
#include "platform/db/dbquery.h"   // UpdateTableName lives with the data layer that reads it

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SettingsStore;
class TqvMacroList;

// The settings key of the program, below the root of the per-user store.
inline constexpr char16_t kRegistryKey[] = u"\\Software\\Tolvaris\\QVL3";
// The program's settings key, or one of its sub-keys ("GUI\\MAIN" gives
// "\\Software\\Tolvaris\\QVL3\\GUI\\MAIN"), for TqvRegistry::OpenKey.
QString RegistryPath(const QString& subKey = QString());
// The settings layout this program writes; an older stored number resets the window layouts.
inline constexpr int kRegistryVersion = 80004;

// The operating system's version as read at start-up (on Linux, the kernel's).
struct TOSVersionInfo {
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BuildNumber = 0;
    QString Description;   // the full version text
};

// The shared registry object of all settings code (root: the per-user store).
extern TqvRegistry* Registry;
// Folders, each ending with "/".
extern QString ExeDir;        // the program's folder; the SQL reference templates live here
extern QString DocumentDir;   // the user's documents; default of the output folders
extern QString AppDataDir;    // application data + "QVL3/": working, history and template folders
extern TOSVersionInfo OSVersionInfo;
extern QStringList SQLLogIndex;
extern QStringList SQLLogFavoriteIndex;
extern QStringList ReserveWordList;
// The one key-macro list of all editors. Its class belongs to the editor library, which
// creates the list when it starts; null until then.
extern TqvMacroList* MacroList;
extern QString SQLToolsDir;       // the SQL Server client-tools folder, set by the main window
extern QString ExcelFilter;       // save-dialog filter for workbooks, set by the main window
extern int ForcedDBVersion;       // server major version forced on the command line; 0 asks the server

// Whether the system is that version of Windows (exactly, or it or later): never on Linux.
bool IsWinVista(bool OrLater);

// What start-up may be told instead of asking the system (tests, portable installs).
struct QvSubStartup {
    std::optional<QString> exeDir;
    std::optional<QString> documentsFolder;   // "" means the system has none
    std::optional<QString> appDataFolder;     // "" means the system has none
    std::shared_ptr<SettingsStore> store;     // else the per-user settings file
};

void InitializeQvSub(const QvSubStartup& startup = {});
// Frees the globals and empties every option record. Pending settings changes are saved
// when possible; a failure there is not reported (the main window saved and reported before).
void FinalizeQvSub();
bool QvSubInitialized();

// A folder text with exactly one trailing "/", or fallback when the text is empty.
QString FolderOrFallback(const QString& folder, const QString& fallback);

class QvSubScope {
public:
    explicit QvSubScope(const QvSubStartup& startup = {}) { InitializeQvSub(startup); }
    ~QvSubScope() { FinalizeQvSub(); }
    QvSubScope(const QvSubScope&) = delete;
    QvSubScope& operator=(const QvSubScope&) = delete;
};
