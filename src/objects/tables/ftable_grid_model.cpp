/*
 * Answers the column grid's questions from plain values, without touching a widget or a
 * connection: which cells take text, what they show, which picks they offer and whether the rows
 * may be compiled. The type tests share one lookup in fixed name sets, and the pick lists, the
 * mask rule and ColumnCellEditable build on those sets. ColumnTypeCell and ColumnLengthCell turn a
 * loaded column into cell text, and RestoreColumnProperties recognises that same text when the row
 * is read back, so the three have to change together. The two checks stop at the first problem and
 * return nullopt when there is none.
 */
#include "objects/tables/ftable_grid_model.h"

#include "objects/tables/ftable_build_names.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

using Names = QSet<QString>;

// Only the argument is folded, so the sets must hold upper-case names: "nvarchar" finds NVARCHAR.
// Nothing is trimmed or parsed, and "varchar(10)" matches no set.
bool in(const Names& names, const QString& type)
{
    return names.contains(type.toUpper());
}

const Names& lengthTypes()
{
    // Built once, on the first call, and kept until the program ends, which is why a reference can
    // be returned. The other sets work the same way.
    static const Names n{u"CHAR"_s,     u"FLOAT"_s,  u"NCHAR"_s,  u"NUMERIC"_s,   u"NVARCHAR"_s, u"DATETIME2"_s,
                         u"DATETIMEOFFSET"_s, u"TIME"_s, u"BINARY"_s, u"VARBINARY"_s, u"DECIMAL"_s, u"VARCHAR"_s};
    return n;
}

const Names& collationTypes()
{
    static const Names n{u"CHAR"_s, u"VARCHAR"_s, u"NCHAR"_s, u"NVARCHAR"_s, u"TEXT"_s, u"NTEXT"_s};
    return n;
}

const Names& dateTypes()
{
    static const Names n{u"DATE"_s, u"DATETIME"_s, u"DATETIME2"_s, u"DATETIMEOFFSET"_s, u"SMALLDATETIME"_s, u"TIME"_s};
    return n;
}

const Names& identityTypes()
{
    static const Names n{u"BIGINT"_s, u"DECIMAL"_s, u"INT"_s, u"NUMERIC"_s, u"SMALLINT"_s, u"TINYINT"_s};
    return n;
}

const Names& otherDefaultPickTypes()
{
    static const Names n{u"BIT"_s, u"FLOAT"_s, u"MONEY"_s, u"REAL"_s, u"SMALLMONEY"_s};
    return n;
}

const Names& numericMaskTypes()
{
    static const Names n{u"BIGINT"_s, u"DECIMAL"_s, u"FLOAT"_s,    u"INT"_s,      u"MONEY"_s,
                         u"NUMERIC"_s, u"REAL"_s,   u"SMALLINT"_s, u"SMALLMONEY"_s, u"TINYINT"_s};
    return n;
}

const Names& characterMaskTypes()
{
    static const Names n{u"CHAR"_s, u"NCHAR"_s, u"NTEXT"_s, u"NVARCHAR"_s, u"SYSNAME"_s, u"TEXT"_s, u"VARCHAR"_s};
    return n;
}

const Names& otherBuiltinTypes()
{
    // Shares no name with the numeric and character mask sets, so the order in which the mask
    // functions test the three does not change their answer.
    static const Names n{u"IMAGE"_s,       u"BINARY"_s,   u"BIT"_s,         u"DATE"_s,        u"DATETIME"_s,
                         u"DATETIME2"_s,   u"DATETIMEOFFSET"_s, u"GEOGRAPHY"_s, u"GEOMETRY"_s, u"HIERARCHYID"_s,
                         u"SMALLDATETIME"_s, u"SQL_VARIANT"_s, u"TIME"_s,    u"TIMESTAMP"_s,   u"UNIQUEIDENTIFIER"_s,
                         u"VARBINARY"_s,   u"XML"_s};
    return n;
}

bool startsWithAny(const QString& upper, std::initializer_list<QString> heads)
{
    for (const QString& head : heads) {
        if (upper.startsWith(head))
            return true;
    }
    return false;
}

} // namespace

bool TypeTakesLength(const QString& type)
{
    return in(lengthTypes(), type);
}

bool TypeTakesCollation(const QString& type)
{
    return in(collationTypes(), type);
}

