#pragma once
// What the table-and-column window lists: the objects of one schema and the columns of the
// objects the user picked.
#include <QList>
#include <QString>

// One table, view or synonym of the object list.
struct FieldObject {
    QString name;
    int type = 45;      // object type code: 45 table, 47 view, 60 synonym
    QString comment;
};

// Which kinds the object list shows (the window keeps at least one on).
struct FieldKinds {
    bool tables = true;
    bool views = true;
    bool synonyms = true;
};

// One row of the column list. `object` indexes the objects the columns were read for, so a
// copy knows the column's object without taking the caption apart (a name may hold ".").
struct FieldColumn {
    int object = 0;
    QString name;
    QString caption;    // the name, or object "." name when several objects were read
    QString type;       // the type text shown beside it
    QString comment;
    bool key = false;   // part of its own object's primary key
};
