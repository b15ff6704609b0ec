// The generator window as the table window's generate command opens it: a modal top-level
// window over the column model, or nothing when the object is gone.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvupdown.h"
#include "controls/rdata.h"
#include "core/qvreg.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/qvsub.h"
#include "datatools/fdatagen.h"
#include "objects/common/defform_fakes_test.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/filesizelimit.h"
#include "support/msgboxrecorder.h"
#include "datatools/fdatagen_window_fakes_test.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTabWidget>
#include <QToolBar>

namespace fdatagen_test {

using namespace Qt::StringLiterals;

namespace {

// Chooses a set type the way the box does.
void choose(TfrmDataGenerate& w, const QString& caption)
{
    // findText gives -1 for a caption the box does not offer. The assertion here ends only this
    // helper, not the calling test, so the test goes on with the old set type and its later checks
    // fail too.
    const int at = w.cmbSetType->findText(caption);
    ASSERT_GE(at, 0) << caption.toStdString();
    w.cmbSetType->setCurrentIndex(at);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // handler is called by hand. Without it the pages and the column's entry could stay on the
    // former type.
    w.cmbSetTypeSelect();
}

// Answers the next message boxes with these buttons, one each in turn, and keeps their texts.
void answerInTurn(QList<int> buttons, QStringList& texts)
{
    // Ends the recursion once every button has been used, so no handler is left waiting for a
    // further box.
    if (buttons.isEmpty())
        return;
    // The button list is captured by value because each level owns a shorter copy. The texts are
    // captured by reference, so the caller's list must outlive the last box.
    whenModal<TqvMsgDialog>([buttons, &texts](TqvMsgDialog& box) {
        texts << box.message();
        // The next answer is armed before this box is clicked, since the click lets the code under
        // test go on and it may open its next box at once. With {Yes, OK} the first box arms {OK}
        // and clicks Yes; the second arms an empty list and clicks OK.
        answerInTurn(buttons.mid(1), texts);
        box.button(buttons.first())->click();
    });
}

// Captions are returned in the order of the box, so comparing the result checks the order of the
// offer as well as its content.
QStringList offered(const TfrmDataGenerate& w)
{
    QStringList out;
    for (int i = 0; i < w.cmbSetType->count(); ++i)
        out << w.cmbSetType->itemText(i);
    return out;
}

} // namespace

// Both names are awkward on purpose of the check: the schema holds a dot and the table a closing
// bracket. They go in raw and must come back raw in the boxes, which fails if a name is split at
// the dot or shown in its quoted form.
TEST_F(DataGenWindow, OpensModallyOverTheColumnModelAndKeepsItsNormalSize)
{
    TfrmObject* owner = open(u"fdatagen-keys.json"_s);
    ASSERT_NE(owner, nullptr);
    // Taken before the window opens, so that the comparison in the runner notices a window added
    // to the MDI area.
    const int children = int(main->mdiArea()->subWindowList().size());
    bool shown = false;
    // The runner stands in for the modal loop and is called from within ShowWindow, so it may
    // capture locals by reference. A failed ASSERT inside it leaves only the lambda; the shown
    // flag checked afterwards catches a runner that was never called.
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        EXPECT_EQ(w.windowTitle(), u"データ生成ツール"_s);
        EXPECT_TRUE(w.isWindow());
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), children) << "never a child of the area";
        EXPECT_FALSE(w.pnlName->isEnabled());
        EXPECT_EQ(w.cmbSchema->currentText(), u"my.schema"_s);
        EXPECT_EQ(w.txtName->text(), u"a]b"_s);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);
        // An assertion rather than an expectation, because the lines below index into the list.
        ASSERT_EQ(w.lstColumn->count(), 9);
        EXPECT_EQ(w.ColParams().size(), 9);
        const TqvListItem& k2 = w.lstColumn->item(1);
        EXPECT_EQ(k2.subItems.value(0), u"char(5)"_s);
        EXPECT_EQ(k2.subItems.value(1), u"Y"_s);
        // The row carries a number of its own in its data. Before any sorting it equals the row's
        // position, here 1 for the second row.
        EXPECT_EQ(k2.data.toInt(), 1);
        EXPECT_EQ(w.lstColumn->item(0).imageIndex, 46) << "both primary-key rows show the key";
        EXPECT_EQ(k2.imageIndex, 46);
        EXPECT_EQ(w.lstColumn->item(2).imageIndex, -1);
        // The second subitem is Y for the key column k2 and empty for this row, which is a
        // nullable column.
        EXPECT_EQ(w.lstColumn->item(3).subItems.value(1), QString());
        EXPECT_EQ(w.lstColumn->Selected(), 0);
        EXPECT_TRUE(w.rdoMaster->isChecked()) << "the one-column foreign key presets the parent";
        EXPECT_EQ(w.cmbMasterSchema->currentText(), u"sales.x"_s);
        EXPECT_EQ(w.cmbMasterTable->currentText(), u"Parent]1"_s);
        ASSERT_EQ(w.cmbColumn->count(), 2) << "the preset parent's columns are offered";
        EXPECT_EQ(w.cmbColumn->itemText(1), u"name"_s);
        EXPECT_EQ(w.cmbTemplate1->count(), 1) << "no template folder: the empty item only";
        // Gives the window a width that ShowWindow has to store once the runner returns; the
        // registry check below reads the same 900.
        w.resize(900, 600);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s);
    EXPECT_TRUE(shown);
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\DATAGENERATE"_s)));
    // The fallback of -1 makes a width that was never written fail the comparison instead of
    // passing by chance.
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, -1), 900);
    Registry->CloseKey();
}

