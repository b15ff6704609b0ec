/*
 * Builds the Transact-SQL text behind a filterable list of SQL Server objects, together with the
 * decisions around it; nothing here talks to a server. A tree node becomes a kind and a database
 * through ObjectListTargetFor, the kind picks a column layout and a branch, and
 * ObjectListStatement turns branch and request into one batch. Layout and branch are chosen by
 * separate functions, so their tests on kind and detail have to change together. Before version 9
 * a fragmentation listing joins #temp_idx, which must be created and filled on the same connection
 * first. The remaining functions word failures, shape search text and build rename statements.
 */
#include "shell/fobject_list_sql.h"

#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Joining a statement's parts with a line break also separates their tokens, so a list entry may
// end in a bare name. Parts glued with + get no such help and need their own space, unless a
// closing quote or parenthesis already ends the token.
const QString kCrLf = u"\r\n"_s;

// The first four columns are common to every layout and take the numbers 0 to 3 after the layout
// name, so TABLE gives TABLE0 to TABLE3. Columns appended by ObjectListLayoutFor therefore start
// at 4.
QList<ObjectListColumn> leadingColumns(const QString& layout, int ownerWidth, int typeWidth)
{
    return {{u"オブジェクト名"_s, layout + u'0', 200},
            {u"データベース名"_s, layout + u'1', 120},
            {u"所有者"_s, layout + u'2', ownerWidth},
            {u"タイプ"_s, layout + u'3', typeWidth}};
}

// The symbols the statements are written in: the use line, a quoted literal, a bracketed
// name, the version switches and the shift of UTC dates for display.
class Pieces {
public:
    // Keeps a reference, not a copy, so the request has to outlive this object. The builders below
    // meet that by creating it as a local for the length of one call.
    explicit Pieces(const ObjectListRequest& r) : m_r(r) {}

    QString U() const { return Use(m_r.database); }
    QString qD() const { return QuoteSQLString(m_r.database); }
    QString qF() const { return QuoteSQLString(m_r.filter); }
    QString bD() const { return BracketName(m_r.database); }
    // The first text is for version 9 and later, where the sys catalog views exist; the second is
    // for older servers, which have only the dbo.sys tables. Both must yield the same number of
    // values in the same order.
    QString ge9(const QString& a, const QString& b) const { return VerStr(m_r.server, 9, a, b); }
    // The alternative is empty, so the clause simply disappears below version 13. A select value
    // and the joins it depends on have to be wrapped alike, or one would refer to an alias that
    // the other left out.
    QString ge13(const QString& a) const { return VerStr(m_r.server, 13, a, QString()); }
    static QString t(const QString& x) { return UtcToLocalExpr(x); }
    bool azure() const { return m_r.server.azure; }
    bool noSys() const { return !m_r.showSystem; }
    bool atLeast9() const { return m_r.server.version >= 9; }
    QString K() const { return ObjectKindFilter(m_r.kind, m_r.showSystem); }

private:
    const ObjectListRequest& m_r;
};

// Lists tables with their filegroup, comment and, from version 13, their temporal role. The Azure
// text puts fixed values in place of filegroup and comment and returns early, so the system-table
// filter at the end applies only to the other servers.
QString tableDetail(const ObjectListRequest& r)
{
    const Pieces p(r);
    if (p.azure()) {
        return p.U() + u"select distinct xtype, a.name, N"_s + p.qD() + u", schema_name(a.uid) owner, a.xtype, "_s
               + Pieces::t(u"crdate"_s) + u" , N'(NONE)', '' as comment"_s + u" from dbo.sysobjects as a"_s
               + u" left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2"_s
               + u" inner join sys.tables as e on e.object_id = a.id"_s + u" where a.name like N"_s + p.qF()
               + u" and a.xtype in ("_s + p.K() + u") "_s;
    }
    QStringList lines;
    // A table has one sys.indexes row with index_id below 2, its heap or its clustered index, so
    // that join adds no rows. The sysindexes join can match several rows per table, which distinct
    // folds together when the selected values agree. The name from sys.data_spaces is tried first
    // because it also covers partition schemes, for which filegroup_name gives null. For temporal
    // tables, temptbl is the table whose history this one holds, and histtbl is the history table
    // of this one.
    lines << p.U() + u"select distinct a.xtype, a.name, N"_s + p.qD() + u", "_s
                 + p.ge9(u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s) + u" owner, a.xtype, a.crdate, "_s
                 + p.ge9(u"case when d.name is not null then d.name when filegroup_name(f.groupid) is not null then filegroup_name(f.groupid) else N'(NONE)' end, "_s,
                         u"isnull(filegroup_name(f.groupid), N'(NONE)') , "_s)
                 + u" cast(b.value as nvarchar(4000)) as comment "_s
                 + p.ge13(u", case when e.temporal_type = 1 then N'履歴(' + temptbl.name + ')' when e.temporal_type = 2 then N'システムバージョン管理(' + histtbl.name + ')' else '' end "_s)
                 + u"from dbo.sysobjects as a "_s
                 + p.ge9(u"left outer join sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.id and b.minor_id = 0 left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 left outer join sys.data_spaces as d on d.data_space_id = c.data_space_id inner join sys.tables as e on e.object_id = a.id "_s,
                         u"left outer join dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 "_s)
                 + p.ge13(u"left outer join sys.tables as temptbl ON temptbl.history_table_id = e.object_id left outer join sys.tables as histtbl ON histtbl.object_id = e.history_table_id "_s)
                 + u"left outer join dbo.sysindexes as f on f.id = a.id "_s + u"where a.name like N"_s + p.qF()
                 + u" and a.xtype in ("_s + p.K() + u") "_s;
    // The statement already ends in its where clause, so this text can extend it with another and.
    // The subquery gives null for a table without the tools-support property, and those are the
    // tables kept.
    if (p.noSys()) {
        lines << p.ge9(u" and (select major_id from sys.extended_properties where major_id = a.id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null "_s,
                       u" and a.name <> N'dtproperties'"_s);
    }
    return lines.join(kCrLf);
}

