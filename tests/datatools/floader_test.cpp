// The bulk-copy window: its catalog reads, the load page's proposals, the opening's
// preselection, and the window on a scripted connection (one per connection, the stored
// credentials, the checks before a run, the options it keeps, connections going away).
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "datatools/floader.h"
#include "datatools/floader_model.h"
#include "objects/common/defform_fakes_test.h"
#include "operations/operations_fakes_test.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace floader_test {

using namespace Qt::StringLiterals;

// The database name holds a blank and a closing bracket, so the stored texts also pin how the name
// is written into the statements.
TEST(LoaderListSql, EachServerBranchWithAndWithoutSystemObjects)
{
    const struct {
        const char* golden;
        int version;
        bool showSys;
    } cases[] = {
        {"loader-list-v8", 8, false},
        {"loader-list-v8-sys", 8, true},
        {"loader-list-v13", 13, false},
        {"loader-list-v13-sys", 13, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const QString db = u"Sales ]DB"_s;
        // One stored text holds both statements with a marker line between them, so a change to
        // either one fails the same case. The checks below the loop show that the part after the
        // marker stays empty for version 8 and for 13 without system objects.
        QString text = LoaderObjectListSql(db, c.version, c.showSys) + u"\r\n-- system views\r\n"_s
                       + LoaderSystemViewSql(db, c.version, c.showSys) + u"\r\n"_s;
        EXPECT_TRUE(matchesGolden(text, QStringLiteral(QV_TEST_DATA_DIR), QString::fromLatin1(c.golden)));
    }
    EXPECT_TRUE(LoaderSystemViewSql(u"d"_s, 8, true).isEmpty()) << "system views only from 9";
    EXPECT_TRUE(LoaderSystemViewSql(u"d"_s, 13, false).isEmpty());
}

TEST(LoaderProposals, FromTheFormatOrDataFile)
{
    // In the wanted result an empty member means that nothing is proposed and the field keeps what
    // it has. A row therefore tells apart a field that is filled and one that is left alone.
    const struct {
        const char* why;
        QString file;
        bool format;
        QString dataField;
        QString objectBox;
        QString logField;
        QString storedLog;
        LoaderProposal want;
    } cases[] = {
        {"an unload's format file names data file (as the unload writes it) and object", u"/out/A.dbo.T.fmt"_s, true,
         QString(), QString(), QString(), QString(), {u"/out/A.dbo.T.dat"_s, u"A.dbo.T"_s, QString()}},
        {"a file without folder", u"A.dbo.T.fmt"_s, true, QString(), QString(), QString(), QString(),
         {u"A.dbo.T.dat"_s, u"A.dbo.T"_s, QString()}},
        {"a data file the user chose stays", u"/out/A.dbo.T.fmt"_s, true, u"/in/rows.txt"_s, QString(), QString(),
         QString(), {QString(), u"A.dbo.T"_s, QString()}},
        {"an object already given stays", u"/out/A.dbo.T.fmt"_s, true, QString(), u"B.dbo.U"_s, QString(), QString(),
         {u"/out/A.dbo.T.dat"_s, QString(), QString()}},
        {"a log field goes to the stored log's folder", u"/in/x.dat"_s, false, u"/in/x.dat"_s, QString(),
         u"old.log"_s, u"/logs/last.log"_s, {QString(), u"x"_s, u"/logs/x.LOG"_s}},
        {"no stored log folder: the temporary folder", u"/in/x.dat"_s, false, u"/in/x.dat"_s, u"T"_s, u"old.log"_s,
         QString(), {QString(), QString(), u"/tmp/qv/x.LOG"_s}},
        {"a blank file proposes nothing", u"  "_s, true, QString(), QString(), u"old.log"_s, QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The log proposal joins three inputs: the folder of the stored log, the base name of the
        // chosen file and the ending ".LOG". With "/in/x.dat" and a stored "/logs/last.log" it is
        // "/logs/x.LOG"; without a stored log the last argument supplies the folder. The text in
        // the log field itself, "old.log", does not enter the result, but the rows that leave that
        // field empty get no log proposal.
        const LoaderProposal p =
            ProposeFromFile(c.file, c.format, c.dataField, c.objectBox, c.logField, c.storedLog, u"/tmp/qv/"_s);
        EXPECT_EQ(p.dataFile, c.want.dataFile);
        EXPECT_EQ(p.object, c.want.object);
        EXPECT_EQ(p.logFile, c.want.logFile);
    }
}

TEST(LoaderModel, PreselectionKeepsListedEntriesWhateverTheirCase)
{
    // The second name has a dot in it on purpose: schema "dbo" with name "a.b" and schema "dbo.a"
    // with name "b" both join to "Sales.dbo.a.b". Entries must be compared part by part, not as
    // joined text.
    const QList<BcpObject> listed{{u"Sales"_s, u"dbo"_s, u"Orders"_s}, {u"Sales"_s, u"dbo"_s, u"a.b"_s}};
    const QList<BcpObject> kept = PreselectedObjects(
        {{u"sales"_s, u"DBO"_s, u"orders"_s}, {u"Sales"_s, u"dbo"_s, u"Syn"_s}, {u"Sales"_s, u"dbo.a"_s, u"b"_s},
         {u"Sales"_s, u"dbo"_s, u"a.b"_s}},
        listed);
    // Stops here on a wrong size, because the next lines index into the list.
    ASSERT_EQ(kept.size(), 2) << "a synonym and a name that only joins to the same text are dropped";
    // The request said "orders"; what comes back is the listed entry with its own spelling, which
    // is the text the window's lists show.
    EXPECT_EQ(kept[0].name, u"Orders"_s);
    EXPECT_EQ(kept[1].name, u"a.b"_s);
    // Blanks around the folder go and one closing slash is added. A folder that already ends in a
    // slash is unchanged, so the function can be applied again to its own result.
    EXPECT_EQ(LoaderSaveFolder(u" /data/out "_s), u"/data/out/"_s);
    EXPECT_EQ(LoaderSaveFolder(u"/data/out/"_s), u"/data/out/"_s);
    // Empty text and 0 stand for each other in both directions, so an unset number shows as an
    // empty field rather than as "0".
    EXPECT_EQ(LoaderNumber(u"12"_s), 12);
    EXPECT_EQ(LoaderNumber(QString()), 0);
    EXPECT_EQ(LoaderNumberText(0), QString());
    EXPECT_EQ(LoaderCaption(u"sa"_s, u"srv"_s, u"Sales"_s), u"BCP - sa @ srv.Sales"_s);
}

namespace {

// Takes any arguments and succeeds at once, so a run gets to its end without a server.
const char kFakeBcp[] = "#!/bin/sh\nexit 0\n";

// Gives each test a fresh set of load options and a fake tool in the test's own folder, then lets
// it open object lists on scripted connections. The options and the two hooks reset in TearDown
// are shared by the whole process, so a test that changes them relies on that cleanup.
class LoaderWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The copy has to be taken before the next line overwrites the global options; TearDown
        // puts it back.
        savedLoad = LoadOption;
        LoadOption = DefaultLoadOption();
        // freebcp: the tool that takes the scripted connection's password safely.
        tool = home.path() + u"/bin/freebcp"_s;
        QDir().mkpath(home.path() + u"/bin"_s);
        QFile f(tool);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its tool.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFakeBcp);
        f.close();
        // Without the owner's execute right the script could not be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LoadOption.Loader = tool;
        // Keeps whatever goes to the temporary folder inside the test's own folder.
        Option.TempDir = home.path() + u"/qvtemp/"_s;
    }
    void TearDown() override
    {
        // Both hooks belong to the class, not to a window. A chooser that captured a test's locals
        // by reference would otherwise outlive them and be called in a later test.
        TfrmLoader::SetFileChooser({});
        TfrmObject::SetBulkLoadOpener({});
        LoadOption = savedLoad;
        WindowTest::TearDown();
    }
    // Extends the stored script with the answers the loader needs at opening: two databases, Sales
    // and Archive, and one object listing for each. The Archive listing must stay the last
    // statement, since one test turns the last answer into an error.
    QJsonObject fixture() const
    {
        QJsonObject f = answering(readDefFormFixture(u"defform-v13.json"_s),
                                  u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s,
                                  {{u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s}, QJsonArray{u"Archive"_s}}}});
        // This is a copy of the array inside the object. The answers added below reach the script
        // only through the insert at the end.
        QJsonArray statements = f.value(u"statements"_s).toArray();
        const QJsonArray columns{QJsonObject{{u"name"_s, u"d"_s}, {u"type"_s, u"nvarchar"_s}},
                                 QJsonObject{{u"name"_s, u"s"_s}, {u"type"_s, u"nvarchar"_s}},
                                 QJsonObject{{u"name"_s, u"n"_s}, {u"type"_s, u"nvarchar"_s}}};
        // Builds rows in the order of the three columns above: database, schema, name. The schema
        // is "dbo" throughout.
        const auto rows = [](const QString& db, const QStringList& names) {
            QJsonArray out;
            for (const QString& n : names)
                out << QJsonArray{db, u"dbo"_s, n};
            return out;
        };
        // The key is the statement built by the same function the window's listing is tested with,
        // for version 13 without system objects, so a changed statement needs no edit here. The
        // names are out of order on purpose, which lets the tests see that the window sorts them.
        statements << QJsonObject{{u"sql"_s, LoaderObjectListSql(u"Sales"_s, 13, false)}, {u"columns"_s, columns},
                                  {u"rows"_s, rows(u"Sales"_s, {u"Orders"_s, u"Items"_s, u"Lines"_s, u"V1"_s})}};
        statements << QJsonObject{{u"sql"_s, LoaderObjectListSql(u"Archive"_s, 13, false)}, {u"columns"_s, columns},
                                  {u"rows"_s, rows(u"Archive"_s, {u"Old"_s})}};
        f.insert(u"statements"_s, statements);
        return f;
    }
    TfrmObject* connect() { return connect(fixture()); }
    // The object list takes over the connection, while backEnd only points at its scripted side. A
    // second call moves backEnd to the newer connection, and the pointer must not be used once its
    // connection is gone.
    TfrmObject* connect(const QJsonObject& script)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(script, backEnd));
    }
    // Keeps the row order, so comparing the result also checks the sorting.
    static QStringList texts(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Other MDI children, such as object lists, give a null cast and add nothing.
    int loaderWindows() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmLoader*>(sub->widget()) ? 1 : 0;
        return n;
    }

    TLoadOption savedLoad;
    QString tool;
    ScriptedBackEnd* backEnd = nullptr;   // the last connection's
};

} // namespace

