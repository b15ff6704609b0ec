#pragma once
// The restore window's statements: "use [master]", then one RESTORE per ticked backup set.
#include "admin/frestore_model.h"

#include <QStringList>

// "use [master]", "go", then for each ticked set (with a position) in grid order RESTORE
// DATABASE or LOG of the target (bracketed), the data files of the files-and-groups kind,
// the backup files that hold the set (every named one when the set does not say), trimmed,
// and WITH FILE = the set's position, the recovery state, REPLACE, the relocations
// and NOUNLOAD, STATS = 10, each followed by "go". Every set but the last is restored WITH
// NORECOVERY, so that the next one can follow; the last gets the chosen state. The database
// kind moves every file to the file grid's names (trimmed), the files-and-groups kind its
// data files, the log kind none. An option with nothing to say (a blank standby file) is left out
// whole, never as an empty place between commas; the standby file goes trimmed, its case
// kept.
[[nodiscard]] QStringList restoreStatements(const RestoreForm& form);
