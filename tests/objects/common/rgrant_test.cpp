// The permission frame in a small host window on a scripted connection: a selection shows
// the merged marks and changes none, a click applies one right to the selection, the show
// mode reloads the host or refills the frame.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "objects/common/rgrant.h"
#include "platform/db/dberror.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_grant.h"
#include "shell/qvforms.h"
#include "shell/shell_sql.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace rgrant_test {

using namespace Qt::StringLiterals;

namespace {

// Connection that gets its answers from a fixture's JSON through ScriptedBackEnd, so each query
// the frame sends must have a statement in that fixture.
class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

// Stands in for an object window. It counts the reloads the frame asks for, and acceptReload =
// false plays the user who refuses to lose the changes. The frame has the window as its parent, so
// Qt deletes it with the host and the raw pointer needs no cleanup.
class GrantHost final : public TqvForm {
public:
    GrantHost(TfrmObject& owner, int objType) : TqvForm(owner)
    {
        // The type is set before the frame is built and before FormCreate, so it is already in
        // place for both.
        SetObjType(objType);
        frame = new TfraGrant(*this, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
        FormCreate();
    }
    // A window's reload fills the frame again unless the user keeps the changes.
    void Reload(QObject* Sender) override
    {
        Q_UNUSED(Sender);
        // Counted before the answer is looked at, so a refused reload still shows up: the show
        // mode test expects reloads == 1 with the list unchanged.
        ++reloads;
        if (acceptReload)
            frame->ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    }
    TfraGrant* frame = nullptr;
    int reloads = 0;
    bool acceptReload = true;
};

// The logon's answers, the grant reads and the grantee list of Sales.
QJsonObject grantFixture()
{
    QJsonObject fixture = readFixture(u"defform-v13.json"_s);
    QJsonArray statements = readFixture(u"grant.json"_s).value(u"statements"_s).toArray();
    // The statement's key is built with UserListSql instead of being typed out, so it follows the
    // text the production code generates. The server kind and the database name are part of that
    // call and have to agree with the logon fixture and with "Sales" in the tests. The four names
    // are the full set of grantees; the "show all" counts of 4 come from here.
    statements.append(QJsonObject{
        {u"sql"_s, UserListSql(ServerKind{13, false, 13}, u"Sales"_s, true)},
        {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"sysname"_s}}}},
        {u"rows"_s, QJsonArray{QJsonArray{u"alice"_s}, QJsonArray{u"bob"_s}, QJsonArray{u"Readers"_s},
                               QJsonArray{u"Temp"_s}}}});
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
        statements.append(v);
    // insert() replaces the value under an existing key, which is why the logon's own statements
    // were appended to the array first; without that loop the connection would have no logon
    // answers.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Opens one object list window on the scripted connection for each test. The hosts refer to owner,
// so they live as locals of the test body and are gone before the fixture is torn down.
class GrantFrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(grantFixture()));
    }
    // Waits until the window is exposed because the tests click at cell coordinates and grab a
    // picture, which need a laid-out window. The check is an EXPECT since gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    std::unique_ptr<GrantHost> host(int objType)
    {
        auto h = std::make_unique<GrantHost>(*owner, objType);
        h->resize(900, 520);
        h->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(h.get()));
        return h;
    }
    // Gives -1 for a grantee that is not listed; the lookup compares the caption exactly, letter
    // case included.
    static int rowOf(const TqvListView& list, const QString& name)
    {
        for (int i = 0; i < list.count(); ++i) {
            if (list.item(i).caption == name)
                return i;
        }
        return -1;
    }
    // Grid row 0 is the header, so the right at model index r sits on row r + 1: the first right
    // is on row 1. An unknown right gives -1.
    static int gridRowOf(const TfraGrant& f, const QString& right)
    {
        for (std::size_t r = 0; r < f.model().rights.size(); ++r) {
            if (f.model().rights[r].name == right)
                return int(r) + 1;
        }
        return -1;
    }
    // "許可 許可の付与 拒否" as the grid shows them for a right: 1 checked, . not.
    static QString shown(const TfraGrant& f, const QString& right)
    {
        const int row = gridRowOf(f, right);
        QString s;
        for (int c = 1; c <= 3; ++c)
            s += f.grdGrant->GetChecked(c, row) ? u'1' : u'.';
        return s;
    }
    // Takes col and row in the grid's own count, fixed cells included. The view's model leaves the
    // fixed cells out, hence the subtraction: with one fixed row, grid row 6 is model row 5.
    static void click(TfraGrant& f, int col, int row)
    {
        TqvStringGrid& g = *f.grdGrant;
        const QModelIndex ix = g.model()->index(row - g.FixedRows(), col - g.FixedCols());
        // The cell is scrolled into view first; visualRect() is relative to the viewport, and a
        // cell outside it would give a point the click cannot hit.
        g.scrollTo(ix);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(ix).center());
    }
    TfrmObject* owner = nullptr;
};

} // namespace

