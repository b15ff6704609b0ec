#pragma once
// Running the bulk-copy lines: in the foreground into the window's result log, one after the
// other, their exit codes deciding the closing message; or in the background, each started
// and left to run. And finding the tool.
#include "core/widgets/qvsub_run.h"
#include "datatools/floader_sql.h"

#include <QElapsedTimer>
#include <QStringList>

class QPlainTextEdit;
struct ToolsLookup;

// The window's result log as a run uses it.
class BcpResultLog : public ITextSink {
public:
    virtual void clearLog() = 0;
    virtual QStringList logLines() = 0;
    virtual void setLogText(const QString& text) = 0;
    // Brings the log into view (the window's result page); called when a foreground run starts.
    virtual void showLog() {}
    // Shows what is still held back; called after each line.
    virtual void flush() {}
};

// A plain text control as the result log. Lines are appended in blocks, not one by one: a
// tool writing a line per row would otherwise spend its time in the control's layout.
class PlainTextBcpLog final : public BcpResultLog {
public:
    explicit PlainTextBcpLog(QPlainTextEdit& edit) : m_edit(edit) {}
    void appendLine(QStringView line) override;
    void clearLog() override;
    QStringList logLines() override;
    void setLogText(const QString& text) override;
    void flush() override;

private:
    QPlainTextEdit& m_edit;
    QString m_pending;
    int m_pendingLines = 0;
    QElapsedTimer m_sinceFlush;
};

// Database to files (the lines of buildUnloadLines) and file to database. Every refusal,
// failure and the outcome are told in a message box. True when every line ran (foreground:
// and exited 0; background: started).
bool RunUnload(const BcpFields& fields, const BcpConnection& connection, BcpResultLog& log);
bool RunLoad(const BcpFields& fields, const BcpConnection& connection, BcpResultLog& log);

// The tool: the field when it names a program that exists; else bcp of the client-tools
// folder's machine settings, then bcp on PATH or in the default folders of Microsoft's
// packages, then freebcp on PATH; else the field unchanged. A run that logs in with a
// password puts freebcp first, even before a bcp in the field: it reads the password from
// its standard input, where bcp could only take it on its command line and is refused.
[[nodiscard]] QString FindBcpPath(const QString& field, bool needsPassword, const QString& sqlToolsDir,
                                  const ToolsLookup& machine,
                                  const QStringList& installFolders = {QStringLiteral("/opt/mssql-tools18/bin"),
                                                                       QStringLiteral("/opt/mssql-tools/bin")});
// The same over this machine's settings and SQLToolsDir.
[[nodiscard]] QString FindBcpPath(const QString& field, bool needsPassword);
// Whether tool names a program that can be started: a path to one, or a name found on PATH.
[[nodiscard]] bool BcpToolExists(const QString& tool);
