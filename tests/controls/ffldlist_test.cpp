// The column chooser: its catalog text, the split of the caller's list, and what a user does
// in the dialog, against the scripted session.
#include "controls/ffldlist.h"
#include "controls/ffldlist_load.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbscripted.h"
#include "platform/settings/settingsstore.h"
#include "support/qvtest.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

namespace ffldlist_test {

using namespace Qt::StringLiterals;

namespace {

// The tests compare the statement character for character, so its spacing counts too, down to the
// missing blank before "order by". It has no use line; the tests put one in front where a database
// is given.
const QString kV9Text = u"select b.name from dbo.sysobjects as a inner join syscolumns b on a.id = b.id "
                        "where schema_name(a.uid) = :OWNER collate database_default   and a.name = :NAME "
                        "  and a.xtype in (N'U',N'S',N'V')order by b.colorder"_s;

// The path is joined at compile time, so QV_TEST_DATA_DIR has to expand to a string literal.
QString fixture()
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fieldlist.json"_s;
}

// The rows are read from top to bottom, because the tests check the order of a list as well as its
// contents.
QStringList items(const TqvListBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The text has to be in the list: for an unknown one findItems returns nothing, value(0) is a null
// pointer, and the call on it crashes the test.
void select(TqvListBox* list, const QString& text)
{
    list->clearSelection();
    list->findItems(text, Qt::MatchExactly).value(0)->setSelected(true);
}

// The quoting option changes every text here; each test gets it back as it was.
class OptionsOffTest : public ::testing::Test {
protected:
    void SetUp() override { Option.UseLowerName = false; }
    void TearDown() override { Option = m_saved; }

private:
    // gtest builds a new fixture object for each test, so this copy is taken before SetUp changes
    // the option, and TearDown puts back what was there before.
    TqvOption m_saved = Option;
};

// Runs the real dialog with its settings in the test's own home directory and a scripted session
// as the database, so sizes stored by one show() can be read back by the next one in the same
// test.
class FieldListTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QvSubStartup s;
        s.store = SettingsStore::openFile(home.configDir() + u"/settings.json"_s);
        // The scope is built before the option is set, so nothing its start does to Option can
        // undo the value the tests rely on.
        unit = std::make_unique<QvSubScope>(s);
        Option.UseLowerName = false;
    }
    // Ends the scope while db still exists. Left to the destructor the order would be the other
    // way round, since db is declared after unit.
    void TearDown() override { unit.reset(); }

    // Runs the dialog on the fixture; act drives it once it is shown.
    bool show(QStringList& fieldList, std::function<void(TfrmFieldList&)> act, int version = 9,
              const QString& table = u"T"_s)
    {
        // The handler is armed first because ShowWindow does not return until the dialog closes.
        // So act has to end the dialog itself, by btnSelect or btnExit for example. The shown
        // texts are copied before act runs and so describe the dialog as it opened.
        whenModal<TfrmFieldList>([this, act](TfrmFieldList& dlg) {
            lstSelect = dlg.findChild<TqvListBox*>(u"lstSelect"_s);
            lstAll = dlg.findChild<TqvListBox*>(u"lstAll"_s);
            shownSelect = items(lstSelect);
            shownAll = items(lstAll);
            title = dlg.windowTitle();
            act(dlg);
        });
        return TfrmFieldList::ShowWindow(nullptr, db, u"SRV1"_s, version, u"Sales"_s, u"dbo"_s, table, fieldList);
    }

    // The names used by the tests belong either to a tool button or to an action, and the button
    // is looked for first. A name that is neither ends in a call on a null pointer.
    static void click(TfrmFieldList& dlg, const QString& name)
    {
        if (auto* button = dlg.findChild<QToolButton*>(name))
            button->click();
        else
            dlg.findChild<QAction*>(name)->trigger();
    }

    std::unique_ptr<QvSubScope> unit;
    ScriptedSession db{fixture()};
    // Both pointers belong to the dialog and may be used only inside act. After show() returns, a
    // test reads the copied string lists instead.
    TqvListBox* lstSelect = nullptr;
    TqvListBox* lstAll = nullptr;
    QStringList shownSelect;
    QStringList shownAll;
    QString title;
};

} // namespace

using FieldListSql = OptionsOffTest;
using SplitFieldList = OptionsOffTest;
using LoadFieldNames = OptionsOffTest;

