// The script options dialog as a user drives it: before a run on a scripted connection and
// as the global options of the tool menu.
#include "operations/fsoption.h"

#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/nametable_sql.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace fsoption_test {

using namespace Qt::StringLiterals;

namespace {

// The space in the table name makes the brackets necessary. The select below is the statement the
// form must send for this entry, with every part bracketed.
const QString kGoodTable = u"Sales.dbo.[SCRIPT NAME]"_s;
const QString kGoodSelect =
    u"SELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM [Sales].[dbo].[SCRIPT NAME]"_s;
// The test types dbo.Nope, so the select has two parts only: a database that was not typed is not
// added.
const QString kBadSelect = u"SELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM [dbo].[Nope]"_s;

QJsonObject column(const QString& name)
{
    return {{u"name"_s, name}, {u"type"_s, u"nvarchar"_s}};
}

// The logon, the name table that can be read, the one that cannot, and the session's tables.
QJsonObject fixture(const QString& edition = QString())
{
    QJsonObject all = logonFixtureWith({});
    QJsonArray statements = all.value(u"statements"_s).toArray();
    QJsonArray nameColumns;
    for (const QString& name :
         {u"DATABASE_NAME"_s, u"OWNER"_s, u"OBJECT_NAME"_s, u"OBJECT_TYPE"_s, u"SCRIPT_NAME"_s})
        nameColumns.append(column(name));
    // No rows are needed, because the form only tests that the table can be read with these five
    // columns.
    statements.append(QJsonObject{{u"sql"_s, kGoodSelect}, {u"columns"_s, nameColumns}, {u"rows"_s, QJsonArray{}}});
    statements.append(QJsonObject{
        {u"sql"_s, kBadSelect},
        {u"error"_s, QJsonObject{{u"number"_s, 208},
                                 {u"state"_s, u"42S02"_s},
                                 {u"message"_s, u"Invalid object name 'dbo.Nope'."_s}}}});
    // The list's text depends on Option.ShowSysObj at the moment the fixture is built. Changing
    // that option after the logon would make the window ask for a text the script has no answer
    // for.
    statements.append(QJsonObject{
        {u"sql"_s, ObjectListSql(ServerKind{13, false}, u"Sales"_s, u"TABLE"_s, Option.ShowSysObj)},
        {u"params"_s, QJsonArray{u"dbo"_s}},
        {u"columns"_s, QJsonArray{column(u"name"_s)}},
        {u"rows"_s, QJsonArray{QJsonArray{u"Orders"_s}, QJsonArray{u"Customers"_s}}}});
    all.insert(u"statements"_s, statements);
    // An empty edition keeps the answer the logon fixture already has. A given one replaces it,
    // which is how a test turns the server into Azure.
    if (!edition.isEmpty())
        all = withValue(all, u"select serverproperty('Edition')"_s, edition);
    return all;
}

QString messageOf(const std::function<void()>& act)
{
    QString text;
    // The handler is registered before act runs, because the click that act makes is held until
    // the box is closed. If no box appears, the returned text is empty.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        text = box.message();
        box.button(IDOK)->click();
    });
    act();
    return text;
}

// Where the screenshots go: beside the test executable, never into the source tree.
QString screenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    return dir + name;
}

class ScriptOptionDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Each test starts from the defaults, not from the options of the machine or of an earlier
        // test. The former values are already in m_saved, which is filled when the fixture object
        // is built.
        ScriptOption = DefaultScriptOption();
        ScriptOption.Path = home.documentsDir() + u'/';
        // The line for the other server is there to show that storing or removing the entry for
        // srv leaves its neighbours alone.
        ScriptOption.NameTable = {u"other=Other.dbo.NAMES"_s, u"srv="_s + kGoodTable};
        // This stands in for the real name table window: it counts the call and stores another
        // entry, as a user's choice would. It captures the fixture, so TearDown has to remove it
        // before the fixture is gone.
        TfrmScriptOption::SetNameTableOpener([this](TfrmObject&) {
            ++nameTableOpened;
            SetNameTableEntry(u"srv"_s, u"[Sales].[dbo].[Chosen]"_s);
        });
    }
    void TearDown() override
    {
        TfrmScriptOption::SetNameTableOpener(nullptr);
        // One test installs the real prompt, and this removes it so that the next test starts
        // without one.
        SetScriptOptionPrompt(nullptr);
        ScriptOption = m_saved;
        WindowTest::TearDown();
    }
    void logOn(const QString& edition = QString())
    {
        // A second logon points owner and script at the new window and connection, so a test that
        // logs on in a loop has to close the old window itself.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture(edition), script));
    }
    // Runs the form before a run; act drives it while it is shown.
    bool run(const std::function<void(TfrmScriptOption&)>& act)
    {
        // Unlike a plain window test, nothing here closes the form: act has to click btnOk or
        // btnCancel, or ShowWindow does not return. The result is true for a start and false for a
        // cancel.
        whenModal<TfrmScriptOption>([&](TfrmScriptOption& form) { act(form); });
        return TfrmScriptOption::ShowWindow(*owner, path, nameTable);
    }
    QStringList sentSince(std::size_t from) const
    {
        QStringList sent;
        // The argument is a call count taken earlier, so the logon's own statements stay out of
        // the list.
        for (std::size_t i = from; i < script->calls().size(); ++i)
            sent << script->calls()[i].sql;
        return sent;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
    // These texts could not come from the form. Finding them unchanged after a cancel proves that
    // nothing was handed back.
    QString path = u"unchanged path"_s;
    QString nameTable = u"unchanged table"_s;
    int nameTableOpened = 0;

private:
    TScriptOption m_saved = ScriptOption;
};

// Ticks or unticks every box and picks another item in every group.
void changeEveryControl(TfrmScriptOption& f)
{
    // The one-file box stays at its default of false, because ticking it would untick and disable
    // chkDir, which the next line ticks.
    f.chkOneScript->setChecked(false);
    f.chkDir->setChecked(true);
    f.txtDir->setText(u"/tmp/out"_s);
    f.chkSameName->setChecked(false);
    // The button's number is the value that gets stored: button 1 here ends up as Database 1 in
    // place of the default 3.
    f.rdoDatabaseItems->button(1)->setChecked(true);
    f.rdoOwnerItems->button(0)->setChecked(true);
    f.chkIndex->setChecked(true);
    f.chkInsert->setChecked(true);
    f.rdoInsertItems->button(2)->setChecked(true);
    f.chkFilegroup->setChecked(false);
    f.chkListViewCol->setChecked(false);
    f.chkGrant->setChecked(true);
    f.rdoGrantItems->button(1)->setChecked(true);
    f.chkDrop->setChecked(true);
    f.chkNullLine->setChecked(true);
    f.chkMaskOutput->setChecked(false);
}

} // namespace

