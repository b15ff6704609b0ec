// The trace folder: the delimiters a typed folder gets, the dialog that stores both folders,
// and the listing of the files the readers pass to the server.
#include "agent/ftracefolder.h"

#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace ftracefolder_test {

using namespace Qt::StringLiterals;

namespace {

// Gives each test its own options unit, backed by a settings file inside the temporary home. A
// test can call startUnit again to play a program restart, because the file outlives the unit.
class TraceFolder : public TempHomeTest {
protected:
    void SetUp() override { startUnit(); }
    void TearDown() override { unit.reset(); }

    void startUnit()
    {
        // The old unit goes before the new one is built. Assigning over it would construct the
        // second while the first was still alive, as the right side is evaluated first.
        unit.reset();
        QvSubStartup s;
        s.store = SettingsStore::openFile(home.configDir() + u"/trace-settings.json"_s);
        unit = std::make_unique<QvSubScope>(s);
        LoadOptions();
    }
    // The assertions return from this helper only, so a failure here marks the test as failed but
    // the caller runs on. The time is set through the open handle, after the flush, so that it is
    // the last change to the file.
    static void touch(const QString& path, const QDateTime& modified)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        ASSERT_TRUE(f.flush()) << "a later write would move the time again";
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    std::unique_ptr<QvSubScope> unit;
};

} // namespace

TEST(TraceFolderText, DelimiterByTheKindOfPath)
{
    struct Case {
        const char* why;
        QString typed;
        QString server;
    };
    // The start of the path decides, not the slashes inside it: D:/trc has a drive letter and gets
    // a backslash, while /var/opt/mssql/trc begins with a slash and gets a slash.
    const Case cases[] = {
        {"drive root stays", u"C:\\"_s, u"C:\\"_s},
        {"drive folder", u"D:\\trc"_s, u"D:\\trc\\"_s},
        {"drive letter with a slash", u"D:/trc"_s, u"D:/trc\\"_s},
        {"share", u"\\\\srv\\trc"_s, u"\\\\srv\\trc\\"_s},
        {"delimiter already there", u"D:\\trc\\"_s, u"D:\\trc\\"_s},
        {"Linux server", u"/var/opt/mssql/trc"_s, u"/var/opt/mssql/trc/"_s},
        {"Linux with its slash", u"/srv/trc/"_s, u"/srv/trc/"_s},
        {"empty means no folder", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(traceServerFolderText(c.typed), c.server);
    }
    EXPECT_EQ(traceLocalFolderText(u"/mnt/trc"_s), u"/mnt/trc/"_s);
    EXPECT_EQ(traceLocalFolderText(u"/mnt/trc/"_s), u"/mnt/trc/"_s);
    EXPECT_EQ(traceLocalFolderText(QString()), QString()) << "empty: the same path as the server's";
}

TEST_F(TraceFolder, DialogStoresBothFoldersAndTheyOutliveTheProgram)
{
    {
        TfrmTraceFolder dialog(nullptr);
        dialog.txtServerFolder->setText(u"D:\\trc"_s);
        // The blanks must go before the delimiter is added, otherwise the stored folder would end
        // in a blank and a slash.
        dialog.txtLocalFolder->setText(u" /mnt/trc "_s);
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(TrcOption.Path, QStringList{u"D:\\trc\\"_s});
    EXPECT_EQ(TraceServerFolder(), u"D:\\trc\\"_s);
    EXPECT_EQ(TraceLocalFolder(), u"/mnt/trc/"_s);
    // Saving has to come before the restart, since startUnit drops the values in memory and loads
    // them again from the file.
    SaveOptions();
    startUnit();
    EXPECT_EQ(TrcOption.Path, QStringList{u"D:\\trc\\"_s});
    EXPECT_EQ(TrcOption.LocalPath, u"/mnt/trc/"_s);
    // Path is a list and its single entry is stored with a closing CR LF, while LocalPath is a
    // plain string without one.
    EXPECT_EQ(Registry->store().value(RegistryPath() + u"\\TRACE"_s, u"Path"_s), SettingsValue(u"D:\\trc\\\r\n"_s));
    EXPECT_EQ(Registry->store().value(RegistryPath() + u"\\TRACE"_s, u"LocalPath"_s), SettingsValue(u"/mnt/trc/"_s));

    {
        TfrmTraceFolder dialog(nullptr);
        EXPECT_EQ(dialog.txtServerFolder->text(), u"D:\\trc\\"_s);
        EXPECT_EQ(dialog.txtLocalFolder->text(), u"/mnt/trc/"_s);
        dialog.txtServerFolder->setText(u"/var/trc"_s);
        dialog.txtLocalFolder->clear();
        dialog.btnCancel->click();
    }
    EXPECT_EQ(TraceServerFolder(), u"D:\\trc\\"_s) << "Cancel changes nothing";

    // This time the handler is called directly. LocalPath itself stays empty, and TraceLocalFolder
    // falls back to the server's folder when it is read.
    TfrmTraceFolder dialog(nullptr);
    dialog.txtServerFolder->setText(u"/var/trc"_s);
    dialog.txtLocalFolder->clear();
    dialog.btnOkClick();
    EXPECT_EQ(TraceLocalFolder(), u"/var/trc/"_s) << "an empty local folder is the server's";
    EXPECT_TRUE(TrcOption.LocalPath.isEmpty());
}

TEST_F(TraceFolder, AnEmptyServerFolderIsRefusedWithAWord)
{
    // Known values go in first, so a refused OK that still stored something would show in either
    // folder.
    SetTraceFolder(u"D:\\trc\\"_s, QString());
    TfrmTraceFolder dialog(nullptr);
    dialog.txtServerFolder->setText(u"  "_s);
    dialog.txtLocalFolder->setText(u"/mnt/trc"_s);
    // The recorder has to exist before the click, because the click raises the box.
    MsgBoxRecorder boxes;
    dialog.btnOk->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"サーバーから見たフォルダを指定してください。"_s});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TraceServerFolder(), u"D:\\trc\\"_s) << "nothing stored";
    EXPECT_TRUE(TrcOption.LocalPath.isEmpty());
}

