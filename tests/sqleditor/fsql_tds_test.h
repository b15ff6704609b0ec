#pragma once
// The SQL window on FreeTDS against the loopback TDS test server answering a fixture: the
// window, its main window and the server, with the typing and the statements a test reads.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/rdata.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "support/fixturejson.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"
#include "sqleditor_boxes_test.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QHeaderView>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

// A result column of a fixture entry.
inline QJsonObject tdsColumn(const QString& name, const QString& type)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
}

// The logon's and the window's own answers (fsql-tds.json), for a test to add its statements to.
inline QJsonObject sqlWindowFixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/fsql-tds.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

class SqlWindowOnFreeTds : public TempHomeTest {
protected:
    // A click on a title of the frame's visible grid.
    static void clickTitle(TfraData* frame, int section)
    {
        QHeaderView* titles = frame->GridType() ? frame->grdData1->horizontalHeader()
                                                : frame->grdData2->verticalHeader();
        const QPoint at = titles->orientation() == Qt::Horizontal
            ? QPoint(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2, titles->height() / 2)
            : QPoint(titles->width() / 2, titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }
    explicit SqlWindowOnFreeTds(const QJsonObject& fixture) : file(fixture) {}

    void SetUp() override
    {
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(file.path());
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        main = std::make_unique<TfrmMain>();
        main->show();
        // Once the main window has read the options, before the window's result is made.
        Option.AutoTran = false;
        setOptions();
        owner = TfrmObject::Create(*main, QString(), QStringLiteral("sa"), QStringLiteral("secret"),
                                   server->serverName(), server->connection());
        ASSERT_NE(owner, nullptr);
        window = TfrmSQL::Create(*owner);
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override
    {
        if (owner)
            owner->dmSQLServer()->Connection().close();   // before the server goes
        main.reset();
        if (server) {
            EXPECT_EQ(server->takeUnexpected(), QStringList());
        }
        Option = m_option;
    }
    virtual void setOptions() {}

    TqvDBGridV* grid() const { return window->fraData->grdData1; }
    // Runs the statement in the window: its result opens, and no box tells of a failure.
    void runOpening(const QString& sql)
    {
        window->fraMemo->txtSQL->setText(sql);
        BoxAnswers answers;
        window->actExecExecute();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        ASSERT_TRUE(window->fraData->qryData.isOpen());
    }
    // A click on the cell, then the keys as the user types them, to whatever has the focus.
    void typeInto(int record, int column, const QString& text)
    {
        TqvDBGridV* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(record, column)).center());
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // The program waits for input once, as its main loop does between the user's actions.
    static void waitForInput()
    {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
    }
    // Exit answered はい, and what it and the boxes of its refusal said; the refusal's boxes
    // come from the steps that run once the program waits for input.
    QStringList exitAnsweredYes()
    {
        BoxAnswers answers{{IDYES}};
        main->Action(QStringLiteral("actFileExit"))->trigger();
        for (int pass = 0; pass < 2; ++pass)
            waitForInput();
        return answers.texts;
    }
    // Another SQL window of the connection shows what `sql` reads, and the user types `text`
    // into the second column of its `record` and stays in the cell.
    TfrmSQL* typingInAnotherWindow(const QString& sql, const QString& text, int record)
    {
        TfrmSQL* other = TfrmSQL::Create(*owner);
        other->fraMemo->txtSQL->setText(sql);
        {
            BoxAnswers answers;
            other->actExecExecute();
            EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        }
        QApplication::setActiveWindow(main.get());
        other->subWindow()->mdiArea()->setActiveSubWindow(other->subWindow());
        TqvDBGridV* g = other->fraData->grdData1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(record, 1)).center());
        QTest::keyClicks(QApplication::focusWidget(), text);
        EXPECT_EQ(other->fraData->qryData.state(), DataSet::State::Edit);
        return other;
    }
    // A text a column of the window's result refuses, and a word of the box that refuses it.
    struct RefusedText {
        int column;
        QString text;
        QString word;
    };
    // Each text typed, and pasted, into the first record's cell of its column in the grid of
    // records in rows and in the one of records in columns, then Return: one box refuses it with
    // its word, and once the edit is given up (Esc twice) the cell holds what it held.
    void expectRefusedInBothGrids(std::initializer_list<RefusedText> cases)
    {
        TfraData* f = window->fraData;
        Query& q = f->qryData;
        const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
            {"typed", [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }},
            {"pasted",
             [](const QString& text) {
                 QApplication::clipboard()->setText(text);
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
             }},
        };
        for (const bool rows : {true, false}) {
            f->SetGridType(rows);
            TqvDBGridV* g = rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
            for (const RefusedText& c : cases) {
                for (const auto& [how, write] : roads) {
                    SCOPED_TRACE((c.text + u' ' + QLatin1String(how)
                                  + (rows ? QStringLiteral(" rows") : QStringLiteral(" columns")))
                                     .toStdString());
                    QApplication::setActiveWindow(main.get());
                    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
                    const QString held = q.cellText(0, c.column).toString();
                    const QModelIndex at = rows ? g->model()->index(0, c.column) : g->model()->index(c.column, 0);
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
                    write(c.text);
                    BoxAnswers answers;
                    key(Qt::Key_Return);
                    EXPECT_EQ(answers.texts.size(), 1);
                    EXPECT_TRUE(answers.texts.value(0).contains(c.word)) << answers.texts.join(u'\n').toStdString();
                    QApplication::setActiveWindow(main.get());
                    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
                    key(Qt::Key_Escape);
                    key(Qt::Key_Escape);
                    EXPECT_EQ(q.state(), DataSet::State::Browse);
                    EXPECT_EQ(q.cellText(0, c.column).toString(), held);
                }
            }
        }
    }
    QStringList updates() const
    {
        QStringList out;
        for (const QString& s : server->statements())
            if (s.startsWith(QStringLiteral("UPDATE")))
                out << s;
        return out;
    }

    QvSubScope unit;
    FixtureFile file;
    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<TfrmMain> main;
    // Held as the windows are: a close road frees them when its turn comes, not when a test
    // looks.
    QPointer<TfrmObject> owner;
    QPointer<TfrmSQL> window;

private:
    TqvOption m_option = Option;
};