// Assembles select and join first, then the system filter, then the fragmentation join, and the
// where clause last. The order is fixed: the system filter begins with and, so it extends the on
// condition of the join just before it.
QString indexDetail(const ObjectListRequest& r)
{
    const Pieces p(r);
    QStringList lines;
    if (p.azure()) {
        lines << p.U() + u"select N'IX', a.name, N"_s + p.qD()
                     + u", schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), N'(NONE)'"_s
                     + u"from sys.indexes as a "_s + u"inner join sys.objects as b on b.object_id = a.object_id"_s;
    } else {
        // Type, name and database open both version texts; a and b then grow in parallel and must
        // end with the same number of values, since only one of them is used.
        const QString head = u"select N'IX', a.name, N"_s + p.qD();
        QString a;
        QString b;
        if (r.fragment) {
            // The variable lives only as long as its batch, and the physical-stats join further
            // down uses it, so the whole statement has to be sent in one piece. Because db_id()
            // has no argument, it takes the database that the leading use line selected. The third
            // argument of round cuts instead of rounding: 37.89 percent becomes 0.3789 and then
            // 0.37.
            a = u"declare @dbid smallint "_s + kCrLf + u"set @dbid = (select db_id()) "_s + kCrLf + head
                + u", schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), "_s
                + u"case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, "_s
                + u"case when page_count is null then N'0' else round(cast(page_count as float) / 100, 2) end page_count, "_s;
            // Older servers report scan density, where 100 is ideal, so fragmentation is the
            // remainder: a density of 62.5 gives 37.5 / 100 = 0.375, cut to 0.37. The page count
            // comes from sysindexes itself, so 250 pages give 2.5.
            b = head + u", user_name(b.uid) owner, N'IX' xtype, object_name(a.id), "_s
                + u"case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, "_s
                + u"case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, "_s;
        } else {
            // Fixed texts stand in for fragmentation and page count, so the select list keeps its
            // length and the filegroup after them keeps its position.
            const QString denied = u"'(権限がありません)' frg_per, '0' page_count, "_s;
            a = head + u", schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), "_s + denied;
            b = head + u", user_name(b.uid) owner, N'IX' xtype, object_name(a.id), "_s + denied;
        }
        a += u"case when c.name is not null then c.name when filegroup_name(a.data_space_id) is not null then filegroup_name(a.data_space_id) else N'(NONE)' end "_s
             u"from sys.indexes as a "_s
             u"left outer join sys.data_spaces as c on c.data_space_id = a.data_space_id "_s
             u"inner join sys.objects as b on b.object_id = a.object_id "_s;
        // In sysindexes, indid 0 is a heap and 255 holds text or image data, so neither is an
        // index to list. Ending on the join condition lets the system filter follow directly.
        b += u"isnull(filegroup_name(a.groupid), N'(NONE)') "_s
             u"from dbo.sysindexes as a "_s
             u"inner join dbo.sysobjects as b on b.id = a.id "_s
             u" and a.indid > 0 and a.indid <> 255"_s;
        lines << p.U() + p.ge9(a, b);
    }
    // Has to come straight after the join to b. Placed after the fragmentation join, it would
    // become part of that outer join's condition and would no longer remove any rows.
    if (p.noSys()) {
        lines << p.ge9(u"and b.type not in (N'S', N'IT') "_s,
                       u"and b.xtype not in (N'S', N'IT') and b.name <> N'dtproperties' "_s);
    }
    // An outer join keeps indexes for which no measurement exists; their null values were turned
    // into 0 in the select list. The older form needs #temp_idx to be filled for this same
    // database.
    if (!p.azure() && r.fragment) {
        lines << (p.atLeast9()
                      ? u"left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on a.index_id = e.index_id and a.object_id = e.object_id"_s
                      : u"left outer join #temp_idx as c on a.id = c.objectid and a.indid = c.indexid"_s);
    }
    lines << u"where a.name like N"_s + p.qF();
    // Statistics that the server creates by itself appear in sysindexes under names starting with
    // _WA_Sys, and this keeps them out of the list. Heaps have a null name and already fail the
    // like test above.
    lines << u"and a.name not like N'_WA_Sys%' "_s;
    return lines.join(kCrLf);
}

