// Compiling an existing table in its window on a scripted connection: the re-creation road
// with its transaction, failures that leave table and window as they were, refusals before
// anything runs, and the ALTER road.
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_compile_fakes_test.h"
#include "shell/ddlroad.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"
#include "support/fixturejson.h"

#include <QCoreApplication>
#include <QTimer>

namespace ftable_compile_test {

using namespace Qt::StringLiterals;

namespace {

// The batches of a section ("-- name" line) of golden/table-compile.sql.
QStringList goldenRun(const QString& section)
{
    // The path comes from the QV_TEST_DATA_DIR macro, so the file is found whatever the working
    // directory is.
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/golden/table-compile.sql"_s);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    // The line break is part of the search text, so the section name must run to the end of its
    // line. A longer name that merely begins with it does not match.
    const qsizetype from = text.indexOf(u"-- "_s + section + u"\r\n"_s);
    // An unknown section gives an empty list, not an error. The callers guard against it with
    // ASSERT_GT on the size or ASSERT_GE on the failing index, since an empty expectation would
    // otherwise prove nothing.
    if (from < 0)
        return {};
    const qsizetype body = text.indexOf(u"\r\n"_s, from) + 2;
    // A section ends at the next line that starts with "-- ". A batch in the golden file therefore
    // cannot hold such a line itself, or the section would be cut off there.
    const qsizetype next = text.indexOf(u"\r\n-- "_s, body);
    QStringList batches = text.mid(body, next < 0 ? -1 : next - body).split(u"\r\ngo\r\n"_s);
    // The end of the section decides what the split leaves behind. After "go" and a line break the
    // last piece is empty and is dropped. When the next header follows at once, that line break
    // was cut off with the header, so the last batch still carries "\r\ngo", and those four
    // characters are chopped.
    if (batches.last().isEmpty())
        batches.removeLast();
    else if (batches.last().endsWith(u"\r\ngo"_s))
        batches.last().chop(4);
    return batches;
}

// A scripted answer with no columns or rows, which is enough for DDL. The error key is added only
// when there is an error, so a plain entry stands for a statement that succeeds.
QJsonObject statementEntry(const QString& sql, const QJsonObject& error = {})
{
    QJsonObject e{{u"sql"_s, sql}};
    if (!error.isEmpty())
        e.insert(u"error"_s, error);
    return e;
}

// Records what the road would run and runs nothing.
class RecordingServices final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject&, DdlRequest request) override
    {
        // The request is moved into the list, so a test can look at its script and its
        // allOrNothing flag after the compile has returned.
        requests.push_back(std::move(request));
        return DdlOutcome::NotRun;
    }
    // Requests add up over the life of the recorder. A test that compiles more than once clears
    // the list before it expects exactly one.
    std::vector<DdlRequest> requests;
};

