#pragma once
// The table window's constraint list: what its menu offers on a node, and the statements of
// its drop, enable and disable commands. Each statement runs alone with the "use" line of
// the table's database in front, since another window of the connection may have switched
// the session's database.
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

#include <QString>

#include <optional>

// The selected node as the menu sees it.
struct ConstraintListSelection {
    int level = 0;   // 0 a group node, 1 an object
    int image = 0;   // 66 constraint, 46 index, 57 trigger
    QString kind;    // "CHECK", "FOREIGN KEY", "UNIQUE INDEX", "TRIGGER", ...
    QString state;   // "ENABLED" or "DISABLED"
};

struct ConstraintMenuState {
    bool open = false;
    bool drop = false;
    bool create = false;
    bool enable = false;
    bool disable = false;
    int newImage = -1;   // the image "新規作成(&N)" shows; -1 none

    bool operator==(const ConstraintMenuState&) const = default;
};

// Everything off for a new table or without a selection. An object offers open and drop;
// enable and disable only for check and foreign-key constraints and, from version 9, for
// indexes and triggers, each unless the object is already in that state. Every node offers
// a new object of its own kind.
[[nodiscard]] ConstraintMenuState constraintMenuState(bool tableIsNew,
                                                      const std::optional<ConstraintListSelection>& selection,
                                                      const ServerKind& server);

// The table whose list it is; names as the catalog has them.
struct ConstraintListTable {
    QString database;
    QString schema;
    QString name;
};

// A command of the list: its Yes/No question, which button is the default, the statement
// ("use" line included; empty for a node of no known kind), the message once it ran ("" for
// none) and the line a refused statement is told under ("制約 CK_a を無効にできませんでした。").
struct ConstraintListCommand {
    QString question;
    bool defaultNo = false;
    QString sql;
    QString done;
    QString failed;

    bool operator==(const ConstraintListCommand&) const = default;
};

[[nodiscard]] ConstraintListCommand constraintListDropCommand(const ConstraintListTable& table,
                                                             const ConstraintNode& node, const ScriptEnv& env);
[[nodiscard]] ConstraintListCommand constraintListSwitchCommand(const ConstraintListTable& table,
                                                               const ConstraintNode& node, bool enable,
                                                               const ScriptEnv& env);
