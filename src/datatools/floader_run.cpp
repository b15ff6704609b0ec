#include "datatools/floader_run.h"

#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain_start.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStringTokenizer>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kStarted = u"BCPを開始しました。\r\n終了確認はプロセス情報画面で行って下さい。"_s;
const QString kCompleted = u"BCPを完了しました。"_s;
const QString kFailed = u"BCPでエラーが発生しました。結果ログを確認して下さい。"_s;
const QString kCancelled = u"BCPを中断しました。"_s;
const QString kRowsIn = u"%1: %2 行を読み込みました。"_s;
const QString kRowsOut = u"%1: %2 行を出力しました。"_s;
const QString kMoreErrors = u"(ほか %1 件のエラーは結果ログを確認して下さい。)"_s;
const QString kExitCode = u"終了コード %1"_s;
const QString kLogNotWritten = u"ログファイルに書き込めませんでした: %1\r\n%2"_s;
const QString kCrLf = u"\r\n"_s;
// The errors a closing message shows; the result log holds them all.
constexpr int kShownErrors = 5;

// Lines and a time that make a block: the log shows news at least this often.
constexpr int kBlockLines = 500;
constexpr int kBlockMs = 100;

QString startFailure(const BcpLine& line)
{
    return line.program + u" の実行に失敗しました。"_s;
}

