// Code assist asked for by the editor frame's editor, on a connection window over the
// scripted session: the database names resolve in, by host, and what reaches the editor.
#include "controls/qvmemo.h"
#include "controls/qvmemo_assist.h"
#include "core/qvsub.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsql.h"
#include "rmemo_test.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace rmemo_assist_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    // EXPECT and not ASSERT, since an ASSERT would need a void function. A file that does not open
    // is reported here and then reads as empty, so the caller gets an empty object.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonObject rows(const QString& sql, const QList<QJsonArray>& data, const QJsonArray& params = {})
{
    QJsonArray r;
    for (const QJsonArray& d : data)
        r.append(d);
    QJsonObject e{{u"sql"_s, sql}, {u"rows"_s, r},
                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}},
                                            QJsonObject{{u"name"_s, u"xtype"_s}, {u"type"_s, u"nvarchar"_s}},
                                            QJsonObject{{u"name"_s, u"Sort"_s}, {u"type"_s, u"int"_s}}}}};
    if (!params.isEmpty())
        e.insert(u"params"_s, params);
    return e;
}

// The SQL window's session, the default schema dbo, schema dbo in Sales (the connection's
// database) and Archive, and the other code-assist answers of the core's fixture.
QJsonObject sessionFixture()
{
    QJsonObject fixture = readJson(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-v13.json"_s);
    const QJsonObject assist = readJson(testDataDir() + u"/core/fixtures/codeassist-v13.json"_s);
    // The schema is looked up in upper case, although the tests type it as dbo and the answers
    // return it as dbo.
    const QJsonArray dbo{u"DBO"_s};
    QJsonArray statements{
        rows(LoginUserSql(), {{u"dbo"_s}}),
        rows(DefaultSchemaSql(u"dbo"_s), {{u"dbo"_s}}),
        rows(codeAssistSchemaLookupSql(u"Sales"_s, false), {{u"dbo"_s}}, dbo),
        rows(codeAssistSchemaLookupSql(u"Archive"_s, false), {{u"dbo"_s}}, dbo),
        rows(codeAssistObjectsSql(u"Sales"_s, false, false),
             {{u"customers"_s, u"U "_s, 1}, {u"orders"_s, u"U "_s, 1}, {u"v_orders"_s, u"V "_s, 2}}, dbo),
        rows(codeAssistObjectsSql(u"Archive"_s, false, false), {{u"orders_2019"_s, u"U "_s, 1}}, dbo),
    };
    // The session fixture's own statements are copied behind the ones built here, because the
    // insert below replaces the whole array under that key.
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
        statements.append(v);
    for (const QJsonValue& v : assist.value(u"statements"_s).toArray())
        statements.append(v);
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// A main window with one connection window, open on Sales over the scripted session. Sales has
// three objects in dbo and Archive one, so the inserted text or the popup also shows which
// database answered.
class FrameAssistTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        Option.UseLowerName = true;
        main = std::make_unique<TfrmMain>();
        auto connection = std::make_unique<ScriptedSession>(sessionFixture(), u"assist"_s);
        // The pointer is taken before the move hands the session over; it is borrowed and must not
        // be used once the connection window has gone.
        session = connection.get();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        // The windows go first, while the test's options still hold; then the options are put
        // back, since Option is shared with the tests that run after this one.
        main.reset();
        Option = m_option;
    }

    // Types text and then "." at the end of the editor, the request made at once.
    void typeDot(TqvMemo& memo, const QString& text) const
    {
        memo.SetCodeAssist(true, false, 0);
        memo.setText(text);
        // The row is fixed at 0, so text has to be a single line for the point to land at its end.
        memo.SetSelIndex(0, int(text.size()));
        QTest::keyClick(&memo, '.');
    }

    // The databases the object list of code assist was read in since call `from`.
    QStringList objectListDatabases(size_t from) const
    {
        QStringList out;
        for (size_t i = from; i < session->calls().size(); ++i) {
            if (session->calls()[i].sql.simplified().contains(u"as Sort from sysobjects"_s))
                out << session->calls()[i].database;
        }
        return out;
    }

    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    ScriptedSession* session = nullptr;
    TfrmObject* owner = nullptr;

private:
    TqvOption m_option = Option;
};

TEST_F(FrameAssistTest, SqlWindowUsesItsDatabaseBoxAndTakesASingleNameAtOnce)
{
    QPointer<TfrmSQL> window = TfrmSQL::Create(*owner);
    ASSERT_TRUE(window);
    // findText gives -1 for a missing name, which would leave the box without a choice; the check
    // below catches that before anything is typed.
    window->cmbDatabase->setCurrentIndex(window->cmbDatabase->findText(u"Archive"_s));
    ASSERT_EQ(window->cmbDatabase->currentText(), u"Archive"_s);
    ASSERT_EQ(owner->dmSQLServer()->DataBase(), u"Sales"_s);
    TqvMemo& memo = *window->fraMemo->txtSQL;

    // Counted after the window has opened, so its own statements stay out of the result.
    const size_t before = session->calls().size();
    typeDot(memo, u"select * from dbo"_s);
    EXPECT_EQ(objectListDatabases(before), QStringList{u"Archive"_s});
    // Archive answers with one object in dbo, so it goes in at once, bracketed, and no popup stays
    // open.
    EXPECT_EQ(memo.text(), u"select * from dbo.[orders_2019]"_s);
    EXPECT_FALSE(memo.HasCodeAssist());
    EXPECT_EQ(session->currentDatabase(), u"Sales"_s) << "the session goes back to its database";
}

TEST_F(FrameAssistTest, OtherHostsUseTheConnectionsDatabaseAndShowThePopupInTheHost)
{
    MemoHost host(*main);
    host.SetOwnerForm(owner);
    host.frame->ShowData();
    host.resize(800, 500);
    TqvMemo& memo = *host.frame->txtSQL;

    const size_t before = session->calls().size();
    typeDot(memo, u"select * from dbo"_s);
    EXPECT_EQ(objectListDatabases(before), QStringList{u"Sales"_s});
    ASSERT_TRUE(memo.HasCodeAssist());
    auto* popup = qobject_cast<TqvCodeAssist*>(memo.CodeAssist.data());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), &host);
    // isHidden() asks about the popup alone; isVisible() would be false as well while the host is
    // not on screen.
    EXPECT_FALSE(popup->isHidden());
    EXPECT_EQ(popup->VisibleCount(), 3);
    EXPECT_EQ(popup->ListedCaption(0), u"customers"_s);

    // A second request while one is open asks the server nothing.
    const size_t open = session->calls().size();
    QTest::keyClick(&memo, Qt::Key_F6);
    EXPECT_EQ(session->calls().size(), open);

    // The popup starts on customers, so one Down reaches orders and Return inserts that.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(memo.text(), u"select * from dbo.[orders]"_s);
    EXPECT_FALSE(memo.HasCodeAssist());
}

} // namespace

} // namespace rmemo_assist_test
