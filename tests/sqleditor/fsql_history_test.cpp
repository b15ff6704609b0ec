// The SQL window's history, its history dialog and its script files, against an object list
// window on the scripted session, with the history in the options' temporary folder.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "sqleditor/fsqllog.h"
#include "support/qvtest.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace fsql_history_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-v13.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A file that cannot be opened gives a marker text instead of no bytes, so a comparison can tell
// it from an empty file and the failure output shows the reason.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Start-up is a method the tests call, not a SetUp, because some tests must put index files into
// the folder before the windows are created and read them.
class SqlHistoryTest : public TempHomeTest {
protected:
    void start()
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        auto connection = std::make_unique<ScriptedSession>(fixture(), u"fsql-v13"_s);
        // The pointer is taken before ownership moves to the object list window. It stays usable
        // while that window lives and lets tests count the calls made.
        session = connection.get();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
        ASSERT_NE(owner, nullptr);
        window = TfrmSQL::Create(*owner);
        // File names are appended to this directly, so the folder must end with a separator.
        temp = Option.TempDir;
    }
    void TearDown() override
    {
        // As the windows may still read Option while they are destroyed, it is restored only after
        // they are gone.
        main.reset();
        Option = m_option;
    }

    TqvMemo& memo() const { return *window->fraMemo->txtSQL; }
    // Runs text as the user would: typed, then executed.
    void runTyped(const QString& text)
    {
        // The old text is cleared first and the new one inserted as an edit, because the history
        // only takes a text that was changed. The box answers are a member, so they remain in
        // place after this call returns.
        memo().setText(QString());
        memo().insert(text);
        boxes = std::make_unique<BoxAnswers>();
        window->actExecExecute();
    }
    QStringList indexOnDisk(const QString& name) const
    {
        return readTextLines(temp + name, TextCodec::of(TextEncoding::Utf8));
    }
    // The history dialog over the window, built but not modal.
    std::unique_ptr<TfrmSQLLog> dialog()
    {
        // Built directly because the action in the window runs the dialog modally, which would
        // block the test until it closes.
        auto d = std::make_unique<TfrmSQLLog>(*window, ProgramHistoryStore(*main));
        d->show();
        return d;
    }
    void entry(const QString& name, const QByteArray& text) const { writeBytes(temp + name, text); }

    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    ScriptedSession* session = nullptr;
    TfrmObject* owner = nullptr;
    QPointer<TfrmSQL> window;
    std::unique_ptr<BoxAnswers> boxes;
    QString temp;

private:
    TqvOption m_option = Option;
};

} // namespace

TEST_F(SqlHistoryTest, ChangedTextsBecomeEntriesNewestFirst)
{
    start();
    EXPECT_TRUE(QFile::exists(temp + u"SQLLOG.IDX"_s)) << "creation writes both indexes";
    EXPECT_TRUE(QFile::exists(temp + u"SQLLOGF.IDX"_s));

    runTyped(u"select 1 as a"_s);
    runTyped(u"select 2 as b"_s);
    window->actExecExecute();   // unchanged: no third entry
    // Position 0 is the newest entry. Each new entry gets the next file number and goes to the
    // front of the index, so SQLLOG2.SQL stands before SQLLOG1.SQL.
    EXPECT_EQ(window->FLog, 0);
    EXPECT_EQ(SQLLogIndex, QStringList({u"SQLLOG2.SQL"_s, u"SQLLOG1.SQL"_s}));
    EXPECT_EQ(indexOnDisk(u"SQLLOG.IDX"_s), SQLLogIndex);
    // The file ends with a line break that the typed text did not have.
    EXPECT_EQ(bytesOf(temp + u"SQLLOG1.SQL"_s), QByteArray("select 1 as a\r\n"));
    EXPECT_EQ(bytesOf(temp + u"SQLLOG2.SQL"_s), QByteArray("select 2 as b\r\n"));
    EXPECT_FALSE(memo().isModified());
}

