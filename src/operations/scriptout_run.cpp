// The object list's "スクリプト出力(&S)": the selected objects' scripts into files under the
// chosen folder (or into one file), with their permissions, as the script options say.
#include "operations/scriptout.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/nametable_sql.h"
#include "operations/scriptout_model.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_grant.h"
#include "shell/fobject_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One run of the output: the constructor settles name table and options, exec() walks the selected
// rows, and step() takes one object through name lookup, file planning, script, grants and
// bookkeeping. An object that fails is noted with its reason and does not by itself stop the walk.
class ScriptRun {
public:
    ScriptRun(TfrmObject& list, QString scriptPath, const QString& nameTable)
        : m_list(list), m_scriptPath(std::move(scriptPath))
    {
        // Checked before any file is touched, so a malformed name ends the run with nothing
        // removed or written. A blank name leaves m_nameTable empty, which turns the lookup in
        // step() off.
        if (!nameTable.trimmed().isEmpty()) {
            const std::optional<QStringList> parts = SplitNameTableName(nameTable.trimmed());
            if (!parts)
                throw ScriptRunError(u"スクリプト名テーブルの名前が正しくありません: %1"_s.arg(nameTable));
            m_nameTable = *parts;
        }
        // File planning works from this copy. SameName, Drop and the Grant switch are read from
        // ScriptOption again while the objects are written.
        m_options.oneScript = ScriptOption.OneScript;
        m_options.dir = ScriptOption.Dir;
        m_options.grant = ScriptOption.Grant;
        m_options.grantMode = ScriptOption.GrantMode;
        m_options.typesFirst = list.treeOrder() == TreeOrder::KindsFirst;
        m_options.scriptPath = m_scriptPath;
        // The tree node's icon, together with its parent's (-1 without one), tells whether the
        // list shows indexes. The answer decides which column holds an index's table; with no node
        // selected it stays false.
        if (const TqvTreeNode* node = list.lstTree()->selectedNode()) {
            const auto* parent = dynamic_cast<const TqvTreeNode*>(node->parent());
            m_indexListing = IsIndexListing(node->imageIndex(), parent ? parent->imageIndex() : -1);
        }
    }

    // Walks the selection; the run's own failures reach the caller with their item selected.
    void exec()
    {
        // step() opens the single file anew for each object and appends, so old content has to go
        // here, once, before the walk. Without SameName an existing file stays and the run adds to
        // its end.
        if (m_options.oneScript && (ScriptOption.SameName || !QFileInfo::exists(m_scriptPath)))
            QFile::remove(m_scriptPath);   // a file that cannot go is emptied when it opens
        TqvListView& view = *m_list.lstObject();
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(),
                            [this](int row) { return step(row); });
    }

    [[nodiscard]] const QList<ObjectFailure>& failed() const { return m_failed; }
    [[nodiscard]] const QList<ObjectFailure>& partial() const { return m_partial; }

