// The data frame's editing commands and column tools: the edit toggle, delete, NULL from the
// keyboard, the cell editors, record copy and paste, and the aggregates. Edits that must reach
// a database run on SQLite through its ODBC driver; statement texts run on the scripted session.
#include "controls/fmemo.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "controls/rdata_edit.h"
#include "controls/rdata_export.h"
#include "controls/qvstatusline.h"
#include "controls/rdata_testsupport.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbscripted.h"
#include "platform/db/sqliteodbc.h"
#include "support/cellbutton.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <bit>
#include <cstdlib>

namespace rdata_edit_test {

using namespace Qt::StringLiterals;

namespace {

// Answers every message box shown while it lives with one button and keeps what they said;
// cancels any other dialog.
class Boxes {
public:
    explicit Boxes(int answer = IDOK) : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<TqvMsgDialog*>(modal);
            if (auto* other = qobject_cast<QDialog*>(modal); other && !box) {
                ++dialogs;
                other->reject();
            }
            if (!box)
                return;
            texts << box->message();
            icons << box->icon();
            QPushButton* b = box->button(m_answer);
            (b ? b : box->button(box->buttonIds().first()))->click();
        });
        m_timer.start(5);
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    int dialogs = 0;   // other dialogs, cancelled

private:
    int m_answer;
    QTimer m_timer;
};

void run(Connection& db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        Query q(&db);
        q.setSQL(sql);
        q.execSQL();
    }
}

QStringList column0(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << (q.field(0).isNull() ? u"(null)"_s : q.field(0).asString());
    return out;
}

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void doubleClick(QWidget* w, QPoint at)
{
    const QPointF p(at);
    const QPointF g(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release2(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    for (QMouseEvent* e : {&press, &release, &dbl, &release2})
        QApplication::sendEvent(w, e);
}

class FrameEditTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        Option.TempDir = home.path() + u"/temp/"_s;
        Option.AutoTran = false;
        Option.UpdateMode = false;
    }
    void TearDown() override
    {
        Option = m_saved;
        setDateTimeFormats(m_saved.DateFormat, m_saved.TimeFormat);
    }

    ScriptedSession& session(const QJsonArray& statements) { return m_scripts.add(statements); }

    // A frame over sql on db, open, with the edit toggle down when `editing`; the host says
    // its table computes `computed`.
    std::unique_ptr<TfraData> open(Connection& db, const QString& sql, bool editing,
                                   TDataHostKind kind = TDataHostKind::Other, const QStringList& computed = {})
    {
        m_hosts.push_back(std::make_unique<TestDataHost>(kind));
        m_hosts.back()->computed = computed;
        auto f = std::make_unique<TfraData>(nullptr, m_hosts.back().get());
        f->qryData.setConnection(&db);
        f->btnUpdate->setChecked(editing);
        f->SetSQL(sql);
        f->Prepare();
        f->Open();
        return f;
    }

    // A SQLite table k (id key, s text) with rows 1 a, 2 b, ... and a log of deleted ids in
    // the order they went.
    std::unique_ptr<Connection> sqlite(int rows = 5)
    {
        auto db = m_sqlite.connect();
        QStringList sql{u"create table k (id integer primary key, s varchar(10))"_s,
                        u"create table gone (n integer primary key autoincrement, id integer)"_s,
                        u"create trigger k_gone after delete on k begin insert into gone (id) values (old.id); end"_s};
        for (int i = 1; i <= rows; ++i)
            sql << u"insert into k values (%1, '%2')"_s.arg(i).arg(QChar(u'a' + i - 1));
        run(*db, sql);
        return db;
    }

    SqliteOdbc m_sqlite;

private:
    TqvOption m_saved = Option;
    ScriptedSessions m_scripts{home.path()};
    std::vector<std::unique_ptr<TestDataHost>> m_hosts;
};

#define REQUIRE_SQLITE()                                                                     \
    if (!SqliteOdbc::driverInstalled())                                                      \
    GTEST_SKIP() << "SQLite ODBC driver (libsqliteodbc) not installed"

} // namespace

// ---- aggregates -------------------------------------------------------------------------

TEST(AggregateText, TheNameIsBracketedInTheStatementAndPlainInTheMessage)
{
    struct Case {
        const char* why;
        TAggregate kind;
        QString name;
        QString sql;
        QString message;
    };
    const Case cases[] = {
        {"a blank stays inside the name", TAggregate::Count, u"my col"_s,
         u"select count([my col]) from (select * from t) as dummy"_s, u"[my col]列の件数 = 7"_s},
        {"a closing bracket is doubled", TAggregate::Sum, u"a]b"_s, u"select sum([a]]b]) from (select * from t) as dummy"_s,
         u"[a]b]列の合計 = 7"_s},
        {"a plain name is bracketed too", TAggregate::Average, u"n"_s, u"select avg([n]) from (select * from t) as dummy"_s,
         u"[n]列の平均 = 7"_s},
        {"max", TAggregate::Max, u"n"_s, u"select max([n]) from (select * from t) as dummy"_s, u"[n]列の最大 = 7"_s},
        {"min", TAggregate::Min, u"n"_s, u"select min([n]) from (select * from t) as dummy"_s, u"[n]列の最小 = 7"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AggregateSQL(c.kind, c.name, u"\r\n select * from t \r\n"_s), c.sql);
        EXPECT_EQ(AggregateMessage(c.kind, c.name, u"7"_s), c.message);
    }
}

