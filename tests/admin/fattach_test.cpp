// The attach window: its statement and file kinds, and the window as a user opens and runs
// it over a scripted connection.
#include "admin/fattach.h"
#include "admin/fattach_build.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "objects/schema/schemawindow_test.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace fattach_test {

using namespace Qt::StringLiterals;

namespace {

// The macro has to expand to a string literal, because the preprocessor output joins it to the
// suffix at compile time.
const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// Runs the attach window over a scripted connection and puts the global AttachOption back
// afterwards, since the tests overwrite its Path and a successful attach does too.
class AttachWindow : public WindowTest {
protected:
    void TearDown() override
    {
        AttachOption = m_attach;
        WindowTest::TearDown();
    }
    // Has to run before callsOf, which reads the calls through script. The script pointer is null
    // until the connection made here has filled it in.
    TfrmObject* connect()
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(
                                      logonFixtureWith({kFixtures + u"attach-v13.json"_s}), script));
    }
    // Counts the calls whose id equals the argument or whose SQL contains it. A call that matches
    // both ways still counts once, so ids such as attach.checkPrimaryFile2 and fragments such as
    // sysdatabases can both be passed.
    int callsOf(const QString& idOrPart) const
    {
        int n = 0;
        for (const ScriptedCall& call : script->calls())
            n += call.queryId == idOrPart || call.sql.contains(idOrPart) ? 1 : 0;
        return n;
    }
    int windowCount() const
    {
        int n = 0;
        // The sub-windows also include those of other kinds, such as the connection's own; the
        // cast yields null for them and they add nothing.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmAttach*>(sub->widget()) ? 1 : 0;
        return n;
    }
    ScriptedBackEnd* script = nullptr;

private:
    // Copied while the fixture is constructed, before the test body runs, so it holds the values
    // from before any change.
    TAttachOption m_attach = AttachOption;
};

} // namespace

