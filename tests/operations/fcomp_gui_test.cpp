// The comparison window on two scripted connections: the start checks, a run through
// recording script writers, opening the result's objects, and closing with a connection.
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/scriptwriter_sql.h"
#include "operations/fcomp.h"
#include "operations/fcomp_sql.h"
#include "operations/listexport.h"
#include "operations/ownwriters_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "support/msgboxrecorder.h"
#include "support/menubutton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QToolButton>

#include <algorithm>

namespace fcomp_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Builds the result rows of the catalog query from four texts each. A null pointer is allowed in
// the fourth place only and becomes a JSON null there.
QJsonArray objectRows(std::initializer_list<std::array<const char16_t*, 4>> rows)
{
    QJsonArray out;
    for (const auto& r : rows)
        out << QJsonArray{QString::fromUtf16(r[0]), QString::fromUtf16(r[1]), QString::fromUtf16(r[2]),
                          r[3] ? QJsonValue(QString::fromUtf16(r[3])) : QJsonValue()};
    return out;
}

// Makes one scripted answer to the query that lists a side's objects. The SQL comes from the same
// function as the product's, so the entry fits only if database, schema, side and version are
// those of the run. A test that picks another combination needs an entry of its own.
QJsonObject compareEntry(const QString& database, int side, const QJsonArray& rows,
                         const QString& schema = AllSchemasText(), int version = 13)
{
    CompareQueryInput in;
    in.server = ServerKind{version, false, version};
    in.database = database;
    in.schema = schema;
    in.side = side;
    // Taken from the global option when the fixture is built. Changing the option between this
    // call and the run would give a different query text.
    in.useLowerName = Option.UseLowerName;
    // Four columns in the order of the values in objectRows; the last two have no name.
    const QJsonArray columns{QJsonObject{{u"name"_s, u"type"_s}, {u"type"_s, u"nvarchar"_s}},
                             QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}},
                             QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"nvarchar"_s}},
                             QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"varchar"_s}}};
    return QJsonObject{{u"sql"_s, compareObjectsText(in)}, {u"columns"_s, columns}, {u"rows"_s, rows}};
}

