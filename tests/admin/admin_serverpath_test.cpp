// The server-path dialog: a path on the server is taken as typed.
#include "admin/fserverpath.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace admin_serverpath_test {

using namespace Qt::StringLiterals;

// Execute does not return until the dialog has been closed, so the code that answers it has to be
// registered first. The handler also sees the dialog in its opening state, which is why the title
// and the starting path are checked in there.
TEST(ServerPathDialog, ReturnsATypedServerPathThatDoesNotExistHere)
{
    whenModal<ServerPathDialog>([](ServerPathDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"バックアップ先"_s);
        EXPECT_EQ(d.txtPath->text(), u"C:\\backup\\"_s);
        d.txtPath->setText(u"D:\\x"_s);
        d.btnOK->click();
    });
    QString path = u"C:\\backup\\"_s;
    ASSERT_TRUE(ServerPathDialog::Execute(nullptr, u"バックアップ先"_s, ServerPathDialog::Kind::Folder, path));
    EXPECT_EQ(path, u"D:\\x"_s);
}

TEST(ServerPathDialog, CancelLeavesThePath)
{
    whenModal<ServerPathDialog>([](ServerPathDialog& d) {
        d.txtPath->setText(u"D:\\other"_s);
        d.btnCancel->click();
    });
    QString path = u"D:\\x"_s;
    // The dialog holds D:\other when Cancel is pressed while path holds D:\x, so writing the text
    // back regardless of the button would show in the comparison below.
    EXPECT_FALSE(ServerPathDialog::Execute(nullptr, u"復元元"_s, ServerPathDialog::Kind::Open, path));
    EXPECT_EQ(path, u"D:\\x"_s);
}

TEST(ServerPathDialog, BrowsingOffersThisMachinesFilesWithTheFilter)
{
    const QString here = QDir::tempPath();
    whenModal<ServerPathDialog>([&](ServerPathDialog& d) {
        // This handler is registered inside the outer one because the file dialog only appears
        // during the click on btnBrowse.
        whenModal<QFileDialog>([&](QFileDialog& files) {
            EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(files.nameFilters(), (QStringList{u"バックアップファイル (*.bak)"_s, u"すべてのファイル (*.*)"_s}));
            files.selectFile(here + u"/db.bak"_s);
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(&files, "accept");
        });
        d.btnBrowse->click();
        EXPECT_EQ(d.txtPath->text(), here + u"/db.bak"_s);
        d.btnOK->click();
    });
    QString path;
    ASSERT_TRUE(ServerPathDialog::Execute(nullptr, u"保存先"_s, ServerPathDialog::Kind::Save, path,
                                          u"バックアップファイル (*.bak);;すべてのファイル (*.*)"_s));
    EXPECT_EQ(path, here + u"/db.bak"_s);
}

} // namespace admin_serverpath_test
