#pragma once
// The bulk-copy window's command lines, apart from the window: which tool dialect runs, the
// argument lists of unload and load, the credentials each dialect can take safely, and the
// "BCP.PRM" record of the lines. Arguments travel as lists, never through a shell, so no
// name or path is quoted by hand and no password appears in any argument.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Microsoft's bcp for Linux (and any program that takes its switches), or FreeTDS's freebcp.
enum class BcpDialect { Bcp, FreeBcp };
// FreeBcp when the tool's file name contains "freebcp".
[[nodiscard]] BcpDialect bcpDialect(const QString& tool);

// One entry of the unload list, its three parts as the catalog spells them.
struct BcpObject {
    QString database;
    QString schema;
    QString name;
};

// The window's fields at the moment of a run.
struct BcpFields {
    QString tool;
    QString outputFolder;           // unload; ends with "/"
    QList<BcpObject> objects;       // unload
    bool writeFormat = true;        // "フォーマットファイルを出力する(*.fmt)"
    bool writeData = true;          // "データファイルを出力する(*.dat)"
    QString target;                 // load: the object as typed or chosen
    QString formatFile;             // load
    QString dataFile;               // load
    QString logFile;
    QString badFile;
    QString firstRow;
    QString lastRow;
    QString errors;
    QString rows;
    QString packetSize;
    bool currentUser = true;        // "現行ユーザーIDを使用", else "ユーザーIDを指定"
    bool windowsAuth = false;       // "WINDOWS認証" (with "ユーザーIDを指定")
    QString login;
    QString password;
    bool background = false;
};

// What the window's connection was opened with.
struct BcpConnection {
    QString server;
    QString login;
    QString password;
    bool integrated = false;        // Windows authentication
};

struct BcpLine {
    QString program;
    QStringList arguments;
    QByteArray standardInput;       // the password for freebcp, else empty
    QString display;                // the line up to the server switch: no credentials
};

// The lines of a run, or why it is refused before anything starts.
struct BcpBuild {
    QList<BcpLine> lines;
    QString refusal;
};

// The object argument: each part bracketed where it needs it (a catalog name, never taken
// as quoted already), joined by ".".
[[nodiscard]] QString bcpObjectArgument(const BcpObject& object);
// The entry as the list shows it, database.schema.name; files are named after it.
[[nodiscard]] QString bcpObjectEntry(const BcpObject& object);

// Every format line (when ticked) before every data line (when ticked).
[[nodiscard]] BcpBuild buildUnloadLines(const BcpFields& fields, const BcpConnection& connection);
[[nodiscard]] BcpBuild buildLoadLine(const BcpFields& fields, const BcpConnection& connection);

// Folders the run's files go to that must exist before it starts (log, bad-row, output).
[[nodiscard]] QStringList bcpOutputFolders(const BcpFields& fields, bool unload);

// tempDir + "BCP.PRM".
[[nodiscard]] QString bcpPrmPath(const QString& tempDir);
// Rewrites "BCP.PRM" with the display lines (CP932, CR LF), creating its folder; throws
// TextFileError when it cannot.
void writeBcpPrm(const QString& tempDir, const QStringList& displays);