// The index list without detail: it shows creation date and comment where indexDetail shows the
// filegroup. Outside Azure it reads the dbo compatibility names on every version, so only
// expressions and the fragmentation source differ by version.
QString plainIndex(const ObjectListRequest& r)
{
    const Pieces p(r);
    QStringList lines;
    if (p.azure()) {
        lines << p.U() + u"select N'IX', a.name, N"_s + p.qD()
                     + u", schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), "_s
                     + Pieces::t(u"B.CREATE_DATE"_s) + u", N'' comment "_s + u"from sys.indexes as a "_s
                     + u"inner join sys.objects as b on b.object_id = a.object_id "_s + u"where a.name like N"_s
                     + p.qF() + u"and a.name not like N'_WA_Sys%' "_s;
        // Here the where clause is already written, so the filter extends it; in the other path
        // below, the same kind of filter extends a join condition.
        if (p.noSys())
            lines << u"and b.type not in (N'S', N'IT') "_s;
        return lines.join(kCrLf);
    }
    // The declaration is written whether or not fragmentation is wanted. The list ends in a comma
    // because one of the two following blocks always supplies the remaining values.
    lines << p.U() + u"declare @dbid smallint "_s + kCrLf + u"set @dbid = (select db_id()) "_s + kCrLf
                 + u"select N'IX' xtype , c.name, N"_s + p.qD() + u","_s
                 + p.ge9(u"schema_name(d.uid)"_s, u"user_name(d.uid)"_s)
                 + u" owner, N'IX' object_type, d.name table_name,"_s;
    if (r.fragment) {
        lines << p.ge9(u"case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, case when page_count is null then N'0' else round(page_count / 100, 2) end page_count, d.crdate, '' comment "_s,
                       u"case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, "_s
                       u"case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, "_s
                       u"d.crdate, ' ' comment "_s);
    } else {
        lines << p.ge9(u"'(権限がありません)' frg_per, '0' page_count, d.crdate, '' comment "_s,
                       u"'(権限がありません)' frg_per, '0' page_count, d.crdate, ' ' comment "_s);
    }
    lines << u" from "_s + p.bD() + u".dbo.sysindexes c "_s + u"inner join "_s + p.bD()
                 + u".dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255"_s;
    // As in indexDetail, this must stay between the inner join and the fragmentation join so that
    // it restricts the rows.
    if (p.noSys()) {
        lines << p.ge9(u"and d.type not in (N'S', N'IT') "_s,
                       u"and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' "_s);
    }
    if (r.fragment) {
        lines << (p.atLeast9()
                      ? u"left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on c.indid = e.index_id and d.id = e.object_id"_s
                      : u"left outer join tempdb.dbo.#temp_idx as e on d.id = e.objectid and c.indid = e.indexid"_s);
    }
    lines << u"where c.name like N"_s + p.qF();
    lines << u"and c.name not like N'_WA_Sys%' "_s;
    return lines.join(kCrLf);
}

// Reads only the database and the name filter from the request, so showSystem has no effect on
// synonyms.
QString synonym(const ObjectListRequest& r)
{
    const Pieces p(r);
    return p.U() + u"select N'SN', name, N"_s + p.qD() + u", schema_name(schema_id), N'SN' xtype, base_object_name "_s
           + u"  from sys.synonyms "_s + u"where name like N"_s + p.qF();
}

