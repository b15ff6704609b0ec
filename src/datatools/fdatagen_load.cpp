/*
 * Reads from the server's catalog what the generator must know about a target table: its columns,
 * its key columns and, outside parent mode, a parent link to preset. The query builders return a
 * name and a text with placeholders, often in variants for Azure, for version 9 and up, and for
 * older servers; the values follow as a plain list in placeholder order. LoadDataGenColumns runs
 * them in sequence: the table, its columns, its constraints, the key columns behind each
 * constraint, and last the unique indexes. Every Query lives in a scope of its own, because the
 * session serves one statement at a time. The clustered index check and the test for existing rows
 * are separate entry points.
 */
#include "datatools/fdatagen_load.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/shell_sql.h"

using namespace Qt::StringLiterals;

namespace {

// The database boxes hold catalog names: a leading "[" is part of the name.
QString useLine(const QString& database)
{
    return Use(database, BracketRule{false, true});
}

// object_id over two bound parts, each quoted by the server.
QString objectIdOf(const QString& owner, const QString& name)
{
    // The arguments are SQL expressions, not names: mostly placeholders, but column references in
    // dataGenReferencedKeyQuery.
    return u"object_id(%1)"_s.arg(QuotedNameExpr({owner, name}));
}

// Puts :OWNER before :TABLENAME, so each query built on it takes the schema and the table as its
// first two values, with any index name after them.
const QString kOwnerTable = objectIdOf(u":OWNER"_s, u":TABLENAME"_s);

// setSqlKind tells whose columns are wanted: MASTER reads in the parent's database, LINK in the
// linked table's, anything else in the target's. Azure SQL Database cannot change the database
// with USE, so there the target's own database is taken for every kind.
QString columnDatabase(const ServerKind& server, const DataGenNames& names)
{
    if (server.azure)
        return names.database;
    if (names.setSqlKind == u"MASTER"_s)
        return names.masterDatabase;
    if (names.setSqlKind == u"LINK"_s)
        return names.linkDatabase;
    return names.database;
}

QString keyColumnsText()
{
    // The ordinal position returns the columns in the order the key declares them, not in table
    // order.
    return u"select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE "
           u"where TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME AND CONSTRAINT_NAME = :CONST ORDER BY ORDINAL_POSITION"_s;
}

} // namespace

CatalogQuery dataGenTableQuery(const ServerKind& server, const DataGenNames& names)
{
    // In the texts below arg() binds to the literal alone and the USE line is joined on
    // afterwards, so a database name that contains "%1" is not rewritten.
    const QString use = useLine(names.database);
    if (server.azure) {
        // No description is read here, but a typed null holds its place: seed and inc must stay at
        // cells 3 and 4, where LoadDataGenColumns picks them up.
        return {u"datagen.qryTable"_s,
                use + u"select schema_name(a.uid), object_name(a.id), cast(null as varchar) as comment, "
                      u"IDENT_SEED(a.name) AS seed, IDENT_INCR(a.name) AS inc "
                      u"from dbo.sysobjects a where a.id = %1 and (a.xtype = N'U' or a.xtype = N'V')"_s.arg(kOwnerTable)};
    }
    const QString owner = VerStr(server, 9, u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s);
    // A minor_id (or smallid) of 0 picks the description of the table itself rather than of one of
    // its columns. The outer join keeps a table that has no description.
    const QString commentJoin =
        VerStr(server, 9,
               u" left outer join sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.id and "
               u"b.minor_id = 0"_s,
               u" left outer join dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0"_s);
    // The owner expression fills %1 twice, once as the first result column and once in the filter,
    // so the schema that comes back is the one that was compared with :OWNER.
    return {u"datagen.qryTable"_s,
            use + u"select %1, object_name(a.id), cast(b.value as varchar(7500)) as comment, "
                  u" IDENT_SEED(a.name) AS seed, IDENT_INCR(a.name) AS inc  from dbo.sysobjects as a%2 where %1 = :OWNER "
                  u"collate database_default and a.name = :NAME and (a.xtype = N'U' or a.xtype = N'V')"_s.arg(owner, commentJoin)};
}

