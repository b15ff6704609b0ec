// The table export of the result windows: the clipboard text and its quoting, the workbook
// read back by an independent reader, and the two flows with their options and dialogs.
#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "controls/qvtableexport.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/workbook/workbook.h"
#include "support/filesizelimit.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

namespace qvtableexport_test {

using namespace Qt::StringLiterals;

namespace {

ExportTable table(std::vector<QStringList> rows)
{
    return ExportTable{{u"名前"_s, u"DB"_s, u"結果"_s}, std::move(rows)};
}

struct ClipCase {
    const char* why;
    QStringList row;
    QChar separator;
    QString line;
};

TEST(ClipboardText, OneLinePerRowQuotedOnlyWhereAValueWouldSplit)
{
    const ClipCase cases[] = {
        {"plain cells joined by one separator", {u"a"_s, u"b"_s, u"c"_s}, u'\t', u"a\tb\tc\r\n"_s},
        {"a CR LF pair becomes one blank", {u"a"_s, u"x\r\ny"_s, u"c"_s}, u'\t', u"a\tx y\tc\r\n"_s},
        {"a comma in comma mode is quoted", {u"a"_s, u"b,c"_s, u"d"_s}, u',', u"a,\"b,c\",d\r\n"_s},
        {"a comma in tab mode is not", {u"a"_s, u"b,c"_s, u"d"_s}, u'\t', u"a\tb,c\td\r\n"_s},
        {"a quote is quoted and doubled", {u"a"_s, u"say \"hi\""_s, u""_s}, u'\t', u"a\t\"say \"\"hi\"\"\"\t\r\n"_s},
        {"a lone LF stays inside quotes", {u"a"_s, u"x\ny"_s, u"c"_s}, u',', u"a,\"x\ny\",c\r\n"_s},
        {"a lone CR becomes LF inside quotes", {u"a"_s, u"x\ry"_s, u"c"_s}, u',', u"a,\"x\ny\",c\r\n"_s},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(clipboardText(table({c.row}), c.separator).text, c.line);
    }
    const ClipboardExport three = clipboardText(table({{u"1"_s}, {u"2"_s}, {u"3"_s}}), u'\t');
    EXPECT_EQ(three.text, u"1\r\n2\r\n3\r\n"_s);
    EXPECT_EQ(three.done, 3);
}

TEST(ClipboardText, RulesSayHeaderAndLineBreaks)
{
    ClipboardRules rules;
    rules.header = true;
    rules.replaceLineBreaks = false;
    EXPECT_EQ(clipboardText(table({{u"a"_s, u"x\r\ny"_s, u""_s}}), u'\t', rules).text,
              u"名前\tDB\t結果\r\na\t\"x\ny\"\t\r\n"_s);
}

TEST(FromListView, TakesTheShownColumnsOnly)
{
    TqvListView list;
    list.setColumns({{u"オブジェクト名"_s, 200}, {u"データベース"_s, 120}});
    list.addItem({u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"内容一致"_s, u"parent"_s}, 45});
    const ExportTable t = fromListView(list, 5);
    EXPECT_EQ(t.captions.size(), 5);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (QStringList{u"T1"_s, u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"内容一致"_s}));
    EXPECT_FALSE(clipboardText(t, u'\t').text.contains(u"parent"_s));
}

QJsonObject readBack(const QString& xlsx)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject cell(const QJsonObject& book, const QString& name)
{
    const QString sheet = book[u"sheets"_s].toArray().at(0).toString();
    return book[u"data"_s].toObject()[sheet].toObject()[u"cells"_s].toObject()[name].toObject();
}

TEST(WriteWorkbook, HeaderThenRowsAllAsText)
{
    QTemporaryDir dir;
    Workbook book;
    writeWorkbook(table({{u"=1+1"_s, u"007"_s, u"a\r\nb"_s}, {u"T2"_s, u""_s, u"x"_s}}), book.activeSheet());
    const QString file = dir.filePath(u"t.xlsx"_s);
    book.saveAs(file);
    const QJsonObject back = readBack(file);
    EXPECT_EQ(cell(back, u"A1"_s)[u"v"_s].toString(), u"名前"_s);
    EXPECT_EQ(cell(back, u"C1"_s)[u"v"_s].toString(), u"結果"_s);
    EXPECT_EQ(cell(back, u"A2"_s)[u"v"_s].toString(), u"=1+1"_s);
    EXPECT_EQ(cell(back, u"A2"_s)[u"type"_s].toString(), u"str"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"v"_s].toString(), u"007"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"type"_s].toString(), u"str"_s);
    EXPECT_EQ(cell(back, u"C2"_s)[u"v"_s].toString(), u"a b"_s);
    EXPECT_EQ(cell(back, u"A3"_s)[u"v"_s].toString(), u"T2"_s);
}