// For an object that cannot be found ShowWindow returns normally: it throws nothing and never
// reaches the modal runner. This differs from a failed key read, which throws SilentAbort.
TEST_F(DataGenWindow, AMissingObjectOpensNothing)
{
    TfrmObject* owner = open(u"fdatagen-missing.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate&) { shown = true; });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"gone"_s);
    EXPECT_FALSE(shown);
}

// A failing read of the unique indexes has to stop the opening before the runner is called. The
// user gets one box and the caller gets SilentAbort, which signals that the failure has already
// been told.
TEST_F(DataGenWindow, AKeyReadThatFailsNamesItAndTheWindowStaysShut)
{
    // The headline depends on the error number. 208 gets the text naming the table whose columns
    // and keys could not be read, while 229, a refused permission, gets the general text about
    // missing rights.
    const struct {
        const char* why;
        int number;
        QString message;
        QString headline;
    } cases[] = {
        {"the unique indexes", 208, u"Invalid object name 'sys.indexes'."_s,
         u"my.schema.a]b の列とキーを読み込めませんでした。"_s},
        {"refused", 229, u"The SELECT permission was denied on the object 'indexes', database 'mssqlsystemresource', schema 'sys'."_s,
         u"権限が不足している為、情報を表示する事が出来ません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The error is tied to the id of the index query, so the failure arises in the middle of
        // opening, at the key read, and not at the connection.
        QJsonObject refused{{u"id"_s, u"datagen.qryIndex"_s}, {u"once"_s, true}};
        refused.insert(u"error"_s, QJsonObject{{u"number"_s, c.number}, {u"state"_s, u"42000"_s}, {u"message"_s, c.message}});
        TfrmObject* owner = open(u"fdatagen-keys.json"_s, {refused});
        ASSERT_NE(owner, nullptr);
        bool shown = false;
        TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate&) { shown = true; });
        MsgBoxRecorder boxes;
        // Told here: the table window's command that opened it adds nothing.
        EXPECT_THROW(TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s), SilentAbort);
        // Comparing the whole list proves that there was exactly one box. Its text has three
        // parts: the headline of the case, the fixed line saying the tool could not be opened, and
        // the server's own message.
        EXPECT_EQ(boxes.texts(), QStringList{c.headline + u"\nデータ生成ツールを開けませんでした。\n"_s + c.message});
        EXPECT_FALSE(shown);
        // Each case opens its own object window with its own scripted refusal, so the former one
        // is closed before the next round.
        owner->close();
    }
}

// Checks how the window prepares its result page and its editors, then sorts the column list and
// follows that order into the generated statement.
TEST_F(DataGenWindow, TheResultPageShowsTheLogAndAFrameWithoutItsEditingCommands)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        ASSERT_EQ(w.lstColumn->count(), 10);
        EXPECT_EQ(w.lstColumn->item(3).subItems.value(0), u"varchar(max)"_s);
        EXPECT_EQ(w.lstColumn->item(4).subItems.value(0), u"decimal(7,2)"_s);
        EXPECT_EQ(w.fraData->TableName(), u"DATAGEN"_s);
        EXPECT_EQ(w.fraData->HostKind(), TDataHostKind::DataGenerator);
        EXPECT_EQ(w.fraData->Host()->InsertTarget().name, u"items"_s);
        // isVisibleTo asks whether the widget would show if the log page were shown. The option
        // page is the current one at this point, so isVisible would be false for both widgets and
        // prove nothing.
        EXPECT_FALSE(w.fraData->isVisibleTo(w.tabLog));
        EXPECT_TRUE(w.txtLog->isVisibleTo(w.tabLog));
        for (QAction* hidden : {w.fraData->btnUpdate, w.fraData->btnExcel, w.fraData->btnCopy, w.fraData->btnInsert,
                                w.fraData->btnIns, w.fraData->btnDel, w.fraData->btnS1, w.fraData->btnS2})
            EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
        EXPECT_TRUE(w.fraData->btnGridType->isVisible()) << "the grid switch stays";
        EXPECT_FALSE(w.txtVariable->Prop().Leftbar.Visible);
        EXPECT_FALSE(w.txtVariable->Prop().HorzScrollBar);
        EXPECT_TRUE(w.txtLog->Prop().View.Brackets.empty()) << "the log is plain text";
        // Reserved words take the colour of the ordinary font, so a log line that holds SQL words
        // does not look highlighted.
        EXPECT_EQ(w.txtLog->Prop().View.Colors[ccReserve].Color, w.txtLog->Prop().Font.Color);
        EXPECT_FALSE(w.btnExec->icon().isNull());
        // Sorting by the first column puts the names in alphabetical order, and GetInsertSQL
        // follows the order of the rows: at, born, code, created, id.
        w.lstColumn->columnClick(0);
        EXPECT_TRUE(w.GetInsertSQL().startsWith(u"insert into [dbo].[items]([at], [born], [code], [created], [id], "_s))
            << "a header click orders the statement; the XML column is never named";
        // The row moved to the top but kept its original entry number, 7. Entries are found by
        // this number and not by the row's position, so code that mixes the two would touch the
        // wrong column after a sort.
        EXPECT_EQ(w.ListRows().front().entry, 7);
        w.resize(960, 620);
        // beside the test executable, never into the source tree
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
        // QPixmap::save does not create folders and would just return false, so the path is made
        // first.
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + u"datagen-window.png"_s));
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(shown);
}

// The refusal rests on three scripted facts: the server is Azure, the object is a view, and the
// lookup of its clustered index yields NULL. The user is told in one box, and ShowWindow then
// returns without an exception.
TEST_F(DataGenWindow, AnAzureViewWithoutAClusteredIndexIsRefusedWithTheWarning)
{
    const QJsonArray azure{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                       {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"sql_variant"_s}}}},
                                       {u"rows"_s, QJsonArray{QJsonArray{u"SQL Azure"_s}}}}};
    // Builds an answer of one row and one column, bound to a query id and to the parameters dbo
    // and v, so a query for another object does not match it.
    const auto one = [](const QString& id, const QJsonValue& value) {
        return QJsonObject{{u"id"_s, id},
                           {u"params"_s, QJsonArray{u"dbo"_s, u"v"_s}},
                           {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"c"_s}, {u"type"_s, u"nvarchar"_s}}}},
                           {u"rows"_s, QJsonArray{QJsonArray{value}}}};
    };
    QJsonArray first = azure;
    // The NULL value stands for a view that has no clustered index.
    first << one(u"datagen.objectType"_s, u"V"_s) << one(u"datagen.qryViewClusteredIdx"_s, QJsonValue::Null);
    TfrmObject* owner = open(QString(), first);
    ASSERT_NE(owner, nullptr);
    // Checked first because the refusal below would have no meaning if the edition text had not
    // made the server count as Azure.
    ASSERT_TRUE(owner->serverKind().azure);
    MsgBoxRecorder boxes;
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate&) { shown = true; });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"v"_s);
    EXPECT_FALSE(shown);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s);
}

