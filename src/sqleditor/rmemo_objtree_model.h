#pragma once
// What the editor frame's object tree and column lookup read and write, free of widgets:
// the catalog statements, the splitting of listed names and the text the selected entries
// put into the editor.
#include <QList>
#include <QString>

#include <vector>

// The kinds under each database of the tree, in their order.
inline constexpr int kObjTreeKinds[] = {45, 47, 60, 51, 52, 57};
inline constexpr int kObjTreeColumnImage = 144;
inline constexpr int kObjTreeServerImage = 5;

struct TqvObjName {
    QString schema;
    QString Name;
};

// "schema.name" (or "database.schema.name") split at its first point, the rest once more.
[[nodiscard]] TqvObjName SplitObjectName(const QString& Text);

// One selected tree node while the insertion text is built.
struct TNodeSelInfo {
    QString sText;
    QString sDataBase;         // another database than the connection's, for objects
    int nObjType = 0;
    int nLevel = 0;
    int nIndex = 0;
    int nParentIndex = -1;
    bool bParentExpanded = true;
    // The object's own schema and name when the node keeps them: a name holding a point
    // cannot be told from its schema by splitting the text.
    bool hasParts = false;
    TqvObjName parts;
};

// The text for the selected nodes: ordered by level, parent and place; names bracketed;
// entries of one level and kind joined by ", ", others by " "; nodes under collapsed
// parents left out.
[[nodiscard]] QString TreeInsertText(std::vector<TNodeSelInfo> nodes);

// One selected row of the column lookup.
struct TObjListRow {
    QString database;
    TqvObjName parts;
};
// Schema and name of each row, with its database when that is not the connection's.
[[nodiscard]] QString ListInsertText(const QList<TObjListRow>& rows, const QString& connectionDatabase);

// The statements, in the texts the server is sent.
[[nodiscard]] QString ObjTreeUseSql(const QString& database);
[[nodiscard]] QString ObjTreeColumnsSql(const QString& schema, const QString& name);
// The objects of a kind; versions before 9 read sysobjects. Tables are user tables only
// unless system objects are shown.
[[nodiscard]] QString ObjTreeObjectsSql(int kind, int version, bool showSysObj);
// The columns whose upper-cased name holds text, with their tables and views, in database.
[[nodiscard]] QString SearchColumnsSql(const QString& database, const QString& text);
