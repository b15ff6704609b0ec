// Copy and paste on an object list window over the scripted session: the clipboard the copy
// leaves, and the scripts a paste hands to the DDL road, recorded instead of run.
#include "controls/qvcomctrls.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "objects/common/findex_load.h"
#include "objects/schema/schemawindow_test.h"
#include "objects/tables/fconst_load.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/objcopy.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_model.h"
#include "support/msgboxrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalBlocker>

namespace objcopy_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Takes the place of the shell's services and keeps each request in order. It reports Done each
// time, so a paste carries on as if its script had run and the tests can read what would have been
// sent.
class RecordingServices final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject&, DdlRequest request) override
    {
        requests.push_back(std::move(request));
        return DdlOutcome::Done;
    }
    std::vector<DdlRequest> requests;
};

// Answers the paste's questions from a script: the target of each entry in turn, then the
// index names; a missing answer cancels.
class ScriptedPasteAsker final : public PasteAsker {
public:
    // One answer to the target question. The checks are matched to the dialog's boxes by position.
    struct Target {
        QString name;
        QString owner;
        QList<bool> checks = {};   // the boxes' states to set; empty keeps them
    };
    bool askTarget(const QString&, QString& name, const TCheckList& checks, const QStringList& owners,
                   QString& owner) override
    {
        // The owner is noted before it is overwritten below, so offeredOwners holds what the paste
        // proposed and not what the script answered. It is noted for a cancelled question too.
        offeredOwners << owner;
        seenOwners = owners;
        if (targets.isEmpty())
            return false;
        const Target t = targets.takeFirst();
        name = t.name;
        owner = t.owner;
        // Stops at the shorter of the two lists. Each value is a reference wrapper, so the
        // assignment reaches the caller's own flag although the list itself is const.
        for (int i = 0; i < t.checks.size() && i < checks.size(); ++i)
            checks[i].value.get() = t.checks[i];
        return true;
    }
    std::optional<QString> askIndexName(const QString&, const QString& oldName) override
    {
        // Noted before the answer is looked up, so a question that ends in a cancel still counts
        // as asked.
        askedIndexes << oldName;
        if (indexNames.isEmpty())
            return std::nullopt;
        return indexNames.takeFirst();
    }
    QList<Target> targets;
    QStringList indexNames;
    QStringList askedIndexes;
    QStringList offeredOwners;
    QStringList seenOwners;
};

// Merges the logon answers with those for tables, indexes and constraints, so one scripted
// connection can serve the whole range of pastes below.
QJsonObject copyFixture()
{
    return logonFixtureWith({kDir + u"/fixtures/objcopy.json"_s, kDir + u"/fixtures/table-items.json"_s,
                             kDir + u"/fixtures/table-checked.json"_s,
                             testDataDir() + u"/objects/common/fixtures/index.json"_s,
                             testDataDir() + u"/objects/tables/fixtures/constraint.json"_s});
}

// Depth-first search below a node for the first one with the given image. The starting node itself
// is not tested, and items that are not TqvTreeNode are passed over but still searched. Returns
// null when nothing matches.
TqvTreeNode* nodeWithImage(QTreeWidgetItem* from, int image)
{
    for (int i = 0; i < from->childCount(); ++i) {
        auto* node = dynamic_cast<TqvTreeNode*>(from->child(i));
        if (node && node->imageIndex() == image)
            return node;
        if (TqvTreeNode* deeper = nodeWithImage(from->child(i), image))
            return deeper;
    }
    return nullptr;
}

// Opens one object list window on a scripted connection and redirects the two exits of a paste:
// its questions go to asker and its scripts to recorder. A test fills CopyObjects by hand or by a
// copy, picks a tree node, queues the answers and calls PasteObjects.
class CopyPasteTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Both option sets are globals that the tests and the paste's check boxes can change, so
        // they are saved here and written back in TearDown.
        m_option = Option;
        m_script = ScriptOption;
        // A paste finds the script writer by object type, so the types pasted below need one
        // registered: 45 for tables, 46 for indexes and 66 for constraints.
        ScriptWriters().add(45, writeTableScript);
        ScriptWriters().add(46, writeIndexScript);
        ScriptWriters().add(66, writeConstraintScript);
        // The window takes over the connection. The back end behind it is handed out through
        // script, a plain pointer that the fixture does not own and uses only to look at the
        // calls.
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(copyFixture(), script));
        ASSERT_NE(list, nullptr);
        SetServices(&recorder);
        SetPasteAsker(&asker);
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are reset before those members are
        // destroyed. CopyObjects is global as well and would otherwise carry its entries into the
        // next test.
        SetServices(nullptr);
        SetPasteAsker(nullptr);
        CopyObjects.clear();
        Option = m_option;
        ScriptOption = m_script;
        WindowTest::TearDown();
    }
    void addItem(const QString& name, int type, bool selected = true)
    {
        // The sub-items follow the column order set in SetUp: database, schema, type name. A copy
        // of such a row is expected to yield the same database and schema.
        const int row = list->lstObject()->addItem(
            TqvListItem{name, {u"Sales"_s, u"dbo"_s, ObjectTypeName(type)}, type});
        list->lstObject()->setSelected(row, selected);
    }
    void selectOwnDatabase()
    {
        // Looks below each top-level item for image 116, the connection's own database, and stops
        // at the first hit.
        QTreeWidget* tree = list->lstTree();
        TqvTreeNode* own = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !own; ++i)
            own = nodeWithImage(tree->topLevelItem(i), 116);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(own, nullptr);
        // Without the list's refill: only the paste's own statements are under test.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(own);
    }
    QString sent(const DdlRequest& r) const { return r.script.join(u"\r\n"_s); }

    TfrmObject* list = nullptr;
    ScriptedBackEnd* script = nullptr;
    RecordingServices recorder;
    ScriptedPasteAsker asker;