// With version 8 the window must still open with its columns and primary key, reading the unique
// indexes through sysindexes.
TEST_F(DataGenWindow, OpensOnAServerBeforeVersion9)
{
    // Set before the object window opens, so that what is read from then on already sees the old
    // version.
    ForcedDBVersion = 8;
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        EXPECT_EQ(w.lstColumn->count(), 10);
        EXPECT_EQ(w.Keys().FPrimary, QStringList{u"id"_s});
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(shown);
    // The flag gathers over all recorded calls: one index query that names sysindexes is enough,
    // whatever other queries ran before or after it.
    bool oldIndexText = false;
    for (const ScriptedCall& call : script->calls())
        oldIndexText |= call.queryId == u"datagen.qryIndex"_s && call.sql.contains(u"sysindexes"_s);
    EXPECT_TRUE(oldIndexText) << "the unique indexes are read from the old catalog";
}

// Walks one window through several columns of different types. After each edit it reads both the
// stored entry and the text shown in the list, since the two have to change together without any
// confirming step.
TEST_F(DataGenWindow, ThePanelStoresEachChangeAtOnceAndFillingStoresNothing)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        w.resize(1000, 700);
        w.lstColumn->selectOnly(2);   // name nvarchar(40) NULL
        EXPECT_TRUE(w.cmbSetType->isEnabled());
        // This column is nullable and of a character type, so the offer starts with the unset
        // choice and holds the random text. The parent value is absent because no parent is in use
        // here.
        EXPECT_EQ(offered(w).join(u'|'), u"未指定|連番|固定値|乱数値(文字)|選択値|テンプレート|リンクテーブル値"_s);
        choose(w, u"連番"_s);
        EXPECT_EQ(w.pagSetType->currentWidget(), w.tabNumber);
        EXPECT_TRUE(w.chkPrefix->isVisibleTo(w.tabNumber)) << "a character column may take a prefix";
        w.txtNumFrom->setText(u"1"_s);
        w.txtMarume->setText(u"1"_s);
        w.chkPrefix->click();
        w.txtPrefix->setText(u"A"_s);
        w.txtNull->setText(u"10"_s);
        const TColParams& e = w.ColParams().at(2);
        EXPECT_EQ(e.SetType, stSeqNum);
        EXPECT_EQ(e.StrPrefix, u"A"_s);
        EXPECT_EQ(e.NullPar, 10);
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(2), u"連番"_s);
        // The summary is put together from the stored parts: prefix A, start 1, an open end
        // because no upper limit was typed, step 1 in brackets, and the NULL ratio of 10.
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(3), u"A + 1～(1) NULL10%"_s);
        saveDataGenShot(w, u"datagen-number-page.png"_s);

        // another row and back: showing the entry writes nothing back
        w.lstColumn->selectOnly(4);
        // Selecting a row fills the same controls whose change handlers store values. If filling
        // were not kept apart from editing, the values of row 4 could overwrite those of row 2 on
        // the way back.
        w.lstColumn->selectOnly(2);
        EXPECT_EQ(w.ColParams().at(2).NumFrom, 1.0);
        EXPECT_EQ(w.ColParams().at(2).NullPar, 10);
        EXPECT_EQ(w.txtPrefix->text(), u"A"_s);
        w.txtNull->setText(u"250"_s);
        EXPECT_EQ(w.txtNull->text(), u"100"_s) << "the ratio stays within 0..100";

        choose(w, u"乱数値(文字)"_s);
        EXPECT_EQ(w.pagSetType->currentWidget(), w.tabStr);
        saveDataGenShot(w, u"datagen-string-page.png"_s);
        choose(w, u"リンクテーブル値"_s);
        EXPECT_EQ(w.cmbLinkDatabase->currentText(), u"Sales"_s) << "an empty link database takes the target's";
        EXPECT_EQ(w.cmbLinkOwner->currentText(), u"dbo"_s);
        // The value put in for the user is also stored in the entry, not just displayed, although
        // nobody typed it.
        EXPECT_EQ(w.ColParams().at(2).LinkOwner, u"dbo"_s);
        saveDataGenShot(w, u"datagen-link-page.png"_s);

        // Delete: a nullable row goes back to 未指定 with nothing set; a NOT NULL row stays
        w.lstColumnKeyDown(Qt::Key_Delete);
        EXPECT_EQ(w.ColParams().at(2).SetType, stNone);
        EXPECT_TRUE(w.ColParams().at(2).LinkTable.isEmpty() && w.ColParams().at(2).NullPar == 0);
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(3), QString());
        w.lstColumn->selectOnly(4);   // price decimal(7,2) NOT NULL
        choose(w, u"乱数値(数値)"_s);
        EXPECT_FALSE(w.txtNull->isEnabled()) << "a NOT NULL column takes no NULL ratio";
        // The same key on a required column leaves its type alone, because such a column cannot go
        // back to being unset.
        w.lstColumnKeyDown(Qt::Key_Delete);
        EXPECT_EQ(w.ColParams().at(4).SetType, stRandNum);

        w.lstColumn->selectOnly(9);   // xml
        // An XML column gets a single choice saying that it cannot be set, and the box is disabled
        // so that nothing else can be picked.
        EXPECT_EQ(offered(w), QStringList{u"指定不可"_s});
        EXPECT_FALSE(w.cmbSetType->isEnabled());
        w.lstColumn->selectOnly(7);   // time(3)
        choose(w, u"乱数値(日時)"_s);
        EXPECT_EQ(w.cmbDateType->currentIndex(), 0);
        EXPECT_FALSE(w.cmbDateType->isEnabled()) << "TIME keeps a random time";

        w.lstColumn->selectOnly(6);   // born date
        choose(w, u"選択値"_s);
        // The arguments are column, then row. Filling rows 0 and 1 leaves three rows in the grid,
        // but the stored list has two values: the empty row kept for further typing is not a
        // value.
        w.grdIn->SetEditText(0, 0, u"a"_s);
        w.grdIn->SetEditText(0, 1, u"b"_s);
        EXPECT_EQ(w.grdIn->RowCount(), 3) << "an edit of the last row appends an empty one";
        EXPECT_EQ(w.ColParams().at(6).Variable, (QStringList{u"a"_s, u"b"_s}));
        EXPECT_EQ(w.lstColumn->item(6).subItems.value(3), u"a,b"_s);

        w.txtCount->setText(u"-5"_s);
        // The minus sign is not accepted, so typing -5 leaves 5 and the row count cannot become
        // negative.
        EXPECT_EQ(w.txtCount->ValueInt(), 5);
        EXPECT_TRUE(w.txtCount->isEnabled());
        EXPECT_FALSE(w.txtWhere->isEnabled());
        // A row count matters only for inserting and a condition only for updating, so the mode
        // button enables one box and disables the other.
        w.rdoUpdate->click();
        EXPECT_FALSE(w.txtCount->isEnabled());
        EXPECT_TRUE(w.txtWhere->isEnabled());
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(shown);
}

