#pragma once
// The program's own script writers of tables, views and procedures, registered as their
// windows register them, for the tests of the roads that reach writers through the registry
// (script output, comparison); and the reading of a fixture file those tests combine.
#include "core/qvsub_objtype.h"
#include "objects/common/fsource_load.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable_script_sql.h"
#include "objects/tables/fview_load.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Holds only the three writers while it lives; the registry as it was comes back after.
class OwnScriptWriters {
public:
    OwnScriptWriters() : m_saved(ScriptWriters())
    {
        ScriptWriters() = ScriptWriterRegistry{};
        ScriptWriters().add(kObjTable, writeTableScript);
        ScriptWriters().add(kObjView, writeViewScript);
        ScriptWriters().add(kObjProcedure, [](Connection& db, const ScriptRequest& r, const ScriptEnv& env,
                                              ScriptSink& sink) {
            return writeModuleScript(db, r, env, sink, ModuleKind::Procedure);
        });
    }
    ~OwnScriptWriters() { ScriptWriters() = m_saved; }
    OwnScriptWriters(const OwnScriptWriters&) = delete;
    OwnScriptWriters& operator=(const OwnScriptWriters&) = delete;

private:
    ScriptWriterRegistry m_saved;
};

inline QJsonObject readFixtureJson(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}