bool TypeHasDefaultPickList(const QString& type)
{
    // True does not promise entries: BIT and MONEY pass through the third set, yet DefaultPickList
    // returns an empty list for them.
    return in(dateTypes(), type) || in(identityTypes(), type) || in(otherDefaultPickTypes(), type);
}

QStringList DefaultPickList(const QString& type)
{
    if (in(dateTypes(), type))
        return {u"getdate()"_s};
    if (in(identityTypes(), type))
        return {u"IDENTITY(1, 1)"_s};
    return {};
}

QStringList MaskPickList(const QString& type)
{
    if (in(numericMaskTypes(), type))
        return {u"default()"_s, u"random(1, 100)"_s};
    if (in(characterMaskTypes(), type))
        return {u"default()"_s, u"email()"_s, u"partial(1, \"zzzzz\", 1)"_s};
    if (in(otherBuiltinTypes(), type))
        return {u"default()"_s};
    // A type outside the three sets could be based on anything, so it is offered the union of the
    // picks above.
    return {u"default()"_s, u"email()"_s, u"random(1, 100)"_s, u"partial(1, \"zzzzz\", 1)"_s};
}

QString MaskAfterTypePick(const QString& type, const QString& mask)
{
    // Only the start of the mask is compared, without regard to case, and its arguments are kept.
    // Picking INT keeps "random(5, 9)" but clears "email()"; picking VARCHAR does the reverse. A
    // type in none of the sets leaves fits true and the mask as it was.
    const QString upper = mask.toUpper();
    bool fits = true;
    if (in(numericMaskTypes(), type))
        fits = startsWithAny(upper, {u"DEFAULT"_s, u"RANDOM"_s});
    else if (in(characterMaskTypes(), type))
        fits = startsWithAny(upper, {u"DEFAULT"_s, u"EMAIL"_s, u"PARTIAL"_s});
    else if (in(otherBuiltinTypes(), type))
        fits = upper.startsWith(u"DEFAULT"_s);
    return fits ? mask : QString();
}

bool ColumnCellEditable(int col, const QString& name, const QString& type, bool azure, bool computed)
{
    // Runs before the switch, so the type tests below see only ordinary columns. A computed
    // column's comment still goes through the Azure test.
    if (computed && col != tgName && col != tgComment)
        return false;
    switch (col) {
    case tgPrimary:
    case tgNotNull:
        return false;
    case tgType:
        // A name of blanks counts as no name, as it does in CheckColumnRows.
        return !name.trimmed().isEmpty();
    case tgLength:
        return TypeTakesLength(type);
    case tgCollation:
        return TypeTakesCollation(type);
    case tgComment:
        return !azure;
    default:
        return true;
    }
}

QString ColumnTypeCell(const TableColumn& c)
{
    if (!c.properties.computed)
        return c.type;
    return u"AS "_s + computedExpression(c.properties.definition) + (c.properties.persisted ? u" PERSISTED"_s : QString());
}

QString ColumnLengthCell(const TableColumn& c)
{
    return c.properties.computed ? QString() : c.length;
}

void RestoreColumnProperties(TableColumn& row, const TableColumn& loaded)
{
    // Compares the cells with what the load would have shown. For a column loaded as int and
    // displayed as "AS ([qty]*[price])", an untouched type cell becomes "int" again, while a
    // differing text stays as read. The length cell of a computed column starts empty, so an empty
    // one gets the loaded length back.
    row.properties = loaded.properties;
    if (!loaded.properties.computed)
        return;
    if (row.type == ColumnTypeCell(loaded))
        row.type = loaded.type;
    if (row.length == ColumnLengthCell(loaded))
        row.length = loaded.length;
}

QStringList PeriodColumnCandidates(const QList<TableColumn>& rows)
{
    QStringList names;
    for (const TableColumn& c : rows) {
        // Case counts here, unlike in CheckTemporalSettings: "DATETIME2" passes that check but is
        // not offered as a candidate.
        if (!c.name.isEmpty() && c.type == u"datetime2"_s && c.notNull)
            names << c.name;
    }
    return names;
}

