/*
 * Copies the selected objects of an object list and pastes them into a database under a new schema
 * and name. CopySelectedObjects fills the global CopyObjects; PasteObjects works on a snapshot of
 * it and lets pasteEntries ask for names, build each script and run it through services().runDdl.
 * Questions go through a PasteAsker, which can be replaced. Failures of single entries gather in
 * PasteFailures and are told together at the end, while a cancelled question or an exception
 * outside the script's run ends the whole paste.
 */
#include "operations/objcopy.h"

#include "controls/qvcomctrls.h"
#include "controls/qvinputdlg.h"
#include "core/qvsub_app.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvsub_error.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/qvdefform_sql.h"
#include "operations/failurelist_model.h"
#include "operations/objcopy_model.h"
#include "operations/scriptout.h"
#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_model.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace {

// Compared with the list item's image index, which the copy also stores as the entry's ObjectType.
constexpr int kTableType = 45;
constexpr int kTemporalHistoryVersion = 13;
constexpr int kSystemVersioned = 2;

class DialogPasteAsker final : public PasteAsker {
public:
    bool askTarget(const QString& caption, QString& name, const TCheckList& checks, const QStringList& owners,
                   QString& owner) override
    {
        return InputCopyOwner(caption, u"新規オブジェクト名"_s, name, checks, owners, owner, false);
    }
    std::optional<QString> askIndexName(const QString& caption, const QString& oldName) override
    {
        // The flag separates a cancelled dialog from one accepted with an empty name; the text is
        // empty in both cases.
        bool ok = false;
        const QString name = QInputDialog::getText(QApplication::activeWindow(), caption, u"新規インデックス名"_s,
                                                   QLineEdit::Normal, oldName, &ok);
        if (!ok)
            return std::nullopt;
        return name;
    }
};

// Returns a reference to the pointer, so that SetPasteAsker can assign through it. The asker is
// not owned and must live as long as it is installed.
PasteAsker*& installedAsker()
{
    static PasteAsker* asker = nullptr;
    return asker;
}

PasteAsker& pasteAsker()
{
    static DialogPasteAsker dialogs;
    return installedAsker() ? *installedAsker() : dialogs;
}

bool isSystemVersioned(Connection& db, const TqvListItem& item)
{
    Query q(&db);
    OpenCatalogQuery(q, copyTemporalTypeQuery(), {item.subItems.value(1), item.caption});
    // An object without a row in sys.tables counts as not versioned.
    return q.loadedCount() > 0 && CatalogCell(q, 0, 0).toInt() == kSystemVersioned;
}

PasteNode selectedPasteNode(const TfrmObject& list)
{
    PasteNode node;
    const TqvTreeNode* selected = list.lstTree()->selectedNode();
    // Without a selection the node keeps its default values, and pasteDestination decides what
    // they lead to.
    if (!selected)
        return node;
    node.image = selected->imageIndex();
    node.caption = selected->text(0);
    // A top-level node has no parent; the cast then gives null and the parent fields keep their
    // defaults.
    if (const auto* parent = dynamic_cast<const TqvTreeNode*>(selected->parent())) {
        node.parentImage = parent->imageIndex();
        node.parentCaption = parent->text(0);
    }
    return node;
}

QList<PasteColumn> readColumns(Connection& db, const TCopyObjectList& entry)
{
    Query q(&db);
    OpenCatalogQuery(q, pasteColumnQuery(), {entry.Schema, entry.ObjectName}, entry.Database);
    QList<PasteColumn> columns;
    // The cell numbers follow the select list of pasteColumnQuery: name, identity, computed, type.
    // Change both together.
    for (int row = 0; row < q.loadedCount(); ++row) {
        columns << PasteColumn{CatalogCell(q, row, 0), CatalogCell(q, row, 1) == u"1"_s,
                               CatalogCell(q, row, 2) == u"1"_s, CatalogCell(q, row, 3)};
    }
    return columns;
}

