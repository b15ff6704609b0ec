/*
 * Decides what the report definition editor offers, enables and accepts, and turns its input into
 * the definition to be written. The functions share no state: each answers from its arguments and
 * the item title table, in which column 0 is the shown title and column 1 the stored key. A save
 * runs checkXlsSetupInput first and definitionOfInput after it; both read grid numbers through
 * integerOf and pass over rows without an item, so the rows checked are the rows written.
 */
#include "datatools/fxlssetup_model.h"


#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

QStringList titlesOf(std::initializer_list<TqvRepData> items)
{
    QStringList titles;
    for (const TqvRepData item : items)
        titles << RepDataTitles(item, 0);
    return titles;
}

// Surrounding blanks are allowed; empty text, "1.5" or a number too large for an int gives 0,
// which the check refuses as below 1.
int integerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString missingMessage(const QString& what)
{
    return u"%1を入力して下さい。"_s.arg(what);
}

std::optional<XlsInputProblem> checkGrid(const QList<XlsGridRow>& rows, XlsGrid grid)
{
    using Field = XlsInputProblem::Field;
    for (int i = 0; i < rows.size(); ++i) {
        const XlsGridRow& r = rows[i];
        // The blank entry row ends here, as does a row with numbers but no item.
        if (r.item.trimmed().isEmpty())
            continue;
        // Returns i as the index in the whole list, skipped rows counted, so that the editor can
        // find the grid row.
        if (integerOf(r.row) < 1)
            return XlsInputProblem{Field::GridRow, u"行の指定が無効です。"_s, grid, i};
        if (integerOf(r.col) < 1)
            return XlsInputProblem{Field::GridCol, u"桁の指定が無効です。"_s, grid, i};
    }
    return std::nullopt;
}

QList<ReportItem> itemsOf(const QList<XlsGridRow>& rows)
{
    QList<ReportItem> items;
    for (const XlsGridRow& r : rows) {
        if (r.item.trimmed().isEmpty())
            continue;
        // From the shown title to the stored key. The check has already refused numbers below 1
        // for these rows.
        items.append({RepDataTitles(RepDataOfTitle(r.item, 0), 1), integerOf(r.row), integerOf(r.col)});
    }
    return items;
}

} // namespace

QStringList offeredItemTitles(const QString& typeKey, XlsGrid grid)
{
    const TqvRepData kind = RepDataOfTitle(typeKey, 1);
    // RepDataOfTitle answers OBJECT for anything it does not know: only the key itself counts.
    if (typeKey != RepDataTitles(kind, 1) || (kind != rtObject && kind != rtTable && kind != rtView))
        return {};
    switch (grid) {
    case XlsGrid::Header:
        if (kind == rtObject)
            return titlesOf({rtObjectType, rtSchema, rtDatabase});
        // TABLE and VIEW differ here in their own entries, such as rtTableName against rtViewName,
        // but share the body 1 list below.
        if (kind == rtTable)
            return titlesOf({rtSchema, rtDatabase, rtComment, rtTableName, rtTableSpace, rtCross, rtCoverCross});
        return titlesOf({rtSchema, rtDatabase, rtComment, rtCross, rtCoverCross, rtViewName, rtDDL});
    case XlsGrid::Body1:
        if (kind == rtObject)
            return titlesOf({rtSeq, rtObjectName, rtSchema, rtCreateDate, rtUpdateDate, rtComment});
        return titlesOf({rtSeq, rtComment, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull,
                         rtDefaultValue, rtIsPrimaryKey, rtDataMask});
    case XlsGrid::Body2:
        if (kind == rtTable)
            return titlesOf({rtSeq, rtConstName, rtConstValue});
        return {};
    }
    return {};
}

QString proposedDefinitionName(const QString& typeTitle, const QStringList& listedNames)
{
    const auto listed = [&](const QString& name) {
        return std::any_of(listedNames.begin(), listedNames.end(),
                           [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QString name = typeTitle;
    // Ends at the first free name: with "T" and "t1" listed, the title "T" gives "T2".
    for (int n = 1; listed(name); ++n)
        name = typeTitle + QString::number(n);
    return name;
}

bool outputTypeEnabled(const QString& typeKey)
{
    return typeKey == RepDataTitles(rtTable, 1) || typeKey == RepDataTitles(rtView, 1);
}

GridRowCommands gridRowCommands(int row, int rowCount)
{
    // Rows 1 to rowCount - 2 hold items. With rowCount 5, row 1 can be added at, removed and moved
    // down, row 3 can be moved up but not down, and rows 0 and 4 allow nothing. A current row of
    // -1 allows nothing either.
    const bool onItem = row >= 1 && row < rowCount - 1;
    return {onItem, onItem, onItem && row > 1, row >= 1 && row < rowCount - 2};
}

DefinitionCommands definitionCommands(bool tabSelected, bool changed)
{
    // The commands come in two opposite pairs: save and revert need changes, add and remove need a
    // selected tab without any.
    return {changed, tabSelected && !changed, tabSelected && !changed, changed};
}

std::optional<XlsInputProblem> checkXlsSetupInput(const XlsSetupInput& input)
{
    using Field = XlsInputProblem::Field;
    if (input.typeKey.isEmpty())
        return XlsInputProblem{Field::Type, missingMessage(u"定義タイプ"_s)};
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return XlsInputProblem{Field::Name, missingMessage(u"Excel定義名"_s)};
    // Asked after the blank test, so that an empty name gets the message that it is missing.
    if (const QString error = reportDefinitionNameError(name); !error.isEmpty())
        return XlsInputProblem{Field::Name, error};
    for (const QString& other : input.otherNames) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return XlsInputProblem{Field::Name, u"同じ%1が既に存在しています。"_s.arg(u"Excel定義名"_s)};
    }
    if (input.xlsFile.trimmed().isEmpty())
        return XlsInputProblem{Field::XlsFile, missingMessage(u"フォームファイル"_s)};
    if (input.bodyTop < 1)
        return XlsInputProblem{Field::BodyTop, u"行の指定が無効です。"_s};
    if (input.bodyCount < 1)
        return XlsInputProblem{Field::BodyCount, u"行の指定が無効です。"_s};
    // The grids are checked in their order on screen, and the first one with a problem ends the
    // search.
    for (const auto& [rows, grid] : {std::pair{&input.header, XlsGrid::Header}, std::pair{&input.body1, XlsGrid::Body1},
                                     std::pair{&input.body2, XlsGrid::Body2}}) {
        if (std::optional<XlsInputProblem> problem = checkGrid(*rows, grid))
            return problem;
    }
    return std::nullopt;
}

ReportDefinition definitionOfInput(const XlsSetupInput& input)
{
    ReportDefinition def;
    def.xlsFile = input.xlsFile;
    def.bodyTop = input.bodyTop;
    def.bodyCount = input.bodyCount;
    def.outputType = input.outputType;
    def.type = input.typeKey;
    // The lists keep the order of the grid rows, so moving a row up or down changes the order
    // written.
    def.header = itemsOf(input.header);
    def.body = itemsOf(input.body1);
    def.body2 = itemsOf(input.body2);
    return def;
}