// The first and fifth values are PK for every row, whatever the constraint; the real type is the
// sixth value and the owning table the seventh. The kind letters of the request are not used.
QString constraint(const ObjectListRequest& r)
{
    const Pieces p(r);
    if (p.azure()) {
        return p.U() + u"select N'PK', object_name(a.object_id), N"_s + p.qD() + u", "_s
               + u"schema_name(a.schema_id) owner, N'PK' XTYPE, A.TYPE, object_name(a.parent_object_id)"_s
               + u"from sys.all_objects as a "_s + u"where a.type in(N'PK',N'UQ',N'F',N'C', 'D') and a.name like N"_s
               + p.qF() + u"order by type, name"_s;
    }
    QStringList lines;
    lines << p.U() + u"select N'PK', object_name(a.constid), N"_s + p.qD() + u", "_s
                 + p.ge9(u"schema_name(b.uid)"_s, u"user_name(b.uid)"_s)
                 + u" owner, N'PK' xtype, b.xtype, object_name(a.id) "_s + u"from dbo.sysconstraints as a"_s
                 + u" inner join dbo.sysobjects as b on b.id = a.constid"_s;
    // Joins the owning table a second time as c, so that only constraints on user tables remain.
    // It has to precede the where clause.
    if (p.noSys())
        lines << u" inner join sysobjects as c on c.id = a.id and c.xtype = N'U' and c.name <> N'dtproperties'"_s;
    lines << u"where b.name like N"_s + p.qF();
    return lines.join(kCrLf);
}

// The Azure table list without detail. It selects the same values as the Azure text in tableDetail
// but fixes the type to U, so showSystem does not change the result.
QString azureTable(const ObjectListRequest& r)
{
    const Pieces p(r);
    return p.U() + u"select distinct xtype, a.name, N"_s + p.qD() + u", schema_name(a.uid) owner, a.xtype, "_s
           + Pieces::t(u"crdate"_s) + u", N'(NONE)', '' as comment"_s + u" from dbo.sysobjects as a"_s
           + u" left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2"_s
           + u" inner join sys.tables as e on e.object_id = a.id"_s + u" where a.name like N"_s + p.qF()
           + u" and a.xtype in ('U') "_s;
}

// Serves the kinds without a statement of their own and the % kind, which means everything. One
// select over the object catalog comes first, and indexes and system views are added by union, so
// each part must return the same eight values in the same order. The eighth is null except for
// index rows, where it holds the table name.
QString general(const ObjectListRequest& r)
{
    const Pieces p(r);
    const QString bD = p.bD();
    QStringList lines;
    if (p.azure()) {
        // Written with N like every other branch: without it names outside the server's code
        // page never match.
        lines << p.U() + u"select a.type, a.name, N"_s + p.qD() + u", schema_name(a.schema_id) owner, a.type, "_s
                     + Pieces::t(u"a.create_date"_s) + u", '' as comment "_s + u" , cast(null as varchar) "_s
                     + u"from "_s + bD + u".sys.objects as a "_s + u"where a.name like N"_s + p.qF()
                     + u"and (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s + bD
                     + u".sys.tables)) "_s;
    } else {
        // Rows of type S or U pass only if sys.tables lists them, while every other type passes
        // this test untouched.
        const QString a = u"select a.type, a.name, N"_s + p.qD()
                          + u", schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment "_s
                          + u" , cast(null as varchar) "_s + u"from "_s + bD + u".sys.objects as a "_s
                          + u"left outer join "_s + bD
                          + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "_s
                          + u"where a.name like N"_s + p.qF()
                          + u"and (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s + bD
                          + u".sys.tables)) "_s;
        const QString b = u"select a.xtype, a.name, N"_s + p.qD()
                          + u", user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment "_s
                          + u" , cast(null as varchar) "_s + u"from "_s + bD + u".dbo.sysobjects as a "_s
                          + u"left outer join "_s + bD
                          + u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 "_s
                          + u"where a.name like N"_s + p.qF();
        lines << p.U() + p.ge9(a, b);
    }
    const QString k = p.K();
    // An unknown kind or % yields no letters. Writing the condition anyway would produce an empty
    // in list, which is a syntax error.
    if (!k.isEmpty())
        lines << p.ge9(u" and a.type in ("_s + k + u')', u" and a.xtype in ("_s + k + u')');
    // These conditions belong to the first select, so they must be added before any union begins.
    // Each union part below carries its own filters.
    if (p.noSys()) {
        if (p.azure()) {
            lines << u"and a.type <> N'S' and a.name <> N'dtproperties'"_s;
        } else {
            lines << p.ge9(u" and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) "_s,
                           u" and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) "_s);
        }
    }
    const bool every = r.kind == u"%"_s;
    // Indexes have no row of their own in the object catalog, so listing everything needs this
    // second select over the index catalog.
    if (every) {
        if (p.azure()) {
            lines << u" union select N'IX' xtype, c.name, N"_s + p.qD()
                         + u", schema_name(d.uid) owner, N'IX' object_type, "_s + Pieces::t(u"d.crdate"_s)
                         + u", '' comment "_s + u" ,object_name(object_id )"_s + u"from sys.indexes c "_s
                         + u"inner join sys.sysobjects d on c.object_id = d.id"_s;
        } else {
            lines << u" union select N'IX' xtype , c.name, N"_s + p.qD() + u","_s
                         + p.ge9(u"schema_name(d.uid)"_s, u"user_name(d.uid)"_s)
                         + u" owner, N'IX' object_type, d.crdate, '' comment "_s + u" ,object_name(c.id) "_s
                         + u" from "_s + bD + u".dbo.sysindexes c "_s + u"inner join "_s + bD
                         + u".dbo.sysobjects d on d.id = c.id and c.indid > 0 "_s;
        }
        // Extends the on condition of the inner join just written, so the where clause has to
        // follow it.
        if (p.noSys())
            lines << u" and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' "_s;
        lines << u"where c.name like N"_s + p.qF();
        lines << u"  and c.name not like N'_WA_Sys%' "_s;
        lines << (p.azure() ? u"  and c.index_id > 0 and c.index_id <> 255 "_s
                            : u"  and c.indid > 0 and c.indid <> 255 "_s);
    }
    // sys.all_views also returns the views supplied by the system, which sys.objects leaves out,
    // so it is needed only when system objects are shown. User views come from both parts, and
    // union, unlike union all, drops the identical rows.
    if ((every || r.kind == u"VIEW"_s) && p.atLeast9() && r.showSystem) {
        if (p.azure()) {
            lines << u" union select a.type, a.name, N"_s + p.qD() + u", schema_name(a.schema_id) owner, a.type, "_s
                         + Pieces::t(u"a.create_date"_s) + u", '' as comment , cast(null as varchar)"_s + u"from "_s
                         + bD + u".sys.all_views as a "_s + u"where a.name like N"_s + p.qF();
        } else {
            lines << u" union select a.type, a.name, N"_s + p.qD()
                         + u", schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment , cast(null as varchar)"_s
                         + u"from "_s + bD + u".sys.all_views as a "_s + u"left outer join "_s + bD
                         + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "_s
                         + u"where a.name like N"_s + p.qF();
        }
    }
    return lines.join(kCrLf);
}

} // namespace

