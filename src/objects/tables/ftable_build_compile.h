#pragma once
// The script a compile of an existing table runs, by the page it is compiled from: the
// permission page's statements, an ALTER of what changed, or the re-creation that keeps the
// rows, indexes, triggers and permissions; the temporal page adds its statements.
#include "objects/tables/ftable_build_recreate.h"

#include <QStringList>

// The pages a compile of an existing table tells apart; Other adds nothing (data page,
// dependency page).
enum class TableCompilePage { Define, Storage, Temporal, Grant, Source, Other };

struct ExistingTableCompile {
    TableCompilePage page = TableCompilePage::Define;
    bool recreate = false;     // isRecreate of the edited table
    QStringList source;        // the source page's lines as the user left them
    QStringList grant;         // the permission page's statements
    QStringList sideList;      // captured before a re-creation
};

struct ExistingTableScript {
    DefinitionScript script;
    QString copyName;   // the copy the script makes; empty when none
};

// The refusal of a re-creation that would lose what could not be scripted; `what` names
// the objects, or says "権限" for the permissions.
[[nodiscard]] RecreateRefused captureRefused(const QString& what);

// Whether the page's compile drops and creates the table again: only the definition,
// storage, temporal and source pages ever do.
[[nodiscard]] bool compileRecreates(TableCompilePage page, bool recreate);

// The compile's script. An ALTER runs all or nothing when it drops a constraint it adds
// again (a changed default or key), the temporal statements when they switch versioning off
// to change it, a re-creation always. Questions come through the asker (the temporal page's
// with an ALTER, the re-creation's); No throws SilentAbort, a refused re-creation (the
// temporal page's always) RecreateRefused, an edit no script can make (refusedColumnEdit)
// TableScriptRefused before any question, and nothing is built.
[[nodiscard]] ExistingTableScript existingTableScript(const TableDef& edited, const TableDef& loaded,
                                                      const ScriptEnv& env, const ExistingTableCompile& compile,
                                                      TableLookups& tableLookups,
                                                      ConstraintScriptWriter& constraintWriter,
                                                      RecreateLookups& lookups, Asker& asker);
