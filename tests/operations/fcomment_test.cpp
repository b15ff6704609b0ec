// The comment check window over fake script writers: the rows of two programs when one
// cannot be written, blank lines kept whatever NullLine says, the line numbers against a
// real editor, the exports, and a screenshot.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_prop.h"
#include "controls/rdata_export.h"
#include "core/qvsub_options.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/fcomment.h"
#include "operations/fcomment_load.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"
#include "support/menubutton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <stdexcept>

namespace fcomment_test {

using namespace Qt::StringLiterals;

namespace {

// "p1" has a comment after code, a block over two lines and a blank line between them;
// "p2" cannot be written; "p3" has no comment.
const QString kP1 = u"create procedure p1 as\r\nselect 1 -- one\r\n\r\n/* two\r\n\tlines 日本 */\r\nselect 'a--b'\r\n"_s;

// Stands in for the writer of type 51. An exception plays the server's refusal for p2; the other
// names get a fixed text, passed on line by line through WriteScriptItems with the caller's env,
// so the NullLine setting in force there decides about blank lines.
ScriptWriteResult writeProcedure(Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink)
{
    if (r.name == u"p2"_s)
        throw std::runtime_error("VIEW DEFINITION permission denied");
    const QString text = r.name == u"p1"_s ? kP1 : u"create procedure p3 as\r\nselect 1\r\n"_s;
    QStringList items = text.split(u"\r\n"_s);
    // The text ends with CR LF, so the split leaves an empty last item. Without removing it the
    // script would gain a blank line.
    items.removeLast();
    WriteScriptItems(sink, items, env);
    return ScriptWriteResult::written();
}

// Runs the reading script on the workbook and parses the JSON it prints, waiting up to two
// minutes. A failing script is recorded with its error output, but the function still returns,
// then with whatever object the output yields, possibly an empty one.
QJsonObject readBack(const QString& xlsx)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Opens an object list on a scripted connection and selects p1, p2 and p3 in it; the tests then
// open the check window from that list. The script options and the writer registry are shared by
// the whole process, so both are copied first and put back in TearDown, or later tests would run
// with the fake writer.
class CommentWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_script = ScriptOption;
        m_writers = ScriptWriters();
        ScriptWriters().add(51, writeProcedure);
        ScriptOption.NullLine = true;   // the check must keep blank lines anyway
        ScriptedBackEnd* backEnd = nullptr;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(logonFixtureWith({}), backEnd));
        ASSERT_NE(list, nullptr);
        QTest::qWait(200);   // the list fills itself shortly after the connection opens
        TqvListView& l = *list->lstObject();
        // Filling the list would otherwise send its signals to the window while the rows are only
        // half set up.
        const QSignalBlocker quiet(&l);
        l.setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        l.clear();
        for (const QString& name : {u"p1"_s, u"p2"_s, u"p3"_s})
            l.addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, u"PROCEDURE"_s}, 51});
        for (int i = 0; i < 3; ++i)
            l.setSelected(i, true);
    }
    void TearDown() override
    {
        ScriptOption = m_script;
        ScriptWriters() = m_writers;
        WindowTest::TearDown();
    }

    TfrmObject* list = nullptr;

private:
    TScriptOption m_script;
    ScriptWriterRegistry m_writers;
};