// The order of the selected columns is a contract: LoadDataGenColumns hands the cells on by
// position, and LoadDataGenColumnNames relies on COLUMN_NAME being the first. A change to one
// variant's order has to be made in the others too.
CatalogQuery dataGenColumnQuery(const ServerKind& server, const DataGenNames& names)
{
    const QString use = useLine(columnDatabase(server, names));
    const QString target = objectIdOf(u":OWNER"_s, u":NAME"_s);
    if (server.azure) {
        // INFORMATION_SCHEMA.COLUMNS has no object id, so the join rebuilds it from schema and
        // table name and matches the column through its ColumnID property. Ordering by colid gives
        // the columns in table order.
        return {u"datagen.qryColumn"_s,
                use + u"select cols.COLUMN_NAME, cols.DATA_TYPE, cols.CHARACTER_OCTET_LENGTH, cols.NUMERIC_PRECISION,"
                      u" cols.NUMERIC_SCALE, cols.CHARACTER_MAXIMUM_LENGTH, CASE cols.IS_NULLABLE WHEN N'YES' THEN N'Y' ELSE "
                      u"N'N' END AS IS_NULLABLE, cols.COLUMN_DEFAULT ,cast(null as varchar) as comment  "
                      u",COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  ,scol.scale from "
                      u"INFORMATION_SCHEMA.COLUMNS cols inner join dbo.syscolumns col on object_id(cols.TABLE_SCHEMA + N'.' + "
                      u"cols.TABLE_NAME) = col.id and COLUMNPROPERTY(OBJECT_ID(cols.TABLE_SCHEMA + N'.' + cols.TABLE_NAME), "
                      u"cols.COLUMN_NAME, N'ColumnID') = col.colid inner join sys.columns scol on col.id = scol.object_id and "
                      u"col.colid = scol.column_id where col.id = %1 order by col.id, col.colid"_s.arg(target)};
    }
    if (server.version >= 9) {
        // Same shape as the Azure text, with the description read as well. Its join is an outer
        // one, since an inner join would drop each column that has no description.
        return {u"datagen.qryColumn"_s,
                use + u"select cols.COLUMN_NAME, cols.DATA_TYPE, cols.CHARACTER_OCTET_LENGTH, cols.NUMERIC_PRECISION, "
                      u"cols.NUMERIC_SCALE, cols.CHARACTER_MAXIMUM_LENGTH, CASE cols.IS_NULLABLE WHEN N'YES' THEN N'Y' ELSE "
                      u"N'N' END AS IS_NULLABLE, cols.COLUMN_DEFAULT ,cast(prop.value as varchar(7500)) as comment  "
                      u",COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  ,scol.scale from "
                      u"INFORMATION_SCHEMA.COLUMNS cols inner join dbo.syscolumns col on OBJECT_ID(cols.TABLE_SCHEMA + N'.' + "
                      u"cols.TABLE_NAME) = col.id and COLUMNPROPERTY(OBJECT_ID(cols.TABLE_SCHEMA + N'.' + cols.TABLE_NAME), "
                      u"cols.COLUMN_NAME, N'ColumnID') = col.colid left outer join sys.extended_properties prop on prop.name "
                      u"= N'MS_Description' and prop.major_id = col.id and prop.minor_id = col.colid inner join sys.columns "
                      u"scol on col.id = scol.object_id and col.colid = scol.column_id where col.id = %1 order by col.id, "
                      u"col.colid"_s.arg(target)};
    }
    // Before version 9 the facts come from the system tables. National types count two bytes a
    // character: a precision of 10 gives 20 for CHARACTER_OCTET_LENGTH and 10 for
    // CHARACTER_MAXIMUM_LENGTH, each before charbin is added. Columns on which the login has no
    // permission are left out, while the outer joins keep those without a default or a
    // description.
    return {u"datagen.qryColumn"_s,
            use + u"select col.name      as COLUMN_NAME ,spt_dtp.LOCAL_TYPE_NAME  as DATA_TYPE ,convert(int, "
                  u"spt_dtp.charbin +    case when spt_dtp.LOCAL_TYPE_NAME in (N'nchar', N'nvarchar', N'ntext')   then  "
                  u"2*OdbcPrec(col.xtype, col.length, col.xprec)   else  OdbcPrec(col.xtype, col.length, col.xprec)    end)  "
                  u"     as CHARACTER_OCTET_LENGTH ,nullif(col.xprec, 0)   as NUMERIC_PRECISION ,col.scale      as "
                  u"NUMERIC_SCALE ,convert(int,    OdbcPrec(col.xtype, col.length, col.xprec)    + spt_dtp.charbin)   as "
                  u"CHARACTER_MAXIMUM_LENGTH ,case col.isnullable  when 1 then N'Y'  else        N'N' end        as "
                  u"IS_NULLABLE ,com.text      as COLUMN_DEFAULT  ,cast(prop.value as varchar(7500)) as comment  , "
                  u"COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  FROM sysobjects obj, "
                  u"master.dbo.spt_datatype_info spt_dtp, systypes typ, syscolumns col left outer join syscomments com on "
                  u"col.cdefault = com.id AND com.colid = 1 left outer join sysproperties prop on prop.name = "
                  u"N'MS_Description' and prop.id = col.id and prop.smallid = col.colid, master.dbo.syscharsets  a_cha "
                  u"WHERE obj.id = %1 AND permissions(obj.id, col.name) != 0 AND obj.id = col.id AND typ.xtype = "
                  u"spt_dtp.ss_dtype AND (spt_dtp.ODBCVer is null or spt_dtp.ODBCVer = 2) AND obj.xtype in (N'U', N'V') "
                  u"AND col.xusertype = typ.xusertype AND (spt_dtp.AUTO_INCREMENT is null or spt_dtp.AUTO_INCREMENT = 0) "
                  u"AND a_cha.id = isnull(convert(tinyint, CollationPropertyFromID(col.collationid, N'sqlcharset')),   "
                  u"convert(tinyint, ServerProperty(N'sqlcharset'))) ORDER BY col.id, col.colid"_s.arg(target)};
}

