/*
 * Turns a loaded table into the values a report form asks for by key. The load reads constraints
 * only when the definition has body 2 items and wraps the dependency trees in texts that are
 * fetched on first use. A records object then lays named columns and constraint entries end to end
 * under one record numbering, and the sheet filler asks it for header and body values. Keys the
 * table does not answer itself fall through to helpers the view report uses too, and an unknown
 * key ends as nullopt. The records point into the source, which must outlive them unchanged.
 */
#include "datatools/tablereport_sql.h"

#include "objects/common/rstorage_sql.h"
#include "objects/tables/ftable_load.h"

using namespace Qt::StringLiterals;

// Empty lines are dropped and tabs become U+3000, so "A", CR LF, tab, "B", CR LF gives "A", LF,
// U+3000, "B" with no line end after the last node.
QString reportTreeText(const CrossNode& root)
{
    QString text;
    for (QString line : crossTreeText(root).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        line.replace(u'\t', QChar(0x3000));
        if (!text.isEmpty())
            text += u'\n';
        text += line;
    }
    return text;
}

// The member initializer has already made a cache of this object's own; copies made later share
// it, so a text read through one copy is there for the others.
CachedText::CachedText(std::function<QString()> read)
{
    m_cache->read = std::move(read);
}

QString CachedText::text() const
{
    // The optional tells a text that was read and is empty from one not read yet, so an empty
    // result is not fetched again. If the reader throws, nothing is stored and the next call tries
    // again.
    if (!m_cache->text)
        m_cache->text = m_cache->read ? m_cache->read() : QString();
    return *m_cache->text;
}

// The connection is captured by reference and must outlive the returned texts; the settings source
// and the names are copied. No query runs here: one lambda serves both directions, and the builder
// passed to it decides which tree is walked.
CrossTexts sessionCrossTexts(Connection& db, CrossSettingsSource settings, const QString& database,
                             const QString& schema, const QString& name, int objType)
{
    using Build = bool (*)(CrossCatalog&, const CrossSettings&, const QString&, const QString&, const QString&,
                           CrossNode&);
    const auto walk = [&db, settings, database, schema, name, objType](Build build) {
        return CachedText([&db, settings, database, schema, name, objType, build] {
            // The settings are asked for at this point, not when the holder was made, so a change
            // up to the first read still counts. Without a source the defaults apply.
            const CrossSettings s = settings ? settings() : CrossSettings{};
            ConnectionCrossCatalog catalog(db, s.server);
            CrossNode root;
            // The root is filled in by hand because the walk starts from it; its text,
            // schema.name, becomes the first line of the cell.
            root.text = schema + u'.' + name;
            root.image = objType;
            root.schema = schema;
            root.name = name;
            build(catalog, s, database, schema, name, root);
            return reportTreeText(root);
        });
    };
    return CrossTexts(walk(&buildUsesTree), walk(&buildUsedByTree));
}

// The trees are touched only under their own two keys, so a form without CROSS and COVERCROSS
// causes no dependency queries.
std::optional<CellValue> objectHeaderValue(const QString& key, const QString& database, const QString& schema,
                                           const QString& comment, const CrossTexts& cross)
{
    if (key == u"SCHEMA"_s)
        return reportText(schema);
    if (key == u"DATABASE"_s)
        return reportText(database);
    if (key == u"COMMENT"_s)
        return reportText(comment);
    if (key == u"CROSS"_s)
        return reportText(cross.uses());
    if (key == u"COVERCROSS"_s)
        return reportText(cross.usedBy());
    return std::nullopt;
}

std::optional<CellValue> columnBodyValue(const QString& key, int record, const ReportColumn& c)
{
    // Records count from 0 and the sheet from 1: record 0 shows as 1.
    if (key == u"SEQ"_s)
        return reportInteger(record + 1);
    if (key == u"COMMENT"_s)
        return reportColumnComment(c.comment);
    if (key == u"COLUMNNAME"_s)
        return reportText(c.name);
    if (key == u"DTYPE"_s)
        return reportText(c.type);
    // LENGTH and SCALE are two parts of the same length text; there is no separate scale field.
    if (key == u"LENGTH"_s)
        return reportText(reportLengthPart(c.length));
    if (key == u"SCALE"_s)
        return reportText(reportScalePart(c.length));
    if (key == u"NOTNULL"_s)
        return reportFlag(c.notNull);
    if (key == u"DEFAULT"_s)
        return reportText(c.defaultValue);
    return std::nullopt;
}

bool hasBodyItems(const ReportDefinition& def)
{
    return !def.body.isEmpty();
}

