// The support information: its text and its window.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain.h"
#include "shell/fsupport.h"
#include "support/menubutton.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

namespace fsupport_test {

using namespace Qt::StringLiterals;

namespace {
// Fixed facts that make the text predictable. No SSIS path is set, so its label is expected with
// nothing after it.
SupportFacts sampleFacts()
{
    SupportFacts f;
    f.programBitness = u"64ビット"_s;
    f.programPath = u"/opt/Quarvel/bin/Quarvel"_s;
    f.driverName = u"libtdsodbc.so"_s;
    f.managementStudio = u"/opt/tools/ssms"_s;
    f.profiler = u"/opt/tools/profiler"_s;
    // Each OS fact is a callable that runs when the text is built, and its position decides which
    // label it gets. Capturing the pointer by value is enough, because string literals outlive the
    // loop.
    for (const char16_t* v : {u"Debian GNU/Linux 12 (bookworm)", u"64ビット", u"6.1.0", u"0.0", u"Users", u"未実装",
                              u"15953 MB"})
        f.osFacts.push_back([v] { return QString::fromUtf16(v); });
    f.userGroup = u"Users"_s;
    f.path = u"/usr/local/bin:/usr/bin:/Opt/Mixed Case"_s;
    return f;
}
}

TEST(SupportText, LabelsAndValuesLineByLine)
{
    // The comparison is exact, including the full-width space that starts the edition and bitness
    // labels. The first PATH entry follows the label and later ones are indented to line up under
    // it.
    const QStringList expected{
        u"【Quarvel情報】"_s,
        u"  バージョン         : 3.1.1.0 (x64)"_s,
        u"　エディション       : 通常版"_s,
        u"　ビット数           : 64ビット"_s,
        u"  プログラムのパス   : /opt/Quarvel/bin/Quarvel"_s,
        u"  DriverName         : libtdsodbc.so"_s,
        u""_s,
        u"【Management Studio連携実行ファイルパス】"_s,
        u"  Management Studio  : /opt/tools/ssms"_s,
        u"  SSIS(DTS)          : "_s,
        u"  SQL Profiler       : /opt/tools/profiler"_s,
        u""_s,
        u"【OS情報】"_s,
        u"  OS名               : Debian GNU/Linux 12 (bookworm)"_s,
        u"  OSのビット数       : 64ビット"_s,
        u"  OSバージョン       : 6.1.0"_s,
        u"  OSサービスパック   : 0.0"_s,
        u"  OSユーザー権限     : Users"_s,
        u"  UAC                : 未実装"_s,
        u"  メモリ             : 15953 MB"_s,
        u""_s,
        u"  ユーザ権限         : Users"_s,
        u"  PATH環境変数       : /usr/local/bin"_s,
        u"                       /usr/bin"_s,
        u"                       /Opt/Mixed Case"_s,
    };
    EXPECT_EQ(SupportText(sampleFacts()), expected);
}

TEST(SupportText, MissingPiecesAndAFailingBlock)
{
    SupportFacts f = sampleFacts();
    // Without a driver name the line stays and says that there is no connection, so the lines
    // after it keep their positions.
    f.driverName.reset();
    f.path = u"a:b"_s;
    // Index 2 is the OS version, so the name and bitness before it are printed and the four facts
    // after it are not.
    f.osFacts[2] = []() -> QString { throw std::runtime_error("uname failed"); };
    const QStringList text = SupportText(f);
    EXPECT_EQ(text[5], u"  DriverName         : 未接続のため取得できません。"_s);
    // Index 13 is the first line after the OS heading. The blank line that normally precedes the
    // user group is lost together with the rest of the block.
    EXPECT_EQ(text.mid(13), (QStringList{u"  OS名               : Debian GNU/Linux 12 (bookworm)"_s,
                                         u"  OSのビット数       : 64ビット"_s, u"  ユーザ権限         : Users"_s,
                                         u"  PATH環境変数       : a"_s, u"                       b"_s}))
        << "the lines before the failure stay, the block ends, the text goes on";

    f.path.clear();
    EXPECT_EQ(SupportText(f).last(), u"  PATH環境変数       : "_s) << "an empty PATH is one line";
    // Splits into "a" and an empty entry. The empty one prints only the indent: 23 columns, the
    // width of the PATH label with its four double-width characters.
    f.path = u"a:"_s;
    EXPECT_EQ(SupportText(f).last(), QString(23, u' ')) << "a PATH ending in \":\" ends in an empty entry";
}

namespace {
// Adds nothing to WindowTest; it only gives these tests a suite name of their own.
class SupportWindow : public WindowTest {};
}

TEST_F(SupportWindow, OpensFromTheHelpMenuWithoutConnectionAndCopiesItsText)
{
    // Has to be set before the menu action runs, because the window's text is expected to show
    // this path.
    Option.MS_EXE = u"/opt/tools/ssms"_s;
    QString title;
    QString text;
    QString told;
    QSize size;
    whenModal<TfrmSupport>([&](TfrmSupport& w) {
        title = w.windowTitle();
        size = w.size();
        text = w.txtSupport()->toPlainText();
        EXPECT_TRUE(w.txtSupport()->isReadOnly());
        // No connection window was created in this test, so there is no owner and the driver line
        // reports no connection.
        EXPECT_EQ(w.OwnerForm(), nullptr);
        EXPECT_EQ(menuOfClick(*w.findChild<QAction*>(u"actOutput"_s)),
                  (QStringList{u"クリップボード出力(&C)"_s, u"印刷(&P)"_s}));
        // Armed before actCopy is triggered, since the confirmation box appears during that call.
        whenModal<TqvMsgDialog>([&told, &w](TqvMsgDialog& box) {
            told = box.message();
            box.button(IDOK)->click();
            // Queued so that the click on OK waits for the event loop, after this handler has
            // returned, instead of closing the support window from within the message box's
            // handler.
            QMetaObject::invokeMethod(w.findChild<QPushButton*>(u"btnOK"_s), &QPushButton::click, Qt::QueuedConnection);
        });
        w.actCopy()->trigger();
    });
    // Triggering a disabled action does nothing, so the handler would never run and the later
    // checks would only see empty values.
    ASSERT_TRUE(main->Action(u"actHelpSupport"_s)->isEnabled());
    main->Action(u"actHelpSupport"_s)->trigger();
    EXPECT_EQ(title, u"サポート情報"_s);
    EXPECT_EQ(size, QSize(594, 292));
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines.contains(u"  DriverName         : 未接続のため取得できません。"_s));
    EXPECT_TRUE(lines.contains(u"  Management Studio  : /opt/tools/ssms"_s));
    EXPECT_TRUE(lines.contains(u"  プログラムのパス   : "_s + QCoreApplication::applicationFilePath()))
        << "the path in its own letter case";
    EXPECT_EQ(told, u"クリップボードに出力しました。"_s);
    // The clipboard must hold the whole text exactly as the window shows it, not a selection.
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(SupportWindow, NamesTheDriverOfTheCurrentConnection)
{
    auto trace = std::make_shared<SessionTrace>();
    // The returned window is not needed here; creating it on main is what gives the support window
    // a current connection.
    TfrmObject::Create(*main, u"sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                       std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s), trace));
    QString line;
    whenModal<TfrmSupport>([&line](TfrmSupport& w) {
        EXPECT_NE(w.OwnerForm(), nullptr);
        line = w.txtSupport()->toPlainText().split(u'\n').value(5);
        w.close();
    });
    EXPECT_EQ(TfrmSupport::ShowWindow(*main), 0) << "closed without OK";
    EXPECT_TRUE(line.startsWith(u"  DriverName         : "_s));
    // The driver's actual name is left open; the test only requires the label and something other
    // than the no-connection text.
    EXPECT_NE(line, u"  DriverName         : 未接続のため取得できません。"_s);
}

} // namespace fsupport_test
