// The DDL preview: its texts as pure rules, and the dialog as a user drives it.
#include "controls/qvmemo.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fddlpreview.h"
#include "fobject_fakes_test.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace fddlpreview_test {

using namespace Qt::StringLiterals;

namespace {

// Windowed cases start with the preview switched on. With ShowDDL off, ShowWindow returns before
// any dialog opens, and a handler waiting for the dialog would find nothing to drive.
class DdlPreviewTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base runs first so that the two options set below are the ones in force when the
        // test body starts.
        WindowTest::SetUp();
        Option.ShowDDL = true;
        Option.UseLowerName = false;   // plain names stay unbracketed
    }
};

// The "use" line brackets every name while UseLowerName is on; these cases want plain words.
class DdlPreviewRules : public ::testing::Test {
protected:
    void SetUp() override { Option.UseLowerName = false; }
    void TearDown() override { Option = m_option; }

private:
    // Copied while the fixture is constructed, which is before SetUp changes UseLowerName, so
    // TearDown puts back the options as they were before the test.
    TqvOption m_option = Option;
};

// One row of the table below: schema and name go in, caption and fileName are the expected
// results, and why labels the row when it fails.
struct NameCase {
    const char* why;
    QString schema, name, caption, fileName;
};

// Builds the expected bytes by hand, so the check does not lean on the encoder being tested. テ is
// U+30C6 and gives 30 C6 in big-endian order, C6 30 in little-endian. No byte order mark is added;
// the caller puts it in front.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        // The explicit length of 1 matters: the high byte of an ASCII letter is zero and would
        // otherwise be taken as the end of a string.
        bytes += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return bytes;
}

// The state in which the save dialog came up. file holds only the name part of the preselected
// path.
struct SaveDialogSeen {
    QString title, suffix, file;
    QStringList filters;
    bool confirmsOverwrite = false;
};

// Saves through the save dialog as a user would, answering the message that follows.
QString saveAs(TfrmDDLPreview& dialog, const QString& path, SaveDialogSeen* seen = nullptr)
{
    QString message;
    // Armed before the click at the end, because that click returns only after the file dialog and
    // the message have both been closed.
    whenModal<QFileDialog>([&, path](QFileDialog& files) {
        // Read before selectFile below, which replaces the suggested name with the test's own
        // path.
        if (seen) {
            *seen = {files.windowTitle(), files.defaultSuffix(), QFileInfo(files.selectedFiles().value(0)).fileName(),
                     files.nameFilters(), !files.testOption(QFileDialog::DontConfirmOverwrite)};
        }
        files.selectFile(path);
        static_cast<QDialog&>(files).accept();   // QFileDialog makes its override protected
        // The message comes up once the file dialog has closed, so its handler is armed from
        // inside this one.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            message = box.message();
            box.accept();
        });
    });
    dialog.btnSave()->click();
    return message;
}

} // namespace

TEST_F(DdlPreviewRules, CaptionAndFileName)
{
    // The defragmentation name is a special case: its caption leaves the schema out and ends
    // differently, and its file is called script.sql, still with the schema in front if there is
    // one. Characters a file name cannot hold are dropped from the file name only, so a/b:c stays
    // whole in the caption but is saved as dbo.abc.sql.
    const NameCase cases[] = {
        {"schema and name", u"dbo"_s, u"Orders"_s, u"dbo.Orders のコンパイル"_s, u"dbo.Orders.sql"_s},
        {"no schema", QString(), u"Orders"_s, u"Orders のコンパイル"_s, u"Orders.sql"_s},
        {"index defragmentation", QString(), u"インデックスの断片化解消"_s, u"インデックスの断片化解消を実行"_s,
         u"script.sql"_s},
        {"index defragmentation with a schema", u"dbo"_s, u"インデックスの断片化解消"_s,
         u"インデックスの断片化解消を実行"_s, u"dbo.script.sql"_s},
        {"a name no file may carry", u"dbo"_s, u"a/b:c"_s, u"dbo.a/b:c のコンパイル"_s, u"dbo.abc.sql"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TfrmDDLPreview::CaptionFor(c.schema, c.name), c.caption);
        EXPECT_EQ(TfrmDDLPreview::FileNameFor(c.schema, c.name), c.fileName);
    }
}

