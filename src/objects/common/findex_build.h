#pragma once
// The scripts of one index: CREATE (with its DISABLE or REBUILD tail), DROP with its
// existence test, the delete statement, whether a change needs the index re-created, and
// the index window's input rules. Pure functions of the model and the env; the table's
// script output and re-creation call them as the index window does.
#include "objects/common/findex_model.h"
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

#include <optional>

// The CREATE script as items: the use head, "CREATE [UNIQUE ][CLUSTERED ][NONCLUSTERED
// COLUMNSTORE ]INDEX name", "ON table", "(keys)", "INCLUDE(...)", "WITH FILLFACTOR = n", the
// storage clause (off Azure, with the script option Filegroup or in smShow), then the tail:
// a disabled index gets "go" and "ALTER INDEX ... DISABLE"; below 9, or when `recreate` is
// set, "go"; otherwise "go" and "ALTER INDEX ... REBUILD" (a change that keeps the index's
// shape). Script output passes recreate = true.
[[nodiscard]] QStringList indexCreateScript(const IndexDef& def, const ScriptEnv& env, bool recreate = true);

// The use head, the existence test (sysindexes below 9, sys.indexes from 9 and on Azure),
// the DROP INDEX ("[s].[t].[ix]", on Azure "[ix] ON [s].[t]") and "go". The table is named
// by the index's schema.
[[nodiscard]] QStringList indexDropScript(const IndexDef& def, const ScriptEnv& env);

// The delete command's statement, without its "use" line: "drop index [s].[t].[ix]", on
// Azure "drop index [ix] on [s].[t]".
[[nodiscard]] QString indexDeleteStatement(const IndexDef& def, const ScriptEnv& env);

// Whether the compile must re-create the index rather than rebuild it after the CREATE: a
// new index (no loaded one), script mode, the source page, a changed storage, clustering,
// uniqueness, table or key columns (names, order or direction). A change of columnstore,
// fill factor, enabled or included columns alone is no re-creation.
[[nodiscard]] bool indexIsRecreate(const IndexDef& now, const IndexDef* loaded, const ScriptEnv& env,
                                   bool sourcePage);

// Whether the server has nonclustered columnstore indexes (version 11 and later, not Azure).
[[nodiscard]] bool indexColumnStoreAvailable(const ServerKind& server);
// Whether the columnstore box may be ticked: the server has them and none of clustered,
// unique, included columns and fill factor is ticked.
[[nodiscard]] bool indexColumnStoreEnabled(const ServerKind& server, bool clustered, bool unique, bool included,
                                           bool fillFactor);

// The compile's own checks after database, schema and name, in this precedence.
enum class IndexField { TableName, Keys, Included, FillFactor };
struct IndexProblem {
    IndexField field;
    QString message;
};
// The table and key checks run only on the definition page; `includeTicked` is the
// included-columns box. A fill factor above 100 stops the compile even with its box cleared.
[[nodiscard]] std::optional<IndexProblem> indexInputProblem(const IndexDef& def, bool includeTicked,
                                                            bool definePage);
