#pragma once
// The table definition report: a table's names, comment, storage and dependency trees, one
// record per named column and, for a definition with body 2 items, one per constraint and
// index (an empty record before each of the two runs). The table is read as its window
// reads it, or taken from an open window as the user edited it.
#include "datatools/xlsreport_sql.h"
#include "objects/common/rcross_load.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Connection;

// A dependency tree as a report cell: one line per node, a U+3000 per level, lines joined
// by LF.
[[nodiscard]] QString reportTreeText(const CrossNode& root);

// A text read when first asked and then kept, shared by the copies of the holder: a report
// reads a tree or a script once however many items show it.
class CachedText {
public:
    CachedText() = default;   // no reader: an empty text
    explicit CachedText(std::function<QString()> read);
    [[nodiscard]] QString text() const;

private:
    struct Cache {
        std::function<QString()> read;
        std::optional<QString> text;
    };
    std::shared_ptr<Cache> m_cache = std::make_shared<Cache>();
};

// The two dependency trees of one object as report texts.
class CrossTexts {
public:
    CrossTexts() = default;   // no trees: empty texts
    CrossTexts(CachedText uses, CachedText usedBy) : m_uses(std::move(uses)), m_usedBy(std::move(usedBy)) {}

    [[nodiscard]] QString uses() const { return m_uses.text(); }
    [[nodiscard]] QString usedBy() const { return m_usedBy.text(); }

private:
    CachedText m_uses;
    CachedText m_usedBy;
};

// The trees of database.schema.name (type objType) walked on the session as the dependency
// page walks them, with the settings asked for when a tree is first read.
[[nodiscard]] CrossTexts sessionCrossTexts(Connection& db, CrossSettingsSource settings, const QString& database,
                                           const QString& schema, const QString& name, int objType);

// The header items the table and view reports share: SCHEMA, DATABASE, COMMENT (unchanged),
// CROSS and COVERCROSS; none for any other key.
[[nodiscard]] std::optional<CellValue> objectHeaderValue(const QString& key, const QString& database,
                                                         const QString& schema, const QString& comment,
                                                         const CrossTexts& cross);
// The body items of a column both reports share: SEQ (record + 1), COMMENT (guarded),
// COLUMNNAME, DTYPE, LENGTH, SCALE, NOTNULL, DEFAULT; none for any other key.
struct ReportColumn {
    const QString& name;
    const QString& type;
    const QString& length;
    bool notNull;
    const QString& defaultValue;
    const QString& comment;
};
[[nodiscard]] std::optional<CellValue> columnBodyValue(const QString& key, int record, const ReportColumn& column);

struct TableReportSource {
    TableDef table;
    QString storage;   // "標準", "一時表" or "パーティション"
    CrossTexts cross;
};

// Whether a definition's body sections are there: a report reads only what they show.
[[nodiscard]] bool hasBodyItems(const ReportDefinition& def);
[[nodiscard]] bool hasBody2Items(const ReportDefinition& def);

// The table read for a report of def: the constraint list only with body 2 items, the trees
// only when an item asks for them. nullopt when the table is not there.
[[nodiscard]] std::optional<TableReportSource> loadTableReportSource(Connection& db, const ScriptEnv& env,
                                                                     CrossSettingsSource cross,
                                                                     const ReportDefinition& def,
                                                                     const QString& database, const QString& schema,
                                                                     const QString& name);

// The report's records and values over a source.
class TableReportRecords final : public ReportRecords {
public:
    TableReportRecords(TableReportSource& source, const ReportDefinition& def);

    int recordCount() override;
    std::optional<CellValue> headerValue(const QString& key) override;
    std::optional<CellValue> bodyValue(ReportSection section, const QString& key, int record) override;

private:
    struct ConstraintRecord {
        const ConstraintNode* node = nullptr;   // nullptr: the empty record before a run
        int seq = 0;
    };
    TableReportSource& m_source;
    QList<const TableColumn*> m_columns;
    QList<ConstraintRecord> m_constraints;
};

// Fills sheet with the table report of def (header before the body, both body sections).
void fillTableReportSheet(Worksheet& sheet, const ReportDefinition& def, TableReportSource& source);
