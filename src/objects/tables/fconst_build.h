#pragma once
// A constraint's scripts: the ADD (with the CHECK/NOCHECK line of an existing foreign key or
// check), the DROP, and the compile's checks. There is no ALTER of a constraint: a compile
// drops it and adds it again, all or nothing.
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/fconst_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The catalog's rule text ("CASCADE", "SET NULL", "SET DEFAULT"); anything else is NO ACTION.
[[nodiscard]] ReferentialAction referentialActionOf(const QString& rule);
// "CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT".
[[nodiscard]] QString referentialActionText(ReferentialAction action);
// The catalog's type code, trimmed ("PK", "UQ", "F", "C", "D"); nullopt for another.
[[nodiscard]] std::optional<ConstraintType> constraintTypeOf(const QString& code);

// A key column as the key list shows it: the name, " DESC" after a descending one.
[[nodiscard]] QString keyColumnText(const KeyColumn& column);

// The ADD script as items ("go" items end batches). The "use" head names the table's
// database; the table is schema-prefixed by the env's rules. A disabled foreign key or check
// is added WITH NOCHECK, so rows that break it neither fail the ADD nor enable it, and is
// then disabled again.
[[nodiscard]] QStringList constraintCreateScript(const ConstraintDef& def, const ScriptEnv& env);

// The name a constraint takes on a copy of its table, so that it does not collide with the
// source's: named as a new table's key is ("PK_" + the table), by the kind's prefix (PK, UQ,
// FK, CK, DF), the copy's table and the columns it binds, joined by "_". A name in `taken`
// (letter case ignored, as the server compares names) gets "_2", "_3", ...; a name is cut
// to the server's 128 characters.
[[nodiscard]] QString copiedConstraintName(const ConstraintDef& def, const QString& copyTable,
                                           const QStringList& taken);

// The DROP script: the "use" head of the constraint's database, an existence test on the
// constraint of that schema and table, and the ALTER TABLE ... DROP CONSTRAINT.
[[nodiscard]] QStringList constraintDropScript(const ConstraintDef& def, const ScriptEnv& env);
// The delete command's statement (after the "use" line of the constraint's database).
[[nodiscard]] QString constraintDeleteStatement(const ConstraintDef& def, const ScriptEnv& env);

// What a compile refuses before anything runs, in the order the checks are made.
enum class ConstraintField {
    Database,
    Schema,
    Name,
    TableDatabase,
    Table,
    KeyColumns,
    RefSchema,
    RefTable,
    RefIndex,
    PairColumn,
    CheckExpression,
    DefaultColumn,
    DefaultExpression,
};
struct ConstraintProblem {
    ConstraintField field;
    QString message;
    int row = -1;   // PairColumn: the row of pairs without its column
};
// Blanks count as empty. A foreign key without any pair fails at row 0.
[[nodiscard]] std::optional<ConstraintProblem> constraintCheck(const ConstraintDef& def);