TEST_F(LoaderWindow, OpensOnTheLoadPageWithTheChosenTablesSelectedAndOnlyOncePerConnection)
{
    TfrmObject* list = connect();
    ASSERT_NE(list, nullptr);
    // Four entries are asked for and three arrive: "items" matches in spite of its case, " Sales"
    // and "dbo " match in spite of their blanks, and "Syn" is dropped because no listing has it.
    TfrmLoader* w = TfrmLoader::ShowWindow(
        *list, {BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"Orders"_s), BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"items"_s),
                BulkLoadItemOf(u" Sales"_s, u"dbo "_s, u"Lines"_s), BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"Syn"_s)});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"BCP - sa @ srv.Sales"_s);
    EXPECT_EQ(w->pagLoader->currentWidget(), w->TabLoad);
    EXPECT_EQ(texts(w->lstSelect), (QStringList{u"Sales.dbo.Items"_s, u"Sales.dbo.Lines"_s, u"Sales.dbo.Orders"_s}));
    // Chosen entries leave the left list: five objects are listed, three are chosen, two remain.
    // The load page's box below still offers all five.
    EXPECT_EQ(texts(w->lstAll), (QStringList{u"Archive.dbo.Old"_s, u"Sales.dbo.V1"_s}));
    EXPECT_EQ(w->cmbObject->count(), 5);
    EXPECT_EQ(w->txtLoader->text(), tool);

    // A second opening for the same connection ends in SilentAbort instead of returning a window,
    // and the count shows that none was added.
    EXPECT_THROW(TfrmLoader::ShowWindow(*list), SilentAbort);
    EXPECT_EQ(loaderWindows(), 1);

    w->lstAll->item(0)->setSelected(true);
    w->btnIns->click();
    EXPECT_EQ(texts(w->lstSelect).first(), u"Archive.dbo.Old"_s) << "sorted";
    // Giving everything back must restore all five entries, with none lost or doubled by the moves
    // before.
    w->btnDelAll->click();
    EXPECT_EQ(w->lstSelect->count(), 0);
    EXPECT_EQ(w->lstAll->count(), 5);
}

