#pragma once
// What the object tree of a connection window shows: the server node, the databases the
// display mode lets through and the object kinds the options enable, in either order. Pure
// functions, so every rule is tested without a window.
#include "shell/shell_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct TqvOption;

inline constexpr int kTreeServerImage = 5;
inline constexpr int kTreeDatabaseImage = 1;           // every database but the connection's
inline constexpr int kTreeOwnDatabaseImage = 116;      // the connection's database
inline constexpr int kTreeOwnAzureDatabaseImage = 137; // the same on Azure SQL Database

// The tree's two orders (the option TreeSort): databases with their kinds below, or kinds
// with their databases below.
enum class TreeOrder { DatabasesFirst = 0, KindsFirst = 1 };

// Display modes of the databases (the window's Disp).
inline constexpr int kDispAll = 0;
inline constexpr int kDispLogin = 1;
inline constexpr int kDispChosen = 2;

struct ObjectTreeNode {
    QString caption;
    int image = -1;
    bool expand = false;   // opened by one level
    bool select = false;   // selected and scrolled to the top; at most one node
    std::vector<ObjectTreeNode> children;
};

struct ObjectTreeInput {
    QString server;
    QString productVersion;    // empty when it could not be read
    QStringList databases;     // the accessible databases, sorted
    QString loginDatabase;     // the connection's database as the module holds it (may be quoted)
    QStringList chosen;        // the databases chosen for display mode 2
    int disp = kDispAll;
    TreeOrder order = TreeOrder::DatabasesFirst;
    bool userFirst = false;    // the connection's database goes first
    ServerKind kind;
};

// The kind codes the tree shows, ascending: each under its option; sequences only from
// version 11 and not on Azure, synonyms only from version 9.
[[nodiscard]] QList<int> ShownObjectKinds(const TqvOption& option, const ServerKind& server);

// The databases the tree shows, in the order it shows them. Names compare without regard
// to case, as the server's own catalog does by default.
[[nodiscard]] QStringList ShownDatabases(const ObjectTreeInput& in);

// The whole tree: one server node captioned "server(version)".
[[nodiscard]] ObjectTreeNode BuildObjectTree(const ObjectTreeInput& in, const QList<int>& kinds);

[[nodiscard]] bool IsDatabaseImage(int image);

// Which items of the tree's popup apply to a node: the database commands on a database
// node, the new-object command on a kind node of either order (and below it), the
// server-side commands not on Azure.
struct TreePopupState {
    bool databaseItems = false;   // "接続(&C)" and the database commands are visible
    bool newVisible = false;      // "新規作成(&N)"
    bool serverCommands = false;  // process, lock, filegroup, job, backup, restore, detach enabled
};
[[nodiscard]] TreePopupState TreePopupFor(int image, int level, TreeOrder order, bool azure);