TEST_F(ScriptOptionDialog, TheGlobalFormStoresEveryFieldUnderItsRegistryValueAndLeavesTheNameTables)
{
    const TScriptOption defaults = DefaultScriptOption();
    EXPECT_FALSE(defaults.OneScript);
    EXPECT_FALSE(defaults.Dir);
    EXPECT_TRUE(defaults.SameName);
    EXPECT_EQ(defaults.Database, 3);
    EXPECT_EQ(defaults.Owner, 2);
    EXPECT_TRUE(defaults.Filegroup);
    EXPECT_TRUE(defaults.ViewCol);
    EXPECT_TRUE(defaults.MaskOutput);

    // The lines are copied before the form runs, so that the comparison after it shows the global
    // form left them as they were.
    const QStringList lines = ScriptOption.NameTable;
    QString caption;
    whenModal<TfrmScriptOption>([&](TfrmScriptOption& f) {
        caption = f.windowTitle() + u'|' + f.btnOk->text();
        // The global form belongs to no server, so there is no entry to show, no table to test and
        // nothing for the setup button to open.
        EXPECT_FALSE(f.cmbNameTable->isEnabled());
        EXPECT_FALSE(f.lblNameTable->isEnabled());
        EXPECT_FALSE(f.btnNameTable->isEnabled());
        EXPECT_TRUE(f.cmbNameTable->currentText().isEmpty()) << "no server: no entry shown";
        EXPECT_EQ(f.rdoDatabaseItems->checkedId(), 3);
        EXPECT_EQ(f.rdoOwnerItems->checkedId(), 2);
        EXPECT_TRUE(f.chkSameName->isChecked());
        EXPECT_TRUE(f.chkFilegroup->isChecked());
        EXPECT_TRUE(f.chkMaskOutput->isChecked());
        changeEveryControl(f);
        f.grab().save(screenshotPath(u"fsoption-global.png"_s));
        f.btnOk->click();
    });
    ASSERT_TRUE(TfrmScriptOption::ShowWindow(main.get()));
    EXPECT_EQ(caption, u"スクリプト出力オプション|OK"_s);
    EXPECT_EQ(ScriptOption.NameTable, lines);
    // The folder was typed as /tmp/out, and the form added the closing slash before storing it.
    EXPECT_EQ(ScriptOption.Path, u"/tmp/out/"_s) << "a folder ends with /";

    SaveOptions();
    const SettingsStore& st = Registry->store();
    const QString key = RegistryPath() + u"\\TEXTOUT"_s;
    // Boxes are stored as 0 or 1 and groups as the number of the chosen button, for example
    // InsertMode 2 from the third button. The values follow changeEveryControl, so the two have to
    // be changed together.
    const struct {
        const char16_t* name;
        quint32 value;
    } dwords[] = {{u"OneScript", 0}, {u"SubDir", 1},    {u"SameName", 0},  {u"Database", 1},  {u"Schema", 0},
                  {u"Index", 1},     {u"Insert", 1},    {u"InsertMode", 2}, {u"FileGroup", 0}, {u"ViewCol", 0},
                  {u"Grant", 1},     {u"GrantMode", 1}, {u"NullLine", 1},  {u"Drop", 1},      {u"MaskOutput", 0}};
    for (const auto& d : dwords)
        EXPECT_EQ(st.value(key, QString::fromUtf16(d.name)), SettingsValue(d.value))
            << QString::fromUtf16(d.name).toStdString();
    EXPECT_EQ(st.value(key, u"Path"_s), SettingsValue(u"/tmp/out/"_s));

    const TScriptOption stored = ScriptOption;
    // Going back to the defaults first means that the changed values can only come from the store.
    // A changed field that is not saved or not loaded would keep its default and fail the
    // comparison.
    ScriptOption = DefaultScriptOption();
    LoadOptions();
    EXPECT_EQ(ScriptOption, stored);
}

TEST_F(ScriptOptionDialog, StartStoresAndHandsBackThePathAndTheServersNameTable)
{
    logOn();
    const std::size_t before = script->calls().size();
    QString caption;
    const bool started = run([&](TfrmScriptOption& f) {
        caption = f.windowTitle() + u'|' + f.btnOk->text();
        // The stored line is srv= followed by the table. Only the part after the sign is shown,
        // and the line for the other server is not.
        EXPECT_EQ(f.cmbNameTable->currentText(), kGoodTable);
        EXPECT_TRUE(f.btnNameTable->isEnabled());
        f.txtDir->setText(u"  /tmp/run  "_s);
        f.grab().save(screenshotPath(u"fsoption-run.png"_s));
        f.btnOk->click();
    });
    ASSERT_TRUE(started);
    EXPECT_EQ(caption, u"スクリプト出力|開始"_s);
    EXPECT_EQ(path, u"/tmp/run/"_s) << "trimmed, with the folder's /";
    EXPECT_EQ(ScriptOption.Path, path);
    EXPECT_EQ(nameTable, kGoodTable);
    // The whole list is compared, so a second test of the table or any other statement would fail
    // here.
    EXPECT_EQ(sentSince(before), QStringList{kGoodSelect}) << "the table tested once, bracketed";

    // A one-file run keeps the file as typed.
    run([](TfrmScriptOption& f) {
        // With one file for everything the path names a file, so no slash may be added to it.
        f.chkOneScript->setChecked(true);
        f.txtDir->setText(u"/tmp/all.sql"_s);
        f.btnOk->click();
    });
    EXPECT_EQ(path, u"/tmp/all.sql"_s);
    EXPECT_TRUE(ScriptOption.OneScript);
}

