#pragma once
// Where a script-output run writes each object: its script file, the folders below the
// chosen one, and where its permissions go; the statements the run itself sends (the key
// constraint test, an index's table, the script-name table) and its closing message.
// Widget-free: the run in scriptout_run follows these answers.
#include "operations/failurelist_model.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QFile;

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

// The chosen folder of a run, ending in "/".
[[nodiscard]] QString ScriptRootFolder(const QString& scriptPath);
// Why an object whose file would lie outside the chosen folder is not written.
[[nodiscard]] QString OutsideFolderReason(const QString& path);
// Whether path lies below root once "." and ".." are resolved.
[[nodiscard]] bool LiesUnder(const QString& root, const QString& path);

// Every name-derived component passes FileNamePart, so a "/" or ".." in a name never leads
// out of the chosen folder.
[[nodiscard]] ScriptFilePlan planScriptFiles(const ScriptRunOptions& options, const ScriptItem& item);

// The list is the index list: the tree's node is the INDEX kind node or a node directly below it.
[[nodiscard]] bool IsIndexListing(int nodeImage, int parentImage);

// Whether a file opens anew (emptied) or is appended to: a file this run created is always
// appended to; otherwise anew when SameName is on or the file does not exist.
[[nodiscard]] bool OpensAnew(bool sameName, bool exists, bool createdThisRun);

// A failure of a script-output run itself (a folder or file it cannot make): it ends the run
// with this text.
class ScriptRunError : public std::runtime_error {
public:
    explicit ScriptRunError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The files of one run. A file the run created is appended to by every later object that
// names it, so two objects whose names meet in one file (after sanitising, or two collection
// files of one folder) never overwrite each other's script.
class ScriptFileSet {
public:
    // path, its folder created first, opened anew or for appending as OpensAnew says (with
    // sameName the caller's rule for a file of an earlier run). `created` tells whether this
    // call began the file. Throws ScriptRunError.
    [[nodiscard]] std::unique_ptr<QFile> open(const QString& folder, const QString& path, bool sameName,
                                              bool* created = nullptr);
    // The one file of a one-file run, appended to (created when missing).
    [[nodiscard]] static std::unique_ptr<QFile> openAppending(const QString& path);
    // A file this run began and then removed again (it stayed empty).
    void forget(const QString& path) { m_created.remove(path); }

private:
    QSet<QString> m_created;
};

// One row when the index backs a primary-key or unique constraint (:OWNER the schema, :NAME
// the index). The catalog of database is named in the text, so the test leaves the session in
// the database it was in (a one- or two-part name-table name read afterwards still means the
// connection's database). From version 9 a schema is not a user.
[[nodiscard]] QString KeyConstraintIndexSql(int version, const QString& database);
// The table of an index (:NAME the index, :OWNER the schema) in database, named the same way.
[[nodiscard]] QString IndexTableSql(int version, const QString& database);
// The file name the script-name table gives an object (database, schema, name, type name). A
// name table named without its database is the one in connectionDatabase, wherever the
// object's scripts have taken the session meanwhile.
[[nodiscard]] QString ScriptNameLookupSql(const QStringList& nameTableParts, const QString& connectionDatabase);

// "スクリプトが出力されました。", then after a blank line each object not written with its reason,
// and each object written without some of its parts with theirs.
[[nodiscard]] QString ScriptRunDoneText(const QList<ObjectFailure>& failed, const QList<ObjectFailure>& partial = {});

// What a list's script run could not write, object by object, for its closing message.
struct ScriptRunFailures {
    QList<ObjectFailure> failed;
    QList<ObjectFailure> partial;

    // Notes one object: failure, why it has no script (empty when it has one); skipped, the
    // parts its script left out. False when it has none: the run writes nothing for it.
    bool note(const QString& name, const QString& failure, const QString& skipped);
    [[nodiscard]] bool complete() const { return failed.isEmpty() && partial.isEmpty(); }
    [[nodiscard]] QString doneText() const { return ScriptRunDoneText(failed, partial); }
};