private:
    TqvOption m_option;
    TScriptOption m_script;
};

} // namespace

TEST_F(CopyPasteTest, ATemporalTableIsRefusedAndTheOthersCopied)
{
    // Both rows are selected, but the server's answers describe Hist as temporal, so only Items
    // may reach the clipboard while a single message tells of the other.
    addItem(u"Items"_s, 45);
    addItem(u"Hist"_s, 45);
    const MsgBoxRecorder boxes;
    CopySelectedObjects(*list);
    ASSERT_EQ(CopyObjects.size(), 1U);
    EXPECT_EQ(CopyObjects[0].ObjectName, u"Items"_s);
    EXPECT_EQ(CopyObjects[0].Database, u"Sales"_s);
    EXPECT_EQ(CopyObjects[0].Schema, u"dbo"_s);
    EXPECT_EQ(CopyObjects[0].ObjectType, 45);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Items"_s);
    ASSERT_EQ(boxes.texts().size(), 1);
    // Carriage returns are removed so that the comparison does not depend on the message's line
    // ends.
    EXPECT_EQ(boxes.texts()[0].remove(u'\r'), u"テンポラルテーブルをコピーできませんでした。\n"
                                              "コピーする場合はテンポラルの設定を解除してください。"_s);

    // Copying with nothing selected empties both the object list and the system clipboard; the
    // earlier Items entry must not survive it.
    list->lstObject()->setSelected(0, false);
    list->lstObject()->setSelected(1, false);
    CopySelectedObjects(*list);
    EXPECT_TRUE(CopyObjects.empty());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(CopyPasteTest, ClosingAnotherObjectListEmptiesTheClipboard)
{
    addItem(u"Items"_s, 45);
    CopySelectedObjects(*list);
    ASSERT_EQ(CopyObjects.size(), 1U);
    // The second window gets its own connection and back end, so closing it does not touch the one
    // the copy was made from.
    ScriptedBackEnd* other = nullptr;
    TfrmObject* second = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                            std::make_unique<FixtureConnection>(copyFixture(), other));
    ASSERT_NE(second, nullptr);
    second->close();
    // Runs pending deferred deletions at once, so that whatever the window's destruction does has
    // happened before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CopyObjects.empty());
}

