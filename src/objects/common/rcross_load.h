#pragma once
// Building the dependency page's two trees as plain nodes, so the frame, the report writers
// and the tests share one walk. Every node remembers the database it was found in and is
// expanded there, also below a node found in another database.
#include "objects/common/rcross_sql.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Connection;

struct CrossNode {
    QString text;
    int image = -1;          // the object type code
    int level = 0;           // 0 for the root
    // The object's parts as the catalog gave them: the text joins them with ".", and a
    // schema or name may hold a "." itself, so the text is never split again.
    QString schema;
    QString name;
    QStringList subItems;
    std::vector<CrossNode> children;
};

struct CrossRow {
    QString schema;
    QString name;
    QString type;
    QString database;   // uses rows only; empty type and a database: a row of another database
};

// An object whose code names another object, with that other object's schema and name as the
// code writes them.
struct CrossReference {
    QString schema;
    QString name;
    QString type;
    QString refSchema;
    QString refName;
};

// The reads the walk makes; the connection's one runs the page's catalog texts.
class CrossCatalog {
public:
    virtual ~CrossCatalog() = default;
    [[nodiscard]] virtual QString objectType(const QString& database, const QString& schema, const QString& name) = 0;
    [[nodiscard]] virtual QString rowType(const QString& database, const QString& schema, const QString& name) = 0;
    [[nodiscard]] virtual std::vector<CrossRow> uses(const CrossUsesArgs& args, const QString& parent) = 0;
    [[nodiscard]] virtual std::vector<CrossRow> usedBy(const QString& database, const QString& schema,
                                                       const QString& name, const QString& type,
                                                       const QString& parent) = 0;
    // Every object of `other` naming an object of `database`, in one read: the walk asks for
    // the users of every node in every chosen database, and a read per node and database
    // costs tens of thousands of round trips in a wide tree.
    [[nodiscard]] virtual std::vector<CrossReference> references(const QString& other, const QString& database) = 0;
};

class ConnectionCrossCatalog final : public CrossCatalog {
public:
    ConnectionCrossCatalog(Connection& db, const ServerKind& server) : m_db(db), m_server(server) {}
    QString objectType(const QString& database, const QString& schema, const QString& name) override;
    QString rowType(const QString& database, const QString& schema, const QString& name) override;
    std::vector<CrossRow> uses(const CrossUsesArgs& args, const QString& parent) override;
    std::vector<CrossRow> usedBy(const QString& database, const QString& schema, const QString& name,
                                 const QString& type, const QString& parent) override;
    std::vector<CrossReference> references(const QString& other, const QString& database) override;

private:
    Connection& m_db;
    ServerKind m_server;
};

struct CrossSettings {
    ServerKind server;
    int crossLevel = 3;
    QSet<int> hiddenTypes;       // codes whose tool button is up
    QStringList dbSelectNames;   // the other databases chosen
    std::function<bool()> cancelled;   // polled before every read; true stops the walk
};

// Settings asked for only when a tree is walked (reading them may cost a round trip).
using CrossSettingsSource = std::function<CrossSettings()>;

// The objects the object uses, below `root` (already holding the root's text and image).
// Returns false when the walk was stopped; what was added so far stays.
bool buildUsesTree(CrossCatalog& catalog, const CrossSettings& settings, const QString& database,
                   const QString& schema, const QString& name, CrossNode& root);
// The objects using the object, then (from version 10 off Azure) those of the chosen databases.
bool buildUsedByTree(CrossCatalog& catalog, const CrossSettings& settings, const QString& database,
                     const QString& schema, const QString& name, CrossNode& root);

// One line per node, indented by one TAB per level.
[[nodiscard]] QString crossTreeText(const CrossNode& root);
// The chosen databases still accessible, in order.
[[nodiscard]] QStringList pruneDbSelectNames(const QStringList& names, const QStringList& accessible);