// The use line appears only when a database is named. A name that needs quoting goes into brackets
// with its closing bracket doubled, so a]b becomes [a]]b], while Sales stays bare. Versions 9 and
// 13 get schema_name for the owner, version 8 gets user_name.
TEST_F(FieldListSql, PicksTheOwnerExpressionByVersionAfterTheUseLine)
{
    EXPECT_EQ(fieldListSql(u"Sales"_s, 9), u"use Sales\r\n"_s + kV9Text);
    EXPECT_EQ(fieldListSql(u"a]b"_s, 13), u"use [a]]b]\r\n"_s + kV9Text);
    EXPECT_EQ(fieldListSql(QString(), 9), kV9Text);
    EXPECT_EQ(fieldListSql(QString(), 8),
              u"select b.name from dbo.sysobjects as a inner join syscolumns b on a.id = b.id "
              "where user_name(a.uid) = :OWNER collate database_default   and a.name = :NAME "
              "  and a.xtype in (N'U',N'S',N'V')order by b.colorder"_s);
}

// Both results follow the order and spelling of the table, not of the caller: from A, B, C the
// list C, A gives chosen A, C and available B, and NAME, ID gives id, Name. A list that names
// every column counts as no choice, so chosen is empty and all columns are available.
TEST_F(SplitFieldList, ChosenByNameOrQuotedFormAndAFullChoiceIsNone)
{
    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    const QStringList intl{u"列A"_s, u"Äb"_s, u"id"_s, u"Name"_s};
    const struct {
        const char* why;
        QStringList columns;
        QStringList fieldList;
        QStringList chosen;
        QStringList available;
    } cases[] = {
        {"empty list: all available", abc, {}, {}, abc},
        {"chosen keep column order", abc, {u"C"_s, u"A"_s}, {u"A"_s, u"C"_s}, {u"B"_s}},
        {"every column: shown as none", abc, {u"B"_s, u"C"_s, u"A"_s}, {}, abc},
        {"names not in the table are ignored", abc, {u"X"_s}, {}, abc},
        {"quoted and non-ASCII names", intl, {u"列A"_s, u"\"Äb\""_s, u"\"id\""_s}, {u"列A"_s, u"Äb"_s, u"id"_s},
         {u"Name"_s}},
        {"case does not matter", intl, {u"NAME"_s, u"ID"_s}, {u"id"_s, u"Name"_s}, {u"列A"_s, u"Äb"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const FieldChoice choice = splitFieldList(c.columns, c.fieldList);
        EXPECT_EQ(choice.chosen, c.chosen);
        EXPECT_EQ(choice.available, c.available);
    }
}

TEST_F(LoadFieldNames, SendsTheCatalogTextWithWideParameters)
{
    // This fixture class has no session of its own, and a new one also starts with an empty call
    // record, which the count of one call below depends on.
    ScriptedSession db{fixture()};
    EXPECT_EQ(loadFieldNames(db, u"Sales"_s, u"dbo"_s, u"T"_s, 9), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    ASSERT_EQ(db.calls().size(), 1u);
    EXPECT_EQ(db.calls()[0].sql, u"use Sales\r\n"_s + kV9Text);
    ASSERT_EQ(db.calls()[0].params.size(), 2u);
    EXPECT_EQ(db.calls()[0].params[0].typeId(), int(QMetaType::QString));
    EXPECT_EQ(db.calls()[0].params[1], QVariant(u"T"_s));

    EXPECT_EQ(loadFieldNames(db, u"a]b"_s, u"dbo"_s, u"T"_s, 9).size(), 3);
    EXPECT_EQ(db.calls().back().sql, u"use [a]]b]\r\n"_s + kV9Text);
    // The load leaves the session in the database of its use line, reported by its plain name
    // without the brackets.
    EXPECT_EQ(db.currentDatabase(), u"a]b"_s);

    EXPECT_EQ(loadFieldNames(db, u"Sales"_s, u"dbo"_s, u"T"_s, 8).size(), 3);
    EXPECT_TRUE(db.calls().back().sql.contains(u"where user_name(a.uid) = :OWNER"_s));
    // A table the catalog does not know is an empty list and not an error; a failing query, as for
    // Secret, comes through to the caller as DbError.
    EXPECT_TRUE(loadFieldNames(db, u"Sales"_s, u"dbo"_s, u"Missing"_s, 9).isEmpty());
    EXPECT_THROW((void)loadFieldNames(db, u"Sales"_s, u"dbo"_s, u"Secret"_s, 9), DbError);
}

// The dialog returns columns in the order they were picked, unlike splitFieldList, which keeps the
// order of the table. C goes over by the button and A by the Enter key, so both ways of adding are
// covered.
TEST_F(FieldListTest, ChoosingCThenAGivesCAInThatOrder)
{
    QStringList fieldList;
    const bool changed = show(fieldList, [&](TfrmFieldList& dlg) {
        select(lstAll, u"C"_s);
        click(dlg, u"btnIns"_s);
        select(lstAll, u"A"_s);
        QTest::keyClick(lstAll, Qt::Key_Return);   // Enter adds, it does not close
        EXPECT_TRUE(dlg.isVisible());
        click(dlg, u"btnSelect"_s);
    });
    EXPECT_EQ(title, u"項目一覧 - dbo.T @ SRV1.Sales"_s);
    EXPECT_TRUE(shownSelect.isEmpty());
    EXPECT_EQ(shownAll, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(fieldList, (QStringList{u"C"_s, u"A"_s}));
}

// The dialog opens with A, B chosen and C available. Deleting A appends it behind C, giving C, A;
// adding all then appends those two behind B, giving B, C, A. Leaving by btnExit drops all of it,
// so the caller still has A, B.
TEST_F(FieldListTest, ARemovedColumnGoesToTheEndAndCancelKeepsTheList)
{
    QStringList fieldList{u"A"_s, u"B"_s};
    QStringList afterDelete;
    QStringList afterAll;
    const bool changed = show(fieldList, [&](TfrmFieldList& dlg) {
        select(lstSelect, u"A"_s);
        QTest::keyClick(lstSelect, Qt::Key_Delete);
        afterDelete = items(lstAll);
        click(dlg, u"btnInsAll"_s);
        afterAll = items(lstSelect);
        click(dlg, u"btnExit"_s);
    });
    EXPECT_EQ(shownSelect, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(afterDelete, (QStringList{u"C"_s, u"A"_s}));
    EXPECT_EQ(afterAll, (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_FALSE(changed);
    EXPECT_EQ(fieldList, (QStringList{u"A"_s, u"B"_s}));
}

// With nothing in the chosen list btnSelect reports no change and leaves the caller's list alone.
// That holds both when a full choice was shown as none and when the user emptied the list, so B
// survives btnDelAll.
TEST_F(FieldListTest, AFullChoiceShowsAsNoneAndAnEmptyChoiceKeepsTheList)
{
    QStringList fieldList{u"C"_s, u"B"_s, u"A"_s};
    EXPECT_FALSE(show(fieldList, [&](TfrmFieldList& dlg) { click(dlg, u"btnSelect"_s); }));
    EXPECT_TRUE(shownSelect.isEmpty());
    EXPECT_EQ(shownAll, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(fieldList, (QStringList{u"C"_s, u"B"_s, u"A"_s}));

    fieldList = QStringList{u"B"_s};
    EXPECT_FALSE(show(fieldList, [&](TfrmFieldList& dlg) {
        click(dlg, u"btnDelAll"_s);
        click(dlg, u"btnSelect"_s);
    }));
    EXPECT_EQ(fieldList, QStringList{u"B"_s});
}

TEST_F(FieldListTest, SizeIsKeptAndAStoredMinimisedStateOpensNormal)
{
    QStringList fieldList;
    show(fieldList, [&](TfrmFieldList& dlg) {
        dlg.resize(520, 410);
        click(dlg, u"btnExit"_s);
    });
    // The key exists only because the first dialog stored its size on closing, even though it was
    // left by btnExit.
    ASSERT_TRUE(Registry->OpenKey(TfrmFieldList::SizeKey(), false));
    EXPECT_EQ(Registry->GetInteger(u"WindowState"_s, -1), 0);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 520);
    Registry->WriteInteger(u"WindowState"_s, 1);
    Registry->CloseKey();

    // Starts with the value the test must not see, so a handler that never ran would fail the
    // check below.
    Qt::WindowStates state = Qt::WindowMinimized;
    QSize size;
    show(fieldList, [&](TfrmFieldList& dlg) {
        state = dlg.windowState();
        size = dlg.size();
        click(dlg, u"btnExit"_s);
    });
    EXPECT_EQ(state, Qt::WindowNoState);
    EXPECT_EQ(size, QSize(520, 410));
}

// No handler is armed for the failing call, because the columns are loaded before any dialog
// appears and the error leaves ShowWindow directly. The caller's list must come out unchanged.
TEST_F(FieldListTest, ACatalogErrorReachesTheCallerWithoutADialog)
{
    QStringList fieldList{u"A"_s};
    EXPECT_THROW(TfrmFieldList::ShowWindow(nullptr, db, u"SRV1"_s, 9, u"Sales"_s, u"dbo"_s, u"Secret"_s, fieldList),
                 DbError);
    EXPECT_EQ(fieldList, QStringList{u"A"_s});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A table that is not there gives two empty lists.
    show(fieldList, [&](TfrmFieldList& dlg) { click(dlg, u"btnSelect"_s); }, 9, u"Missing"_s);
    EXPECT_TRUE(shownAll.isEmpty() && shownSelect.isEmpty());
    // A is not a column of the missing table, so it is not shown as chosen, yet btnSelect with an
    // empty choice still keeps it for the caller.
    EXPECT_EQ(fieldList, QStringList{u"A"_s});
}

} // namespace ffldlist_test