TEST_F(ScriptOptionDialog, AnEmptyNameTableRemovesOnlyThisServersLine)
{
    logOn();
    ASSERT_TRUE(run([](TfrmScriptOption& f) {
        // Two spaces are treated like an empty box: the setup button goes off, and OK removes the
        // srv line rather than storing a blank one.
        f.cmbNameTable->setEditText(u"  "_s);
        EXPECT_FALSE(f.btnNameTable->isEnabled());
        f.btnOk->click();
    }));
    EXPECT_EQ(ScriptOption.NameTable, QStringList{u"other=Other.dbo.NAMES"_s}) << "blank is empty";
}

TEST_F(ScriptOptionDialog, AnUnreadableNameTableIsToldAndNothingIsStored)
{
    logOn();
    const TScriptOption before = ScriptOption;
    const std::size_t sentBefore = script->calls().size();
    QStringList messages;
    bool stillOpen = false;
    const bool started = run([&](TfrmScriptOption& f) {
        // This box is changed only so that a value stored too early would show up in the
        // comparison with before.
        f.chkDrop->setChecked(true);
        f.cmbNameTable->setEditText(u"dbo.Nope"_s);
        // The focus is moved away first, so that finding it on the name box afterwards shows that
        // the refusal put it there.
        f.txtDir->setFocus();
        messages << messageOf([&] { f.btnOk->click(); });
        // The combo box is editable, so the focus may be reported for the box or for the line edit
        // inside it.
        EXPECT_TRUE(f.focusWidget() == f.cmbNameTable || f.focusWidget() == f.cmbNameTable->lineEdit());
        // Four parts are more than a table name can have. The form refuses the text itself,
        // without asking the server.
        f.cmbNameTable->setEditText(u"a.b.c.d"_s);
        messages << messageOf([&] { f.btnOk->click(); });
        f.cmbNameTable->setEditText(kGoodTable);
        f.txtDir->setText(u" "_s);
        messages << messageOf([&] { f.btnOk->click(); });
        // The state is read before the cancel, which closes the form and would hide whether the
        // refusals had kept it open.
        stillOpen = f.isVisible();
        EXPECT_EQ(f.focusWidget(), f.txtDir);
        f.btnCancel->click();
    });
    EXPECT_FALSE(started);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages, (QStringList{u"名前TBL名が無効です。\nInvalid object name 'dbo.Nope'."_s,
                                     u"名前TBL名が無効です。\nテーブル名の形式が正しくありません。"_s,
                                     u"出力先を入力して下さい。"_s}));
    // Three attempts send one statement. The four-part name is refused by its form, and the blank
    // folder stops the third attempt before its readable table is tested.
    EXPECT_EQ(sentSince(sentBefore), QStringList{kBadSelect}) << "a refused name sends nothing";
    EXPECT_EQ(ScriptOption, before) << "neither the failures nor the cancel stored anything";
    EXPECT_EQ(path, u"unchanged path"_s);
    EXPECT_EQ(nameTable, u"unchanged table"_s);
}

