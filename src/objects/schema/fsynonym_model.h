#pragma once
// One synonym as its window shows it: its names and the object it stands for. The base
// object's server part is kept although the window has no box for it, so a synonym of a
// linked server's object is written back pointing there.
#include <QString>

struct SynonymDef {
    QString database;
    QString schema;
    QString name;
    QString baseServer;     // empty: the synonym's own server
    QString baseDatabase;
    QString baseOwner;
    QString baseType;       // "TABLE", "VIEW", "PROCEDURE" or "FUNCTION"
    QString baseName;

    bool operator==(const SynonymDef&) const = default;
};
