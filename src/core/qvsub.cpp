#include "core/qvsub.h"

#include "core/qvsub_options.h"
#include "core/qvsub_sysinfo.h"
#include "core/qvsub_workspace.h"
#include "platform/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

TqvRegistry* Registry = nullptr;
QString ExeDir;
QString DocumentDir;
QString AppDataDir;
TOSVersionInfo OSVersionInfo;
QStringList SQLLogIndex;
QStringList SQLLogFavoriteIndex;
QStringList ReserveWordList;
TqvMacroList* MacroList = nullptr;
QString SQLToolsDir;
QString ExcelFilter;
int ForcedDBVersion = 0;

namespace {

std::unique_ptr<TqvRegistry>& registrySlot()
{
    static std::unique_ptr<TqvRegistry> r;
    return r;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(u"/proc/self/exe"_s).canonicalPath();
}

// A folder from the system, or fallback when there is none; created with its parents when
// missing. A folder that cannot be created is left to the code that writes files in it.
QString startFolder(const QString& found, const QString& suffix, const QString& fallback)
{
    const QString dir = found.isEmpty() ? fallback : FolderOrFallback(found, fallback) + suffix;
    QDir().mkpath(dir);
    return dir;
}

} // namespace

QString FolderOrFallback(const QString& folder, const QString& fallback)
{
    if (folder.isEmpty())
        return fallback;
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString RegistryPath(const QString& subKey)
{
    const QString root = QString::fromUtf16(kRegistryKey);
    return subKey.isEmpty() ? root : root + u'\\' + subKey;
}

bool IsWinVista(bool)
{
    // Callers ask in order to work around quirks of that system's controls, which Qt's do not
    // share; the kernel's version numbers say nothing about them.
    return false;
}

bool QvSubInitialized()
{
    return Registry != nullptr;
}

void InitializeQvSub(const QvSubStartup& startup)
{
    if (QvSubInitialized())
        FinalizeQvSub();
    SQLLogIndex.clear();
    SQLLogFavoriteIndex.clear();
    ReserveWordList.clear();
    ResetOptions();
    ResetWorkSpaces();

    SettingsStore::setCurrentUser(startup.store ? startup.store
                                                : SettingsStore::openFile(SettingsStore::defaultUserFile()));
    registrySlot() = std::make_unique<TqvRegistry>(TqvRootKey::CurrentUser);
    Registry = registrySlot().get();

    ExeDir = FolderOrFallback(startup.exeDir.value_or(programFolder()), u"/"_s);
    DocumentDir = startFolder(
        startup.documentsFolder.value_or(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        QString(), ExeDir);
    AppDataDir = startFolder(
        startup.appDataFolder.value_or(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
        u"QVL3/"_s, ExeDir);
    OSVersionInfo = ReadOSVersion();
}

void FinalizeQvSub()
{
    // Failures were reported where it mattered: the main window's close saved and showed them.
    if (Registry)
        Registry->TryFlush();
    Registry = nullptr;
    registrySlot().reset();
    SettingsStore::setCurrentUser(nullptr);
    SQLLogIndex.clear();
    SQLLogFavoriteIndex.clear();
    ReserveWordList.clear();
    ExeDir.clear();
    DocumentDir.clear();
    AppDataDir.clear();
    SQLToolsDir.clear();
    ExcelFilter.clear();
    UpdateTableName.clear();
    ForcedDBVersion = 0;
    OSVersionInfo = {};
    ResetOptions();
    ResetWorkSpaces();
}