TEST_F(ScriptOptionDialog, TheHandlersFollowTheirBoxes)
{
    logOn();
    // The form is built directly and not shown, so Load has to be called by hand to fill the
    // controls and set which of them are enabled.
    TfrmScriptOption f(nullptr, owner);
    f.Load();
    EXPECT_TRUE(f.chkDir->isEnabled());
    EXPECT_FALSE(f.rdoInsert->isEnabled());
    EXPECT_FALSE(f.rdoGrant->isEnabled());

    // The folder box is ticked first, so that the test can see the one-file box untick it as well
    // as disable it.
    f.chkDir->setChecked(true);
    f.chkOneScript->setChecked(true);
    EXPECT_FALSE(f.chkDir->isChecked());
    EXPECT_FALSE(f.chkDir->isEnabled());
    EXPECT_FALSE(f.cmbNameTable->isEnabled());
    f.chkOneScript->setChecked(false);
    EXPECT_TRUE(f.chkDir->isEnabled());
    // Clearing the one-file box does not bring the tick back, so a user who tries it and changes
    // their mind has to tick the folder box again.
    EXPECT_FALSE(f.chkDir->isChecked()) << "enabled again, not ticked again";
    EXPECT_TRUE(f.cmbNameTable->isEnabled());

    // The two groups follow their own boxes only: ticking the insert box must leave the grant
    // group disabled, and clearing it must disable its own group again.
    f.chkInsert->setChecked(true);
    EXPECT_TRUE(f.rdoInsert->isEnabled());
    EXPECT_FALSE(f.rdoGrant->isEnabled());
    f.chkGrant->setChecked(true);
    EXPECT_TRUE(f.rdoGrant->isEnabled());
    f.chkInsert->setChecked(false);
    EXPECT_FALSE(f.rdoInsert->isEnabled());

    f.cmbNameTable->setEditText(QString());
    EXPECT_FALSE(f.btnNameTable->isEnabled());
    f.cmbNameTable->setEditText(u"T"_s);
    EXPECT_TRUE(f.btnNameTable->isEnabled());
    TfrmScriptOption::SetNameTableOpener(nullptr);
    // The text has to change after the opener is removed, because the button's state is worked out
    // again when the box is edited.
    f.cmbNameTable->setEditText(u"T2"_s);
    EXPECT_FALSE(f.btnNameTable->isEnabled()) << "no name-table window registered";

    TfrmScriptOption global(nullptr, nullptr);
    global.Load();
    global.cmbNameTable->setEditText(u"T"_s);
    EXPECT_FALSE(global.btnNameTable->isEnabled()) << "no owner";
}

// The folder box's browse button is on the Tab road between the box and the next option.
TEST_F(ScriptOptionDialog, TabReachesTheBrowseButtonAfterTheFolderBox)
{
    logOn();
    QStringList reached;
    run([&reached](TfrmScriptOption& f) {
        f.txtDir->setFocus(Qt::TabFocusReason);
        // The first Tab leaves the folder box, the second leaves the browse button, and Backtab
        // returns to it, so the button is reached from both sides.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
            // The key goes to whichever widget has the focus at that moment, since each step
            // starts where the last one ended.
            QTest::keyClick(f.focusWidget(), key);
            reached << (f.focusWidget() ? f.focusWidget()->objectName() : QString());
        }
        f.btnCancel->click();
    });
    EXPECT_EQ(reached, (QStringList{u"btnDialog"_s, u"chkSameName"_s, u"btnDialog"_s}));
}

TEST_F(ScriptOptionDialog, SetupStoresTheEntryOpensTheWindowAndShowsItsChoice)
{
    logOn();
    TfrmScriptOption f(nullptr, owner);
    f.Load();
    f.cmbNameTable->setEditText(u"dbo.Typed"_s);
    f.btnNameTable->click();
    EXPECT_EQ(nameTableOpened, 1);
    EXPECT_EQ(f.cmbNameTable->currentText(), u"[Sales].[dbo].[Chosen]"_s);
    EXPECT_EQ(NameTableEntry(u"srv"_s), u"[Sales].[dbo].[Chosen]"_s);
}

TEST_F(ScriptOptionDialog, TheDropDownListsTheSessionsTablesAndKeepsTheText)
{
    logOn();
    TfrmScriptOption f(nullptr, owner);
    f.Load();
    f.cmbNameTable->setEditText(u"typed"_s);
    // Opening the list is what loads the tables, so the items can be counted after it has been
    // closed again.
    f.cmbNameTable->showPopup();
    f.cmbNameTable->hidePopup();
    QStringList items;
    for (int i = 0; i < f.cmbNameTable->count(); ++i)
        items << f.cmbNameTable->itemText(i);
    // The server answers Orders before Customers, so this also shows that the box sorts the names.
    EXPECT_EQ(items, (QStringList{u"Customers"_s, u"Orders"_s}));
    // An empty QComboBox makes the first inserted item current, which would replace the typed text
    // unless the form keeps it.
    EXPECT_EQ(f.cmbNameTable->currentText(), u"typed"_s);
}