// Each variant answers with the constraint's name and its xtype, in that order. Kinds other than
// PK, UQ and F may come back as well; LoadDataGenColumns passes over them.
CatalogQuery dataGenConstQuery(const ServerKind& server, const DataGenNames& names)
{
    const QString use = useLine(names.database);
    if (server.azure) {
        return {u"datagen.qryConst1"_s,
                use + u"select a.name, a.xtype from sys.sysobjects a left outer join sys.sysobjects b on a.parent_obj = "
                      u"b.id where b.id = %1"_s.arg(kOwnerTable)};
    }
    if (server.version >= 9) {
        return {u"datagen.qryConst1"_s,
                use + u"select object_name(a.constid), b.xtype from sysconstraints a left outer join sysobjects b  on "
                      u"a.constid = object_id(schema_name(b.uid) +'.'+ b.name)  where a.id = %1"_s.arg(kOwnerTable)};
    }
    // schema_name does not exist before 9: the constraints are the table's child objects there
    return {u"datagen.qryConst1"_s,
            use + u"select a.name, a.xtype from sysobjects a where a.parent_obj = %1 and a.xtype in (N'PK', N'UQ', N'F')"_s
                      .arg(kOwnerTable)};
}

// The index behind a primary key carries the name of the constraint, which is why
// LoadDataGenColumns can pass a constraint name as :IDXNAME.
CatalogQuery dataGenIdxColQuery(const ServerKind& server, const DataGenNames& names)
{
    const QString use = useLine(names.database);
    if (server.azure || server.version >= 9) {
        return {u"datagen.qryIdxCol"_s,
                use + u"select b.name from sys.index_columns a ,sys.columns b , sys.indexes c where a.object_id = "
                      u"b.object_id   and b.object_id = c.object_id   and a.column_id = b.column_id   and a.index_id  = "
                      u"c.index_id   and a.object_id = %1   and c.name      = :IDXNAME"_s.arg(kOwnerTable)};
    }
    return {u"datagen.qryIdxCol"_s,
            use + u"select b.name from sysindexes a, syscolumns b, sysindexkeys c where a.id    = b.id   and b.id    = "
                  u"c.id   and a.indid = c.indid   and b.colid = c.colid   and b.id    = %1   and a.name  = :IDXNAME"_s
                      .arg(kOwnerTable)};
}

