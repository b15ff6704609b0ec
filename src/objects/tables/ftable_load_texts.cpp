// The table window's catalog texts. Names the server assembles from parts go through
// quotename, or a schema or table holding "." or "]" finds another object or none.
#include "objects/tables/ftable_load.h"

using namespace Qt::StringLiterals;

namespace {

// Holds SQL text, not a name: the server applies quotename to the values bound to :OWNER and
// :TABLENAME. A query built on it therefore needs both parameters bound with the plain,
// unbracketed names.
const QString kTableObject = QuotedNameExpr({u":OWNER"_s, u":TABLENAME"_s});

// The arguments are SQL expressions, such as a column reference or a parameter placeholder, and
// are pasted in unquoted. A literal name passed here would be read as a column. The last argument
// only changes how the function is spelled in the text.
QString objectExpr(const QString& schemaExpr, const QString& nameExpr, const QString& function = u"object_id"_s)
{
    return function + u'(' + QuotedNameExpr({schemaExpr, nameExpr}) + u')';
}

// The columns' join to syscolumns and to the primary key, shared by the catalog-view forms.
QString syscolumnsJoin()
{
    // INFORMATION_SCHEMA.COLUMNS carries no object id, so it is worked out from the row's own
    // schema and name. The caller's FROM clause must use the alias cols; this join adds col, which
    // the later joins and the WHERE clause rely on.
    const QString table = objectExpr(u"cols.TABLE_SCHEMA"_s, u"cols.TABLE_NAME"_s, u"OBJECT_ID"_s);
    // COLUMNPROPERTY turns the column's name into its id. A table whose ids have a gap, say 1, 2,
    // 4 after a dropped column, still pairs each row with its own syscolumns row.
    return u" inner join syscolumns col on "_s + table + u" = col.id and COLUMNPROPERTY("_s + table +
           u", cols.COLUMN_NAME, N'ColumnID') = col.colid"_s;
}

// Must follow syscolumnsJoin, since it compares with col.id. It brings in two aliases: pk, which
// is null for a column outside the primary key and so becomes 'N' in isPrimary, and scol, the
// sys.columns row that the scale and the property columns are read from.
QString primaryKeyJoin()
{
    // KEY_COLUMN_USAGE also lists the columns of unique and foreign keys. The inner join to
    // sys.all_objects keeps only constraints of type PK, matched by name, schema and parent table,
    // so a column of a unique key is not taken for a primary one. The outer join around it keeps
    // the columns that are in no key.
    return u" left outer join ( "
           u" select pkey.TABLE_SCHEMA, pkey.TABLE_NAME, pkey.COLUMN_NAME "
           u" from INFORMATION_SCHEMA.KEY_COLUMN_USAGE pkey "
           u" inner join sys.all_objects obj "
           u" on pkey.CONSTRAINT_NAME = obj.name "
           u" and obj.schema_id = schema_id(pkey.TABLE_SCHEMA) "
           u" and obj.parent_object_id = "_s +
           objectExpr(u"pkey.TABLE_SCHEMA"_s, u"pkey.TABLE_NAME"_s) +
           u" "
           u" and obj.type = N'PK' "
           u" ) pk "
           u" on cols.COLUMN_NAME = pk.COLUMN_NAME and col.id = "_s +
           objectExpr(u"pk.TABLE_SCHEMA"_s, u"pk.TABLE_NAME"_s, u"OBJECT_ID"_s) +
           u" inner join sys.columns scol "
           u" on col.id = scol.object_id and col.colid = scol.column_id "_s;
}

// The form for servers without the sys catalog views. It gives its columns the same names as the
// later forms wherever both have them, so a reader that goes by name can treat them alike;
// is_persisted, the xml columns and scol.scale are not among them.
QString columnQueryBelow9()
{
    // The octet length doubles the precision for nchar, nvarchar and ntext: 20 characters count as
    // 40 bytes before charbin is added. The conditions on ODBCVer and AUTO_INCREMENT narrow
    // spt_datatype_info, which can hold several rows for one type, and colid = 1 takes one
    // syscomments row per text; without them a column could come back more than once. Columns the
    // login has no permission on are dropped by permissions().
    return u"select col.name      as COLUMN_NAME ,spt_dtp.LOCAL_TYPE_NAME  as DATA_TYPE ,convert(int, spt_dtp.charbin +    "
           u"case when spt_dtp.LOCAL_TYPE_NAME in (N'nchar', N'nvarchar', N'ntext')   then  2*OdbcPrec(col.xtype, "
           u"col.length, col.xprec)   else  OdbcPrec(col.xtype, col.length, col.xprec)    end)       as "
           u"CHARACTER_OCTET_LENGTH ,nullif(col.xprec, 0)   as NUMERIC_PRECISION ,col.scale      as NUMERIC_SCALE "
           u",convert(int,    OdbcPrec(col.xtype, col.length, col.xprec)    + spt_dtp.charbin)   as "
           u"CHARACTER_MAXIMUM_LENGTH ,case col.isnullable  when 1 then N'Y'  else        N'N' end        as "
           u"IS_NULLABLE ,com.text      as COLUMN_DEFAULT  ,cast(prop.value as nvarchar(4000)) as comment  , "
           u"COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  ,case when pk.COLUMN_NAME is not null "
           u"then N'Y' else N'N' end as isPrimary  ,col.collation  ,col.iscomputed as is_computed ,ccom.text as "
           u"computed_definition ,COLUMNPROPERTY(col.id, col.name, N'IsRowGuidCol') as is_rowguidcol "
           u",COLUMNPROPERTY(col.id, col.name, N'IsIdNotForRepl') as is_not_for_replication FROM sysobjects obj, "
           u"master.dbo.spt_datatype_info spt_dtp, systypes typ, syscolumns col left outer join syscomments com on "
           u"col.cdefault = com.id AND com.colid = 1 left outer join syscomments ccom on col.iscomputed = 1 and "
           u"ccom.id = col.id and ccom.number = col.colid and ccom.colid = 1 left outer join sysproperties prop on prop.name = N'MS_Description' and prop.id = col.id "
           u"and prop.smallid = col.colid left outer join(  select pkey.TABLE_SCHEMA, pkey.TABLE_NAME, "
           u"pkey.COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE pkey inner join sysconstraints con on "
           u"con.constid = "_s +
           objectExpr(u"pkey.CONSTRAINT_SCHEMA"_s, u"pkey.CONSTRAINT_NAME"_s) + u" and con.id = "_s +
           objectExpr(u"pkey.TABLE_SCHEMA"_s, u"pkey.TABLE_NAME"_s) +
           u" inner join sysobjects obj on con.constid = obj.id and obj.xtype = N'PK' ) pk on col.name = "
           u"pk.COLUMN_NAME and col.id = "_s +
           objectExpr(u"pk.TABLE_SCHEMA"_s, u"pk.TABLE_NAME"_s, u"OBJECT_ID"_s) +
           u", master.dbo.syscharsets  a_cha WHERE obj.id = :id AND permissions(obj.id, col.name) != 0 AND obj.id = "
           u"col.id AND typ.xtype = spt_dtp.ss_dtype AND (spt_dtp.ODBCVer is null or spt_dtp.ODBCVer = 2) AND "
           u"obj.xtype in (N'U', N'S', N'V') AND col.xusertype = typ.xusertype AND (spt_dtp.AUTO_INCREMENT is null "
           u"or spt_dtp.AUTO_INCREMENT = 0) AND a_cha.id = isnull(convert(tinyint, "
           u"CollationPropertyFromID(col.collationid, N'sqlcharset')),   convert(tinyint, "
           u"ServerProperty(N'sqlcharset'))) ORDER BY col.id, col.colid"_s;
}

// What makes each column what it is beyond the grid's cells, read by name from the catalog
// views: computed, ROWGUIDCOL, NOT FOR REPLICATION and the xml schema collection from 9,
// sparse, column set and FILESTREAM from 10.
QString propertyColumns(const ServerKind& server)
{
    // The text starts with a comma and is appended to a select list that already has columns. It
    // reads the aliases col and scol from the joins before it, and ccol, xsc and cek from
    // propertyJoins, so a query that uses one function needs the other too.
    QString out = u" ,scol.is_computed ,ccol.definition as computed_definition ,ccol.is_persisted ,scol.is_rowguidcol "
                  u",COLUMNPROPERTY(col.id, col.name, N'IsIdNotForRepl') as is_not_for_replication "
                  u",schema_name(xsc.schema_id) as xml_schema ,xsc.name as xml_collection ,scol.is_xml_document "_s;
    // Azure gets the sparse and FILESTREAM columns whatever its version number says, while the two
    // blocks below leave it out altogether.
    if (server.azure || server.version >= 10)
        out += u",scol.is_sparse ,scol.is_column_set ,scol.is_filestream "_s;
    // The alias cek exists only when propertyJoins adds its join, so this condition and the one
    // there must stay the same. If only one changes, the server rejects the whole column query.
    if (!server.azure && server.version >= 13) {
        out += u",scol.generated_always_type ,scol.is_hidden ,scol.encryption_type ,cek.name as encryption_key "
               u",scol.encryption_algorithm_name "_s;
    }
    // The version steps add up: version 14 gets the sparse, the encryption and the graph columns,
    // version 12 only the sparse ones.
    if (!server.azure && server.version >= 14)
        out += u",scol.graph_type "_s;
    return out;
}

// These joins go after primaryKeyJoin, which introduces scol. They are outer joins because an
// ordinary column has neither a computed definition nor an xml schema collection, and an inner
// join would drop it from the grid.
QString propertyJoins(const ServerKind& server)
{
    QString out = u" left outer join sys.computed_columns ccol on ccol.object_id = col.id and ccol.column_id = col.colid "
                  u"left outer join sys.xml_schema_collections xsc on xsc.xml_collection_id = scol.xml_collection_id"_s;
    // Joined under the same condition as the encryption_key column in propertyColumns. A column
    // without encryption has no key id, finds no row here and keeps a null key name.
    if (!server.azure && server.version >= 13) {
        out += u" left outer join sys.column_encryption_keys cek on cek.column_encryption_key_id = "
               u"scol.column_encryption_key_id"_s;
    }
    return out;
}

// What the table is beyond its columns, from sys.tables: its FILESTREAM filegroup from 10,
// node or edge from 14, ledger from 16.
QString tableKindColumns(const ServerKind& server)
{
    // An empty text leaves the select list of tableQuery as it is. The guard has to match the one
    // in tableKindJoins, which supplies the aliases st, fsd and lv.
    if (server.azure || server.version < 10)
        return {};
    QString out = u", fsd.name as filestream_group"_s;
    // Each step builds on the one before: version 15 reads filestream_group, is_node and is_edge,
    // but no ledger columns. A reader has to expect the later columns to be absent.
    if (server.version >= 14)
        out += u", st.is_node, st.is_edge"_s;
    // lv is joined from the same version on in tableKindJoins; the two conditions change together.
    if (server.version >= 16)
        out += u", st.ledger_type, schema_name(lv.schema_id) as ledger_view_schema, lv.name as ledger_view"_s;
    return out;
}

QString tableKindJoins(const ServerKind& server)
{
    // Mirrors the guard of tableKindColumns, so the joins are present exactly when their columns
    // are selected.
    if (server.azure || server.version < 10)
        return {};
    // Expects the sysobjects alias a from tableQuery. That query also accepts system tables (xtype
    // S), which sys.tables does not list, and most tables have no FILESTREAM filegroup; the outer
    // joins keep such a row and leave the columns null.
    QString out = u" left outer join sys.tables as st on st.object_id = a.id left outer join sys.data_spaces as fsd on "
                  u"fsd.data_space_id = st.filestream_data_space_id"_s;
    // The view is found through st, so this join must come after the one to sys.tables.
    if (server.version >= 16)
        out += u" left outer join sys.views as lv on lv.object_id = st.ledger_view_id"_s;
    return out;
}

} // namespace