TEST_F(LoaderWindow, AStoredLoginOpensWithItsFieldsAndTheChoiceFollowsTheRadios)
{
    // The stored login is set before the window opens, because the fields are filled from the
    // options at that moment.
    LoadOption.UserID = u"loader"_s;
    LoadOption.Pass = u"s3cret"_s;
    LoadOption.Errors = 0;
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect());
    EXPECT_TRUE(w->rdoSpecifyUser->isChecked());
    EXPECT_EQ(w->txtUserID->text(), u"loader"_s);
    EXPECT_EQ(w->txtPass->text(), u"s3cret"_s);
    EXPECT_FALSE(w->chkSQLWindow->isChecked());
    EXPECT_TRUE(w->txtUserID->isEnabled());
    EXPECT_TRUE(w->txtErrors->text().isEmpty()) << "a stored 0 leaves the field empty";
    EXPECT_TRUE(w->txtFirstRow->text().isEmpty());

    // Ticking the box drops the typed login and locks its fields. Going back to the current user
    // then both unticks and disables the box, so it cannot stay set behind a choice it does not
    // belong to.
    w->chkSQLWindow->click();
    EXPECT_TRUE(w->txtUserID->text().isEmpty());
    EXPECT_FALSE(w->txtPass->isEnabled());
    w->rdoCurrentUser->click();
    EXPECT_FALSE(w->chkSQLWindow->isEnabled());
    EXPECT_FALSE(w->chkSQLWindow->isChecked());
}