private:
    // Done ends the row's work; Keep leaves the item selected, so after the run the selection
    // shows what failed.
    StepResult step(int row)
    {
        const TqvListItem item = m_list.lstObject()->item(row);
        const QString database = item.subItems.value(0);
        const QString schema = item.subItems.value(1);
        const QString typeName = item.subItems.value(2);
        const bool index = typeName == u"INDEX"_s;
        // Only the presence of a row counts, not its value, and the query runs for indexes alone.
        // Such an index is neither written nor reported as a failure.
        if (index && firstValue(KeyConstraintIndexSql(m_list.DBVer(), database), {schema, item.caption}))
            return StepResult::Done;   // written with its table's constraints

        QString table = item.subItems.value(3);
        if (index) {
            // The server's answer names the index's table. When no row comes back the list's own
            // column serves: 3 in an index listing, 5 elsewhere. value() gives an empty string for
            // a column the row lacks.
            table = firstValue(IndexTableSql(m_list.DBVer(), database), {item.caption, schema})
                        .value_or(item.subItems.value(m_indexListing ? 3 : 5));
        }
        ScriptItem planned{item.caption, item.subItems, m_indexListing, {}};
        // With one script for all objects no file is named after an object, so the lookup is
        // spared. The type goes through its code and back, so the query gets the program's name
        // for it. No row leaves scriptName empty.
        if (!m_nameTable.isEmpty() && !m_options.oneScript) {
            planned.scriptName =
                firstValue(ScriptNameLookupSql(m_nameTable, m_list.dmSQLServer()->DataBase()),
                           {database, schema, item.caption, ObjectTypeName(ObjectTypeOfName(typeName))})
                    .value_or(QString());
        }
        const ScriptFilePlan plan = planScriptFiles(m_options, planned);
        const QString name = ObjectFailureName(schema, item.caption);
        // Decided before anything is opened, so a path outside the folder creates no file; the
        // walk goes on with the next object.
        if (plan.outside) {
            m_failed << ObjectFailure{name, OutsideFolderReason(plan.path)};
            return StepResult::Keep;
        }

        bool created = false;
        // created is set only on the way through m_files. In one-script mode it stays false, so
        // the cleanup below can never delete the shared file.
        std::unique_ptr<QFile> file = m_options.oneScript
                                          ? ScriptFileSet::openAppending(plan.path)
                                          : m_files.open(plan.folder, plan.path, ScriptOption.SameName, &created);
        const ScriptWriteResult result =
            OutputScript(m_list, ObjectTypeOfName(typeName), database, schema, item.caption,
                         ScriptStream{file.get(), false}, QString(), QString(), ScriptOption.Drop, table);
        // Must come before close(): grants bound for the object's own file are written to this
        // same open stream.
        if (ScriptOption.Grant)
            writeGrant(plan, *file, database, schema, item.caption);
        // Closing flushes the buffered text. The size test below asks the file system and could
        // otherwise see 0 for a file that has content.
        file->close();
        if (created && QFileInfo(plan.path).size() == 0) {
            // A file this object alone would have held: nothing of it was written.
            QFile::remove(plan.path);
            m_files.forget(plan.path);
        }
        // Looked at only now, so that a failed object has its file closed, and removed if empty,
        // before step() returns.
        if (result.status != ScriptWriteStatus::Written) {
            m_failed << ObjectFailure{name, ScriptFailureReason(result)};
            return StepResult::Keep;
        }
        // A script with parts left out still counts as written: the object is listed in the
        // closing message, but its step is Done. No object lands in both lists.
        if (result.partial())
            m_partial << ObjectFailure{name, SkippedPartsReason(result)};
        return StepResult::Done;
    }

    // Sends the object's grants where the plan says: behind the script in its own file, or into a
    // separate grant file that closes when this method returns.
    void writeGrant(const ScriptFilePlan& plan, QFile& own, const QString& database, const QString& schema,
                    const QString& name)
    {
        if (plan.grantPlace == GrantPlace::OwnStream) {
            OutputGrant(m_list, database, schema, name, own, false, false);
            return;
        }
        // A collection file is emptied at its first use in a run, whatever SameName says.
        const bool sameName = plan.grantPlace == GrantPlace::Collection || ScriptOption.SameName;
        const std::unique_ptr<QFile> file = m_files.open(plan.grantFolder, plan.grantPath, sameName);
        OutputGrant(m_list, database, schema, name, *file, false, false);
    }

    // The first column of the first row, or nullopt. The texts name their databases: none of
    // them moves the session.
    std::optional<QString> firstValue(const QString& sql, const QStringList& params)
    {
        // The value is taken before close(), since q belongs to the list and is only borrowed
        // here. A row whose first column is empty still gives a value; nullopt means that no row
        // came back.
        Query& q = m_list.OpenSQL(sql, params);
        std::optional<QString> value;
        if (!q.eof())
            value = q.field(0).asString();
        q.close();
        return value;
    }

    TfrmObject& m_list;
    QString m_scriptPath;
    QStringList m_nameTable;
    ScriptRunOptions m_options;
    bool m_indexListing = false;
    ScriptFileSet m_files;
    QList<ObjectFailure> m_failed;
    QList<ObjectFailure> m_partial;
};

} // namespace

// Does nothing without a selection or when the option prompt is cancelled. A ScriptRunError from
// the constructor is not caught here and passes to the caller, without the closing message.
void ScriptExecute(TfrmObject& list)
{
    if (list.lstObject()->Selected() < 0)
        return;
    QString scriptPath;
    QString nameTable;
    if (!PromptScriptOptions(list, scriptPath, nameTable))
        return;
    ScriptRun run(list, scriptPath, nameTable);
    run.exec();
    // One failed or partly written object is enough to turn the closing message into a warning.
    const bool complete = run.failed().isEmpty() && run.partial().isEmpty();
    MsgBox(ScriptRunDoneText(run.failed(), run.partial()), complete ? MB_ICONINFORMATION : MB_ICONWARNING);
}