// One unreadable program must not stop the others: p2 gets a notice row and one message box, and
// p3 behind it is still read.
TEST_F(CommentWindow, ListsEachProgramsCommentsAndSaysWhyOneHasNone)
{
    MsgBoxRecorder failures;
    TfrmComment* window = TfrmComment::ShowWindow(*list);
    ASSERT_EQ(failures.texts().size(), 1) << "the program that could not be read is told once";
    EXPECT_TRUE(failures.texts()[0].contains(u"p2: "_s)) << failures.texts()[0].toStdString();
    EXPECT_TRUE(failures.texts()[0].contains(u"VIEW DEFINITION permission denied"_s));
    ASSERT_NE(window, nullptr);
    window->resize(800, 400);
    const TqvStringGrid& g = *window->grdComment;
    EXPECT_EQ(window->windowTitle(), u"コメントチェック - sa @ srv.Sales"_s);
    EXPECT_EQ(g.Header(), (QStringList{u"プログラム名"_s, u"タイプ"_s, u"行番号"_s, u"コメント"_s}));
    // In p1 the comments sit at indexes 1, 3 and 4, which gives 4, 6 and 7 after adding the two
    // head lines and counting from 1. If the blank line were dropped, the last two would be 5 and
    // 6. The line with 'a--b' is not listed.
    const std::vector<QStringList> expected{
        {u"p1"_s, u"PROCEDURE"_s, u"4"_s, u"select 1 -- one"_s},
        {u""_s, u""_s, u"6"_s, u"/* two"_s},   // the blank line between them is counted
        {u""_s, u""_s, u"7"_s, u"\tlines 日本 */"_s},
        {u"p2"_s, u"PROCEDURE"_s, u"-"_s, u"（スクリプトを作成できませんでした）"_s},
        {u"p3"_s, u"PROCEDURE"_s, u"-"_s, u"（コメントはありません）"_s},
    };
    ASSERT_EQ(g.RowCount(), int(expected.size()) + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g.Rows(int(i) + 1), expected[i]) << i;
    // rows() counts from 0 without the header, so p2 is entry 3 here, while the grid and
    // segments() have it at row 4.
    EXPECT_NE(window->rows()[3].toolTip.indexOf(u"VIEW DEFINITION permission denied"_s), -1)
        << window->rows()[3].toolTip.toStdString();
    // The comment column takes the width that the viewport has beyond a fixed 303 pixels.
    EXPECT_EQ(g.ColWidths(3), g.viewport()->width() - 303);
    // The cell keeps the tab of this line, but the painted run shows it as four blanks. The line
    // has no opening mark of its own; it is a comment only through the block state carried in from
    // the row above.
    EXPECT_EQ(window->segments(3).front().colour, CommentColour::Comment);
    EXPECT_EQ(window->segments(3).front().text, u"    lines 日本 */"_s);
    EXPECT_EQ(window->segments(4).front().colour, CommentColour::Message);

    const QImage shot = window->grab().toImage();
    shot.save(u"comment-window.png"_s);
    // Only pixels of exactly the comment colour count, so blended edges of the letters are left
    // out. More than 20 of them show that the runs are really drawn in green.
    int green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            green += shot.pixelColor(x, y) == QColor(0, 128, 0);
    EXPECT_GT(green, 20);
    EXPECT_EQ(menuOfClick(*window->actOutput), (QStringList{u"Excel出力(&E)"_s, u"クリップボード出力(&C)"_s}));
    window->close();
}

// Checks the numbering against the editor's own Jump instead of a second calculation.
TEST_F(CommentWindow, TheNumbersLandOnTheListedLineOfTheSourcePage)
{
    // The source page shows the use head above the script; the editor's bar may count from 0.
    for (const bool zeroBase : {false, true}) {
        SCOPED_TRACE(zeroBase);
        // Set before the window opens, because the numbers in its rows depend on it. The memo
        // below gets the same base, or each jump would be one line off.
        main->prpEditor().Leftbar.ZeroBase = zeroBase;
        const MsgBoxRecorder failures;   // p2 cannot be read: told, and looked at above
        TfrmComment* window = TfrmComment::ShowWindow(*list);
        ASSERT_NE(window, nullptr);
        TqvMemo memo;
        TqvMemoProp prop = memo.Prop();
        prop.Leftbar.ZeroBase = zeroBase;
        memo.AssignProp(prop);
        // With the head in front, "select 1 -- one" is the fourth line: number 4 when counting
        // from 1, and 3 when counting from 0.
        memo.setText(u"use [Sales]\r\ngo\r\n"_s + kP1);
        for (int r = 1; r <= 3; ++r) {
            memo.Jump(window->grdComment->Cells(2, r).toInt());
            int line = 0, index = 0;
            memo.getCursorPosition(&line, &index);
            // Both sides are trimmed, so the comparison is about the line reached and not about
            // the blanks or tabs around its text.
            EXPECT_EQ(memo.text(line).trimmed(), window->grdComment->Cells(3, r).trimmed()) << r;
        }
        window->close();
    }
    main->prpEditor().Leftbar.ZeroBase = false;
}

