#pragma once
// Widget-free steps of the program's start: the command line, the discovery of the SQL Server
// client tools and the loading of the SQL history indexes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TqvRegistry;

struct CommandLineArgs {
    QString user;                        // user part of the last "/U=" argument
    std::optional<int> forcedVersion;    // value of the last "/V=" argument, 0 when not a number
};

// Reads "/U=user[@server][/password]" and "/V=n" in any letter case; other arguments are
// ignored. Pass the arguments without the program name.
[[nodiscard]] CommandLineArgs ParseCommandLine(const QStringList& args);

// The machine-level settings the client-tools discovery reads: whether a key exists, and a
// string value of a key ("" when missing).
struct ToolsLookup {
    std::function<bool(const QString& key)> keyExists;
    std::function<QString(const QString& key, const QString& name)> readString;
};

// The client-tools folder of the newest SQL Server version found, "" when none. Never throws:
// a failing lookup ends the search with what was found so far.
[[nodiscard]] QString DiscoverSQLToolsDir(const ToolsLookup& lookup);

// The SQL Server tool generation of a client-tools folder: 110, 100, 90 or 80 when the
// folder has a path element of that number, else 0 (no tools are known for it).
[[nodiscard]] int ToolsGeneration(const QString& toolsDir);

// Where the external tools of a client-tools folder would be: each path is empty when the
// generation is unknown or the machine settings do not record the folder it lies in. The
// caller decides whether the files exist.
struct ToolProgramFiles {
    QString managementStudio;
    QString profiler;
    QString importExport;
    QString bulkCopy;   // bcp below the client folder, for every generation
};
[[nodiscard]] ToolProgramFiles FindToolProgramFiles(const QString& toolsDir, const ToolsLookup& lookup);
// The lookup over the read-only machine-level settings; the store must outlive it.
[[nodiscard]] ToolsLookup MachineToolsLookup(TqvRegistry& machine);

enum class IndexLoad { Loaded, Missing, Failed };

// Reads one SQL history index file into lines. A missing file is an empty index; a file that
// exists but cannot be read or decoded reports Failed and leaves lines untouched, so that
// nobody later writes an empty index over entries that are still on disk.
[[nodiscard]] IndexLoad LoadIndexFile(const QString& path, QStringList& lines,
                                      const std::function<QString(const QByteArray&)>& decode);

// One user command of the user-command menu: its file name without folder and extension, the
// position it asks for and its shortcut (a key code with the 0x2000 Shift, 0x4000 Ctrl and
// 0x8000 Alt flags; 0 for none).
struct UserCommandEntry {
    QString name;
    int seq = 0;
    int shortCut = 0;
};

// How a reader takes a document without a version: the menu trusts it, the user-command
// dialog counts it as too new.
enum class MissingVersion { Accepted, TooNew };

// The user commands of folder (its "*.cmd" documents) in menu order: by name ignoring case,
// then by position. A document that cannot be read keeps its entry, at position 0.
[[nodiscard]] std::vector<UserCommandEntry> ReadUserCommands(const QString& folder,
                                                             MissingVersion missing = MissingVersion::Accepted);
// Menu order: by name ignoring case, then an exchange sort by position, so that entries of
// equal position come out as users have always seen them (not necessarily by name).
void SortUserCommands(std::vector<UserCommandEntry>& entries);

struct ReportEntry {
    QString name;
    int tag = 0;   // output type + 1, or 0 when the definition cannot be used from the menu
};

// The report definitions of folder (its "*.def" documents) by name ignoring case. typeIndex
// gives the position of a report type in the report item table (-1 when unknown); only types
// after the first one put their output type into the tag.
[[nodiscard]] std::vector<ReportEntry> ReadReportList(const QString& folder,
                                                      const std::function<int(const QString&)>& typeIndex);