// Adds three object lists to the common logon fixture. Sales as side 1 and Archive as side 2 share
// T1 and V1, while P1 and F2 exist on one side each. The third list, Sales as side 2 limited to
// dbo, serves the comparison of a database with one of its own schemas.
QJsonObject compareFixture()
{
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    statements << compareEntry(u"Sales"_s, 1,
                               objectRows({{u"P", u"P1", u"dbo", nullptr},
                                           {u"U", u"T1", u"dbo", nullptr},
                                           {u"V", u"V1", u"dbo", nullptr}}));
    statements << compareEntry(u"Archive"_s, 2,
                               objectRows({{u"FN", u"F2", u"dbo", nullptr},
                                           {u"U", u"T1", u"dbo", nullptr},
                                           {u"V", u"V1", u"dbo", nullptr}}));
    statements << compareEntry(u"Sales"_s, 2, objectRows({{u"U", u"T1", u"dbo", nullptr}}), u"dbo"_s);
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// One call of a script writer. The options are copied, so they still show what the writer was
// given after the run has put the global ones back.
struct WrittenScript {
    QString database;
    QString name;
    TScriptOption options;
};

// Two object lists with a connection each and a comparison window opened from the first. The
// writers are replaced by one that records its calls in written and produces a single line per
// object. The global registry and options are saved first and restored in TearDown.
class CompareWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_savedWriters = ScriptWriters();
        m_savedScript = ScriptOption;
        m_savedComp = CompOption;
        // These values differ from those a comparison uses, so a test can see both that the run
        // changes them for its writers and that it leaves the global ones as they were.
        ScriptOption.Database = 1;
        ScriptOption.Owner = 0;
        ScriptOption.Index = true;
        ScriptOption.Insert = true;
        // The writers hold a pointer to this fixture. TearDown must put the old registry back
        // before the fixture is destroyed.
        for (int code : {kObjTable, kObjView, kObjProcedure, kObjFunction})
            ScriptWriters().add(code, [this](Connection&, const ScriptRequest& r, const ScriptEnv& env,
                                             ScriptSink& sink) {
                written.push_back({r.database, r.name, env.script});
                // Side 2's view differs by one blank at its end.
                sink.write(u"CREATE "_s + r.name + (r.database == u"Archive"_s && r.name == u"V1"_s ? u" "_s : u""_s));
                return ScriptWriteResult::written();
            });
        list1 = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(compareFixture(), backEnd1));
        list2 = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv2"_s,
                                   std::make_unique<ScriptedConnection>(compareFixture(), backEnd2));
        ASSERT_NE(list1, nullptr);
        ASSERT_NE(list2, nullptr);
        window = TfrmComp::ShowWindow(*list1);
    }
    void TearDown() override
    {
        // The pointer is empty when a test has already closed the window or when SetUp stopped
        // early.
        if (window)
            window->close();
        // The openers registered by a test refer to its local variables, which no longer exist
        // here.
        ClearObjectOpeners();
        ScriptWriters() = m_savedWriters;
        ScriptOption = m_savedScript;
        CompOption = m_savedComp;
        WindowTest::TearDown();
    }

    // Side 2 on the second connection's Archive database.
    void pickSide2()
    {
        // The entries are labelled with the user, server and logon database, so the second
        // connection is found under Sales even though Archive is chosen next.
        window->cmbConnect2->setCurrentIndex(window->cmbConnect2->findText(u"sa @ srv2.Sales"_s));
        window->cmbDBName2->setCurrentText(u"Archive"_s);
    }
    // Gives each result row as "name=result". The result is sub item 3, behind database, schema
    // and type; a row with fewer sub items would show an empty result.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < window->lstComp->count(); ++i)
            out << window->lstComp->item(i).caption + u'=' + window->lstComp->item(i).subItems.value(3);
        return out;
    }

    TfrmObject* list1 = nullptr;
    TfrmObject* list2 = nullptr;
    // Set by the connections' constructors. The lists own the connections, so these pointers are
    // for use only while the lists are open.
    ScriptedBackEnd* backEnd1 = nullptr;
    ScriptedBackEnd* backEnd2 = nullptr;
    // Becomes null by itself when the window is destroyed, which the closing test waits for.
    QPointer<TfrmComp> window;
    std::vector<WrittenScript> written;

private:
    ScriptWriterRegistry m_savedWriters;
    TScriptOption m_savedScript;
    TCompOption m_savedComp;
};

// The second side starts as a copy of the first and is independent from then on: picking another
// connection there leaves OwnerForm on list1.
TEST_F(CompareWindow, BothSidesStartOnTheOwnersConnection)
{
    EXPECT_EQ(window->windowTitle(), u"オブジェクト比較"_s);
    EXPECT_EQ(window->cmbConnect1->currentText(), u"sa @ srv.Sales"_s);
    EXPECT_EQ(window->cmbConnect2->currentText(), u"sa @ srv.Sales"_s);
    EXPECT_EQ(window->OwnerForm2(), list1);
    EXPECT_EQ(window->cmbDBName1->currentText(), u"Sales"_s);
    EXPECT_EQ(window->cmbSchema2->currentText(), AllSchemasText());
    pickSide2();
    EXPECT_EQ(window->OwnerForm(), list1);
    EXPECT_EQ(window->OwnerForm2(), list2);
    EXPECT_TRUE(window->btnSynonym->isEnabled());
    EXPECT_TRUE(window->btnSequence->isEnabled());
}

