#pragma once
// The bulk-copy window's command lines, apart from the window: which tool dialect runs, the
// argument lists of unload and load, the credentials each dialect can take safely, and the
// "BCP.PRM" record of the lines. Arguments travel as lists, never through a shell, so no
// name or path is quoted by hand and no password appears in any argument.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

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
    QString object;                 // the object as the window shows it, for the closing message
    bool copiesRows = true;         // false for a format line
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

// Whether the run logs in with a password: a SQL Server login, the connection's or the one typed.
[[nodiscard]] bool bcpNeedsPassword(const BcpFields& fields, const BcpConnection& connection);
// What the tool cannot do of what the fields ask: no file kind ticked, format files from
// freebcp, a password the tool could only get on its command line. Known before anything is
// asked, created or stored.
enum class BcpRefused { Nothing, NoFileKind, NoFormatFiles, NoSafePassword };
[[nodiscard]] BcpRefused bcpRefused(const BcpFields& fields, const BcpConnection& connection, bool unload);
[[nodiscard]] QString bcpRefusalText(BcpRefused refused);
// Whether the tool writes format files: freebcp does not.
[[nodiscard]] bool bcpWritesFormatFiles(const QString& tool);

// What a bulk-copy tool says on one of its output channels, read line by line: the errors
// among its messages and the rows it reports copied. An error is a message of level 11 or
// more ("Msg n, Level l", as freebcp prints the server's messages and its library's) or, from
// bcp, a diagnostic of the server outside SQLSTATE class 01. Its lines are kept as printed
// (trimmed); the tool's exit code does not tell them: freebcp ends with 0 after rows the
// server refused.
class BcpOutputReader {
public:
    void addLine(QStringView line);
    // The different errors, each with its lines joined by "\n", in the order first printed
    // (the last one too when the output ended inside it); a tool that fails every row
    // repeats the same few, and only the first hundred different ones are kept.
    [[nodiscard]] QStringList errors() const;
    // Every error printed, repeats included.
    [[nodiscard]] qint64 errorCount() const;
    // The last "n rows copied." line's count.
    [[nodiscard]] std::optional<qint64> rowsCopied() const { return m_rows; }
    // The last lines that were not blank (at most three, trimmed): why a tool that ended with
    // an error code but printed no error gave up ("Can't connect to server ...").
    [[nodiscard]] const QStringList& lastLines() const { return m_last; }

private:
    void closeMessage();
    [[nodiscard]] bool inMessage() const;

    QStringList m_errors;
    QSet<QString> m_seen;           // m_errors' texts
    qint64 m_errorCount = 0;
    QStringList m_message;          // the error being read
    bool m_pendingState = false;    // a bcp "SQLState = ..." line of error class: its text comes next
    std::optional<qint64> m_rows;
    QStringList m_last;
};

// Folders the run's files go to that must exist before it starts (log, bad-row, output).
[[nodiscard]] QStringList bcpOutputFolders(const BcpFields& fields, bool unload);

// tempDir + "BCP.PRM".
[[nodiscard]] QString bcpPrmPath(const QString& tempDir);
// Rewrites "BCP.PRM" with the display lines (CP932, CR LF), creating its folder; throws
// TextFileError when it cannot.
void writeBcpPrm(const QString& tempDir, const QStringList& displays);
