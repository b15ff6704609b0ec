#pragma once
// What the object list shows for a tree node: the column layout of each kind of listing and
// the catalog statement that fills it, one statement per listed database. Pure functions,
// pinned by golden texts.
#include "shell/shell_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One column of a layout: its caption, the GUI\OBJECT value its width is kept under and the
// width used when none is stored.
struct ObjectListColumn {
    QString caption;
    QString widthValue;
    int defaultWidth = 0;
    bool operator==(const ObjectListColumn&) const = default;
};

// A layout: its name ("TABLE", "INDEX", "INDEX2_", "SYNONYM", "CONSTRAINT", "SOURCE"), its
// columns in order, and whether it lists indexes (the fragmentation bars and commands).
struct ObjectListLayout {
    QString name;
    QList<ObjectListColumn> columns;
    bool indexes = false;
};

// kind: "%", "TABLE", "INDEX", ...; detail: the option to show each kind's own facts;
// fragmentShown: the fragmentation toggle is down.
[[nodiscard]] ObjectListLayout ObjectListLayoutFor(const QString& kind, bool detail, const ServerKind& server,
                                                   bool fragmentShown);

// Which statement fills the list for a kind.
enum class ObjectListBranch { TableDetail, IndexDetail, PlainIndex, Synonym, Constraint, AzureTable, General };
[[nodiscard]] ObjectListBranch ObjectListBranchFor(const QString& kind, bool detail, const ServerKind& server);

// The type letters a general listing of kind is limited to, as the text inside "in (...)";
// empty for "%" (every kind) and for a kind that is not known.
[[nodiscard]] QString ObjectKindFilter(const QString& kind, bool showSystem);

// What one database's statement depends on.
struct ObjectListRequest {
    ServerKind server;
    QString database;          // the database listed
    QString filter = QStringLiteral("%");   // the name pattern ("%": every name)
    QString kind = QStringLiteral("%");     // the kind of the node
    bool showSystem = false;   // system objects are shown
    bool fragment = false;     // fragmentation may be read and the toggle is down
    bool fragmentShown = false;   // the toggle alone (the plain index list of old servers)
};

// The statement of branch for one database, its lines joined by CR LF.
[[nodiscard]] QString ObjectListStatement(ObjectListBranch branch, const ObjectListRequest& request);

// The statements that switch plan modes off before a refill (a list never shows a plan).
[[nodiscard]] QStringList PlanModeOffSql(const ServerKind& server);

// Whether the login may read fragmentation in database: one row whose first column (from
// version 9) or any of whose three columns (before) reads 1.
[[nodiscard]] QString FragmentPermsSql(const ServerKind& server, const QString& database);

// The fragmentation collection of servers before version 9: a temporary table, kept for the
// connection's life, filled from "dbcc showcontig".
[[nodiscard]] QString TempIdxExistsSql();
[[nodiscard]] QString TempIdxCreateSql(const QString& database);
[[nodiscard]] QString TempIdxTruncateSql();
[[nodiscard]] QString TempIdxFillSql(const QString& database);

// ---- what a tree node lists -------------------------------------------------------------

// The selected tree node: 0 the server, 1 a database (or a kind when kinds come first), 2 the
// node under it; parentCaption is the caption of the level-1 node above a level-2 node.
struct ObjectListNode {
    int level = 0;
    QString caption;
    QString parentCaption;
};

// The kind and the database a refill lists; "%" stands for all.
struct ObjectListTarget {
    QString kind;
    QString database;
    bool operator==(const ObjectListTarget&) const = default;
};

// What the list shows for node: nothing (nullopt) without a node or when the level's switch
// is off. kindsFirst: the tree shows kinds above databases; disp: the tree's display mode
// (1: the connection's database only); connectionDatabase: the session's database.
[[nodiscard]] std::optional<ObjectListTarget> ObjectListTargetFor(const std::optional<ObjectListNode>& node,
                                                                  bool kindsFirst, int disp,
                                                                  const QString& connectionDatabase,
                                                                  bool showLevel0, bool showLevel1);

// Whether a refill lists database name: every database for "%" in mode 0, the named one, or
// in mode 2 for "%" those configured for the server. Names compare as the server's catalog
// usually does, ignoring case.
[[nodiscard]] bool ObjectListTakesDatabase(const QString& name, const QString& database, int disp,
                                           const QStringList& configured);

// The name pattern of the find box's text: "%" for an empty text, the trimmed text, wrapped in
// "%" with findAuto unless it holds a "%" itself.
[[nodiscard]] QString ObjectListNamePattern(const QString& findText, bool findAuto);

// The find history after text was used: text at the top, once (compared case-sensitively),
// at most kWhereHistoryMax entries kept by the caller's save.
[[nodiscard]] QStringList ObjectListFindHistory(QStringList history, const QString& text);

// ---- failed reads ---------------------------------------------------------------------

// A list read the server refused: the database it was for (empty for the list of
// databases itself), the server's error number and text.
struct ObjectListReadFailure {
    QString database;
    int native = 0;
    QString message;
};

// Whether a server error means the database is closed to the session (offline, being
// restored or recovered, in single-user use, not accessible to the login, gone): a fill over
// every database lists the others and passes over such a database without a word.
[[nodiscard]] bool IsDatabaseRefusal(int nativeError);

// The failures a fill tells: every one for a single database, all but the refusals when the
// fill goes over every database (allDatabases).
[[nodiscard]] QList<ObjectListReadFailure> ObjectListFailuresToTell(const QList<ObjectListReadFailure>& failures,
                                                                   bool allDatabases);
// The one message of a fill whose reads failed: what failed, then each database with the
// server's text.
[[nodiscard]] QString ObjectListFailureMessage(const QList<ObjectListReadFailure>& told);
// The status line of a list after failed reads, given the objects it shows and the line that
// counts them.
[[nodiscard]] QString ObjectListFailureStatus(int listed, const QString& countText);

// ---- renaming in place ------------------------------------------------------------------

// Whether an index is also an object (the index of a key constraint), counted in its database.
[[nodiscard]] QString IndexIsObjectSql(const QString& database, const QString& indexName);
// The first line of the message of a rename the server refused.
[[nodiscard]] QString RenameFailureText(const QString& name, const QString& newName);
// The rename of an object (owner.name) or of a plain index (owner.table.name) to newName.
[[nodiscard]] QString RenameObjectSql(const QString& owner, const QString& name, const QString& newName);
[[nodiscard]] QString RenameIndexSql(const QString& owner, const QString& table, const QString& name,
                                     const QString& newName);