TEST_F(FrameEditTest, AggregatesAskTheServerAndSayWhatCameBack)
{
    const QJsonArray cols{column(u"my col"_s, u"int"_s)};
    const QString base = u"select [my col] from t"_s;
    QJsonObject failing{{u"sql"_s, u"select avg([my col]) from (select [my col] from t) as dummy"_s},
                        {u"error"_s, QJsonObject{{u"number"_s, 8117}, {u"message"_s, u"Operand data type invalid"_s}}}};
    ScriptedSession& db = session(
        {answer(base, cols, QJsonArray{}),
         answer(u"select count([my col]) from (select [my col] from t) as dummy"_s, QJsonArray{column(u""_s, u"int"_s)},
                QJsonArray{QJsonArray{0}}),
         answer(u"select sum([my col]) from (select [my col] from t) as dummy"_s, QJsonArray{column(u""_s, u"int"_s)},
                QJsonArray{QJsonArray{QJsonValue()}}),
         failing});
    auto f = open(db, base, false);
    f->SelectedColumn = f->grdData1->Columns()[0];
    {
        Boxes boxes;
        f->mnuCount->trigger();
        f->mnuSum->trigger();
        f->mnuAverage->trigger();
        EXPECT_EQ(boxes.texts, (QStringList{u"[my col]列の件数 = 0"_s, u"レコードがありません"_s,
                                            u"集計情報を求めることができません。"_s}));
        EXPECT_EQ(boxes.icons, (QList<QMessageBox::Icon>{QMessageBox::NoIcon, QMessageBox::Warning, QMessageBox::Warning}));
    }
    EXPECT_EQ(f->qryData.recordCount(), 0);
    EXPECT_TRUE(f->qryData.isOpen());

    // The record-per-column grid names its field by the row under the pointer.
    f->btnGridType->trigger();
    f->SelectedColumn = nullptr;
    f->SelectedRow = f->grdData2->Rows()[0];
    Boxes boxes;
    f->mnuCount->trigger();
    EXPECT_EQ(boxes.texts, QStringList{u"[my col]列の件数 = 0"_s});
}

// ---- the edit toggle, NULL and the text editor ---------------------------------------------

TEST_F(FrameEditTest, AJoinCannotBeWrittenSoTheToggleGoesUpAndTheGridsStayReadOnly)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    run(*db, {u"create table o (id integer primary key, k_id integer)"_s, u"insert into o values (1, 1)"_s});
    auto f = open(*db, u"select k.s, o.id from k join o on o.k_id = k.id"_s, false);
    Boxes boxes;
    f->btnUpdate->trigger();
    EXPECT_EQ(boxes.texts, QStringList{u"この結果セットには書き込み出来ません。"_s});
    EXPECT_EQ(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    EXPECT_FALSE(f->btnUpdate->isChecked());
    EXPECT_TRUE(f->qryData.isOpen());
    EXPECT_TRUE(f->qryData.readOnly());
    EXPECT_FALSE(f->grdData1->Options() & dgEditing);
    EXPECT_FALSE(f->grdData2->Options() & dgEditing);
    EXPECT_FALSE(f->btnIns->isEnabled());

    // Ctrl+0 with the toggle up changes nothing.
    f->grdData1->SetSelectedIndex(0);
    sendKey(f->grdData1, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(f->qryData.field(0).asString(), u"a"_s);
}

TEST_F(FrameEditTest, CtrlZeroAndTheTextDialogReachTheDatabaseOnlyWithTheToggleDown)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, false);
    f->grdData1->SetSelectedIndex(1);
    sendKey(f->grdData1, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);

    {
        Boxes boxes;
        f->btnUpdate->trigger();
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    ASSERT_TRUE(f->btnUpdate->isChecked());
    ASSERT_FALSE(f->qryData.readOnly());
    f->grdData1->SetSelectedIndex(1);
    sendKey(f->grdData1, Qt::Key_0, Qt::KeypadModifier | Qt::ControlModifier);
    ASSERT_EQ(f->qryData.state(), DataSet::State::Edit);
    f->qryData.post();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"(null)"_s, u"b"_s}));

    // The text dialog behind the cell's button: an unchanged OK or a cancelled edit leaves
    // the record alone, an edit is written.
    f->resize(400, 300);
    f->show();
    for (const auto& [text, ok] : {std::pair(u"b"_s, true), std::pair(u"not this"_s, false)}) {
        clickCellButtonAnswering<TfrmMemo>(*f->grdData1, 1, 1, memoAnswer(text, ok));
        EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(f->qryData.field(1).asString(), u"b"_s);
    }
    clickCellButtonAnswering<TfrmMemo>(*f->grdData1, 1, 1, memoAnswer(u"two\r\nlines"_s, true));
    ASSERT_EQ(f->qryData.state(), DataSet::State::Edit);
    f->qryData.post();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"(null)"_s, u"two\r\nlines"_s}));
}

// Esc in the text dialog, typed where the user edits the text, closes it as キャンセル does:
// the record is not touched.
TEST_F(FrameEditTest, EscClosesTheTextDialogAndLeavesTheCell)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true);
    f->resize(400, 300);
    f->show();
    bool stillOpen = false;
    clickCellButtonAnswering<TfrmMemo>(*f->grdData1, 1, 1, [&stillOpen](TfrmMemo& memo) {
        QTest::keyClicks(memo.txtComment, u"not this"_s);
        QTest::keyClick(memo.txtComment, Qt::Key_Escape);
        stillOpen = memo.isVisible();
        if (stillOpen)
            memo.btnCancel->click();
    });
    EXPECT_FALSE(stillOpen) << "Esc closed the dialog";
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(f->qryData.field(1).asString(), u"b"_s);
}

// The record-per-column grid's cells carry the same button: the field runs down, the
// record across.
TEST_F(FrameEditTest, TheRecordPerColumnGridsCellButtonOpensTheTextDialog)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true);
    f->btnGridType->trigger();
    ASSERT_TRUE(f->grdData2->isVisibleTo(f.get()));
    f->resize(400, 300);
    f->show();
    clickCellButtonAnswering<TfrmMemo>(*f->grdData2, 1, 1, memoAnswer(u"not this"_s, false));
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
    clickCellButtonAnswering<TfrmMemo>(*f->grdData2, 1, 1, memoAnswer(u"across"_s, true));
    ASSERT_EQ(f->qryData.state(), DataSet::State::Edit);
    f->qryData.post();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"across"_s}));
}

TEST_F(FrameEditTest, ATitleDoubleClickSortsOnceAndTheNextOnACellOpensTheEditor)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true);
    f->resize(400, 300);
    f->show();
    Boxes closer;
    QHeaderView* titles = f->grdData1->horizontalHeader();
    const QPoint title(titles->sectionViewportPosition(1) + 5, titles->height() / 2);
    doubleClick(titles->viewport(), title);
    EXPECT_EQ(closer.dialogs, 0);
    EXPECT_EQ(f->Sort(), u"2"_s);
    EXPECT_FALSE(f->Desc());

    f->grdData1->SetSelectedIndex(1);
    const QRect cell = f->grdData1->visualRect(f->grdData1->model()->index(0, 1));
    doubleClick(f->grdData1->viewport(), cell.center());
    EXPECT_EQ(closer.dialogs, 1);
}

