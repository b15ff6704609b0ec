#pragma once
// The backup window's statement: one BACKUP batch, and with verification a second batch
// that checks the backup set just written.
#include "admin/fbackup_model.h"

#include <QStringList>

// BACKUP DATABASE or LOG of form.database (bracketed) with the ticked files (file kind),
// the non-empty destinations (trimmed) and the WITH options in the server's documented
// order; one batch without a "go" line. With form.verify a "go" line ends it and the
// verification batch follows: the position of the database's latest backup set, an error
// when there is none, and RESTORE VERIFYONLY of that set on the same disks, then "go".
[[nodiscard]] QStringList backupStatement(const BackupForm& form);