TEST(AttachStatement, EveryFileQuotedWithN)
{
    struct Case {
        const char* why;
        QString name;
        QStringList files;
        QString expected;
    };
    const Case cases[] = {
        {"a quote doubled", u"O'Neil"_s, {u"D:\\d\\a.mdf"_s, u"D:\\d\\a_log.ldf"_s},
         u"sp_attach_db N'O''Neil',N'D:\\d\\a.mdf',N'D:\\d\\a_log.ldf'"_s},
        {"an empty row passes N''", u"Sales"_s, {u"D:\\d\\a.mdf"_s, QString()}, u"sp_attach_db N'Sales',N'D:\\d\\a.mdf',N''"_s},
        {"Japanese paths keep N", u"売上"_s, {u"D:\\データ\\売上.mdf"_s, u"D:\\データ\\売上_log.ldf"_s},
         u"sp_attach_db N'売上',N'D:\\データ\\売上.mdf',N'D:\\データ\\売上_log.ldf'"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(attachStatement(c.name, c.files), c.expected);
    }
}

// The extension is compared without regard to case, so a.NDF is DATA. It is looked for in the file
// name only: in D:\d.x\noext the dot belongs to the folder and the kind stays empty.
TEST(AttachStatement, KindByExtensionAndFolder)
{
    struct Case {
        QString path;
        QString kind;
    };
    const Case cases[] = {
        {u"D:\\d\\a.mdf"_s, u"DATA"_s},  {u"D:\\d\\a.NDF"_s, u"DATA"_s}, {u"/var/opt/mssql/a_log.ldf"_s, u"LOG"_s},
        {u"D:\\d\\a.dat"_s, QString()},   {u"D:\\d.x\\noext"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(attachFileKind(c.path), c.kind);
    }
    // The folder keeps its trailing separator, and both the backslash and the slash count as one.
    EXPECT_EQ(attachFolderOf(u"D:\\d\\a.mdf"_s), u"D:\\d\\"_s);
    EXPECT_EQ(attachFolderOf(u"/var/opt/mssql/a.mdf"_s), u"/var/opt/mssql/"_s);
}

TEST_F(AttachWindow, ThePrimaryFileGivesTheNameAndEveryFileAsTheServerSeesIt)
{
    TfrmObject* owner = connect();
    TfrmAttach* w = TfrmAttach::ShowWindow(*owner);
    EXPECT_EQ(w->windowTitle(), u"アタッチ - sa @ srv.Sales"_s);
    EXPECT_EQ(w->TaskCaption(), u"sa @ srv"_s);
    EXPECT_FALSE(w->actExec->isEnabled()) << "no primary file yet";

    whenModal<ServerPathDialog>([](ServerPathDialog& d) {
        d.txtPath->setText(u"D:\\d\\a.mdf"_s);
        d.btnOK->click();
    });
    w->btnMDFFileClick();
    EXPECT_EQ(w->txtMdfFile->text(), u"D:\\d\\a.mdf"_s);
    EXPECT_TRUE(w->actExec->isEnabled());
    EXPECT_EQ(w->txtdatabase->text(), u"Sales"_s);
    // Row 0 is the heading, so three files make four rows: the primary file in row 1, the log in
    // row 2 and the secondary data file in row 3.
    ASSERT_EQ(w->grdFile->RowCount(), 4);
    EXPECT_EQ(w->Files(), (QStringList{u"D:\\d\\a.mdf"_s, u"E:\\logs\\a_log.LDF"_s, u"D:\\d\\a_2.ndf"_s}));
    EXPECT_EQ(w->grdFile->Cells(1, 2), u"LOG"_s);
    EXPECT_EQ(w->grdFile->Cells(1, 3), u"DATA"_s);
    w->subWindow()->resize(760, 260);
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    w->grab().save(dir + u"fattach.png"_s);

    // With a name already present, the second read asks only for the file list: the file query
    // goes from one call to two while the name query stays at one.
    w->txtdatabase->setText(u"Typed"_s);
    w->ReadPrimaryFile(u"D:\\d\\a.mdf"_s);
    EXPECT_EQ(w->txtdatabase->text(), u"Typed"_s);
    EXPECT_EQ(callsOf(u"attach.checkPrimaryFile2"_s), 1) << "a typed name is kept and not asked for";
    EXPECT_EQ(callsOf(u"attach.checkPrimaryFile3"_s), 2);

    // Emptied so that the next read has no typed name to keep. RunWindowAction turns the failure
    // of the read into the message box that the recorder catches.
    w->txtdatabase->clear();
    MsgBoxRecorder boxes;
    RunWindowAction([w] { w->ReadPrimaryFile(u"D:\\d\\bad.txt"_s); });
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(u"not a valid database file header"_s));
    EXPECT_EQ(w->txtMdfFile->text(), u"D:\\d\\bad.txt"_s) << "the path stays";
}

TEST_F(AttachWindow, ExecuteRefusesWhatItCannotAttachThenAttaches)
{
    TfrmObject* owner = connect();
    TfrmAttach* w = TfrmAttach::ShowWindow(*owner);
    // Setting the text directly skips ReadPrimaryFile, so the file rows stay unfilled although the
    // action can be triggered. The first trigger then stops at the missing name and the second,
    // with a name, at the missing files.
    w->txtMdfFile->setText(u"D:\\d\\a.mdf"_s);
    {
        // The block ends this recorder before the next one is created further down.
        MsgBoxRecorder boxes;
        w->actExec->trigger();
        w->txtdatabase->setText(u"Sales"_s);
        w->actExec->trigger();
        EXPECT_EQ(boxes.texts(), (QStringList{u"データベース名を入力して下さい。"_s, u"ファイルを入力して下さい。"_s}));
    }
    EXPECT_EQ(callsOf(u"sp_attach_db"_s), 0);

    w->ReadPrimaryFile(u"D:\\d\\a.mdf"_s);
    // Row 2 is the log file. The statement has to take its path from the edited cell and not from
    // what the server reported.
    w->grdFile->setCells(0, 2, u"F:\\moved\\a_log.ldf"_s);
    // Emptied first, so that the folder found after the attach can only have been stored by this
    // run.
    AttachOption.Path.clear();
    // The logon has already queried sysdatabases, so the rebuild is measured as an increase over
    // this count.
    const int trees = callsOf(u"sysdatabases"_s);
    MsgBoxRecorder boxes;
    w->actExec->trigger();
    EXPECT_EQ(callsOf(u"sp_attach_db N'Sales',N'D:\\d\\a.mdf',N'F:\\moved\\a_log.ldf',N'D:\\d\\a_2.ndf'"_s), 1);
    EXPECT_EQ(boxes.texts(), QStringList{u"アタッチを実行しました。"_s});
    EXPECT_GT(callsOf(u"sysdatabases"_s), trees) << "the object tree is rebuilt";
    EXPECT_EQ(AttachOption.Path, u"D:\\d\\"_s);
}

TEST_F(AttachWindow, AFailingAttachTellsTheServerAndChangesNothing)
{
    Option.AutoTran = true;
    TfrmObject* owner = connect();
    TfrmAttach* w = TfrmAttach::ShowWindow(*owner);
    w->ReadPrimaryFile(u"D:\\d\\a.mdf"_s);
    // The scripted server refuses the attach under this name. The files are the same as in the
    // successful run.
    w->txtdatabase->setText(u"Gone"_s);
    // Differs from the folder of the attached file, D:\d\, so storing the folder despite the
    // failure would be noticed.
    AttachOption.Path = u"C:\\before\\"_s;
    const int trees = callsOf(u"sysdatabases"_s);
    MsgBoxRecorder boxes;
    w->actExec->trigger();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(u"Unable to open the physical file"_s));
    EXPECT_EQ(callsOf(u"sysdatabases"_s), trees);
    EXPECT_EQ(AttachOption.Path, u"C:\\before\\"_s);
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "AutoTran starts the next transaction";
}

TEST_F(AttachWindow, OneWindowPerConnectionThatClosesWithIt)
{
    TfrmObject* owner = connect();
    // The window is deleted along with its connection; a QPointer turns null then, where a plain
    // pointer would dangle and could not be tested.
    QPointer<TfrmAttach> w = TfrmAttach::ShowWindow(*owner);
    EXPECT_THROW(TfrmAttach::ShowWindow(*owner), SilentAbort);
    EXPECT_EQ(windowCount(), 1);
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    // Closing a window only queues its deletion, and processEvents alone need not carry out
    // deferred deletes, so they are sent explicitly. Further rounds pick up deletions that an
    // earlier round queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w) << "its connection went";
}

} // namespace fattach_test
