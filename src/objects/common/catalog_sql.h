#pragma once
// Running the definition windows' catalog reads, and the rule for names inside catalog
// texts. Each text comes from one named function, chosen by the Azure flag first and the
// version after it, and carries a query id ("table.qryColumn") that test fixtures answer by.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>

class Query;

struct CatalogQuery {
    QString id;
    QString sql;
};

// Sets q to the text (after the "use" line of `database`, when one is given, so the read
// runs there and leaves the session there) and binds `values` by position: as wide strings,
// except the parameters named id and ROW, bound as integers. Throws DbError when the
// count of values differs from the count of parameters.
void PrepareCatalogQuery(Query& q, const CatalogQuery& query, const QVariantList& values,
                         const QString& database = QString());
// PrepareCatalogQuery, then open: the rows are fetched whole.
void OpenCatalogQuery(Query& q, const CatalogQuery& query, const QVariantList& values,
                      const QString& database = QString());

// The text of a cell of an open catalog read; a column the result lacks (an older server's
// shorter row) or a null reads as empty.
[[nodiscard]] QString CatalogCell(const Query& q, int row, int col);
// The texts of one column of every row of an open catalog read, in order.
[[nodiscard]] QStringList CatalogColumn(const Query& q, int col = 0);
// A catalog bit read as a Boolean, whichever way the driver spells it ("1", "True", "0").
[[nodiscard]] bool catalogBit(const QString& text);

// A name the server assembles from parts must quote each part, or a name holding "." or
// "]" finds another object or none: quotename(a) + '.' + quotename(b). The parts are SQL
// expressions (":OWNER", "schema_name(a.uid)", a literal).
[[nodiscard]] QString QuotedNameExpr(std::initializer_list<QString> parts);
// An object name written into a catalog text as a literal, every part bracketed:
// N'[dbo].[My.Table]'. The parts are raw names.
[[nodiscard]] QString ObjectNameLiteral(std::initializer_list<QString> parts);

// The first statement of a batch that creates the session's temporary table `table`
// ("#Categorytemp"): a batch that failed before its own drop leaves the table on the
// session, and the next read would fail with "already exists".
[[nodiscard]] QString DropTempTableIfExists(const QString& table);
