#pragma once
// The server-side trace that the capture windows start and stop: its events and columns, the
// statements that create, fill, start, stop and close it, the trace folder that every reader
// of its files shares, and the state one window keeps of its own trace. No widgets: the
// windows ask and tell through TraceDialogs.
#include <QDateTime>
#include <QList>
#include <QString>

class Connection;

// Events and data columns in the order the statements set them.
inline constexpr int kTraceCaptureEvents[] = {14, 13, 12, 11, 10, 71, 72, 114};
inline constexpr int kTraceCaptureColumns[] = {27, 1, 10, 6, 11, 18, 16, 17, 13, 9, 12, 31, 35, 14, 15, 2, 34, 37, 40};
inline constexpr int kTraceLockEvents[] = {23, 24, 25, 26, 27, 59, 60, 148, 189};
inline constexpr int kTraceLockColumns[] = {13, 15, 32, 22, 1, 10, 18, 9, 35, 11, 6, 16, 12, 14, 17, 2, 57};

// `now` in the date and time formats (Qt patterns) joined by a blank, without any "/", ":"
// or blank: 14 digits with the default formats.
[[nodiscard]] QString traceStamp(const QDateTime& now, const QString& dateFormat, const QString& timeFormat);
// The name the server writes its files under (it appends ".trc" and roll-over numbers).
[[nodiscard]] QString traceBaseName(const QString& serverFolder, const QString& stamp);

// The base name of a trace started at `at` in the server's folder, stamped in the
// application's date and time formats.
[[nodiscard]] QString traceBaseNameAt(const QDateTime& at);

// Each statement is sent whole, as one batch, and answers one row. None holds "go": inside a
// batch the server takes it for the last select's column name, not for a separator.
[[nodiscard]] QString traceCreateSql(const QString& baseName);
[[nodiscard]] QString traceEventsSql(int traceId, bool withLocks);
enum class TraceStatus { Stop = 0, Start = 1, Close = 2 };
[[nodiscard]] QString traceStatusSql(int traceId, TraceStatus status);

// A trace file's path as an SQL literal: the only way a reader puts one into a statement.
[[nodiscard]] QString traceFileLiteral(const QString& serverFolder, const QString& fileName);

// One window's trace: the id the server gave it last, and whether it runs.
struct TraceState {
    int id = 0;
    bool running = false;
};

struct TraceStart {
    QString baseName;
    bool askFirst = true;    // ask, and let the user add the lock events
    bool withLocks = false;  // without the question
};

// What the trace asks and tells the user; the windows answer through message boxes.
class TraceDialogs {
public:
    virtual ~TraceDialogs() = default;
    // A Yes/No question (information icon) with one check box that starts from `checked` and
    // is written back; true only for Yes.
    virtual bool confirm(const QString& text, const QString& checkCaption, bool& checked) = 0;
    enum class Icon { Information, Warning, Error };
    virtual void tell(const QString& text, Icon icon) = 0;
};

// Starts the window's trace; nothing at all while it runs. True when it runs afterwards.
bool startTrace(Connection& connection, TraceState& state, const TraceStart& start, TraceDialogs& dialogs);
// Stops and closes the running trace. A failure keeps it running, so the user can try again.
bool stopTrace(Connection& connection, TraceState& state, TraceDialogs& dialogs);
// The same when the window closes: no word, failures ignored, the state not running after.
void stopTraceSilently(Connection& connection, TraceState& state);

// ---- the trace folder -------------------------------------------------------------------
// The server's folder (TRACE\Path without its line end) and the same folder as this machine
// reaches it (TRACE\LocalPath, else the server's text).
[[nodiscard]] QString TraceServerFolder();
[[nodiscard]] QString TraceLocalFolder();
void SetTraceFolder(const QString& server, const QString& local);

// Typed folders with their delimiter: a drive root such as "C:\" stays, a Windows path (it
// holds "\" or starts with a drive letter) ends with "\", any other with "/"; empty stays.
[[nodiscard]] QString traceServerFolderText(const QString& typed);
[[nodiscard]] QString traceLocalFolderText(const QString& typed);

struct TraceFile {
    QString name;        // bare: the readers join it to the server's folder
    QDateTime modified;  // local time
};
// The "*.trc" files of the local folder in the order the folder lists them, those modified
// before the threshold left out.
[[nodiscard]] QList<TraceFile> ListTraceFiles(const QDateTime& threshold);
