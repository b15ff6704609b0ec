#pragma once
// The generator's input check without widgets: the counts of the mode, the parent table, the
// key the update needs and each column's parameters, in that order; the first failure says
// its message and where the window puts the focus.
#include "datatools/fdatagen_build.h"

#include <functional>
#include <optional>

// What the check reads from the window besides the columns: the mode (0 normal, 1 parent,
// 2 update), the counts, the parent boxes and the primary key.
struct DataGenCheckInput {
    int mode = 0;
    int count = 0;
    int countFrom = 0;
    int countTo = 0;
    QString masterDatabase;
    QString masterSchema;
    QString masterTable;
    QStringList primary;
};

// Where a failure sends the user.
enum class DataGenFocus { None, Count, MasterDatabase, MasterSchema, MasterTable, CountFrom, CountTo, List, StrDigit };

struct DataGenCheckFailure {
    QString message;
    DataGenFocus focus = DataGenFocus::None;
    int row = -1;              // the list row to make focused and selected, -1 for none
    bool showOptions = true;   // the options page comes to the front
};

// Whether the server accepts "SELECT " + the text as a fixed value (the window opens it after
// the target's "use" line and closes it).
using DataGenFixedValueProbe = std::function<bool(const QString& selectText)>;

[[nodiscard]] std::optional<DataGenCheckFailure> DataGenInputCheck(const DataGenCheckInput& input,
                                                                   const QList<TColParams>& columns,
                                                                   const QList<DataGenListRow>& rows,
                                                                   const DataGenFixedValueProbe& probe);