// Looks the table up by owner and name. The id it selects is the sysobjects id, the same one that
// tableColumnQuery and tableTemporalQuery compare with :id, so this query has to run before those
// two.
CatalogQuery tableQuery(const ServerKind& server, const QString& name)
{
    QString sql;
    if (server.azure) {
        // IDENT_SEED and IDENT_INCR take the table's name as a string, so it is put together from
        // the row found, with each part quoted. Both give null for a table without an identity
        // column.
        const QString table = QuotedNameExpr({u"schema_name(a.uid)"_s, u"a.name"_s});
        // The comment is selected as a constant null so that the result has the same column as the
        // other form. The collate clause settles which collation compares the schema name with the
        // parameter.
        sql = u"select a.id, null as comment,  IDENT_SEED("_s + table + u") AS seed, IDENT_INCR("_s + table +
              u") AS inc from sysobjects as a where schema_name(a.uid) = :OWNER collate database_default and "
              u"a.xtype in (N'U', N'S')"_s;
    } else {
        // From version 9 on the uid column is resolved as a schema, before that as a user. The
        // same expression serves the quoted name and the WHERE clause, so both mean the same
        // owner.
        const QString owner = VerStr(server, 9, u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s);
        const QString table = QuotedNameExpr({owner, u"a.name"_s});
        // Column comments are stored under the same property name as the table's. Only minor_id or
        // smallid 0 belongs to the table itself; without that condition the table's row would
        // repeat for each commented column.
        sql = VerStr(server, 9, u"select a.id, cast(b.value as nvarchar(Max)) as comment, "_s,
                     u"select a.id, cast(b.value as nvarchar(4000)) as comment, "_s) +
              u" IDENT_SEED("_s + table + u") AS seed,  IDENT_INCR("_s + table + u") AS inc"_s +
              tableKindColumns(server) + u"  from sysobjects as a"_s +
              VerStr(server, 9,
                     u" left outer join sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = "
                     u"a.id and b.minor_id = 0"_s,
                     u" left outer join sysproperties as b on b.name = N'MS_Description' and b.id = a.id and "
                     u"b.smallid = 0"_s) +
              tableKindJoins(server) +
              u" where "_s + owner + u" = :OWNER collate database_default and a.xtype in (N'U', N'S')"_s;
    }
    // The server stores a local temporary table under a longer name, padded and with a suffix, so
    // "#work" is found only as a prefix. The name argument just picks the form of the comparison;
    // its value still reaches the server through :NAME.
    sql += name.startsWith(u'#') ? u" and a.name like :NAME + N'%'"_s : u" and a.name = :NAME"_s;
    return {u"table.qryTable"_s, sql};
}