// The flows, with the save dialog answered by the test.
class TableExportFlow : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_option = Option;
        Option.ExcelDir = dir.path() + u'/';
        SetExportPrompts({[this](QWidget*, const QString& suggested) -> std::optional<QString> {
                              proposed << suggested;
                              return answer.isEmpty() ? std::optional<QString>() : std::optional<QString>(answer);
                          },
                          {}});
    }
    void TearDown() override
    {
        SetExportPrompts({});
        Option = m_option;
        SetStatusLine(nullptr);
    }

    QTemporaryDir dir;
    QStringList proposed;
    QString answer;

private:
    TqvOption m_option;
};

TEST_F(TableExportFlow, ProposesAFreeNameAndMakesTheFolder)
{
    MsgBoxRecorder boxes;
    answer = dir.filePath(u"OBJECTCOMP.xlsx"_s);
    EXPECT_TRUE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    answer = dir.filePath(u"new/deeper/out.xlsx"_s);
    EXPECT_TRUE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), u"OBJECTCOMP.xlsx"_s);
    EXPECT_EQ(QFileInfo(proposed[1]).fileName(), u"OBJECTCOMP01.xlsx"_s);
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_EQ(Option.ExcelDir, dir.filePath(u"new/deeper"_s) + u'/');
    EXPECT_EQ(boxes.texts(), (QStringList{u"ファイルに出力しました。"_s, u"ファイルに出力しました。"_s}));
}

TEST_F(TableExportFlow, AFailedSaveKeepsTheOldFileAndTheFolderOption)
{
    const QString folder = dir.filePath(u"full"_s);
    QDir().mkpath(folder);
    const QString file = folder + u"/old.xlsx"_s;
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's own bytes");
    }
    const QString before = Option.ExcelDir;
    answer = file;
    MsgBoxRecorder boxes;
    {
        // A disk that fills up while the workbook is written, for any user including root.
        const FileSizeLimit full(512);
        EXPECT_FALSE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    }
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the user's own bytes"));
    EXPECT_EQ(Option.ExcelDir, before);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first(), u"ファイルに出力しました。"_s);
}

TEST_F(TableExportFlow, CancelWritesNothing)
{
    answer.clear();
    EXPECT_FALSE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(TableExportFlow, ClipboardSeparatorComesFromTheOptionAndIsStoredBack)
{
    MsgBoxRecorder boxes;
    Option.PasteDialog = false;
    Option.PasteColumn = 2;
    EXPECT_TRUE(ExportTableToClipboard(table({{u"a"_s, u"b,c"_s, u"d"_s}})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb,c\td\r\n"_s);
    EXPECT_EQ(Option.PasteColumn, 0);
    Option.PasteColumn = 1;
    EXPECT_TRUE(ExportTableToClipboard(table({{u"a"_s, u"b,c"_s, u"d"_s}})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a,\"b,c\",d\r\n"_s);
    EXPECT_EQ(Option.PasteColumn, 1);
    EXPECT_EQ(boxes.texts().last(), u"クリップボードに出力しました。"_s);
}

TEST_F(TableExportFlow, ClipboardQuestionAnsweredNoChangesNothing)
{
    Option.PasteDialog = true;
    Option.PasteColumn = 1;
    QGuiApplication::clipboard()->setText(u"the user's text"_s);
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        // Untick the comma box, then decline: nothing of the choice is kept.
        for (QCheckBox* check : box.findChildren<QCheckBox*>())
            check->setChecked(false);
        box.button(IDNO)->click();
    });
    EXPECT_FALSE(ExportTableToClipboard(table({{u"a"_s}})));
    EXPECT_EQ(Option.PasteColumn, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"the user's text"_s);
}

// Posts Esc at the first progress report past row 0.
struct EscStatus final : IStatusLine {
    QWidget* escTo = nullptr;
    int last = -1;
    void SetLoopMessage(int now, int) override
    {
        last = now;
        if (escTo && now > 0) {
            QCoreApplication::postEvent(escTo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            escTo = nullptr;
            QThread::msleep(60);   // past the cancel service's pump interval: the next poll reads it
        }
    }
    void SetDefMessage() override {}
    void SetMessage(const QString&) override {}
};

TEST_F(TableExportFlow, EscDuringALongCopyKeepsTheRowsDone)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({u"row%1"_s.arg(i), u"x"_s, u"y"_s});
    QWidget target;
    target.show();
    EscStatus status;
    status.escTo = &target;
    SetStatusLine(&status);
    Option.PasteDialog = false;
    MsgBoxRecorder boxes;
    EXPECT_TRUE(ExportTableToClipboard(table(std::move(rows))));
    const QString text = QGuiApplication::clipboard()->text();
    const qsizetype lines = text.count(u"\r\n"_s);
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 10000);
    EXPECT_TRUE(text.startsWith(u"row0\tx\ty\r\n"_s));
    EXPECT_EQ(boxes.texts(), QStringList{u"クリップボードに出力しました。"_s});
}

} // namespace
} // namespace qvtableexport_test
