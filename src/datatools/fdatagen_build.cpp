/*
 * Turns the column list, in its shown order, into the text of one INSERT or UPDATE and into the
 * plan of the parameters that text names. The statement builders and DataGenPlanParams walk the
 * same rows with the same predicates, so the n-th plan item meets the n-th parameter; a skip rule
 * changed in one walk has to change in its partner. Template lines are also read into the columns
 * here, which must happen before values are drawn from them.
 */
#include "datatools/fdatagen_build.h"

#include "core/qvsub_file.h"
#include "core/qvsub_text.h"
#include "platform/text/textcodec.h"

using namespace Qt::StringLiterals;

namespace {

QString qualifiedTarget(const DataGenTarget& target)
{
    return BracketRawName(target.schema) + u'.' + BracketRawName(target.table);
}

// The plan's Date binding rests on this test: for these columns appendRandDate hands back a QDate
// and writes no text.
bool isDateOnlyDateValue(const TColParams& c)
{
    return c.SetType == stRandDate && c.DateType == 1
           && (c.DataType == u"DATE"_s || c.DataType == u"DATETIME2"_s || c.DataType == u"DATETIMEOFFSET"_s);
}

} // namespace

bool DataGenNamesColumn(const TColParams& column)
{
    return !IsUnsettableType(column.DataType) && column.SetType != stIdentity && column.SetType != stInvalid;
}

bool DataGenTakesParameter(const TColParams& column)
{
    return DataGenNamesColumn(column) && column.SetType != stNone && column.SetType != stVar;
}

QString DataGenFixedExpression(const TColParams& column)
{
    return TrimBlank(column.Variable.join(u' '));
}

QString DataGenInsertSQL(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                         const DataGenTarget& target)
{
    QStringList names;
    QStringList values;
    for (qsizetype pos = 0; pos < rows.size(); ++pos) {
        const TColParams& c = columns.at(rows[pos].entry);
        if (!DataGenNamesColumn(c))
            continue;
        names << BracketRawName(rows[pos].caption);
        if (c.SetType == stNone) {
            values << u"default"_s;
        } else if (c.SetType == stVar) {
            const QString expression = DataGenFixedExpression(c);
            // The two-argument arg fills both places in one pass, so a %1 or %2 inside the
            // expression stays as typed.
            values << (c.NullPar <= 0 ? expression
                                      : u"(case when rand() * 100 > %1 then %2 else null end)"_s.arg(
                                            QString::number(c.NullPar), expression));
        } else {
            // pos also counts skipped rows, so the numbers can have gaps: a random column, an
            // identity and another random column give :COL0 and :COL2.
            values << u":COL"_s + QString::number(pos);
        }
    }
    return u"insert into %1(%2) values (%3)"_s.arg(qualifiedTarget(target), names.join(u", "_s), values.join(u", "_s));
}

QString DataGenUpdateSQL(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                         const QStringList& primary, const DataGenTarget& target)
{
    QStringList items;
    for (qsizetype pos = 0; pos < rows.size(); ++pos) {
        const TColParams& c = columns.at(rows[pos].entry);
        // Keys are matched by exact caption, case included. A column of type stNone keeps its
        // stored value here, while the INSERT writes default for it.
        if (primary.contains(rows[pos].caption) || !DataGenNamesColumn(c) || c.SetType == stNone)
            continue;
        const QString value = c.SetType == stVar ? DataGenFixedExpression(c) : u":COL"_s + QString::number(pos);
        items << BracketRawName(rows[pos].caption) + u" = "_s + value;
    }
    return u"UPDATE "_s + qualifiedTarget(target) + u" SET "_s + items.join(u", "_s);
}

void LoadDataGenTemplates(QList<TColParams>& columns, const QString& folder)
{
    const auto load = [&folder](const QString& name, QStringList& lines) {
        if (name.isEmpty())
            return;
        try {
            // The folder is joined as it is, so it has to end in a separator. The lines are
            // replaced only once the read has succeeded.
            lines = readTextLines(folder + name + u".txt"_s, OptionEncoding());
        } catch (const TextFileError&) {
            // a template that cannot be read draws from what the column held; the run goes on
        }
    };
    for (TColParams& c : columns) {
        if (c.SetType != stTemplate)
            continue;
        load(c.TemplateName1, c.Template1);
        load(c.TemplateName2, c.Template2);
    }
}

DataGenParamPlan DataGenPlanParams(const QList<TColParams>& columns, const QList<DataGenListRow>& rows,
                                   bool updateMode, const QStringList& primary)
{
    DataGenParamPlan plan;
    for (const DataGenListRow& row : rows) {
        // The INSERT names key columns as well, so they are left out of the plan in update mode
        // only.
        if (updateMode && primary.contains(row.caption))
            continue;
        const TColParams& c = columns.at(row.entry);
        if (DataGenTakesParameter(c))
            plan.push_back({row.entry, isDateOnlyDateValue(c) ? DataGenBind::Date : DataGenBind::Text});
    }
    return plan;
}
