#pragma once
// The script runner's work without its window: reading script files, splitting them at "go"
// lines, trimming comment lines off each batch's ends, running the batches through a caller's
// executor and writing the log lines; plus the texts and list rules of the window.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TextCodec;

// Blank lines and REM or REMARK comment lines (any case, alone or followed by a blank) leave
// the batch's start and end; those between statements stay, as the server sees them there.
void TrimScriptBatch(QStringList& lines);
// What the log shows of a failed batch: the whole of a short one; of one over four lines the
// first three, "  -- (中略) --" and the last.
[[nodiscard]] QStringList BatchExcerpt(const QStringList& lines);
// Paths ordered as the run list adds them: by text ignoring case (then by case, so the order
// is total).
[[nodiscard]] QStringList SortScriptPaths(QStringList paths);

// What the log receives; marked lines carry the error mark of the editor.
struct ScriptLogLine {
    QString text;
    bool errorMark = false;
};

// The outside world of one run. execute runs one batch and throws what the connection throws;
// cancelled is asked before every line of a file (Esc); progress gets the 1-based file
// number and the file count; log gets every log line in order.
struct ScriptRunHooks {
    std::function<void(const QString& sql)> execute;
    std::function<bool()> cancelled;
    std::function<void(int now, int count)> progress;
    std::function<void(const ScriptLogLine& line)> log;
};

struct ScriptRunResult {
    int errors = 0;              // failed batches
    bool interrupted = false;    // Esc ended the run
    bool stoppedAtError = false;
    QString readError;           // the file that could not be read, with the reason
    // Per file: it was read and every batch of it ran without error. A file the run never
    // finished (Esc, a stop, a read failure, not reached) is not completed.
    std::vector<bool> completed;
};

// Runs the files one after the other in codec; a file that cannot be read ends the run.
[[nodiscard]] ScriptRunResult RunScriptFiles(const QStringList& paths, const TextCodec& codec, bool stopOnError,
                                             const ScriptRunHooks& hooks);

// The closing message of a run that reached its end or was stopped by an error or a read
// failure, or that Esc interrupted; the error count follows on its own line.
[[nodiscard]] QString ScriptRunEndText(const ScriptRunResult& result);
