#pragma once
// The filegroup and file window's statements: the CREATE script of a new filegroup or file,
// the ALTER statements that bring an existing one in line with its edited grid, the DROP
// script, the delete of the window's object and of the objects stored in a filegroup, and
// the input checks of a compile. Every statement is an ALTER DATABASE on the database box;
// sizes leave the grid in megabytes and reach the server in kilobytes.
#include "admin/ftbs_model.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"

#include <optional>

// "ALTER DATABASE db" / "  ADD FILEGROUP name" / "go" for a filegroup, then per row an
// ADD FILE (a filegroup's row, a data file) or ADD LOG FILE, each followed by "go". A
// filegroup row without a name is skipped; a file of another type gets no clause line.
[[nodiscard]] QStringList tbsCreateScript(const TbsDef& def, const ScriptEnv& env);

// The statements from the last load (loaded) to the grid as it stands (edited); empty while
// they are equal. A filegroup's rows typed below its files are added first, then every
// file whose size, growth, unit or maximum changed gets a MODIFY FILE. Only a larger size is
// written (the server cannot shrink a file this way), and a maximum only when it is
// UNLIMITED or a whole number of megabytes the server takes (1 to 2,097,151).
[[nodiscard]] QStringList tbsAlterScript(const TbsDef& loaded, const TbsDef& edited, const ScriptEnv& env);

// The DROP script: a "use" of master first (script option Database 0, or 1 when the box's
// database is not the connection's; never on Azure), then REMOVE FILE for a file, or for a
// filegroup REMOVE FILE of each of groupFiles and REMOVE FILEGROUP.
[[nodiscard]] QStringList tbsDropScript(const TbsDef& def, const QStringList& groupFiles, const ScriptEnv& env);

// The delete of the window's object: "use" of master joined to the first batch, REMOVE FILE
// of each file of the last load (a filegroup's rows typed since then exist nowhere) or of
// the file itself, and with dropGroup the filegroup's REMOVE FILEGROUP.
[[nodiscard]] QStringList tbsDeleteScript(const TbsDef& loaded, bool dropGroup, const ScriptEnv& env);

// The drop of one object stored in a filegroup, by its image (45 table, 46 index, 47 view,
// 66 constraint); names as the catalog gives them, parent the table of an index or a
// constraint. nullopt for an object this list cannot drop.
[[nodiscard]] std::optional<QString> tbsStoredObjectDrop(int image, const QString& schema, const QString& name,
                                                         const QString& parent, const ScriptEnv& env);

// The first input a compile cannot take, in the order the user is told: the boxes, then per
// data row the name (filegroup), path, type and filegroup (file). A filegroup row blank in
// every cell is no data row.
enum class TbsInputField { Database, Name, RowName, Path, Type, FileGroup };
struct TbsInputFault {
    QString message;
    TbsInputField field = TbsInputField::Name;
    int row = -1;   // index into rows for the row fields
};
struct TbsInputCheck {
    std::optional<TbsInputFault> fault;
    bool hasDataRow = false;
};
[[nodiscard]] TbsInputCheck tbsCheckInput(const TbsDef& def);

// The hidden writers of filegroups (69) and files (71): the object loaded without a window,
// then its CREATE script, or its DROP script with the script option Drop; missing when the
// server does not know it.
ScriptWriteResult writeFileGroupScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                       ScriptSink& sink);
ScriptWriteResult writeFileScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                  ScriptSink& sink);
