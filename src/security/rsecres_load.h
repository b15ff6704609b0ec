#pragma once
// The リソース page's reads: the securables of the window's scope and, per listed securable,
// the principal's explicit permissions on it. Widget-free, so the hidden permission-script
// writers use them too.
#include "objects/common/catalog_sql.h"
#include "security/rsecres_model.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class Connection;

// What a window reads its page from.
struct SecResourceSource {
    // Rows ordered by securable name: name, kind code, has-permissions mark ("1" or "0").
    CatalogQuery securables;
    QVariantList securableParams;     // the principal
    QString database;                 // where the reads run ("" : the session's database)
    QList<SecurableClass> classes;
    // The permissions read of one securable of a class: rows of state, grantor, permission.
    std::function<std::pair<CatalogQuery, QVariantList>(const SecurableClass& cls, const QString& securable)>
        permissions;
};

struct SecurableItem {
    QString name;
    QString kindCode;
    bool marked = false;
    int record = -1;                  // index in SecResourceData::grants
};

struct SecResourceData {
    QList<SecurableItem> items;       // in list order
    QList<RecGrants> grants;          // one per item
};

// Reads the securables (all of them, or only those marked) and the permissions of each listed
// one. nullopt when the securables read returns no row at all; a row of a kind no class
// covers is not listed.
[[nodiscard]] std::optional<SecResourceData> loadSecResource(Connection& db, const SecResourceSource& source,
                                                             bool all);

// The principal's whole permission script, as script output writes it (smText env): nothing
// for a principal without explicit permissions or a source without securables.
[[nodiscard]] QStringList secResourceScript(Connection& db, const SecResourceSource& source,
                                            const QString& principal, const QString& headDatabase,
                                            const ScriptEnv& env);
