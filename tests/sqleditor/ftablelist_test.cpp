// The table picker on an object list window of the scripted session: its statement, its
// kind buttons, what it hands back and what it keeps in the settings.
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/ftablelist.h"
#include "support/qvtest.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>

namespace ftablelist_test {

using namespace Qt::StringLiterals;

namespace {

// EXPECT_TRUE is used because an ASSERT can't return from a function with a result. A file that
// doesn't open is reported, and the caller goes on with an empty object.
QJsonObject jsonFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The server profile's log-on answers after the picker's own statements.
QJsonObject fixture(const QString& profile)
{
    QJsonObject logon = jsonFile(testDataDir() + u"/support/profiles/profile-"_s + profile + u".json"_s);
    QJsonArray statements =
        jsonFile(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/ftablelist.json"_s).value(u"statements"_s).toArray();
    // The session asks its version again once it is open.
    const QString version = logon.value(u"server"_s).toObject().value(u"version"_s).toString();
    // The answer repeats the version stated in the profile's server object, so both places agree
    // for whichever profile is opened.
    statements.append(QJsonObject{{u"sql"_s, u"SELECT SERVERPROPERTY(N'productversion')"_s},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{version}}}});
    for (const QJsonValue& v : logon.value(u"statements"_s).toArray())
        statements.append(v);
    // The arrays read above are copies, so the joined list has to be put back; insert replaces the
    // profile's own statements under the same key.
    logon.insert(u"statements"_s, statements);
    return logon;
}

// Gives each test a visible main window and a scripted session, and puts the global options back
// afterwards.
class TableListTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // The main window goes first, so that anything its closing writes to Option is overwritten
        // by the saved copy in the next step.
        main.reset();
        Option = m_option;
    }

    // The new object window takes over the session. The raw pointer is taken before the move so
    // that tests can still read the recorded calls, and it must not be used once the session is
    // gone. A second call makes it point to the newer session.
    TfrmObject* open(const QString& profile)
    {
        auto connection = std::make_unique<ScriptedSession>(fixture(profile), u"ftablelist-"_s + profile);
        session = connection.get();
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
    }
    static QStringList names(const TfrmTableList& picker)
    {
        QStringList out;
        for (int i = 0; i < picker.lstTable->count(); ++i)
            out.append(picker.lstTable->item(i)->text());
        return out;
    }
    // The list must be filled first: for a name that isn't there, value(0) is a null pointer and
    // the call on it would crash.
    static void select(TfrmTableList& picker, const QStringList& wanted)
    {
        for (const QString& name : wanted)
            picker.lstTable->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
    }

    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    ScriptedSession* session = nullptr;

private:
    // Copied while the fixture is being constructed, so before SetUp and before a test body
    // changes an option.
    TqvOption m_option = Option;
};

} // namespace