// Three forms for one result: Azure, versions below 9, and the rest. They share the names of the
// grid's columns; what a server cannot tell is either a constant null, like the comment on Azure,
// or not selected at all.
CatalogQuery tableColumnQuery(const ServerKind& server)
{
    // Comes last because the fragments before it are all joins. Ordering by colid returns the
    // columns in table order, and the leading space keeps it apart from the join text in front.
    const QString tail = u" where col.id = :id order by col.id, col.colid"_s;
    if (server.azure) {
        return {u"table.qryColumn"_s,
                u"select cols.COLUMN_NAME, cols.DATA_TYPE, cols.CHARACTER_OCTET_LENGTH, cols.NUMERIC_PRECISION, "
                u"cols.NUMERIC_SCALE, cols.CHARACTER_MAXIMUM_LENGTH, CASE cols.IS_NULLABLE WHEN N'YES' THEN N'Y' "
                u"ELSE N'N' END AS IS_NULLABLE, cols.COLUMN_DEFAULT ,null as comment  ,COLUMNPROPERTY(col.id, "
                u"col.name, N'IsIdentity') as isIdentity  ,case when pk.COLUMN_NAME is not null then N'Y' else "
                u"N'N' end as isPrimary  ,scol.scale  ,col.collation "_s +
                    propertyColumns(server) + u" from INFORMATION_SCHEMA.COLUMNS cols"_s + syscolumnsJoin() +
                    primaryKeyJoin() + propertyJoins(server) + tail};
    }
    // The texts below read sys.columns and other catalog views that exist from version 9 on, so
    // older servers must branch off before them.
    if (server.version < 9)
        return {u"table.qryColumn"_s, columnQueryBelow9()};
    // Decides both the masking_function column and the join that supplies maskcol. One flag for
    // the two keeps the select list from naming an alias that was never joined.
    const bool masks = server.version >= 13;
    // The order of the joins matters: syscolumnsJoin defines col for all that follow, and
    // primaryKeyJoin defines scol, which propertyJoins needs. Comments, masks and properties are
    // outer joins, so a column without them still gives its row.
    return {u"table.qryColumn"_s,
            u"select cols.COLUMN_NAME, cols.DATA_TYPE, cols.CHARACTER_OCTET_LENGTH, cols.NUMERIC_PRECISION, "
            u"cols.NUMERIC_SCALE, cols.CHARACTER_MAXIMUM_LENGTH, CASE cols.IS_NULLABLE WHEN N'YES' THEN N'Y' ELSE "
            u"N'N' END AS IS_NULLABLE, cols.COLUMN_DEFAULT ,cast(prop.value as nvarchar(max)) as comment  "
            u",COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  ,case when pk.COLUMN_NAME is not "
            u"null then N'Y' else N'N' end as isPrimary  ,scol.scale  ,col.collation "_s +
                (masks ? u" ,maskcol.masking_function "_s : QString()) + propertyColumns(server) +
                u" from INFORMATION_SCHEMA.COLUMNS cols"_s + syscolumnsJoin() +
                u" left outer join sys.extended_properties prop on prop.name = N'MS_Description' and prop.major_id "
                u"= col.id and prop.minor_id = col.colid"_s +
                primaryKeyJoin() +
                (masks ? u" left outer join sys.masked_columns maskcol on col.id = maskcol.object_id and col.colid "
                         u"= maskcol.column_id "_s
                       : QString()) +
                propertyJoins(server) + tail};
}