std::optional<TableCheckProblem> CheckColumnRows(const QList<TableColumn>& rows)
{
    bool named = false;
    for (int i = 0; i < rows.size(); ++i) {
        const TableColumn& c = rows[i];
        const bool hasName = !c.name.trimmed().isEmpty();
        // A row without a name is accepted while these four cells are blank, which lets the empty
        // trailing row through. A collation, mask or comment alone does not make it a problem.
        if (!hasName && (!c.type.trimmed().isEmpty() || !c.length.trimmed().isEmpty() || c.notNull ||
                         !c.defaultValue.trimmed().isEmpty()))
            return TableCheckProblem{u"列の名前を指定して下さい。"_s, TableCheckTarget::Grid, i, tgName};
        if (hasName && c.type.trimmed().isEmpty())
            return TableCheckProblem{u"列の型を指定して下さい。"_s, TableCheckTarget::Grid, i, tgType};
        named = named || hasName;
    }
    // Reached when no row was faulty, so what remains is a grid of blank rows or no rows; no
    // single cell is to blame, hence -1 for both.
    if (!named)
        return TableCheckProblem{u"項目列を１つ以上指定して下さい。"_s, TableCheckTarget::Grid, -1, -1};
    return std::nullopt;
}

std::optional<TableCheckProblem> CheckTemporalSettings(bool existing, bool otherPage, const QString& schema,
                                                       const QString& name, const TableTemporal& temporal,
                                                       const QList<TableColumn>& rows)
{
    using T = TableCheckTarget;
    // Leaves row and col at -1, since these problems lead to a page or a field and not to a grid
    // cell.
    const auto problem = [](const QString& message, T target) { return TableCheckProblem{message, target}; };
    if (existing && otherPage)
        return problem(u"テンポラルテーブルとして作成する場合は、権限タブとテンポラルタブ以外の情報を変更できません。"_s,
                       T::None);
    // Both parts must be equal, so a history table of the same name in another schema passes.
    if (temporal.historySchema == schema && temporal.historyTable == name)
        return problem(u"履歴テーブルには別のテーブルを指定してください。"_s, T::HistoryTable);
    if (temporal.startColumn.isEmpty())
        return problem(u"テンポラルタブの期間開始列を入力して下さい。"_s, T::StartColumn);
    if (temporal.endColumn.isEmpty())
        return problem(u"テンポラルタブの期間終了列を入力して下さい。"_s, T::EndColumn);
    if (temporal.startColumn == temporal.endColumn)
        return problem(u"期間開始列と期間終了列は別の項目を指定してください。"_s, T::StartColumn);

    bool primary = false;
    bool startFound = false;
    bool endFound = false;
    // A period column must be a NOT NULL datetime2 without a mask.
    const auto periodProblem = [&](const TableColumn& c, const QString& which, T maskTarget) -> std::optional<TableCheckProblem> {
        if (!(c.type.trimmed().toUpper() == u"DATETIME2"_s && c.notNull))
            return problem(u"テンポラルテーブルとして作成する場合は、"_s + which +
                               u"にデータ型が[datetime2]かつ必須の項目を指定してください。"_s,
                           T::DefinePage);
        if (!c.mask.isEmpty())
            return problem(u"テンポラルテーブルとして作成する場合は、"_s + which + u"に動的データマスクを設定した項目を指定できません。"_s,
                           maskTarget);
        return std::nullopt;
    };
    // Start and end differ by now, so a row can match only one of them. The first unsuitable
    // period column in grid order is reported at once; a missing key or column can be told only
    // after the last row. With a start column typed date and no primary key, the type is what the
    // user hears about.
    for (const TableColumn& c : rows) {
        primary = primary || c.primary;
        if (c.name == temporal.startColumn) {
            startFound = true;
            if (auto p = periodProblem(c, u"期間開始列"_s, T::StartColumn))
                return p;
        }
        if (c.name == temporal.endColumn) {
            endFound = true;
            if (auto p = periodProblem(c, u"期間終了列"_s, T::EndColumn))
                return p;
        }
    }
    if (!primary)
        return problem(u"テンポラルテーブルとして作成する場合は、主キーを設定して下さい。"_s, T::DefinePage);
    if (!startFound)
        return problem(u"期間開始列には存在する項目を設定してください。"_s, T::StartColumn);
    if (!endFound)
        return problem(u"期間終了列には存在する項目を設定してください。"_s, T::EndColumn);
    return std::nullopt;
}