// Chooses titles, identifiers and widths for a kind. Kinds are compared exactly, including case,
// and whatever matches no test gets the SOURCE layout, including TABLE and SYNONYM without detail.
ObjectListLayout ObjectListLayoutFor(const QString& kind, bool detail, const ServerKind& server, bool fragmentShown)
{
    ObjectListLayout layout;
    const bool azure = server.azure;
    if (kind == u"TABLE"_s && detail) {
        layout.name = u"TABLE"_s;
        layout.columns = leadingColumns(layout.name, 120, 100);
        // The number follows the select list of tableDetail, counted from zero and less one for
        // the leading type value: TABLE5 is the filegroup, which is value 6 there.
        layout.columns << ObjectListColumn{u"作成日時"_s, u"TABLE4"_s, 150};
        if (!azure) {
            layout.columns << ObjectListColumn{u"ファイルグループ名"_s, u"TABLE5"_s, 160}
                           << ObjectListColumn{u"コメント"_s, u"TABLE6"_s, 140};
            // Must use the same limit as the ge13 parts of tableDetail, because the temporal value
            // is selected only from version 13 on.
            if (server.version >= 13)
                layout.columns << ObjectListColumn{u"テンポラル"_s, u"TABLE7"_s, 200};
        }
    } else if (kind == u"INDEX"_s && detail) {
        layout.name = u"INDEX"_s;
        layout.indexes = true;
        layout.columns = leadingColumns(layout.name, 120, 100);
        layout.columns << ObjectListColumn{u"テーブル名"_s, u"INDEX4"_s, 160};
        // When fragmentation is hidden, numbers 5 and 6 are skipped and the filegroup stays
        // INDEX7. The statement still selects both values as fixed texts, so a reader cannot match
        // values to columns by counting the visible ones.
        if (!azure && fragmentShown) {
            layout.columns << ObjectListColumn{u"断片化割合"_s, u"INDEX5"_s, 100}
                           << ObjectListColumn{u"ページ数"_s, u"INDEX6"_s, 80};
        }
        if (!azure)
            layout.columns << ObjectListColumn{u"ファイルグループ名"_s, u"INDEX7"_s, 100};
    } else if (kind == u"INDEX"_s) {
        // The underscore belongs to the layout name, giving INDEX2_0 and so on, so both index
        // layouts have identifiers of their own.
        layout.name = u"INDEX2_"_s;
        layout.indexes = true;
        layout.columns = leadingColumns(layout.name, 120, 100);
        layout.columns << ObjectListColumn{u"テーブル名"_s, u"INDEX2_4"_s, 160};
        if (azure) {
            layout.columns << ObjectListColumn{u"作成日時"_s, u"INDEX2_6"_s, 160};
        } else {
            if (fragmentShown) {
                layout.columns << ObjectListColumn{u"断片化割合"_s, u"INDEX2_5"_s, 100}
                               << ObjectListColumn{u"ページ数"_s, u"INDEX2_6"_s, 80};
            }
            layout.columns << ObjectListColumn{u"作成日時"_s, u"INDEX2_7"_s, 160}
                           << ObjectListColumn{u"コメント"_s, u"INDEX2_8"_s, 200};
        }
    } else if (kind == u"SYNONYM"_s && detail) {
        layout.name = u"SYNONYM"_s;
        layout.columns = leadingColumns(layout.name, 120, 100);
        layout.columns << ObjectListColumn{u"親オブジェクト名"_s, u"SYNONYM4"_s, 300};
    } else if (kind == u"CONSTRAINT"_s) {
        layout.name = u"CONSTRAINT"_s;
        layout.columns = leadingColumns(layout.name, 120, 100);
        layout.columns << ObjectListColumn{u"制約タイプ"_s, u"CONSTRAINT4"_s, 90}
                       << ObjectListColumn{u"テーブル名"_s, u"CONSTRAINT5"_s, 140};
    } else {
        layout.name = u"SOURCE"_s;
        layout.columns = leadingColumns(layout.name, 100, 140);
        layout.columns << ObjectListColumn{u"作成日時"_s, u"SOURCE4"_s, 160};
        if (!azure)
            layout.columns << ObjectListColumn{u"コメント"_s, u"SOURCE5"_s, 200};
    }
    return layout;
}