// ntype is a sort key: primary key 0, foreign key 1, unique 2, check 3, anything else 4. The
// disabled flag has no column name, so it can only be read by its position, and both forms must
// keep the order schema, name, type, disabled flag, ntype.
CatalogQuery tableConstraintQuery(const ServerKind& server)
{
    if (server.azure) {
        return {u"table.qryConst1"_s,
                u"select schema_name(schema_id), name, type, objectproperty(object_id, 'CnstIsDisabled'), case type "
                u"when 'PK' then '0' when 'F'  then '1' when 'UQ' then '2' when 'C'  then '3' else '4' end as ntype "
                u"from sys.all_objects where parent_object_id = object_id("_s +
                    kTableObject + u") and type in ('PK', 'UQ', 'C', 'F') order by ntype, name"_s};
    }
    // Unlike the Azure form this one does not filter by type. sysconstraints also holds default
    // constraints, which fall into the else branch, get '4' and sort behind the others.
    return {u"table.qryConst1"_s,
            u"select "_s + VerStr(server, 9, u"schema_name(b.uid)"_s, u"user_name(b.uid)"_s) +
                u", b.name, b.xtype,     OBJECTPROPERTY(a.constid, 'CnstIsDisabled'), case xtype                    "
                u"                  when N'PK' then '0' when N'F'  then '1'   when N'UQ' then '2' when N'C'  then "
                u"'3'   else              '4'                       end as ntype                                    "
                u"from sysconstraints a                         inner join sysobjects b                       on "
                u"a.constid = b.id                           where b.parent_obj  = object_id("_s +
                kTableObject + u") order by ntype, b.name"_s};
}

