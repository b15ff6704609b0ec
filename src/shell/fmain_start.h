#pragma once
// Widget-free steps of the program's start: the command line, the discovery of the SQL Server
// client tools and the loading of the SQL history indexes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

enum class IndexLoad { Loaded, Missing, Failed };

// Reads one SQL history index file into lines. A missing file is an empty index; a file that
// exists but cannot be read or decoded reports Failed and leaves lines untouched, so that
// nobody later writes an empty index over entries that are still on disk.
[[nodiscard]] IndexLoad LoadIndexFile(const QString& path, QStringList& lines,
                                      const std::function<QString(const QByteArray&)>& decode);
