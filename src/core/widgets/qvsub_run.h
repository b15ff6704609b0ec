#pragma once
// Running an external console program (the bulk-copy program, for one) and showing what it
// writes, line by line, while it runs.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QPlainTextEdit;

// Where the runner's lines go; the SQL editor is one.
class ITextSink {
public:
    virtual ~ITextSink() = default;
    // Appends line (without its line end) as the last line and puts the caret at its start,
    // so the view follows the newest output. The view is valid only during the call.
    virtual void appendLine(QStringView line) = 0;
};

// A plain text control as a sink.
class PlainTextSink final : public ITextSink {
public:
    explicit PlainTextSink(QPlainTextEdit& edit) : m_edit(edit) {}
    void appendLine(QStringView line) override;

private:
    QPlainTextEdit& m_edit;
};

// Runs program with arguments (a list, never through a shell) and no standard input, and
// hands every line of its standard output and standard error to sink as it arrives, each
// channel decoded in charset and split at CR LF or LF; a last line without a line end is
// shown too. Until the program ends the wait cursor shows and input to the program's
// windows is swallowed while paints and timers go on; Esc asks the program to end. False
// only when the program cannot be started; its exit code is left to the caller's reading of
// the output.
bool RunCommand(const QString& program, const QStringList& arguments, ITextSink& sink,
                const QByteArray& charset = QByteArray());

// What a caller may add to a run: bytes for the program's standard input (written, then the
// channel closed; none means the null device), where to put the exit code (-1 when the
// program crashed or was ended) and whether the user ended it with Esc, and a sink of its
// own for standard error (none: the lines go to the run's sink). A caller that reads what
// the program says needs the channels apart: each keeps its lines in order, but the two
// interleave wherever the program's buffering lets them.
struct RunCommandOptions {
    QByteArray standardInput;
    int* exitCode = nullptr;
    bool* cancelled = nullptr;
    ITextSink* errorSink = nullptr;
};
bool RunCommand(const QString& program, const QStringList& arguments, ITextSink& sink, const QByteArray& charset,
                const RunCommandOptions& options);
