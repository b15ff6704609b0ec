/*
 * Checks how the external tools are located, first through the plain lookup and then through the
 * discovery that a new main window performs at start. The lookup test feeds FindToolProgramFiles
 * from in-memory maps, so no files or stores are involved. The window tests write a machine-level
 * store, create empty files where programs are expected and store the user's options before
 * constructing TfrmMain, because the discovery has already run when the constructor returns.
 * Results are read from the globals SQLToolsDir and Option, which the window and the tests share.
 */
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"
#include "shell/fmain_start.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace fmain_tools_test {

using namespace Qt::StringLiterals;

namespace {
// The maps are matched by exact key, so the leading backslash has to agree with what the lookup
// asks for. The keys that SetUp writes to the settings store start without it.
const QString kRoot = u"\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\"_s;

using MachineKeys = QMap<QString, QMap<QString, QString>>;

// Both callbacks keep a reference to the map, so the map must outlive the returned lookup. A
// missing key or name comes back as an empty string, just as a recorded empty value would.
ToolsLookup lookupOf(const MachineKeys& machine)
{
    return ToolsLookup{[&machine](const QString& key) { return machine.contains(key); },
                       [&machine](const QString& key, const QString& name) {
                           return machine.value(key).value(name);
                       }};
}
}

TEST(ToolPrograms, EachGenerationNamesItsOwnProgramFiles)
{
    // toolsDir tells the generation, while the folders in the results come from the recorded
    // values. For generation 100 toolsDir is /opt/mssql/100, yet the profiler is expected below
    // the recorded /opt/mssql/100/Tools/.
    struct Case {
        const char* why;
        QString toolsDir;
        MachineKeys machine;
        ToolProgramFiles expected;
    };
    // The recorded folder may or may not end in a separator and may use backslashes:
    // C:\Tools\80\Tools becomes C:/Tools/80/Tools/Binn/profiler.exe. An empty expected field means
    // that tool is not named, as for the wizard of generation 110 without its setup key. In the
    // last case /opt/mssql110/Tools/ names nothing although a client key for 110 exists, because
    // 110 is not a path component of its own.
    const Case cases[] = {
        {"generation 80 keeps every tool in the client folder",
         u"C:\\Tools\\80\\Tools\\"_s,
         {{kRoot + u"80\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"C:\\Tools\\80\\Tools"_s}}}},
         {u"C:/Tools/80/Tools/Binn/SQL Server Enterprise Manager.MSC"_s, u"C:/Tools/80/Tools/Binn/profiler.exe"_s,
          u"C:/Tools/80/Tools/Binn/dtswiz.exe"_s, u"C:/Tools/80/Tools/Binn/bcp"_s}},
        {"generation 90 finds the wizard below the version's own folder",
         u"/opt/mssql/90/Tools/"_s,
         {{kRoot + u"90\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"/opt/mssql/90/Tools/"_s}}},
          {kRoot + u"90"_s, {{u"VerSpecificRootDir"_s, u"/opt/mssql/90"_s}}}},
         {u"/opt/mssql/90/Tools/Binn/VSShell/Common7/IDE/SqlWb.exe"_s, u"/opt/mssql/90/Tools/Binn/PROFILER90.EXE"_s,
          u"/opt/mssql/90/DTS/Binn/DTSWizard.exe"_s, u"/opt/mssql/90/Tools/Binn/bcp"_s}},
        {"generation 100 reads the wizard's folder from its setup key",
         u"/opt/mssql/100"_s,
         {{kRoot + u"100\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"/opt/mssql/100/Tools/"_s}}},
          {kRoot + u"100\\DTS\\Setup"_s, {{u"SQLPath"_s, u"/opt/mssql/100/DTS"_s}}}},
         {u"/opt/mssql/100/Tools/Binn/VSShell/Common7/IDE/Ssms.exe"_s, u"/opt/mssql/100/Tools/Binn/PROFILER.EXE"_s,
          u"/opt/mssql/100/DTS/Binn/DTSWizard.exe"_s, u"/opt/mssql/100/Tools/Binn/bcp"_s}},
        {"generation 110 with no wizard folder recorded",
         u"/opt/mssql/110/Tools/"_s,
         {{kRoot + u"110\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"/opt/mssql/110/Tools/"_s}}}},
         {u"/opt/mssql/110/Tools/Binn/ManagementStudio/Ssms.exe"_s, u"/opt/mssql/110/Tools/Binn/PROFILER.EXE"_s,
          QString(), u"/opt/mssql/110/Tools/Binn/bcp"_s}},
        {"a folder of no known generation names no tool",
         u"/opt/mssql/120/Tools/"_s,
         {{kRoot + u"120\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"/opt/mssql/120/Tools/"_s}}}},
         {}},
        {"a number inside a longer name is no generation", u"/opt/mssql110/Tools/"_s,
         {{kRoot + u"110\\Tools\\ClientSetup"_s, {{u"SQLPath"_s, u"/opt/x/"_s}}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ToolProgramFiles found = FindToolProgramFiles(c.toolsDir, lookupOf(c.machine));
        EXPECT_EQ(found.managementStudio, c.expected.managementStudio);
        EXPECT_EQ(found.profiler, c.expected.profiler);
        EXPECT_EQ(found.importExport, c.expected.importExport);
        EXPECT_EQ(found.bulkCopy, c.expected.bulkCopy);
    }

    // Both callbacks throw, so an exception that escaped the lookup would fail this test. An empty
    // folder joined with the usual rest would give a path such as /Binn/PROFILER.EXE, which is why
    // the names must come back empty.
    const ToolsLookup failing{[](const QString&) -> bool { throw std::runtime_error("denied"); },
                              [](const QString&, const QString&) -> QString { throw std::runtime_error("denied"); }};
    const ToolProgramFiles none = FindToolProgramFiles(u"/opt/mssql/110/"_s, failing);
    EXPECT_TRUE(none.managementStudio.isEmpty() && none.profiler.isEmpty() && none.importExport.isEmpty())
        << "a failing store names no tool, and never a path below the file-system root";
}

namespace {
// A machine-level store that records a generation-110 client with its tools below the test's
// home folder, and the main window's shared unit over a fresh per-user store.
class ToolDiscovery : public TempHomeTest {
protected:
    void SetUp() override
    {
        tools = home.path() + u"/mssql/110/Tools/"_s;
        const QString machineFile = home.path() + u"/machine.json"_s;
        {
            // The writing store lives in its own block, so it is flushed and gone before the same
            // file is opened again read-only.
            auto store = SettingsStore::openFile(machineFile);
            store->setValue(u"SOFTWARE\\Microsoft\\Microsoft SQL Server\\110"_s, u"VerSpecificRootDir"_s, tools);
            store->setValue(u"SOFTWARE\\Microsoft\\Microsoft SQL Server\\110\\Tools\\ClientSetup"_s,
                            u"SQLPath"_s, tools);
            store->setValue(u"SOFTWARE\\Microsoft\\Microsoft SQL Server\\110\\DTS\\Setup"_s, u"SQLPath"_s,
                            home.path() + u"/mssql/110/DTS"_s);
            store->flush();
        }
        SettingsStore::setLocalMachine(SettingsStore::openFile(machineFile, SettingsStore::Access::ReadOnly));
        // The unit is built after the machine store is installed, which is why the member is an
        // optional and not a plain object.
        unit.emplace();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the unit ends while the machine store is still installed, then
        // the static pointer is reset so that the store does not carry over into another test.
        unit.reset();
        SettingsStore::setLocalMachine(nullptr);
    }

    // Creates an empty file below the generation folder and returns its path. Neither content nor
    // an executable permission is needed, since the start accepts such a file as an installed
    // tool. The folders are made first because opening a file does not create them.
    QString install(const QString& relative)
    {
        const QString path = home.path() + u"/mssql/110/"_s + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Has to run before TfrmMain is constructed, which loads the options. A failing ASSERT leaves
    // this helper only, so the calling test would go on with no options stored.
    void storeOptions(const QMap<QString, QString>& texts, bool cooperation)
    {
        ASSERT_TRUE(Registry->OpenKey(QString::fromUtf16(kRegistryKey), true));
        for (auto it = texts.begin(); it != texts.end(); ++it)
            Registry->WriteString(it.key(), it.value());
        Registry->WriteBool(u"MS_Cooperation"_s, cooperation);
        Registry->CloseKey();
    }

    QString tools;
    std::optional<QvSubScope> unit;
};
}

TEST_F(ToolDiscovery, StartFindsTheInstalledToolsOnceAndKeepsPathsItCannotReplace)
{
    // The profiler is left out on purpose, so that one path has no replacement to be found.
    const QString studio = install(u"Tools/Binn/ManagementStudio/Ssms.exe"_s);
    const QString wizard = install(u"DTS/Binn/DTSWizard.exe"_s);
    storeOptions({{u"SPF_EXE"_s, u"/usr/local/bin/own-profiler"_s}}, false);
    TfrmMain main;
    EXPECT_EQ(SQLToolsDir, tools);
    EXPECT_EQ(Option.MS_EXE, studio);
    EXPECT_EQ(Option.DTS_EXE, wizard);
    EXPECT_EQ(Option.SPF_EXE, u"/usr/local/bin/own-profiler"_s)
        << "no profiler below the tools folder: the path the user set stays";
    // Stored as false and now true: the start sets the flag once it has looked for the tools, and
    // the flag then blocks a further discovery.
    EXPECT_TRUE(Option.MS_Cooperation);

    // The profiler exists from here on, so a second discovery would fill the cleared SPF_EXE and
    // replace MS_EXE. Both staying as set shows that GetProgramPath did nothing.
    install(u"Tools/Binn/PROFILER.EXE"_s);
    Option.MS_EXE = u"/srv/studio"_s;
    Option.SPF_EXE.clear();
    main.GetProgramPath();
    EXPECT_EQ(Option.MS_EXE, u"/srv/studio"_s) << "the discovery ran before: nothing changes";
    EXPECT_TRUE(Option.SPF_EXE.isEmpty());
}

TEST_F(ToolDiscovery, CooperationOnLeavesEveryPathAsStored)
{
    // With all three programs in place, unchanged options can only come from the stored flag and
    // not from missing files.
    install(u"Tools/Binn/ManagementStudio/Ssms.exe"_s);
    install(u"Tools/Binn/PROFILER.EXE"_s);
    install(u"DTS/Binn/DTSWizard.exe"_s);
    storeOptions({{u"MS_EXE"_s, u"/opt/studio"_s}, {u"DTS_EXE"_s, QString()}}, true);
    TfrmMain main;
    // The flag holds back the program paths but not the tools folder, which is determined at this
    // start too.
    EXPECT_EQ(SQLToolsDir, tools);
    EXPECT_EQ(Option.MS_EXE, u"/opt/studio"_s);
    EXPECT_TRUE(Option.DTS_EXE.isEmpty());
    EXPECT_TRUE(Option.SPF_EXE.isEmpty());
}

TEST_F(ToolDiscovery, NoProgramFilesLeaveTheOptionsAsTheyWere)
{
    // The machine store names the folders but no file was installed there, so a recorded folder
    // alone must not overwrite a path.
    storeOptions({{u"MS_EXE"_s, u"/opt/studio"_s}, {u"SPF_EXE"_s, u"/opt/profiler"_s}, {u"DTS_EXE"_s, u"/opt/wizard"_s}},
                 false);
    TfrmMain main;
    EXPECT_EQ(Option.MS_EXE, u"/opt/studio"_s);
    EXPECT_EQ(Option.SPF_EXE, u"/opt/profiler"_s);
    EXPECT_EQ(Option.DTS_EXE, u"/opt/wizard"_s);
    EXPECT_TRUE(Option.MS_Cooperation) << "the discovery is not repeated at the next start";
}

} // namespace fmain_tools_test
