// The plan frame on the scripted session: the statements it sends around a plan, the tree it
// shows, and its copy and workbook, each read back.
#include "controls/qvcomctrls.h"
#include "controls/rdata_export.h"
#include "controls/rdata_testsupport.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "sqleditor/rexplan.h"
#include "support/qvtest.h"
#include "showplan_test.h"
#include "sqleditor_boxes_test.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace rexplan_test {

using namespace Qt::StringLiterals;

namespace {

// Runs the plan frame against a scripted session that knows a fixed set of statements and answers
// with stored plan results. A plan is SetSQL followed by ShowData, which switches plan mode on,
// sends a probe, sends the text and switches plan mode off again. The tests compare that sequence
// with the session's log, including when the server refuses, ignores the mode or fails. The
// resulting tree is then the input for the copy and workbook tests, which read back the clipboard
// and the saved file.
const QString kJoinSql = u"select o.id, c.name from Orders o join Customers c on c.id = o.customer_id"_s;
const QString kSecondSql = u"select 1 as a"_s;

QJsonObject entry(const QString& sql) { return QJsonObject{{u"sql"_s, sql}}; }

QJsonObject failing(const QString& sql, int number, const QString& message)
{
    return QJsonObject{{u"sql"_s, sql},
                       {u"error"_s, QJsonObject{{u"number"_s, number}, {u"state"_s, u"42000"_s},
                                                {u"message"_s, message}, {u"line"_s, 1}}}};
}

QJsonObject fixtureOf(const QJsonArray& statements)
{
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"16.00.1000"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"Sales"_s},
                       {u"statements"_s, statements}};
}

// A batch of two statements answered as two results, a failing statement and a query.
QJsonArray planStatements()
{
    // The batch is a single statement to the session, keyed by both texts joined with a line
    // break, and it answers with one result for each of the two statements.
    QJsonObject two = entry(kJoinSql + u"\r\n"_s + kSecondSql);
    two[u"results"_s] = QJsonArray{showplanResult(u"join"_s), showplanResult(u"constant"_s)};
    QJsonObject one = entry(kSecondSql);
    one[u"results"_s] = QJsonArray{showplanResult(u"constant"_s)};
    // The entries for switching plan mode and for the probe go along with the rest because the
    // frame sends them around the text it explains.
    return {entry(u"set showplan_all on"_s), entry(u"set showplan_all off"_s), planProbeEntry(), two, one,
            failing(u"select * from nowhere"_s, 208, u"Invalid object name 'nowhere'."_s)};
}

class PlanFrameTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Points into the temporary home, so a proposed or saved workbook does not land in a real
        // folder.
        Option.ExcelDir = home.path() + u"/out/"_s;
        frame.qryPlan.setConnection(&db);
        frame.qryData.setConnection(&db);
    }
    void TearDown() override
    {
        // The prompts and the option are global, so both are reset for whichever test runs next.
        SetExportPrompts({});
        Option = m_option;
    }

    QStringList sent()
    {
        QStringList out;
        // Trimmed because the frame ends its text with a line break, which would otherwise have to
        // appear in the expected lists.
        for (const ScriptedCall& c : db.calls())
            out << c.sql.trimmed();
        return out;
    }

    // Writes one > for each level in front of the node's text, so that one list of strings checks
    // both order and nesting.
    QStringList topTexts() const
    {
        QStringList out;
        for (const TfraExplan::Line& line : frame.PlanLines())
            out << QString(line.level, u'>') + line.text;
        return out;
    }

    void plan(const QString& sql)
    {
        frame.SetSQL(sql);
        frame.ShowData();
    }

    TqvOption m_option = Option;
    // Declared before frame, so the frame and its queries are destroyed first, while the session
    // they point to still exists.
    ScriptedSession db{fixtureOf(planStatements()), u"plan"_s};
    TfraExplan frame;
};

} // namespace