// The indexes behind primary and unique keys are returned as well; telling them apart is left to
// the caller. Names starting with _WA_Sys are statistics the server created by itself and are no
// indexes.
CatalogQuery tableIndexQuery(const ServerKind& server)
{
    if (server.azure) {
        // A table without a clustered index has a row with a null name in sys.indexes. The "not
        // like" test is unknown for null, so it drops that row too.
        return {u"table.qryConst2"_s,
                u"select schema_name(b.schema_id), a.name, indexproperty(a.object_id, a.name, N'IsUnique') as "
                u"IsUnique, indexproperty(a.object_id, a.name, N'IsDisabled') as IsDisabled from sys.indexes a "
                u"inner join sys.objects b on a.object_id = b.object_id where a.object_id = object_id("_s +
                    kTableObject + u") and a.name not like N'_WA_Sys%' order by IsUnique, b.name"_s};
    }
    // The disabled flag is an unnamed fourth column here, so the order schema, name, unique,
    // disabled has to stay equal to that of the Azure form.
    return {u"table.qryConst2"_s,
            u"select "_s + VerStr(server, 9, u"schema_name(b.uid)"_s, u"user_name(b.uid)"_s) +
                u", a.name, indexproperty(a.id, a.name, N'IsUnique') as IsUnique, indexproperty(a.id, a.name, "
                u"N'IsDisabled')                                 from sysindexes as a inner join sysobjects as b on "
                u"b.id = a.id               where a.id = object_id("_s +
                kTableObject +
                u")                          and a.name not like N'_WA_Sys%'                                    "
                u"      order by IsUnique DESC, b.name"_s};
}