// Lists the columns of the table's unique indexes, one row for each column of an index. The
// indexes behind the primary key and the unique constraints are among them, so names already known
// come back and addNew has to drop them.
CatalogQuery dataGenIndexQuery(const ServerKind& server, const DataGenNames& names)
{
    const QString use = useLine(names.database);
    if (server.azure) {
        return {u"datagen.qryIndex"_s,
                use + u"select d.name from sys.indexes a inner join sys.sysobjects b on a.object_id = b.id inner join "
                      u"sys.index_columns c on a.object_id = c.object_id and a.index_id = c.index_id inner join "
                      u"sys.syscolumns d on c.column_id = d.colid and a.object_id = d.id where a.object_id = %1 and "
                      u"a.is_unique = 'true' "_s.arg(kOwnerTable)};
    }
    if (server.version >= 9) {
        return {u"datagen.qryIndex"_s,
                use + u"select d.name   from sys.indexes a inner join sysobjects b    on a.object_id = b.id inner join "
                      u"sysindexkeys c    on a.index_id = c.indid and b.id = c.id inner join syscolumns d    on c.colid = "
                      u"d.colid and a.object_id = d.id where a.object_id = %1 and a.is_unique = 'true' "_s.arg(kOwnerTable)};
    }
    // no sys.indexes before 9; indid 0 is the heap and 255 the text pages, neither an index
    return {u"datagen.qryIndex"_s,
            use + u"select c.name from sysindexes a inner join sysindexkeys b on a.id = b.id and a.indid = b.indid "
                  u"inner join syscolumns c on b.id = c.id and b.colid = c.colid where a.id = %1 and a.indid between 1 "
                  u"and 254 and indexproperty(a.id, a.name, 'IsUnique') = 1"_s.arg(kOwnerTable)};
}

CatalogQuery dataGenClusteredIdxQuery(const DataGenNames& names)
{
    // In sys.indexes type 1 is the clustered index, and a table has at most one, so this gives one
    // row or none.
    return {u"datagen.qryClusteredIdx"_s,
            useLine(names.database) + u"select name from sys.indexes where object_id = %1 and type = 1"_s.arg(kOwnerTable)};
}

CatalogQuery dataGenViewClusteredIdxQuery(const DataGenNames& names)
{
    // Goes from the view to the objects it refers to and gives rows for those with a clustered
    // index. A view over tables that all lack one gives no row, which DataGenCheckClusteredIndex
    // takes as a failure.
    return {u"datagen.qryViewClusteredIdx"_s,
            useLine(names.database) +
                u"select a.name from sys.indexes a inner join sys.sysobjects b on a.object_id = b.id inner join "
                u"sys.sql_expression_dependencies c on b.id = c.referenced_id where c.referencing_id = %1 and a.type = 1"_s
                    .arg(objectIdOf(u":OWNER"_s, u":VIEWNAME"_s))};
}

CatalogQuery dataGenObjectTypeQuery()
{
    // Has no USE line, unlike the other catalog queries here: the object is looked up in whatever
    // database the session is in.
    return {u"datagen.objectType"_s,
            u"select xtype from sysobjects where id = %1"_s.arg(objectIdOf(u":OWNER"_s, u":NAME"_s))};
}

// Serves two callers: the columns of a unique constraint and the child columns of a foreign key.
CatalogQuery dataGenKeyColumnsQuery(const DataGenNames& names)
{
    return {u"datagen.keyColumns"_s, useLine(names.database) + keyColumnsText()};
}

CatalogQuery dataGenReferencedKeyQuery(const ServerKind& server, const DataGenNames& names)
{
    const QString from = server.azure ? u"from sys.sysobjects a inner join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d "
                                        u"on a.id = "_s
                                      : u"from sysconstraints a inner join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d "
                                        u"on a.constid = "_s;
    // the key's own schema: an unqualified name resolves in the login's default schema only
    const QString key =
        objectIdOf(u"d.UNIQUE_CONSTRAINT_SCHEMA"_s, u"d.UNIQUE_CONSTRAINT_NAME"_s) + u' ';
    // Gives only the schema and name of the key that the foreign key refers to. The parent table
    // and its column come from a second step, dataGenReferencedColumnsQuery, which takes these two
    // as its values.
    return {u"datagen.referencedKey"_s, useLine(names.database) +
                                            u"select d.UNIQUE_CONSTRAINT_SCHEMA, d.UNIQUE_CONSTRAINT_NAME "_s + from + key +
                                            u"where d.CONSTRAINT_NAME = :CONSTNAME"_s};
}