TEST_F(FrameEditTest, TheGeneratorsFrameOpensNoEditor)
{
    ScriptedSession& db = session({answer(u"select s from t"_s, QJsonArray{column(u"s"_s, u"varchar"_s)},
                                          QJsonArray{QJsonArray{u"x"_s}})});
    auto f = open(db, u"select s from t"_s, true, TDataHostKind::DataGenerator);
    f->grdData1->SetSelectedIndex(0);
    f->grdData1EditButtonClick();
    f->grdData1DblClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
}

// ---- delete, copy and paste ---------------------------------------------------------------

TEST_F(FrameEditTest, DeleteTakesTheSelectedRecordsLastFirstOrElseTheCurrentOne)
{
    REQUIRE_SQLITE();
    auto db = sqlite(5);
    auto f = open(*db, u"select id, s from k"_s, true);
    TBookmarkList& selected = f->grdData1->SelectedRows();
    for (int row : {3, 0, 2})
        selected.SetSelected(f->qryData.bookmarkAt(row), true);
    ASSERT_EQ(selected.Count(), 3);
    std::vector<QString> order;
    for (int i = selected.Count() - 1; i >= 0; --i) {
        f->qryData.gotoBookmark(selected.Items(i));
        order.push_back(f->qryData.field(0).asString());
    }
    {
        Boxes cancel(IDCANCEL);
        f->btnDel->trigger();
        EXPECT_EQ(cancel.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    EXPECT_EQ(column0(*db, u"select id from k"_s).size(), 5);
    {
        Boxes ok;
        f->btnDel->trigger();
        EXPECT_EQ(ok.icons, QList<QMessageBox::Icon>{QMessageBox::Question});
    }
    EXPECT_EQ(column0(*db, u"select id from gone order by n"_s), QStringList(order.begin(), order.end()));
    EXPECT_EQ(column0(*db, u"select id from k order by id"_s), (QStringList{u"2"_s, u"5"_s}));
    // Read again from the server.
    EXPECT_EQ(f->qryData.recordCount(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Nothing selected: the current record only.
    f->qryData.last();
    const QString current = f->qryData.field(0).asString();
    {
        Boxes ok;
        f->mnuDel->trigger();
    }
    EXPECT_EQ(column0(*db, u"select id from gone order by n"_s).last(), current);
    EXPECT_EQ(column0(*db, u"select id from k"_s).size(), 1);
}

TEST_F(FrameEditTest, DeletingFromAnEmptyResultAsksNothing)
{
    REQUIRE_SQLITE();
    auto db = sqlite(0);
    auto f = open(*db, u"select id, s from k"_s, true);
    Boxes boxes;
    f->btnDel->trigger();
    QTest::qWait(30);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(FrameEditTest, RecordsCopyThroughTheGridAndPasteAsNewRecords)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true);
    f->resize(400, 300);
    f->show();
    // Every grid of the program shares whether whole records are copied.
    const bool allColumns = AllColumnsSelected;
    const auto restore = qScopeGuard([allColumns] { AllColumnsSelected = allColumns; });
    AllColumnsSelected = true;
    f->grdData1->SelectedRows().SetSelected(f->qryData.bookmarkAt(1), true);
    f->mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"2\tb"_s);

    f->grdData1->SelectedRows().Clear();
    QApplication::clipboard()->setText(u"7\tg\r\n8\th\r\n"_s);
    f->mnuPaste->trigger();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"b"_s, u"g"_s, u"h"_s}));
}

// ---- keys on the cells ----------------------------------------------------------------------

namespace {

// Keeps what the grids tell the status line while it lives.
class StatusRecorder final : public IStatusLine {
public:
    StatusRecorder() : m_before(StatusLine()) { SetStatusLine(this); }
    ~StatusRecorder() override { SetStatusLine(m_before); }
    void SetLoopMessage(int, int) override {}
    void SetDefMessage() override {}
    void SetMessage(const QString& text) override { messages << text; }
    QStringList messages;

private:
    IStatusLine* m_before;
};

// The frame shown and active, so that a click gives a grid the keyboard as it does a user.
void showActive(TfraData& f)
{
    f.resize(600, 300);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
}

// A click on a cell of the visible grid: the record-per-row grid's (record, column), the
// record-per-column grid's (field row, record) turned round.
void clickCell(TfraData& f, int record, int dataCol)
{
    TqvDBGridV* grid = f.GridType() ? f.grdData1 : static_cast<TqvDBGridV*>(f.grdData2);
    const QModelIndex at = f.GridType() ? grid->model()->index(record, dataCol) : grid->model()->index(dataCol, record);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

// A key as the keyboard gives it: to the widget that holds the focus.
void type(int key, Qt::KeyboardModifiers mods = {})
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), mods);
}

QString editorText(TfraData& f)
{
    TqvDBGridV* grid = f.GridType() ? f.grdData1 : static_cast<TqvDBGridV*>(f.grdData2);
    return grid->InplaceEditor() ? grid->InplaceEditor()->text() : QString();
}

} // namespace

