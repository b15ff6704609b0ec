// The import window of older generations' profiles, opened from the logon dialog.
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fconnection.h"
#include "shell/flogon.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace fconnection_test {

using namespace Qt::StringLiterals;

namespace {

// Supplies older profiles in the registry and a scripted user for the import window. The tests run
// modal windows, so the user's actions are registered before the call that opens them.
class ImportWindow : public WindowTest {
protected:
    static void writeOld(const QString& group, const QString& key, const QString& user, const QString& server)
    {
        Registry->OpenKey(u"\\Software\\Tolvaris\\"_s + group + u"\\DATABASE\\"_s + key, true);
        Registry->WriteString(u"UserID"_s, user);
        Registry->WriteString(u"Server"_s, server);
        Registry->WriteString(u"Comment"_s, u"old comment"_s);
        Registry->CloseKey();
    }
    // Selects every row with Ctrl+A, imports, and acknowledges the closing message.
    static void importAll(QString& message)
    {
        // This only registers the handler and returns; message is filled later, while the caller's
        // modal window runs, so the referenced string must still be alive then.
        whenModal<TfrmConnection>([&message](TfrmConnection& w) {
            auto* list = namedChild<QTreeWidget>(w, u"lstUserID"_s);
            QAction* import = namedChild<QAction>(w, u"actImport"_s);
            EXPECT_FALSE(import->isEnabled()) << "nothing selected yet";
            list->setFocus();
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(list->selectedItems().size(), list->topLevelItemCount());
            EXPECT_TRUE(import->isEnabled());
            // The closing message is modal inside trigger(), so its handler has to be in place
            // first or the import would wait there for an answer.
            whenModal<TqvMsgDialog>([&message](TqvMsgDialog& box) {
                message = box.message();
                box.button(IDOK)->click();
            });
            import->trigger();
        });
    }
};

} // namespace

TEST_F(ImportWindow, NothingToImportIsToldAndNoWindowOpens)
{
    QString message;
    // ShowWindow shows this message itself and returns false, so the handler is registered before
    // the call.
    whenModal<TqvMsgDialog>([&message](TqvMsgDialog& box) {
        message = box.message();
        box.button(IDOK)->click();
    });
    EXPECT_FALSE(TfrmConnection::ShowWindow(main.get(), {}));
    EXPECT_EQ(message, u"取込可能な接続情報が見つかりません。"_s);
}

TEST_F(ImportWindow, ListsOlderProfilesAndKeepsItsSize)
{
    // Both profiles are written with a comment, but the one from the QVL group is listed without
    // it while QVL3R keeps its own. The checks on column 4 below depend on that difference.
    writeOld(u"QVL"_s, u"DB000"_s, u"u1"_s, u"s1"_s);
    writeOld(u"QVL3R"_s, u"DB000"_s, u"u3"_s, u"s3"_s);
    TfrmConnection w(main.get(), ScanOldProfiles());
    EXPECT_EQ(w.windowTitle(), u"接続先リスト取込"_s);
    EXPECT_EQ(namedChild<QLabel>(w, u"lblMessage"_s)->text(), u"異なるバージョンのQuarvelに登録された接続先リストを取り込みます"_s);
    auto* list = namedChild<QTreeWidget>(w, u"lstUserID"_s);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(4), u"コメント"_s);
    EXPECT_EQ(list->topLevelItem(0)->text(0), u"QVL"_s);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QString());
    EXPECT_EQ(list->topLevelItem(1)->text(4), u"old comment"_s);
    EXPECT_EQ(list->columnWidth(1), 120);
    EXPECT_TRUE(list->header()->stretchLastSection());
    // The new width is looked up in the registry after reject(), so leaving the window without
    // importing must store its layout as well.
    w.resize(700, 300);
    w.reject();
    Registry->OpenKey(RegistryPath(u"GUI\\CONNECTION"_s), false);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 700);
    EXPECT_EQ(Registry->GetInteger(u"Col0"_s, 0), 90);
    Registry->CloseKey();
}

TEST_F(ImportWindow, LogonDialogImportsAndReloadsItsList)
{
    // Of the two old profiles, sa @ srv matches the one already registered below. u1 @ s1 is new,
    // but its old key DB000 is taken here, so it arrives as DB001.
    writeOld(u"QVL2"_s, u"DB000"_s, u"u1"_s, u"s1"_s);
    writeOld(u"QVL2"_s, u"DB001"_s, u"sa"_s, u"srv"_s);
    Registry->OpenKey(RegistryPath(u"DATABASE\\DB000"_s), true);
    Registry->WriteString(u"UserID"_s, u"sa"_s);
    Registry->WriteString(u"Server"_s, u"srv"_s);
    Registry->CloseKey();

    TfrmLogon dlg(main.get());
    dlg.Prepare(QString(), QString(), QString(), QString(), QString());
    ASSERT_EQ(dlg.profiles().size(), 1);
    QString message;
    // Nothing is imported yet at this point; the handlers act while actConnectionExecute() has the
    // window open.
    importAll(message);
    dlg.actConnectionExecute();
    EXPECT_EQ(message, u"接続情報を取り込みました。"_s);
    ASSERT_EQ(dlg.profiles().size(), 2) << "the listed sa @ srv is not imported twice";
    EXPECT_EQ(dlg.profiles()[1].Key, u"DB001"_s);
    EXPECT_EQ(dlg.profiles()[1].UserID, u"u1"_s);
    // The visible list is checked besides profiles(), since the dialog has to reload both after
    // the import.
    EXPECT_EQ(namedChild<QTreeWidget>(dlg, u"lstUserID"_s)->topLevelItemCount(), 2);
}

} // namespace fconnection_test