// Mirrors the tests in ObjectListLayoutFor. CONSTRAINT ignores detail in both, while a plain
// SYNONYM falls through to the general statement, which finds synonyms by their type letters.
ObjectListBranch ObjectListBranchFor(const QString& kind, bool detail, const ServerKind& server)
{
    if (kind == u"TABLE"_s)
        return detail ? ObjectListBranch::TableDetail
                      : (server.azure ? ObjectListBranch::AzureTable : ObjectListBranch::General);
    if (kind == u"INDEX"_s)
        return detail ? ObjectListBranch::IndexDetail : ObjectListBranch::PlainIndex;
    if (kind == u"SYNONYM"_s && detail)
        return ObjectListBranch::Synonym;
    if (kind == u"CONSTRAINT"_s)
        return ObjectListBranch::Constraint;
    return ObjectListBranch::General;
}

// Returns a ready list for the inside of an in condition, quotes and commas included. Only TABLE
// depends on showSystem. An unlisted kind, % among them, gives an empty string, which the caller
// has to test before writing the condition.
QString ObjectKindFilter(const QString& kind, bool showSystem)
{
    if (kind == u"TABLE"_s)
        return showSystem ? u"N'S',N'U'"_s : u"N'U'"_s;
    static const struct {
        const char16_t* kind;
        const char16_t* letters;
    } kinds[] = {
        {u"INDEX", u"N'IX'"},
        {u"VIEW", u"N'V'"},
        {u"CONSTRAINT", u"N'PK',N'F',N'C',N'D', N'UQ'"},
        {u"PROCEDURE", u"N'P',N'RF',N'X'"},
        {u"FUNCTION", u"N'FN',N'IF',N'TF'"},
        {u"TRIGGER", u"N'TR'"},
        {u"SEQUENCE", u"N'SO'"},
        {u"SYNONYM", u"N'SN'"},
    };
    for (const auto& k : kinds) {
        if (kind == QStringView(k.kind))
            return QString::fromUtf16(k.letters);
    }
    return {};
}

QString ObjectListStatement(ObjectListBranch branch, const ObjectListRequest& request)
{
    switch (branch) {
    case ObjectListBranch::TableDetail:
        return tableDetail(request);
    case ObjectListBranch::IndexDetail:
        return indexDetail(request);
    case ObjectListBranch::PlainIndex:
        return plainIndex(request);
    case ObjectListBranch::Synonym:
        return synonym(request);
    case ObjectListBranch::Constraint:
        return constraint(request);
    case ObjectListBranch::AzureTable:
        return azureTable(request);
    // Leaves the switch so that the general statement is also the function's final return, which
    // gives every path a value.
    case ObjectListBranch::General:
        break;
    }
    return general(request);
}