// Swaps process-wide state (script writers, script options, clock, shell services) for test
// doubles and puts it back afterwards. A test opens the window with openItems(), edits the grid,
// calls compile(), and then reads either what the scripted connection received or, after record(),
// what would have been run.
class TableCompileTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ClearObjectOpeners();
        InstallTableWindow();
        // Both globals are copied before the fakes and the changed options go in. TearDown
        // restores these copies, so saving later would carry the fakes into other tests.
        m_writers = ScriptWriters();
        m_scriptOption = ScriptOption;
        ScriptWriters().add(46, fakeScriptWriter(u"INDEX"_s));
        ScriptWriters().add(57, fakeScriptWriter(u"TRIGGER"_s));
        // A fixed clock keeps any date written into a script the same on each run, so it can be
        // compared with the golden text.
        SetScriptEnvClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        // The user's script options: no schema, no use head, DROP on; captures ignore them.
        ScriptOption.Owner = 2;
        ScriptOption.Database = 3;
        ScriptOption.Drop = true;
        // A successful run lets the DDL log close by itself. A failed run keeps it open, and the
        // rollback test has to close it through closeDdlLogWhenEnded().
        Option.CloseDDL = true;
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the global services pointer must be reset
        // before the fixture is destroyed.
        SetServices(nullptr);
        SetScriptEnvClock({});
        ScriptWriters() = m_writers;
        ScriptOption = m_scriptOption;
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // The window of dbo.Items on a v13 connection; `first` answers before the table's entries.
    TfrmTable* openItems(const QJsonArray& first = {})
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        // The statements are joined from the most specific to the most general: the test's own
        // entries, the table's, the user list, then the general window fixture. A test overrides
        // an answer by passing its entry in `first`, so this order must stay.
        QJsonArray statements = first;
        for (const QJsonValue& v : readFixture(u"table-compile.json"_s).value(u"statements"_s).toArray())
            statements << v;
        // The SQL text is built by the same function the program uses, for version 13, so this
        // entry follows any change to that query.
        statements << QJsonObject{{u"sql"_s, UserListSql(ServerKind{13, false, 13}, u"Sales"_s, false)},
                                  {u"columns"_s, fixtureColumns({u"name"_s})},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}};
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        fixture.insert(u"statements"_s, statements);
        TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                               std::make_unique<ScriptedConnection>(fixture, script));
        return TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, u"Items"_s, omDefine);
    }
    // The compile command, as the user gives it once the edits enabled it.
    static void compile(TfrmTable* w)
    {
        // The enabled state is refreshed by hand before it is checked. Triggering a disabled
        // QAction does nothing, so without the assertion a compile that never started could look
        // like one that ran nothing.
        w->UpdateActions();
        ASSERT_TRUE(w->actCompile->isEnabled());
        w->actCompile->trigger();
    }
    static void deleteRow(TfrmTable* w, int row)
    {
        // The delete handler takes no row and works on the grid's current cell, so the cell is set
        // first. Row 0 is the header: row 3 is the third column, note.
        w->grdColumn->setCurrentCell(tgName, row);
        w->btnColDeleteClick();
    }
    // The statements without a query id (the DDL) sent since `from`.
    QStringList ddlSince(size_t from) const
    {
        // `from` is the number of calls noted earlier, so it is also the index of the first call
        // made after that moment.
        QStringList out;
        const auto calls = script->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].queryId.isEmpty())
                out << calls[i].sql;
        }
        return out;
    }
    // Tells whether a query with this id was sent since `from`. The tests use it to prove that
    // something did not happen, such as a reload or a capture of permissions.
    bool queried(const QString& id, size_t from) const
    {
        const auto calls = script->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].queryId == id)
                return true;
        }
        return false;
    }
    // The road replaced by a recorder.
    RecordingServices& record()
    {
        // From here on compiles reach the recorder and no DDL is sent to the scripted connection.
        // The list is not cleared here, and TearDown takes the recorder out again.
        SetServices(&m_recorder);
        return m_recorder;
    }

    // Null until openItems() hands it to the scripted connection, so calls() and events() can be
    // read only after a window was opened.
    ScriptedBackEnd* script = nullptr;

private:
    ScriptWriterRegistry m_writers;
    TScriptOption m_scriptOption;
    RecordingServices m_recorder;
};

// Turns each batch into an entry that succeeds, in the same order.
QJsonArray entriesOf(const QStringList& batches)
{
    QJsonArray out;
    for (const QString& b : batches)
        out << statementEntry(b);
    return out;
}

} // namespace

TEST_F(TableCompileTest, DeletingAColumnRecreatesTheTableWithRowsIndexesTriggersAndPermissions)
{
    // The golden batches serve twice: as the answers the connection gives and as the exact
    // sequence expected from the compile.
    const QStringList batches = goldenRun(u"deleted column"_s);
    ASSERT_GT(batches.size(), 10);
    TfrmTable* w = openItems(entriesOf(batches));
    deleteRow(w, 3);
    ASSERT_TRUE(w->Modified());

    // Both marks are taken after the edit, so the queries that opened the window are not counted
    // as part of the compile.
    const size_t calls = script->calls().size();
    const qsizetype events = script->events().size();
    compile(w);
    EXPECT_EQ(ddlSince(calls), batches);
    const QStringList tran = script->events().mid(events);
    // At least two events are required because the next lines index the first two. Later events
    // are allowed.
    ASSERT_GE(tran.size(), 2);
    EXPECT_EQ(tran.first(), u"begin"_s);
    EXPECT_EQ(tran[1], u"commit"_s) << tran.join(u", "_s).toStdString();
    EXPECT_FALSE(w->Modified());
    // The count includes the header: header, code, name and the empty entry row make 4.
    EXPECT_EQ(w->grdColumn->RowCount(), 4) << "reloaded: two columns and the entry row";
    EXPECT_EQ(w->grdColumn->Cells(tgName, 2), u"name"_s);
}

