#pragma once
// The report definition editor's rules without widgets: the items each grid offers for a
// kind of report, the name proposed for a new definition, which commands are enabled, the
// input check before a save and the definition a save writes.
#include "datatools/xlsdef_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class XlsGrid { Header, Body1, Body2 };

// The titles offered in a grid's item column for a report kind (a key: OBJECT, TABLE, VIEW),
// in the item table's order; none without a kind, and none in body 2 but for TABLE.
[[nodiscard]] QStringList offeredItemTitles(const QString& typeKey, XlsGrid grid);

// The name proposed for a new definition of a kind: its title, else the title followed by
// 1, 2, ... , the first equal to no listed name (ignoring case).
[[nodiscard]] QString proposedDefinitionName(const QString& typeTitle, const QStringList& listedNames);

// The output type ("別ファイル"/"別シート") means something only for a table or view report.
[[nodiscard]] bool outputTypeEnabled(const QString& typeKey);

// The row commands of a grid at row `row` of `rowCount` (title row 0, entry row last).
struct GridRowCommands {
    bool add = false;
    bool remove = false;
    bool up = false;
    bool down = false;
};
[[nodiscard]] GridRowCommands gridRowCommands(int row, int rowCount);

// The definition commands: 登録, 追加, 削除, 戻す.
struct DefinitionCommands {
    bool save = false;
    bool add = false;
    bool remove = false;
    bool revert = false;
};
[[nodiscard]] DefinitionCommands definitionCommands(bool tabSelected, bool changed);

// One grid row as typed: "行", "桁" and the item's title.
struct XlsGridRow {
    QString row;
    QString col;
    QString item;
};

// What the editor holds when a save is asked for.
struct XlsSetupInput {
    QString typeKey;         // empty: no kind chosen
    QString name;
    QString xlsFile;
    int bodyTop = 0;
    int bodyCount = 0;
    int outputType = 0;
    QList<XlsGridRow> header;
    QList<XlsGridRow> body1;
    QList<XlsGridRow> body2;
    QStringList otherNames;  // the captions of the other tabs
};

struct XlsInputProblem {
    enum class Field { Type, Name, XlsFile, BodyTop, BodyCount, GridRow, GridCol };
    Field field = Field::Type;
    QString message;
    XlsGrid grid = XlsGrid::Header;
    int index = 0;           // the grid row's index in its list (GridRow, GridCol)
};

// The first problem in the editor's order, or none: kind, name (blank, unusable as a file
// name, taken by another tab ignoring case), form file, body top and count, then per grid each
// row with an item: its row, then its column, below 1 (text that is no integer counts as 0).
[[nodiscard]] std::optional<XlsInputProblem> checkXlsSetupInput(const XlsSetupInput& input);

// The definition a save writes: rows without an item are left out; row and column as
// integers (0 for text that is no integer); titles stored as their keys.
[[nodiscard]] ReportDefinition definitionOfInput(const XlsSetupInput& input);
