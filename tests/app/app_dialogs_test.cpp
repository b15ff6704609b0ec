// Every dialog of the program walked with the keyboard: the demo session's commands run as
// in the demo walk (every object opener, every main-window command, the new-object buttons,
// every enabled object-menu command on each listed object), and each dialog any of them
// shows is gone through with Tab and Shift+Tab and closed with Esc (see DialogWalker); then
// the dialogs the windows open from their own controls. A dialog a new command opens is
// walked without a new test; a dialog class of the sources that nothing showed fails the test.
#include "app/programwalk_test.h"
#include "admin/fserverpath.h"
#include "agent/fsqlmemo.h"
#include "controls/ffldlist.h"
#include "controls/ffldlist_load.h"
#include "controls/fmemo.h"
#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "controls/fxlssql.h"
#include "controls/hreplfm.h"
#include "controls/hschfm.h"
#include "controls/qvinputdlg.h"
#include "core/qvsub_options.h"
#include "objects/common/fdbselect.h"
#include "operations/fgrep.h"
#include "platform/db/dbscripted.h"
#include "shell/fconnection.h"
#include "shell/fddlpreview.h"
#include "shell/fproject.h"
#include "shell/qvforms.h"
#include "sqleditor/fsqlbldc.h"
#include "sqleditor/fsqllog.h"
#include "sqleditor/qvsqlbld.h"
#include "sqleditor/ftablelist.h"
#include "support/dialogwalk.h"
#include "support/msgboxrecorder.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <iostream>
#include <utility>

using namespace Qt::StringLiterals;

namespace app_dialogs_test {

// Every dialog class of the sources: what derives from QDialog, directly or through a base of
// its own, leaving out the bases themselves and the message box.
QSet<QString> programDialogClasses()
{
    // Reads declarations as text: "class A final : public B" gives the pair A and B. Only the
    // first base is captured, and only when it is written as public.
    static const QRegularExpression declaration(u"class\\s+(\\w+)\\s+(?:final\\s+)?:\\s*public\\s+(\\w+)"_s);
    QMap<QString, QString> baseOf;
    // QV_SOURCE_DIR is fixed when the test is built, but the folder is read when it runs, so the
    // source tree has to be there.
    QDirIterator files(QStringLiteral(QV_SOURCE_DIR "/src"), {u"*.h"_s, u"*.cpp"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : declaration.globalMatch(text))
            baseOf.insert(m.captured(1), m.captured(2));
    }
    // With A deriving from B and B from QDialog, dialogs becomes {A, B} and bases {B, QDialog};
    // the difference returned at the end is {A}.
    QSet<QString> dialogs, bases;
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
        QString base = it.value();
        // Climbs from base to base until QDialog or a class the sources do not declare. The limit
        // of eight steps also ends the climb should the collected names form a ring.
        for (int depth = 0; depth < 8 && base != u"QDialog"_s && baseOf.contains(base); ++depth)
            base = baseOf.value(base);
        if (base == u"QDialog"_s) {
            dialogs << it.key();
            bases << it.value();
        }
    }
    dialogs.remove(u"TqvMsgDialog"_s);
    return dialogs - bases;
}