TEST_F(DdlPreviewRules, UseLineOnTopShownOnce)
{
    const QStringList body{u"create table t (a int)"_s};
    EXPECT_EQ(TfrmDDLPreview::PreviewLines(body, QString()), body) << "no database: the script as given";
    EXPECT_EQ(TfrmDDLPreview::PreviewLines(body, u"Sales"_s),
              (QStringList{u"use Sales"_s, u"go"_s, u"create table t (a int)"_s}));
    // A name with a space or a bracket is bracketed even with UseLowerName off, and its closing
    // bracket is doubled: a]b c becomes [a]]b c].
    EXPECT_EQ(TfrmDDLPreview::PreviewLines(body, u"a]b c"_s),
              (QStringList{u"use [a]]b c]"_s, u"go"_s, u"create table t (a int)"_s}));
    const QStringList ownUse{u"use Sales"_s, u"go"_s, QString(), u"create table t (a int)"_s};
    EXPECT_EQ(TfrmDDLPreview::PreviewLines(ownUse, u"Sales"_s), ownUse) << "the script's own use stands";
    // The script writes [Sales] while the caller passes Sales. The brackets must not make the line
    // count as missing, or a second use would land on top.
    const QStringList bracketed{u"use [Sales]"_s, u"go"_s, u"create table t (a int)"_s};
    EXPECT_EQ(TfrmDDLPreview::PreviewLines(bracketed, u"Sales"_s), bracketed) << "written otherwise, still shown once";
}

TEST_F(DdlPreviewTest, OffReturnsAtOnceWithTheScriptUnchanged)
{
    Option.ShowDDL = false;
    QStringList script{u"create table t (a int)"_s};
    // The timer can fire only if ShowWindow runs an event loop. Closing the window then turns a
    // wrongly shown preview into a failure instead of a hang. The lambda captures nothing, so it
    // may also run after the test's locals are gone.
    QTimer::singleShot(0, [] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a preview was shown";
            shown->close();
        }
    });
    // True tells the caller to go on. The database is passed too, yet no use line may be added to
    // the script on this path.
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(*main, script, u"Sales"_s, u"dbo"_s, u"t"_s));
    EXPECT_EQ(script, QStringList{u"create table t (a int)"_s});
}

TEST_F(DdlPreviewTest, StartRunsThePreviewedLinesAndCancelKeepsTheScript)
{
    // The script already opens with a use of the database passed below, so the preview shows it as
    // it stands and the shown lines can be compared with the original.
    const QStringList original{u"use Sales"_s, u"go"_s, QString(), u"alter table t add b int"_s};
    QStringList script = original;
    QString caption;
    QStringList shown;
    bool readOnly = false;
    whenModal<TfrmDDLPreview>([&](TfrmDDLPreview& dialog) {
        caption = dialog.windowTitle();
        shown = dialog.Lines();
        readOnly = dialog.txtLog()->isReadOnly();
        dialog.btnCancel()->click();
    });
    EXPECT_FALSE(TfrmDDLPreview::ShowWindow(*main, script, u"Sales"_s, u"dbo"_s, u"t"_s));
    EXPECT_EQ(script, original);
    EXPECT_EQ(caption, u"dbo.t のコンパイル"_s);
    EXPECT_EQ(shown, original) << "the script's own use stands as written";
    EXPECT_TRUE(readOnly);

    // The cancelled run left the script alone, so this second preview shows the same lines. The
    // size set here is what the stored settings must hold afterwards.
    whenModal<TfrmDDLPreview>([](TfrmDDLPreview& dialog) {
        dialog.resize(500, 300);
        dialog.btnOK()->click();
    });
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(*main, script, u"Sales"_s, u"dbo"_s, u"t"_s));
    EXPECT_EQ(script, shown);
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\SQLPREVIEW"_s)));
    // The default of 0 makes a missing value fail the comparison.
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 500);
    EXPECT_EQ(Registry->GetInteger(u"Height"_s, 0), 300);
    // The test sets no position, so only the presence of the two values is checked.
    EXPECT_TRUE(Registry->ValueExists(u"Left"_s) && Registry->ValueExists(u"Top"_s));
    Registry->CloseKey();
}