// After the schema and the name come six unnamed flags, which a reader can tell apart only by
// position: disabled, insert, update, delete, instead of, after. A trigger on several events has
// several of them set.
CatalogQuery tableTriggerQuery(const ServerKind& server)
{
    return {u"table.qryConst3"_s,
            u"select "_s + VerStr(server, 9, u"schema_name(uid)"_s, u"user_name(uid)"_s) +
                u", name,                    OBJECTPROPERTY(id, 'ExecIsTriggerDisabled'),  OBJECTPROPERTY(id, "
                u"'ExecIsInsertTrigger'),    OBJECTPROPERTY(id, 'ExecIsUpdateTrigger'),    OBJECTPROPERTY(id, "
                u"'ExecIsDeleteTrigger'),    OBJECTPROPERTY(id, 'ExecIsInsteadOfTrigger'), OBJECTPROPERTY(id, "
                u"'ExecIsAfterTrigger')      from sysobjects                                 where parent_obj = "
                u"object_id("_s +
                kTableObject + u") and xtype = 'TR' "_s};
}

// Takes no server argument, so the caller has to check the version: temporal_type and
// history_table_id exist in sys.tables from version 13 on.
CatalogQuery tableTemporalQuery()
{
    // An ordinary table still returns one row, with temporal_type 0 and nulls for the history
    // table and the period columns. The WHERE clause tests tbl, so an id that sys.tables does not
    // know returns no row in spite of the outer joins.
    return {u"table.qryTemporal"_s,
            u"SELECT tbl.temporal_type AS temporal_type, schema_name(historyobj.uid)AS schema_name, historyTable.name "
            u"AS history_table_Name, startcol.name AS start_time, startcol.generated_always_type_desc AS "
            u"start_time_desc, startcol.is_hidden AS start_time_hidden, endcol.name AS end_time, "
            u"endcol.generated_always_type_desc AS end_time_desc, endcol.is_hidden AS end_time_hidden FROM "
            u"dbo.sysobjects AS obj LEFT OUTER JOIN sys.tables as tbl ON tbl.object_id = obj.id LEFT OUTER JOIN "
            u"sys.tables as historyTable ON historyTable.object_id = tbl.history_table_id LEFT OUTER JOIN "
            u"dbo.sysobjects as historyobj ON historyobj.id = tbl.history_table_id LEFT OUTER JOIN sys.all_columns "
            u"as startcol ON tbl.object_id = startcol.object_id AND startcol.generated_always_type = '1' LEFT OUTER "
            u"JOIN sys.all_columns as endcol ON tbl.object_id = endcol.object_id AND endcol.generated_always_type = "
            u"'2' WHERE tbl.object_id = :id"_s};
}

// The procedure takes plain names as arguments, so both are bound as they are. Quoting them first
// would make it look for a table whose name contains the brackets.
CatalogQuery tablePrimaryKeyQuery()
{
    return {u"table.sp_pkeys"_s, u"EXEC sp_pkeys  @table_owner = :OWNER, @table_name = :NAME"_s};
}

