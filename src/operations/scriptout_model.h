#pragma once
// Where a script-output run writes each object: its script file, the folders below the
// chosen one, and where its permissions go; the statements the run itself sends (the key
// constraint test, an index's table, the script-name table) and its closing message.
// Widget-free: the run in scriptout_run follows these answers.
#include <QString>
#include <QStringList>

// What the run was started with.
struct ScriptRunOptions {
    bool oneScript = false;
    bool dir = false;          // sub-folders by database, schema and type
    bool grant = false;
    int grantMode = 0;         // 0 own stream, 1 a file per object, 2 one collection file
    bool typesFirst = false;   // the tree shows object kinds before databases
    QString scriptPath;        // the chosen folder (ending in "/"), or the file of a one-file run
};

// One selected list item.
struct ScriptItem {
    QString caption;
    QStringList subItems;        // 0 database, 1 schema, 2 type name, 3 and 5 an index's table
    bool indexListing = false;   // the list is the index list (its table in column 3, else 5)
    QString scriptName;          // the script-name table's answer; empty for none
};

enum class GrantPlace { OwnStream, ObjectFile, Collection };

struct ScriptFilePlan {
    QString folder;     // created before the file opens; empty for a one-file run
    QString path;       // the object's script file
    GrantPlace grantPlace = GrantPlace::OwnStream;
    QString grantFolder;
    QString grantPath;
    bool outside = false;   // a path would not lie under the chosen folder: the item is not written
};

// Every name-derived component passes FileNamePart, so a "/" or ".." in a name never leads
// out of the chosen folder.
[[nodiscard]] ScriptFilePlan planScriptFiles(const ScriptRunOptions& options, const ScriptItem& item);

// The list is the index list: the tree's node is the INDEX kind node or a node directly below it.
[[nodiscard]] bool IsIndexListing(int nodeImage, int parentImage);

// Whether a file opens anew (emptied) or is appended to: a file this run created is always
// appended to; otherwise anew when SameName is on or the file does not exist.
[[nodiscard]] bool OpensAnew(bool sameName, bool exists, bool createdThisRun);

// One row when the index backs a primary-key or unique constraint (:OWNER the schema, :NAME
// the index); runs after the use line of the item's database. From version 9 a schema is not
// a user: the owner is compared with schema_id.
[[nodiscard]] QString KeyConstraintIndexSql(int version);
// The table of an index (:NAME the index, :OWNER the schema), after the use line.
[[nodiscard]] QString IndexTableSql(int version);
// The file name the script-name table gives an object (database, schema, name, type name).
[[nodiscard]] QString ScriptNameLookupSql(const QStringList& nameTableParts);

// "スクリプトが出力されました。", with the objects not written ("schema.name"; the first 20, then
// "…") after a blank line.
[[nodiscard]] QString ScriptRunDoneText(const QStringList& failed);