bool hasBody2Items(const ReportDefinition& def)
{
    return !def.body2.isEmpty();
}

std::optional<TableReportSource> loadTableReportSource(Connection& db, const ScriptEnv& env, CrossSettingsSource cross,
                                                       const ReportDefinition& def, const QString& database,
                                                       const QString& schema, const QString& name)
{
    TableReportSource source;
    // This must use the same test as the records' constructor, or body 2 items would be shown for
    // constraints that were not read.
    const TableConstraints constraints = hasBody2Items(def) ? TableConstraints::Read : TableConstraints::Skip;
    if (loadTable(db, env, database, schema, name, source.table, constraints) == TableLoadStatus::NotFound)
        return std::nullopt;
    source.storage = storageTypeText(source.table.storage.kind);
    // The trees are walked with the table name as loaded, which may differ from the name asked
    // for.
    source.cross = sessionCrossTexts(db, std::move(cross), database, schema, source.table.name, 45);
    return source;
}

// Only pointers to columns and nodes are kept, so the source's lists must not be changed while
// this object is in use. Columns with a blank name, such as an unfilled grid row, get no record.
TableReportRecords::TableReportRecords(TableReportSource& source, const ReportDefinition& def) : m_source(source)
{
    if (hasBodyItems(def)) {
        for (const TableColumn& c : source.table.columns)
            if (!c.name.trimmed().isEmpty())
                m_columns << &c;
    }
    if (!hasBody2Items(def))
        return;
    // Constraints, then indexes, each run after an empty record; triggers are no part of it.
    int previousImage = 0;
    // The number runs on across both kinds. Two nodes of image 66 followed by one of 46 give five
    // records: empty, 1, 2, empty, 3.
    int seq = 0;
    for (const ConstraintGroup& group : source.table.nodes) {
        for (const ConstraintNode& node : group.children) {
            // A skipped node leaves previousImage alone, so one lying between two nodes of the
            // same image does not start a new run.
            if (node.image != 66 && node.image != 46)
                continue;
            if (node.image != previousImage)
                m_constraints.append({nullptr, 0});
            previousImage = node.image;
            m_constraints.append({&node, ++seq});
        }
    }
}

int TableReportRecords::recordCount()
{
    // Both sections share one numbering, columns first: with 3 columns and 5 constraint records
    // the count is 8, and record 3 is the first of body 2.
    return int(m_columns.size() + m_constraints.size());
}

std::optional<CellValue> TableReportRecords::headerValue(const QString& key)
{
    const TableDef& t = m_source.table;
    if (key == u"TABLENAME"_s)
        return reportText(t.name);
    if (key == u"STORAGE"_s)
        return reportText(m_source.storage);
    return objectHeaderValue(key, t.database, t.schema, t.comment, m_source.cross);
}

std::optional<CellValue> TableReportRecords::bodyValue(ReportSection section, const QString& key, int record)
{
    const int columns = int(m_columns.size());
    if (section == ReportSection::Body) {
        // Past the columns the record belongs to body 2, and a body item has nothing to show
        // there.
        if (record >= columns)
            return std::nullopt;
        const TableColumn& c = *m_columns[record];
        if (key == u"MASK"_s)
            return reportText(c.mask);
        if (key == u"PK"_s) {
            // The key's column list is matched as the server compares names, ignoring case.
            for (qsizetype i = 0; i < m_source.table.primary.size(); ++i)
                if (m_source.table.primary[i].compare(c.name, Qt::CaseInsensitive) == 0)
                    return reportInteger(i + 1);
            return std::nullopt;
        }
        // The temporary holds references into the column, which is fine as it lasts only for this
        // call.
        return columnBodyValue(key, record, {c.name, c.type, c.length, c.notNull, c.defaultValue, c.comment});
    }
    if (section != ReportSection::Body2 || record < columns)
        return std::nullopt;
    // Taking off the column count turns the shared record number into an index of the constraint
    // list: with 3 columns, record 4 is entry 1.
    const ConstraintRecord& r = m_constraints[record - columns];
    if (!r.node)
        return std::nullopt;
    if (key == u"SEQ"_s)
        return reportInteger(r.seq);
    if (key == u"CONSTNAME"_s)
        return reportText(r.node->name);
    if (key == u"CONSTVALUE"_s)
        return reportText(r.node->param);
    return std::nullopt;
}

void fillTableReportSheet(Worksheet& sheet, const ReportDefinition& def, TableReportSource& source)
{
    TableReportRecords records(source, def);
    fillReportSheet(sheet, def, records, HeaderWhen::BeforeBody, ReportSections::HeaderBodyBody2);
}
