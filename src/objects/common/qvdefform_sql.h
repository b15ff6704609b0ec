#pragma once
// What the definition windows share that needs no widget: the table of windows (kind word,
// type code, size key), the caption that finds an open window of an object, the file name a
// save proposes, and the script a compile hands to the DDL road.
#include <QString>
#include <QStringList>

struct DefinitionKind {
    QString kindWord;               // the caption's first word
    int objType = 0;
    QString sizeKey;                // under GUI: "GUI\\TABLE"
    bool nameHasTable = false;      // captions and file names say table "." name (index)
    bool hasOutput = false;         // output, print and save
    bool hasDataGenerate = false;   // test-data generation (table, view)
};

// The window of a type code (45 table, 47 view, 46 index, 66 constraint, 58 sequence,
// 60 synonym, 57 trigger, 51 procedure, 52 function); nullptr for a code without one.
[[nodiscard]] const DefinitionKind* DefinitionKindOf(int objType);

// The object a window shows; an empty name is a new object. table: an index's table.
struct DefinitionIdentity {
    QString database;
    QString schema;
    QString name;
    QString table;
};

// The caption under which an open window of the object is found, untrimmed: kind " - "
// database "." schema "." [table "."] name " @ " server "." the connection's database.
[[nodiscard]] QString DefinitionCaptionKey(const DefinitionKind& kind, const DefinitionIdentity& id,
                                           const QString& server, const QString& currentDatabase);
// The object's name in captions: the name, or table "." name.
[[nodiscard]] QString DefinitionObjectName(const DefinitionKind& kind, const DefinitionIdentity& id);
// The file a save proposes: fileDir, then schema "." [table "."] name ".sql", each name
// through ValidFileName (a name holding "/" must not point into another folder), cut to a
// file name's length.
[[nodiscard]] QString DefinitionSaveFileName(const QString& fileDir, const DefinitionKind& kind,
                                             const DefinitionIdentity& id);

// What a compile runs: script items ("go" items end batches), and whether the script must
// run all or nothing because it drops something it creates again.
struct DefinitionScript {
    QStringList items;
    bool allOrNothing = false;
};
// The whole script holds nothing but blanks, tabs and line ends.
[[nodiscard]] bool IsBlankScript(const QStringList& items);
// The DROP items, then the CREATE items; all or nothing when both hold something, since a
// failing CREATE must not leave the object dropped.
[[nodiscard]] DefinitionScript DropAndCreate(const QStringList& drop, const QStringList& create);