TEST_F(DdlPreviewTest, SavesTheShownTextInTheOptionsEncoding)
{
    // ASCII and katakana together give different bytes in each of the five encodings.
    const QString text = u"select 'テスト'"_s;
    const QByteArray tail = "'\r\n";
    struct EncodingCase {
        int code;
        QByteArray bytes;
    };
    // In order: Shift_JIS, UTF-7, UTF-8, UTF-16 little-endian and UTF-16 big-endian, the last
    // three with a byte order mark. The UTF-7 run needs no closing hyphen because the quote that
    // follows is not a base64 character.
    const EncodingCase cases[] = {
        {0, QByteArray("select '") + QByteArray::fromHex("836583588367") + tail},
        {1, QByteArray("select '+MMYwuTDI") + tail},
        {2, QByteArray::fromHex("EFBBBF") + (text + u"\r\n"_s).toUtf8()},
        {3, QByteArray::fromHex("FFFE") + utf16(text + u"\r\n"_s, false)},
        {4, QByteArray::fromHex("FEFF") + utf16(text + u"\r\n"_s, true)},
    };
    const QDir dir(home.path());
    QStringList script{text};
    SaveDialogSeen seen;
    whenModal<TfrmDDLPreview>([&](TfrmDDLPreview& dialog) {
        for (const EncodingCase& c : cases) {
            SCOPED_TRACE(c.code);
            // Changed while one dialog stays open, so the encoding has to be read at each save and
            // not once when the dialog opens.
            Option.Encoding = c.code;
            const QString path = dir.filePath(u"out%1.sql"_s.arg(c.code));
            EXPECT_EQ(saveAs(dialog, path, &seen), u"SQL文の保存が完了しました。"_s);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.bytes);
        }
        // The path has no extension, so the dialog's default suffix is appended in its own upper
        // case, which counts on a case-sensitive file system.
        saveAs(dialog, dir.filePath(u"plain"_s));
        EXPECT_TRUE(QFile::exists(dir.filePath(u"plain.SQL"_s))) << "the default extension";
        // A folder that is a file: no user, root included, can write below it.
        QFile blocker(dir.filePath(u"notafolder"_s));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString failure = saveAs(dialog, dir.filePath(u"notafolder/out.sql"_s));
        EXPECT_TRUE(failure.contains(u"notafolder/out.sql"_s)) << "the reason names the file: " << failure.toStdString();
        dialog.btnCancel()->click();
    });
    // The empty database keeps a use line off the top, which is why the expected bytes hold the
    // script text alone.
    EXPECT_FALSE(TfrmDDLPreview::ShowWindow(*main, script, QString(), u"dbo"_s, u"t"_s));
    EXPECT_EQ(seen.title, u"SQL文の保存"_s);
    EXPECT_EQ(seen.suffix, u"SQL"_s);
    EXPECT_EQ(seen.filters, (QStringList{u"SQLファイル(*.sql)"_s, u"すべてのファイル(*.*)"_s}));
    EXPECT_TRUE(seen.confirmsOverwrite) << "an existing file is asked about";
    // seen was last filled by the fifth save, so the suggestion still comes from the schema and
    // name and not from the file saved before.
    EXPECT_EQ(seen.file, u"dbo.t.sql"_s) << "the suggested name";
}

} // namespace fddlpreview_test