TEST_F(TraceFolder, ListsTraceFilesFromTheThresholdOn)
{
    const QString folder = home.path() + u"/trc/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime threshold(QDate(2024, 5, 1), QTime(0, 0));
    touch(folder + u"trace20240501.trc"_s, threshold);
    touch(folder + u"trace20240430.trc"_s, threshold.addSecs(-1));
    touch(folder + u"trace20240502_1.trc"_s, threshold.addDays(1));
    touch(folder + u"notes.txt"_s, threshold.addDays(1));
    // The directory is created now, well past the threshold, so only its being a directory can
    // keep it off the list.
    ASSERT_TRUE(QDir().mkpath(folder + u"dir.trc"_s));

    // The two folders differ on purpose: the files are found only if the listing goes through the
    // local one.
    SetTraceFolder(u"E:\\trc\\"_s, folder);
    QStringList names;
    for (const TraceFile& f : ListTraceFiles(threshold)) {
        names << f.name;
        EXPECT_GE(f.modified, threshold);
    }
    // Sorted because the order of the listing is not part of what is checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"trace20240501.trc"_s, u"trace20240502_1.trc"_s}));

    SetTraceFolder(folder, QString());
    EXPECT_EQ(ListTraceFiles(threshold).size(), 2) << "the server's folder, reached under the same path";
    SetTraceFolder(QString(), QString());
    EXPECT_TRUE(ListTraceFiles(QDateTime()).isEmpty()) << "no folder lists nothing, not the working folder";
}

TEST_F(TraceFolder, MessageBoxesAskAndTell)
{
    MsgBoxRecorder boxes;
    MsgBoxTraceDialogs dialogs;
    bool ticked = false;
    EXPECT_FALSE(dialogs.confirm(u"トレースを開始します。"_s, u"ロック情報を含める"_s, ticked)) << "Esc is No";
    dialogs.tell(u"トレースの停止に失敗しました。"_s, TraceDialogs::Icon::Warning);
    dialogs.tell(u"トレース開始に失敗しました。"_s, TraceDialogs::Icon::Error);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.boxes()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.boxes()[2].icon, QMessageBox::Critical);
}

TEST_F(TraceFolder, Screenshot)
{
    SetTraceFolder(u"\\\\dbserver\\trace\\"_s, u"/mnt/dbserver/trace/"_s);
    TfrmTraceFolder dialog(nullptr);
    dialog.show();
    // Lets the pending show and layout events run before the dialog is grabbed.
    QCoreApplication::processEvents();
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"trace-folder.png"_s);
    const QImage shot = dialog.grab().toImage();
    ASSERT_TRUE(shot.save(png));
    // Reading the file back proves it is a valid image. Only the size is compared, so fonts and
    // styles may differ between machines.
    EXPECT_EQ(QImage(png).size(), shot.size());
}

} // namespace ftracefolder_test