// The entry's script for its new schema and name, as lines; empty when the object could not
// be written whole (gone since the copy, or a read of its definition the server refused:
// `failure` says why).
// `leftOut` names the parts the script had to go without (an index), with why.
QStringList entryScript(TfrmObject& list, const ScriptEnv& env, const TCopyObjectList& entry,
                        const ScriptRequest& request, std::optional<QString>& failure, QString& leftOut)
{
    // The script is written to memory and decoded below as UTF-16LE, so the stream given to the
    // writer must produce that encoding.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ScriptWriteResult result = OutputScript(list.dmSQLServer()->Connection(), env, entry.ObjectType, request,
                                                  ScriptStream{&buffer, true}, false);
    if (result.status != ScriptWriteStatus::Written) {
        failure = ScriptFailureReason(result);
        return {};
    }
    // A copy made without a constraint would take rows its original refuses.
    if (!result.leftOut.isEmpty()) {
        failure = result.leftOut.join(u'\n');
        return {};
    }
    // Unlike the parts refused above, these do not stop the paste; the caller reports them once
    // the script has run.
    leftOut = SkippedPartsReason(result);
    if (buffer.data().isEmpty())
        return {};
    QStringList lines = splitTextLines(TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data()));
    // Trailing empty lines go, so that the data copy statements follow the script directly.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One paste run; false when the user ended it (no reload then). Entries that could not be
// pasted, or only without a part, go to `told` with why.
bool pasteEntries(TfrmObject& list, const std::vector<TCopyObjectList>& entries, PasteFailures& told)
{
    Connection& db = list.dmSQLServer()->Connection();
    // Settled once, before the first question, so a change of the tree selection during the run
    // does not split the entries between databases.
    const std::optional<PasteDestination> destination =
        pasteDestination(selectedPasteNode(list), list.treeOrder(), list.dmSQLServer()->DataBase());
    if (!destination) {
        MsgBox(u"貼り付け先のデータベースを選択してください。"_s, MB_ICONWARNING);
        return false;
    }
    // A copy of the options: the user's script options are never touched.
    ScriptEnv env = ListScriptEnv(list);
    env.script.Insert = false;
    env.script.Owner = 0;
    env.script.Database = 3;
    const QString caption = ApplicationTitle();
    QString schema;
    for (const TCopyObjectList& entry : entries) {
        // With defaultSchema every entry starts from the list's current schema. Otherwise the
        // owner chosen for one entry is proposed for the next, and the first starts empty.
        if (destination->defaultSchema)
            schema = list.GetCurrentSchema();
        const bool table = entry.ObjectType == kTableType;
        bool withIndexes = table;
        bool withData = table;
        TCheckList checks;
        // The checks hold references, so the dialog's ticks land in withIndexes and withData. Both
        // start ticked for a table; other objects get no checks.
        if (table)
            checks = {{u"インデックスも含める"_s, std::ref(withIndexes)}, {u"テーブルデータも含める"_s, std::ref(withData)}};
        QStringList owners;
        list.GetUser(owners, destination->database, false);
        QString name = entry.ObjectName;
        QString owner = schema;
        // Cancelling ends the run for the remaining entries too; what was pasted before stays.
        if (!pasteAsker().askTarget(caption, name, checks, owners, owner))
            return false;
        if (owner.trimmed().isEmpty()) {
            MsgBox(u"コピー先のスキーマを選択してください。"_s, MB_ICONWARNING);
            return false;
        }
        schema = owner;

        // A fresh copy per entry, so that the index choice for one table does not carry over to
        // the next.
        ScriptEnv entryEnv = env;
        entryEnv.script.Index = table && withIndexes;
        ScriptRequest request{entry.Database, entry.Schema, entry.ObjectName, owner, name, QString(), {}};
        if (entryEnv.script.Index) {
            Query q(&db);
            OpenCatalogQuery(q, pasteIndexQuery(list.IsAzure()), {entry.Schema, entry.ObjectName}, entry.Database);
            const QStringList indexes = CatalogColumn(q, 0);
            q.close();
            // Each index is asked for by name, and a cancel here also ends the whole run. The old
            // name is the key in renames, even when the user keeps it.
            for (const QString& index : indexes) {
                const std::optional<QString> newName = pasteAsker().askIndexName(caption, index);
                if (!newName)
                    return false;
                request.renames.insert(index, *newName);
            }
        }
        std::optional<QString> failure;
        QString leftOut;
        const QStringList script = entryScript(list, entryEnv, entry, request, failure, leftOut);
        const QString shownName = ObjectFailureName(entry.Schema, entry.ObjectName);
        // An object dropped since the copy, or one the server would not describe, has no
        // script: nothing runs for it, and the end of the run says why.
        if (failure) {
            told.failed << ObjectFailure{shownName, *failure};
            continue;
        }
        if (IsBlankScript(script))
            continue;
        // The use line comes first, so that the script's objects land in the destination and not
        // in the connection's current database.
        QStringList lines = pasteHead(env, destination->database) + script;
        // The rows are copied after the script, because the INSERT needs the new table to exist.
        if (table && withData) {
            lines += dataCopyStatements(readColumns(db, entry), env, entry.Database, entry.Schema, entry.ObjectName,
                                        owner, name);
        }
        RemoveRepeatedUse(lines);
        try {
            const DdlOutcome outcome =
                services().runDdl(list, DdlRequest{lines, destination->database, owner, name, {}, false, {}});
            // When nothing ran there is no incomplete copy to report.
            if (outcome != DdlOutcome::NotRun && !leftOut.isEmpty())
                told.partial << ObjectFailure{shownName, leftOut};
        } catch (const std::exception& e) {
            // The log window tells the script's own errors; a failure of the preview or log
            // window itself does not stop the entries after this one, and is told at the end.
            told.failed << ObjectFailure{shownName, ErrorText(e)};
        }
    }
    // True even when single entries failed, because others may have been created and the list has
    // to show them.
    return true;
}

} // namespace

