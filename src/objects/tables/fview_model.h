#pragma once
// A view as its window shows it: its names, its comment and the comments of its columns
// (each with the text last read, so a change can be told from a reload), the columns' type,
// length, NOT NULL and default texts, and the stored text of its CREATE VIEW.
#include <QList>
#include <QString>

struct ViewColumn {
    QString name;
    QString type;           // as the catalog spells it
    QString length;         // "max", "p,s", a length, a precision or a scale; empty for others
    bool notNull = false;
    QString defaultValue;   // empty for none; "IDENTITY(seed, increment)" for an identity
    QString comment;
    QString savedComment;   // the comment as last read
};

struct ViewDef {
    QString database;
    QString schema;
    QString name;
    QString comment;
    QString savedComment;
    QList<ViewColumn> columns;
};

// The names a copy of the view is scripted under; both empty when not copying.
struct ViewCopy {
    QString schema;
    QString name;
    [[nodiscard]] bool active() const { return !schema.isEmpty() && !name.isEmpty(); }
};
