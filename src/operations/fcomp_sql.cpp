/*
 * Builds the T-SQL text that lists one side's objects in four columns: type letters, name, schema
 * and parent. compareObjectsSql chooses the object kinds and joins their selects with union all,
 * while PartWriter words each select for the side's server. The writer appends fragments to a
 * shared line list, and many of them begin with "and", so the order of the calls decides which
 * clause they extend. All selects must keep the same four columns, or the union fails.
 */
#include "operations/fcomp_sql.h"

#include "core/qvsub_text.h"
#include "core/qvsub_text_raw.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString AllSchemasText()
{
    return u"(全て)"_s;
}

namespace {

// Decides which catalog views a side is read from. Azure wins whatever the version number is;
// otherwise 9 and up is V9 and anything lower V8.
enum class Form { Azure, V9, V8 };

// What the fragments of one side insert: D double-quoted, B bracketed, s a literal.
struct Names {
    QString use;
    QString d;
    QString b;
    // Already carries its quotes; the fragments put the N in front, so dbo ends up as N'dbo'.
    QString s;
};

// Writes one select per call of write() into the caller's list. It keeps references to the input
// and the list, so both must outlive it.
class PartWriter {
public:
    PartWriter(const CompareQueryInput& in, QStringList& lines)
        : m_in(in), m_lines(lines),
          m_form(in.server.azure ? Form::Azure : in.server.version >= 9 ? Form::V9 : Form::V8)
    {
        const BracketRule rule{in.useLowerName, false};
        m_names = {Use(in.database, rule), QuoteIdentifier(in.database, rule), BracketIdentifier(in.database, rule),
                   QuoteSQLString(in.schema)};
        // False when the schema box stands for all schemas; the schema conditions are then left
        // out altogether.
        m_schemaGiven = in.schema != AllSchemasText();
        // Stays off for Azure, where the index and view selects test showSysObj themselves.
        m_sysFilter = !in.server.azure && !in.showSysObj;
    }

    void write(CompPart part)
    {
        switch (part) {
        case CompPart::Table: tables(); break;
        case CompPart::Index: indexes(); break;
        case CompPart::View: views(); break;
        // The remaining kinds share one select and differ in their type letters.
        default: modules(part); break;
        }
    }

private:
    void add(const QString& line) { m_lines << line; }

    // Starts with "and" and names the alias a, so it must follow an open where of a select whose
    // object table is called a. Azure never gets past the first test, which leaves the last branch
    // to V8.
    void sysFilter()
    {
        if (!m_sysFilter)
            return;
        // is_ms_shipped alone is not enough: helper objects such as sysdiagrams are marked by the
        // extended property instead.
        if (m_form == Form::V9)
            add(u" and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id "
                u"from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = "
                u"N'microsoft_database_tools_support') is null) "_s);
        else
            add(u" and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', "
                u"N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and "
                u"objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and "
                u"objectproperty(a.id, N'IsSystemTable') = 1)) "_s);
    }

    // Extends an open where, as sysFilter does. V8 has no schemas apart from owners, so the name
    // is looked up as a user there; Azure shares the schema_id branch with V9.
    void schemaFilter()
    {
        if (!m_schemaGiven)
            return;
        if (m_form == Form::V8)
            add(u" and a.uid = user_id(N"_s + m_names.s + u')');
        else
            add(u"and a.schema_id =schema_id(N"_s + m_names.s + u')');
    }

    void tables()
    {
        const Names& n = m_names;
        if (m_form == Form::Azure) {
            // The null fills the parent column, which only the index select has a value for. The
            // n.use prefix is possible because tables come first in the order, so this select
            // never follows a union all.
            add(n.use + u"select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  "_s + n.d
                + u".sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id "
                  u"in (select object_id from "_s
                + n.b + u".sys.tables))"_s);
            schemaFilter();
            return;
        }
        // The left join keeps tables that have no description, and minor_id = 0 means the table
        // itself rather than one of its columns.
        if (m_form == Form::V9)
            add(n.use + u"select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  "_s + n.d
                + u".sys.objects as a   left outer join "_s + n.d
                + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and "
                  u"b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in "
                  u"(select object_id from "_s
                + n.b + u".sys.tables))"_s);
        else
            add(n.use + u"select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  "_s + n.d
                + u".dbo.sysobjects as a   left outer join "_s + n.d
                + u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  "
                  u"a.xtype in (N'S',N'U') "_s);
        sysFilter();
        schemaFilter();
    }