TEST_F(TableListTest, ListsTheSchemaOfTheSessionWithEveryKind)
{
    TfrmObject* owner = open(u"v13"_s);
    ASSERT_NE(owner, nullptr);
    // Empty database and schema arguments make the picker start from the session's own, Sales and
    // dbo here.
    TfrmTableList picker(*owner, TableListMode::Multi, QString(), QString());
    picker.ListObjects();
    EXPECT_EQ(picker.windowTitle(), u"表の選択 - dbo @ SRV1.Sales"_s);
    EXPECT_TRUE(picker.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(picker.cmbDatabase->currentText(), u"Sales"_s);
    EXPECT_EQ(picker.cmbOwner->currentText(), u"dbo"_s);
    EXPECT_EQ(names(picker), (QStringList{u"customers"_s, u"orders"_s, u"syn_orders"_s, u"v_orders"_s}));
    // Each item carries a number for its kind under Qt::UserRole: 47 for the view and 60 for the
    // synonym.
    EXPECT_EQ(picker.lstTable->findItems(u"v_orders"_s, Qt::MatchExactly)[0]->data(Qt::UserRole).toInt(), 47);
    EXPECT_EQ(picker.lstTable->findItems(u"syn_orders"_s, Qt::MatchExactly)[0]->data(Qt::UserRole).toInt(), 60);
    // Looks at the last recorded call, so this check has to come before anything else that sends a
    // statement. The schema travels as the parameter :OWNER and not as text in the statement.
    EXPECT_EQ(session->calls().back().sql,
              u"use [Sales]\r\nselect name, xtype from sysobjects where xtype in( 'U', 'S','V','SN') AND "
              u"schema_name(uid) = :OWNER collate database_default"_s);

    // The find text is matched with its letter case.
    picker.txtFindTable->setText(u"Orders"_s);
    picker.ListObjects();
    EXPECT_TRUE(names(picker).isEmpty());
    // The find text may stand anywhere in a name: syn_orders and v_orders match as well, and only
    // customers drops out.
    picker.txtFindTable->setText(u"orders"_s);
    picker.ListObjects();
    EXPECT_EQ(names(picker), (QStringList{u"orders"_s, u"syn_orders"_s, u"v_orders"_s}));
}

TEST_F(TableListTest, OneKindAlwaysStaysPressed)
{
    TfrmObject* owner = open(u"v13"_s);
    TfrmTableList picker(*owner, TableListMode::Multi, QString(), QString());
    // Triggering a kind button fills the list by itself, so this test never calls ListObjects.
    // With tables and synonyms off, only the view is left.
    picker.btnTable->trigger();
    picker.btnSynonym->trigger();
    EXPECT_EQ(names(picker), QStringList{u"v_orders"_s});
    // A trigger would normally release the button and leave no kind to list, so the picker has to
    // press it again.
    picker.btnView->trigger();   // the last pressed kind: pressed again
    EXPECT_TRUE(picker.btnView->isChecked());
    EXPECT_EQ(names(picker), QStringList{u"v_orders"_s});
}

TEST_F(TableListTest, ChosenNamesComeBackQualified)
{
    Option.UseLowerName = true;
    TfrmObject* owner = open(u"v13"_s);
    TfrmTableList picker(*owner, TableListMode::Multi, QString(), QString());
    picker.ListObjects();
    // Chosen in the order orders, customers, but the result follows the order of the list.
    select(picker, {u"orders"_s, u"customers"_s});
    EXPECT_EQ(picker.Result(), (QStringList{u"[Sales].[dbo].[customers]"_s, u"[Sales].[dbo].[orders]"_s}));

    struct Case {
        const char* why;
        QString database, schema;
        QStringList out;
    };
    // Without a schema the database is dropped too, since the name alone is all that can be
    // qualified. A closing bracket is doubled inside the quotes, so a]b becomes [a]]b].
    const Case cases[] = {
        {"no schema: the bare name", u"Sales"_s, QString(), {u"[orders]"_s}},
        {"no database: schema and name", QString(), u"dbo"_s, {u"[dbo].[orders]"_s}},
        {"brackets inside names doubled", u"a]b"_s, u"dbo"_s, {u"[a]]b].[dbo].[orders]"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(tableListResult(TableListMode::Multi, c.database, c.schema, u"orders"_s), c.out);
    }
}

// The picker from the keyboard: Tab goes round every field and both command buttons, and
// Return on a list item or Alt+O (選択(&O)) chooses what is selected, as a double click does.
TEST_F(TableListTest, TheKeyboardChoosesAsADoubleClickDoes)
{
    TfrmObject* owner = open(u"v13"_s);
    enum class Road { Return, AltO, DoubleClick };
    const std::pair<const char*, Road> roads[] = {
        {"Return on the item", Road::Return}, {"Alt+O", Road::AltO}, {"a double click", Road::DoubleClick}};
    for (const auto& [why, road] : roads) {
        SCOPED_TRACE(why);
        QStringList tables;
        // Set up before ShowWindow, which doesn't return until the picker closes; the steps run
        // while it is open. The road is captured by value, so the handler does not depend on the
        // loop variable.
        whenModal<TfrmTableList>([road](TfrmTableList& picker) {
            QApplication::setActiveWindow(&picker);
            QListWidget* list = picker.lstTable;
            list->setFocus();
            list->setCurrentItem(list->findItems(u"orders"_s, Qt::MatchExactly).value(0));
            if (road == Road::Return) {
                QWidget* ok = picker.tolCmd->widgetForAction(picker.btnOk);
                QWidget* exit = picker.tolCmd->widgetForAction(picker.btnExit);
                // Focus starts on the list, so the first Tab goes to the first command button and
                // the sixth comes back to the list. Return is then pressed with the focus where it
                // began.
                const QList<QWidget*> round{ok, exit, picker.cmbDatabase, picker.cmbOwner, picker.txtFindTable, list};
                QList<QWidget*> tabbed;
                for (int i = 0; i < round.size(); ++i) {
                    QTest::keyClick(picker.focusWidget(), Qt::Key_Tab);
                    tabbed << picker.focusWidget();
                }
                EXPECT_EQ(tabbed, round) << "Tab reaches 選択 and 終了";
                QTest::keyClick(list, Qt::Key_Return);
            } else if (road == Road::AltO) {
                QTest::keyClick(list, Qt::Key_O, Qt::AltModifier);
            } else {
                // visualItemRect counts from the viewport, not from the list's frame, so the mouse
                // events go to the viewport.
                const QPoint at = list->visualItemRect(list->currentItem()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
            // A picker that is still open would keep ShowWindow waiting and hang the test.
            // Rejecting it turns that into an ordinary failure.
            if (picker.isVisible()) {
                ADD_FAILURE() << "the picker is still open";
                picker.reject();
            }
        });
        TfrmTableList::ShowWindow(*owner, tables);
        // All three ways must give the same single qualified name, [Sales].[dbo].[orders].
        EXPECT_EQ(tables, tableListResult(TableListMode::Multi, u"Sales"_s, u"dbo"_s, u"orders"_s));
    }
}

TEST_F(TableListTest, SingleChoiceListsTablesOfTheGivenSchema)
{
    TfrmObject* owner = open(u"v13"_s);
    // The schema passed in replaces the session's dbo, so the list holds audit and none of the dbo
    // tables.
    TfrmTableList picker(*owner, TableListMode::Single, u"Sales"_s, u"sales_app"_s);
    picker.ListObjects();
    EXPECT_FALSE(picker.btnTable->isVisible());
    EXPECT_FALSE(picker.cmbDatabase->isEnabled());
    EXPECT_EQ(picker.lstTable->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(names(picker), QStringList{u"audit"_s});
    select(picker, {u"audit"_s});
    // Single mode returns schema and table as two plain strings without brackets, while Multi mode
    // returns one bracketed name for each chosen row.
    EXPECT_EQ(picker.Result(), (QStringList{u"sales_app"_s, u"audit"_s}));
}

TEST_F(TableListTest, OldServersHaveNoSynonymsAndListBothOtherKinds)
{
    {
        // Stored as hidden: tables and views are both pressed again on such a server.
        TfrmObject* owner = open(u"v13"_s);
        // The block destroys this picker before the next one is built, so the released table
        // button can only reach the second picker through stored settings.
        TfrmTableList picker(*owner, TableListMode::Multi, QString(), QString());
        picker.btnTable->setChecked(false);
    }
    // A second object window under the same main window, this time with the profile of an older
    // server.
    TfrmObject* owner = open(u"v8"_s);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->DBVer(), 8);
    TfrmTableList picker(*owner, TableListMode::Multi, QString(), QString());
    picker.ListObjects();
    EXPECT_FALSE(picker.btnSynonym->isVisible());
    EXPECT_FALSE(picker.btnSynonym->isChecked());
    // The stored choice had tables released, yet both kinds come up pressed here, so the server
    // version outweighs the setting.
    EXPECT_TRUE(picker.btnTable->isChecked());
    EXPECT_TRUE(picker.btnView->isChecked());
    // The same dbo names as on the newer server, less syn_orders.
    EXPECT_EQ(names(picker), (QStringList{u"customers"_s, u"orders"_s, u"v_orders"_s}));
}

} // namespace ftablelist_test