TEST_F(PlanFrameTest, TwoResultsMakeOneTreeBetweenPlanModeSwitches)
{
    plan(kJoinSql + u"\r\n"_s + kSecondSql);

    // The probe runs after plan mode is on and before the user's text, so a server that ignored
    // the mode shows itself before that text is sent.
    EXPECT_EQ(sent(), (QStringList{u"set showplan_all on"_s, u"select 1"_s, kJoinSql + u"\r\n"_s + kSecondSql,
                                   u"set showplan_all off"_s}));
    EXPECT_EQ(frame.SQL(), kJoinSql + u"\r\n"_s + kSecondSql + u"\r\n"_s);
    // The second statement appears at level 1 under the root of the first, with its own text as
    // caption, since there is one tree for both results.
    EXPECT_EQ(topTexts(), (QStringList{u"SELECT STATEMENT"_s, u">Nested Loops"_s, u">>Table Scan"_s,
                                       u">>Clustered Index Seek"_s, u">select 1 as a"_s, u">>Constant Scan"_s}));
    const QList<TfraExplan::Line> lines = frame.PlanLines();
    // The share is 0.003283 / 0.013283, about 24.7 percent of the cost of the first statement.
    EXPECT_EQ(lines[2].subItems.mid(0, 5),
              (QStringList{u"([Sales].[dbo].[Orders] AS [o])"_s, u"12"_s, u"15"_s, u"0.003283"_s, u"24.7%"_s}));
    EXPECT_EQ(lines[5].subItems.at(0), u"VALUES:(((1)))"_s);

    QTreeWidgetItem* root = frame.lstPlan->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(0)->isExpanded());
    // The table scan is drawn in red, while the index seek beside it is not.
    EXPECT_EQ(root->child(0)->child(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_NE(root->child(0)->child(1)->foreground(0).color(), QColor(Qt::red));
    EXPECT_FALSE(frame.qryPlan.isOpen());
}

TEST_F(PlanFrameTest, FailingStatementSwitchesPlanModeOffAndPropagates)
{
    // A good plan first, so that the empty tree at the end is the work of the failure.
    plan(kSecondSql);
    ASSERT_EQ(frame.lstPlan->topLevelItemCount(), 1);
    const size_t before = db.calls().size();

    EXPECT_THROW(plan(u"select * from nowhere"_s), DbError);

    QStringList after = sent().mid(qsizetype(before));
    // Plan mode is switched off even though the statement threw. Left on, the connection would go
    // on answering statements with plans instead of running them.
    EXPECT_EQ(after, (QStringList{u"set showplan_all on"_s, u"select 1"_s, u"select * from nowhere"_s,
                                  u"set showplan_all off"_s}));
    // By the time the statement fails the old tree is gone, unlike a refused plan mode, which
    // leaves it standing.
    EXPECT_EQ(frame.lstPlan->topLevelItemCount(), 0);
}

TEST_F(PlanFrameTest, RefusedPlanModeIsToldAndLeavesTheTree)
{
    ScriptedSession refusing{fixtureOf({failing(u"set showplan_all on"_s, 262, u"SHOWPLAN permission denied"_s),
                                        entry(u"set showplan_all off"_s)}),
                             u"refusing"_s};
    plan(kSecondSql);
    // The tree now comes from db and the next plan goes to the refusing session, which keeps the
    // two call logs apart.
    frame.qryPlan.setConnection(&refusing);
    BoxAnswers boxes;

    plan(kJoinSql);

    EXPECT_EQ(boxes.texts, QStringList{u"実行計画を使用できません。\nSHOWPLAN permission denied"_s})
        << "with the server's text";
    QStringList sentThere;
    for (const ScriptedCall& c : refusing.calls())
        sentThere << c.sql;
    // After the refusal neither the probe nor the statement is sent, but the switch back is. The
    // error ends in a message box and does not reach the caller.
    EXPECT_EQ(sentThere, (QStringList{u"set showplan_all on"_s, u"set showplan_all off"_s}));
    EXPECT_EQ(topTexts(), (QStringList{u"SELECT STATEMENT"_s, u">Constant Scan"_s}));
}

TEST_F(PlanFrameTest, AnAnswerThatIsNoPlanIsToldAndNothingUnaskedRuns)
{
    const QString update = u"update Orders set customer_id = 0"_s;
    // An entry that answers with ordinary data, one int column and one row, which is what a server
    // sends when plan mode is not in effect.
    const auto rowsOf = [](const QString& sql) {
        QJsonObject e = entry(sql);
        e[u"columns"_s] = QJsonArray{QJsonObject{{u"name"_s, u"a"_s}, {u"type"_s, u"int"_s}}};
        e[u"rows"_s] = QJsonArray{QJsonArray{1}};
        return e;
    };
    // The two cases differ in when the missing plan is noticed. At the probe, nothing of the
    // user's has run and the old tree stays. At the statement itself, the old tree has already
    // been cleared.
    const struct {
        const char* why;
        QString sql;
        QJsonArray statements;
        QString told;
        QStringList sent;
        QStringList tree;
    } cases[] = {
        {"the server ignored the plan mode: the probe comes back as its own row, the UPDATE is never sent and the "
         "tree stays",
         update, QJsonArray{entry(u"set showplan_all on"_s), rowsOf(u"select 1"_s), entry(u"set showplan_all off"_s)},
         u"SET SHOWPLAN_ALL ON が有効にならなかったため、実行計画を取得できません。\nSQL文は実行していません。"_s,
         {u"set showplan_all on"_s, u"select 1"_s, u"set showplan_all off"_s},
         {u"SELECT STATEMENT"_s, u">Constant Scan"_s}},
        {"the statement's own rows are no plan", kSecondSql,
         QJsonArray{entry(u"set showplan_all on"_s), planProbeEntry(), rowsOf(kSecondSql),
                    entry(u"set showplan_all off"_s)},
         u"サーバーの応答が実行計画ではないため、実行計画を取得できません。"_s,
         {u"set showplan_all on"_s, u"select 1"_s, kSecondSql, u"set showplan_all off"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        frame.qryPlan.setConnection(&db);
        // Gives each case the same tree to start from, so that kept and cleared can be told apart.
        plan(kSecondSql);
        ScriptedSession ignoring{fixtureOf(c.statements), u"ignoring"_s};
        frame.qryPlan.setConnection(&ignoring);
        BoxAnswers boxes;

        plan(c.sql);

        EXPECT_EQ(boxes.texts, QStringList{c.told});
        QStringList sentThere;
        for (const ScriptedCall& call : ignoring.calls())
            sentThere << call.sql.trimmed();
        EXPECT_EQ(sentThere, c.sent);
        EXPECT_EQ(topTexts(), c.tree);
        // The session lives for one pass of the loop, so the query has to let go of it before it
        // is destroyed.
        frame.qryPlan.setConnection(nullptr);
    }
}

TEST_F(PlanFrameTest, SetSqlFindsParametersUnlessCreate)
{
    frame.SetSQL(u"select * from t where id = :ID"_s);
    EXPECT_EQ(frame.qryData.params().count(), 1);
    // Both the quoted :X and the bare :Y stay ordinary text in a CREATE statement. In the SELECT
    // before it, :ID became a parameter.
    frame.SetSQL(u"create view v as select ':X' as a, :Y as b"_s);
    EXPECT_EQ(frame.qryData.params().count(), 0);
    EXPECT_EQ(frame.SQL(), u"create view v as select ':X' as a, :Y as b\r\n"_s);
}

TEST_F(PlanFrameTest, CopyWritesTabHeaderAndIndentedLines)
{
    plan(kJoinSql + u"\r\n"_s + kSecondSql);
    // With the dialog on, copying asks first. Ticking its check boxes moves PasteColumn from 0 to
    // 1, and the lines below are then separated by commas.
    Option.PasteDialog = true;
    Option.PasteColumn = 0;
    {
        BoxAnswers boxes({IDYES});
        boxes.tickChecks = true;
        frame.btnCopyClick();
        EXPECT_EQ(boxes.texts, (QStringList{u"結果をクリップボードにコピーしますか？"_s, u"クリップボードに出力しました。"_s}));
    }
    EXPECT_EQ(Option.PasteColumn, 1);
    const QStringList lines = QApplication::clipboard()->text().split(u"\r\n"_s);
    // A header, six nodes and the empty piece after the last line break.
    ASSERT_EQ(lines.size(), 8);
    // The header keeps its tabs although the lines below use the comma that was chosen.
    EXPECT_EQ(lines[0], u"操作\tオブジェクト\t予測行数\t行平均サイズ\tCOST\tCOST(%)\t"_s);
    // The missing object and row size leave empty places between the commas, so the columns stay
    // aligned.
    EXPECT_EQ(lines[1], u"SELECT STATEMENT,,12,,0.013283,100%"_s);
    EXPECT_EQ(lines[3], u"    ┗Table Scan,([Sales].[dbo].[Orders] AS [o]),12,15,0.003283,24.7%"_s);
    EXPECT_EQ(lines[7], u""_s);

    {
        SCOPED_TRACE("No ends the command");
        // A known text is put there first, so that an untouched clipboard can be recognised after
        // No.
        QApplication::clipboard()->setText(u"kept"_s);
        BoxAnswers boxes({IDNO});
        frame.btnCopyClick();
        EXPECT_EQ(QApplication::clipboard()->text(), u"kept"_s);
    }
}

TEST_F(PlanFrameTest, CopyOfAnEmptyTreeIsTheHeaderOnly)
{
    // With the dialog off there is no question, so the message that the copy is done is the one
    // box expected.
    Option.PasteDialog = false;
    BoxAnswers boxes;
    frame.btnCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), u"操作\tオブジェクト\t予測行数\t行平均サイズ\tCOST\tCOST(%)\t\r\n"_s);
    EXPECT_EQ(boxes.texts, QStringList{u"クリップボードに出力しました。"_s});
}

namespace {

QJsonObject readBack(const QString& xlsx)
{
    QProcess p;
    // Reads the workbook with a separate script instead of the code that wrote it. Its standard
    // output must be JSON; anything else gives an empty object, and the cell checks then fail.
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

TEST_F(PlanFrameTest, WorkbookHoldsCaptionsWidthsAndIndentedRows)
{
    plan(kJoinSql + u"\r\n"_s + kSecondSql);
    QString proposed;
    const QString file = home.path() + u"/plans/EXECUTEPLAN.xlsx"_s;
    TExportPrompts prompts;
    // Stands in for the save dialog: it notes the proposed name and answers with a file in another
    // folder. That separates the two checks below, since the proposal comes from the old ExcelDir
    // and the new value from the chosen file.
    prompts.saveFile = [&](QWidget*, const QString& suggested) -> std::optional<QString> {
        proposed = suggested;
        return file;
    };
    SetExportPrompts(prompts);
    BoxAnswers boxes;
    frame.btnExcelClick();

    EXPECT_EQ(proposed, home.path() + u"/out/EXECUTEPLAN.xlsx"_s);
    EXPECT_EQ(boxes.texts, QStringList{u"ファイルに出力しました。"_s});
    EXPECT_EQ(Option.ExcelDir, home.path() + u"/plans/"_s);
    const QJsonObject sheet = readBack(file)[u"data"_s].toObject()[u"Sheet1"_s].toObject();
    const QJsonObject cells = sheet[u"cells"_s].toObject();
    const auto cell = [&](const char* ref) { return cells[QString::fromLatin1(ref)].toObject()[u"v"_s].toString(); };
    EXPECT_EQ(cell("A1"), u"操作"_s);
    EXPECT_EQ(cell("F1"), u"COST(%)"_s);
    EXPECT_FALSE(cells.contains(u"A2"_s));
    EXPECT_EQ(cell("A3"), u"SELECT STATEMENT"_s);
    EXPECT_EQ(cell("A5"), u"    ┗Table Scan"_s);
    EXPECT_EQ(cell("B5"), u"([Sales].[dbo].[Orders] AS [o])"_s);
    EXPECT_EQ(cell("F5"), u"24.7%"_s);
    EXPECT_EQ(cell("A8"), u"    ┗Constant Scan"_s);
    const QJsonObject widths = sheet[u"widths"_s].toObject();
    // Fifty characters, with the cell padding the format adds to a stored width.
    EXPECT_DOUBLE_EQ(widths[u"A"_s].toDouble(), 50.7109375);
    EXPECT_DOUBLE_EQ(widths[u"B"_s].toDouble(), 50.7109375);
    // The first two columns get a width of their own, and C has none stored.
    EXPECT_FALSE(widths.contains(u"C"_s));
}

TEST_F(PlanFrameTest, FailedWorkbookSaveKeepsTheExistingFile)
{
    plan(kJoinSql + u"\r\n"_s + kSecondSql);
    const QString file = home.path() + u"/out/EXECUTEPLAN.xlsx"_s;
    ASSERT_TRUE(QDir().mkpath(home.path() + u"/out"_s));
    const QByteArray old = "an older plan";
    {
        // The inner block closes the file, so the old content is on disk before the export starts.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    TExportPrompts prompts;
    prompts.saveFile = [&](QWidget*, const QString&) -> std::optional<QString> { return file; };
    SetExportPrompts(prompts);
    BoxAnswers boxes;
    {
        // The limit lasts for this block, so it makes the export fail without touching the reads
        // that follow.
        const FileSizeLimit full(256);
        frame.btnExcelClick();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_NE(boxes.texts[0], u"ファイルに出力しました。"_s);
    // The old file is the sole one in the folder, so a failed save leaves no partial or temporary
    // file behind.
    EXPECT_EQ(QDir(home.path() + u"/out"_s).entryList(QDir::Files), QStringList{u"EXECUTEPLAN.xlsx"_s});
}

} // namespace rexplan_test