TEST_F(LoaderWindow, TheFormatButtonProposesAndTheLoadChecksItsFiles)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect());
    QString chosen = home.path() + u"/A.dbo.T.fmt"_s;
    // The chooser captures the variable by reference, so assigning a new path is enough to change
    // the next answer.
    TfrmLoader::SetFileChooser([&](TfrmLoader::FileAsk, const QString&, const QString&) { return chosen; });
    w->btnLoadFile->click();
    EXPECT_EQ(w->txtDataFile->text(), home.path() + u"/A.dbo.T.dat"_s);
    EXPECT_EQ(w->cmbObject->currentText(), u"A.dbo.T"_s);
    // The data field still holds the path proposed for the first format file. The window has to
    // tell its own proposal from the user's text, or the field would stay on the old file.
    chosen = home.path() + u"/A.dbo.U.fmt"_s;
    w->btnLoadFile->click();
    EXPECT_EQ(w->txtDataFile->text(), home.path() + u"/A.dbo.U.dat"_s) << "a proposed data file follows";
    const QString own = home.path() + u"/rows.dat"_s;
    // A text that differs from the last proposal counts as the user's own, and the next choice
    // must not replace it.
    w->txtDataFile->setText(own);
    chosen = home.path() + u"/A.dbo.T.fmt"_s;
    w->btnLoadFile->click();
    EXPECT_EQ(w->txtDataFile->text(), own) << "the user's data file stays";

    // The answers are used in the order the boxes appear: two messages, then "No" to the question.
    // Reading the texts with value() gives an empty string for a box that never came, so the check
    // fails without a crash.
    AnsweringBoxes boxes({IDOK, IDOK, IDNO});
    // Neither file exists at this point, and the format file is the one reported, so it is checked
    // before the data file.
    w->btnExec->click();
    EXPECT_EQ(boxes.texts.value(0), u"フォーマットファイルが見つかりません。"_s);
    w->txtControlFile->clear();
    w->btnExec->click();
    EXPECT_EQ(boxes.texts.value(1), u"データファイルが見つかりません。"_s) << "an empty format file is accepted";
    // An empty file is enough here: what the check asks for is that the file exists.
    QFile data(w->txtDataFile->text());
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    w->btnExec->click();
    EXPECT_EQ(boxes.texts.value(2), u"ファイルの内容をデータベースに読み込みます。よろしいですか？"_s);
    EXPECT_EQ(LoadOption.DataFile, QString()) << "No stores nothing";
}