// Commands run one after another and only collect their walks in walker; the test judges them once
// all have run, so a fault in one dialog does not keep the others from being walked.
class DialogsWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        // Taken before anything that can fail, because TearDown writes both values back even when
        // SetUp stops early.
        m_saved = {qgetenv("QV_ALLOW_SCRIPTED"), qgetenv("QV_SCRIPTED_DIR")};
        // Both variables have to be set before Create opens the session: the server name
        // scripted:demo-v13 goes with demo-v13.json in the demo folder.
        qputenv("QV_ALLOW_SCRIPTED", "1");
        qputenv("QV_SCRIPTED_DIR", QV_SOURCE_DIR "/demo");
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, QString(), u"scripted:demo-v13"_s,
                                   std::make_unique<Connection>());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(owner, nullptr);
        settle();
        // walkObjectMenu works on the listed objects, so the list has to be filled before the test
        // starts.
        owner->RefillList();
    }

    void TearDown() override
    {
        // The windows are closed first, while the scripted session's variables are still set.
        ProgramWalk::TearDown();
        qputenv("QV_ALLOW_SCRIPTED", m_saved.first);
        qputenv("QV_SCRIPTED_DIR", m_saved.second);
    }

    void run(const QString& name, const Command& command) override
    {
        SCOPED_TRACE(name.toStdString());
        // Its records are not read here; it has to live through the command and the closing of the
        // windows, so that no message box waits for a user.
        MsgBoxRecorder boxes;
        // The walker's list grows over the whole test. If it holds 5 walks before the command and
        // 7 after, entries 5 and 6 are this command's.
        const std::size_t before = walker.walks().size();
        // The local variable hides the method of the same name already in its own initializer,
        // hence the explicit this.
        const QSet<QMdiSubWindow*> windows = this->windows();
        command();
        // Gives work the command left in the event queue its turn, so that a dialog shown late is
        // still listed under this command.
        settle();
        for (std::size_t i = before; i < walker.walks().size(); ++i) {
            const DialogWalker::Walk& walk = walker.walks()[i];
            std::cout << "[dialog] " << name.toStdString() << ": " << walk.name.toStdString() << "\n  road: "
                      << walk.road.join(u" → "_s).toStdString() << "\n  " << walk.faults.join(u"\n  "_s).toStdString()
                      << std::endl;
        }
        // Runs while the command's windows are still open, so the menu state is worked out with
        // them present.
        main->MenuUpdate();
        // Each command thus starts from the windows that were open before the previous one.
        closeWindowsOtherThan(windows);
    }

    // The dialogs the windows open from their own controls (a cell's button, an editor's
    // search, a file box's browse button), each the way its window opens it.
    void walkWindowDialogs()
    {
        // Building the table opens nothing: each entry is a function that the loop below passes to
        // run, under its name.
        const std::pair<const char*, Command> dialogs[] = {
            {"cell text", [] { QString text = u"a"_s; TfrmMemo::ShowWindow(text); }},
            {"editor search", [] {
                 QString text = u"a"_s;
                 TSearchOptions options = 0;
                 bool notFound = false, again = false;
                 TfrmEditSearch::Execute(text, options, notFound, again);
             }},
            {"editor replace", [] {
                 QString text = u"a"_s, with;
                 TSearchOptions options = 0;
                 bool notFound = false, again = false;
                 TfrmEditReplace::Execute(text, with, options, notFound, again);
             }},
            {"result to Excel", [this] { TfrmXlsSQL(main.get(), TDataHostKind::SQLWindow).exec(); }},
            {"job step command", [this] { QString text; TfrmSqlMemo::ShowWindow(*owner, u"Sales"_s, text); }},
            {"SQL history", [this] { TqvForm window(*owner); TfrmSQLLog::ShowWindow(window); }},
            {"table list", [this] { QStringList tables; TfrmTableList::ShowWindow(*owner, tables); }},
            {"column list", [this] {
                 // The scripted answer is keyed by the text fieldListSql builds, so a change to
                 // that query is followed here. Its database and the 13 must equal those given to
                 // ShowWindow below.
                 const QJsonObject fixture{
                     {u"statements"_s,
                      QJsonArray{QJsonObject{{u"sql"_s, fieldListSql(u"Sales"_s, 13)},
                                             {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"sysname"_s}}}},
                                             {u"rows"_s, QJsonArray{QJsonArray{u"id"_s}, QJsonArray{u"name"_s}}}}}}};
                 ScriptedSession session(fixture, u"columns"_s);
                 QStringList fields;
                 TfrmFieldList::ShowWindow(main.get(), session, u"srv"_s, 13, u"Sales"_s, u"dbo"_s, u"Customers"_s, fields);
             }},
            {"server path", [this] { QString path; ServerPathDialog::Execute(main.get(), u"path"_s, ServerPathDialog::Kind::Open, path); }},
            {"database choice", [this] { Tfrmdbselect(main.get(), {u"Sales"_s, u"master"_s}, {u"Sales"_s}).exec(); }},
            {"grep", [] { QString word; int mode = 0; bool charCase = false; TfrmGrep::ShowWindow(word, mode, charCase); }},
            {"copy name", [] {
                 QString value = u"x"_s, to;
                 InputCopyOwner(u"copy"_s, u"name"_s, value, {}, {u"dbo"_s}, to, false);
             }},
            {"DDL preview", [this] {
                 QStringList sql{u"select 1"_s};
                 // Turns the option on and keeps its old value: if it was false, it is true during
                 // ShowWindow and false again afterwards, so later commands find it unchanged.
                 const bool shown = std::exchange(Option.ShowDDL, true);
                 TfrmDDLPreview::ShowWindow(*main, sql, u"Sales"_s, u"dbo"_s, u"T"_s);
                 Option.ShowDDL = shown;
             }},
            {"project", [this] { TfrmProject::ShowWindow(owner); }},
            {"print", [] { TfrmPrint::ShowWindow(u"print"_s, [] {}); }},
            {"print preview", [] { TfrmPreview::ShowWindow(); }},
            {"old connections", [this] { TfrmConnection(main.get(), {TOldProfile{u"QVL2"_s, u"sa"_s, u"srv"_s}}).exec(); }},
            {"query builder join", [this] {
                 // The designer has to outlive the dialog, which works on the bare join pointer
                 // the designer handed out.
                 TqvSQLDesigner designer(main.get());
                 // C++ does not fix which AddTable call runs first; the join does not depend on
                 // it, as each table goes to its own parameter.
                 TqvSQLBuildConnect* join = designer.AddConnect(designer.AddTable(u"orders"_s),
                                                                designer.AddTable(u"customers"_s), u"cust_id"_s, u"id"_s);
                 TfrmSQLBldConnect::ShowWindow(join, main.get());
             }},
        };
        for (const auto& [name, open] : dialogs)
            run(QString::fromLatin1(name), open);
    }

    // As a fixture member it exists before SetUp and until after TearDown, and it gathers the
    // walks of all commands in one list.
    DialogWalker walker;

