#pragma once
// Script output from an object list window: its connection and the script options as they
// stand, for every operation that writes an object's script (script files, comparison, copy
// and paste, source search, the source history, printing).
#include "operations/scriptout_sql.h"

class TfrmObject;

// The env of script output on list's connection: text mode, the list's server (the version
// it works with, the version the server reports, Azure), the connection's current database,
// default schema and server name, the tree order of its window, and Esc polled.
[[nodiscard]] ScriptEnv ListScriptEnv(TfrmObject& list);

// One object's script on list's connection under the script options (OutputScript of
// scriptout_sql). NewSchema and NewObjectName name a copy; TableName is an index's table.
[[nodiscard]] ScriptWriteResult OutputScript(TfrmObject& list, int ObjectType, const QString& Database,
                                             const QString& Schema, const QString& ObjectName,
                                             const ScriptStream& Stream, const QString& NewSchema = QString(),
                                             const QString& NewObjectName = QString(), bool AppendDrop = false,
                                             const QString& TableName = QString());

// "スクリプト出力(&S)" on list's selection: asks the script options, writes each object's
// script (and permissions) into the files they say, in list order until Esc, and ends with
// the completion message naming the objects not written. The run's own failures (a
// statement, a file) end it and reach the caller; the item stays selected.
void ScriptExecute(TfrmObject& list);

// Registers the object lists' script source (their print command) and their script-output
// command, both built on OutputScript.
void InstallScriptOutput();