TEST_F(LoaderWindow, AnUnloadCreatesItsFolderAndKeepsTheOptionsAndThePasswordApart)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect(), {BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"Orders"_s)});
    w->pagLoader->setCurrentWidget(w->tabUnload);
    const QString out = home.path() + u"/out/new"_s;
    w->txtSaveDir->setText(out);
    w->rdoSpecifyUser->click();
    w->txtUserID->setText(u"loader"_s);
    w->txtPass->setText(u"Pw#7"_s);
    w->txtErrors->setText(u"7"_s);
    AnsweringBoxes boxes;
    // No answers are listed, and the run still goes past its question, as the created folder and
    // the stored options below show.
    w->btnExec->click();
    EXPECT_EQ(boxes.texts.value(0), u"データベースの内容をファイルに書き込みます。よろしいですか？"_s);
    // The closing slash appears in the field as well as in the stored option, so both hold the
    // same text after a run.
    EXPECT_EQ(w->txtSaveDir->text(), out + u'/');
    EXPECT_TRUE(QDir(out).exists());
    EXPECT_EQ(LoadOption.SaveDir, out + u'/');
    EXPECT_EQ(LoadOption.Errors, 7);
    // The user name is kept in the registry and the password in the secret store, both under the
    // name "LOADER". The check that the value "Pass" does not exist guards against the password
    // being written in both places.
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"LOADER"_s)));
    EXPECT_EQ(Registry->GetString(u"UserID"_s, QString()), u"loader"_s);
    EXPECT_FALSE(Registry->ValueExists(u"Pass"_s));
    Registry->CloseKey();
    EXPECT_EQ(SecretStore::instance()->read(u"LOADER"_s).secret, u"Pw#7"_s);
}

TEST_F(LoaderWindow, TheUnloadChecksItsFieldsInTurn)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect());
    w->pagLoader->setCurrentWidget(w->tabUnload);
    // Cleared so that the first check fires whatever folder the window opened with.
    w->txtSaveDir->clear();
    AnsweringBoxes boxes;
    w->btnExec->click();
    w->txtSaveDir->setText(home.path());
    w->btnExec->click();
    w->lstAll->item(0)->setSelected(true);
    w->btnIns->click();
    w->txtLoader->clear();
    w->btnExec->click();
    // Three clicks give exactly three messages: folder, then selection, then tool. Each step
    // repairs just the fault reported before it, so a changed order of checks or an early question
    // would change this list.
    EXPECT_EQ(boxes.texts, (QStringList{u"保存先ディレクトリ名を入力して下さい。"_s, u"対象ファイルを選択して下さい。"_s,
                                        u"使用ツールを指定して下さい。"_s}));
    EXPECT_EQ(w->pagLoader->currentWidget(), w->TabLoad) << "the tool's page comes forward";
}

TEST_F(LoaderWindow, TheDefaultsFitTheFoundToolAndItsRefusalsComeBeforeTheQuestion)
{
    // Both tools on PATH, none chosen yet: the connection's SQL Server login takes freebcp,
    // which writes no format files.
    const QByteArray savedPath = qgetenv("PATH");
    // The guard also runs when an ASSERT leaves the test early, so later tests get the real search
    // path back.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    const QString bcp = home.path() + u"/bin/bcp"_s;
    ASSERT_TRUE(QFile::copy(tool, bcp));
    // The folder replaces the whole search path, so a tool installed on the machine cannot be
    // found instead of the two scripts.
    qputenv("PATH", (home.path() + u"/bin"_s).toUtf8());
    LoadOption.Loader.clear();
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect(), {BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"Orders"_s)});
    EXPECT_EQ(w->txtLoader->text(), tool);
    // The format file is off and locked while the data file is on, so the defaults still leave one
    // kind of output for this tool.
    EXPECT_FALSE(w->chkCtlFile->isChecked());
    EXPECT_FALSE(w->chkCtlFile->isEnabled());
    EXPECT_TRUE(w->chkDataFile->isChecked());

    const QString out = home.path() + u"/out/new"_s;
    // Each row breaks one rule. In the second row clearing the data file leaves nothing to write,
    // because freebcp has the format file switched off.
    const struct {
        const char* why;
        QString tool;
        bool data;
        QString message;
    } cases[] = {
        {"bcp with a password", bcp, true,
         u"使用ツールにはパスワードを安全に渡せないため、SQL Server 認証では実行できません。"
         u"Windows認証を使用するか、freebcp を指定して下さい。"_s},
        {"no file kind", tool, false, u"出力するファイルの種類を選択して下さい。"_s},
        {"a tool that is not there", home.path() + u"/nowhere/freebcp"_s, true, u"使用ツールが見つかりません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Page and fields are set again for each row, since a refusal may bring another page
        // forward and the row before left its own tool and tick behind.
        w->pagLoader->setCurrentWidget(w->tabUnload);
        w->txtSaveDir->setText(out);
        w->txtLoader->setText(c.tool);
        w->chkDataFile->setChecked(c.data);
        const TLoadOption before = LoadOption;
        // "Yes" lies ready in case the question does come: the run would then go on, and the
        // checks on the folder and the options would show it.
        AnsweringBoxes boxes({IDYES});
        w->btnExec->click();
        EXPECT_EQ(boxes.texts, QStringList{c.message}) << "refused before the question";
        EXPECT_FALSE(QDir(out).exists());
        // The folder text has no closing slash yet, so a refused run has not rewritten the field
        // either.
        EXPECT_EQ(w->txtSaveDir->text(), out);
        EXPECT_TRUE(LoadOption == before) << "nothing stored";
    }
    w->txtLoader->setText(bcp);
    EXPECT_TRUE(w->chkCtlFile->isEnabled()) << "a tool that writes format files offers them again";
}

