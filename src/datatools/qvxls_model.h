#pragma once
// The vocabulary of the definition reports: the report kinds and report items, each with a
// Japanese title shown to the user and a key stored in report-definition documents.
#include <QString>

#include <array>

// Documents store the keys and code compares the values, so neither the order nor a key may
// change; items no report kind offers any more keep their places.
enum TqvRepData {
    rtObject,       // report kinds: 0 .. 3
    rtTable,
    rtView,
    rtIndex,
    rtObjectType,   // report items: 4 .. 45
    rtSeq,
    rtObjectName,
    rtSchema,
    rtDatabase,
    rtCreateDate,
    rtUpdateDate,
    rtComment,
    rtTableName,
    rtStorageType,
    rtTableSpace,
    rtLogging,
    rtPctFree,
    rtPctUsed,
    rtIniTrans,
    rtMaxTrans,
    rtInitExtent,
    rtNextExtent,
    rtPctIncrease,
    rtMinExtent,
    rtMaxExtent,
    rtFreeLists,
    rtFreeGroup,
    rtBufferPool,
    rtCache,
    rtPartitionKey,
    rtCross,
    rtCoverCross,
    rtViewName,
    rtDDL,
    rtIndexName,
    rtIndexType,
    rtColumnName,
    rtDataType,
    rtDataLength,
    rtDataScale,
    rtNotNull,
    rtDefaultValue,
    rtIsPrimaryKey,
    rtConstName,
    rtConstValue,
    rtDataMask,
};

inline constexpr int kRepDataCount = rtDataMask + 1;

// Column 0: the title the user sees; column 1: the key documents hold.
[[nodiscard]] const QString& RepDataTitles(TqvRepData value, int column);

// The first value whose entry in `column` equals title exactly (case-sensitive, untrimmed);
// rtObject when none does, so any unknown kind text reads as the object list.
[[nodiscard]] TqvRepData RepDataOfTitle(const QString& title, int column);

// The kinds the definition editor offers, in its combo's order; rtIndex is not offered.
inline constexpr std::array<TqvRepData, 3> kOfferedRepKinds{rtObject, rtTable, rtView};