// Each click shows exactly one message, the first check that fails, and before the next click that
// fault is removed. At the first click the result filters and the schema of side 1 are both
// missing, and only the filters are told.
TEST_F(CompareWindow, StartChecksComeInOrderAndTheSamePlaceIsRefused)
{
    MsgBoxRecorder boxes;
    for (QCheckBox* box : {window->chkEqurl, window->chkNotEqurl, window->chkOnly1, window->chkOnly2})
        box->setChecked(false);
    // A schema of blanks counts as not given, just like the empty text used for side 2 further
    // down.
    window->cmbSchema1->setCurrentText(u" "_s);
    window->btnExecClick();
    window->chkOnly2->setChecked(true);
    window->btnExecClick();
    window->cmbSchema1->setCurrentText(u"dbo"_s);
    window->cmbSchema2->setCurrentText(QString());
    window->btnExecClick();
    // Both sides are now dbo in Sales on the same connection, the one combination left to refuse.
    window->cmbSchema2->setCurrentText(u"dbo"_s);
    window->btnExecClick();
    EXPECT_EQ(boxes.texts(), (QStringList{u"表示するオブジェクト条件を指定して下さい。"_s,
                                          u"比較先１のスキーマを指定して下さい。"_s,
                                          u"比較先２のスキーマを指定して下さい。"_s,
                                          u"比較先が同一の場所を示しています。"_s}));
    // The refusals come before any script is written.
    EXPECT_TRUE(written.empty());
}

// Follows one full run from the buttons to the writers' options, then a second run that fails. The
// output actions are off until there is a result to put out.
TEST_F(CompareWindow, ARunListsPairsThenOneSidedObjectsAndLeavesTheOptionsAlone)
{
    pickSide2();
    const TScriptOption before = ScriptOption;
    EXPECT_FALSE(window->output()->actOutput->isEnabled());
    MsgBoxRecorder boxes;
    window->btnExecClick();
    EXPECT_TRUE(window->output()->actOutput->isEnabled());
    EXPECT_TRUE(window->output()->actExcel->isEnabled());
    EXPECT_TRUE(window->output()->actCopy->isEnabled());
    EXPECT_EQ(menuOfClick(*window->output()->actOutput), (QStringList{u"Excel出力"_s, u"クリップボード出力"_s}));
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト比較を終了しました。"_s});
    // Objects found on both sides come first, then those of side 1 alone, then those of side 2
    // alone. V1 differs only by the blank at the end of Archive's script, so a trailing blank
    // counts as a difference.
    EXPECT_EQ(rows(), (QStringList{u"V1=内容不一致"_s, u"T1=内容一致"_s, u"P1=比較先１にのみ存在"_s,
                                   u"F2=比較先２にのみ存在"_s}));
    // An object that only side 2 has is shown with side 2's database.
    EXPECT_EQ(window->lstComp->item(3).subItems.value(0), u"Archive"_s);
    // Two databases: the scripts leave the database out; tables come without their indexes.
    ASSERT_EQ(written.size(), 4u);
    // Two pairs with two sides each make the four scripts; P1 and F2 have nothing to be compared
    // with and are not written. Within a pair, side 2 is written first.
    EXPECT_EQ(written[0].database, u"Archive"_s);
    EXPECT_EQ(written[1].database, u"Sales"_s);
    for (const WrittenScript& w : written) {
        EXPECT_EQ(w.options.Database, 3);
        EXPECT_EQ(w.options.Owner, 0);
        EXPECT_FALSE(w.options.Index);
        EXPECT_FALSE(w.options.Insert);
    }
    EXPECT_TRUE(ScriptOption == before);

    // A failing catalog query is told; the rows of the last run stay, the options too.
    backEnd2->setFault(ScriptedBackEnd::Fault::ServerError,
                       DbError::Info{208, u"42S02"_s, u"Invalid object name"_s, 1, true});
    boxes.clear();
    // The single message is the error, so the closing message of a finished run must not appear
    // after a failed one.
    window->btnExecClick();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u"Invalid object name"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(rows().size(), 4);
    EXPECT_TRUE(ScriptOption == before);
}