// freebcp that cannot reach the server: it creates its "-o" file and leaves it empty, prints
// its messages on standard error and ends with 1.
const char kFreebcpUnreachable[] = R"(#!/bin/sh
prev=""
for a in "$@"; do [ "$prev" = "-o" ] && : > "$a"; prev="$a"; done
cat > /dev/null
printf 'Msg 20009, Level 9\nUnable to connect: Adaptive Server is unavailable or does not exist (srv)\n\n' >&2
echo 'Can'"'"'t connect to server "srv".' >&2
exit 1
)";

// The user's road: a load with a log file that the tool fails. The closing message sends the
// user to the log: the result page shows what the tool said, also once it is shown again and
// reads the log file back.
TEST_F(LoaderWindow, AFailedLoadLeavesTheToolsMessagesOnTheResultPageAndInTheLogFile)
{
    // The script is replaced in place. Truncating keeps the file's rights, so it stays executable
    // under the path the options already name.
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(kFreebcpUnreachable);
    script.close();
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect());
    // The click below is sent as a mouse event to the button, so the window is shown and exposed
    // first.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QString data = home.path() + u"/rows.dat"_s;
    QFile rows(data);
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    rows.close();
    w->cmbObject->setEditText(u"Sales.dbo.Orders"_s);
    // With no format file given, the load needs only an existing data file to get as far as the
    // question.
    w->txtControlFile->clear();
    w->txtDataFile->setText(data);
    // The test does not create the "logs" folder, so the file can be opened below only if the run
    // has made the folder too.
    const QString logFile = home.path() + u"/logs/load.log"_s;
    w->txtLogFile->setText(logFile);
    AnsweringBoxes boxes({IDYES, IDOK});
    QTest::mouseClick(w->btnExec, Qt::LeftButton);
    // The question and the closing message are expected; stopping here protects the access to the
    // second text.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].startsWith(u"BCPでエラーが発生しました。結果ログを確認して下さい。"_s))
        << boxes.texts[1].toStdString();
    const QString said = u"Msg 20009, Level 9\nUnable to connect: Adaptive Server is unavailable or does not exist (srv)\n"
                         u"\nCan't connect to server \"srv\"."_s;
    EXPECT_EQ(w->pagLoader->currentWidget(), w->tabLog);
    // Line ends are made equal and outer blanks cut before comparing, so the check is about what
    // was said and in which order.
    EXPECT_EQ(w->txtLog->text().replace(u"\r\n"_s, u"\n"_s).trimmed(), said);
    QFile written(logFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The script writes its messages to standard error only, so finding them in the log shows that
    // the window put them there.
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(u"Can't connect to server \"srv\"."_s));
    // Leaving the page and coming back makes the window fill the result again, this time from the
    // file.
    w->pagLoader->setCurrentWidget(w->TabLoad);
    w->pagLoader->setCurrentWidget(w->tabLog);
    EXPECT_EQ(w->txtLog->text().replace(u"\r\n"_s, u"\n"_s).trimmed(), said) << "read back from the log file";
}