TEST_F(ScriptOptionDialog, ARefusedTableListSaysWhatCouldNotBeRead)
{
    logOn();
    TfrmScriptOption f(nullptr, owner);
    f.Load();
    // The fault is set after the logon and Load, so the table list is the statement that fails.
    script->setFault(ScriptedBackEnd::Fault::ServerError,
                     {4060, u"42000"_s, u"Cannot open database \"Sales\" requested by the login."_s, 1, true});
    const MsgBoxRecorder boxes;
    f.cmbNameTable->showPopup();
    f.cmbNameTable->hidePopup();
    script->setFault(ScriptedBackEnd::Fault::None);
    EXPECT_EQ(boxes.texts(), QStringList{u"テーブルの一覧を読み込めませんでした。\n"
                                         u"Cannot open database \"Sales\" requested by the login."_s});
}

TEST_F(ScriptOptionDialog, ThePromptHookAnswersThroughTheRegisteredForm)
{
    logOn();
    SetScriptOptionPrompt(nullptr);
    // Without a registered form the prompt answers like a cancel: false, with the path left alone,
    // so a caller needs no case of its own for it.
    EXPECT_FALSE(PromptScriptOptions(*owner, path, nameTable)) << "no form registered";
    EXPECT_EQ(path, u"unchanged path"_s);

    // One call registers the form twice over: as the window behind the tool menu's action and as
    // the answer to the prompt.
    InstallScriptOptionWindow(*main);
    EXPECT_TRUE(main->HasWindowOpener(u"actToolScriptOption"_s));
    whenModal<TfrmScriptOption>([](TfrmScriptOption& f) {
        // The form opened through the prompt has the object window both as its owner and as its
        // parent widget.
        EXPECT_EQ(f.OwnerForm(), f.parentWidget());
        f.btnOk->click();
    });
    EXPECT_TRUE(PromptScriptOptions(*owner, path, nameTable));
    EXPECT_EQ(nameTable, kGoodTable);
    // The path handed back is the one that was stored, here the documents folder set in SetUp,
    // which already ends with a slash.
    EXPECT_EQ(path, ScriptOption.Path);
    whenModal<TfrmScriptOption>([](TfrmScriptOption& f) { f.btnCancel->click(); });
    EXPECT_FALSE(PromptScriptOptions(*owner, path, nameTable));
}

TEST_F(ScriptOptionDialog, TheMaskingBoxNeedsVersion13)
{
    // The two versions lie on either side of the limit: 12 must hide the box and 13 must show it.
    for (const int version : {12, 13}) {
        // The version is forced before the logon, so that the new session is opened with it.
        ForcedDBVersion = version;
        logOn();
        bool shown = false;
        // The default is true, so a false that survives OK was kept and not just set back to the
        // default.
        ScriptOption.MaskOutput = false;
        run([&](TfrmScriptOption& f) {
            // isHidden tells whether the box itself was hidden, whereas isVisible would also
            // depend on the windows around it.
            shown = !f.chkMaskOutput->isHidden();
            f.btnOk->click();
        });
        EXPECT_EQ(shown, version >= 13) << version;
        EXPECT_FALSE(ScriptOption.MaskOutput) << "a hidden box keeps its value";
        owner->close();
    }
}

TEST_F(ScriptOptionDialog, AzureDisablesTheDatabaseAndFilegroupChoicesButKeepsThem)
{
    logOn(u"SQL Azure"_s);
    ASSERT_TRUE(owner->IsAzure());
    // Both values differ from the defaults of 3 and true, so a form that reset its disabled
    // controls would be noticed after OK.
    ScriptOption.Database = 0;
    ScriptOption.Filegroup = false;
    // With no entry for the server, the start does not depend on a name table being readable.
    ScriptOption.NameTable.clear();
    bool databaseEnabled = true;
    bool filegroupEnabled = true;
    bool maskShown = true;
    ASSERT_TRUE(run([&](TfrmScriptOption& f) {
        databaseEnabled = f.rdoDatabase->isEnabled();
        filegroupEnabled = f.chkFilegroup->isEnabled();
        // The masking box is expected to be hidden on Azure, while the database and filegroup
        // choices stay in view but disabled.
        maskShown = !f.chkMaskOutput->isHidden();
        f.btnOk->click();
    }));
    EXPECT_FALSE(databaseEnabled);
    EXPECT_FALSE(filegroupEnabled);
    EXPECT_FALSE(maskShown);
    EXPECT_EQ(ScriptOption.Database, 0);
    EXPECT_FALSE(ScriptOption.Filegroup);
}

} // namespace fsoption_test