TEST_F(SqlHistoryTest, PrevAndNextWalkTheEntriesDownToAnEmptyEditor)
{
    start();
    memo().insert(u"kept"_s);
    window->actPrev->trigger();
    window->actNext->trigger();
    // A position of -1 means that no entry is shown.
    EXPECT_EQ(window->FLog, -1) << "no history and no position: nothing happens";
    EXPECT_EQ(memo().text(), u"kept"_s);

    runTyped(u"select 1 as a"_s);
    runTyped(u"select 2 as b"_s);
    struct Step {
        QAction* action;
        int flog;
        QString text;
    };
    // After two runs the position is 0. Prev goes up to 1, the older text, and stops there; Next
    // goes back to 0, then to -1 with an empty editor, and stays there.
    const Step steps[] = {
        {window->actPrev, 1, u"select 1 as a"_s},
        {window->actPrev, 1, u"select 1 as a"_s},   // the oldest stays
        {window->actNext, 0, u"select 2 as b"_s},
        {window->actNext, -1, QString()},
        {window->actNext, -1, QString()},
    };
    for (const Step& s : steps) {
        s.action->trigger();
        EXPECT_EQ(window->FLog, s.flog);
        EXPECT_EQ(memo().text(), s.text);
        EXPECT_FALSE(memo().isModified());
    }
    // Loading an entry leaves the editor unmodified, and that is what keeps the following run from
    // adding a third entry.
    window->actPrev->trigger();
    window->actExecExecute();
    EXPECT_EQ(SQLLogIndex.size(), 2) << "a text loaded from the history is not written again";
}

TEST_F(SqlHistoryTest, SizeZeroWritesNothingAndLeavesThePosition)
{
    start();
    // Set after the start, so the windows are created with the usual size and only the run sees
    // zero. The editor still ends up unmodified although nothing was stored.
    Option.SQLBuf = 0;
    runTyped(u"select 1 as a"_s);
    EXPECT_EQ(window->FLog, -1);
    EXPECT_TRUE(SQLLogIndex.isEmpty());
    EXPECT_FALSE(QFile::exists(temp + u"SQLLOG1.SQL"_s));
    EXPECT_FALSE(memo().isModified());
}

TEST_F(SqlHistoryTest, IndexUnreadableAtStartIsNeverWrittenAndTheRunGoesOn)
{
    const QString folder = DefaultOption().TempDir;
    ASSERT_TRUE(QDir().mkpath(folder));
    // In UTF-8 the byte C3 opens a two-byte character and must be followed by a byte from 80 to
    // BF. 28 is not one, so the index cannot be decoded.
    const QByteArray broken("\xC3\x28 SQLLOG1.SQL\r\n");
    writeBytes(folder + u"SQLLOG.IDX"_s, broken);
    start();
    // Guards the premise: the broken file was written before the start into the default folder,
    // and the test proves nothing if the program uses another one.
    ASSERT_EQ(temp, folder);
    EXPECT_EQ(bytesOf(temp + u"SQLLOG.IDX"_s), broken) << "not at creation";
    EXPECT_TRUE(main->MessageText().contains(u"SQLLOG.IDX"_s)) << main->MessageText().toStdString();

    const size_t before = session->calls().size();
    runTyped(u"select 1 as a"_s);
    EXPECT_EQ(session->calls().size(), before + 2) << "use line and statement still run";
    EXPECT_EQ(bytesOf(temp + u"SQLLOG.IDX"_s), broken) << "nor by a new entry";
    EXPECT_FALSE(QFile::exists(temp + u"SQLLOG1.SQL"_s));
    // No entry was made, so the position stays at -1, and the message pane names the index that
    // stopped it.
    EXPECT_EQ(window->FLog, -1);
    EXPECT_TRUE(window->txtMessage->toPlainText().contains(u"SQLLOG.IDX"_s));
}

TEST_F(SqlHistoryTest, FailedEntryWriteIsReportedAndTheRunGoesOn)
{
    start();
    // A folder of that name makes opening the entry file for writing fail, without depending on
    // access rights.
    ASSERT_TRUE(QDir(temp).mkdir(u"SQLLOG1.SQL"_s)) << "a folder in the way of the entry";
    const size_t before = session->calls().size();
    runTyped(u"select 1 as a"_s);
    EXPECT_EQ(session->calls().size(), before + 2);
    EXPECT_EQ(window->FLog, -1);
    EXPECT_TRUE(SQLLogIndex.isEmpty());
    EXPECT_TRUE(window->txtMessage->toPlainText().startsWith(u"SQL履歴に保存できませんでした。"_s));
}