TEST_F(LoaderWindow, TheObjectListsCommandPassesItsSelectionAndClosingTheConnectionClosesTheWindow)
{
    InstallLoaderWindow(*main);
    TfrmObject* list = connect();
    list->lstObject()->clear();
    list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}});
    // The caption carries the object's name and the two further columns its database and schema,
    // the reverse of the order in "Sales.dbo.Orders".
    const int row = list->lstObject()->addItem(TqvListItem{u"Orders"_s, {u"Sales"_s, u"dbo"_s}, 45});
    list->lstObject()->setSelected(row, true);
    list->mnuObjectClick();
    list->ObjectAction(u"actLoad"_s)->trigger();
    ASSERT_EQ(loaderWindows(), 1);
    TfrmLoader* w = nullptr;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (auto* found = qobject_cast<TfrmLoader*>(sub->widget()))
            w = found;
    EXPECT_EQ(texts(w->lstSelect), QStringList{u"Sales.dbo.Orders"_s});
    // The guarded pointer turns null when the window is destroyed, which tells a real deletion
    // from a window that is merely hidden.
    QPointer<TfrmLoader> alive(w);
    list->close();
    // Ordinary event processing may leave deferred deletions waiting, so they are sent explicitly.
    // The second round catches deletions that are requested while the first events are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPendingEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// From the main window's command, with a table selected in the object list: both object