// A result that cannot be written, opened for editing as the option starts it, opens
// read-only: a letter or a digit typed on a cell is refused and told why, in both grids, and
// nothing moves.
TEST_F(FrameEditTest, KeysTypedOnACellThatTakesNoWritingAreRefusedAndTold)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    run(*db, {u"create table o (id integer primary key, k_id integer)"_s, u"insert into o values (1, 1)"_s,
              u"insert into o values (2, 2)"_s});
    auto f = open(*db, u"select o.id, k.s from o join k on k.id = o.k_id order by o.id"_s, true);
    ASSERT_FALSE(f->btnUpdate->isChecked());
    ASSERT_TRUE(f->qryData.readOnly());
    showActive(*f);
    StatusRecorder status;
    Boxes boxes;
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        f->SetGridType(rows);
        TqvDBGridV* grid = rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
        clickCell(*f, 1, 1);
        ASSERT_EQ(grid->DataLink()->ActiveRecord(), 1);
        ASSERT_EQ(grid->SelectedIndex(), 1);
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_X, {}}, {Qt::Key_7, {}}, {Qt::Key_Delete, {}}, {Qt::Key_0, Qt::ControlModifier}};
        for (const auto& [key, mods] : keys) {
            SCOPED_TRACE(key);
            for (QWidget* to : {QApplication::focusWidget(), static_cast<QWidget*>(grid)}) {
                status.messages.clear();
                QTest::keyClick(to, Qt::Key(key), mods);
                // with why: the driver names two tables
                EXPECT_EQ(status.messages,
                          QStringList{u"この結果セットには書き込み出来ません。列が複数のテーブルから来ています。"_s});
            }
        }
        EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(f->qryData.field(1).asString(), u"b"_s);
        EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        EXPECT_EQ(grid->DataLink()->ActiveRecord(), 1);
        EXPECT_EQ(grid->SelectedIndex(), 1);
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();

    // A read-only column of a writable result names the column.
    auto g = open(*db, u"select id, s from k"_s, true);
    g->qryData.field(1).setReadOnly(true);
    showActive(*g);
    clickCell(*g, 0, 1);
    status.messages.clear();
    type(Qt::Key_Q);
    EXPECT_EQ(g->qryData.state(), DataSet::State::Browse);
    ASSERT_FALSE(status.messages.isEmpty());
    EXPECT_EQ(status.messages.last(), u"列 s には書き込み出来ません。"_s);
    // Ctrl+0 there is refused the same way, without a box.
    status.messages.clear();
    type(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(g->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(g->qryData.field(1).asString(), u"a"_s);
    EXPECT_EQ(status.messages, QStringList{u"列 s には書き込み出来ません。"_s});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
}

// A table's data page whose every column the table computes opens read-only although the
// option asks for editing: the toggle up, no insert or delete, and the status line says why
// without a box. A click on the toggle says so at once in a box, and the next click is its own.
TEST_F(FrameEditTest, ATableResultWithEveryColumnComputedOpensReadOnlyAndSaysWhy)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    StatusRecorder status;
    Boxes boxes;
    const QString why = u"この結果セットには書き込み出来ません。テーブルの列をそのまま示す列がありません。"_s;
    auto f = open(*db, u"select id, s from k"_s, true, TDataHostKind::Table, {u"id"_s, u"s"_s});
    EXPECT_FALSE(f->btnUpdate->isChecked());
    EXPECT_TRUE(f->qryData.readOnly());
    for (QAction* a : {f->btnIns, f->btnDel, f->mnuIns, f->mnuDel})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(status.messages, QStringList{why});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();

    showActive(*f);
    status.messages.clear();
    QTest::mouseClick(f->tolLeft->widgetForAction(f->btnUpdate), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{u"この結果セットには書き込み出来ません。"_s});
    EXPECT_EQ(status.messages, QStringList{why});
    EXPECT_FALSE(f->btnUpdate->isChecked());
    EXPECT_FALSE(f->btnIns->isEnabled());
    QTest::mouseClick(f->tolLeft->widgetForAction(f->btnGridType), Qt::LeftButton);
    EXPECT_FALSE(f->GridType());
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"b"_s}));
}

// The table window's data page: click a text cell, F2, then End, Home, Left and Right move
// the caret in the cell's text; the column stays.
TEST_F(FrameEditTest, F2OpensTheCellsTextAndTheCaretKeysMoveInIt)
{
    REQUIRE_SQLITE();
    auto db = sqlite(0);
    run(*db, {u"create table w (id integer primary key, s varchar(10), u varchar(10))"_s,
              u"insert into w values (1, 'abc', 'u1')"_s, u"insert into w values (2, 'def', 'u2')"_s});
    auto f = open(*db, u"select id, s, u from w"_s, true, TDataHostKind::Table);
    showActive(*f);
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        f->SetGridType(rows);
        TqvDBGridV* grid = rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
        const int record = rows ? 0 : 1;
        clickCell(*f, record, 1);
        ASSERT_EQ(grid->SelectedIndex(), 1);
        ASSERT_EQ(QApplication::focusWidget(), grid->InplaceEditor());
        type(Qt::Key_F2);
        type(Qt::Key_End);
        type(Qt::Key_Z);
        type(Qt::Key_Home);
        type(Qt::Key_Y);
        type(Qt::Key_Right);
        type(Qt::Key_R);
        type(Qt::Key_End);
        type(Qt::Key_Left);
        type(Qt::Key_L);
        const QString want = rows ? u"yarbclz"_s : u"ydreflz"_s;
        EXPECT_EQ(editorText(*f), want);
        EXPECT_EQ(grid->SelectedIndex(), 1);
        EXPECT_EQ(grid->DataLink()->ActiveRecord(), record);
        type(Qt::Key_Return);
        f->qryData.checkBrowseMode();
        EXPECT_EQ(f->qryData.field(1).asString(), want);
        EXPECT_EQ(f->qryData.field(2).asString(), rows ? u"u1"_s : u"u2"_s);
    }
    EXPECT_EQ(column0(*db, u"select s from w order by id"_s), (QStringList{u"yarbclz"_s, u"ydreflz"_s}));
    EXPECT_EQ(column0(*db, u"select u from w order by id"_s), (QStringList{u"u1"_s, u"u2"_s}));
}

// Ctrl+V with nothing on the clipboard leaves the cell as it is and writes nothing; a paste on
// a cell that takes no writing is refused and told, as a typed key is.
TEST_F(FrameEditTest, APasteOfAnEmptyClipboardChangesNothingAndAReadOnlyCellRefusesOne)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true, TDataHostKind::Table);
    showActive(*f);
    StatusRecorder status;
    Boxes boxes;
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        f->SetGridType(rows);
        clickCell(*f, 0, 1);
        QApplication::clipboard()->clear();
        type(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editorText(*f), u"a"_s);
        EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
        f->mnuPaste->trigger();
        EXPECT_EQ(editorText(*f), u"a"_s);
        EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
    }
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"b"_s}));

    f->qryData.field(1).setReadOnly(true);
    f->SetGridType(true);
    clickCell(*f, 1, 1);
    QApplication::clipboard()->setText(u"pasted"_s);
    status.messages.clear();
    type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editorText(*f), u"b"_s);
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(status.messages, QStringList{u"列 s には書き込み出来ません。"_s});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"b"_s}));
}