void SetPasteAsker(PasteAsker* asker)
{
    installedAsker() = asker;
}

void CopySelectedObjects(TfrmObject& list)
{
    // Emptied before anything is read, so that a failing copy does not leave the previous
    // selection to be pasted.
    CopyObjects.clear();
    const TqvListView* view = list.lstObject();
    // The query reads sys.tables.temporal_type, a column that servers before version 13 lack, so
    // the test must come before it.
    const bool temporalTables = list.ServerVer() >= kTemporalHistoryVersion && !list.IsAzure();
    QStringList names;
    bool refused = false;
    for (const int row : view->selectedRows()) {
        const TqvListItem& item = view->item(row);
        if (item.imageIndex == kTableType && temporalTables &&
            isSystemVersioned(list.dmSQLServer()->Connection(), item)) {
            // A refused table is left out of both clipboards, and the loop goes on. One warning
            // after the loop covers all of them.
            refused = true;
            continue;
        }
        names << item.caption;
        CopyObjects.push_back(
            TCopyObjectList{item.subItems.value(0), item.subItems.value(1), item.caption, item.imageIndex});
    }
    QApplication::clipboard()->setText(names.join(u"\r\n"_s));
    if (refused) {
        MsgBox(u"テンポラルテーブルをコピーできませんでした。\r\nコピーする場合はテンポラルの設定を解除してください。"_s,
               MB_ICONWARNING);
    }
}

void PasteObjects(TfrmObject& list)
{
    if (CopyObjects.empty())
        return;
    // Held apart: a window closing while a script runs empties the clipboard.
    const std::vector<TCopyObjectList> entries = CopyObjects;
    bool done = false;
    PasteFailures told;
    try {
        done = pasteEntries(list, entries, told);
    } catch (const std::exception& e) {
        // Failures gathered before the exception are told first; they would be lost with the
        // return below.
        if (!told.empty())
            MsgBox(PasteFailuresText(told), MB_ICONWARNING);
        ShowErrorBox(e, u"オブジェクトの貼り付けを続けられませんでした。"_s);
        return;
    }
    // The reload comes before the message, so the list is already current while the user reads it.
    if (done)
        list.mainForm().mnuReloadClick(false);
    if (!told.empty())
        MsgBox(PasteFailuresText(told), MB_ICONWARNING);
}

void InstallObjectCopy()
{
    TfrmObject::SetObjectCommand(u"actCopy"_s, [](TfrmObject& list) {
        // Copying can throw from its catalog query and has no handler of its own; PasteObjects
        // catches the errors of its run itself.
        try {
            CopySelectedObjects(list);
        } catch (const std::exception& e) {
            ShowErrorBox(e, u"オブジェクトをコピーできませんでした。"_s);
        }
    });
    TfrmObject::SetObjectCommand(u"actPaste"_s, [](TfrmObject& list) { PasteObjects(list); });
}