// While a showplan mode is on, the server returns plans instead of running statements. Each set
// showplan command must be alone in its batch, which is why they come back as separate entries to
// be sent one by one.
QStringList PlanModeOffSql(const ServerKind& server)
{
    QStringList sql{u"set showplan_text off"_s, u"set showplan_all off"_s};
    if (server.version < 9 && !server.azure)
        sql << u"set showplan_parsing off"_s;
    return sql;
}

// The two forms return different shapes: one value from version 9 on, three role memberships
// before it. Whoever reads the row has to distinguish them by the same version limit.
QString FragmentPermsSql(const ServerKind& server, const QString& database)
{
    return Use(database)
           + VerStr(server, 9,
                    u"select has_perms_by_name(N"_s + QuoteSQLString(database) + u", 'DATABASE', 'VIEW DATABASE STATE')"_s,
                    u"select is_srvrolemember('sysadmin'), is_member('db_owner'), is_member('db_ddladmin')"_s);
}

// Returns a row when this connection already has its #temp_idx and none otherwise. It leaves the
// connection in tempdb, so whatever runs next has to select its own database.
QString TempIdxExistsSql()
{
    return u"use[tempdb] select name from sysobjects where id = object_id('#temp_idx')"_s;
}

// TempIdxFillSql inserts without a column list, so these twenty columns are matched by position
// with the result of dbcc showcontig. Reordering or removing one would break the fill. The table
// is private to the connection that creates it.
QString TempIdxCreateSql(const QString& database)
{
    return Use(database)
           + u"create table #temp_idx(objectname varchar(8000), objectid int, indexname varchar(8000), indexid int, level int, "_s
             u"pages int, rows int, minimumrecordsize int, maximumrecordsize int, averagerecordsize int, forwardedrecords decimal(10, 3), "_s
             u"extents int, extentswitches int, averagefreebytes decimal(10, 3), averagepagedensity decimal(10, 3), scandensity decimal(10, 3), "_s
             u"bestcount int, actualcount int, logicalfragmentation decimal(10, 3), extentfragmentation decimal(10, 3))"_s;
}

// Filling only appends, so the table has to be emptied before it is filled again; otherwise rows
// of an earlier fill would match the join too.
QString TempIdxTruncateSql()
{
    return u"use[tempdb] truncate table #temp_idx"_s;
}

// The dbcc command measures the current database, which the use line sets. The rows carry object
// and index ids but no database, so the table can serve one database at a time and needs refilling
// for the next.
QString TempIdxFillSql(const QString& database)
{
    return Use(database) + u"insert into #temp_idx exec('dbcc showcontig with tableresults, all_indexes')"_s;
}

// Turns a tree node into a kind and a database, in that order, whichever of them forms the upper
// level. With kinds first, a node Sales under VIEW gives VIEW and Sales; with databases first, a
// node VIEW under Sales gives the same pair. No result means there is nothing to list: no node, a
// level switched off, or one deeper than 2.
std::optional<ObjectListTarget> ObjectListTargetFor(const std::optional<ObjectListNode>& node, bool kindsFirst,
                                                    int disp, const QString& connectionDatabase, bool showLevel0,
                                                    bool showLevel1)
{
    if (!node)
        return std::nullopt;
    const QString all = u"%"_s;
    // Used where the node names no database: a disp of 1 narrows the list to the connection's own
    // database, and other values leave it open as %.
    const QString chosenDatabase = disp == 1 ? connectionDatabase : all;
    switch (node->level) {
    case 0:
        if (!showLevel0)
            return std::nullopt;
        return ObjectListTarget{all, chosenDatabase};
    case 1:
        if (!showLevel1)
            return std::nullopt;
        return kindsFirst ? ObjectListTarget{node->caption, chosenDatabase} : ObjectListTarget{all, node->caption};
    case 2:
        return kindsFirst ? ObjectListTarget{node->parentCaption, node->caption}
                          : ObjectListTarget{node->caption, node->parentCaption};
    default:
        return std::nullopt;
    }
}

// Decides for one database name whether a target covers it. A named target matches that name
// alone, ignoring case. For %, a disp of 0 takes everything, 2 takes only configured names, and
// other values take nothing, since ObjectListTargetFor does not produce % as database when disp is
// 1.
bool ObjectListTakesDatabase(const QString& name, const QString& database, int disp, const QStringList& configured)
{
    if (database == u"%"_s) {
        if (disp == 0)
            return true;
        return disp == 2 && configured.contains(name, Qt::CaseInsensitive);
    }
    return name.compare(database, Qt::CaseInsensitive) == 0;
}

