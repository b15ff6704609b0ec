#pragma once
// The permission page's model: the rights of the object's kind on the server, the grantees
// with their marks as loaded and as edited, what the check-box grid shows for a selection
// of grantees and what a click on one check box does to them. Widget-free; the frame only
// copies between this and its list and grid.
#include "shell/shell_sql.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// What a grantee holds of one right.
enum class GrantMark : quint8 { None, Granted, WithGrant, Denied };

// "", "*", "G", "D": the list's texts.
[[nodiscard]] QString GrantMarkText(GrantMark mark);
// The catalog's protect types: 204 with grant option, 205 granted, 206 denied; anything else
// is no mark.
[[nodiscard]] std::optional<GrantMark> GrantMarkOfType(int privType);

// The permission kind of database permissions; other kinds are the host's type code.
inline constexpr int kGrantDatabaseKind = 1;
// The kind of a frame that cannot tell its object: it offers no right, so it never writes a
// statement without an object (which the server would take for the whole database).
inline constexpr int kGrantNoObjectKind = -1;
// The kind a frame takes at its fill: the database's own permissions in a database's
// window; an object's host whose schema and name are both empty (its definition could not be
// read) has no object; else the host's type.
[[nodiscard]] int GrantKindOf(int hostType, const QString& schema, const QString& name);

struct GrantRight {
    QString name;      // as the statements and the list's column name it
    QString caption;   // the grid row's text
};

// The rights of a kind, in grid and list order; none for a kind without permissions here.
[[nodiscard]] std::vector<GrantRight> GrantRightsOf(int kind, const ServerKind& server);
// The width of a right's list column.
[[nodiscard]] int GrantColumnWidth(int kind);

// The three check boxes of one grid row: 許可, 許可の付与, 拒否.
struct GrantRow {
    bool grant = false;
    bool withGrant = false;
    bool deny = false;
    bool operator==(const GrantRow&) const = default;
};
enum class GrantColumn { Grant = 1, WithGrant = 2, Deny = 3 };

[[nodiscard]] GrantRow GrantRowOf(GrantMark mark);
[[nodiscard]] GrantMark GrantMarkOf(const GrantRow& row);
// The row after a click set `column` to `checked`, with the boxes that hang together:
// 許可 on clears 拒否; 許可の付与 on sets 許可 and clears 拒否; 拒否 on clears the other two;
// 許可 off clears 許可の付与.
[[nodiscard]] GrantRow GrantRowAfterClick(GrantRow row, GrantColumn column, bool checked);

struct Grantee {
    QString name;
    int image = 68;                  // 2 a user, 68 a role
    bool hasPermissions = false;     // a catalog row named it
    std::vector<GrantMark> current;  // one per right
    std::vector<GrantMark> loaded;
};

struct GrantModel {
    int kind = 0;   // 0 until the first fill
    std::vector<GrantRight> rights;
    std::vector<Grantee> grantees;

    // Adds a grantee with no marks; returns its index.
    int addGrantee(const QString& name, int image);
    // The merged display of the selected grantees for a right: a right denied to any of
    // them shows only 拒否; otherwise one held with grant option by any shows 許可 and
    // 許可の付与; otherwise one granted to any shows 許可.
    [[nodiscard]] GrantRow mergedRow(std::span<const int> selected, int right) const;
    // Gives every selected grantee the mark of `row` for that right, nothing else; true
    // when a mark changed.
    bool apply(std::span<const int> selected, int right, const GrantRow& row);
    // Whether any mark differs from its loaded copy.
    [[nodiscard]] bool modified() const;
};
