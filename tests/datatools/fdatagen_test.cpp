// The generator window as the table window's generate command opens it: a modal top-level
// window over the column model, or nothing when the object is gone.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "datatools/fdatagen.h"
#include "objects/common/defform_fakes_test.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

namespace fdatagen_test {

using namespace Qt::StringLiterals;

namespace {

// The definition windows' logon answers, then the generator's catalog answers; `first` go
// before the logon's (an edition that makes the server Azure).
QJsonObject fixtureWith(const QString& scenario, const QJsonArray& first = {})
{
    QJsonObject logon = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = first;
    for (const QJsonValue& v : logon.value(u"statements"_s).toArray())
        statements.append(v);
    if (!scenario.isEmpty()) {
        QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + scenario);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
            statements.append(v);
    }
    logon[u"statements"_s] = statements;
    return logon;
}

class DataGenWindow : public WindowTest {
protected:
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        ForcedDBVersion = 0;
        WindowTest::TearDown();
    }
    TfrmObject* open(const QString& scenario, const QJsonArray& first = {})
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixtureWith(scenario, first), script));
    }
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(DataGenWindow, OpensModallyOverTheColumnModelAndKeepsItsNormalSize)
{
    TfrmObject* owner = open(u"fdatagen-keys.json"_s);
    ASSERT_NE(owner, nullptr);
    const int children = int(main->mdiArea()->subWindowList().size());
    bool shown = false;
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
        ASSERT_EQ(w.lstColumn->count(), 9);
        EXPECT_EQ(w.ColParams().size(), 9);
        const TqvListItem& k2 = w.lstColumn->item(1);
        EXPECT_EQ(k2.subItems.value(0), u"char(5)"_s);
        EXPECT_EQ(k2.subItems.value(1), u"Y"_s);
        EXPECT_EQ(k2.data.toInt(), 1);
        EXPECT_EQ(w.lstColumn->item(0).imageIndex, 46) << "both primary-key rows show the key";
        EXPECT_EQ(k2.imageIndex, 46);
        EXPECT_EQ(w.lstColumn->item(2).imageIndex, -1);
        EXPECT_EQ(w.lstColumn->item(3).subItems.value(1), QString());
        EXPECT_EQ(w.lstColumn->Selected(), 0);
        EXPECT_TRUE(w.rdoMaster->isChecked()) << "the one-column foreign key presets the parent";
        EXPECT_EQ(w.cmbMasterSchema->currentText(), u"sales.x"_s);
        EXPECT_EQ(w.cmbMasterTable->currentText(), u"Parent]1"_s);
        EXPECT_EQ(w.cmbTemplate1->count(), 1) << "no template folder: the empty item only";
        w.resize(900, 600);
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"my.schema"_s, u"a]b"_s);
    EXPECT_TRUE(shown);
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\DATAGENERATE"_s)));
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, -1), 900);
    Registry->CloseKey();
}

TEST_F(DataGenWindow, AMissingObjectOpensNothing)
{
    TfrmObject* owner = open(u"fdatagen-missing.json"_s);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate&) { shown = true; });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"gone"_s);
    EXPECT_FALSE(shown);
}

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
        EXPECT_FALSE(w.fraData->isVisibleTo(w.tabLog));
        EXPECT_TRUE(w.txtLog->isVisibleTo(w.tabLog));
        for (QAction* hidden : {w.fraData->btnUpdate, w.fraData->btnExcel, w.fraData->btnCopy, w.fraData->btnInsert,
                                w.fraData->btnIns, w.fraData->btnDel, w.fraData->btnS1, w.fraData->btnS2})
            EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
        EXPECT_TRUE(w.fraData->btnGridType->isVisible()) << "the grid switch stays";
        EXPECT_FALSE(w.txtVariable->Prop().Leftbar.Visible);
        EXPECT_FALSE(w.txtVariable->Prop().HorzScrollBar);
        EXPECT_TRUE(w.txtLog->Prop().View.Brackets.empty()) << "the log is plain text";
        EXPECT_EQ(w.txtLog->Prop().View.Colors[ccReserve].Color, w.txtLog->Prop().Font.Color);
        EXPECT_FALSE(w.btnExec->icon().isNull());
        w.lstColumn->columnClick(0);
        EXPECT_TRUE(w.GetInsertSQL().startsWith(u"insert into [dbo].[items]([at], [born], [code], [created], [id], "_s))
            << "a header click orders the statement; the XML column is never named";
        EXPECT_EQ(w.ListRows().front().entry, 7);
        w.resize(960, 620);
        // beside the test executable, never into the source tree
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + u"datagen-window.png"_s));
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(shown);
}

TEST_F(DataGenWindow, AnAzureViewWithoutAClusteredIndexIsRefusedWithTheWarning)
{
    const QJsonArray azure{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                       {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"sql_variant"_s}}}},
                                       {u"rows"_s, QJsonArray{QJsonArray{u"SQL Azure"_s}}}}};
    const auto one = [](const QString& id, const QJsonValue& value) {
        return QJsonObject{{u"id"_s, id},
                           {u"params"_s, QJsonArray{u"dbo"_s, u"v"_s}},
                           {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"c"_s}, {u"type"_s, u"nvarchar"_s}}}},
                           {u"rows"_s, QJsonArray{QJsonArray{value}}}};
    };
    QJsonArray first = azure;
    first << one(u"datagen.objectType"_s, u"V"_s) << one(u"datagen.qryViewClusteredIdx"_s, QJsonValue::Null);
    TfrmObject* owner = open(QString(), first);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->serverKind().azure);
    MsgBoxRecorder boxes;
    bool shown = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate&) { shown = true; });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"v"_s);
    EXPECT_FALSE(shown);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s);
}

TEST_F(DataGenWindow, OpensOnAServerBeforeVersion9)
{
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
    bool oldIndexText = false;
    for (const ScriptedCall& call : script->calls())
        oldIndexText |= call.queryId == u"datagen.qryIndex"_s && call.sql.contains(u"sysindexes"_s);
    EXPECT_TRUE(oldIndexText) << "the unique indexes are read from the old catalog";
}

} // namespace fdatagen_test