    // The system and schema conditions are written out here instead of calling sysFilter and
    // schemaFilter, since they concern the owning object b and not the index a.
    void indexes()
    {
        const Names& n = m_names;
        if (m_form == Form::Azure) {
            // index_id 0 is the entry of a heap, a table without a clustered index, and is left
            // out.
            add(u"select N'IX', a.name, user_name(b.uid), object_name(a.object_id)   from sys.indexes as a inner join "
                u"sysobjects as b on b.id = a.object_id and a.index_id > 0"_s);
            // No where has been opened yet, so this line extends the join's on clause; with an
            // inner join that filters just the same.
            if (!m_in.showSysObj)
                add(u" and b.xtype not in (N'S') and b.name <> N'dtproperties' "_s);
            add(u" where a.name not like N'_WA_Sys%' "_s);
            if (m_schemaGiven)
                add(u"and b.uid = schema_id(N"_s + n.s + u')');
            return;
        }
        // uid holds a schema id from version 9 on and an owner's user id before, hence the two
        // name functions here and the two lookups in the schema condition below.
        add(u"select N'IX', a.name, "_s + (m_form == Form::V9 ? u"schema_name(b.uid)"_s : u"user_name(b.uid)"_s)
            + u", object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and "
              u"a.indid > 0"_s);
        if (!m_in.showSysObj)
            add(u" and b.xtype <> N'S' and b.name <> N'dtproperties' "_s);
        // Names starting with _WA_Sys belong to statistics the server creates by itself, which
        // sysindexes lists among the indexes.
        add(u" where a.name not like N'_WA_Sys%' "_s);
        if (m_schemaGiven)
            add(m_form == Form::V9 ? u"and b.uid =schema_id(N"_s + n.s + u')'
                                   : u" and b.uid = user_id(N"_s + n.s + u')');
    }

    void views()
    {
        const Names& n = m_names;
        if (m_form == Form::Azure) {
            const QString schemaLine = u"and a.schema_id = schema_id(N"_s + n.s + u')';
            add(u"select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  "
                u"a.type in (N'S',N'V') "_s);
            if (m_schemaGiven)
                add(schemaLine);
            // sys.all_views contains the user's views as well, so a plain union is used to keep a
            // view from being listed twice.
            if (m_in.showSysObj)
                add(u" union select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from "
                    u"sys.all_views as a where  a.type in (N'V') "_s);
            else
                add(u"and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s + n.d
                    + u".sys.tables))"_s);
            // With showSysObj this restricts the second select, which has a where of its own.
            // Without it the condition repeats on the same where and changes nothing.
            if (m_schemaGiven)
                add(schemaLine);
            return;
        }
        if (m_form == Form::V8) {
            add(u"select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  "_s + n.d
                + u".dbo.sysobjects as a   left outer join "_s + n.d
                + u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  "
                  u"a.xtype in (N'V') "_s);
            sysFilter();
            schemaFilter();
            return;
        }
        add(u"select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from "_s + n.d
            + u".sys.objects as a   left outer join "_s + n.d
            + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and "
              u"b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select "
              u"object_id from "_s
            + n.b + u".sys.tables))"_s);
        sysFilter();
        schemaFilter();
        // sysFilter has added nothing in this case, so the first select is unfiltered too. The
        // union drops the views that both selects return.
        if (m_in.showSysObj) {
            add(u" union "_s);
            add(u"select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from "_s + n.d
                + u".sys.all_views as a left outer join "_s + n.b
                + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and "
                  u"b.minor_id = 0 "_s);
            // This select has no where so far, so the condition must open one; schemaFilter would
            // add an "and" and extend the join instead.
            if (m_schemaGiven)
                add(u"where a.schema_id =schema_id(N"_s + n.s + u')');
        }
    }

