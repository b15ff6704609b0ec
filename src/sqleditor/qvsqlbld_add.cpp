/*
 * Puts a table box on the designer and fills its column list from the database. AddTable places
 * the box and passes it to fillTable, which reads the columns of a derived table itself and leaves
 * named tables to fillNamedTable. The reads share m_query, and the "*" entry depends on FSQLType,
 * so the statement type has to be right before a box is added.
 */
#include "sqleditor/qvsqlbld.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "sqleditor/qvsqlbld_load.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBoxWidth = 120;
constexpr int kVisibleRows = 5;

} // namespace

TqvSQLBuildTable* TqvSQLDesigner::AddTable(const QString& tableName)
{
    // Statement types that do not show all columns get an empty alias; for the rest NextAlias
    // works from the aliases already on the designer.
    if (!ShowsAllColumns(FSQLType))
        return AddTable(tableName, QString());
    QStringList used;
    for (const TqvSQLBuildTable* box : std::as_const(FTables))
        used.append(box->Alias());
    return AddTable(tableName, NextAlias(used));
}

TqvSQLBuildTable* TqvSQLDesigner::AddTable(const QString& tableName, const QString& alias)
{
    // Collected before the new box is created, so its own geometry is not among the obstacles
    // PlaceBox gets.
    QList<QRect> others;
    for (const TqvSQLBuildTable* box : std::as_const(FTables))
        others.append(box->geometry());
    auto* box = new TqvSQLBuildTable(this);
    box->setAlias(alias);
    // With rows of 16 pixels, a header of 20 and an alias field of 22 this is 5 * 16 + 20 + 22 + 8
    // = 130.
    const int height = kVisibleRows * TListBoxEx::rowHeight(box->ItemList()->font()) + box->Header()->height()
                       + box->AliasEdit()->sizeHint().height() + 8;
    const QSize size(kBoxWidth, height);
    box->setGeometry(QRect(PlaceBox(size, others, width()), size));
    box->show();
    setSelected(FSelected);   // the new header takes the unselected colours
    UpdateEnabled();
    if (Connection())
        fillTable(box, tableName);
    return box;
}

void TqvSQLDesigner::fillTable(TqvSQLBuildTable* box, const QString& tableName)
{
    const QString name = TrimBlank(tableName);
    if (!IsDerivedTable(name)) {
        fillNamedTable(box, name);
        return;
    }
    box->setTableName(name);
    TListBoxEx* list = box->ItemList();
    if (ShowsAllColumns(FSQLType))
        list->addColumn(u"*"_s);
    // The outer parentheses are cut off: of the 12 characters in "(SELECT 1 a)" the inner 10 are
    // queried.
    for (const QString& field : readDerivedFields(m_query, name.mid(1, name.size() - 2)))
        list->addColumn(field);
}

void TqvSQLDesigner::fillNamedTable(TqvSQLBuildTable* box, const QString& tableName)
{
    const QString database = ConnectionDatabase();
    const bool lower = Option.UseLowerName;
    // A callable rather than a value: GetDefSchema runs queries, and this way they run when
    // SplitTableName or SynonymBaseName calls it.
    const TqvDefSchema defSchema = [this] { return GetDefSchema(); };
    TqvBuildTableName n = SplitTableName(tableName, database, defSchema, lower);
    box->setTableName(n.table);
    box->setTableSchema(n.schema);
    box->setTableDatabase(n.database);
    TListBoxEx* list = box->ItemList();
    if (ShowsAllColumns(FSQLType))
        list->addColumn(u"*"_s);

    // The box keeps the synonym's name; its columns are the base object's.
    if (GetDBVer() > 8) {
        if (const std::optional<QString> base = readSynonymBase(m_query, n.database, n.schema, n.table))
            n = SynonymBaseName(SynonymBaseParts(*base), database, defSchema, lower);
    }
    const QStringList keys = readKeyColumns(m_query, n.database, n.schema, n.table, FIsAzure);
    // Key names are matched in any case, so a key read as "ID" marks the column "Id".
    for (const QString& column : readColumnNames(m_query, n.database, n.schema, n.table))
        list->addColumn(column, keys.contains(column, Qt::CaseInsensitive));
}

QString TqvSQLDesigner::ConnectionDatabase() const
{
    const ::Connection* c = Connection();
    return c ? c->param(u"Database"_s) : QString();
}

// Without a connection, 99 passes a check such as the "> 8" in fillNamedTable.
int TqvSQLDesigner::GetDBVer()
{
    return Connection() ? readBuilderDBVer(m_query) : 99;
}

QString TqvSQLDesigner::GetDefSchema()
{
    const ::Connection* c = Connection();
    if (!c)
        return u"dbo"_s;
    return readBuilderDefSchema(m_query, GetDBVer(), c->param(u"User_Name"_s));
}