// On the scripted session (the demo) an edit it has no answer for fails as a refused one does.
// Ctrl+C over a selected record posts the pending edit first: the failure is told once, the
// edit is not sent a second time, and the program goes on with the edit still open.
TEST_F(FrameEditTest, ACopyWhosePendingEditTheSessionCannotAnswerTellsItOnce)
{
    const QString sql = u"select a, id from x"_s;
    ScriptedSession& db = session({answer(sql, QJsonArray{column(u"a"_s, u"nvarchar"_s), column(u"id"_s, u"int"_s)},
                                          QJsonArray{QJsonArray{u"r1"_s, 1}, QJsonArray{u"r2"_s, 2}})});
    QStringList unanswered;
    const auto harness = ScriptedBackEnd::setFailureHandler([&unanswered](const QString& text) { unanswered << text; });
    const auto restore = qScopeGuard([&harness] { ScriptedBackEnd::setFailureHandler(harness); });
    auto f = open(db, sql, true);
    ASSERT_TRUE(f->btnUpdate->isChecked());
    showActive(*f);
    QHeaderView* indicator = f->grdData1->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(4, indicator->sectionViewportPosition(0) + indicator->sectionSize(0) / 2));
    ASSERT_EQ(f->grdData1->SelectedRows().Count(), 1);
    QApplication::clipboard()->setText(u"before"_s);
    Boxes boxes;
    type(Qt::Key_0, Qt::ControlModifier);
    ASSERT_EQ(f->qryData.state(), DataSet::State::Edit);
    type(Qt::Key_Tab);
    type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u" | "_s).toStdString();
    ASSERT_EQ(unanswered.size(), 1) << unanswered.join(u'\n').toStdString();
    // The post's first statement: a table without a key is asked for its triggers first.
    EXPECT_TRUE(unanswered[0].contains(u"ExecIsUpdateTrigger"_s) || unanswered[0].contains(u"UPDATE"_s))
        << unanswered[0].toStdString();
    EXPECT_EQ(f->qryData.state(), DataSet::State::Edit);
    EXPECT_TRUE(f->qryData.field(0).isNull());
    EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
}

// Pasted records wait in a transaction the user ends, and the status line says so; a paste
// whose first field is refused wrote nothing and leaves no transaction open behind it.
TEST_F(FrameEditTest, PastedRecordsWaitForTheCommitAndAPasteThatWroteNothingLeavesNoTransaction)
{
    REQUIRE_SQLITE();
    auto db = sqlite(2);
    auto f = open(*db, u"select id, s from k"_s, true);
    showActive(*f);
    StatusRecorder status;
    Boxes boxes;
    f->qryData.field(0).setReadOnly(true);
    clickCell(*f, 0, 1);
    QApplication::clipboard()->setText(u"7\tg\r\n"_s);
    type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts, QStringList{u"フィールド 'id' は変更できません。\n\n1 行目で貼り付けを中止しました。この行は書き込んでいません。"_s});
    EXPECT_FALSE(db->inTransaction()) << "nothing was written, nothing waits";
    EXPECT_TRUE(status.messages.filter(u"コミット"_s).isEmpty()) << status.messages.join(u" | "_s).toStdString();

    showActive(*f);
    f->qryData.field(0).setReadOnly(false);
    clickCell(*f, 0, 1);
    QApplication::clipboard()->setText(u"7\tg\r\n8\th\r\n"_s);
    type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(db->inTransaction());
    ASSERT_FALSE(status.messages.isEmpty());
    EXPECT_EQ(status.messages.constLast(),
              u"貼り付けた 2 件のレコードはコミットを待っています (コミットまたはロールバックで確定・取消します)。"_s);
    db->rollback();
    EXPECT_EQ(column0(*db, u"select s from k order by id"_s), (QStringList{u"a"_s, u"b"_s}));
}

// ---- the date editor ------------------------------------------------------------------------

class DateEditorTest : public FrameEditTest {
protected:
    std::unique_ptr<TfraData> frameOn(const QString& value, const QString& type = u"datetime"_s)
    {
        const QJsonValue v = value.isEmpty() ? QJsonValue() : QJsonValue(value);
        ScriptedSession& db = session({answer(u"select at from t"_s, QJsonArray{column(u"at"_s, type)},
                                              QJsonArray{QJsonArray{v}})});
        auto f = open(db, u"select at from t"_s, true);
        f->resize(400, 300);
        f->show();
        f->grdData1->SetSelectedIndex(0);
        return f;
    }

    static void pick(TfraData& f, QDate day)
    {
        ASSERT_TRUE(f.dtpInputDate->Dropped());
        emit f.dtpInputDate->calendarWidget()->activated(day);
    }

    static QDateTime stored(TfraData& f) { return f.qryData.field(0).value().toDateTime(); }

    // The date cell's button, clicked as a user does.
    static void clickDateButton(TfraData& f)
    {
        ASSERT_NE(openCellEditor(*f.grdData1, 0, 0), nullptr);
        clickCellButton(*f.grdData1);
    }
};

TEST_F(DateEditorTest, AFractionIsLeftOutOfThePickerAndKeptInThePickedValue)
{
    auto f = frameOn(u"2024-03-05 06:07:08.123"_s);
    clickDateButton(*f);
    ASSERT_TRUE(f->dtpInputDate->isVisible());
    EXPECT_EQ(f->dtpInputDate->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8), Qt::UTC));
    EXPECT_EQ(f->dtpInputDate->displayFormat(), Option.DateFormat + u' ' + Option.TimeFormat);
    pick(*f, QDate(2025, 1, 2));
    EXPECT_EQ(stored(*f), QDateTime(QDate(2025, 1, 2), QTime(6, 7, 8, 123), Qt::UTC));
    EXPECT_FALSE(f->dtpInputDate->isVisible());
}

// A datetime2 keeps its fraction to 100 ns through a pick, as the cell's editor shows it.
TEST_F(DateEditorTest, AFractionOf100NsIsKeptInThePickedValue)
{
    auto f = frameOn(u"2024-03-05 06:07:08.1234567"_s, u"datetime2"_s);
    clickDateButton(*f);
    pick(*f, QDate(2025, 1, 2));
    EXPECT_EQ(f->qryData.field(0).editText(), u"2025/01/02 06:07:08.1234567"_s);
}

// However narrow the column, the editor shows the whole date and time.
TEST_F(DateEditorTest, TheEditorShowsTheWholeValueInANarrowColumn)
{
    auto f = frameOn(u"2026-12-16 06:07:08"_s);
    f->grdData1->Columns()[0]->SetWidth(40);
    clickDateButton(*f);
    ASSERT_TRUE(f->dtpInputDate->isVisible());
    const QLineEdit* text = f->dtpInputDate->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(u"2026"_s)) << text->text().toStdString();
    EXPECT_GE(text->width() - 4, text->fontMetrics().horizontalAdvance(text->text())) << text->text().toStdString();
}

