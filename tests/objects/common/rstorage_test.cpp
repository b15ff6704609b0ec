// The storage frame in a small host window on a scripted connection: the type box switches
// pages and marks the host modified, a load fills the frame, Check stops a compile.
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/rstorage.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/qvforms.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>

namespace rstorage_test {

using namespace Qt::StringLiterals;

namespace {

// Connection without a server: ScriptedBackEnd replies from the JSON handed to it, so a read
// missing from the fixture has no answer.
class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

// The least a window needs to carry the frame: it has a type, and its Modified flag is what the
// tests watch. The type is set before the frame is created. The frame is the window's child, so Qt
// deletes it.
class StorageHost final : public TqvForm {
public:
    StorageHost(TfrmObject& owner, int objType) : TqvForm(owner)
    {
        SetObjType(objType);
        frame = new TfraStorage(*this, this);
        FormCreate();
    }
    TfraStorage* frame = nullptr;
};

// The logon's answers with the storage reads in front.
QJsonObject storageFixture()
{
    QJsonObject fixture = readFixture(u"defform-v13.json"_s);
    QJsonArray statements = readFixture(u"storage.json"_s).value(u"statements"_s).toArray();
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
        statements.append(v);
    // Replaces the logon's list with the merged one; the loop above had to copy the logon's
    // statements over first, or they would be lost here.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Gives each test a fresh object list window, which the hosts refer to. Each host is owned by the
// test body and so goes before that window does.
class StorageFrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(storageFixture()));
    }
    // Waits for the window to be active, not merely visible, because one test checks where the
    // focus went. A missed activation is reported by EXPECT and the test goes on.
    std::unique_ptr<StorageHost> host(int objType)
    {
        auto h = std::make_unique<StorageHost>(*owner, objType);
        h->show();
        h->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(h.get()));
        return h;
    }
    TfrmObject* owner = nullptr;
};

// Texts in box order, so a comparison also covers the position of each type; the page switching
// test selects by that index.
QStringList items(const TqvComboBox& box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i);
    return list;
}

} // namespace

TEST_F(StorageFrameTest, TheTypeBoxSwitchesPagesAndMarksTheHostModified)
{
    auto h = host(45);
    TfraStorage& f = *h->frame;
    // The last argument is the table an index or constraint belongs to; a table leaves it empty.
    f.Init(u"Sales"_s, u"dbo"_s, u"Orders"_s, QString());
    EXPECT_EQ(items(*f.cmbStorageType), (QStringList{u"標準"_s, u"一時表"_s, u"パーティション"_s}));
    EXPECT_EQ(f.pagStorage->currentWidget(), f.tabFileGroup);
    EXPECT_TRUE(h->Modified()) << "Init switches the page as a change does";

    struct Step {
        int index;
        QWidget* page;
    };
    // The steps run 2, 1, 0 because the box already stands on 0: setting a combo box to its
    // current index emits no change signal, so a start with 0 would neither switch the page nor
    // mark the host.
    for (const Step& s : {Step{2, f.tabPartition}, Step{1, f.tabTemporary}, Step{0, f.tabFileGroup}}) {
        // The flag is cleared before each step, so a mark left by the one before cannot pass for
        // this one's.
        h->SetModified(false);
        f.cmbStorageType->setCurrentIndex(s.index);
        EXPECT_EQ(f.pagStorage->currentWidget(), s.page);
        EXPECT_TRUE(h->Modified());
    }
    h->SetModified(false);
    f.cmbFileGroup->setEditText(u"DATA"_s);
    EXPECT_TRUE(h->Modified());
    h->SetModified(false);
    f.rdoGlobal->setChecked(true);
    EXPECT_TRUE(h->Modified());
    EXPECT_EQ(f.TableName(), u"Orders"_s) << "a table's own name";

    // An index offers no temporary type, so its partition item is at position 1 instead of 2.
    // TableName() gives the last Init argument here, since IX_a is not a table.
    auto index = host(46);
    index->frame->Init(u"Sales"_s, u"dbo"_s, u"IX_a"_s, u"Orders"_s);
    EXPECT_EQ(items(*index->frame->cmbStorageType), (QStringList{u"標準"_s, u"パーティション"_s}));
    EXPECT_EQ(index->frame->TableName(), u"Orders"_s);
}

