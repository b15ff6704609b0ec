// The generator window as the table window's generate command opens it: a modal top-level
// window over the column model, or nothing when the object is gone.
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "datatools/fdatagen.h"
#include "objects/common/defform_fakes_test.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace fdatagen_test {

using namespace Qt::StringLiterals;

namespace {

// The definition windows' logon answers, then the generator's catalog answers.
QJsonObject fixtureWith(const QString& scenario)
{
    QJsonObject logon = readDefFormFixture(u"defform-v13.json"_s);
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + scenario);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonArray statements = logon.value(u"statements"_s).toArray();
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
        statements.append(v);
    logon[u"statements"_s] = statements;
    return logon;
}

class DataGenWindow : public WindowTest {
protected:
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        WindowTest::TearDown();
    }
    TfrmObject* open(const QString& scenario)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixtureWith(scenario), script));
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
        ASSERT_EQ(w.lstColumn->topLevelItemCount(), 9);
        EXPECT_EQ(w.ColParams().size(), 9);
        const QTreeWidgetItem* k2 = w.lstColumn->topLevelItem(1);
        EXPECT_EQ(k2->text(1), u"char(5)"_s);
        EXPECT_EQ(k2->text(2), u"Y"_s);
        EXPECT_EQ(k2->data(0, Qt::UserRole).toInt(), 1);
        EXPECT_FALSE(w.lstColumn->topLevelItem(0)->icon(0).isNull()) << "both primary-key rows show the key";
        EXPECT_FALSE(k2->icon(0).isNull());
        EXPECT_TRUE(w.lstColumn->topLevelItem(2)->icon(0).isNull());
        EXPECT_EQ(w.lstColumn->topLevelItem(3)->text(2), QString());
        EXPECT_TRUE(w.rdoMaster->isChecked()) << "the one-column foreign key presets the parent";
        EXPECT_EQ(w.cmbMasterSchema->currentText(), u"sales.x"_s);
        EXPECT_EQ(w.cmbMasterTable->currentText(), u"Parent]1"_s);
        EXPECT_EQ(w.cmbTemplate1->count(), 1) << "no template folder: the empty item only";
        w.resize(900, 600);
        // beside the test executable, never into the source tree
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + u"datagen-window.png"_s));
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

} // namespace fdatagen_test
