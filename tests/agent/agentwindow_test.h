#pragma once
// The Agent windows' tests: a main window with an object list window on the scripted
// session, answering the logon and then the agent fixtures given.
#include "agent/trace_sql.h"
#include "controls/rdata_export.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "objects/schema/schemawindow_test.h"
#include "controls/qvcomctrls.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

// The first sheet of a saved workbook as the independent openpyxl reader sees it: "cells"
// ("A1": {"v": ...}) and "widths".
inline QJsonObject firstSheetReadBack(const QString& xlsx)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return book[QStringLiteral("data")].toObject()[book[QStringLiteral("sheets")].toArray().at(0).toString()].toObject();
}

// A fixture entry: the server refuses `sql` once with error `number` and its text.
inline QJsonObject refusedOnce(const QString& sql, int number, const QString& message)
{
    return {{QStringLiteral("sql"), sql},
            {QStringLiteral("once"), true},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("number"), number},
                                                  {QStringLiteral("state"), QStringLiteral("42000")},
                                                  {QStringLiteral("message"), message}}}};
}

// Opens window W from the main menu while the object list is in front, answering OK to the
// box its first read shows: the box says `told`, and once the main window is active again W
// is the active child and holds the keyboard.
template <class W>
void expectInFrontAfterItsBox(TfrmMain& main, QWidget& objectList, const QString& action, const QString& told)
{
    main.MenuUpdate();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(main.mdiArea()->activeSubWindow() && main.mdiArea()->activeSubWindow()->widget() == &objectList)
        << "the object list is in front before";
    QStringList boxes;
    whenModal<TqvMsgDialog>([&boxes](TqvMsgDialog& box) {
        boxes << box.message();
        box.button(IDOK)->click();
    });
    main.Action(action)->trigger();
    EXPECT_EQ(boxes, QStringList{told});
    W* opened = nullptr;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        if (auto* w = qobject_cast<W*>(sub->widget()))
            opened = w;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), opened->subWindow()) << "in front of the object list";
    EXPECT_TRUE(opened->isAncestorOf(QApplication::focusWidget())) << "with the keyboard";
}

// What a window's Excel output did: the files it proposed (relative to the output folder),
// the messages it showed, and the first sheet of the file written.
struct WorkbookOutput {
    QStringList proposed;
    QStringList told;
    QJsonObject sheet;
};

inline WorkbookOutput exportThroughExcel(QAction& excel)
{
    QTemporaryDir dir;
    const TqvOption saved = Option;
    Option.ExcelDir = dir.path() + u'/';
    WorkbookOutput out;
    SetExportPrompts({[&](QWidget*, const QString& suggested) -> std::optional<QString> {
                          out.proposed << QDir(dir.path()).relativeFilePath(suggested);
                          return dir.filePath(QStringLiteral("out.xlsx"));
                      },
                      {}});
    {
        MsgBoxRecorder boxes;
        excel.trigger();
        out.told = boxes.texts();
    }
    SetExportPrompts({});
    Option = saved;
    out.sheet = firstSheetReadBack(dir.filePath(QStringLiteral("out.xlsx")));
    return out;
}

// A monitor's row chosen (by choose) once the owner's logon no longer holds (its password
// changed, so every later session is refused): one box says which process's statement was
// not read and ends with the server's text (the logon's own line, the server it could not
// reach, comes between), and the statement pane stays empty.
inline void expectRefusedStatementSession(TfrmObject& owner, const std::function<void()>& choose,
                                          const TqvListView& pane)
{
    owner.dmSQLServer()->Connection().setParam(QStringLiteral("Password"), QStringLiteral("changed"));
    MsgBoxRecorder boxes;
    choose();
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString text = boxes.texts().front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("プロセス 60 の最後に実行したSQLを読み込めませんでした。\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nLogin failed for user 'sa'."))) << text.toStdString();
    EXPECT_EQ(pane.count(), 0);
}

// The DDL road as a test sees it: the requests, and the outcome it answers.
class RecordingServices final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject&, DdlRequest request) override
    {
        requests.push_back(std::move(request));
        return outcome;
    }
    std::vector<DdlRequest> requests;
    DdlOutcome outcome = DdlOutcome::NotRun;
};

class AgentWindowTest : public WindowTest {
protected:
    // An object list window on "srv", database Sales, answering `fixture` after the logon.
    TfrmObject* connect(const QJsonObject& fixture)
    {
        owner = TfrmObject::Create(*main, QStringLiteral("Sales"), QStringLiteral("sa"), QStringLiteral("pw"),
                                   QStringLiteral("srv"), std::make_unique<FixtureConnection>(fixture, script));
        return owner;
    }

    // The same answering `first` ahead of the logon's answers and those of the agent fixture
    // `then`, when given, in their own order (an entry marked once answers once, in turn).
    TfrmObject* connectAnswering(const QJsonArray& first, const QString& then = QString())
    {
        QJsonObject fixture = then.isEmpty() ? logonFixtureWith({}) : agentFixture(then);
        QJsonArray statements = fixture.value(QStringLiteral("statements")).toArray();
        for (qsizetype i = first.size() - 1; i >= 0; --i)
            statements.prepend(first[i]);
        fixture.insert(QStringLiteral("statements"), statements);
        return connect(fixture);
    }

    static QJsonObject agentFixture(const QString& name)
    {
        return logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") + name});
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

// The same with the DDL road replaced by a recorder.
class AgentCompileTest : public AgentWindowTest {
protected:
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        SetServices(&services);
    }
    void TearDown() override
    {
        SetServices(nullptr);
        AgentWindowTest::TearDown();
    }

    RecordingServices services;
};

// The trace windows' tests: the server writes its trace files to D:\trc\, which this
// machine reaches as a temporary folder; the trace options come back afterwards.
inline const QString kTraceServerFolder = QStringLiteral("D:\\trc\\");

class TraceWindowTest : public AgentWindowTest {
protected:
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        m_trc = TrcOption;
        SetTraceFolder(kTraceServerFolder, folder.path() + u'/');
    }
    void TearDown() override
    {
        AgentWindowTest::TearDown();
        TrcOption = m_trc;
    }

    // A trace file in the folder, last written at `at`.
    void traceFile(const QString& name, const QDateTime& at)
    {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
    }

    QTemporaryDir folder;

private:
    TTrcOption m_trc;
};