// Entries that draw on a parent column lose their meaning when another parent is chosen. The reset
// depends on the column: a NOT NULL one becomes a sequence starting at 0, a nullable one becomes
// unset.
TEST_F(DataGenWindow, ChangingTheParentResetsItsRowsAndTheSameParentChangesNothing)
{
    TfrmObject* owner = open(u"fdatagen-keys.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        // Row 0 is already selected when the window opens, so selecting it again would be no
        // change. The detour over row 1 makes it one.
        w.lstColumn->selectOnly(1);   // the offer is made when a row becomes selected
        w.lstColumn->selectOnly(0);   // k1 int NOT NULL, primary key
        // The unset choice is missing because the column is NOT NULL, and the parent value is
        // present because the foreign key preset parent mode.
        EXPECT_EQ(offered(w).join(u'|'), u"連番|固定値|リンクテーブル値|親テーブル値"_s);
        choose(w, u"親テーブル値"_s);
        w.cmbColumn->setCurrentIndex(0);
        w.lstColumn->selectOnly(3);   // u2 varchar NULL
        choose(w, u"親テーブル値"_s);
        EXPECT_EQ(w.ColParams().at(0).SetType, stMaster);

        w.cmbMasterTableSelect(true);
        EXPECT_EQ(w.ColParams().at(0).SetType, stMaster) << "the same parent again changes nothing";

        // Only the text is replaced here. The reset comes with the next call, which compares the
        // new name with the parent used so far.
        w.cmbMasterTable->setEditText(u"Other"_s);
        w.cmbMasterTableSelect(true);
        EXPECT_EQ(w.ColParams().at(0).SetType, stSeqNum) << "a required row becomes a sequence";
        EXPECT_EQ(w.ColParams().at(0).NumFrom, 0.0);
        EXPECT_EQ(w.lstColumn->item(0).subItems.value(2), u"連番"_s);
        EXPECT_EQ(w.ColParams().at(3).SetType, stNone);
        EXPECT_EQ(w.lstColumn->item(3).subItems.value(2), u"未指定"_s);
        EXPECT_EQ(w.cmbColumn->count(), 0) << "a parent without rows offers no columns";
        // The reset rewrites rows 0 and 3, and must not move the selection while it does so.
        EXPECT_EQ(w.lstColumn->Selected(), 3) << "the selected row stays selected";
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s);
    EXPECT_TRUE(shown);
}

// A command of the window that fails is told under the window's caption and its table,
// with the server's text: here the columns of a parent table the server refuses.
TEST_F(DataGenWindow, AFailedCommandIsToldWithTheWindowAndItsTable)
{
    const QString refusal = u"The SELECT permission was denied on the object 'Child'."_s;
    // The two answers lead the code past the first step and stop it at the second: the check
    // whether the table exists says 1, then the read of its columns is refused.
    const QJsonArray first{
        QJsonObject{{u"sql"_s, u"select case when exists (select * from [Sales].[sales.x].[Child]) then 1 else 0 end"_s},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}}},
                    {u"rows"_s, QJsonArray{QJsonArray{u"1"_s}}}},
        QJsonObject{{u"id"_s, u"datagen.qryColumn"_s},
                    {u"params"_s, QJsonArray{u"sales.x"_s, u"Child"_s}},
                    {u"error"_s, QJsonObject{{u"number"_s, 50000}, {u"state"_s, u"42000"_s}, {u"message"_s, refusal}}}}};
    TfrmObject* owner = open(u"fdatagen-keys.json"_s, first);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        shown = true;
        // The scripted answers are keyed to this schema. With another one the refusal would not be
        // met and the checks below would fail for an unrelated reason.
        ASSERT_EQ(w.cmbMasterSchema->currentText(), u"sales.x"_s);
        w.cmbMasterTable->setEditText(u"Child"_s);
        MsgBoxRecorder boxes;
        // The signal is emitted, rather than calling cmbMasterTableSelect, so that the failure
        // travels through the connected command, where it is turned into a box.
        emit w.cmbMasterTable->activated(0);
        // The first line joins the window's caption with database, schema and table, all unquoted;
        // the server's text follows unchanged.
        EXPECT_EQ(boxes.texts(), QStringList{u"データ生成ツール - Sales.my.schema.a]b\n"_s + refusal});
        EXPECT_EQ(w.cmbColumn->count(), 0);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s);
    EXPECT_TRUE(shown);
}