// A date cell's editor shows the whole value beside its button; the date editor its button
// opens lies over that cell, and its calendar drops below it, over no row above.
TEST_F(DateEditorTest, TheEditorsStayOnTheirCellAndShowTheWholeValue)
{
    auto f = frameOn(u"2024-04-03 12:34:56"_s);
    f->resize(400, 300);
    TDBGridInplaceEdit* cell = openCellEditor(*f->grdData1, 0, 0);
    ASSERT_NE(cell, nullptr);
    const int room = cell->width() - cell->textMargins().left() - cell->textMargins().right() - 4;
    EXPECT_GE(room, cell->fontMetrics().horizontalAdvance(cell->text())) << cell->text().toStdString();
    const QRect visual = f->grdData1->visualRect(f->grdData1->model()->index(0, 0));
    const QRect at(f->grdData1->viewport()->mapTo(f.get(), visual.topLeft()), visual.size());
    clickCellButton(*f->grdData1);
    ASSERT_TRUE(f->dtpInputDate->Dropped());
    const QRect picker = f->dtpInputDate->geometry();
    EXPECT_EQ(picker.left(), at.left());
    EXPECT_EQ(picker.top(), at.top()) << "the editor covers its own cell, not the row above";
    EXPECT_LE(picker.bottom(), at.bottom() + 1) << "nor the row below, but for the line between them";
    const QWidget* calendar = f->dtpInputDate->calendarWidget()->window();
    EXPECT_GE(calendar->geometry().top(), f->mapToGlobal(at.bottomLeft()).y()) << "the calendar drops below the cell";
}

// The calendar the editor drops names months and days in Japanese, as the program speaks.
TEST_F(DateEditorTest, TheCalendarSpeaksJapanese)
{
    auto f = frameOn(u"2026-12-16 06:07:08"_s);
    clickDateButton(*f);
    ASSERT_TRUE(f->dtpInputDate->Dropped());
    const QCalendarWidget* calendar = f->dtpInputDate->calendarWidget();
    const auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), u"12月"_s);
    const auto* days = calendar->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header << days->model()->index(0, column).data().toString();
    EXPECT_TRUE(header.contains(u"月"_s) && header.contains(u"日"_s)) << header.join(u' ').toStdString();
}