// The check boxes are taken over into CompOption when the run starts, which is why the fixture
// saves and restores it.
TEST_F(CompareWindow, FiltersAreStoredAndHideEqualRows)
{
    pickSide2();
    window->chkEqurl->setChecked(false);
    MsgBoxRecorder boxes;
    window->btnExecClick();
    EXPECT_FALSE(CompOption.Equrl);
    EXPECT_TRUE(CompOption.NotEqurl);
    EXPECT_FALSE(rows().contains(u"T1=内容一致"_s));
    // Of the four results only the equal pair T1 drops out.
    EXPECT_EQ(rows().size(), 3);
}

// The rows are put in by hand instead of by a run, so that their schema column can differ from the
// schemas chosen in the window.
TEST_F(CompareWindow, OpeningARowOpensEachSidesObjectInItsOwnSchema)
{
    struct Opened {
        TfrmObject* owner;
        QVariantList args;
    };
    std::vector<Opened> opened;
    // Keeps the list asked to open the object and the arguments, and opens nothing. The owner's
    // address tells the two sides apart.
    RegisterObjectOpener({kObjTable, kObjFunction}, [&](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        opened.push_back({&owner, a});
        return nullptr;
    });
    pickSide2();
    window->cmbDBName2->setCurrentText(u"Sales"_s);
    window->cmbSchema1->setCurrentText(u"dbo"_s);
    window->cmbSchema2->setCurrentText(u"sales"_s);
    std::vector<TqvListItem> items;
    // This row says dbo, yet side 2 has to be opened with "sales": the schema comes from the
    // choice made for each side, not from the row.
    items.push_back({u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"内容一致"_s, u""_s}, kObjTable});
    items.push_back({u"F2"_s, {u"Sales"_s, u"x"_s, u"FUNCTION"_s, u"比較先２にのみ存在"_s, u""_s}, kObjFunction});
    window->lstComp->addItems(std::move(items));
    // One selected row that exists on both sides leads to two openings, side 1 first.
    window->lstComp->selectOnly(0);
    window->mnuOpenClick();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].owner, list1);
    EXPECT_TRUE(opened[0].args.contains(u"dbo"_s));
    EXPECT_EQ(opened[1].owner, list2);
    EXPECT_TRUE(opened[1].args.contains(u"sales"_s));
    EXPECT_TRUE(window->lstComp->selectedRows().isEmpty());

    // A row of side 2 alone opens nothing on side 1, and is deselected all the same.
    opened.clear();
    window->lstComp->selectOnly(1);
    window->mnuOpen1Click();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window->lstComp->selectedRows().isEmpty());
}

// The window depends on both connections, not only on the one it was opened from; list1 stays open
// here.
TEST_F(CompareWindow, ClosingSide2sConnectionClosesTheWindow)
{
    pickSide2();
    list2->close();
    // The window may be destroyed only in a later turn of the event loop, so the check runs the
    // loop and tries again until the pointer is null or the time is up.
    QTRY_VERIFY(window.isNull());
}

TEST_F(CompareWindow, Screenshot)
{
    pickSide2();
    MsgBoxRecorder boxes;
    window->btnExecClick();
    window->resize(880, 552);
    // Only a missing picture fails the test; the saved image is there to be looked at.
    EXPECT_FALSE(window->grab().isNull());
    window->grab().save(u"compare-window.png"_s);
}

} // namespace
} // namespace fcomp_gui_test

