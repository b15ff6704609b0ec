// The dialog that chooses the databases an object list window shows per server.
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fproject.h"
#include "shell/fproject_model.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QListWidget>
#include <QPushButton>

namespace fproject_test {

using namespace Qt::StringLiterals;

namespace {

// Shared helpers for the dialog tests. Each test arms whenModal before it calls ShowWindow,
// because that call returns only once the dialog has closed; the lambda drives the dialog from
// inside.
class ProjectDialog : public WindowTest {
protected:
    // User, database and fixture are the same on each call, so the server name is all that tells
    // two windows apart for the stored set.
    TfrmObject* open(const QString& server = u"srv"_s)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s),
                                                                      std::make_shared<SessionTrace>()));
    }
    // Tells three states apart: no key for the server, a key without the DataBase value, and the
    // stored text itself.
    static QString stored(const QString& server = u"srv"_s)
    {
        if (!Registry->OpenKeyReadOnly(RegistryPath(u"OBJECTTREE\\"_s + server)))
            return u"<no key>"_s;
        const QString text = Registry->ValueExists(u"DataBase"_s) ? Registry->ReadString(u"DataBase"_s) : u"<none>"_s;
        Registry->CloseKey();
        return text;
    }
    // Flattens each row to "name" or "name x", so one list comparison covers order, spelling and
    // check state.
    static QStringList checked(const TfrmProject& dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.chkUserList()->count(); ++i)
            out << dlg.chkUserList()->item(i)->text() + (dlg.chkUserList()->item(i)->checkState() == Qt::Checked ? u" x"_s : QString());
        return out;
    }
};

} // namespace

TEST(ProjectModel, StoredLinesReadBack)
{
    EXPECT_EQ(JoinDatabaseLines({u"a"_s, u"b c"_s}), u"a\r\nb c\r\n"_s);
    // A bare line feed and a doubled carriage return also end a name, and the final line end adds
    // no empty entry.
    EXPECT_EQ(SplitDatabaseLines(u"a\r\nb c\nd\r\r\n"_s), (QStringList{u"a"_s, u"b c"_s, u"d"_s}));
    // The marks run parallel to the first list: SALES marks Sales at index 1, and "gone" matches
    // nothing and adds no mark.
    EXPECT_EQ(ChosenMarks({u"Archive"_s, u"Sales"_s, u"tempdb"_s}, {u"SALES"_s, u"gone"_s}),
              (QList<bool>{false, true, false}));
}

TEST_F(ProjectDialog, ChecksTheStoredSetAndWritesTheCheckedNamesInListOrder)
{
    TfrmObject* w = open();
    // Written after the window exists, so the dialog has to read the set when it is shown. The
    // names are out of list order, one differs in case and one is not on the server.
    WriteChosenDatabases(u"srv"_s, {u"tempdb"_s, u"sales"_s, u"Dropped"_s});
    QStringList shown;
    whenModal<TfrmProject>([&shown](TfrmProject& dlg) {
        shown = checked(dlg);
        EXPECT_EQ(dlg.windowTitle(), u"表示データベース設定"_s);
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "a fixed dialog";
        // Row 0 is Archive, which joins the two rows already checked.
        dlg.chkUserList()->item(0)->setCheckState(Qt::Checked);
        dlg.btnOK()->click();
    });
    EXPECT_TRUE(TfrmProject::ShowWindow(w));
    EXPECT_EQ(shown, (QStringList{u"Archive"_s, u"master"_s, u"model"_s, u"msdb"_s, u"Sales x"_s, u"tempdb x"_s}))
        << "stored names are found without regard to case";
    EXPECT_EQ(stored(), u"Archive\r\nSales\r\ntempdb\r\n"_s) << "list order, the server's spelling, the stale name gone";
}

TEST_F(ProjectDialog, RefusesAnEmptySetAndCancelWritesNothing)
{
    TfrmObject* w = open();
    QString warning;
    bool stillOpen = false;
    whenModal<TfrmProject>([&](TfrmProject& dlg) {
        // Armed before the OK click, because the warning opens inside click() and has to be
        // answered there.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            warning = box.message();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            box.button(IDOK)->click();
        });
        dlg.btnOK()->click();
        // Must be read here, since after ShowWindow returns the dialog is closed in either case.
        stillOpen = dlg.isVisible();
        EXPECT_EQ(dlg.focusWidget(), dlg.chkUserList());
        // Gives Cancel a real change to discard; without it an unwanted write could go unnoticed.
        dlg.chkUserList()->item(1)->setCheckState(Qt::Checked);
        dlg.btnCancel()->click();
    });
    EXPECT_FALSE(TfrmProject::ShowWindow(w));
    EXPECT_EQ(warning, u"表示するデータベースを最低一つは選択して下さい。"_s);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(stored(), u"<no key>"_s) << "cancel neither writes the set nor creates the key";
}

TEST_F(ProjectDialog, TwoConnectionsToOneServerShareTheSet)
{
    TfrmObject* first = open();
    TfrmObject* second = open();
    TfrmObject* elsewhere = open(u"other"_s);
    whenModal<TfrmProject>([](TfrmProject& dlg) {
        // Row 3 is msdb in the order Archive, master, model, msdb.
        dlg.chkUserList()->item(3)->setCheckState(Qt::Checked);
        dlg.btnOK()->click();
    });
    ASSERT_TRUE(TfrmProject::ShowWindow(first));

    QStringList seen, seenElsewhere;
    whenModal<TfrmProject>([&seen](TfrmProject& dlg) {
        seen = checked(dlg);
        dlg.reject();
    });
    EXPECT_FALSE(TfrmProject::ShowWindow(second));
    // The second window was opened before the save and still shows the mark, so the set belongs to
    // the server and not to the window.
    EXPECT_TRUE(seen.contains(u"msdb x"_s));
    whenModal<TfrmProject>([&seenElsewhere](TfrmProject& dlg) {
        seenElsewhere = checked(dlg);
        dlg.reject();
    });
    EXPECT_FALSE(TfrmProject::ShowWindow(elsewhere));
    EXPECT_FALSE(seenElsewhere.join(u',').contains(u" x"_s)) << "another server keeps its own set";
}

} // namespace fproject_test