    // Gives the bracketed list that follows "in". Sequence takes the default branch; tables,
    // indexes and views never get here. On a server that lacks a kind the letters simply match no
    // row.
    static QString typeLetters(CompPart part)
    {
        switch (part) {
        case CompPart::Proc: return u"(N'P',N'RF',N'X')"_s;
        case CompPart::Func: return u"(N'FN',N'IF',N'TF')"_s;
        case CompPart::Trigger: return u"(N'TR')"_s;
        case CompPart::Synonym: return u"(N'SN')"_s;
        default: return u"(N'SO')"_s;
        }
    }

    void modules(CompPart part)
    {
        const Names& n = m_names;
        const QString letters = typeLetters(part);
        if (m_form == Form::Azure) {
            add(u"select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from "_s + n.b
                + u".sys.objects as a left outer join "_s + n.b
                + u".sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not "
                  u"in(N'S',N'U') or a.object_id in (select object_id from "_s
                + n.b + u".sys.tables)) where a.type in "_s + letters);
            // Side 1's sequences have always been filtered without the N prefix; kept, as the
            // schema name's letters compare the same either way on Azure's collations.
            if (m_schemaGiven)
                add(part == CompPart::Sequence && m_in.side == 1 ? u"and a.schema_id =schema_id("_s + n.s + u')'
                                                                  : u"and a.schema_id =schema_id(N"_s + n.s + u')');
            return;
        }
        if (m_form == Form::V9) {
            // The conditions on b and on sys.tables belong to the on clause of a left join, so
            // they remove no object; the where added next picks the kind.
            add(u"select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from "_s + n.b
                + u".sys.objects as a left outer join "_s + n.b
                + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and "
                  u"b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s
                + n.b + u".sys.tables)) "_s);
            add(u" where a.type in "_s + letters);
        } else {
            add(u"select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from "_s + n.b
                + u".dbo.sysobjects as a left outer join "_s + n.b
                + u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 "_s);
            add(u" where a.xtype in "_s + letters);
        }
        // Both filters need the where that either branch has just opened.
        sysFilter();
        schemaFilter();
    }

    const CompareQueryInput& m_in;
    QStringList& m_lines;
    Form m_form;
    Names m_names;
    bool m_schemaGiven = false;
    bool m_sysFilter = false;
};

} // namespace

QStringList compareObjectsSql(const CompareQueryInput& in)
{
    constexpr CompPart kOrder[] = {CompPart::Table,   CompPart::Index,   CompPart::View,    CompPart::Proc,
                                   CompPart::Func,    CompPart::Trigger, CompPart::Synonym, CompPart::Sequence};
    // With no type button down every kind is listed, not none.
    const bool anyDown = std::ranges::any_of(in.parts, [](bool down) { return down; });
    QStringList lines;
    lines << Use(in.database, BracketRule{in.useLowerName, false});
    // The writer appends to this same list, so its fragments and the union all lines below
    // interleave in call order.
    PartWriter writer(in, lines);
    bool first = true;
    for (CompPart part : kOrder) {
        // With just View and Proc down the list becomes the Use line, the view select, union all,
        // the procedure select and the ORDER BY.
        if (anyDown && !in.parts[size_t(part)])
            continue;
        if (!first)
            lines << u"union all"_s;
        first = false;
        writer.write(part);
    }
    // Sorts the whole union by type, name and schema; positions are used because the first
    // column's name differs between the selects. pairObjects relies on this order when it chooses
    // among equal keys.
    lines << u"ORDER BY 1, 2, 3"_s;
    return lines;
}

QString compareObjectsText(const CompareQueryInput& in)
{
    QString text;
    // The line break also separates the fragments: some start with "and" without a leading space
    // and would otherwise run into the text before them.
    for (const QString& line : compareObjectsSql(in))
        text += line + u"\r\n"_s;
    return text;
}
