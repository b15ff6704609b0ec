#pragma once
// One database user as the user window shows it, and the fixed names that lock its fields.
// Names are as the server has them: a leading "[" is part of a name.
#include "security/frole_model.h"

#include <QList>
#include <QString>

// The three sets of fixed user names, compared exactly.
[[nodiscard]] bool IsFixedUser(const QString& name);             // dbo, sys, guest, INFORMATION_SCHEMA
[[nodiscard]] bool IsDefaultSchemaLocked(const QString& name);   // dbo, sys, INFORMATION_SCHEMA
[[nodiscard]] bool LoginNotNeeded(const QString& name);          // sys, guest, INFORMATION_SCHEMA

struct UserDef {
    QString database;
    QString name;
    QString login;
    QString defaultSchema;
    bool existing = false;
    QString loadedLogin;            // "" : the user has no login (orphaned, or created without)
    bool schemasShown = false;      // from version 9, an existing user
    QList<RoleSchema> schemas;      // the database's schemas, ticked when the user owns them

    // The login can be set for a new user, or one without a login that is no fixed user.
    [[nodiscard]] bool loginEditable() const { return !existing || (loadedLogin.isEmpty() && !IsFixedUser(name)); }
    // The default schema can be set unless the name locks it.
    [[nodiscard]] bool defaultSchemaEditable() const { return !existing || !IsDefaultSchemaLocked(name); }
};
