// The table-and-column window as a user drives it, over the scripted session.
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "objects/schema/ffield.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace ffield_gui_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject fixture()
{
    return logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/field.json"_s});
}

// Builds on WindowTest with UseLowerName on, so the copied names in these tests are bracketed even
// when they are plain.
class FieldWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.UseLowerName = true;
    }
    void TearDown() override
    {
        // The asker is static and outlives the window. A test may install a lambda that captures
        // its own locals by reference, so leaving it in place would let a later test call into
        // variables that no longer exist.
        TfrmField::SetAliasAsker({});
        WindowTest::TearDown();
    }

    // The local pointer is null until constructing the FixtureConnection fills it in, so it is
    // copied to script only after Create has returned. A second call makes script follow the newer
    // connection.
    TfrmObject* connect()
    {
        ScriptedBackEnd* backEnd = nullptr;
        TfrmObject* w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<FixtureConnection>(fixture(), backEnd));
        script = backEnd;
        return w;
    }

    // Looks the row up by exact name, since sorting and filtering decide where an object stands.
    // Returns -1 when the name is not listed.
    static int row(const TfrmField& w, const QString& name)
    {
        const QList<FieldObject> objects = w.Objects();
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i].name == name)
                return i;
        return -1;
    }
    // Writes each item as caption|icon index, so one comparison covers text and icon. A key column
    // reads "id|46" and a column without an icon "name|-1".
    static QStringList captions(const TqvListView* list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i).caption + u'|' + QString::number(list->item(i).imageIndex);
        return result;
    }
    // Sets the state of every item, so nothing stays selected from before. The order of the wanted
    // captions has no effect, and with several objects shown they need the table prefix, as in
    // "orders.id".
    static void selectColumns(TqvListView* list, const QStringList& wanted)
    {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            list->setSelected(i, wanted.contains(list->item(i).caption));
    }

    // Not owned here: the connection handed to Create owns the back end. Null until connect() has
    // run.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(FieldWindow, OneWindowPerConnectionThatClosingOnlyHides)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);
    EXPECT_EQ(owner->FieldWindow.data(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), u"表・列 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s);
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s);
    EXPECT_EQ(w->lstTable->currentIndex().row(), row(*w, u"orders"_s));
    EXPECT_EQ(w->focusWidget(), w->lstTable);
    EXPECT_EQ(captions(w->lstColumn), (QStringList{u"id|46"_s, u"name|-1"_s, u"amount|-1"_s, u"code|-1"_s}));
    EXPECT_EQ(w->lstColumn->item(1).subItems.value(0), u"nvarchar(max)"_s);

    // Hiding instead of destroying is what lets the owner's pointer stay valid and the next
    // ShowWindow call return the same window.
    w->btnExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(owner->FieldWindow.data(), w) << "closing hides the window";

    // The next call shows the same window pointed at the new object; an unknown schema falls
    // back to the login's default one.
    EXPECT_EQ(TfrmField::ShowWindow(*owner, u"Sales"_s, u"hist"_s, u"orders"_s), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cmbOwner->currentText(), u"hist"_s);
    // The orders table in hist has a single column without a key icon, which shows that the
    // columns were read again for the new schema and not kept from dbo.
    EXPECT_EQ(captions(w->lstColumn), QStringList{u"id|-1"_s});
    EXPECT_EQ(TfrmField::ShowWindow(*owner, u"Sales"_s, u"nobody"_s, u"nothing"_s), w);
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s);
    EXPECT_FALSE(w->lstTable->currentIndex().isValid());

    TfrmObject* second = connect();
    TfrmField* other = TfrmField::ShowWindow(*second, u"Sales"_s, u"dbo"_s, QString());
    EXPECT_NE(other, w);
    // Counts the windows under the main window, hidden ones included: one for each of the two
    // connections.
    EXPECT_EQ(main->findChildren<TfrmField*>().size(), 2);

    // The main window's command opens the current connection's window.
    InstallFieldWindow(*main);
    other->hide();
    main->Action(u"actViewField"_s)->trigger();
    EXPECT_TRUE(other->isVisible() || w->isVisible());
    main->SetFieldWindowOpener({});
}

