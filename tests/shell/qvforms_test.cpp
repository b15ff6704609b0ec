// The object window base: owners and their connections, task button, activation, the close
// question, keys and name prefixes, against object list windows on the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "shell/shell_sql.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qvforms_test {

using namespace Qt::StringLiterals;

namespace {

// Counts the page keys that reach it (a simulated Ctrl press comes first and is not one).
class KeyProbe : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)
            ++presses;
        // The event still goes on to the line edit, so counting does not change how the key is
        // handled.
        QLineEdit::keyPressEvent(e);
    }
};

// A frame with a query of its own, as the data frame holds.
class QueryFrame : public QWidget {
public:
    using QWidget::QWidget;
    // A member, so it dies with the frame. That is why a test registers it together with the frame
    // and not on its own.
    Query query;
};

// A descendant that records the calls the base makes, with optional pages.
class ProbeForm : public TqvForm {
public:
    // One constructor for all kinds of owner: the argument is forwarded unchanged, and overload
    // resolution picks the base constructor for the main window, an object list window or another
    // form.
    template <class Owner>
    explicit ProbeForm(Owner&& owner, int pages = 0) : TqvForm(std::forward<Owner>(owner))
    {
        auto* layout = new QVBoxLayout(this);
        probe = new KeyProbe(this);
        layout->addWidget(probe);
        if (pages > 0) {
            tabs = new QTabWidget(this);
            for (int i = 0; i < pages; ++i)
                tabs->addTab(new QWidget, QString::number(i));
            layout->addWidget(tabs);
            // A second tab widget inside the first page, there to catch a search that would return
            // the nested control instead of the outer one.
            auto* inner = new QTabWidget(tabs->widget(0));   // later in the child order
            inner->addTab(new QWidget, u"x"_s);
        }
        // Called last, because the base looks through the children that exist at this moment; a
        // tab widget or editor added later would be missed.
        FormCreate();
        // Keeps the count as it stood at the end of construction, so a test can tell a load made
        // while building from one made by ShowChild.
        loadsWhileBuilding = loads;
    }
    void ChangedIsNew() override { ++changedIsNew; }
    // Plays the compile the close question starts. The base learns the outcome from the modified
    // flag: if that is still set afterwards, the window stays open.
    void Compile(QObject* Sender) override
    {
        ++compiles;
        EXPECT_EQ(Sender, this);
        if (compileSucceeds)
            SetModified(false);
    }
    void Reload(QObject*) override { ++reloads; }
    void DBChange(QObject*) override { ++dbChanges; }
    void LoadWindowSize() override { ++loads; }
    // Counts twice on purpose. The member is handy while the window lives; the outside counter can
    // still be read after closing has deleted the window.
    void SaveWindowSize() override
    {
        ++saves;
        if (savesLog)
            ++*savesLog;
    }

    KeyProbe* probe = nullptr;
    QTabWidget* tabs = nullptr;
    // False by default, so a Yes answer leaves the window modified and open until a test asks for
    // success.
    bool compileSucceeds = false;
    int changedIsNew = 0, compiles = 0, reloads = 0, dbChanges = 0, loads = 0, saves = 0;
    int loadsWhileBuilding = 0;
    int* savesLog = nullptr;   // outlives the window
};