bool IsDatabaseRefusal(int nativeError)
{
    // 911 does not exist, 916 and 4060 not open to the login, 922 being recovered, 924
    // single-user, 927 being restored, 942 offline, 943 too new a version, 945 files not
    // accessible, 946 version cannot be opened, 950 cannot be upgraded, 952 in transition,
    // 976, 978 and 983 an availability-group replica that does not serve reads.
    static constexpr int kRefusals[] = {911, 916, 922, 924, 927, 942, 943, 945, 946, 950, 952, 976, 978, 983, 4060};
    return std::find(std::begin(kRefusals), std::end(kRefusals), nativeError) != std::end(kRefusals);
}

// Over all databases, one that cannot be opened is an expected gap and is left out of the report:
// error 916 for a named database is dropped, while 208 is kept. Failures without a database name,
// and all failures when a single database was asked for, are always told, in their original order.
QList<ObjectListReadFailure> ObjectListFailuresToTell(const QList<ObjectListReadFailure>& failures,
                                                     bool allDatabases)
{
    QList<ObjectListReadFailure> told;
    for (const ObjectListReadFailure& f : failures) {
        if (!(allDatabases && !f.database.isEmpty() && IsDatabaseRefusal(f.native)))
            told.append(f);
    }
    return told;
}

QString ObjectListFailureMessage(const QList<ObjectListReadFailure>& told)
{
    if (told.isEmpty())
        return QString();
    QStringList parts{u"オブジェクト一覧を取得できませんでした。"_s};
    // The two-argument form of arg replaces both markers in one pass, so a percent sign followed
    // by a digit in a database name or server message is not taken for a marker.
    for (const ObjectListReadFailure& f : told)
        parts << (f.database.isEmpty() ? f.message : u"データベース %1:\n%2"_s.arg(f.database, f.message));
    return parts.join(u'\n');
}

// With some rows listed, the count stays and a note about the partial result follows it; with
// none, the count is replaced altogether.
QString ObjectListFailureStatus(int listed, const QString& countText)
{
    return listed > 0 ? countText + u" 一部のデータベースの一覧を取得できませんでした。"_s
                      : u"オブジェクト一覧を取得できませんでした。"_s;
}

QString RenameFailureText(const QString& name, const QString& newName)
{
    return u"%1 の名前を %2 に変更できませんでした。"_s.arg(name, newName);
}

// Gives the pattern for the like conditions. With findAuto, ord becomes %ord%, but ord% is left
// alone because its writer has already placed a wildcard. Blank input becomes %, which matches
// every name.
QString ObjectListNamePattern(const QString& findText, bool findAuto)
{
    const QString text = findText.trimmed();
    if (text.isEmpty())
        return u"%"_s;
    if (findAuto && !text.contains(u'%'))
        return u'%' + text + u'%';
    return text;
}

// Moves a repeated search to the front instead of listing it twice. The comparison respects case,
// so Ord and ord remain separate entries. The list is taken by value, so the caller's own stays
// unchanged until it stores the result.
QStringList ObjectListFindHistory(QStringList history, const QString& text)
{
    history.removeAll(text);
    history.prepend(text);
    return history;
}

// A count above zero means the name also belongs to an object, as with the index behind a primary
// key or unique constraint, which shares the constraint's name. An ordinary index has no row in
// sysobjects.
QString IndexIsObjectSql(const QString& database, const QString& indexName)
{
    return Use(database) + u"select Count(*) cnt from sysobjects where name = N"_s + QuoteSQLString(indexName);
}

// Produces, for example, exec sp_rename N'[dbo].[T1]',N'T2',N'OBJECT'. The new name carries no
// brackets because sp_rename takes it literally and would make them part of the name. There is no
// use line, so the connection must already be in the right database.
QString RenameObjectSql(const QString& owner, const QString& name, const QString& newName)
{
    return u"exec sp_rename N"_s + QuoteSQLString(BracketName(owner) + u'.' + BracketName(name)) + u",N"_s
           + QuoteSQLString(newName) + u",N'OBJECT'"_s;
}

// An index name is unique only within its table, so the table is part of the path:
// [dbo].[T1].[IX1]. The new name is again the bare name, and the current database has to be set
// beforehand here too.
QString RenameIndexSql(const QString& owner, const QString& table, const QString& name, const QString& newName)
{
    return u"exec sp_rename N"_s
           + QuoteSQLString(BracketName(owner) + u'.' + BracketName(table) + u'.' + BracketName(name)) + u",N"_s
           + QuoteSQLString(newName) + u",N'INDEX'"_s;
}