TEST_F(DateEditorTest, TwoDigitYearsDoNotMoveAPickedDateByACentury)
{
    Option.DateFormat = u"yy/MM/dd"_s;
    setDateTimeFormats(Option.DateFormat, Option.TimeFormat);
    for (const QDate day : {QDate(1949, 12, 31), QDate(2049, 12, 31)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        auto f = frameOn(u"2000-06-15 10:00:00"_s);
        clickDateButton(*f);
        pick(*f, day);
        EXPECT_EQ(stored(*f), QDateTime(day, QTime(10, 0), Qt::UTC));
    }
}

TEST_F(DateEditorTest, ANullOpensOnTodayWithoutTextUntilADayIsPicked)
{
    auto f = frameOn(QString());
    // The calendar closed without a day keeps the NULL.
    clickDateButton(*f);
    ASSERT_TRUE(f->dtpInputDate->Dropped());
    QTest::keyClick(f->dtpInputDate->calendarWidget()->window(), Qt::Key_Escape);
    EXPECT_FALSE(f->dtpInputDate->isVisible());
    EXPECT_TRUE(f->qryData.field(0).isNull());
    EXPECT_EQ(f->qryData.state(), DataSet::State::Browse);

    clickDateButton(*f);
    ASSERT_TRUE(f->dtpInputDate->isVisible());
    EXPECT_EQ(f->dtpInputDate->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(f->dtpInputDate->Blank());
    EXPECT_TRUE(f->dtpInputDate->text().isEmpty());
    const QDate day = QDate::currentDate().addDays(-3);
    pick(*f, day);
    EXPECT_EQ(stored(*f), QDateTime(day, QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(f->dtpInputDate->Blank());
    EXPECT_EQ(f->dtpInputDate->displayFormat(), Option.DateFormat);
}

// A NULL, or a datetime2 of a year before 100, which Qt's calendar cannot show: the calendar
// opens on today without text, and a day picked there, today's too, is written with the
// cell's own time of day.
TEST_F(DateEditorTest, ADayPickedOnACalendarShowingNoValueIsWritten)
{
    const QDate today = QDate::currentDate();
    const struct {
        QString held;
        QDate day;
        QString written;
    } cases[] = {
        {u"0050-06-01 10:11:12.1234567"_s, today.addDays(-3), u" 10:11:12.1234567"_s},
        {u"0050-06-01 10:11:12.1234567"_s, today, u" 10:11:12.1234567"_s},
        {QString(), today, u" 00:00:00.000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.held + u' ' + c.day.toString(Qt::ISODate)).toStdString());
        auto f = frameOn(c.held, u"datetime2"_s);
        clickDateButton(*f);
        ASSERT_TRUE(f->dtpInputDate->Dropped());
        EXPECT_TRUE(f->dtpInputDate->Blank());
        // As a click on the day does.
        emit f->dtpInputDate->calendarWidget()->clicked(c.day);
        EXPECT_EQ(f->qryData.field(0).storedText(), c.day.toString(u"yyyy-MM-dd"_s) + c.written);
        EXPECT_FALSE(f->dtpInputDate->isVisible());
    }
}

// Under every date and time format the options offer, in both grids, a date or time cell goes
// back whole: copied (Ctrl+C) and pasted over itself (Ctrl+V) it is the same value, its day (or
// a time's seconds) edited changes nothing else, and a record copied whole gives the same texts.
// A two-digit year keeps its century (0001, 1950 and 9999 included), a fraction its seven digits.
TEST_F(DateEditorTest, AValueCopiedPastedOrEditedInAPartGoesBackWholeUnderEveryFormat)
{
    const struct {
        QString type;
        QString held;
        QString edited;   // held, with its day (a time: its seconds) from 23 to 24
    } cells[] = {
        {u"date"_s, u"0001-01-23"_s, u"0001-01-24"_s},
        {u"datetime"_s, u"1950-04-23 07:08:09.127"_s, u"1950-04-24 07:08:09.127"_s},
        {u"smalldatetime"_s, u"2079-05-23 10:11:00"_s, u"2079-05-24 10:11:00"_s},
        {u"datetime2"_s, u"9999-12-23 07:08:09.1234567"_s, u"9999-12-24 07:08:09.1234567"_s},
        {u"datetime2"_s, u"1950-04-23 00:00:00.0000000"_s, u"1950-04-24 00:00:00.0000000"_s},
        {u"time"_s, u"07:08:23.1234567"_s, u"07:08:24.1234567"_s},
        {u"datetimeoffset"_s, u"2024-05-23 07:08:09.1234567 -05:00"_s, u"2024-05-24 07:08:09.1234567 -05:00"_s},
    };
    QJsonArray columns;
    QJsonArray row;
    QStringList names;
    for (const auto& c : cells) {
        names << u"c%1"_s.arg(names.size());
        columns.append(column(names.constLast(), c.type));
        row.append(c.held);
    }
    const QString sql = u"select %1 from t"_s.arg(names.join(u", "_s));
    auto f = open(session({answer(sql, columns, QJsonArray{row})}), sql, true);
    showActive(*f);
    Boxes boxes;
    const bool allColumns = AllColumnsSelected;
    const auto restore = qScopeGuard([allColumns] { AllColumnsSelected = allColumns; });
    const bool allRows = AllRowsSelected;
    const auto restoreRows = qScopeGuard([allRows] { AllRowsSelected = allRows; });
    // The instant a field holds: its stored text without the zeros that end a fraction.
    const auto instant = [&f](int c) {
        QString stored = f->qryData.field(c).storedText();
        static const QRegularExpression zeros(u"(\\.\\d*?)0+(?= |$)"_s);
        static const QRegularExpression dot(u"\\.(?= |$)"_s);
        return stored.replace(zeros, u"\\1"_s).replace(dot, QString());
    };
    // The instant a text stores in the cell's field, read as a typed or pasted text is.
    const auto storedFrom = [&f, &instant](int c, const QString& text) {
        f->qryData.edit();
        f->qryData.field(c).setAsString(text);
        const QString stored = instant(c);
        f->qryData.cancel();
        return stored;
    };
    for (const QString& dateFormat : {u"yy/MM/dd"_s, u"yyyy/MM/dd"_s, u"MM/dd/yy"_s, u"MM/dd/yyyy"_s, u"dd/MM/yy"_s,
                                      u"dd/MM/yyyy"_s})
        for (const QString& timeFormat : {u"HH:mm:ss"_s, u"HH:mm:ss.zzz"_s})
            for (const bool rows : {true, false}) {
                SCOPED_TRACE((dateFormat + u' ' + timeFormat + (rows ? u" rows"_s : u" columns"_s)).toStdString());
                Option.DateFormat = dateFormat;
                Option.TimeFormat = timeFormat;
                setDateTimeFormats(dateFormat, timeFormat);
                f->SetGridType(rows);
                QStringList offered;
                for (int c = 0; c < int(std::size(cells)); ++c) {
                    SCOPED_TRACE(cells[c].held.toStdString());
                    const QString held = storedFrom(c, cells[c].held);
                    const QString edited = storedFrom(c, cells[c].edited);
                    clickCell(*f, 0, c);
                    type(Qt::Key_A, Qt::ControlModifier);
                    offered << editorText(*f);
                    type(Qt::Key_C, Qt::ControlModifier);
                    EXPECT_EQ(QApplication::clipboard()->text(), offered.constLast());
                    type(Qt::Key_V, Qt::ControlModifier);
                    type(Qt::Key_Return);
                    EXPECT_EQ(instant(c), held) << "pasted back";
                    type(Qt::Key_Escape);
                    type(Qt::Key_Escape);
                    ASSERT_EQ(f->qryData.state(), DataSet::State::Browse);

                    clickCell(*f, 0, c);
                    type(Qt::Key_A, Qt::ControlModifier);
                    QString text = editorText(*f);
                    const qsizetype day = text.indexOf(u"23"_s);
                    ASSERT_GE(day, 0) << text.toStdString();
                    QTest::keyClicks(QApplication::focusWidget(), text.replace(day, 2, u"24"_s));
                    type(Qt::Key_Return);
                    EXPECT_EQ(instant(c), edited) << "edited as " << text.toStdString();
                    type(Qt::Key_Escape);
                    type(Qt::Key_Escape);
                    ASSERT_EQ(f->qryData.state(), DataSet::State::Browse);
                }
                // The whole record, as the indicator selects it: each value as its editor offers it.
                AllColumnsSelected = true;
                AllRowsSelected = true;
                TqvDBGridV* grid = rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
                grid->SelectedRows().SetSelected(f->qryData.bookmarkAt(0), true);
                f->mnuCopy->trigger();
                grid->SelectedRows().Clear();
                EXPECT_EQ(QApplication::clipboard()->text().split(u'\t'), offered);
            }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
}

// Every text a float or real cell gives out is its whole value: its editor's text, its copy
// (Ctrl+C), the records' copy in both grids, the result's clipboard exports and its INSERT
// script. Each reads back as the value held, with strtod or strtof and through the field's own
// reading of typed text, and a real also through a double, as SQL Server reads a literal. A
// value pasted over itself is the same value, so nothing is written. The grids still show 15
// digits (a real 7): 123456789.12345679 shows as 123456789.123457 and copied thus would be
// another number.
TEST_F(FrameEditTest, AFloatOrRealGoesOutWholeInEveryTextAndReadsBackAsItsValue)
{
    const struct {
        double value;   // a real's held as a float
        bool real;
        QString offered;   // the editor's text and the cell's copy
    } cells[] = {
        {0.1 + 0.2, false, u"0.30000000000000004"_s},
        {123456789.12345679, false, u"123456789.12345679"_s},
        {1e-310, false, u"1E-310"_s},
        {5e-324, false, u"5E-324"_s},
        {-0.0, false, u"-0"_s},
        {1.7976931348623157e308, false, u"1.7976931348623157E308"_s},
        {-1.7976931348623157e308, false, u"-1.7976931348623157E308"_s},
        {2.2250738585072014e-308, false, u"2.2250738585072014E-308"_s},
        {double(3.4028235e38f), true, u"3.4028235E38"_s},
        {double(-3.4028235e38f), true, u"-3.4028235E38"_s},
        {double(1e-45f), true, u"1E-45"_s},
        {double(1.1754944e-38f), true, u"1.1754944E-38"_s},
        {double(16777216.0f), true, u"1.6777216E7"_s},
        {double(1.2345678f), true, u"1.2345678"_s},
        {double(-0.0f), true, u"-0"_s},
        // Its shortest text read as a double narrows to the next real.
        {double(7.038531e-26f), true, u"7.03853069E-26"_s},
    };
    QJsonArray columns;
    QJsonArray row;
    QStringList names;
    for (const auto& c : cells) {
        names << u"c%1"_s.arg(names.size());
        columns.append(column(names.constLast(), c.real ? u"real"_s : u"float"_s));
        // What a fetch stores, as the driver hands the value over.
        row.append(c.real ? roundTripText(float(c.value)) : roundTripText(c.value));
    }
    const QString sql = u"select %1 from t"_s.arg(names.join(u", "_s));
    auto f = open(session({answer(sql, columns, QJsonArray{row})}), sql, true);
    showActive(*f);
    Boxes boxes;
    const bool allColumns = AllColumnsSelected;
    const auto restore = qScopeGuard([allColumns] { AllColumnsSelected = allColumns; });
    const bool allRows = AllRowsSelected;
    const auto restoreRows = qScopeGuard([allRows] { AllRowsSelected = allRows; });
    Field& first = f->qryData.field(0);
    ASSERT_EQ(first.dataType(), FieldType::Float);
    ASSERT_EQ(f->qryData.field(8).dataType(), FieldType::Single);
    EXPECT_EQ(f->grdData1->model()->index(0, 1).data().toString(), u"123456789.123457"_s) << "the grid shows 15 digits";
    EXPECT_EQ(f->grdData1->model()->index(0, 13).data().toString(), u"1.234568"_s) << "and a real 7";

    // The text read back: the same bits (-0 keeps its sign), and what the field stores for it
    // typed or pasted is what it holds.
    const auto readsBack = [&f, &cells](int c, const QString& text) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray latin = text.toLatin1();
        if (cells[c].real) {
            const float held = float(cells[c].value);
            EXPECT_EQ(std::bit_cast<quint32>(std::strtof(latin.constData(), nullptr)), std::bit_cast<quint32>(held));
            EXPECT_EQ(std::bit_cast<quint32>(float(std::strtod(latin.constData(), nullptr))), std::bit_cast<quint32>(held));
        } else {
            EXPECT_EQ(std::bit_cast<quint64>(std::strtod(latin.constData(), nullptr)), std::bit_cast<quint64>(cells[c].value));
        }
        Field& field = f->qryData.field(c);
        const QString held = field.storedText();
        f->qryData.edit();
        field.setAsString(text);
        EXPECT_EQ(field.storedText(), held);
        f->qryData.cancel();
    };
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        f->SetGridType(rows);
        QStringList offered;
        for (int c = 0; c < int(std::size(cells)); ++c) {
            SCOPED_TRACE(cells[c].offered.toStdString());
            const QString held = f->qryData.field(c).storedText();
            clickCell(*f, 0, c);
            type(Qt::Key_A, Qt::ControlModifier);
            offered << editorText(*f);
            EXPECT_EQ(offered.constLast(), cells[c].offered);
            type(Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), offered.constLast());
            type(Qt::Key_V, Qt::ControlModifier);
            type(Qt::Key_Return);
            EXPECT_EQ(f->qryData.field(c).storedText(), held) << "pasted over itself";
            type(Qt::Key_Escape);
            type(Qt::Key_Escape);
            ASSERT_EQ(f->qryData.state(), DataSet::State::Browse);
            readsBack(c, offered.constLast());
        }
        AllColumnsSelected = true;
        AllRowsSelected = true;
        TqvDBGridV* grid = rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
        grid->SelectedRows().SetSelected(f->qryData.bookmarkAt(0), true);
        f->mnuCopy->trigger();
        grid->SelectedRows().Clear();
        EXPECT_EQ(QApplication::clipboard()->text().split(u'\t'), offered) << "the record's copy";
    }

    // The result's exports and its INSERT script.
    for (const QChar separator : {u'\t', u','}) {
        const QStringList exported = ResultClipboardText(f->qryData, std::nullopt, separator).text.chopped(2).split(separator);
        ASSERT_EQ(exported.size(), qsizetype(std::size(cells)));
        for (int c = 0; c < int(std::size(cells)); ++c)
            readsBack(c, exported[c]);
    }
    Option.Encoding = 2;
    const QString path = home.path() + u"/insert.sql"_s;
    WriteInsertScript(f->qryData, u"t"_s, InsertColumns(f->qryData, u"t"_s), path, OptionEncoding());
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    const qsizetype values = text.indexOf(u"VALUES ("_s);
    ASSERT_GE(values, 0) << text.toStdString();
    const QStringList literals = text.mid(values + 8, text.indexOf(u')', values) - values - 8).split(u", "_s);
    ASSERT_EQ(literals.size(), qsizetype(std::size(cells))) << text.toStdString();
    for (int c = 0; c < int(std::size(cells)); ++c)
        readsBack(c, literals[c]);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
}

// The calendar offers its column's own dates: datetime from 1753, smalldatetime from 1900 to
// 2079-06-06, datetime2 from the first day Qt's date editor shows (earlier days are typed).
TEST_F(DateEditorTest, TheCalendarOffersTheDatesItsColumnHolds)
{
    const struct {
        QString type;
        QDate first;
        QDate last;
    } cases[] = {
        {u"datetime"_s, QDate(1753, 1, 1), QDate(9999, 12, 31)},
        {u"smalldatetime"_s, QDate(1900, 1, 1), QDate(2079, 6, 6)},
        {u"datetime2"_s, QDate(100, 1, 1), QDate(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        auto f = frameOn(u"2000-06-15 10:00:00"_s, c.type);
        clickDateButton(*f);
        ASSERT_TRUE(f->dtpInputDate->Dropped());
        EXPECT_EQ(f->dtpInputDate->minimumDate(), c.first);
        EXPECT_EQ(f->dtpInputDate->maximumDate(), c.last);
        EXPECT_EQ(f->dtpInputDate->calendarWidget()->minimumDate(), c.first);
        QTest::keyClick(f->dtpInputDate->calendarWidget()->window(), Qt::Key_Escape);
    }
}

} // namespace rdata_edit_test