// Three windows are opened in turn on the same table and share its settings document. The first
// finds none and saves one, the second answers Yes and loads it, the third answers No and gets the
// defaults.
TEST_F(DataGenWindow, FirstActivationOffersTheLastSettingsOnceOrAppliesTheDefaults)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        EXPECT_TRUE(boxes.texts().isEmpty()) << "no document: nothing is asked";
        EXPECT_EQ(w.lstColumn->item(0).subItems.value(2), u"IDENTITY"_s);
        EXPECT_EQ(w.lstColumn->item(5).subItems.value(2), u"固定値"_s) << "a default becomes its own fixed value";
        // The server's default expression is taken over as it is, with its double brackets.
        EXPECT_EQ(w.lstColumn->item(5).subItems.value(3), u"((1))"_s);
        EXPECT_EQ(w.lstColumn->item(9).subItems.value(2), u"指定不可"_s);
        EXPECT_EQ(w.lstColumn->Selected(), 0) << "the refresh ends on the first row";
        w.lstColumn->selectOnly(2);
        choose(w, u"選択値"_s);
        w.grdIn->SetEditText(0, 0, u"x"_s);
        // The count and the list value x are the two marks by which the second window proves that
        // it really read the document.
        w.txtCount->setText(u"42"_s);
        w.SaveSettings();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);

    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        ASSERT_TRUE(QFileInfo::exists(w.SettingsPath()));
        QString asked;
        // The box is modal and opens inside FormActivate, so the answer has to be armed before
        // that call.
        answer(IDYES, &asked);
        w.FormActivate();
        EXPECT_EQ(asked, u"前回の設定値を読み込みますか？"_s);
        EXPECT_EQ(w.ColParams().at(2).Variable, QStringList{u"x"_s});
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(3), u"x"_s);
        EXPECT_EQ(w.txtCount->ValueInt(), 42);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);

    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;   // answers No
        w.FormActivate();
        // A window is activated again whenever the user returns to it, and the second activation
        // must not ask again or discard what has been set since.
        w.FormActivate();
        EXPECT_EQ(boxes.texts().size(), 1) << "asked once per window";
        // Row 2 was saved with a list of values. Finding random text here shows that the answer No
        // left the document unused.
        EXPECT_EQ(w.ColParams().at(2).SetType, stRandStr) << "No: the defaults";
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

// A save that breaks off halfway must not damage the document written before it. The test saves
// once, limits the file size, saves a longer document and compares the file byte for byte.
TEST_F(DataGenWindow, SettingsThatCannotBeSavedAreToldAndTheLastDocumentStaysWhole)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.txtCount->setText(u"42"_s);
        w.SaveSettings();
        ASSERT_TRUE(boxes.texts().isEmpty());
        QFile saved(w.SettingsPath());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        // The file is closed so that the next save is not hindered by an open handle, and because
        // the same QFile is opened again further down.
        saved.close();

        // a condition far longer than the room left on the disk
        w.txtWhere->setText(QString(4 * before.size(), u'x'));
        {
            // The limit leaves 16 bytes more than the old document. If that had 500 bytes, the
            // limit would be 516, while the new condition alone takes 2000. The block ends the
            // limit before anything else is written.
            const FileSizeLimit full(before.size() + 16);
            w.SaveSettings();
        }
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().startsWith(u"設定値を保存できませんでした。\n"_s)) << boxes.texts().first().toStdString();
        EXPECT_TRUE(boxes.texts().first().contains(w.SettingsPath())) << "the file is named";
        EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), before) << "the last document stays whole";
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

// The server fills such a column itself, so it stays unsettable even though it is NOT NULL, and
// that state must survive saving and loading.
TEST_F(DataGenWindow, ARowversionColumnShowsUnsettableByDefaultAndAfterReadingItsSettings)
{
    TfrmObject* owner = open(u"fdatagen-orders.json"_s);   // id identity, name, ver timestamp NOT NULL
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        // A document left at this path would make FormActivate ask its question instead of
        // applying the defaults.
        QFile::remove(w.SettingsPath());
        MsgBoxRecorder boxes;
        w.FormActivate();
        EXPECT_EQ(w.ColParams().at(2).SetType, stInvalid);
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(2), u"指定不可"_s);
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(3), QString());
        w.lstColumn->selectOnly(2);
        EXPECT_EQ(offered(w), QStringList{u"指定不可"_s});
        EXPECT_EQ(w.cmbSetType->currentText(), u"指定不可"_s);
        EXPECT_FALSE(w.cmbSetType->isEnabled());
        // Writes the unsettable state into the document, so that the second window reads it back
        // instead of working it out from the defaults.
        w.SaveSettings();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);

    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        answer(IDYES);
        w.FormActivate();
        EXPECT_EQ(w.ColParams().at(2).SetType, stInvalid) << "read back from the saved settings";
        EXPECT_EQ(w.lstColumn->item(2).subItems.value(2), u"指定不可"_s);
        // Removes the document so that a later window on this table starts without one.
        QFile::remove(w.SettingsPath());
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);
}

// The document is written by hand, so that it can combine a parent value for k1 with a mode that
// does not allow it. The same column entry is loaded twice, and only the MODE attribute differs.
TEST_F(DataGenWindow, AStoredParentValueStaysOnlyInParentMode)
{
    TfrmObject* owner = open(u"fdatagen-keys.json"_s);
    ASSERT_NE(owner, nullptr);
    const auto write = [](const TfrmDataGenerate& w, const char* mode) {
        // QFile creates the file but not its folder, which need not exist yet.
        QDir().mkpath(QFileInfo(w.SettingsPath()).absolutePath());
        QFile f(w.SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Set type 10 is what the reader takes for stMaster in mode 1. The file object is
        // destroyed when the lambda ends, which flushes and closes it, so the document is complete
        // when FormActivate reads it.
        f.write(QByteArray("<QVDOC QVDOC-VERSION=\"2\"><DATAGEN MODE=\"") + mode
                + "\" COUNT=\"1\" MASTDB=\"Sales\" MASTOWNER=\"sales.x\" MASTTABLE=\"Parent]1\">"
                  "<COL0 NAME=\"k1\" SETTYPE=\"10\" NULLPAR=\"0\" NUMFROM=\"0\" NUMTO=\"0\" MARUME=\"0\" STRTYPE=\"0\""
                  " STRFULL=\"0\" FLGPREFIX=\"false\" STRPREFIX=\"\" STRDIGIT=\"\" DATETYPE=\"0\" DATEFROM=\"\""
                  " DATETO=\"\" VARIABLE=\"\" TEMP1=\"\" TEMP2=\"\" TEMPSEP=\"\" LINKDB=\"\" LINKOWNER=\"\""
                  " LINKTABLE=\"\" LINKCOLUMN=\"id\"/></DATAGEN></QVDOC>");
    };
    for (const char* mode : {"1", "0"}) {
        SCOPED_TRACE(mode);
        TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
            // The path comes from the window itself, so the document can be written only now, and
            // it has to be there before FormActivate looks for it.
            write(w, mode);
            answer(IDYES);
            w.FormActivate();
            const TColParams& k1 = w.ColParams().at(0);
            if (QByteArray(mode) == "1") {
                EXPECT_EQ(k1.SetType, stMaster);
                EXPECT_EQ(k1.LinkColumn, u"id"_s);
                EXPECT_EQ(w.lstColumn->item(0).subItems.value(3), u"id"_s);
            } else {
                // The entry is dropped as a whole: the type becomes unset and the link column is
                // emptied, even though k1 is NOT NULL.
                EXPECT_EQ(k1.SetType, stNone) << "not offered outside parent mode";
                EXPECT_TRUE(k1.LinkColumn.isEmpty());
                EXPECT_TRUE(w.rdoNormal->isChecked());
            }
        });
        TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s);
    }
}