CatalogQuery dataGenReferencedColumnsQuery(const DataGenNames& names)
{
    return {u"datagen.referencedColumns"_s,
            useLine(names.database) + u"select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME from "
                                  u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE     where TABLE_SCHEMA = :OWNER AND "
                                  u"CONSTRAINT_NAME = :NAME ORDER BY ORDINAL_POSITION"_s};
}

bool DataGenCheckClusteredIndex(Connection& db, const ServerKind& server, const DataGenNames& names)
{
    // Other servers pass without any read, so the queries below run on Azure only.
    if (!server.azure)
        return true;
    int type = 0;
    try {
        Query q(&db);
        OpenCatalogQuery(q, dataGenObjectTypeQuery(), {names.schema, names.name});
        // No row means the object was not found, which says nothing about an index, so the check
        // passes.
        if (q.loadedCount() == 0)
            return true;
        type = ObjectTypeOfXType(CatalogCell(q, 0, 0).trimmed());
    } catch (const DbError&) {
        // an unreadable type is taken as "no clustered index": the caller refuses to open
        return false;
    }
    // The reads from here on are outside the try block: a DbError in them reaches the caller,
    // whereas a failed type lookup above just gives false.
    Query q(&db);
    if (type == kObjTable) {
        OpenCatalogQuery(q, dataGenClusteredIdxQuery(names), {names.schema, names.name});
        return q.loadedCount() > 0;
    }
    if (type == kObjView) {
        OpenCatalogQuery(q, dataGenViewClusteredIdxQuery(names), {names.schema, names.name});
        if (q.loadedCount() == 0)
            return false;
        for (int row = 0; row < q.loadedCount(); ++row)
            if (q.cellIsNull(row, 0))
                return false;
    }
    // Reached by a view that passed and by any object that is neither a table nor a view.
    return true;
}

namespace {

// Suits queries whose answer is in the first column. The Query ends with the call, so calls can
// follow one another on the same session.
QStringList readColumn(Connection& db, const CatalogQuery& query, const QVariantList& values)
{
    Query q(&db);
    OpenCatalogQuery(q, query, values);
    return CatalogColumn(q, 0);
}

void addNew(QStringList& to, const QStringList& names)
{
    // The test runs against the growing list, so a name that occurs twice in names is also added
    // once. The order of first appearance is kept.
    for (const QString& name : names)
        if (!to.contains(name))
            to << name;
}

// The first one-column foreign key becomes the parent link: the child column, the parent's
// schema, table and column. A key of several columns presets nothing.
void takeForeignKey(Connection& db, const ServerKind& server, const DataGenNames& names, const QString& fk,
                    DataGenColumns& out)
{
    DataGenKeys& keys = out.keys;
    // FForeign1 takes the child's columns, all of them, while FForeign2 below takes at most one
    // column of the parent.
    keys.FForeign1 = readColumn(db, dataGenKeyColumnsQuery(names), {names.schema, names.name, fk});
    keys.FForeign2.clear();
    QString refSchema;
    QString refName;
    {
        Query q(&db);
        OpenCatalogQuery(q, dataGenReferencedKeyQuery(server, names), {fk});
        if (q.loadedCount() > 0) {
            refSchema = CatalogCell(q, 0, 0);
            refName = CatalogCell(q, 0, 1);
        }
    }
    {
        Query q(&db);
        OpenCatalogQuery(q, dataGenReferencedColumnsQuery(names), {refSchema, refName});
        // Only the first row is used, and the parent's schema, table and column are set together
        // or not at all.
        if (q.loadedCount() > 0) {
            out.masterSchema = CatalogCell(q, 0, 0);
            out.masterTable = CatalogCell(q, 0, 1);
            keys.FForeign2 << CatalogCell(q, 0, 2);
        }
    }
    // This comparison is what rejects a key of several columns: two child columns against one
    // parent column gives 2 and 1, so all four values are cleared. No half-filled preset stays
    // behind, and the next foreign key starts from empty. A one-column key gives 1 and 1 and is
    // kept.
    if (keys.FForeign1.size() != keys.FForeign2.size()) {
        keys.FForeign1.clear();
        keys.FForeign2.clear();
        out.masterSchema.clear();
        out.masterTable.clear();
    }
}

} // namespace

