#pragma once
// The scripts and statements of one sequence: CREATE, the ALTER of what changed since the
// load, DROP, the next-value draw and the restart, the delete statement, the ranges of the
// data types and the refusals of the increment and reset commands. Pure functions of the
// model and the env; the window and the hidden writer of type 58 call them alike.
#include "objects/common/scriptenv_sql.h"
#include "objects/schema/fseq_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// By exact type name: tinyint, smallint, int and bigint fix their precision and limits;
// decimal and numeric get precision 18 (editable) and the 18-digit limits; any other name
// empties all three and leaves the precision editable.
[[nodiscard]] SequenceRange sequenceRangeOfType(const QString& typeName);
// By system_type_id (48, 52, 56, 127, 106, 108); nullopt for any other.
[[nodiscard]] std::optional<SequenceRange> sequenceRangeOfTypeId(int systemTypeId);

// The use head (by the env's rules), "CREATE SEQUENCE" with the schema prefix, "AS type" (or
// "AS decimal (p) " for decimal and numeric), START WITH and INCREMENT BY when given, the
// limits (NO MINVALUE or MINVALUE n, the same for the maximum), "CYCLE " or "NO CYCLE ", the
// cache clause and "go".
[[nodiscard]] QStringList sequenceCreateScript(const SequenceDef& def, const ScriptEnv& env);
// Only the clauses whose controls differ from the loaded sequence, under the use head and
// "ALTER SEQUENCE [schema].[name]"; a changed start restarts the sequence there. Nothing
// when nothing changed. Type and precision never change.
[[nodiscard]] QStringList sequenceAlterScript(const SequenceDef& loaded, const SequenceDef& now, const ScriptEnv& env);
// One item, the use line and "DROP SEQUENCE [schema].[name]" (on every server), and "go".
[[nodiscard]] QStringList sequenceDropScript(const SequenceDef& def, const ScriptEnv& env);

// The delete command's statement, without its use line.
[[nodiscard]] QString sequenceDeleteStatement(const SequenceDef& def, const ScriptEnv& env);
// The use line and "SELECT NEXT VALUE FOR [schema].[name]".
[[nodiscard]] QString sequenceNextValueStatement(const SequenceDef& def, const ScriptEnv& env);
// The use line and "ALTER SEQUENCE [schema].[name] RESTART WITH start".
[[nodiscard]] QString sequenceRestartStatement(const SequenceDef& def, const ScriptEnv& env);

// Why the increment command must not draw a value, or nullopt: the current value, minimum or
// maximum beyond a 64-bit integer; at the maximum without cycling with a positive
// increment; at the minimum with a negative one (cycling or not).
[[nodiscard]] std::optional<QString> sequenceIncrementRefusal(const SequenceDef& def);
// Why the reset command has nothing to do, or nullopt.
[[nodiscard]] std::optional<QString> sequenceResetRefusal(const SequenceDef& def);
