#pragma once
// The test-data generator's column model: one TColParams per column of the target table,
// how its values are made (TSetType), the table's key lists, and the default rule for each
// column. No widgets: the window copies this model to its list and back.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum TSetType {
    stNone,
    stSeqNum,
    stSeqDate,
    stRandNum,
    stRandStr,
    stRandDate,
    stIn,
    stVar,
    stTemplate,
    stLink,
    stMaster,
    stIdentity,
    stInvalid,
};
inline constexpr int kSetTypeCount = stInvalid + 1;

// The caption the column list and the set-type box show, indexed by the set type.
[[nodiscard]] const QStringList& SetTypeCaptions();
[[nodiscard]] QString SetTypeCaption(TSetType type);

struct TColParams {
    QString ColumnName;
    QString DataType;       // upper-cased
    int Length = 0;
    bool IsClob = false;
    bool CharUsed = false;  // nothing sets it
    int Scale = 0;
    bool NotNull = false;
    bool IsIdentity = false;
    int ID_Seed = 0;
    int ID_Inc = 0;
    QString Default;
    TSetType SetType = stNone;
    int NullPar = 0;
    double NumFrom = 0;
    double NumTo = 0;
    double Marume = 0;
    int StrType = 0;
    bool StrFull = false;
    QString StrDigit;
    QString StrPrefix;
    bool FlgPrefix = false;
    int DateType = 0;
    QDateTime DateFrom;
    QDateTime DateTo;
    QStringList Variable;
    QString TemplateName1;
    QStringList Template1;
    QString TemplateName2;
    QStringList Template2;
    QString TemplateSep;
    QString LinkDatabase;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn;
    int LinkQueryTabPos = 0;
    int LinkQueryColPos = 0;
};

// The column names of the table's keys: the primary key in the index-column query's order,
// the unique constraints and unique indexes (each name once), and the one-column foreign key
// taken as the parent link (child column, parent column at the same position).
struct DataGenKeys {
    QStringList FPrimary;
    QStringList FUnique;
    QStringList FForeign1;
    QStringList FForeign2;
};

// The types whose columns no statement names and that get no value.
[[nodiscard]] const QStringList& UnsettableTypes();
[[nodiscard]] bool IsUnsettableType(const QString& dataType);
// BIT, INT, ..., SMALLMONEY: the eleven types that take random numbers and are never zero-filled.
[[nodiscard]] bool IsDataGenNumericType(const QString& dataType);
// DATETIME, DATE, DATETIME2, SMALLDATETIME, DATETIMEOFFSET (TIME is apart).
[[nodiscard]] bool IsDataGenDateType(const QString& dataType);

// One row of the column query, by position: 0 name, 1 data type, 2 octet length,
// 3 precision, 4 scale, 5 maximum length, 6 nullable "Y"/"N", 7 default, 8 comment,
// 9 identity "1"/"0", 10 fractional-seconds scale (absent below version 9).
using DataGenColumnRow = QStringList;

// The entry of one column, its settings empty; seed and increment go to the identity column only.
[[nodiscard]] TColParams ColumnFromCatalogRow(const DataGenColumnRow& row, int identitySeed, int identityInc);
// The list's type text: the catalog's type name and its size, "(max)" from version 9 on.
[[nodiscard]] QString DataGenTypeText(const DataGenColumnRow& row, int serverVersion);

// Whether a name is in the list, ignoring case.
[[nodiscard]] bool DataGenContainsName(const QStringList& names, const QString& name);

// Each entry's set type when no saved settings are loaded; a column of an unsettable type
// (rowversion among them) gets 指定不可 whatever else it is. `parentMode`: the parent-dependent
// mode is on; `parentColumns`: the parent table's columns; `now`: the clock of the date keys.
void SetDefaultSetTypes(QList<TColParams>& columns, const DataGenKeys& keys, bool parentMode,
                        const QStringList& parentColumns, const QDateTime& now);

// The template names of a folder: its ".txt" files (any case), without extension, in the
// folder's listing order, after an empty first item.
[[nodiscard]] QStringList DataGenTemplateItems(const QString& folder);
