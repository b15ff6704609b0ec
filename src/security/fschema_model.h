#pragma once
// One schema of one database as the schema window shows it. Names are raw: a typed
// "[Sales]" is stored as Sales.
#include <QString>

struct SchemaDef {
    QString database;
    QString name;
    QString owner;
};