private:
    // First QV_ALLOW_SCRIPTED, then QV_SCRIPTED_DIR; SetUp and TearDown rely on this order.
    std::pair<QByteArray, QByteArray> m_saved;
};

TEST_F(DialogsWalk, EveryDialogIsWalkedInReadingOrderAndClosedByEsc)
{
    // The empty target names no existing object for any kind, unlike the fault walk, which hands
    // out names such as obj45.
    walkObjectOpeners([](int) { return OpenTarget{}; }, u"Sales"_s);
    walkMainCommands();
    walkObjectMenu();
    walkWindowDialogs();
    // Without any walk the loop over the faults below would have nothing to check and would pass.
    EXPECT_FALSE(walker.walks().empty()) << "the commands show dialogs";
    // Compares by class name: if the sources declare A and B and the walker met only A, B is left
    // and reported.
    const QSet<QString> unwalked = programDialogClasses() - walker.classes();
    EXPECT_TRUE(unwalked.isEmpty()) << "no command showed " << QStringList(unwalked.begin(), unwalked.end()).join(u", "_s).toStdString()
                                    << ": open it in walkWindowDialogs";
    // A dialog that several commands open is reported once, with its first faulty walk. Walks
    // without faults are not noted, so a later faulty one of the same dialog still counts.
    QSet<QString> told;
    for (const DialogWalker::Walk& walk : walker.walks()) {
        if (walk.faults.isEmpty() || told.contains(walk.name))
            continue;
        told << walk.name;
        SCOPED_TRACE(walk.name.toStdString());
        // Always fails when reached, since walks without faults were skipped above; it is there to
        // print the faults and the road, and the loop goes on to the next dialog.
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(u"\n"_s).toStdString() << "\nTab road: "
                                           << walk.road.join(u" → "_s).toStdString();
    }
}

} // namespace app_dialogs_test
