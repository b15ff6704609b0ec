#pragma once
// The comparison run without widgets: the objects of the two sides paired by key, each pair's
// two scripts compared as texts, and the rows of the result list.
#include "objects/common/scriptenv_sql.h"

#include <QString>

#include <functional>
#include <vector>

// One object of a side's list, as the object-list query returns it. The schema is empty when
// the sides hold two specific schemas, so that objects of the two schemas pair by name.
struct CompareKey {
    QString schema;
    QString name;
    QString type;     // the catalog's type letters
    QString parent;   // an index's table; empty for every other kind
};

// Two keys are one object when all four parts are equal after Unicode case folding.
[[nodiscard]] bool sameCompareKey(const CompareKey& a, const CompareKey& b);

// Positions into the two key lists: pairs in the order side 1 was visited (its last key
// first), then side 1's keys without a partner and side 2's, each group last to first.
struct ComparePlan {
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> only1;
    std::vector<int> only2;
};
// Each side-1 key takes the first side-2 key equal to it that no earlier key took.
[[nodiscard]] ComparePlan pairObjects(const std::vector<CompareKey>& side1, const std::vector<CompareKey>& side2);

// The sides hold two specific schemas: their schema texts differ and neither is "(全て)".
[[nodiscard]] bool twoSpecificSchemas(const QString& schema1, const QString& schema2);

// A side's env for the run: no database qualifier when the databases differ, no schema
// qualifier for two specific schemas, no indexes inside a table's script and no data rows.
[[nodiscard]] ScriptEnv compareScriptEnv(ScriptEnv env, bool databasesDiffer, bool twoSchemas);

// The result texts of a row.
[[nodiscard]] QString CompareEqualText();      // "内容一致"
[[nodiscard]] QString CompareDifferText();     // "内容不一致"
[[nodiscard]] QString CompareOnly1Text();      // "比較先１にのみ存在"
[[nodiscard]] QString CompareOnly2Text();      // "比較先２にのみ存在"
[[nodiscard]] QString CompareErrorText();      // "比較エラー"

// A row of the result list: image = type code, caption = name, then database, schema, type
// name, result and the parent (kept under no column). toolTip holds a failed script's reason.
struct CompareRow {
    int image = -1;
    QString name;
    QString database;
    QString schema;
    QString typeName;
    QString result;
    QString parent;
    QString toolTip;
};

struct CompareSide {
    QString database;   // the side's database box
    QString schema;     // the side's schema box
};

struct CompareFilters {
    bool equal = true;
    bool notEqual = true;
    bool only1 = true;
    bool only2 = true;
};

// One object's CREATE script on one side, or why there is none.
struct CompareScript {
    bool ok = false;
    QString text;
    QString reason;
};
struct CompareScriptRequest {
    int side = 1;
    int objectType = -1;
    QString database;
    QString schema;
    QString name;
    QString parent;
};
using CompareScriptFn = std::function<CompareScript(const CompareScriptRequest&)>;

struct CompareRunInput {
    std::vector<CompareKey> keys1;
    std::vector<CompareKey> keys2;
    CompareSide side1;
    CompareSide side2;
    CompareFilters filters;
};

struct CompareRunResult {
    int rows = 0;
    int pairs = 0;
    bool cancelled = false;
};

// Pairs the keys and writes the rows: the pairs (side 2's script first, then side 1's; equal
// code unit by code unit or not), then the one-sided objects. A pair whose script failed on
// either side gives a "比較エラー" row whatever the filters. `cancelled` is polled before each
// pair and each one-sided row; rows reach `deliver` in blocks, the last block also after Esc.
CompareRunResult runComparison(const CompareRunInput& in, const CompareScriptFn& script,
                               const std::function<bool()>& cancelled,
                               const std::function<void(std::vector<CompareRow>&&)>& deliver);