// Calls ExecNormal directly, so neither the question nor the saving of the run command takes part;
// just the statements and the log are checked.
TEST_F(DataGenWindow, ANormalRunInsertsEveryRowAndLogsEachCommit)
{
    // An answer without columns, rows or error lets each insert succeed.
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, {QJsonObject{{u"id"_s, u"datagen.exec"_s}}});
    ASSERT_NE(owner, nullptr);
    // Commits after every second row. Five rows therefore give commits at 2 and 4, and a last one
    // at 5 for the remaining row.
    Option.DataGenCommit = 2;
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.txtCount->setText(u"5"_s);
        // A fixed seed makes the random values the same in every run.
        w.SetRunSeed([] { return quint64(7); });
        w.ExecNormal();
        ran = true;
        int inserts = 0;
        for (const ScriptedCall& call : script->calls()) {
            if (call.queryId != u"datagen.exec"_s)
                continue;
            ++inserts;
            // The list of columns begins with code because the server assigns the identity column
            // id.
            EXPECT_TRUE(call.sql.startsWith(u"insert into [dbo].[items]([code], "_s)) << call.sql.toStdString();
            // Each placeholder in the statement has exactly one bound value. A column left out of
            // one side but not of the other would show up here.
            EXPECT_EQ(qsizetype(call.params.size()), call.sql.count(u":COL"_s));
            EXPECT_EQ(call.database, u"Sales"_s);
        }
        EXPECT_EQ(inserts, 5);
        const QStringList log = w.LogLines();
        EXPECT_EQ(log.first(), u"SQL 文の生成中..."_s);
        EXPECT_TRUE(log.contains(u"データ生成開始"_s));
        QStringList committed;
        // The log mixes several kinds of lines. Those about a commit begin with the number of rows
        // written so far, which is the text before the first blank.
        for (const QString& line : log)
            if (line.contains(u"件のデータを確定"_s))
                committed << line.section(u' ', 0, 0);
        EXPECT_EQ(committed, (QStringList{u"2"_s, u"4"_s, u"5"_s}));
        EXPECT_EQ(log.last(), u"データ作成処理が終了しました。"_s);
        EXPECT_TRUE(boxes.texts().isEmpty());
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(ran);
}

// The user's condition goes into the key query unchecked, so a syntax error comes back from the
// server. The box gives the hint about the WHERE clause, and the server's own text goes to the
// log.
TEST_F(DataGenWindow, AConditionTheServerRejectsEndsTheUpdateWithTheWhereMessage)
{
    const QJsonObject rejected{{u"id"_s, u"datagen.keys"_s},
                               {u"error"_s, QJsonObject{{u"number"_s, 102}, {u"message"_s, u"Incorrect syntax near '='."_s}}}};
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, {rejected});
    ASSERT_NE(owner, nullptr);
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.txtWhere->setText(u"id ="_s);
        // Called without an exception expected: ExecUpdate deals with the rejected query itself
        // and returns.
        w.ExecUpdate();
        ran = true;
        EXPECT_EQ(boxes.texts(), QStringList{u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"_s});
        EXPECT_TRUE(w.LogLines().contains(u"Incorrect syntax near '='."_s));
        bool keyQuery = false;
        // The condition stands unchanged at the end of the query, on its own line after a CR LF.
        for (const ScriptedCall& call : script->calls())
            keyQuery |= call.queryId == u"datagen.keys"_s && call.sql.endsWith(u"FROM [dbo].[items]\r\nWHERE id ="_s);
        EXPECT_TRUE(keyQuery);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(ran);
}

// Here the whole run command is used, because it is the command that begins the transaction. The
// update ends before its first row, and the open transaction must still be closed by a rollback.
TEST_F(DataGenWindow, AnUpdateStoppedByItsKeyQueryEndsTheTransactionTheRunCommandOpened)
{
    QJsonArray answers = dataGenProbeAnswers();
    answers.append(QJsonObject{{u"id"_s, u"datagen.keys"_s},
                               {u"error"_s, QJsonObject{{u"number"_s, 102}, {u"message"_s, u"Incorrect syntax near '='."_s}}}});
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, answers);
    ASSERT_NE(owner, nullptr);
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        w.FormActivate();
        w.rdoUpdate->click();
        w.txtWhere->setText(u"id ="_s);
        QStringList boxes;
        // Two boxes follow each other within one call: Yes to the question starts the update, OK
        // closes the error. Both must be armed before the click on the run button.
        answerInTurn({IDYES, IDOK}, boxes);
        w.btnExecClick();
        EXPECT_EQ(boxes, (QStringList{u"データを更新します。よろしいですか？"_s,
                                      u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"_s}));
        ran = true;
        EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction());
        const QStringList events = script->events();
        // Guards the slice below, which needs two events.
        ASSERT_GE(events.size(), 2);
        // The last two events are neighbours, so nothing was committed between the beginning and
        // the rollback.
        EXPECT_EQ(events.mid(events.size() - 2), (QStringList{u"begin"_s, u"rollback"_s}))
            << events.join(u' ').toStdString();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(ran);
}

// The lists of parent and link tables are read when their box drops down. If that read fails, the
// user is told which list it was, and the former items stay available.
TEST_F(DataGenWindow, ATableListTheServerCannotReadIsToldAndKeepsWhatItOffered)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s);
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        w.FormActivate();
        const struct {
            const char* why;
            TqvComboBox* box;
            QString told;
        } cases[] = {
            {"parent tables", w.cmbMasterTable, u"親テーブルの一覧を読み込めませんでした。"_s},
            {"link tables and views", w.cmbLinkTable, u"リンクテーブルの一覧を読み込めませんでした。"_s},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            c.box->addItems({u"orders"_s, u"customers"_s});
            // The fault is switched on just around the drop-down, so that the opening and
            // activation of the window get their normal answers.
            script->setFault(ScriptedBackEnd::Fault::ServerError,
                             {4060, u"42000"_s, u"Cannot open database \"Other\" requested by the login."_s, 1, true});
            MsgBoxRecorder boxes;
            c.box->showPopup();
            c.box->hidePopup();
            // Taken back before the checks, so that the next case and the closing of the window do
            // not run into the same fault.
            script->setFault(ScriptedBackEnd::Fault::None);
            EXPECT_EQ(boxes.texts(),
                      QStringList{c.told + u"\nCannot open database \"Other\" requested by the login."_s});
            // Had the box been emptied before the read, the count would now be 0.
            ASSERT_EQ(c.box->count(), 2) << "the list keeps what it offered";
            EXPECT_EQ(c.box->itemText(1), u"customers"_s);
        }
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

// A datetime key turned into display text would lose its milliseconds, and the WHERE clause would
// then match no row. So the key is bound as a typed value and cast to the column's own type.
TEST_F(DataGenWindow, AnUpdateBindsADatetimeKeyTypedAndCastsItToTheColumnsType)
{
    TfrmObject* owner = open(u"fdatagen-stamps.json"_s);
    ASSERT_NE(owner, nullptr);
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.lstColumn->selectOnly(1);
        choose(w, u"固定値"_s);
        w.txtVariable->setText(u"1"_s);
        w.rdoUpdate->click();
        w.ExecUpdate();
        ran = true;
        // These are pointers into the recorded calls, so no further query may run before they have
        // been used.
        std::vector<const ScriptedCall*> updates;
        for (const ScriptedCall& call : script->calls())
            if (call.queryId == u"datagen.exec"_s)
                updates.push_back(&call);
        ASSERT_EQ(updates.size(), 2u);
        // The fixed value 1 is written into the statement as text, while the key is a parameter.
        // The two parts are handled differently.
        EXPECT_EQ(updates[0]->sql, u"UPDATE [dbo].[stamps] SET [v] = 1\r\nWHERE [at] = CAST(:K1 AS datetime)"_s);
        ASSERT_EQ(updates[1]->params.size(), 1u);
        const QVariant key = updates[1]->params[0];
        EXPECT_EQ(key.metaType().id(), QMetaType::QDateTime) << "typed, not the display text";
        // The time of the second row's key ends in 127 milliseconds; a value that went through
        // text with whole seconds would give 0.
        EXPECT_EQ(key.toDateTime().time().msec(), 127) << "milliseconds kept";
        QStringList committed;
        for (const QString& line : w.LogLines())
            if (line.contains(u"件のデータを確定"_s))
                committed << line.section(u' ', 0, 0);
        // Both rows fall into a single commit, logged with the count 2.
        EXPECT_EQ(committed, QStringList{u"2"_s});
        EXPECT_TRUE(boxes.texts().isEmpty());
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"stamps"_s);
    EXPECT_TRUE(ran);
}

