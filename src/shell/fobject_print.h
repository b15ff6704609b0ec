#pragma once
// Printing the scripts of the objects selected in an object list window. The scripts come
// from the script output, which registers itself as the program's script source; until one
// is registered the list's print command stays disabled.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TfrmObject;

// One object whose script is wanted, with the script output's renaming and extras.
struct ObjectScriptRequest {
    int ObjectType = 0;
    QString Database;
    QString Schema;
    QString ObjectName;
    QString NewSchema;
    QString NewObjectName;
    bool AppendDrop = false;
    QString TableName;
};

// One object's script for a file, with what kept it from being whole told apart from it.
struct ObjectScriptText {
    QString text;      // what was written
    QString failure;   // why the object has no script (the server's text); empty when it has
    QString skipped;   // the parts left out, each with its reason; empty when none
};

class IObjectScriptSource {
public:
    virtual ~IObjectScriptSource() = default;
    // The script of one object as the script-output options say, read on list's connection;
    // for the printer, so what could not be written ends it as a comment.
    virtual QString OutputScript(TfrmObject& list, const ObjectScriptRequest& request) = 0;
    // The same for a script file, so that a run can name every object it could not write. A
    // source that cannot tell failures apart gives its printed text as whole.
    virtual ObjectScriptText ScriptForFile(TfrmObject& list, const ObjectScriptRequest& request)
    {
        return {OutputScript(list, request), {}, {}};
    }
};

// The program's script source (nullptr removes it).
void SetObjectScriptSource(std::shared_ptr<IObjectScriptSource> source);
[[nodiscard]] IObjectScriptSource* ObjectScriptSource();

// The script options asked before a script run on list's connection: true when the user
// starts the run, with the output path (a folder ending in "/", or the file of a one-file
// run) and the server's script-name table. The options window registers itself here, so
// the lists that run scripts need none of its headers; until it has, the answer is false.
using ScriptOptionPrompt = std::function<bool(TfrmObject& list, QString& path, QString& nameTable)>;
void SetScriptOptionPrompt(ScriptOptionPrompt prompt);
[[nodiscard]] bool PromptScriptOptions(TfrmObject& list, QString& path, QString& nameTable);
// Whether the options window has registered: commands that need it stay disabled until then.
[[nodiscard]] bool HasScriptOptionPrompt();

// Finds an index that backs a primary-key or unique constraint (:USER the schema, :NAME
// database.schema.name) on a server of the version; such an index is printed with its
// constraint, not on its own.
[[nodiscard]] QString ConstraintIndexSql(int version);

// Where each object's script goes: its title and its lines.
using ObjectPrintSink = std::function<void(const QString& title, const QStringList& lines)>;

// The print loop over the list's selection, in list order until Esc: each item is scrolled
// into view, counted in the status line, printed under "database.schema.name" and
// deselected. Indexes of constraints are skipped. The list's selection signals stay quiet
// meanwhile. Errors of the source or the server end the loop and reach the caller.
void PrintSelectedObjects(TfrmObject& list, IObjectScriptSource& source, const ObjectPrintSink& print);
// The same into the print dialog's page recorder, each script numbered from page 1.
void PrintSelectedObjects(TfrmObject& list);

// Gives the list window its print command ("actPrint"): enabled while a script source is
// registered and objects are selected; it opens the print dialog "選択したオブジェクト".
void InstallPrintCommand(TfrmObject& list);