namespace fcomp_gui_test {
namespace {

// A type button is enabled as soon as one of the two servers knows the type. With versions 8 and
// 11 both buttons are on; with version 8 on both sides they are off.
TEST_F(CompareWindow, TypeButtonsFollowEitherSidesVersionAndKeepTheirState)
{
    // Both connections use the same fixture, so the forced version is what makes them differ. It
    // has to be set before each Create; v8 keeps its 8 after the value has moved on to 11.
    ForcedDBVersion = 8;
    ScriptedBackEnd* old1 = nullptr;
    ScriptedBackEnd* old2 = nullptr;
    TfrmObject* v8 = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"old"_s,
                                        std::make_unique<ScriptedConnection>(compareFixture(), old1));
    ForcedDBVersion = 11;
    TfrmObject* v11 = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"new"_s,
                                         std::make_unique<ScriptedConnection>(compareFixture(), old2));
    ASSERT_NE(v8, nullptr);
    ASSERT_NE(v11, nullptr);
    ASSERT_EQ(v8->DBVer(), 8);
    // Pressed while the button is still enabled, to see whether disabling it later also releases
    // it.
    window->btnSequence->setChecked(true);
    window->cmbConnect1->setCurrentIndex(window->cmbConnect1->findText(u"sa @ old.Sales"_s));
    window->cmbConnect2->setCurrentIndex(window->cmbConnect2->findText(u"sa @ new.Sales"_s));
    EXPECT_TRUE(window->btnSynonym->isEnabled());
    EXPECT_TRUE(window->btnSequence->isEnabled());
    window->cmbConnect2->setCurrentIndex(window->cmbConnect2->findText(u"sa @ old.Sales"_s));
    EXPECT_FALSE(window->btnSynonym->isEnabled());
    EXPECT_FALSE(window->btnSequence->isEnabled());
    // The button left down still puts its kind, alone, into the query of the old server.
    const QString sql = window->SetObjectSQL(1);
    EXPECT_TRUE(sql.contains(u" where a.xtype in (N'SO')"_s)) << sql.toStdString();
    EXPECT_FALSE(sql.contains(u"(N'U')"_s));
}

// All schemas and dbo overlap but are not the same place, so the run is allowed, unlike dbo
// against dbo.
TEST_F(CompareWindow, AllSchemasAgainstOneSchemaOfTheSamePlaceRuns)
{
    window->cmbSchema2->setCurrentText(u"dbo"_s);
    EXPECT_NE(window->SetObjectSQL(1), window->SetObjectSQL(2));
    MsgBoxRecorder boxes;
    window->btnExecClick();
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト比較を終了しました。"_s});
    // All schemas against dbo of one database: dbo's table pairs first, the rest is side 1's alone.
    EXPECT_EQ(rows(), (QStringList{u"T1=内容一致"_s, u"V1=比較先１にのみ存在"_s, u"P1=比較先１にのみ存在"_s}));
}

// ---- the program's own script writers on a version 9 and a version 13 server ---------------

// A connection to Sales on a server of `version` whose catalog holds the table Items, the
// view v and the procedure p (its source `procSource`) and lists `objects` for the run.
QJsonObject writersFixture(int version, int side, const QJsonArray& objects, const QString& procSource)
{
    const QString productVersion = u"%1.0.5000.0"_s.arg(version);
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    // The version is given in three places, the server entry and the answers to two version
    // queries, and all three must agree. For version 9 the text is 9.0.5000.0.
    fixture.insert(u"server"_s, QJsonObject{{u"version"_s, productVersion}, {u"driver"_s, u"scripted"_s}});
    fixture = withValue(withValue(std::move(fixture), ProductVersionSql(), productVersion), TreeVersionSql(),
                        productVersion);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // The version goes into the query text as well, so the entry must be built for the same
    // version as the server and for the side on which the connection will be used.
    statements << compareEntry(u"Sales"_s, side, objects, AllSchemasText(), version);
    for (const QString& file : {u"table-items.json"_s, u"compare-writers.json"_s}) {
        for (const QJsonValue& v :
             readFixtureJson(QStringLiteral(QV_TEST_DATA_DIR "/fixtures/") + file).value(u"statements"_s).toArray()) {
            QJsonObject entry = v.toObject();
            // Replaces the source only in the entry whose second parameter is p. The other entries
            // go in unchanged, so both servers give the same answers for the table and the view.
            if (entry.value(u"id"_s) == u"module.qrySource"_s && entry.value(u"params"_s)[1] == u"p"_s)
                entry.insert(u"rows"_s, QJsonArray{QJsonArray{procSource}});
            statements << entry;
        }
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Compares through the real script writers instead of recording ones. Only the script options need
// saving here.
class CompareThroughWriters : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_savedScript = ScriptOption;
        // A setting unlike the one a comparison run gives its writers, as in the other fixture.
        ScriptOption.Database = 1;
        ScriptOption.Owner = 0;
        ScriptOption.Index = true;
    }
    void TearDown() override
    {
        if (window)
            window->close();
        ScriptOption = m_savedScript;
        WindowTest::TearDown();
    }

    QPointer<TfrmComp> window;

private:
    // Being a member, it is in place before SetUp begins and stays until TearDown has closed the
    // window.
    OwnScriptWriters m_writers;
    TScriptOption m_savedScript;
};