TEST_F(StorageFrameTest, ALoadFillsTheFrameAndASecondInitOnlyRenames)
{
    auto h = host(45);
    TfraStorage& f = *h->frame;
    f.Init(u"Sales"_s, u"dbo"_s, u"Parted"_s, QString());
    f.ShowDefine();
    // Save() makes the loaded values the ones IsCreate() compares with, so it has to come after
    // ShowDefine().
    f.Save();
    EXPECT_EQ(f.pagStorage->currentWidget(), f.tabPartition);
    EXPECT_EQ(f.cmbPartition->currentText(), u"psByYear"_s);
    EXPECT_EQ(f.cmbPartItem->currentText(), u"OrderDate"_s);
    EXPECT_TRUE(f.cmbStorageType->isEnabled());

    // IsCreate() compares values and is no flag that stays set: another type makes it true, going
    // back to the loaded type makes it false again. The column counts too, as the edit to "Other"
    // shows.
    f.cmbStorageType->setCurrentText(u"標準"_s);
    EXPECT_TRUE(f.IsCreate());
    f.cmbStorageType->setCurrentText(u"パーティション"_s);
    EXPECT_FALSE(f.IsCreate()) << "back to the loaded type";
    f.cmbPartItem->setEditText(u"Other"_s);
    EXPECT_TRUE(f.IsCreate());

    // The second Init takes the new name but neither fills the type box twice (still 3 items) nor
    // resets the choice. The page therefore still shows Parted's storage until ShowDefine() reads
    // again and finds Orders on DATA.
    f.Init(u"Sales"_s, u"dbo"_s, u"Orders"_s, QString());
    EXPECT_EQ(f.cmbStorageType->count(), 3);
    EXPECT_EQ(f.cmbStorageType->currentText(), u"パーティション"_s) << "a second Init keeps the selection";
    f.ShowDefine();
    EXPECT_EQ(f.pagStorage->currentWidget(), f.tabFileGroup);
    EXPECT_EQ(f.cmbFileGroup->currentText(), u"DATA"_s) << "the read used the new name";
}

// The "##" in the name decides the type and ticks the global button. The type box is locked, as
// the storage follows from the name, and for the same reason there is no ON clause and nothing for
// Check() to ask for.
TEST_F(StorageFrameTest, ATempdbTableCannotChangeItsType)
{
    auto h = host(45);
    TfraStorage& f = *h->frame;
    f.Init(u"tempdb"_s, u"dbo"_s, u"##t"_s, QString());
    f.ShowDefine();
    EXPECT_EQ(f.pagStorage->currentWidget(), f.tabTemporary);
    EXPECT_TRUE(f.rdoGlobal->isChecked());
    EXPECT_FALSE(f.cmbStorageType->isEnabled());
    QStringList clause;
    f.GetSourceCreate(clause);
    EXPECT_TRUE(clause.isEmpty());
    EXPECT_NO_THROW(f.Check());
}

TEST_F(StorageFrameTest, CheckWarnsFocusesAndStops)
{
    auto h = host(45);
    TfraStorage& f = *h->frame;
    // No object name and no ShowDefine(): the page is filled by hand, as for a new table.
    f.Init(u"Sales"_s, u"dbo"_s, QString(), QString());
    f.cmbStorageType->setCurrentText(u"パーティション"_s);
    f.cmbPartition->setEditText(u"ps"_s);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Set up before Check() is called, because the message box blocks that call until a button is
    // clicked. The two variables are captured by reference and must outlive the box.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        text = box.message();
        icon = box.icon();
        box.button(IDOK)->click();
    });
    // SilentAbort is thrown after the box is closed, so the compile stops without a second
    // message. The scheme "ps" is filled in, so the missing column is the first problem found, and
    // the focus lands in its box.
    EXPECT_THROW(f.Check(), SilentAbort);
    EXPECT_EQ(text, u"パーティション列名を指定して下さい。"_s);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(h->focusWidget(), f.cmbPartItem);

    // With the last gap filled the same frame passes, and the hand-typed values give the clause
    // without ever having been loaded.
    f.cmbPartItem->setEditText(u"D"_s);
    EXPECT_NO_THROW(f.Check());
    QStringList clause;
    f.GetSourceCreate(clause);
    EXPECT_EQ(clause, QStringList{u"ON [ps]([D])"_s});
}

} // namespace rstorage_test