// A table with its key and an index, both renamed, and its rows: every statement names the
// copy, the source only in the SELECT.
TEST_F(CopyPasteTest, ATableIsPastedUnderItsNewNamesWithIndexesAndRows)
{
    // Both settings run in one test, since the bracketing changes the expected text of the CREATE
    // and ALTER statements but not that of the row copy.
    for (const bool lower : {true, false}) {
        SCOPED_TRACE(lower);
        Option.UseLowerName = lower;
        // The recorder outlives a round, so its requests are dropped to make requests[0] belong to
        // the current one.
        recorder.requests.clear();
        CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"Items"_s, 45}};
        selectOwnDatabase();
        asker.targets = {{u"Items2"_s, u"new"_s}};
        // The answers are used in the order of the questions: the key PK_Items first, then the
        // index IX_Items_name.
        asker.indexNames = {u"PK_I2"_s, u"IX_B"_s};
        PasteObjects(*list);
        // askedIndexes keeps growing over the rounds. After the second it holds four names, and
        // mid(2) takes the last two.
        EXPECT_EQ(asker.askedIndexes.mid(asker.askedIndexes.size() - 2), (QStringList{u"PK_Items"_s, u"IX_Items_name"_s}));
        ASSERT_EQ(recorder.requests.size(), 1U);
        const DdlRequest& r = recorder.requests[0];
        EXPECT_EQ(r.database, u"Sales"_s);
        EXPECT_EQ(r.schema, u"new"_s);
        EXPECT_EQ(r.objName, u"Items2"_s);
        const QString text = sent(r);
        // Names are bracketed as the option says; "new" is a reserved word, always bracketed.
        const auto name = [lower](const QString& n) { return lower ? u'[' + n + u']' : n; };
        // For Items2 this gives [new].[Items2] with the option on and [new].Items2 with it off.
        const QString copy = u"[new]."_s + name(u"Items2"_s);
        EXPECT_TRUE(text.startsWith(u"use [Sales]\r\ngo\r\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"CREATE TABLE "_s + copy + u"\r\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"ALTER TABLE "_s + copy + u" ADD CONSTRAINT "_s + name(u"PK_I2"_s)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"CREATE INDEX "_s + name(u"IX_B"_s) + u"\r\nON "_s + copy + u"\r\n"_s))
            << text.toStdString();
        // The rows are copied with full brackets under either setting. The code column is the
        // identity, so the insert is wrapped in SET IDENTITY_INSERT ON and OFF.
        EXPECT_TRUE(text.contains(u"SET IDENTITY_INSERT [new].[Items2] ON\r\ngo\r\nINSERT INTO [new].[Items2]\r\n"
                                  "  ([code], [name], [note])\r\n"
                                  "  SELECT [code], [name], [note] FROM [Sales].[dbo].[Items]\r\ngo\r\n"
                                  "SET IDENTITY_INSERT [new].[Items2] OFF"_s))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"[total]"_s)) << "a computed column takes no value";
        // The SELECT is the one place where the source may be named. With it cut out, neither
        // spelling of the source may be left, or a statement would act on the original table.
        const QString withoutSource = QString(text).remove(u"FROM [Sales].[dbo].[Items]"_s);
        EXPECT_FALSE(withoutSource.contains(u"[dbo].[Items]"_s)) << text.toStdString();
        EXPECT_FALSE(withoutSource.contains(u"dbo.Items"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"PK_Items"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"IX_Items_name"_s)) << text.toStdString();
    }
}

TEST_F(CopyPasteTest, APastedIndexTakesItsNewNameOnTheTableOfTheNewSchema)
{
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, 46}};
    selectOwnDatabase();
    // An index pasted by itself gets its new name from the target question, so askIndexName is not
    // called. Its table keeps the name Orders and only the schema changes to new.
    asker.targets = {{u"IX_New"_s, u"new"_s}};
    PasteObjects(*list);
    ASSERT_EQ(recorder.requests.size(), 1U);
    const QString text = sent(recorder.requests[0]);
    EXPECT_TRUE(text.contains(u"INDEX [IX_New]\r\nON [new].[Orders]"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"IX_Recent"_s)) << text.toStdString();
    EXPECT_TRUE(asker.askedIndexes.isEmpty());
}

TEST_F(CopyPasteTest, APastedConstraintTakesItsNewNameOnTheTableOfTheNewSchema)
{
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"UQ_a"_s, 66}};
    selectOwnDatabase();
    // As with an index, the answer names the constraint and the schema, while the table stays
    // Orders.
    asker.targets = {{u"UQ_b"_s, u"new"_s}};
    PasteObjects(*list);
    ASSERT_EQ(recorder.requests.size(), 1U);
    const QString text = sent(recorder.requests[0]);
    EXPECT_TRUE(text.contains(u"ALTER TABLE [new].[Orders] ADD CONSTRAINT [UQ_b]"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"UQ_a"_s)) << text.toStdString();
}

TEST_F(CopyPasteTest, CancellingAnIndexNameSendsNothingAndSkipsTheReload)
{
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"Items"_s, 45}};
    selectOwnDatabase();
    asker.targets = {{u"Items2"_s, u"new"_s}};
    asker.indexNames = {u"PK_I2"_s};   // the second name is cancelled
    // The window has already sent statements while opening, so only the calls from this position
    // on belong to the paste.
    const std::size_t before = script->calls().size();
    PasteObjects(*list);
    // The table's own script is held back too: cancelling the second name gives up the whole
    // entry, not just the one index.
    EXPECT_TRUE(recorder.requests.empty());
    for (std::size_t i = before; i < script->calls().size(); ++i)
        EXPECT_FALSE(script->calls()[i].sql.contains(u"CREATE"_s, Qt::CaseInsensitive));
}