TEST_F(SqlHistoryTest, ChoosingAFavouriteSetsItsIndexAsThePosition)
{
    start();
    // Entries are appended here, so row and number differ by one: row 3 is SQLLOG4.SQL. Favourites
    // get other texts than the history so that the editor shows which list was read.
    for (int n = 1; n <= 4; ++n) {
        SQLLogIndex << u"SQLLOG%1.SQL"_s.arg(n);
        entry(SQLLogIndex.last(), "history " + QByteArray::number(n));
        // A line of the favourites index is the file name, a space and the caption. Both places
        // marked %1 are filled by the single arg call.
        SQLLogFavoriteIndex << u"SQLLOGF%1.SQL 名前%1"_s.arg(n);
        // The literal is split after the byte order mark because a hex escape takes in every hex
        // digit that follows, and the f of the next word is one.
        entry(u"SQLLOGF%1.SQL"_s.arg(n), "\xEF\xBB\xBF" "favourite " + QByteArray::number(n) + "\r\n");
    }
    // Must be queued before the action is triggered: the dialog then runs its own event loop, and
    // the timer fires inside it to choose the third favourite.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmSQLLog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->pagSQLList->setCurrentIndex(1);
        d->lstSQL->selectOnly(2);
        d->btnSelect->trigger();
    });
    window->actLog->trigger();
    EXPECT_EQ(window->FLog, 2);
    EXPECT_EQ(memo().text(), u"favourite 3"_s);
    window->actPrev->trigger();
    // Prev steps through the history even though the position came from the favourites: from 2 it
    // goes to 3, which is SQLLOG4.SQL.
    EXPECT_EQ(memo().text(), u"history 4"_s);
}

TEST_F(SqlHistoryTest, DialogListsEveryEntryAndAMissingFileAsAnEmptyRow)
{
    start();
    // SQLLOG9.SQL gets no file. The rows must follow the index, not the numbers, and the missing
    // file must keep its row so that rows and index entries stay in step.
    SQLLogIndex = QStringList{u"SQLLOG2.SQL"_s, u"SQLLOG9.SQL"_s, u"SQLLOG1.SQL"_s};
    entry(u"SQLLOG1.SQL"_s, "select 1\r\nfrom a\r\n");
    entry(u"SQLLOG2.SQL"_s, "select 2\r\n");
    auto d = dialog();
    ASSERT_EQ(d->lstSQL->count(), 3);
    EXPECT_EQ(d->lstSQL->columns()[0].caption, u"発行日時"_s);
    EXPECT_EQ(d->lstSQL->columns()[1].caption, u"SQL文"_s);
    EXPECT_EQ(d->lstSQL->item(0).subItems, QStringList{u"select 2"_s});
    EXPECT_EQ(d->lstSQL->item(1).caption, QString());
    EXPECT_EQ(d->lstSQL->item(1).subItems, QStringList{QString()});
    // In the list the lines of a statement are joined with a space, while the text box below keeps
    // the line break and drops only the last one.
    EXPECT_EQ(d->lstSQL->item(2).subItems, QStringList{u"select 1 from a"_s});
    EXPECT_EQ(d->lstSQL->item(2).caption,
              QFileInfo(temp + u"SQLLOG1.SQL"_s).lastModified().toString(Option.DateFormat + u' ' + Option.TimeFormat));
    EXPECT_FALSE(d->btnSelect->isEnabled());

    d->lstSQL->selectOnly(2);
    EXPECT_EQ(d->txtSQL->text(), u"select 1\r\nfrom a"_s);
    EXPECT_TRUE(d->btnRegist->isEnabled());
    d->close();
    // The result is a letter for the page, H for history and F for favourites, followed by the
    // chosen row; -1 stands for no choice.
    EXPECT_EQ(d->Result(), u"H-1"_s) << "the close box chooses nothing";
}