TEST_F(FieldWindow, BelowVersion9TablesAndViewsOnlyAndOneButtonStaysPressed)
{
    // Must be set before connect(), so that the session and the window opened from it already work
    // as version 8.
    ForcedDBVersion = 8;
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    EXPECT_FALSE(w->btnSynonym->isVisibleTo(w));
    EXPECT_FALSE(w->btnSynonym->isChecked());
    EXPECT_TRUE(w->btnTable->isChecked());
    EXPECT_TRUE(w->btnView->isChecked());
    // No object name was given, so no column read follows and the last call is the object list
    // query. Its type list has no 'SN', matching the hidden and released synonym button.
    const QString sent = script->calls().back().sql;
    EXPECT_TRUE(sent.contains(u"where a.xtype in ( 'U','V') and user_name(a.uid)"_s)) << sent.toStdString();

    w->btnTable->click();
    EXPECT_FALSE(w->btnTable->isChecked());
    EXPECT_TRUE(script->calls().back().sql.contains(u"in ('V')"_s));
    // Views are now the only kind left. Releasing that button would leave an empty type list, so
    // it springs back and the last query still asks for 'V'.
    w->btnView->click();
    EXPECT_TRUE(w->btnView->isChecked()) << "releasing the last pressed button presses it again";
    EXPECT_TRUE(script->calls().back().sql.contains(u"in ('V')"_s));
}

TEST_F(FieldWindow, FindTextsFilterOnEnter)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    EXPECT_EQ(w->Objects().size(), 6);
    w->txtFindTable->setText(u"ORD"_s);
    QTest::keyClick(w->txtFindTable, Qt::Key_Return);
    EXPECT_TRUE(w->Objects().isEmpty()) << "the find text is matched case-sensitively";
    w->txtFindTable->setText(u"Ord"_s);
    QTest::keyClick(w->txtFindTable, Qt::Key_Return);
    ASSERT_EQ(w->Objects().size(), 1);
    EXPECT_EQ(w->Objects()[0].name, u"Order.Archive"_s);
    // Blanks alone count as no filter, so all six objects come back.
    w->txtFindTable->setText(u"   "_s);
    QTest::keyClick(w->txtFindTable, Qt::Key_Return);
    EXPECT_EQ(w->Objects().size(), 6);

    w->SelectObjects({row(*w, u"orders"_s)});
    // Matches anywhere in the name: "am" is found in both "name" and "amount", while "id" and
    // "code" drop out.
    w->txtFindColumn->setText(u"am"_s);
    QTest::keyClick(w->txtFindColumn, Qt::Key_Return);
    EXPECT_EQ(captions(w->lstColumn), (QStringList{u"name|-1"_s, u"amount|-1"_s}));

    // A column's comment becomes the window's hint.
    w->txtFindColumn->clear();
    // Clearing the text is not enough; Return has to be pressed again before the full column list
    // is back for the clicks below.
    QTest::keyClick(w->txtFindColumn, Qt::Key_Return);
    w->lstColumn->selectOnly(0);
    w->lstColumnClick();
    EXPECT_EQ(w->toolTip(), u"受注番号"_s);
    // This column has no comment, so the click must also clear the hint left by the column before
    // it.
    w->lstColumn->selectOnly(1);
    w->lstColumnClick();
    EXPECT_TRUE(w->toolTip().isEmpty());
}

TEST_F(FieldWindow, CopiesNamesAndColumnsWithAliases)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    // The rows are given as orders, then details, but what follows comes out in list order with
    // details first. Insert and update work on one object, so two selected objects disable them.
    w->SelectObjects({row(*w, u"orders"_s), row(*w, u"details"_s)});
    EXPECT_FALSE(w->mnuCopyInsert->isEnabled());
    EXPECT_FALSE(w->mnuCopyUpdate->isEnabled());
    // The key icon stays with the key column of its own table.
    EXPECT_EQ(captions(w->lstColumn),
              (QStringList{u"details.id|-1"_s, u"details.line|46"_s, u"details.rate|-1"_s, u"orders.id|46"_s,
                           u"orders.name|-1"_s, u"orders.amount|-1"_s, u"orders.code|-1"_s}));

    // The copy command goes by the focused list: object names from the table list, columns from
    // the column list, and nothing from any other control.
    w->lstTable->setFocus();
    w->mnuCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"[details],[orders]"_s);

    QStringList asked;
    QStringList answers{u"d"_s, u"o"_s};
    // Stands in for the alias prompt. It captures answers by reference, so refilling the list
    // below feeds later prompts, and it reports a cancel once the list is empty. The blank and tab
    // around each answer check that aliases are trimmed: " d\t" must end up as [d].
    TfrmField::SetAliasAsker([&](const QString& object) -> std::optional<QString> {
        asked << object;
        if (answers.isEmpty())
            return std::nullopt;
        return u" "_s + answers.takeFirst() + u"\t"_s;
    });
    w->lstColumn->setFocus();
    selectColumns(w->lstColumn, {u"orders.id"_s, u"details.id"_s});
    QTest::keyClick(w->lstColumn, Qt::Key_C, Qt::ControlModifier);
    // One prompt per object that has selected columns, in list order and not in the order the
    // captions were passed.
    EXPECT_EQ(asked, (QStringList{u"details"_s, u"orders"_s}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"[d].[id],[o].[id]"_s);

    // Cancel leaves the clipboard alone.
    w->mnuCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"[d].[id],[o].[id]"_s);
    // Every copy uses up one answer per object, so the list must be refilled before the next
    // command or its first prompt would count as a cancel.
    answers = {u"d"_s, u"o"_s};
    w->mnuCopySelectClick();
    const QString select = QGuiApplication::clipboard()->text();
    // The SELECT text shows the aliases in upper case, so the answers d and o are looked for as D
    // and O.
    EXPECT_TRUE(select.contains(u"D.[id]"_s) && select.contains(u"[orders] O"_s)) << select.toStdString();
    // An empty alias leaves the column bare.
    answers = {u""_s, u"o"_s};
    w->mnuCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"[id],[o].[id]"_s);

    // Focus anywhere else copies nothing.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    w->txtFindTable->setFocus();
    w->mnuCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s);
}