TEST_F(GrantFrameTest, ShowsTheRightsAndTheGranteesHoldingThem)
{
    auto h = host(45);
    TfraGrant& f = *h->frame;
    // With no grantee selected there is nothing a click could apply to, so the grid starts
    // disabled.
    EXPECT_FALSE(f.grdGrant->isEnabled());
    f.ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    EXPECT_EQ(f.FrameObjType(), 45);
    // The header row and nine rights; the list below has ten columns for the same reason, the
    // grantee's name and nine rights.
    EXPECT_EQ(f.grdGrant->RowCount(), 10);
    EXPECT_EQ(f.grdGrant->Header(), (QStringList{u"権限"_s, u"許可"_s, u"許可の付与"_s, u"拒否"_s}));
    EXPECT_EQ(f.grdGrant->Cells(0, 1), u"ALTER"_s);
    ASSERT_EQ(f.lstGrant->columns().size(), 10);
    EXPECT_EQ(f.lstGrant->columns()[6].caption, u"SELECT"_s);
    EXPECT_EQ(f.lstGrant->columns()[6].width, 90);
    EXPECT_EQ(f.lstGrant->count(), 3) << "bob holds nothing on the table";
    const int alice = rowOf(*f.lstGrant, u"alice"_s);
    // An ASSERT because the row is used as an index below.
    ASSERT_GE(alice, 0);
    // Sub items start at the list's second column, so the mark for column 6, SELECT, is subItems
    // 5.
    EXPECT_EQ(f.lstGrant->item(alice).subItems.value(5), u"*"_s);
    EXPECT_EQ(f.lstGrant->item(alice).subItems.value(7), u"G"_s);
    EXPECT_EQ(f.lstGrant->item(rowOf(*f.lstGrant, u"Readers"_s)).imageIndex, 68);
    // Filling the frame must not count as the user's change.
    EXPECT_FALSE(h->Modified());
    EXPECT_TRUE(f.lblComment->text().contains(u"\u3000D : 拒否"_s));

    // Pending events are handled before and after the selection so that the picture shows the
    // finished layout with alice's marks in the grid.
    QCoreApplication::processEvents();
    f.lstGrant->setSelected(alice, true);
    QCoreApplication::processEvents();
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"grant-frame.png"_s);
    const QImage shot = h->grab().toImage();
    ASSERT_TRUE(shot.save(png));
    // Reading the file back proves that it decodes as an image of the same pixel size, not only
    // that save() returned true.
    EXPECT_EQ(QImage(png).size(), shot.size());
}

