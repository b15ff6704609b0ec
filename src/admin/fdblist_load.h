#pragma once
// Reading the database list: one row per database with its user count, on the caller's
// connection.
#include "admin/fdblist_build.h"

#include <QString>

#include <functional>

class Connection;

struct DbListRow {
    QString name;
    QString owner;
    QString created;    // in the program's date and time format
    QString state;
    QString users;      // empty when not ONLINE or when the count cannot be read
    QString collation;
    int image = kDbImage;
};

// Reads the list and hands each row to onRow in the server's order, counting the users of
// every ONLINE database with a statement of its own; a count the server refuses (no access
// to that database) leaves the cell empty. cancelled is asked before each row; true ends
// the read there. A failing list read throws with the rows so far handed over.
void loadDbList(Connection& db, const DbListEnv& env, const std::function<bool()>& cancelled,
                const std::function<void(const DbListRow&)>& onRow);

// The free space of database (the third field of the free-space query's first row); empty
// when it returns no row.
[[nodiscard]] QString loadDbFreeSpace(Connection& db, int version, const QString& database);