TEST_F(SqlHistoryTest, RegisteringKeepsTheFirstSelectedRowOnTop)
{
    start();
    SQLLogIndex = QStringList{u"SQLLOG3.SQL"_s, u"SQLLOG2.SQL"_s, u"SQLLOG1.SQL"_s};
    // Each file contains its own name, so a copy shows which entry it came from.
    for (const QString& name : std::as_const(SQLLogIndex))
        entry(name, name.toLatin1());
    auto d = dialog();
    d->lstSQL->setSelected(0, true);
    d->lstSQL->setSelected(2, true);
    BoxAnswers answers;
    d->btnRegist->trigger();
    EXPECT_EQ(answers.texts, QStringList{u"お気に入りSQLに登録しました。"_s});
    // Selected rows are registered from the bottom up, each going to the top. Row 2 becomes
    // SQLLOGF1.SQL, then row 0 becomes SQLLOGF2.SQL and ends above it, as in the history.
    EXPECT_EQ(SQLLogFavoriteIndex, QStringList({u"SQLLOGF2.SQL お気に入りSQL"_s, u"SQLLOGF1.SQL お気に入りSQL"_s}));
    // The copy gains a byte order mark and a closing line break, neither of which the history file
    // had.
    EXPECT_EQ(bytesOf(temp + u"SQLLOGF1.SQL"_s), QByteArray("\xEF\xBB\xBFSQLLOG1.SQL\r\n"));
    EXPECT_EQ(indexOnDisk(u"SQLLOGF.IDX"_s), SQLLogFavoriteIndex);

    // A favourite renamed to a text naming file 3 blocks that number.
    d->pagSQLList->setCurrentIndex(1);
    ASSERT_EQ(d->lstSQL->count(), 2);
    EXPECT_EQ(d->lstSQL->columns()[0].caption, u"SQL名"_s);
    EXPECT_FALSE(d->btnRegist->isEnabled());
    // Only the caption is edited: the outer spaces are cut and the file name stays in front.
    d->lstSQL->model()->setData(d->lstSQL->model()->index(1, 0), u"  元は SQLLOGF3.SQL  "_s, Qt::EditRole);
    EXPECT_EQ(SQLLogFavoriteIndex[1], u"SQLLOGF1.SQL 元は SQLLOGF3.SQL"_s);
    // Numbers are looked for in the whole line, captions included. Files 1 and 2 are taken and the
    // caption mentions 3, so 4 is the next free one.
    EXPECT_EQ(FreeFavoriteNumber(SQLLogFavoriteIndex), 4);
    d->close();
    EXPECT_EQ(d->Result(), u"F-1"_s);
}

TEST_F(SqlHistoryTest, RegisteringIntoAnUnreadableFavouritesIndexFails)
{
    const QString folder = DefaultOption().TempDir;
    ASSERT_TRUE(QDir().mkpath(folder));
    // Not valid UTF-8, and written before the start so that the program meets it when it reads the
    // index.
    writeBytes(folder + u"SQLLOGF.IDX"_s, "\xC3\x28\r\n");
    start();
    SQLLogIndex = QStringList{u"SQLLOG1.SQL"_s};
    entry(u"SQLLOG1.SQL"_s, "select 1");
    auto d = dialog();
    d->lstSQL->selectOnly(0);
    BoxAnswers answers;
    d->btnRegist->trigger();
    EXPECT_EQ(answers.texts, QStringList{u"ファイルの書き込みに失敗しました。"_s});
    // The refusal has to leave no trace: the index keeps its bytes and no favourite file is left
    // without a line in it.
    EXPECT_EQ(bytesOf(temp + u"SQLLOGF.IDX"_s), QByteArray("\xC3\x28\r\n"));
    EXPECT_FALSE(QFile::exists(temp + u"SQLLOGF1.SQL"_s));
}

