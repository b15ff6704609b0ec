#pragma once
// What the table compile's tests share: dbo.Items (code, name, note) with lookups answering
// for it, a constraint writer that writes markers, a script writer standing in for the index
// and trigger windows' writers, and closing the DDL log after a run.
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable_build_recreate.h"
#include "shell/fddlexec.h"

#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <stdexcept>

inline TableColumn itemsColumn(const QString& name, const QString& type, int position)
{
    TableColumn c;
    c.name = name;
    c.type = type;
    c.position = position;
    return c;
}

// Sales.dbo.Items: code (key), name nvarchar(20) with a default, note; a primary and a
// foreign key in the constraint list.
inline TableDef itemsTable()
{
    TableDef t;
    t.database = QStringLiteral("Sales");
    t.schema = QStringLiteral("dbo");
    t.name = QStringLiteral("Items");
    t.columns = {itemsColumn(QStringLiteral("code"), QStringLiteral("int"), 1),
                 itemsColumn(QStringLiteral("name"), QStringLiteral("nvarchar"), 2),
                 itemsColumn(QStringLiteral("note"), QStringLiteral("ntext"), 3)};
    t.columns[0].primary = t.columns[0].notNull = true;
    t.columns[1].length = QStringLiteral("20");
    t.columns[1].defaultValue = QStringLiteral("('x')");
    t.primary = {QStringLiteral("code")};
    const QString dbo = QStringLiteral("dbo");
    t.nodes[kConstraintGroup].children
        << ConstraintNode{QStringLiteral("PK_Items"), 66, QStringLiteral("PRIMARY KEY"), {}, {}, dbo}
        << ConstraintNode{QStringLiteral("FK_Items_Groups"), 66, QStringLiteral("FOREIGN KEY"), {}, {}, dbo};
    t.temporalLoaded = true;
    return t;
}

// Version 13, the clock at 2026-03-04 05:06:07.
inline ScriptEnv itemsEnv()
{
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    env.database = QStringLiteral("Sales");
    env.schema = QStringLiteral("dbo");
    env.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    return env;
}

class NoKeyLookups final : public TableLookups {
public:
    std::optional<PrimaryKey> primaryKey(const QString&, const QString&) override { return std::nullopt; }
    bool otherClusteredIndex(const QString&, const QString&, const QString&) override { return false; }
    QString defaultConstraint(const QString&, const QString&, const QString& column) override
    {
        return QStringLiteral("DF_Items_") + column;
    }
};

// Writes a marker per constraint, or fails for the ones named in `failing`.
class MarkerConstraints final : public ConstraintScriptWriter {
public:
    QStringList failing;
    void write(const QString&, const QString&, const QString&, const ConstraintNode& node, QStringList& items) override
    {
        if (failing.contains(node.name))
            throw std::runtime_error("gone");
        items << QStringLiteral("-- constraint ") + node.name << kGoItem;
    }
};

class ServerLookups final : public RecreateLookups {
public:
    int temporalType(const QString&, const QString&) override { return 2; }
    QStringList periodDefaults(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool hasClusteredIndex(const QString&, const QString&) override { return true; }
    QStringList serverColumns(const QString&, const QString&) override
    {
        return {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("note")};
    }
    QList<CopyColumn> copyColumns(const QString&, const QString&) override { return {}; }
    QList<IndexColumn> clusteredColumns(const QString&, const QString&) override { return {}; }
    QStringList computedColumns(const QString&, const QString&) override { return {}; }
};

// Writes "CREATE <kind> [name] ON <schema prefix>[table]" under the env's use head (and a
// marker when the env asks for DROP), so a test sees which options a capture's env carries.
// An object named "gone" is missing.
inline ScriptWriter fakeScriptWriter(const QString& kind)
{
    return [kind](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        if (r.name == QStringLiteral("gone"))
            return ScriptWriteResult::missing();
        QStringList out = UseHead(env, r.database);
        out << QStringLiteral("CREATE %1 %2 ON %3%4")
                   .arg(kind, env.BracketRawName(r.name), GetSchemaPrefix(env, r.schema),
                        env.BracketRawName(r.tableName));
        if (env.script.Drop)
            out << QStringLiteral("-- with DROP");
        out << kGoItem;
        WriteScriptItems(sink, out, env);
        return ScriptWriteResult::written();
    };
}

// Closes the DDL log once its run ended (a failed run keeps it open), keeping its lines; stops
// watching when the log closed by itself.
inline void closeDdlLogWhenEnded(QStringList* lines, bool seen = false, int triesLeft = 100000)
{
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc()) {
            *lines = log->LogLines();
            log->btnCancel()->click();
        } else if ((log || !seen) && triesLeft > 0) {
            closeDdlLogWhenEnded(lines, seen || log, triesLeft - 1);
        }
    });
}