// Refusals and the folders the run writes into, before anything starts.
bool prepare(const BcpBuild& build, const BcpFields& fields, bool unload)
{
    if (!build.refusal.isEmpty()) {
        MsgBox(build.refusal, MB_ICONWARNING);
        return false;
    }
    for (const QString& folder : bcpOutputFolders(fields, unload)) {
        if (!QDir().mkpath(folder)) {
            MsgBox(u"フォルダを作成できません。\n"_s + folder, MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

bool writePrm(const QStringList& displays)
{
    try {
        writeBcpPrm(Option.TempDir, displays);
        return true;
    } catch (const TextFileError& e) {
        MsgBox(e.message() + u'\n' + e.path(), MB_ICONWARNING);
        return false;
    }
}

// Starts the line and leaves it running. A password reaches the tool through a file only
// the user can read, given as its standard input and removed as soon as the tool has it open.
bool startDetached(const BcpLine& line)
{
    QProcess process;
    process.setProgram(line.program);
    process.setArguments(line.arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QTemporaryFile secret(folder + u"/qv-bcp-XXXXXX"_s);   // created with mode 0600
    if (line.standardInput.isEmpty()) {
        process.setStandardInputFile(QProcess::nullDevice());
    } else {
        if (!secret.open() || secret.write(line.standardInput) != line.standardInput.size() || !secret.flush())
            return false;
        process.setStandardInputFile(secret.fileName());
    }
    return process.startDetached();
}

enum class LineOutcome { Succeeded, Failed, NotStarted, Cancelled };

// What one foreground line did and said.
struct LineResult {
    const BcpLine* line = nullptr;
    LineOutcome outcome = LineOutcome::NotStarted;
    int exitCode = -1;
    QStringList errors;             // the different ones
    qint64 errorCount = 0;          // repeats included
    std::optional<qint64> rows;
    QStringList lastLines;          // standard error's before standard output's

    void take(const BcpOutputReader& reader)
    {
        errors += reader.errors();
        errors.removeDuplicates();
        errorCount += reader.errorCount();
        if (reader.rowsCopied())
            rows = reader.rowsCopied();
    }
    // A line that ran failed when it ended with another code or said an error: freebcp ends
    // with 0 after rows the server refused.
    void settle()
    {
        if (outcome == LineOutcome::Succeeded || outcome == LineOutcome::Failed)
            outcome = exitCode == 0 && errors.isEmpty() ? LineOutcome::Succeeded : LineOutcome::Failed;
    }
};

// One channel of a running line: each line goes to the result log and is read.
class ReadingSink final : public ITextSink {
public:
    explicit ReadingSink(BcpResultLog& log) : m_log(log) {}
    void appendLine(QStringView line) override
    {
        m_log.appendLine(line);
        reader.addLine(line);
    }
    BcpOutputReader reader;

private:
    BcpResultLog& m_log;
};

LineResult runForeground(const BcpLine& line, BcpResultLog& log)
{
    LineResult result;
    result.line = &line;
    bool cancelled = false;
    // Each channel read on its own: a message's lines are together only within their channel.
    ReadingSink out(log);
    ReadingSink err(log);
    const bool started = RunCommand(line.program, line.arguments, out, QByteArray(),
                                    {line.standardInput, &result.exitCode, &cancelled, &err});
    log.flush();
    if (started)
        result.outcome = cancelled ? LineOutcome::Cancelled : LineOutcome::Succeeded;
    result.take(out.reader);
    result.take(err.reader);
    result.lastLines = err.reader.lastLines().isEmpty() ? out.reader.lastLines() : err.reader.lastLines();
    result.settle();
    return result;
}

// The load's log file as the result log, when the tool wrote its messages there: bcp writes
// them into the file it is given and prints next to nothing. Only a file written during this
// run counts (an older one is the last run's), and only with text in it: freebcp takes the
// switch, leaves the file empty and prints everything. False when the result log keeps what
// the tool printed.
bool takeLoadLog(const QString& logFile, const QDateTime& runStart, BcpResultLog& log, LineResult& result)
{
    const QFileInfo info(logFile);
    if (!info.exists() || info.lastModified() < runStart)
        return false;
    QString text;
    try {
        text = readTextFile(logFile, OptionEncoding());
    } catch (const TextFileError&) {
        // The result log keeps what the tool printed, which then goes into the file.
        return false;
    }
    if (text.trimmed().isEmpty())
        return false;
    log.setLogText(text);
    BcpOutputReader reader;
    for (const QStringView line : QStringTokenizer(text, u'\n'))
        reader.addLine(line);
    result.take(reader);
    result.settle();
    return true;
}

// The result log into the log file; why not, when it cannot be written.
QString writeLogFile(const QString& logFile, BcpResultLog& log)
{
    try {
        writeTextLines(logFile, log.logLines(), OptionEncoding());
        return {};
    } catch (const TextFileError& e) {
        return kLogNotWritten.arg(e.path(), e.message());
    }
}

// The closing message of a foreground run: each failed line with what the tool said, else
// the rows each line copied.
std::pair<QString, bool> closingMessage(const QList<LineResult>& done, bool unload)
{
    QStringList failed;
    QStringList copied;
    qint64 shown = 0;
    qint64 more = 0;
    for (const LineResult& r : done) {
        if (r.outcome == LineOutcome::Failed) {
            failed << r.line->object + u':';
            if (r.errors.isEmpty()) {
                failed << (QStringList{kExitCode.arg(r.exitCode)} + r.lastLines).join(kCrLf);
                continue;
            }
            const qint64 here = std::min<qint64>(r.errors.size(), std::max<qint64>(kShownErrors - shown, 0));
            failed << r.errors.mid(0, here);
            shown += here;
            more += std::max<qint64>(r.errorCount, r.errors.size()) - here;
        } else if (r.line->copiesRows && r.rows) {
            copied << (unload ? kRowsOut : kRowsIn).arg(r.line->object, QString::number(*r.rows));
        }
    }
    if (failed.isEmpty())
        return {QStringList{kCompleted, copied.join(kCrLf)}.join(kCrLf).trimmed(), true};
    if (more > 0)
        failed << kMoreErrors.arg(more);
    return {kFailed + kCrLf + failed.join(kCrLf), false};
}

// Runs the lines in order; at the end the load's log file replaces the result log when the
// tool wrote its messages there, else the result log is written to the log file.
bool runLines(const BcpBuild& build, const BcpFields& fields, BcpResultLog& log, bool unload)
{
    if (!prepare(build, fields, unload))
        return false;
    if (!fields.background) {
        log.clearLog();
        log.showLog();
    }
    // File times have whole-second precision on some file systems.
    const QDateTime runStart = QDateTime::currentDateTime().addSecs(-1);
    QStringList displays;
    QList<LineResult> done;
    for (const BcpLine& line : build.lines) {
        displays << line.display;
        if (!writePrm(displays))
            return false;
        if (fields.background) {
            if (!startDetached(line)) {
                MsgBox(startFailure(line), MB_ICONWARNING);
                return false;
            }
            continue;
        }
        done << runForeground(line, log);
        if (done.last().outcome == LineOutcome::NotStarted) {
            MsgBox(startFailure(line), MB_ICONWARNING);
            return false;
        }
        if (done.last().outcome == LineOutcome::Cancelled) {
            MsgBox(kCancelled, MB_ICONWARNING);
            return false;
        }
    }
    if (fields.background) {
        MsgBox(kStarted, MB_ICONINFORMATION);
        return true;
    }
    // The messages go to both the result log and the log file, whichever of them the tool
    // wrote to: a message that sends the user to the log must find them in either.
    const QString logFile = fields.logFile.trimmed();
    QString logFailure;
    if (!logFile.isEmpty() && (unload || done.isEmpty() || !takeLoadLog(logFile, runStart, log, done.last())))
        logFailure = writeLogFile(logFile, log);
    auto [text, succeeded] = closingMessage(done, unload);
    if (!logFailure.isEmpty())
        text += kCrLf + logFailure;
    MsgBox(text, succeeded && logFailure.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
    return succeeded;
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

} // namespace

void PlainTextBcpLog::appendLine(QStringView line)
{
    if (m_pendingLines == 0)
        m_sinceFlush.start();
    if (m_pendingLines > 0)
        m_pending += u'\n';
    m_pending += line;
    if (++m_pendingLines >= kBlockLines || m_sinceFlush.elapsed() >= kBlockMs)
        flush();
}

void PlainTextBcpLog::flush()
{
    if (m_pendingLines == 0)
        return;
    m_edit.appendPlainText(m_pending);
    m_pending.clear();
    m_pendingLines = 0;
    QTextCursor caret(m_edit.document()->lastBlock());
    caret.movePosition(QTextCursor::StartOfBlock);
    m_edit.setTextCursor(caret);
}

void PlainTextBcpLog::clearLog()
{
    m_pending.clear();
    m_pendingLines = 0;
    m_edit.clear();
}

QStringList PlainTextBcpLog::logLines()
{
    flush();
    return m_edit.toPlainText().split(u'\n');
}

void PlainTextBcpLog::setLogText(const QString& text)
{
    m_pending.clear();
    m_pendingLines = 0;
    m_edit.setPlainText(text);
}

bool RunUnload(const BcpFields& fields, const BcpConnection& connection, BcpResultLog& log)
{
    return runLines(buildUnloadLines(fields, connection), fields, log, true);
}

bool RunLoad(const BcpFields& fields, const BcpConnection& connection, BcpResultLog& log)
{
    return runLines(buildLoadLine(fields, connection), fields, log, false);
}

QString FindBcpPath(const QString& field, bool needsPassword, const QString& sqlToolsDir, const ToolsLookup& machine,
                    const QStringList& installFolders)
{
    const QString freebcp = QStandardPaths::findExecutable(u"freebcp"_s);
    const bool preferFreebcp = needsPassword && isProgram(freebcp);
    if (isProgram(field.trimmed()) && !(preferFreebcp && bcpDialect(field) == BcpDialect::Bcp))
        return field;
    QStringList candidates;
    if (preferFreebcp)
        candidates << freebcp;
    if (!sqlToolsDir.isEmpty())
        candidates << FindToolProgramFiles(sqlToolsDir, machine).bulkCopy;
    candidates << QStandardPaths::findExecutable(u"bcp"_s);
    for (const QString& folder : installFolders)
        candidates << folder + u"/bcp"_s;
    candidates << freebcp;
    for (const QString& c : std::as_const(candidates))
        if (isProgram(c))
            return c;
    return field;
}

QString FindBcpPath(const QString& field, bool needsPassword)
{
    try {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        return FindBcpPath(field, needsPassword, SQLToolsDir, MachineToolsLookup(machine));
    } catch (...) {
        // Unreadable machine settings only hide the client tools' bcp; PATH still serves.
        return FindBcpPath(field, needsPassword, QString(),
                           ToolsLookup{[](const QString&) { return false; },
                                       [](const QString&, const QString&) { return QString(); }});
    }
}

bool BcpToolExists(const QString& tool)
{
    const QString t = tool.trimmed();
    if (t.contains(u'/'))
        return isProgram(t);
    return isProgram(QStandardPaths::findExecutable(t));
}
