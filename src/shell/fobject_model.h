#pragma once
// The object clipboard: what the object list's copy command took and its paste command
// reads. One for the whole program; closing any object list window empties it.
#include <QString>

#include <vector>

struct TCopyObjectList {
    QString Database;
    QString Schema;
    QString ObjectName;
    int ObjectType = 0;   // object type code
};

inline std::vector<TCopyObjectList> CopyObjects;