TEST_F(TableCompileTest, AFailingBatchRollsBackAndKeepsTheEdits)
{
    const QStringList batches = goldenRun(u"deleted column"_s);
    struct Case {
        const char* why;
        // Matched as a prefix, so a case need not repeat the whole batch.
        QString failing;   // the start of the failing batch
        QJsonObject error;
    };
    const Case cases[] = {
        {"the CREATE fails", u"CREATE TABLE [dbo].[Items]"_s,
         QJsonObject{{u"number"_s, 2714}, {u"state"_s, u"42S01"_s},
                     {u"message"_s, u"There is already an object named 'Items' in the database."_s}}},
        {"another table's foreign key refuses the DROP", u"IF EXISTS"_s,
         QJsonObject{{u"number"_s, 3726}, {u"state"_s, u"42000"_s},
                     {u"message"_s, u"Could not drop object 'dbo.Items' because it is referenced by a FOREIGN KEY "
                                    u"constraint."_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QJsonArray entries;
        qsizetype failing = -1;
        for (qsizetype i = 0; i < batches.size(); ++i) {
            // Just the first batch with this prefix fails. Later batches that start the same way
            // keep their normal answer, which leaves one clear point of failure.
            const bool fails = failing < 0 && batches[i].startsWith(c.failing);
            if (fails)
                failing = i;
            entries << statementEntry(batches[i], fails ? c.error : QJsonObject());
        }
        ASSERT_GE(failing, 0);
        TfrmTable* w = openItems(entries);
        deleteRow(w, 3);
        const size_t calls = script->calls().size();
        const qsizetype events = script->events().size();
        QStringList log;
        // The watcher must be set before compile(), because its timer has to fire while the run's
        // log is open. Set afterwards, it would come too late to close the log.
        closeDdlLogWhenEnded(&log);
        compile(w);
        // The failing batch was itself sent, so it belongs to the expected list: if index 3 fails,
        // batches 0 to 3 are expected.
        EXPECT_EQ(ddlSince(calls), batches.mid(0, failing + 1)) << "nothing after the failing batch";
        EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"rollback"_s}));
        EXPECT_TRUE(log.join(u'\n').contains(c.error.value(u"message"_s).toString()));
        // A reload would replace the grid with the server's columns and lose the edits, so the
        // table query must not appear again.
        EXPECT_FALSE(queried(u"table.qryTable"_s, calls)) << "no reload";
        EXPECT_TRUE(w->Modified());
        EXPECT_EQ(w->grdColumn->RowCount(), 4) << "the user's grid";
        // The compile left the edits in place, so the flag is cleared to let the window close as
        // if nothing were pending.
        w->SetModified(false);
        w->close();
        // Deferred deletions normally wait for the event loop. Sending them now finishes with this
        // window before the next case opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TableCompileTest, WhatCannotBeCapturedRefusesBeforeAnythingRunsWhileAlterStillCompiles)
{
    struct Case {
        const char* why;
        QJsonArray first;
        bool indexWriter;
        QString message;
    };
    const Case cases[] = {
        {"no index writer", {}, false, u"IX_Items_name のスクリプトを作成できないため、テーブルを再作成できません。"_s},
        {"a column permission",
         {fixtureEntry(u"table.columnPermissions"_s, {u"dbo"_s, u"Items"_s}, {u"n"_s}, {QJsonArray{1}})}, true,
         u"列単位の権限が設定されているため、テーブルを再作成できません。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The registry is built anew for each case, so a writer from the case before cannot
        // linger. In the first case kind 46 stays unregistered and the index cannot be scripted.
        ScriptWriterRegistry writers;
        if (c.indexWriter)
            writers.add(46, fakeScriptWriter(u"INDEX"_s));
        writers.add(57, fakeScriptWriter(u"TRIGGER"_s));
        ScriptWriters() = writers;
        RecordingServices& road = record();
        road.requests.clear();
        TfrmTable* w = openItems(c.first);
        deleteRow(w, 3);
        QString text;
        // The answer is prepared before compile(), since the message box appears during it. The
        // text shown is stored in `text`.
        answer(IDOK, &text);
        compile(w);
        EXPECT_EQ(text, c.message);
        EXPECT_TRUE(road.requests.empty()) << "nothing runs";
        EXPECT_TRUE(w->Modified());
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // An ALTER of the same table captures nothing.
        w = openItems(c.first);
        // Editing a comment needs no re-creation, so the obstacle that stopped the deletion above
        // does not matter here.
        w->grdColumn->SetEditText(tgComment, 3, u"メモ"_s);
        compile(w);
        ASSERT_EQ(road.requests.size(), 1u);
        EXPECT_FALSE(road.requests[0].allOrNothing);
        // The update procedure is expected because note already has a description. A column
        // without one gets sp_addextendedproperty, as total does in the computed column test.
        EXPECT_TRUE(road.requests[0].script.join(u'\n').contains(u"sp_updateextendedproperty"_s))
            << road.requests[0].script.join(u'\n').toStdString();
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TableCompileTest, AlterInPlaceIsAllOrNothingOnlyWhenItDropsAConstraint)
{
    struct Case {
        const char* why;
        std::function<void(TfrmTable*)> edit;
        bool allOrNothing;
        QString contains;
    };
    // The first case changes the column without dropping anything, so its batches need no common
    // transaction. The other two drop a default or the primary key before putting a new one in
    // place, and a failure in between would leave the table without it.
    const Case cases[] = {
        {"rename and a new type",
         [](TfrmTable* w) {
             w->grdColumn->SetEditText(tgName, 3, u"remark"_s);
             w->grdColumn->SetEditText(tgLength, 3, u"200"_s);
         },
         false, u"ALTER COLUMN  [remark]"_s},
        {"a changed default", [](TfrmTable* w) { w->grdColumn->SetEditText(tgDefault, 2, u"('y')"_s); }, true,
         u" DROP CONSTRAINT [DF_Items_name]"_s},
        {"the key moved", [](TfrmTable* w) { w->grdColumn->SetEditText(tgPrimary, 2, u"1"_s); }, true,
         u"DROP CONSTRAINT [PK_Items]"_s},
    };
    RecordingServices& road = record();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        road.requests.clear();
        TfrmTable* w = openItems();
        const size_t calls = script->calls().size();
        c.edit(w);
        compile(w);
        // An assertion rather than an expectation, because the following lines read element 0.
        ASSERT_EQ(road.requests.size(), 1u);
        const QString text = road.requests[0].script.join(u"\r\n"_s);
        EXPECT_EQ(road.requests[0].allOrNothing, c.allOrNothing);
        EXPECT_TRUE(text.contains(c.contains)) << text.toStdString();
        // Copying rows to a new table would need an INSERT INTO, so the absence of INTO shows that
        // the table is altered in place.
        EXPECT_FALSE(text.contains(u"INTO"_s)) << "no copy";
        EXPECT_FALSE(queried(u"table.columnPermissions"_s, calls)) << "nothing captured";
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TableCompileTest, QuestionsAndChecksThatStopTheCompile)
{
    RecordingServices& road = record();
    {
        SCOPED_TRACE("data not kept: the data-loss question, No");
        // With this option off, re-creating the table would not carry the rows over, so the
        // compile asks first. Answering No must leave both the server and the edits alone.
        Option.BackupData = false;
        TfrmTable* w = openItems();
        deleteRow(w, 3);
        QString text;
        answer(IDNO, &text);
        compile(w);
        EXPECT_TRUE(text.startsWith(u"テーブルを再作成する為、既存のデータは全て失われます。"_s));
        EXPECT_TRUE(road.requests.empty());
        EXPECT_TRUE(w->Modified());
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Option is global, so the value is set back for the block below and for later tests.
        Option.BackupData = true;
    }
    {
        SCOPED_TRACE("a system-versioned table from the definition page");
        // This entry goes in through `first` and so answers the temporal query ahead of the
        // table's own entries. It describes dbo.Items as versioned, with ItemsHistory as history
        // table and since/until as its period columns.
        const QJsonObject versioned = fixtureEntry(
            u"table.qryTemporal"_s, {301},
            {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s, u"start_time_desc"_s,
             u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s, u"end_time_hidden"_s},
            {QJsonArray{2, u"dbo"_s, u"ItemsHistory"_s, u"since"_s, u"AS_ROW_START"_s, 0, u"until"_s, u"AS_ROW_END"_s,
                        0}});
        TfrmTable* w = openItems({versioned});
        ASSERT_TRUE(w->chkCreateTmpTbl->isChecked());
        // The same comment edit compiles through ALTER on an ordinary table; here it is refused
        // because the table is to be created as a temporal one.
        w->grdColumn->SetEditText(tgComment, 3, u"メモ"_s);
        QString text;
        answer(IDOK, &text);
        compile(w);
        EXPECT_EQ(text, u"テンポラルテーブルとして作成する場合は、権限タブとテンポラルタブ以外の情報を変更できません。"_s);
        EXPECT_TRUE(road.requests.empty());
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// dbo.Items with a fourth column computed from the key (persisted, NOT NULL): the grid shows
// its definition read-only, a type typed over it is refused with a message and nothing runs,
// and the other edits keep it through both roads.
TEST_F(TableCompileTest, AComputedColumnShowsItsDefinitionAndRefusesATypeChange)
{
    // A default-constructed QJsonValue is JSON null, which stands for SQL NULL in the rows below.
    const QJsonValue null;
    // Row values are matched to the field names by position, so a new field needs a value at the
    // same place in each row. The nvarchar lengths must agree with each other at two bytes a
    // character: 40 bytes for 20 characters, 200 for 100. Only total has is_computed set, with its
    // definition and the persisted flag beside it.
    const QJsonObject columns = fixtureEntry(
        u"table.qryColumn"_s, {301},
        {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s, u"NUMERIC_SCALE"_s,
         u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s, u"comment"_s, u"isIdentity"_s,
         u"isPrimary"_s, u"scale"_s, u"collation"_s, u"is_computed"_s, u"computed_definition"_s, u"is_persisted"_s},
        {QJsonArray{u"code"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 0, u"Y"_s, 0, null, 0, null, null},
         QJsonArray{u"name"_s, u"nvarchar"_s, 40, null, null, 20, u"N"_s, u"('x')"_s, null, 0, u"N"_s, 0, null, 0, null,
                    null},
         QJsonArray{u"note"_s, u"nvarchar"_s, 200, null, null, 100, u"Y"_s, null, u"備考"_s, 0, u"N"_s, 0, null, 0,
                    null, null},
         QJsonArray{u"total"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 0, u"N"_s, 0, null, 1,
                    u"([code]*(2))"_s, 1}});
    RecordingServices& road = record();
    {
        SCOPED_TRACE("the type cell");
        TfrmTable* w = openItems({columns});
        // The cell is put together from the definition and the persisted flag: "([code]*(2))" with
        // is_persisted 1 gives "AS ([code]*(2)) PERSISTED".
        EXPECT_EQ(w->grdColumn->Cells(tgType, 4), u"AS ([code]*(2)) PERSISTED"_s);
        EXPECT_EQ(w->grdColumn->Cells(tgLength, 4), QString());
        // Selecting a cell switches goEditing for the whole grid. The checks therefore go from off
        // to on, to show that the comment cell of the same row and the type cell of a stored
        // column turn editing back on.
        w->grdColumnSelectCell(tgType, 4);
        EXPECT_FALSE(w->grdColumn->Options().testFlag(goEditing)) << "read-only";
        w->grdColumnSelectCell(tgComment, 4);
        EXPECT_TRUE(w->grdColumn->Options().testFlag(goEditing));
        w->grdColumnSelectCell(tgType, 2);
        EXPECT_TRUE(w->grdColumn->Options().testFlag(goEditing)) << "a stored column's type";

        // SetEditText writes to the cell even though the user could not type there, so this
        // reaches the compile's own check and not just the read-only state of the grid.
        w->grdColumn->SetEditText(tgType, 4, u"bigint"_s);
        QString text;
        answer(IDOK, &text);
        compile(w);
        EXPECT_EQ(text, u"列「total」は計算列のため、型を変更できません。"_s);
        EXPECT_TRUE(road.requests.empty()) << "no statement";
        EXPECT_TRUE(w->Modified()) << "the edit stays";
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        SCOPED_TRACE("a comment on it: ALTER, the column untouched");
        TfrmTable* w = openItems({columns});
        w->grdColumn->SetEditText(tgComment, 4, u"合計"_s);
        compile(w);
        ASSERT_EQ(road.requests.size(), 1u);
        const QString text = road.requests[0].script.join(u"\r\n"_s);
        // The fixture gives total no comment, so the description is added, not updated.
        EXPECT_TRUE(text.contains(u"sp_addextendedproperty N'MS_Description', N'合計'"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"ALTER COLUMN"_s)) << text.toStdString();
        // The recorder is shared with the next block, which again expects exactly one request.
        road.requests.clear();
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        SCOPED_TRACE("another column deleted: created again from its definition, its values left to the server");
        TfrmTable* w = openItems({columns});
        deleteRow(w, 3);
        compile(w);
        ASSERT_EQ(road.requests.size(), 1u);
        const QString text = road.requests[0].script.join(u"\r\n"_s);
        // NOT NULL comes from IS_NULLABLE being "N" in the fixture. SQL Server accepts it on a
        // computed column only when the column is persisted, so the two words belong together.
        EXPECT_TRUE(text.contains(u"    [total]                        AS ([code]*(2)) PERSISTED NOT NULL\r\n"_s))
            << text.toStdString();
        // Both column lists leave out note, which was deleted, and total, since SQL Server refuses
        // an INSERT into a computed column.
        EXPECT_TRUE(text.contains(u"  ([code], [name])\r\n  SELECT [code], [name] FROM"_s)) << text.toStdString();
        w->SetModified(false);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace ftable_compile_test
