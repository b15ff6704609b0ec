#pragma once
// What a run over several objects could not do, told object by object with the reason (the
// server's text), one line each, so that the user can read the list in the closing message
// and copy it from there.
#include "objects/common/scriptwriter_sql.h"

#include <QList>
#include <QString>

struct ObjectFailure {
    QString name;     // as the list shows the object: "schema.name", or the name alone
    QString reason;   // the server's text, or the program's own why
};

// "schema.name", or name alone for an object without a schema (a login, a database).
[[nodiscard]] QString ObjectFailureName(const QString& schema, const QString& name);

// Why a script was not written: the writer's reason, or that the object is not there.
[[nodiscard]] QString ScriptFailureReason(const ScriptWriteResult& result);
// The parts a written script left out: first those of the definition that could not be read
// (their sentences), then the skipped ones with their reasons ("IX_a: text"), joined by " / ";
// empty when nothing was left out.
[[nodiscard]] QString SkippedPartsReason(const ScriptWriteResult& result);

// label + ": N 件", then one line per failure: its name, ": " and its reason (the reason's
// own line breaks become blanks, so that every failure stays one line).
[[nodiscard]] QString FailureListText(const QString& label, const QList<ObjectFailure>& failures);