// lists open at that table, which is neither chosen nor typed into the load's box.
TEST_F(LoaderWindow, TheMenusCommandOpensTheListsAtTheTableSelectedInTheObjectList)
{
    InstallLoaderWindow(*main);
    TfrmObject* list = connect();
    list->lstObject()->clear();
    list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}});
    const int row = list->lstObject()->addItem(TqvListItem{u"Lines"_s, {u"Sales"_s, u"dbo"_s}, 45});
    list->lstObject()->selectOnly(row);
    // This is the main window's action, not the object list's own: it hands over a place to open
    // at, not a selection to load.
    main->Action(u"actAdminLoad"_s)->trigger();
    ASSERT_EQ(loaderWindows(), 1);
    TfrmLoader* w = nullptr;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (auto* found = qobject_cast<TfrmLoader*>(sub->widget()))
            w = found;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstSelect->count(), 0);
    ASSERT_NE(w->lstAll->currentItem(), nullptr);
    EXPECT_EQ(w->lstAll->currentItem()->text(), u"Sales.dbo.Lines"_s);
    // The entry is current but not selected, so the list stands at the table without having chosen
    // it.
    EXPECT_TRUE(w->lstAll->selectedItems().isEmpty());

    EXPECT_EQ(w->cmbObject->currentText(), QString());
    w->activateWindow();
    w->cmbObject->setFocus();
    // Alt+Down opens the drop-down list by keyboard. The list must stand on the table while the
    // edit field is still empty.
    QTest::keyClick(w->cmbObject, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* drop = w->cmbObject->view();
    ASSERT_TRUE(drop->isVisible());
    EXPECT_EQ(drop->currentIndex().data().toString(), u"Sales.dbo.Lines"_s);
    QTest::keyClick(drop, Qt::Key_Escape);
    EXPECT_EQ(w->cmbObject->currentText(), QString()) << "Esc chooses nothing";
    QTest::keyClick(w->cmbObject, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(drop->isVisible());
    // Return takes the entry the list opened on, so accepting the offered table needs no further
    // key.
    QTest::keyClick(drop, Qt::Key_Return);
    EXPECT_EQ(w->cmbObject->currentText(), u"Sales.dbo.Lines"_s);
}

TEST_F(LoaderWindow, TheListingLeavesTheSessionInItsDatabase)
{
    QJsonObject refused = fixture();
    QJsonArray statements = refused.value(u"statements"_s).toArray();
    // The Archive listing is the last statement in the script. Objects and arrays are copied on
    // reading, so the changed answer has to be put back level by level.
    QJsonObject archive = statements.last().toObject();
    archive.insert(u"error"_s, QJsonObject{{u"number"_s, 916}, {u"message"_s, u"not able to access the database"_s}});
    statements.replace(statements.size() - 1, archive);
    refused.insert(u"statements"_s, statements);
    const struct {
        const char* why;
        QJsonObject script;
        QStringList told;
    } cases[] = {
        {"every database read", fixture(), {}},
        // 916 is a refusal for want of rights: the headline says so, the server's text follows.
        {"the last database refused", refused,
         {u"権限が不足している為、情報を表示する事が出来ません。\nnot able to access the database"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmObject* list = connect(c.script);
        ASSERT_NE(list, nullptr);
        // Inside this loop the name means the session's database at the start, not the test's
        // folder.
        const QString home = backEnd->currentDatabase();
        ASSERT_EQ(home, u"Sales"_s);
        MsgBoxRecorder boxes;
        // The refused case may end the opening with SilentAbort, and the checks after it must run
        // all the same.
        try {
            TfrmLoader::ShowWindow(*list);
        } catch (const SilentAbort&) {
            // The refused listing was told; the session is what this case checks.
        }
        EXPECT_EQ(boxes.texts(), c.told);
        // Failing on the last database is the telling case: no later read could move the session
        // on, so it must be brought back on the error path as well.
        EXPECT_EQ(backEnd->currentDatabase(), home);
        // Closes the windows of this case, so that the next one starts without them. The window
        // list is a copy, which allows closing while going through it.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            sub->close();
        processPendingEvents();
    }
}

TEST_F(LoaderWindow, NoCaptionCarriesAStrayHalfWidthMark)
{
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect());
    EXPECT_EQ(w->lblPass->text(), u"(パスワード)"_s);
    QStringList captions;
    for (const QLabel* label : w->findChildren<QLabel*>())
        captions << label->text();
    for (const QAbstractButton* button : w->findChildren<QAbstractButton*>())
        captions << button->text();
    // A half-width mark is accepted straight after a half-width kana and reported after any other
    // character, for example after a full-width one.
    for (const QString& caption : std::as_const(captions)) {
        SCOPED_TRACE(caption.toStdString());
        // The half-width sound marks belong after half-width kana only.
        EXPECT_FALSE(caption.contains(QRegularExpression(u"[^\\x{FF66}-\\x{FF9D}][\\x{FF9E}\\x{FF9F}]"_s)));
    }
}

TEST_F(LoaderWindow, AnAzureConnectionIsRefusedAndNeverInTheBox)
{
    // A local pointer hides the fixture's member, so the Azure connection does not touch it.
    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* azure = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"x.database.windows.net"_s,
        std::make_unique<ScriptedConnection>(withValue(fixture(), EditionSql(), u"SQL Azure"_s), backEnd));
    ASSERT_TRUE(azure && azure->IsAzure());
    // With an ordinary connection open beside the Azure one, the single entry checked in the box
    // below shows that the Azure one was left out.
    TfrmObject* list = connect();
    {
        AnsweringBoxes boxes;
        // The refusal is told to the user first; SilentAbort then ends the opening without a
        // second message.
        EXPECT_THROW(TfrmLoader::ShowWindow(*azure), SilentAbort);
        EXPECT_EQ(boxes.texts, QStringList{u"Azure SQL Database の接続ではBCPを使用できません。"_s});
    }
    TfrmLoader* w = TfrmLoader::ShowWindow(*list);
    ASSERT_EQ(w->cmbDBName->count(), 1);
    EXPECT_EQ(w->cmbDBName->itemText(0), u"sa @ srv.Sales"_s);
}

TEST_F(LoaderWindow, Screenshots)
{
    LoadOption.UserID = u"loader"_s;
    TfrmLoader* w = TfrmLoader::ShowWindow(*connect(), {BulkLoadItemOf(u"Sales"_s, u"dbo"_s, u"Orders"_s)});
    // A fixed size keeps the pictures of different runs comparable.
    w->resize(720, 560);
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    // Lets pending layout and paint work finish before the window is drawn into the picture. The
    // test itself only checks that the files could be saved.
    processPendingEvents();
    EXPECT_TRUE(w->grab().save(dir + u"floader-load.png"_s));
    w->pagLoader->setCurrentWidget(w->tabUnload);
    processPendingEvents();
    EXPECT_TRUE(w->grab().save(dir + u"floader-unload.png"_s));
}

} // namespace floader_test