class TqvFormTest : public WindowTest {
protected:
    void TearDown() override
    {
        // ScriptOption is global, and the prefix test writes to it. Without this the changed
        // values would reach whichever test runs next.
        ScriptOption = m_script;
        WindowTest::TearDown();
    }
    // Each call builds its own connection from the fixture, so two windows never share one and
    // comparing connection pointers tells which owner a query is bound to.
    TfrmObject* open(const QString& server, QJsonObject fixture = readFixture(u"fobject-v13.json"_s))
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
    }
    // The MDI area wraps each window in a frame, and closing, maximizing and activating go through
    // that frame. The result is null for a window that has not been placed in the area, so tests
    // call ShowChild first.
    QMdiSubWindow* subOf(QWidget* w) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == w)
                return sub;
        return nullptr;
    }
    void activate(QWidget* w) const { main->mdiArea()->setActiveSubWindow(subOf(w)); }
    // Has to be armed before the close that brings up the question, since the modal box holds up
    // that call until a button is pressed. It also checks the text and icon, so another box would
    // fail the test.
    void answerNext(int button) const
    {
        whenModal<TqvMsgDialog>([button](TqvMsgDialog& box) {
            EXPECT_EQ(box.message(), u"情報が変更されています。コンパイルしますか？"_s);
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            box.button(button)->click();
        });
    }
    static Connection* connectionOf(TfrmObject* w) { return &w->dmSQLServer()->Connection(); }

private:
    // Copied when the fixture object is built, which googletest does afresh for each test before
    // its body runs.
    TScriptOption m_script = ScriptOption;
};

} // namespace

TEST_F(TqvFormTest, OwnerComesFromEachKindOfOwner)
{
    auto* none = new ProbeForm(*main);
    EXPECT_EQ(none->OwnerForm(), nullptr) << "without a connection the main window gives none";
    delete none;

    TfrmObject* first = open(u"srv1"_s);
    TfrmObject* second = open(u"srv2"_s);
    // The window opened last is the current one, which is what byMain must pick up below. Were it
    // first, taking the main window as owner could not be told from byList's case.
    ASSERT_EQ(main->CurrentForm(), second);
    auto* byList = new ProbeForm(*first);
    auto* byMain = new ProbeForm(*main);
    auto* byForm = new ProbeForm(byList);
    EXPECT_EQ(byList->OwnerForm(), first);
    EXPECT_EQ(byMain->OwnerForm(), second) << "the main window gives its current connection";
    EXPECT_EQ(byForm->OwnerForm(), first) << "another window gives its own owner";
    EXPECT_EQ(byList->loadsWhileBuilding, 1) << "the size is loaded before the descendant fills the window";
    byList->ShowChild();
    EXPECT_EQ(byList->loads, 1) << "once";
    EXPECT_TRUE(byList->testAttribute(Qt::WA_DeleteOnClose));
    // These two were never shown, so no close will delete them and the test does it.
    delete byMain;
    delete byForm;
}

TEST_F(TqvFormTest, FormCreateFindsTheFirstPageControlAndNormalisesForcedCase)
{
    Option.UseLowerName = true;
    // A copy, while prpEditor hands out a reference: the colour set next changes the shared
    // settings themselves, and the copy puts them back.
    const TqvMemoProp shared = main->prpEditor();
    main->prpEditor().Color = 0x123456;
    // A combo that forces upper case is built before FormCreate runs in the descendant.
    class ComboForm : public TqvForm {
    public:
        ComboForm(TfrmMain& main) : TqvForm(main)
        {
            combo = new TqvComboBox(this);
            combo->setCharCase(TEditCharCase::ecUpperCase);
            memo = new TqvMemo(this);
            // Runs after both controls exist, since it reaches the combo and the memo through the
            // form.
            FormCreate();
        }
        TqvComboBox* combo;
        TqvMemo* memo;
    };
    // With lower-case names switched on, a combo that forces upper case would spoil what is typed,
    // so it is reset to normal case. The second form, built with the option off, keeps
    // ecUpperCase.
    ComboForm lower(*main);
    EXPECT_EQ(lower.combo->CharCase(), TEditCharCase::ecNormal);
    EXPECT_EQ(lower.memo->Prop().Color, 0x123456) << "editors take the shared settings";
    main->prpEditor() = shared;
    Option.UseLowerName = false;
    ComboForm upper(*main);
    EXPECT_EQ(upper.combo->CharCase(), TEditCharCase::ecUpperCase);
    EXPECT_FALSE(upper.UseLowerName());

    ProbeForm paged(*main, 3);
    EXPECT_EQ(paged.PageControl(), paged.tabs) << "the first tab widget met, not the nested one";
    ProbeForm plain(*main);
    EXPECT_EQ(plain.PageControl(), nullptr);
}

