#pragma once
// The object permission editor's rules without widgets: the objects it edits, the
// privileges of each kind, the grid of one principal's permissions over several objects
// (each object keeping the state it was loaded with) and what an execution sends.
#include "objects/common/rgrant_model.h"
#include "shell/shell_sql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One object of the owner list's selection.
struct GrantObject {
    QString database;
    QString schema;
    QString name;
    int type = 0;
    // "db.schema.name", each part bracketed only where it needs it: the list's text.
    [[nodiscard]] QString shown() const;
    // "[schema].[name]": what the reads bind and the statements name, after the use line of
    // the object's own database.
    [[nodiscard]] QString twoPartName() const;
};

// The privileges an object of that type can be given, in grid order (tables and views,
// procedures, functions, synonyms from 9); none for other types.
[[nodiscard]] QStringList ObjectPrivileges(int type, const ServerKind& server);

// "許可/許可の付与" (204), "許可" (205), "拒否" (206); empty for anything else.
[[nodiscard]] QString PrivTypeText(int privType);

// What one principal holds on one object, by privilege; a privilege absent holds nothing.
using ObjectMarks = QHash<QString, GrantMark>;
// The marks of the permission rows (privilege, protect type) that fall in `privileges`
// (compared trimmed); other rows are left out.
[[nodiscard]] ObjectMarks MarksOf(const QList<QPair<QString, int>>& rows, const QStringList& privileges);

struct GrantGridRow {
    QString privilege;
    GrantRow row;          // the boxes shown
    bool mixed = false;    // the objects hold it differently: shown "―", left alone until clicked
    bool touched = false;  // clicked since the load: the execution sends it
};

// The grid of the chosen principal over the selected objects.
class GrantEdit {
public:
    // Rows for these privileges (those of the last object), empty and untouched.
    void setPrivileges(const QStringList& privileges);
    // Each row shows the state that every object having the privilege holds alike; where
    // they differ it is mixed. objectPrivileges and marks run parallel to the objects.
    void load(const std::vector<QStringList>& objectPrivileges, const std::vector<ObjectMarks>& marks);
    // No principal: every row empty, neither mixed nor touched.
    void clear();
    // A click set `column` of `row` to `checked`: the editing rules complete the row (a mixed
    // row starts from nothing), and the row is touched.
    void click(int row, GrantColumn column, bool checked);

    [[nodiscard]] const std::vector<GrantGridRow>& rows() const { return m_rows; }
    [[nodiscard]] bool touched() const;

private:
    std::vector<GrantGridRow> m_rows;
};

// "権限付与 - login @ server.database"
[[nodiscard]] QString GrantCaption(const QString& login, const QString& server, const QString& database);
