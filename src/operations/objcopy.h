#pragma once
// The object list's copy and paste: copy records the selected objects in the program's
// object clipboard (CopyObjects) and their names on the system clipboard; paste re-creates
// each recorded object under a new schema and name in the database of the tree's selected
// node, from scripts the writers build for the new names, optionally with a table's indexes
// (each renamed) and rows.
#include <QString>
#include <QStringList>

#include <optional>

#include "core/widgets/qvsub_msg.h"

class TfrmObject;

// The questions a paste asks; the program's own show dialogs, tests answer from a script.
class PasteAsker {
public:
    virtual ~PasteAsker() = default;
    // The copy's name, its owner among owners and the options of checks; false: cancelled.
    virtual bool askTarget(const QString& caption, QString& name, const TCheckList& checks,
                           const QStringList& owners, QString& owner) = 0;
    // The new name of a table's index; nullopt: cancelled.
    virtual std::optional<QString> askIndexName(const QString& caption, const QString& oldName) = 0;
};

// Replaces the dialogs (nullptr: the program's own again).
void SetPasteAsker(PasteAsker* asker);

// The copy command: every selected item, in list order, but a system-versioned temporal
// table (told in a warning).
void CopySelectedObjects(TfrmObject& list);
// The paste command on list's connection.
void PasteObjects(TfrmObject& list);

// Registers both as the object list's "actCopy" and "actPaste".
void InstallObjectCopy();