TEST_F(CopyPasteTest, AnEntryDroppedSinceTheCopyIsSkippedToldAndTheOthersPasted)
{
    // A writer made up for views that plays three outcomes by name: gone no longer exists, v3 is
    // written but reports one skipped part with its reason, and v1 is written in full.
    ScriptWriters().add(47, [](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        if (r.name == u"gone"_s)
            return ScriptWriteResult::missing();
        WriteScriptItems(sink, {u"CREATE VIEW [%1].[%2] AS SELECT 1"_s.arg(r.newSchema, r.newName), kGoItem}, env);
        ScriptWriteResult result = ScriptWriteResult::written();
        if (r.name == u"v3"_s) {
            result.skipped << u"IX_v3"_s;
            result.skippedReasons << u"Invalid object name 'IX_v3'."_s;
        }
        return result;
    });
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"v1"_s, 47}, TCopyObjectList{u"Sales"_s, u"dbo"_s, u"gone"_s, 47},
                   TCopyObjectList{u"Sales"_s, u"dbo"_s, u"v3"_s, 47}};
    selectOwnDatabase();
    // One target for each entry, including gone. That entry uses up c2, which is why the second
    // request below carries c3.
    asker.targets = {{u"c1"_s, u"dbo"_s}, {u"c2"_s, u"dbo"_s}, {u"c3"_s, u"dbo"_s}};
    const MsgBoxRecorder boxes;
    PasteObjects(*list);
    // The run ends with a single message in two sections: the objects not pasted at all, then
    // those pasted with a part left out. v3 is in the second section and still has its request.
    EXPECT_EQ(boxes.texts(), QStringList{u"貼り付けられなかったオブジェクト: 1 件\ndbo.gone: オブジェクトが見つかりません。\n\n"
                                         u"一部を除いて貼り付けたオブジェクト: 1 件\ndbo.v3: IX_v3: Invalid object name 'IX_v3'."_s});
    ASSERT_EQ(recorder.requests.size(), 2U);
    EXPECT_EQ(recorder.requests[0].script, (QStringList{u"use [Sales]"_s, u"go"_s, u"CREATE VIEW [dbo].[c1] AS SELECT 1"_s, u"go"_s}));
    EXPECT_EQ(recorder.requests[1].objName, u"c3"_s);
    EXPECT_EQ(CopyObjects.size(), 3U) << "a paste leaves the clipboard as it was";
}

// The copy of a table refuses what the original refuses: its check constraint comes along
// under a name of the copy's. A table whose constraint the server would not describe is not
// pasted without it: the run names it with the server's text.
TEST_F(CopyPasteTest, ATablesCheckConstraintIsCopiedAndAnUnreadableOneIsTold)
{
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"Priced"_s, 45},
                   TCopyObjectList{u"Sales"_s, u"dbo"_s, u"Guarded"_s, 45}};
    selectOwnDatabase();
    // The two false values clear the first two check boxes, so these pastes run with both turned
    // off.
    asker.targets = {{u"Priced2"_s, u"new"_s, {false, false}}, {u"Guarded2"_s, u"new"_s, {false, false}}};
    const MsgBoxRecorder boxes;
    PasteObjects(*list);
    // Only Priced produces a request. Guarded was answered as well, but its unreadable constraint
    // holds back its whole script.
    ASSERT_EQ(recorder.requests.size(), 1U);
    const QString text = sent(recorder.requests[0]);
    // The constraint is named after the new table, CK_Priced2, and is both added and enabled under
    // that name.
    EXPECT_TRUE(text.contains(u"ALTER TABLE [new].[Priced2] ADD CONSTRAINT [CK_Priced2]\r\nCHECK (([qty]>(0)))\r\ngo\r\n"
                              u"ALTER TABLE [new].[Priced2] CHECK CONSTRAINT [CK_Priced2]"_s))
        << text.toStdString();
    ASSERT_EQ(boxes.texts().size(), 1);
    // Only the beginning is compared, up to the constraint's name; the server's own text is looked
    // for separately.
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"貼り付けられなかったオブジェクト: 1 件\ndbo.Guarded: 制約 CK_Guarded_qty"_s))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(u"The SELECT permission was denied"_s));
}

TEST_F(CopyPasteTest, TheServerNodeAndAnEmptyOwnerEndTheRun)
{
    CopyObjects = {TCopyObjectList{u"Sales"_s, u"dbo"_s, u"Items"_s, 45}};
    QTreeWidget* tree = list->lstTree();
    {
        // The first top-level item is the server node. With databases listed first it names no
        // database, so this paste ends before a target is asked for.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(tree->topLevelItem(0));
    }
    const MsgBoxRecorder boxes;
    PasteObjects(*list);
    selectOwnDatabase();
    // An empty owner is an answer, not a cancel: the run ends with a message asking for a schema.
    asker.targets = {{u"Items2"_s, QString()}};
    PasteObjects(*list);
    EXPECT_EQ(boxes.texts(), (QStringList{u"貼り付け先のデータベースを選択してください。"_s,
                                          u"コピー先のスキーマを選択してください。"_s}));
    EXPECT_TRUE(recorder.requests.empty());
    // The first paste asked nothing, so entry 0 comes from the second. value() returns an empty
    // string when there is no entry, where an index would be out of range.
    EXPECT_EQ(asker.offeredOwners.value(0), u"dbo"_s) << "the own database offers the default schema";
}

} // namespace objcopy_test