// Both names are compared with catalog data and must be bound unquoted. The ordering keeps the
// key's own column order, so a key on (b, a) does not turn into (a, b).
CatalogQuery keyColumnsQuery()
{
    return {u"table.keyColumns"_s,
            u"select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where CONSTRAINT_NAME = :CONSTNAME and "
            u"CONSTRAINT_SCHEMA = :SCHEMA  order by ORDINAL_POSITION"_s};
}

// Returns one row per column pair: own column, referenced schema, referenced table, referenced
// column. A key (a, b) to dbo.T (x, y) gives a, dbo, T, x and then b, dbo, T, y. Three of the four
// are called "name", so they are read by position.
CatalogQuery foreignKeyColumnsQuery(const ServerKind& server)
{
    // :SCHEMA is the schema of the constraint itself, not of the table it refers to.
    const QString key = objectExpr(u":SCHEMA"_s, u":CONSTNAME"_s);
    if (server.azure || server.version >= 9) {
        return {u"table.foreignKey"_s,
                u"select pc.name, schema_name(ro.schema_id), ro.name, rc.name from sys.foreign_key_columns fkc "
                u"inner join sys.columns pc on pc.object_id = fkc.parent_object_id and pc.column_id = "
                u"fkc.parent_column_id inner join sys.objects ro on ro.object_id = fkc.referenced_object_id inner join "
                u"sys.columns rc on rc.object_id = fkc.referenced_object_id and rc.column_id = fkc.referenced_column_id "
                u"where fkc.constraint_object_id = "_s +
                    key + u" order by fkc.constraint_column_id"_s};
    }
    // The same four values in the same order from the older catalog; keyno takes the part of
    // constraint_column_id in keeping the pairs in key order.
    return {u"table.foreignKey"_s,
            u"select pc.name, user_name(ro.uid), ro.name, rc.name from sysforeignkeys fk inner join syscolumns pc on "
            u"pc.id = fk.fkeyid and pc.colid = fk.fkey inner join sysobjects ro on ro.id = fk.rkeyid inner join "
            u"syscolumns rc on rc.id = fk.rkeyid and rc.colid = fk.rkey where fk.constid = "_s +
                key + u" order by fk.keyno"_s};
}

CatalogQuery checkClauseQuery()
{
    return {u"table.checkClause"_s,
            u"select CHECK_CLAUSE from INFORMATION_SCHEMA.CHECK_CONSTRAINTS where CONSTRAINT_NAME = :CONSTNAME and "
            u"CONSTRAINT_SCHEMA = :SCHEMA"_s};
}

// The forms name the index parameter differently: :INDEX_NAME below version 9, :IDXNAME from 9 on.
// The caller has to bind the one that fits the server, besides :OWNER and :TABLENAME.
CatalogQuery indexColumnsQuery(const ServerKind& server, bool included)
{
    const QString table = u"object_id("_s + kTableObject + u')';
    // The included flag is not looked at here, as these servers have no included columns.
    if (server.version < 9) {
        return {u"table.indexColumns"_s,
                u"select b.name from dbo.sysindexes a, dbo.syscolumns b, dbo.sysindexkeys c where a.id    = b.id  and "
                u"b.id    = c.id  and a.indid = c.indid  and b.colid = c.colid  and b.id    = "_s +
                    table + u"  and a.name  = :INDEX_NAME order by c.keyno"_s};
    }
    // Key columns are sorted by key_ordinal. It is 0 for an included column and could not order
    // those, so they go by index_column_id. For an index on (b, a) that includes c, one call
    // returns b, a and the other c.
    return {included ? u"table.includedColumns"_s : u"table.indexColumns"_s,
            u" select b.name from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id "
            u"   and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    "
            u"and a.is_included_column = "_s +
                (included ? u"1"_s : u"0"_s) + u"    and a.object_id = "_s + table +
                u"    and c.name      = :IDXNAME"_s +
                (included ? u" order by a.index_column_id"_s : u" order by a.key_ordinal"_s)};
}