// A fixed value is judged by letting the server try it, not by parsing it here: a bare name fails,
// a quoted text and a function call pass.
TEST_F(DataGenWindow, AFixedValueIsTriedOnTheServerInTheTargetsDatabase)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, dataGenProbeAnswers());
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        EXPECT_FALSE(w.FixedValueIsValid(u"SELECT abc"_s));
        EXPECT_TRUE(w.FixedValueIsValid(u"SELECT 'abc'"_s));
        EXPECT_TRUE(w.FixedValueIsValid(u"SELECT getdate()"_s));
        // The trial statement switches to the target's database first, so names are resolved there
        // and not in whichever database the connection was using.
        EXPECT_TRUE(script->calls().back().sql.startsWith(u"use [Sales]\r\n"_s)) << script->calls().back().sql.toStdString();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

// The run itself is replaced, which leaves the steps before it: question, saving, change to the
// log page, start of the transaction. The answer No must leave every one of them undone.
TEST_F(DataGenWindow, TheRunCommandAsksSavesShowsTheLogAndRunsTheCheckedMode)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, dataGenProbeAnswers());
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        std::vector<int> runs;
        // Receives the mode in place of the real run. The checks inside show the state at the
        // moment of the start, which could not be seen after the command has ended.
        w.SetRunStarter([&](TfrmDataGenerate& window, int mode) {
            runs.push_back(mode);
            EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "the run starts in a fresh transaction";
            EXPECT_EQ(window.pagGenerate->currentWidget(), window.tabLog);
        });
        w.FormActivate();
        // The input check refuses an empty count, so one is set before the command is used.
        w.txtCount->setText(u"5"_s);
        {
            MsgBoxRecorder boxes;   // answers No
            w.btnExecClick();
            EXPECT_EQ(boxes.texts(), QStringList{u"データを生成します。よろしいですか？"_s});
        }
        EXPECT_TRUE(runs.empty());
        EXPECT_FALSE(QFileInfo::exists(w.SettingsPath())) << "No: nothing saved";
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);
        answer(IDYES);
        w.btnExecClick();
        // One start with mode 0, the inserting mode that is checked when the window opens. The
        // refused attempt before it has added nothing.
        EXPECT_EQ(runs, std::vector<int>{0});
        EXPECT_TRUE(QFileInfo::exists(w.SettingsPath()));
        EXPECT_TRUE(w.txtLog->isVisibleTo(w.tabLog));
        EXPECT_FALSE(w.fraData->isVisibleTo(w.tabLog));
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

