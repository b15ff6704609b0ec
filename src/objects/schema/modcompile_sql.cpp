#include "objects/schema/modcompile_sql.h"

#include "objects/common/rgrant_output_sql.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "shell/shell_sql.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The number of a line shaped as three characters, a number and a colon.
std::optional<int> lineNumber(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 3)
        return std::nullopt;
    bool ok = false;
    const int n = line.mid(3, colon - 3).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QStringList CompileErrorLines(const QString& message, int line)
{
    const QString text = line > 0 ? u"Ln "_s + QString::number(line) + u": "_s + message : message;
    return text.split(QRegularExpression(u"\r\n|\n|\r"_s));
}

int LastCreateLine(const QStringList& editorLines)
{
    for (qsizetype i = editorLines.size() - 1; i >= 0; --i) {
        if (editorLines[i].contains(u"CREATE "_s))
            return int(i);
    }
    return 0;
}

QStringList ShiftErrorLines(const QStringList& lines, int offset)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        const std::optional<int> n = lineNumber(line);
        if (!n || *n == 0) {
            out << line;
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        out << (line.left(3) + QString::number(*n + offset) + line.mid(colon).trimmed()).trimmed();
    }
    return out;
}

int ErrorLineTarget(const QString& line, int editorLineCount)
{
    const int n = lineNumber(line).value_or(0) - 1;
    return std::clamp(n, 0, std::max(editorLineCount - 1, 0));
}

QString ModuleDropStatement(const ScriptEnv& env, ModuleKind kind, const QString& schema, const QString& name)
{
    return u"drop "_s + ModuleTypeWord(kind).toLower() + u' ' + env.BracketRawName(schema) + u'.' +
           env.BracketRawName(name);
}

QStringList ModuleGrantLines(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                             const QString& name)
{
    ScriptEnv grants = env;
    grants.script.Owner = 0;      // the schema always: the text may run under another default schema
    grants.script.Database = 2;   // no use head: the compile runs in the object's database
    const QStringList lines = grantOutputLines(db, grants, GrantOutputRequest{database, schema, name, false});
    if (lines.isEmpty())
        return {};
    // A statement after the text must not become part of the module's body.
    return QStringList{kGoItem} + lines;
}

QString CompileDoneText(const ModuleCompileResult& result)
{
    const QString done = u"コンパイルは正常に終了しました。"_s;
    if (result.committed)
        return done;
    return done + u"\n開いているトランザクションの中で実行したため、変更はまだコミットされていません。"
                  "トランザクションをコミットするまで確定しません。"_s;
}

ModuleCompileResult RunModuleCompile(Connection& db, const ModuleCompilePlan& plan,
                                     const ModuleStatementRunner& statement, const ModuleScriptRunner& script)
{
    db.startTransaction();
    ModuleCompileResult result;
    result.committed = db.ownsTransaction() && db.transactionDepth() == 1;
    try {
        if (!plan.use.isEmpty())
            statement(plan.use);
        if (!plan.drop.isEmpty()) {
            try {
                statement(plan.drop);
            } catch (const DbError&) {
                // Nothing to drop; a real problem shows when the text runs.
            }
        }
        QStringList lines = plan.text;
        lines += plan.after;
        script(lines);
        db.commit();
        return result;
    } catch (const DbError& e) {
        result.ok = false;
        result.message = e.message();
        result.line = e.line();
    } catch (...) {
        // Not the server's answer (a cancel, a fault of ours): nothing of the run may stay.
        try {
            db.rollback();
        } catch (const DbError&) {
            // The failure being thrown on is the one the user hears of.
        }
        throw;
    }
    try {
        result.outerUndone = RollbackFailedRun(db);
    } catch (const DbError&) {
        // The run's own transaction: the connection has let it go, and a session that cannot
        // roll back ends it on the server; the failure answered is the one to show.
    }
    return result;
}
