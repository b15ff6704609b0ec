#pragma once
// The generator's statements: one INSERT (normal and parent modes) or one UPDATE without its
// WHERE (update mode) over the column list in its shown order, and the plan of the
// parameters they name, which the value filler walks in the same order. No widgets.
#include "datatools/fdatagen_model.h"

#include <vector>

// A row of the column list as shown (a header click re-sorts the list): its caption and the
// position of its column's entry.
struct DataGenListRow {
    QString caption;
    int entry = 0;
};

// The target of a statement: the schema box and the name box, or a trial copy's name.
struct DataGenTarget {
    QString schema;
    QString table;
};

// Whether any statement names the column: never for an unsettable type, an identity or a
// column marked unsettable.
[[nodiscard]] bool DataGenNamesColumn(const TColParams& column);
// Whether the column takes a bound value (a parameter) rather than "default" or its fixed
// expression.
[[nodiscard]] bool DataGenTakesParameter(const TColParams& column);
// The fixed expression: the lines joined by blanks, outer blanks trimmed.
[[nodiscard]] QString DataGenFixedExpression(const TColParams& column);

// "insert into [schema].[table]([a], [b]) values (:COL0, default, ...)"; ":COL" + the row's
// list position. A fixed expression with a NULL ratio is drawn by the server per row.
[[nodiscard]] QString DataGenInsertSQL(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                                       const DataGenTarget& target);
// "UPDATE [schema].[table] SET [a] = :COL0, ..." without the primary-key columns; the run
// adds the WHERE.
[[nodiscard]] QString DataGenUpdateSQL(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                                       const QStringList& primary, const DataGenTarget& target);

// Reads the template files of every template column from folder (name + ".txt" in the option
// encoding); a file that cannot be read leaves the column's lines as they were.
void LoadDataGenTemplates(QList<TColParams>& columns, const QString& folder);

// How a parameter travels for the whole run: wide text, or a date value (the date-only random
// dates of DATE, DATETIME2 and DATETIMEOFFSET columns). One type per parameter: an array
// batch binds each parameter with one type for all its rows.
enum class DataGenBind { Text, Date };

struct DataGenParam {
    int entry = 0;
    DataGenBind bind = DataGenBind::Text;
};

// The n-th item belongs to the n-th parameter of the statement built from the same rows.
using DataGenParamPlan = std::vector<DataGenParam>;
[[nodiscard]] DataGenParamPlan DataGenPlanParams(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                                                 bool updateMode, const QStringList& primary);