std::optional<DataGenColumns> LoadDataGenColumns(Connection& db, const ServerKind& server, const DataGenNames& names,
                                                 bool parentMode)
{
    int seed = 0;
    int inc = 0;
    QString schema;
    QString object;
    {
        Query q(&db);
        OpenCatalogQuery(q, dataGenTableQuery(server, names), {names.schema, names.name});
        // No row means that there is no such table or view, and the caller gets nullopt rather
        // than an empty column list.
        if (q.loadedCount() == 0)
            return std::nullopt;
        // The column query below is given the names as the catalog returned them, not as they were
        // asked for.
        schema = CatalogCell(q, 0, 0);
        object = CatalogCell(q, 0, 1);
        // IDENT_SEED and IDENT_INCR are null for a table without an identity column. toInt gives 0
        // for a text that holds no number.
        seed = CatalogCell(q, 0, 3).toInt();
        inc = CatalogCell(q, 0, 4).toInt();
    }
    DataGenColumns out;
    {
        Query q(&db);
        OpenCatalogQuery(q, dataGenColumnQuery(server, names), {schema, object});
        for (int row = 0; row < q.loadedCount(); ++row) {
            DataGenColumnRow fields;
            for (int col = 0; col < 11; ++col)
                fields << CatalogCell(q, row, col);
            // Both lists grow by one entry for each row, so the same index means the same column
            // in columns and in typeTexts.
            out.columns << ColumnFromCatalogRow(fields, seed, inc);
            out.typeTexts << DataGenTypeText(fields, server.version);
        }
    }
    // The whole list is read before any constraint is followed up, since each follow-up opens
    // queries of its own.
    QList<std::pair<QString, QString>> constraints;
    {
        Query q(&db);
        OpenCatalogQuery(q, dataGenConstQuery(server, names), {names.schema, names.name});
        // xtype is a char(2), so a foreign key arrives as "F" with a blank behind it and would not
        // equal "F" below without the trim.
        for (int row = 0; row < q.loadedCount(); ++row)
            constraints.append({CatalogCell(q, row, 0), CatalogCell(q, row, 1).trimmed()});
    }
    // each read above is closed before the next: the session serves one statement at a time
    for (const auto& [name, type] : constraints) {
        if (type == u"PK"_s) {
            out.keys.FPrimary = readColumn(db, dataGenIdxColQuery(server, names), {names.schema, names.name, name});
        } else if (type == u"UQ"_s) {
            // This assigns, so with several unique constraints the columns of the last one remain.
            // The columns of the others return with the index read after the loop, because a
            // unique constraint is backed by a unique index.
            out.keys.FUnique = readColumn(db, dataGenKeyColumnsQuery(names), {names.schema, names.name, name});
        } else if (type == u"F"_s && !parentMode && !out.parentPreset()) {
            // Foreign keys are tried in the order the catalog lists them until one has preset a
            // parent; in parent mode none is followed.
            takeForeignKey(db, server, names, name, out);
        }
    }
    // Must come after the loop, where a unique constraint would overwrite what is added here. It
    // also brings the primary key's columns into FUnique, since the index behind that key is
    // unique too.
    addNew(out.keys.FUnique, readColumn(db, dataGenIndexQuery(server, names), {names.schema, names.name}));
    return out;
}

// The schema and table come from the arguments, but the database still follows names and its
// setSqlKind, so that has to be set for the table being asked about.
QStringList LoadDataGenColumnNames(Connection& db, const ServerKind& server, const DataGenNames& names,
                                   const QString& schema, const QString& table)
{
    return readColumn(db, dataGenColumnQuery(server, names), {schema, table});
}

// A table name cannot be bound as a value, so it goes into the text as it stands; the caller has
// to pass it already bracketed and qualified.
bool DataGenTableHasRows(Connection& db, const QString& bracketedName)
{
    // exists stops at the first row where a count would read the whole table
    const CatalogQuery query{u"datagen.tableHasRows"_s,
                             u"select case when exists (select * from "_s + bracketedName + u") then 1 else 0 end"_s};
    const QStringList answer = readColumn(db, query, {});
    // value(0) gives an empty text when no row came back, which counts as no rows in the table.
    return answer.value(0) == u"1"_s;
}