TEST_F(GrantFrameTest, SelectingOnlyShowsAndAClickAppliesOneRight)
{
    auto h = host(45);
    TfraGrant& f = *h->frame;
    f.ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    const int alice = rowOf(*f.lstGrant, u"alice"_s);
    const int temp = rowOf(*f.lstGrant, u"Temp"_s);
    f.lstGrant->setSelected(alice, true);
    // The second call adds to the selection, so the grid now has to merge the marks of two
    // grantees.
    f.lstGrant->setSelected(temp, true);
    EXPECT_TRUE(f.grdGrant->isEnabled());
    // A mark held by one of the selected grantees is shown as checked. That makes the grid a view
    // of several states at once, and writing it back on selection would hand the right to the
    // other grantee; the empty script below guards against that.
    EXPECT_EQ(shown(f, u"SELECT"_s), u"1.."_s) << "one of them holds SELECT";
    EXPECT_EQ(shown(f, u"UPDATE"_s), u"11."_s);
    EXPECT_FALSE(h->Modified()) << "selecting is no change";
    QStringList script;
    f.GetSource(script);
    EXPECT_TRUE(script.isEmpty());

    // Column 3 is the deny column. The click turns SELECT from "1.." to "..1", so denying also
    // clears the allow mark, and it is applied to both selected grantees: one DENY for alice and
    // one for Temp, each followed by its own go. UPDATE stays out of the script although it was on
    // show too.
    click(f, 3, gridRowOf(f, u"SELECT"_s));
    EXPECT_EQ(shown(f, u"SELECT"_s), u"..1"_s);
    EXPECT_TRUE(h->Modified());
    f.GetSource(script);
    EXPECT_EQ(script, (QStringList{u"DENY SELECT ON [dbo].[Orders] TO [alice]"_s, u"go"_s,
                                   u"DENY SELECT ON [dbo].[Orders] TO [Temp]"_s, u"go"_s}));
    // The list is brought up to date by the same click, without another read.
    EXPECT_EQ(f.lstGrant->item(temp).subItems.value(5), u"D"_s);

    // Leaving one grantee selected refills the grid from that grantee alone. UPDATE is still
    // "11.", so the SELECT click did not touch alice's other rights.
    f.lstGrant->setSelected(temp, false);
    EXPECT_TRUE(f.grdGrant->isEnabled());
    EXPECT_EQ(shown(f, u"SELECT"_s), u"..1"_s) << "alice's own marks";
    EXPECT_EQ(shown(f, u"UPDATE"_s), u"11."_s);
    f.lstGrant->setSelected(alice, false);
    // An empty selection disables the grid and blanks it, so no marks of a former selection stay
    // visible.
    EXPECT_FALSE(f.grdGrant->isEnabled());
    EXPECT_EQ(shown(f, u"UPDATE"_s), u"..."_s);
    // A second list, so that the complete script can be compared with the one taken before the
    // deselection.
    QStringList again;
    f.GetSource(again);
    EXPECT_EQ(again, script) << "deselecting changed no mark";
}

TEST_F(GrantFrameTest, ShowModeReloadsAnObjectHostAndRefillsTheDatabaseKind)
{
    auto table = host(45);
    table->frame->ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    // With the reload refused, the click still reaches the host once, but the list keeps its three
    // rows and the mode has to go on describing what is listed.
    table->acceptReload = false;
    table->frame->rdoShowAll->click();
    EXPECT_EQ(table->reloads, 1);
    EXPECT_EQ(table->frame->lstGrant->count(), 3);
    EXPECT_EQ(table->frame->ShowMode(), 0) << "the kept list is still the granted ones";
    table->acceptReload = true;
    // The same button again: after the refusal it must still work as a change of mode. This time
    // Reload calls ShowData, which lists all four grantees, bob included.
    table->frame->rdoShowAll->click();
    EXPECT_EQ(table->reloads, 2);
    EXPECT_EQ(table->frame->ShowMode(), 1);
    EXPECT_EQ(table->frame->lstGrant->count(), 4) << "every grantable principal";

    auto database = host(116);
    TfraGrant& f = *database->frame;
    // For this type empty schema and object names are the normal case, and the frame switches to
    // the database's rights.
    f.ShowData(u"Sales"_s, {}, {});
    EXPECT_EQ(f.FrameObjType(), kGrantDatabaseKind);
    EXPECT_EQ(f.grdGrant->RowCount(), 62);
    EXPECT_EQ(f.lstGrant->columns()[1].width, 150);
    EXPECT_EQ(f.lstGrant->count(), 2);
    f.rdoShowAll->click();
    // The frame refilled itself from two to four rows without asking the host; only the object
    // host above goes through Reload.
    EXPECT_EQ(database->reloads, 0);
    EXPECT_EQ(f.lstGrant->count(), 4);
}