TEST_F(TqvFormTest, ChangingOwnerRebindsEveryRegisteredQuery)
{
    TfrmObject* first = open(u"srv1"_s);
    TfrmObject* second = open(u"srv2"_s);
    auto* form = new ProbeForm(*first);
    form->ShowChild();
    // Declared outside the form and registered by reference, so it must outlive the form. The
    // delete at the end of the test keeps that order.
    Query own;
    form->RegisterQuery(own);
    auto* frame = new QueryFrame(form);
    // Passing the frame ties the registration to the frame's lifetime.
    form->RegisterQuery(frame->query, frame);
    EXPECT_EQ(own.connection(), connectionOf(first)) << "bound when registered";
    EXPECT_EQ(frame->query.connection(), connectionOf(first));

    // Opened so that a rebind can be seen: changing the connection closes the query, while setting
    // the same owner must leave it open.
    own.setSQL(ProductVersionSql());
    own.open();
    form->SetOwnerForm(first);
    EXPECT_TRUE(own.isOpen()) << "the same owner again changes nothing";

    form->SetOwnerForm(second);
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(own.connection(), connectionOf(second));
    EXPECT_EQ(frame->query.connection(), connectionOf(second)) << "a frame's query too";

    // The owner changes below would otherwise reach a query that no longer exists.
    delete frame;   // its registration ends with it
    form->SetOwnerForm(first);
    EXPECT_EQ(own.connection(), connectionOf(first));
    // Without an owner the query is left unbound, not on its last connection.
    form->SetOwnerForm(nullptr);
    EXPECT_EQ(own.connection(), nullptr);
    delete form;
}

TEST_F(TqvFormTest, IsNewCallsChangedIsNewOnEveryAssignment)
{
    ProbeForm form(*main);
    form.SetIsNew(true);
    form.SetIsNew(true);
    // Two calls with the same value give two notifications, so a descendant's ChangedIsNew must
    // cope with being run again without a change.
    EXPECT_EQ(form.changedIsNew, 2);
    EXPECT_TRUE(form.IsNew());
    form.SetModified(true);
    EXPECT_EQ(form.changedIsNew, 2) << "Modified only stores";
}

TEST_F(TqvFormTest, TaskButtonCaptionHintAndLifetime)
{
    auto* form = new ProbeForm(*main);
    // Comes before CreateTaskButton on purpose: the caption is kept on the button, so this text is
    // dropped and not remembered for later.
    form->SetTaskCaption(u"ignored"_s);
    EXPECT_EQ(form->TaskCaption(), QString()) << "no button, no caption";
    form->setWindowTitle(u"dbo.Orders @ srv.Sales"_s);
    form->SetObjType(45);
    form->CreateTaskButton();
    form->ShowChild();
    QToolButton* button = form->FTaskButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->toolTip(), u"dbo.Orders @ srv.Sales"_s);
    EXPECT_EQ(main->tolTask()->widgetForAction(main->tolTask()->actions().last()), button) << "at the far right";

    // The limit is twelve characters. Exactly twelve stay whole; a thirteenth is cut and replaced
    // by an ellipsis, which comes on top of the twelve.
    form->SetTaskCaption(u"123456789012"_s);
    EXPECT_EQ(form->TaskCaption(), u"123456789012"_s);
    form->SetTaskCaption(u"1234567890123"_s);
    EXPECT_EQ(form->TaskCaption(), u"123456789012…"_s);
    form->setWindowTitle(u"dbo.Items @ srv.Sales"_s);
    EXPECT_EQ(button->toolTip(), u"dbo.Items @ srv.Sales"_s) << "the hint follows the caption";

    const qsizetype buttons = main->tolTask()->actions().size();
    QPointer<QToolButton> gone = button;
    subOf(form)->close();
    // Delete-on-close goes through deleteLater, and no event loop runs here to carry it out, so
    // the pending deletions are sent by hand before the button is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The toolbar's own entry must go along with the button, or an empty place would remain.
    EXPECT_EQ(main->tolTask()->actions().size(), buttons - 1);
}