TEST_F(SqlHistoryTest, MovingTakesOneRowAndDeletingLeavesTheFiles)
{
    start();
    SQLLogIndex = QStringList{u"SQLLOG3.SQL"_s, u"SQLLOG2.SQL"_s, u"SQLLOG1.SQL"_s};
    for (const QString& name : std::as_const(SQLLogIndex))
        entry(name, name.toLatin1());
    auto d = dialog();
    d->lstSQL->setSelected(0, true);
    d->lstSQL->setSelected(1, true);
    {
        BoxAnswers answers;
        d->btnDown->trigger();
        EXPECT_EQ(answers.texts, QStringList{u"同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"_s});
    }
    EXPECT_EQ(SQLLogIndex[0], u"SQLLOG3.SQL"_s);

    d->lstSQL->selectOnly(2);
    d->btnUp->trigger();
    EXPECT_EQ(SQLLogIndex, QStringList({u"SQLLOG3.SQL"_s, u"SQLLOG1.SQL"_s, u"SQLLOG2.SQL"_s}));
    EXPECT_EQ(d->lstSQL->item(1).subItems, QStringList{u"SQLLOG1.SQL"_s});
    // The selection follows the moved entry from row 2 to row 1, so pressing the button again
    // would move the same entry.
    EXPECT_EQ(d->lstSQL->selectedRows(), QList<int>{1});
    d->lstSQL->selectOnly(0);
    d->btnUp->trigger();
    EXPECT_EQ(SQLLogIndex[0], u"SQLLOG3.SQL"_s) << "the first row stays";

    // Row 0 is still selected from the step before, so this makes two selected rows, and deleting
    // them leaves only the middle entry.
    d->lstSQL->setSelected(2, true);
    d->btnDel->trigger();
    EXPECT_EQ(SQLLogIndex, QStringList{u"SQLLOG1.SQL"_s});
    EXPECT_EQ(d->lstSQL->count(), 1);
    EXPECT_TRUE(QFile::exists(temp + u"SQLLOG3.SQL"_s));
    EXPECT_EQ(indexOnDisk(u"SQLLOG.IDX"_s), QStringList()) << "the index follows later, not now";
}

TEST_F(SqlHistoryTest, DroppedFilesLoadSortedIgnoringCase)
{
    start();
    QTemporaryDir files;
    for (const char* name : {"b.sql", "A.sql", "c.sql"})
        writeBytes(files.filePath(QString::fromLatin1(name)), QByteArray("-- ") + name + "\r\n");
    memo().insert(u"old"_s);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(files.filePath(u"b.sql"_s)), QUrl::fromLocalFile(files.filePath(u"A.sql"_s)),
                  QUrl::fromLocalFile(files.filePath(u"c.sql"_s))});
    // The drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, where the editor receives its drag events. The entry has to come first
    // and be accepted before the drop.
    QCoreApplication::sendEvent(memo().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    const QString loaded = u"-- A.sql\r\n-- b.sql\r\n-- c.sql"_s;
    // Waits up to five seconds because the files may be loaded after the drop event has returned.
    // The old text is replaced, and no break follows the last file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo().text() == loaded; }, 5000)) << memo().text().toStdString();
    int line = -1;
    int index = -1;
    memo().getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 0);

    BoxAnswers answers;
    // The first file can be read and the second cannot. The exception must come before the editor
    // is touched, or the text of A.sql alone would replace what was loaded.
    EXPECT_THROW(window->OpenFiles({files.filePath(u"A.sql"_s), files.filePath(u"missing.sql"_s)}), TextFileError);
    EXPECT_EQ(memo().text(), loaded) << "a failed read changes nothing";
}

TEST_F(SqlHistoryTest, SavedScriptHasNoByteOrderMarkInAnyEncoding)
{
    start();
    memo().insert(u"select 'あ'\r\nfrom t"_s);
    QTemporaryDir files;
    const QString path = files.filePath(u"Script.sql"_s);
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        Option.Encoding = code;
        window->SaveToFile(path);
        const TextCodec& codec = TextCodec::fromCode(code);
        EXPECT_EQ(bytesOf(path), codec.encode(u"select 'あ'\r\nfrom t\r\n"));
        // Decoding the bytes again catches a loss that the comparison above cannot see: if the
        // encoding dropped the Japanese letter, both sides there would lack it.
        EXPECT_EQ(codec.decode(bytesOf(path)), u"select 'あ'\r\nfrom t\r\n"_s);
    }
}

} // namespace fsql_history_test