// A procedure whose definition could not be read has no schema and name in its window: the
// frame cannot tell its object, so it offers no right and says why, never the database's.
TEST_F(GrantFrameTest, AnObjectsFrameWithoutItsNameOffersNothingAndSaysWhy)
{
    auto h = host(51);
    TfraGrant& f = *h->frame;
    f.ShowData(u"Sales"_s, {}, {});
    // Empty names alone must not select the database kind; otherwise a click here would change
    // rights on the whole database.
    EXPECT_NE(f.FrameObjType(), kGrantDatabaseKind);
    EXPECT_TRUE(f.model().rights.empty()) << "no database permission in a procedure's window";
    EXPECT_EQ(f.lstGrant->count(), 0);
    EXPECT_EQ(f.lblComment->text(),
              u"オブジェクトのスキーマと名前を読み取れなかったため、権限を表示・変更できません。"_s);
    // Switching the show mode must not open a way to a script either.
    f.rdoShowAll->click();
    QStringList script;
    f.GetSource(script);
    EXPECT_TRUE(script.isEmpty());

    // The state is not final: a later ShowData with names restores the frame's type and replaces
    // the message with the legend.
    f.ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    EXPECT_EQ(f.FrameObjType(), 51) << "once the window knows its object";
    EXPECT_TRUE(f.lblComment->text().contains(u"\u3000D : 拒否"_s));
}

TEST_F(GrantFrameTest, AFailingReadLeavesAnEmptyListThatStillPaints)
{
    auto h = host(45);
    TfraGrant& f = *h->frame;
    f.ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    // There must be rows first, or the empty list after the failure would prove nothing.
    ASSERT_GT(f.lstGrant->count(), 0);
    // The exception reaches the caller, and the old rows are gone by then, so Orders' grantees
    // never stand under the name of another object. Painting has to be switched on again on this
    // path too, or the list would stay frozen.
    EXPECT_THROW(f.ShowData(u"Sales"_s, u"dbo"_s, u"Broken"_s), DbError);
    EXPECT_EQ(f.lstGrant->count(), 0);
    EXPECT_TRUE(f.lstGrant->updatesEnabled());
    EXPECT_FALSE(f.grdGrant->isEnabled());
}

TEST_F(GrantFrameTest, TheObjectListWindowsOutputGrantIsRegisteredAtStart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The output function is shared by the whole process, so it is cleared first; the result then
    // does not depend on which test ran before.
    SetGrantOutput({});
    EXPECT_THROW(OutputGrant(*owner, u"Sales"_s, u"dbo"_s, u"Orders"_s, buffer, true, false), std::logic_error)
        << "never taken for an object without permissions";
    InstallGrantOutput();
    // Both guards run on each way out of the test, so neither the registered function nor the
    // changed options leak into other tests. The second guard copies ScriptOption when it is
    // created and must therefore come before the assignments.
    const auto unregister = qScopeGuard([] { SetGrantOutput({}); });
    const auto restore = qScopeGuard([saved = ScriptOption] { ScriptOption = saved; });
    // Under these two settings the script has neither a use line nor the schema x.y in front of
    // the table name.
    ScriptOption.Owner = 2;
    ScriptOption.Database = 3;
    OutputGrant(*owner, u"Sales"_s, u"x.y"_s, u"My Table"_s, buffer, true, false);
    // The buffer holds UTF-16, two bytes to a unit, hence size / 2. The comparison covers the
    // whole buffer, so it also shows that the refused call above wrote nothing.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
              u"GRANT SELECT ON [My Table] TO [alice]\r\ngo\r\n"_s);
}

} // namespace rgrant_test