TEST_F(TqvFormTest, ActivationSelectsTheOwnersEntryWithoutTheChangeHandler)
{
    TfrmObject* first = open(u"srv1"_s);
    TfrmObject* second = open(u"srv2"_s);
    auto* a = new ProbeForm(*first);
    auto* b = new ProbeForm(*first);
    a->CreateTaskButton();
    b->CreateTaskButton();
    a->ShowChild();
    b->ShowChild();
    QSignalSpy changes(main->cmbDBName(), &QComboBox::currentIndexChanged);

    // Both forms share one owner, so the lookup has to work for each of them and not just for the
    // form shown last.
    for (ProbeForm* form : {a, b}) {
        // Moves the combo to the other server first; otherwise the right text could simply be left
        // over from before. Its own signals are cleared before the form is activated.
        activate(second);
        ASSERT_EQ(main->cmbDBName()->currentText(), u"sa @ srv2.Sales"_s);
        changes.clear();
        activate(form);
        EXPECT_EQ(main->cmbDBName()->currentText(), u"sa @ srv1.Sales"_s);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), subOf(form)) << "the owner's window stays behind";
        EXPECT_TRUE(form->FTaskButton()->isChecked());
    }

    // Makes the connection disagree with its entry. A lookup that built the text from the
    // parameters would search for a database Other, which no entry names.
    first->dmSQLServer()->Connection().setParam(u"Database"_s, u"Other"_s);
    activate(second);
    activate(a);
    EXPECT_EQ(main->CurrentForm(), first) << "the entry of its connection, whatever the entry's text";
}

TEST_F(TqvFormTest, ActivationFindsAnAzureEntryByTheSessionLogin)
{
    const QString server = u"x.database.windows.net"_s;
    // The fixture's answer to the edition query is replaced, so this connection reports SQL Azure
    // while the second one keeps the ordinary answer.
    TfrmObject* azure = open(server, withValue(readFixture(u"fobject-v13.json"_s), EditionSql(), u"SQL Azure"_s));
    TfrmObject* other = open(u"srv2"_s);
    auto* form = new ProbeForm(*azure);
    form->ShowChild();
    activate(other);
    activate(form);
    EXPECT_EQ(main->cmbDBName()->currentText(), u"sa @ x.database.windows.net.Sales"_s);
}

TEST_F(TqvFormTest, CloseQueryAsksAModifiedWindow)
{
    int saves = 0;
    TfrmObject* owner = open(u"srv1"_s);
    auto* form = new ProbeForm(*owner);
    form->savesLog = &saves;
    form->ShowChild();
    // Turns null once the window is deleted, which lets the test ask whether it survived without
    // touching freed memory.
    QPointer<ProbeForm> alive = form;
    form->SetModified(true);

    answerNext(IDCANCEL);
    subOf(form)->close();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(saves, 0) << "Cancel stays and saves nothing";
    EXPECT_EQ(form->compiles, 0);

    // compileSucceeds is still false, so Compile runs but leaves the modified flag set and the
    // close is called off.
    answerNext(IDYES);
    subOf(form)->close();
    ASSERT_FALSE(alive.isNull()) << "a compile that leaves the window modified keeps it";
    EXPECT_EQ(form->compiles, 1);
    EXPECT_EQ(saves, 0);

    answerNext(IDCANCEL);
    // Closing the main window asks its children too, and one Cancel is enough to stop the whole
    // shut-down.
    main->close();
    EXPECT_TRUE(main->isVisible()) << "the main window's shut-down is refused by it";
    ASSERT_FALSE(alive.isNull());

    answerNext(IDNO);
    subOf(form)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "No closes without compiling";
    // Read from the outside counter because the form is gone. The one save belongs to the close
    // that went through; the three refused ones added none.
    EXPECT_EQ(saves, 1);
}

