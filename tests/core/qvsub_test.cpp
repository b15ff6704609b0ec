/*
 * Checks what a QvSubScope sets up and takes down: the program, documents and data folders, the
 * Registry store and a few global values. The globals are valid while a scope lives and are reset
 * when it ends, so the first test closes one scope, looks at the globals and opens a second to see
 * that a saved value survived. The other tests pass a QvSubStartup with chosen folders and an
 * in-memory store, so no settings file takes part.
 */
#include "core/qvsub.h"

#include "support/qvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace qvsub_test {

using namespace Qt::StringLiterals;

TEST_F(TempHomeTest, StartUpMakesFoldersAndRegistryOnUserStore)
{
    {
        QvSubScope unit;
        // ASSERT, because Registry is dereferenced further down in this block.
        ASSERT_NE(Registry, nullptr);
        EXPECT_TRUE(ExeDir.endsWith(u'/'));
        EXPECT_EQ(DocumentDir, home.documentsDir() + u'/');
        EXPECT_EQ(AppDataDir, home.dataDir() + u"/QVL3/"_s);
        EXPECT_TRUE(QFileInfo(AppDataDir).isDir());
        EXPECT_TRUE(SQLLogIndex.isEmpty());
        EXPECT_EQ(ForcedDBVersion, 0);
        EXPECT_EQ(OSVersionInfo.MajorVersion, QSysInfo::kernelVersion().section(u'.', 0, 0).toInt())
            << "the version of the system it runs on";
        EXPECT_GT(OSVersionInfo.MajorVersion, 0);

        ASSERT_TRUE(Registry->OpenKey(RegistryPath(), true));
        Registry->WriteInteger(u"Version"_s, kRegistryVersion);
        Registry->CloseKey();
        // Set to something other than 0 so that the check after the block can tell a reset from a
        // value that was never changed.
        ForcedDBVersion = 9;
    }
    EXPECT_EQ(Registry, nullptr);
    EXPECT_EQ(ForcedDBVersion, 0);
    EXPECT_TRUE(AppDataDir.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(SettingsStore::defaultUserFile()));
    EXPECT_TRUE(SettingsStore::defaultUserFile().startsWith(home.configDir()));

    // Registry was null in between, so the version number read below can have come just from what
    // the first scope saved.
    QvSubScope again;
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(), false));
    EXPECT_EQ(Registry->GetInteger(u"Version"_s, 0), kRegistryVersion);
    Registry->CloseKey();
}

TEST_F(TempHomeTest, MissingSystemFoldersFallBackToProgramFolder)
{
    QvSubStartup startup;
    // Given without a trailing slash; the scope adds it, and ExeDir becomes the path with /bin/.
    startup.exeDir = home.path() + u"/bin"_s;
    startup.documentsFolder = QString();
    startup.appDataFolder = QString();
    startup.store = SettingsStore::inMemory();
    QvSubScope unit(startup);
    EXPECT_EQ(ExeDir, home.path() + u"/bin/"_s);
    // With neither folder known, both take ExeDir itself; no QVL3 subfolder is added in this case.
    EXPECT_EQ(DocumentDir, ExeDir);
    EXPECT_EQ(AppDataDir, ExeDir);
}

TEST_F(TempHomeTest, SystemFoldersGetOneTrailingSlashAndAreCreated)
{
    QvSubStartup startup;
    // One folder ends in a slash and the other does not, yet both results end in exactly one. The
    // data folder also gets its QVL3 subfolder.
    startup.documentsFolder = home.path() + u"/docs/"_s;
    startup.appDataFolder = home.path() + u"/shared"_s;
    startup.store = SettingsStore::inMemory();
    QvSubScope unit(startup);
    EXPECT_EQ(DocumentDir, home.path() + u"/docs/"_s);
    EXPECT_EQ(AppDataDir, home.path() + u"/shared/QVL3/"_s);
    EXPECT_TRUE(QFileInfo(DocumentDir).isDir());
    EXPECT_TRUE(QFileInfo(AppDataDir).isDir());
}

} // namespace qvsub_test
