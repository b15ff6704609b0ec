#pragma once
// Remembered objects: the workspace the user builds and the recent objects the program
// keeps per connection, with their load and save.
#include <QList>
#include <QString>

// One remembered object. Connect is the connection text of the object list window it was
// opened through; the main window matches it against its open connections.
struct TqvWorkSpace {
    int ObjectType = 0;   // object-type code, 45 for a table
    QString Title;
    QString Schema;
    QString ObjectName;
    QString ParentObject;   // the table of an index, trigger or constraint
    QString DataBase;
    QString Connect;

    bool operator==(const TqvWorkSpace&) const = default;
};
using TqvRecentObject = TqvWorkSpace;

inline constexpr int kRecentObjectsKept = 11;     // per connection, in memory
inline constexpr int kRecentObjectsStored = 10;   // per connection, in the settings
// The object type of an entry whose stored type is missing: a table.
inline constexpr int kDefaultWorkSpaceType = 45;

extern QList<TqvWorkSpace> WorkSpaces;                  // in list order
extern QList<QList<TqvRecentObject>> RecentObjects;     // one list per connection, most recent first

void LoadWorkSpace();
// Writes the whole workspace at once; called after every change so that it survives a
// crash. Throws SettingsError when the settings file cannot be written.
void SaveWorkSpace();
void LoadRecentObjects();
// Throws SettingsError when the settings file cannot be written.
void SaveRecentObjects();

// Puts entry at the front of its connection's list (by Connect), moving it there when the
// same object is listed already, and keeps at most kRecentObjectsKept entries; a connection
// without a list gets a new one.
void PutRecentObject(const TqvRecentObject& entry);

// Empties both lists (the shared unit's shut-down).
void ResetWorkSpaces();