// The digit box stores its text when it loses the focus, but a run may be started while the cursor
// is still in it. The command has to take over the pending text first and check it afterwards.
TEST_F(DataGenWindow, ADigitTypedButNotLeftIsCheckedAndTheFailingBoxTakesTheFocus)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, dataGenProbeAnswers());
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        // Focus works only in a window that is really shown and active, so this test shows the
        // window itself instead of leaving it hidden like the others.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.FormActivate();
        w.txtCount->setText(u"5"_s);
        w.lstColumn->selectOnly(2);   // name nvarchar(40)
        choose(w, u"乱数値(文字)"_s);
        QApplication::setActiveWindow(&w);
        w.txtStrDigit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.txtStrDigit)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " active "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
            << " visible " << w.txtStrDigit->isVisible() << " enabled " << w.txtStrDigit->isEnabled();
        // The keys go to the box without moving the focus, which leaves the typed 50 pending.
        QTest::keyClicks(w.txtStrDigit, u"50"_s);
        EXPECT_TRUE(w.ColParams().at(2).StrDigit.isEmpty()) << "not stored while typed";
        bool aborted = false;
        try {
            w.btnExecClick();
        } catch (const SilentAbort&) {
            aborted = true;
        }
        EXPECT_TRUE(aborted);
        // The column is nvarchar(40), so a length of 50 is too long.
        EXPECT_EQ(boxes.texts(), QStringList{u"指定した長さが列の長さを超えています。"_s});
        // The rejected text is stored all the same: it was taken over before the check and is kept
        // for the user to correct.
        EXPECT_EQ(w.ColParams().at(2).StrDigit, u"50"_s);
        // the box closed: the window's own focus child is where the window's focus returns
        EXPECT_EQ(w.focusWidget(), w.txtStrDigit);
        EXPECT_EQ(w.lstColumn->Selected(), 2);

        boxes.clear();
        // An empty count fails the same check, and the focus moves to the count box this time.
        w.txtCount->setText(QString());
        EXPECT_THROW(w.InputCheck(), SilentAbort);
        EXPECT_EQ(w.focusWidget(), w.txtCount);
        w.hide();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

namespace {

// Scripts a trial on a copy table. The first name is taken and the name with _2 is free. Then come
// the creation, the inserts, the reading of two rows and the drop; with creationFails the creation
// ends in error 262.
QJsonArray trialAnswers(bool creationFails)
{
    // The digits are month, day, hour, minute and second of the clock set in the tests: 15
    // December, 23:04:05 gives 1215230405. The closing bracket is left off so that _2 can be added
    // before it.
    const QString copy = u"[dbo].[datagen_items1215230405"_s;
    QJsonArray out = dataGenProbeAnswers();
    out << dataGenSelectAnswer(u"select case when object_id(N'"_s + copy + u"]') is null then 0 else 1 end"_s, u"1"_s)
        << dataGenSelectAnswer(u"select case when object_id(N'"_s + copy + u"_2]') is null then 0 else 1 end"_s, u"0"_s);
    // Selecting zero rows into a new table copies the columns without any data.
    QJsonObject create{{u"sql"_s, u"select top (0) * into "_s + copy + u"_2] from [dbo].[items]"_s}};
    if (creationFails)
        create.insert(u"error"_s, QJsonObject{{u"number"_s, 262}, {u"message"_s, u"CREATE TABLE permission denied."_s}});
    out << create << QJsonObject{{u"id"_s, u"datagen.exec"_s}}
        << QJsonObject{{u"sql"_s, u"select * from "_s + copy + u"_2]"_s},
                       {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"code"_s}, {u"type"_s, u"nvarchar"_s}}}},
                       {u"rows"_s, QJsonArray{QJsonArray{u"ABCDE"_s}, QJsonArray{u"FGHIJ"_s}}}}
        << QJsonObject{{u"sql"_s, u"drop table "_s + copy + u"_2]"_s}};
    return out;
}

} // namespace

// Follows a trial from the question to the dropped copy. The real table receives no insert, and
// the rows shown must have been loaded before the copy went away.
TEST_F(DataGenWindow, ATrialFillsAFreshCopyWithAtMostAHundredRowsShowsThemAndDropsIt)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, trialAnswers(false));
    ASSERT_NE(owner, nullptr);
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        // The name of the copy comes from the clock, so the time must match the one in the
        // scripted answers.
        w.SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(23, 4, 5)); });
        w.FormActivate();
        w.txtCount->setText(u"250"_s);
        QString asked;
        answer(IDYES, &asked);
        w.btnTestClick();
        ran = true;
        EXPECT_EQ(asked, u"データ生成のテストを行い、生成されるデータを表示します。\n(実際にテーブルにはデータは生成されません。)よろしいですか？"_s);
        int inserts = 0;
        for (const ScriptedCall& call : script->calls())
            if (call.queryId == u"datagen.exec"_s) {
                ++inserts;
                EXPECT_TRUE(call.sql.startsWith(u"insert into [dbo].[datagen_items1215230405_2]("_s));
            }
        EXPECT_EQ(inserts, 100) << "a trial prepares 100 rows whatever the count";
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_items1215230405_2]"_s), 1);
        // The searched text ends in the bracket directly after the digits, so names with _2 do not
        // count. The one hit is the lookup that found the name taken.
        EXPECT_EQ(dataGenCallsOf(*script, u"datagen_items1215230405]"_s), 1) << "the taken name is only looked up";
        EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction()) << "no transaction left open";
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog);
        EXPECT_TRUE(w.fraData->isVisibleTo(w.tabLog));
        // The two scripted rows were fetched completely before the drop; a grid that fetched later
        // would find no table.
        EXPECT_EQ(w.fraData->qryData.loadedCount(), 2) << "the rows stay after the drop";
        w.resize(900, 600);
        saveDataGenShot(w, u"datagen-trial-result.png"_s);

        w.txtCount->setText(u"3"_s);
        answer(IDYES);
        w.btnTestClick();
        // The recorded calls go on from the first trial. Starting at minus 100 and counting all
        // 103 inserts leaves the 3 of the second trial.
        int more = -inserts;
        for (const ScriptedCall& call : script->calls())
            more += call.queryId == u"datagen.exec"_s;
        EXPECT_EQ(more, 3) << "a count below 100 inserts that many";
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(ran);
}

// Until the copy exists there is nothing to clean up. A drop or truncate after a failed creation
// could hit a table that the trial did not make.
TEST_F(DataGenWindow, ACopyThatCannotBeMadeEndsTheTrialWithNothingEmptiedOrDropped)
{
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, trialAnswers(true));
    ASSERT_NE(owner, nullptr);
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        w.SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(23, 4, 5)); });
        w.FormActivate();
        w.txtCount->setText(u"3"_s);
        answer(IDYES);
        // The server's error leaves the command as DbError, not as SilentAbort, so it has not been
        // told yet and is left to the caller.
        EXPECT_THROW(w.btnTestClick(), DbError);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table"_s), 0);
        EXPECT_EQ(dataGenCallsOf(*script, u"truncate"_s), 0);
        for (const ScriptedCall& call : script->calls())
            EXPECT_NE(call.queryId, u"datagen.exec"_s);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
}

} // namespace fdatagen_test