// Shows that the server version alone makes no difference in the result. Items and v are the same
// on both servers, p differs in its source, and each server has one procedure or function of its
// own.
TEST_F(CompareThroughWriters, AV9AndAV13DatabaseDifferOnlyWhereTheirObjectsDo)
{
    // Filled in by the connections and used at the end to see which queries each server received.
    ScriptedBackEnd* backEnd9 = nullptr;
    ScriptedBackEnd* backEnd13 = nullptr;
    const QJsonArray objects9 = objectRows({{u"P", u"onlyV9", u"dbo", nullptr},
                                            {u"P", u"p", u"dbo", nullptr},
                                            {u"U", u"Items", u"dbo", nullptr},
                                            {u"V", u"v", u"dbo", nullptr}});
    const QJsonArray objects13 = objectRows({{u"FN", u"onlyV13", u"dbo", nullptr},
                                             {u"P", u"p", u"dbo", nullptr},
                                             {u"U", u"Items", u"dbo", nullptr},
                                             {u"V", u"v", u"dbo", nullptr}});
    // The fixture for version 9 holds only the query of side 1 and the one for version 13 only
    // that of side 2. Exchanging the two connections in the window would leave the run without
    // matching answers.
    TfrmObject* v9 = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"old"_s,
        std::make_unique<ScriptedConnection>(writersFixture(9, 1, objects9, u"create proc dbo.p as\r\nselect 1\r\n"_s),
                                             backEnd9));
    TfrmObject* v13 = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"new"_s,
        std::make_unique<ScriptedConnection>(writersFixture(13, 2, objects13, u"create proc dbo.p as\r\nselect 2\r\n"_s),
                                             backEnd13));
    ASSERT_NE(v9, nullptr);
    ASSERT_NE(v13, nullptr);
    ASSERT_EQ(v9->DBVer(), 9);
    ASSERT_EQ(v13->DBVer(), 13);
    window = TfrmComp::ShowWindow(*v9);
    window->cmbConnect2->setCurrentIndex(window->cmbConnect2->findText(u"sa @ new.Sales"_s));
    MsgBoxRecorder boxes;
    window->btnExecClick();
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト比較を終了しました。"_s});
    QStringList rows;
    for (int i = 0; i < window->lstComp->count(); ++i) {
        const TqvListItem item = window->lstComp->item(i);
        rows << item.caption + u'=' + item.subItems.value(3);
        EXPECT_TRUE(item.toolTip.isEmpty()) << item.toolTip.toStdString();
    }
    // The same table and view read from either catalog give the same scripts.
    EXPECT_EQ(rows, (QStringList{u"v=内容一致"_s, u"Items=内容一致"_s, u"p=内容不一致"_s, u"onlyV9=比較先１にのみ存在"_s,
                                 u"onlyV13=比較先２にのみ存在"_s}));
    // Each side's table was read with its own version's catalog queries.
    const auto readTemporal = [](const ScriptedBackEnd& b) {
        return std::ranges::any_of(b.calls(), [](const ScriptedCall& c) { return c.queryId == u"table.qryTemporal"_s; });
    };
    EXPECT_FALSE(readTemporal(*backEnd9));
    EXPECT_TRUE(readTemporal(*backEnd13));
    EXPECT_TRUE(backEnd9->failures().isEmpty()) << backEnd9->failures().join(u'\n').toStdString();
    EXPECT_TRUE(backEnd13->failures().isEmpty()) << backEnd13->failures().join(u'\n').toStdString();
}

} // namespace
} // namespace fcomp_gui_test