TEST_F(CommentWindow, ExportsTheGridWithAWideCommentColumnAndCopiesNoHeader)
{
    MsgBoxRecorder boxes;
    TfrmComment* window = TfrmComment::ShowWindow(*list);
    boxes.clear();   // p2's failure, looked at above
    ASSERT_NE(window, nullptr);
    Option.PasteDialog = false;
    Option.PasteColumn = 0;
    window->actCopyExecute();
    const QString copied = QGuiApplication::clipboard()->text();
    // The text starts with the first program, not with the column titles. The second row begins
    // with two tabs, as its name and type cells are empty. Five line ends match the five rows; a
    // header would make it six.
    EXPECT_TRUE(copied.startsWith(u"p1\tPROCEDURE\t4\tselect 1 -- one\r\n\t\t6\t/* two\r\n"_s)) << copied.toStdString();
    EXPECT_EQ(copied.count(u"\r\n"_s), 5);
    EXPECT_EQ(boxes.texts(), QStringList{u"クリップボードに出力しました。"_s});

    QTemporaryDir dir;
    const QString answer = dir.filePath(u"COMMENT.xlsx"_s);
    QString proposed;
    // Answers the save prompt with a path in the temporary directory and keeps the suggested name
    // for the check below.
    SetExportPrompts({[&](QWidget*, const QString& suggested) {
                          proposed = suggested;
                          return std::optional<QString>(answer);
                      },
                      {}});
    // The prompt refers to local variables, so it has to be removed before they go. The guard is
    // declared after them and therefore runs first, whichever way the test ends.
    const auto prompts = qScopeGuard([] { SetExportPrompts({}); });
    Option.ExcelDir = dir.path() + u'/';
    boxes.clear();
    window->actExcelExecute();
    EXPECT_EQ(proposed, dir.filePath(u"COMMENT.xlsx"_s));
    EXPECT_EQ(boxes.texts(), QStringList{u"ファイルに出力しました。"_s});
    const QJsonObject book = readBack(answer);
    const QString sheet = book[u"sheets"_s].toArray().at(0).toString();
    const QJsonObject data = book[u"data"_s].toObject()[sheet].toObject();
    const QJsonObject cells = data[u"cells"_s].toObject();
    EXPECT_EQ(cells[u"D1"_s].toObject()[u"v"_s].toString(), u"コメント"_s);
    EXPECT_EQ(cells[u"D2"_s].toObject()[u"v"_s].toString(), u"select 1 -- one"_s);
    // The line number is stored as text: toString would give an empty string for a JSON number.
    EXPECT_EQ(cells[u"C2"_s].toObject()[u"v"_s].toString(), u"4"_s);
    // Row 1 holds the titles and rows 2 to 6 the five entries, so p3 is in the last one.
    EXPECT_EQ(cells[u"D6"_s].toObject()[u"v"_s].toString(), u"（コメントはありません）"_s);
    const QJsonObject widths = data[u"widths"_s].toObject();
    // 100 characters as the layer stores them, with the cell padding.
    EXPECT_DOUBLE_EQ(widths[u"D"_s].toDouble(), 100.7109375) << QJsonDocument(widths).toJson().toStdString();
    EXPECT_FALSE(widths.contains(u"A"_s));
    window->close();
}

// Tests the reading without a window, with a registry of its own, so nothing shared needs
// restoring.
TEST(CommentRead, AWriterFailingForOneProgramLeavesTheOthersComments)
{
    ScriptWriterRegistry writers;
    bool blankLinesKept = false;
    writers.add(51, [&](Connection& db, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        // Notes the setting that reaches the writer. The caller's env has NullLine on, so a true
        // result means that the reader switched it off for its own call.
        blankLinesKept = !env.script.NullLine;
        return writeProcedure(db, r, env, sink);
    });
    ScriptedBackEnd* backEnd = nullptr;
    FixtureConnection db(QJsonObject{{u"statements"_s, QJsonArray{}}}, backEnd);
    ScriptEnv env;
    env.sourceMode = smText;
    env.script.NullLine = true;
    // The failing program comes first, so p1's three rows also show that reading goes on after an
    // error. With p2's notice that makes four rows.
    const std::vector<CommentProgram> programs{{u"p2"_s, 51, u"Sales"_s, u"dbo"_s, u"PROCEDURE"_s},
                                               {u"p1"_s, 51, u"Sales"_s, u"dbo"_s, u"PROCEDURE"_s}};
    CommentReadOptions options;
    std::vector<CommentRow> rows = readCommentRows(writers, db, env, programs, options);
    EXPECT_TRUE(blankLinesKept);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, noScriptText());
    EXPECT_FALSE(rows[0].toolTip.isEmpty());
    EXPECT_EQ(rows[1].program, u"p1"_s);
    EXPECT_EQ(rows[1].programIndex, 1);
    EXPECT_EQ(rows[2].lineNumber, u"6"_s);

    int polls = 0;
    // Answers no at the first poll and yes from then on. p2 is still handled, p1 is not, and the
    // row already made is returned instead of being thrown away.
    options.cancelled = [&polls] { return ++polls > 1; };
    rows = readCommentRows(writers, db, env, programs, options);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, noScriptText());
}

} // namespace
} // namespace fcomment_test