TEST_F(TqvFormTest, CompileThatSavesLetsTheWindowCloseAndUnmodifiedClosesSilently)
{
    auto* form = new ProbeForm(*main);
    form->ShowChild();
    // Calling CloseQuery directly gives the answer without closing, so the form stays alive and
    // its counters can be read. An unmodified window saves its size without a box.
    EXPECT_TRUE(form->CloseQuery()) << "nothing to ask";
    EXPECT_EQ(form->saves, 1);
    form->SetModified(true);
    form->compileSucceeds = true;
    // Yes leads to a compile that clears the modified flag, so the answer becomes true and the
    // size is saved a second time.
    answerNext(IDYES);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(form->compiles, 1);
    EXPECT_EQ(form->saves, 2);
    delete form;
}

TEST_F(TqvFormTest, ClosingAMaximizedWindowActivatesTheNextOne)
{
    struct Road {
        const char* why;
        std::function<void(TfrmMain&, QWidget&)> close;
    };
    // Three ways to the same end. In the second the parent widget is the MDI frame; the first
    // closes just the inner widget, which could leave its frame behind.
    const Road roads[] = {
        {"the window closes itself", [](TfrmMain&, QWidget& w) { w.close(); }},
        {"its frame is closed", [](TfrmMain&, QWidget& w) { w.parentWidget()->close(); }},
        {"the window menu closes it", [](TfrmMain& m, QWidget&) { m.Action(u"actWindowClose"_s)->trigger(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.why);
        auto* first = new ProbeForm(*main);
        first->setWindowTitle(u"first"_s);
        first->CreateTaskButton();
        first->ShowChild();
        auto* second = new ProbeForm(*main);
        second->setWindowTitle(u"second"_s);
        second->CreateTaskButton();
        second->ShowChild();
        // The next window has to take over the maximized state, and the main window's title then
        // has to name it.
        subOf(second)->showMaximized();
        ASSERT_EQ(main->windowTitle(), u"Quarvel for SQL Server - [second]"_s);

        road.close(*main, *second);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1) << "no empty frame stays";
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), subOf(first));
        EXPECT_TRUE(subOf(first)->isMaximized());
        EXPECT_EQ(main->windowTitle(), u"Quarvel for SQL Server - [first]"_s);
        EXPECT_TRUE(first->FTaskButton()->isChecked());
        // The frame owns the form, so deleting it removes both and the next way starts with an
        // empty area.
        delete subOf(first);
    }
}

TEST_F(TqvFormTest, AWindowOpenedAfterAnErrorBoxComesToTheFrontWithTheFocus)
{
    auto* current = new ProbeForm(*main);
    current->ShowChild();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    current->probe->setFocus();

    ProbeForm* opened = nullptr;
    // As a window whose first read fails: the box comes and goes before the window shows.
    QAction open(u"open"_s);
    QObject::connect(&open, &QAction::triggered, [&] {
        // Armed before MsgBox, which does not return until the box is dismissed.
        whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDOK)->click(); });
        MsgBox(u"読み込めませんでした。"_s, MB_ICONWARNING);
        opened = new ProbeForm(*main);
        opened->ShowChild();
    });
    open.trigger();
    ASSERT_NE(opened, nullptr);
    // Activation arrives from the window system some time later, so the focus is read only after
    // this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get())) << "the main window takes the activation back";
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), subOf(opened));
    EXPECT_EQ(QApplication::focusWidget(), opened->probe);
}