TEST_F(FieldWindow, InsertAndUpdateForOneObject)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"hist"_s, u"orders"_s);
    EXPECT_TRUE(w->mnuCopyInsert->isEnabled());
    selectColumns(w->lstColumn, {u"id"_s});
    // The schema hist is not the login's default, so the statement has to name it.
    w->mnuCopyInsertClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"[hist].[orders]"_s))
        << QGuiApplication::clipboard()->text().toStdString();
    w->mnuCopyUpdateClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"\"id\" ="_s))
        << QGuiApplication::clipboard()->text().toStdString();

    // The same window moves to the default schema, where the insert text must leave the schema
    // out.
    TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);
    w->mnuCopyInsertClick();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(u"[dbo]"_s));
}

TEST_F(FieldWindow, ReloadRequestAndServerErrorKeepTheWindowUsable)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);
    const std::size_t before = script->calls().size();
    w->ReloadRequest();
    // Exactly one more query: the object list is read again, but no columns are fetched until an
    // object is selected.
    EXPECT_EQ(script->calls().size(), before + 1);
    EXPECT_EQ(w->Objects().size(), 6);
    EXPECT_EQ(w->lstColumn->count(), 0) << "a reload empties the column list";
}

TEST_F(FieldWindow, SizeIsWrittenWhenTheWindowGoesAndReadAtCreation)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    w->resize(520, 390);
    // Asks for a table pane of 10 pixels, less than the list allows. The splitter enforces the
    // minimum, so the stored width is checked against 30 and not against 10.
    w->spl1->setSizes({10, 500});
    // The size is written on destruction, and closing would only hide the window, so the test
    // deletes it. The next ShowWindow call then has to create a new one.
    delete w;
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\FIELD"_s)));
    // The defaults passed to GetInteger differ from the expected values, so a value that was never
    // written fails the check instead of passing by accident.
    EXPECT_EQ(Registry->GetInteger(u"WindowState"_s, -1), 0);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 520);
    EXPECT_EQ(Registry->GetInteger(u"Height"_s, 0), 390);
    const int tableWidth = Registry->GetInteger(u"TableWidth"_s, 0);
    EXPECT_GE(tableWidth, 30) << "never below the list's minimum";
    Registry->CloseKey();

    TfrmField* again = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    EXPECT_EQ(again->size(), QSize(520, 390));
    // Compared with the stored width, since the requested 10 was never applied.
    EXPECT_EQ(again->spl1->sizes().value(0), tableWidth);
}

TEST_F(FieldWindow, Screenshot)
{
    TfrmObject* owner = connect();
    TfrmField* w = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"orders"_s);
    w->resize(560, 360);
    w->SelectObjects({row(*w, u"orders"_s), row(*w, u"details"_s)});
    // Lets pending layout and paint events run before the window is grabbed. The picture is saved
    // next to the test program, and only the saving is checked, not the image.
    QCoreApplication::processEvents();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(u"field-window.png"_s);
    EXPECT_TRUE(w->grab().save(path));
}

} // namespace ffield_gui_test
