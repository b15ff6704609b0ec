/*
 * Binds values to catalog queries by position, opens them, reads their loaded rows as text and
 * builds pieces of SQL that name objects. OpenCatalogQuery prepares the query itself before
 * opening it, so a caller needs only that one call before reading cells.
 */
#include "objects/common/catalog_sql.h"

#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isIntegerParam(const QString& name)
{
    // The parameter's name alone decides its type: id and ROW, in any letter case, are integers,
    // all others wide strings.
    return name.compare(u"id"_s, Qt::CaseInsensitive) == 0 || name.compare(u"ROW"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

void PrepareCatalogQuery(Query& q, const CatalogQuery& query, const QVariantList& values, const QString& database)
{
    q.close();
    q.setParamCreation(true);
    q.setQueryId(query.id);
    // A database name read from the catalog: a leading "[" is part of it.
    q.setSQL(Use(database, BracketRule{false, true}) + query.sql);
    Params& params = q.params();
    // Values are matched by position, so a differing count is refused before any is bound.
    if (params.count() != values.size())
        throw DbError::client(u"%1: %2 個のパラメータに %3 個の値が渡されました。"_s.arg(query.id).arg(params.count()).arg(
            values.size()));
    for (int i = 0; i < params.count(); ++i) {
        Param& p = params[i];
        if (values[i].isNull()) {
            // A null still gets a type by the same name rule, as it has no value to take one from.
            p.setDataType(isIntegerParam(p.name()) ? FieldType::Integer : FieldType::WideString);
            p.clear();
        } else if (isIntegerParam(p.name())) {
            p.setValue(values[i].toInt());
        } else {
            p.setAsWideString(values[i].toString());
        }
    }
}

void OpenCatalogQuery(Query& q, const CatalogQuery& query, const QVariantList& values, const QString& database)
{
    PrepareCatalogQuery(q, query, values, database);
    // A catalog read ends no transaction (a failure that does is heard as a failure).
    std::optional<Connection::ProgramStep> own;
    // The optional keeps the step alive past this if, until the function returns, so that it
    // covers open().
    if (q.connection())
        own.emplace(*q.connection());
    q.open();
}

QString CatalogCell(const Query& q, int row, int col)
{
    // Only the column is checked here; the row must be below loadedCount(), as CatalogColumn
    // ensures.
    return col < 0 || col >= q.fieldCount() ? QString() : q.cellText(row, col).toString();
}

QStringList CatalogColumn(const Query& q, int col)
{
    QStringList list;
    list.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row)
        list << CatalogCell(q, row, col);
    return list;
}

bool catalogBit(const QString& text)
{
    const QString t = text.trimmed();
    return t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

QString QuotedNameExpr(std::initializer_list<QString> parts)
{
    QStringList quoted;
    // Parts are SQL expressions, inserted as they stand: a and b give quotename(a) + '.' +
    // quotename(b).
    for (const QString& part : parts)
        quoted << u"quotename(%1)"_s.arg(part);
    return quoted.join(u" + '.' + "_s);
}

QString ObjectNameLiteral(std::initializer_list<QString> parts)
{
    QStringList bracketed;
    for (const QString& part : parts)
        bracketed << BracketIdentifier(part, {true, true});
    // Brackets go on each part first, then the joined name is quoted as one string; the N makes it
    // a Unicode literal.
    return u'N' + QuoteSQLString(bracketed.join(u'.'));
}

QString DropTempTableIfExists(const QString& table)
{
    // Temporary tables live in tempdb, so object_id needs that prefix to find one from another
    // database; the drop uses the name as given.
    return u"if object_id(%1) is not null drop table %2"_s.arg(QuoteSQLString(u"tempdb.."_s + table), table);
}