TEST_F(TqvFormTest, CtrlPageKeysSwitchPagesAndAreConsumed)
{
    ProbeForm paged(*main, 3);
    QTest::keyClick(paged.probe, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(paged.tabs->currentIndex(), 1);
    // Pressed twice from page 1: the first press goes to index 2, the last of three, and the
    // second must neither wrap round to 0 nor move on.
    QTest::keyClick(paged.probe, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(paged.probe, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(paged.tabs->currentIndex(), 2) << "the last page stays";
    QTest::keyClick(paged.probe, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(paged.tabs->currentIndex(), 1);
    EXPECT_EQ(paged.probe->presses, 0) << "the keys reach no control";

    ProbeForm plain(*main);
    QTest::keyClick(plain.probe, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(plain.probe->presses, 0) << "consumed without a page control too";
    // The counter-check: it proves that the probe does count page keys, so the zeros above mean
    // consumed keys and not a probe that never counts.
    QTest::keyClick(plain.probe, Qt::Key_PageDown);
    EXPECT_EQ(plain.probe->presses, 1) << "without Ctrl the key passes";
}

TEST_F(TqvFormTest, AltSetsAndClearsTheFocusedEditorsFlag)
{
    struct MemoForm : TqvForm {
        explicit MemoForm(TfrmMain& main) : TqvForm(main)
        {
            memo = new TqvMemo(this);
            (new QVBoxLayout(this))->addWidget(memo);
            FormCreate();
        }
        TqvMemo* memo;
    };
    auto* form = new MemoForm(*main);
    form->ShowChild();
    main->activateWindow();
    // The flag goes to the editor that has the focus, and a widget gains focus only in an active
    // window, so both are waited for before a key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    form->memo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->memo; }));
    // Press and release are sent separately, as a key click would have cleared the flag before it
    // could be read.
    QTest::keyPress(form->memo, Qt::Key_Alt);
    EXPECT_TRUE(form->memo->FKeyDownAltKey);
    QTest::keyRelease(form->memo, Qt::Key_Alt);
    EXPECT_FALSE(form->memo->FKeyDownAltKey);
    delete form;
}

TEST_F(TqvFormTest, BroadcastsReachTheirHandlers)
{
    TfrmObject* owner = open(u"srv1"_s);
    auto* form = new ProbeForm(*owner);
    form->ShowChild();
    BroadcastDBChange(*main);
    EXPECT_EQ(form->dbChanges, 1);
    // Reload is a menu command of the main window, unlike the broadcast above, so the form is made
    // the active window first.
    activate(form);
    main->mnuReloadClick(false);
    EXPECT_EQ(form->reloads, 1);
}

TEST_F(TqvFormTest, PrefixesReadTheOwnersSchemaAndDatabase)
{
    // Lower-case names must be off, since the prefixes below are compared with their capitals, as
    // in "HR.".
    Option.UseLowerName = false;
    TfrmObject* owner = open(u"srv1"_s);   // schema dbo, database Sales
    ProbeForm form(*owner);
    EXPECT_EQ(form.GetSchemaPrefix(u"dbo"_s), u"dbo."_s) << "a shown object always names it";
    form.SourceMode = smText;
    // With 1 a name is left out when it matches the owner's own: dbo and Sales give nothing, while
    // hr and HR are written out.
    ScriptOption.Owner = 1;
    ScriptOption.Database = 1;
    EXPECT_EQ(form.GetSchemaPrefix(u"dbo"_s), QString());
    EXPECT_EQ(form.GetSchemaPrefix(u"hr"_s), u"hr."_s);
    EXPECT_EQ(form.GetDatabasePrefix(u"Sales"_s), QString());
    EXPECT_EQ(form.GetDatabasePrefix(u"HR"_s), u"HR."_s);
    // With 2 the schema is compared with the reference schema that is passed in. GetSchemaPrefix
    // has none to pass and compares hr with hr, so nothing is written; the Ex form compares hr
    // with dbo and keeps it.
    ScriptOption.Owner = 2;
    EXPECT_EQ(form.GetSchemaPrefix(u"hr"_s), QString()) << "compared with itself";
    EXPECT_EQ(form.GetSchemaPrefixEx(u"hr"_s, u"dbo"_s), u"hr."_s);
    EXPECT_EQ(form.GetNamePrefix(u"Sales"_s), u"Sales."_s);
}

} // namespace qvforms_test
