#include "datatools/floader_run.h"

#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain_start.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kStarted = u"BCPを開始しました。\r\n終了確認はプロセス情報画面で行って下さい。"_s;
const QString kCompleted = u"BCPを完了しました。"_s;
const QString kFailed = u"BCPでエラーが発生しました。結果ログを確認して下さい。"_s;
const QString kCancelled = u"BCPを中断しました。"_s;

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

LineOutcome runForeground(const BcpLine& line, BcpResultLog& log)
{
    int exitCode = -1;
    bool cancelled = false;
    const bool started =
        RunCommand(line.program, line.arguments, log, QByteArray(), {line.standardInput, &exitCode, &cancelled});
    log.flush();
    if (!started)
        return LineOutcome::NotStarted;
    if (cancelled)
        return LineOutcome::Cancelled;
    return exitCode == 0 ? LineOutcome::Succeeded : LineOutcome::Failed;
}

// Runs the lines in order; the load's log file replaces the result log at the end, the
// unload's result log is written to it.
bool runLines(const BcpBuild& build, const BcpFields& fields, BcpResultLog& log, bool unload)
{
    if (!prepare(build, fields, unload))
        return false;
    if (!fields.background) {
        log.clearLog();
        log.showLog();
    }
    QStringList displays;
    bool allSucceeded = true;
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
        switch (runForeground(line, log)) {
        case LineOutcome::Succeeded:
            break;
        case LineOutcome::Failed:
            allSucceeded = false;
            break;
        case LineOutcome::NotStarted:
            MsgBox(startFailure(line), MB_ICONWARNING);
            return false;
        case LineOutcome::Cancelled:
            MsgBox(kCancelled, MB_ICONWARNING);
            return false;
        }
    }
    if (fields.background) {
        MsgBox(kStarted, MB_ICONINFORMATION);
        return true;
    }
    const QString logFile = fields.logFile.trimmed();
    if (!logFile.isEmpty()) {
        try {
            if (unload)
                writeTextLines(logFile, log.logLines(), OptionEncoding());
            else
                log.setLogText(readTextFile(logFile, OptionEncoding()));
        } catch (const TextFileError&) {
            // The result log already shows everything the tool said; the file is a copy.
        }
    }
    if (allSucceeded)
        MsgBox(kCompleted, MB_ICONINFORMATION);
    else
        MsgBox(kFailed, MB_ICONWARNING);
    return allSucceeded;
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

QString FindBcpPath(const QString& field, const QString& sqlToolsDir, const ToolsLookup& machine,
                    const QStringList& installFolders)
{
    if (isProgram(field.trimmed()))
        return field;
    if (!sqlToolsDir.isEmpty()) {
        const QString tools = FindToolProgramFiles(sqlToolsDir, machine).bulkCopy;
        if (isProgram(tools))
            return tools;
    }
    QStringList candidates{QStandardPaths::findExecutable(u"bcp"_s)};
    for (const QString& folder : installFolders)
        candidates << folder + u"/bcp"_s;
    candidates << QStandardPaths::findExecutable(u"freebcp"_s);
    for (const QString& c : std::as_const(candidates))
        if (isProgram(c))
            return c;
    return field;
}

QString FindBcpPath(const QString& field)
{
    try {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        return FindBcpPath(field, SQLToolsDir, MachineToolsLookup(machine));
    } catch (...) {
        // Unreadable machine settings only hide the client tools' bcp; PATH still serves.
        return FindBcpPath(field, QString(), ToolsLookup{[](const QString&) { return false; },
                                                         [](const QString&, const QString&) { return QString(); }});
    }
}
