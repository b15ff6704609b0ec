#pragma once
// The object-list report's rules without widgets: the selected objects sorted and grouped by
// type, database and schema (a sheet each, named after the group), the date and comment
// statements, and the records of one group over a catalog that answers them.
#include "datatools/xlsreport_sql.h"
#include "objects/common/catalog_sql.h"
#include "shell/shell_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Connection;

struct ObjectListEntry {
    QString name;
    QString database;
    QString schema;
    QString type;   // the list's type name: "TABLE", "VIEW", "INDEX", ...
    bool operator==(const ObjectListEntry&) const = default;
};

// The entries in report order: by type, schema, database and name, compared without regard
// to case in the user's locale.
[[nodiscard]] QList<ObjectListEntry> sortObjectListEntries(QList<ObjectListEntry> entries);

struct ObjectListGroup {
    QString type;
    QString database;
    QString schema;
    QString sheetName;
    int first = 0;   // index of its first entry
    int count = 0;
};

// Runs of equal type, database and schema. A sheet name is the first 31 characters of
// type.database.schema; one equal, ignoring case, to a name already given gets " (2)",
// " (3)" ... with the key cut so that the whole stays within 31 characters.
[[nodiscard]] QList<ObjectListGroup> groupObjectListEntries(const QList<ObjectListEntry>& sorted);

// The creation and modification dates of an object of the type code (style 111), :OWNER and
// :NAME bound by position; nullopt for a type whose catalog kinds are unknown (no read).
[[nodiscard]] std::optional<CatalogQuery> objectDatesQuery(const ServerKind& server, int objType);
// The object's comment, :OWNER and :NAME bound by position; nullopt on Azure (no comments).
[[nodiscard]] std::optional<CatalogQuery> objectCommentQuery(const ServerKind& server);

// The reads of the report: an object's two date texts (year/month/day, trimmed), its comment.
class ObjectListCatalog {
public:
    virtual ~ObjectListCatalog() = default;
    [[nodiscard]] virtual std::pair<QString, QString> dates(const ObjectListEntry& entry) = 0;
    [[nodiscard]] virtual QString comment(const ObjectListEntry& entry) = 0;
};

class SessionObjectListCatalog final : public ObjectListCatalog {
public:
    SessionObjectListCatalog(Connection& db, const ServerKind& server) : m_db(db), m_server(server) {}
    std::pair<QString, QString> dates(const ObjectListEntry& entry) override;
    QString comment(const ObjectListEntry& entry) override;

private:
    Connection& m_db;
    ServerKind m_server;
};

// The records of one group: the header names the group; per record the dates are read once
// before its items, the comment each time a COMMENT item asks.
class ObjectListRecords final : public ReportRecords {
public:
    ObjectListRecords(const QList<ObjectListEntry>& entries, const ObjectListGroup& group, ObjectListCatalog& catalog)
        : m_entries(entries), m_group(group), m_catalog(catalog)
    {
    }

    int recordCount() override { return m_group.count; }
    void beginRecord(int record) override;
    std::optional<CellValue> headerValue(const QString& key) override;
    std::optional<CellValue> bodyValue(ReportSection section, const QString& key, int record) override;

private:
    const QList<ObjectListEntry>& m_entries;
    const ObjectListGroup& m_group;
    ObjectListCatalog& m_catalog;
    QString m_created;
    QString m_updated;
};
