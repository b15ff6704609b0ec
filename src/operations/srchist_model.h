#pragma once
// The source history's rules, without widgets: where a before or after image of an object
// goes, how its file is named and numbered, the header line, and the writing of the file.
// The history window (srchist) supplies only the save dialog.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Connection;

enum class HistorySide { Before, After };

// One side's options (SaveBeforeSrc..., SaveAfterSrc...).
struct HistorySideOptions {
    bool save = false;
    bool dialog = false;
    bool renum = false;
    bool head = false;
    QString dir;   // the history's root, ending in "/"
};

// The side's options as the program's options hold them now.
[[nodiscard]] HistorySideOptions HistoryOptionsOf(HistorySide side);
// "変更前ソースの保存" / "変更後ソースの保存".
[[nodiscard]] QString HistoryDialogTitle(HistorySide side);
// "変更前ソース" / "変更後ソース".
[[nodiscard]] QString HistoryHeadWord(HistorySide side);

// root + schema + "/" + type name + "/", each name made a safe file name component.
[[nodiscard]] QString HistoryFolder(const QString& root, const QString& schema, int objectType);
// A name as one file name component: ValidFileName, and "_" for "", "." and "..", so a
// name from the server's table can never point out of the history folder.
[[nodiscard]] QString HistoryBaseName(const QString& name);
// folder + base + ".SQL"; with numbering the first free of base_00.SQL .. base_99.SQL,
// then base_100.SQL, base_101.SQL, ... so an existing image is never replaced.
[[nodiscard]] QString HistoryFilePath(const QString& folder, const QString& base, bool renum,
                                      const std::function<bool(const QString&)>& exists);
// "-- " + the time in the date and time formats + " " + the side's word + CR LF.
[[nodiscard]] QString HistoryHeader(const QDateTime& time, const QString& dateFormat, const QString& timeFormat,
                                    HistorySide side);

struct HistoryRequest {
    QString database;
    QString schema;
    QString name;
    int objectType = 0;
};

// The name-table read of the file name: owner, name and type (then :DATABASE_NAME, the
// object's database). A row of any database names the file, the object's own database's row
// first. A table named without its database is the one in connectionDatabase: the DDL just
// run may have left the session in another.
[[nodiscard]] CatalogQuery HistoryScriptNameQuery(const QStringList& tableParts, const QString& connectionDatabase);
// The base name of an object: the SCRIPT_NAME the server's name-table entry gives it, when
// the entry is set and a row comes back; else the name. Throws when the entry is not a table
// name or the read fails.
[[nodiscard]] QString HistoryScriptName(Connection& db, const QString& nameTableEntry,
                                        const QString& connectionDatabase, const HistoryRequest& request);

// The env the history's scripts are written under: the caller's, as script output writes,
// and never a table's rows.
[[nodiscard]] ScriptEnv HistoryScriptEnv(const ScriptEnv& env);
// The object's CREATE script as the history file holds it; an object whose script could not
// be built gives a comment line with the reason, so the gap shows in the history.
[[nodiscard]] QString HistoryScriptText(Connection& db, const ScriptEnv& env, const QString& database,
                                        const QString& schema, const QString& name, int objectType);

// The save dialog: the title and the proposed file; nullopt when cancelled.
using HistoryFileChooser = std::function<std::optional<QString>(const QString& title, const QString& proposed)>;

// Writes one side's image under options: nothing when the side is off or the dialog is
// cancelled; else the folder, the file name, the header and the script, in env's text-file
// encoding without a byte-order mark, replacing the file whole. Returns the file written.
// Throws when the folder or the file cannot be made or the name-table read fails.
std::optional<QString> SaveSourceHistory(Connection& db, const ScriptEnv& env, HistorySide side,
                                         const HistorySideOptions& options, const HistoryRequest& request,
                                         const HistoryFileChooser& chooser);
