#pragma once
// The query builder's rules that need no widget: aliases, box placement, join line
// geometry and labels, grid cell rules and the split of a table name.
#include "core/qvsub_parser.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

enum TqvSQLBuildConnectType : quint8 { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
enum TqvSQLBuildJoinType : quint8 { jtInner, jtLeftOuter, jtRightOuter };
// The builder moves boxes and does nothing else with the mouse.
enum TqvDesignState { dsNormal, dsMoving };

// The grid's columns.
enum TqvSQLBuildGridCol {
    gcItem = 0,
    gcAlias = 1,
    gcShow = 2,
    gcSort = 3,
    gcSortOrder = 4,
    gcGroup = 5,
    gcCondition = 6,
    gcCount = 7,
};

// The first alias no box uses: a .. z, aa .. az, aaa ...; compared case-sensitively.
[[nodiscard]] QString NextAlias(const QStringList& used);

// Where a new box of `size` goes: from (16, 16) 150 pixels to the right until it overlaps
// no other box, starting a row 176 pixels lower when its left edge passes `designerWidth`.
[[nodiscard]] QPoint PlaceBox(QSize size, const QList<QRect>& others, int designerWidth);

// One end of a join line: the box in designer client coordinates, its column list's top
// inside the box's client area and client height, and the column's row in that list
// (none when the column is not listed).
struct TqvLineEnd {
    QRect box;
    int listTop = 0;
    int listHeight = 0;
    std::optional<std::pair<int, int>> row;   // top, bottom in list client coordinates
};
using TqvConnectLines = std::array<QPoint, 5>;

// The four points of a join line in scrolled content coordinates; an end whose column is
// not listed keeps the y it had.
void CalcLinePoints(TqvConnectLines& lines, QPoint scroll, const TqvLineEnd& from, const TqvLineEnd& to);
// True when the line runs from right to left (the to-box lies left of the from-box).
[[nodiscard]] inline bool LineRunsLeft(const QRect& from, const QRect& to)
{
    return to.left() < from.left();
}
// p (content coordinates) on one of the three segments of the line.
[[nodiscard]] bool HitLinePoints(const TqvConnectLines& lines, QPoint p);
[[nodiscard]] bool HitSegment(QPoint from, QPoint to, QPoint p);

// The text drawn on a join line and its top-left corner for a text of `textSize`.
[[nodiscard]] QString ConnectLabel(TqvSQLBuildConnectType type, TqvSQLBuildJoinType join, bool runsLeft);
[[nodiscard]] QPoint LabelPos(const TqvConnectLines& lines, QSize textSize);

// Grid cells per statement kind.
[[nodiscard]] bool GridCellEditable(TqvSQLType type, int col);
[[nodiscard]] bool GridCellActive(TqvSQLType type, int col);
[[nodiscard]] bool ShowsAllColumns(TqvSQLType type);   // SELECT and CREATE VIEW
[[nodiscard]] QString GridAliasCaption(TqvSQLType type);
[[nodiscard]] const QStringList& PickSortTypes();
[[nodiscard]] const QStringList& PickGroupTypes();

// A column as the grid holds it: the box's reference and the column, bracketed when it
// needs it; "*" stays bare.
[[nodiscard]] QString ColumnReference(const QString& refName, const QString& column);
// text with every "oldAlias." that starts a name replaced by "newAlias."; letter case of
// the old alias is ignored.
[[nodiscard]] QString RenameAliasRefs(const QString& text, const QString& oldAlias, const QString& newAlias);

// A table name as the builder reads it.
struct TqvBuildTableName {
    QString database;
    QString schema;
    QString table;
};
// The default schema is asked for only when a name lacks it (it costs catalog reads).
using TqvDefSchema = std::function<QString()>;
// Brackets removed, split at dots: schema.table, db.schema.table; any other count gives
// the first part as table in the default schema, without "db." and "schema." when the
// names are not all bracketed. Empty parts take the defaults.
[[nodiscard]] TqvBuildTableName SplitTableName(const QString& name, const QString& database,
                                               const TqvDefSchema& defSchema, bool useLowerName);
// The parts of a synonym's base object name ("[db].[schema].[name]"); a doubled "]" stands
// for one inside a part.
[[nodiscard]] QStringList SynonymBaseParts(const QString& baseName);
// The synonym's base object from its parts, as SplitTableName takes names apart.
[[nodiscard]] TqvBuildTableName SynonymBaseName(const QStringList& parts, const QString& database,
                                                const TqvDefSchema& defSchema, bool useLowerName);
// A derived table: "(" ... ")"; its statement without the parentheses.
[[nodiscard]] bool IsDerivedTable(const QString& name);
