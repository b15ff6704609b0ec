#pragma once
// The object list's "制約を有効にする" and "制約を無効にする": the statement per constraint,
// which kinds the commands act on, and their texts.
#include "operations/failurelist_model.h"

#include <QString>

// use line of database + "ALTER TABLE [s].[t] CHECK CONSTRAINT [c]" (NOCHECK to disable).
[[nodiscard]] QString ConstraintSwitchSql(const QString& database, const QString& schema, const QString& table,
                                          const QString& constraint, bool enable);
// The kind letters and the table of a constraint (:OWNER the schema, :NAME the constraint);
// runs after the use line of the constraint's database.
[[nodiscard]] QString ConstraintKindTableSql(int version);
// Check and foreign-key constraints ("C", "F", padded or not): the kinds whose checking the
// server switches.
[[nodiscard]] bool ConstraintKindSwitches(const QString& kind);
[[nodiscard]] QString ConstraintSwitchQuestion(bool enable);
// Why nothing was done when the first selected constraint (name as "schema.name", kind letters
// as the catalog gives them) cannot be switched: it names the constraint and its kind.
[[nodiscard]] QString ConstraintNoSwitchText(bool enable, const QString& name, const QString& kind);
// "制約を有効にしました。" (or 無効), then each constraint passed over for its failure, with why.
[[nodiscard]] QString ConstraintSwitchDoneText(bool enable, const QList<ObjectFailure>& failed = {});
