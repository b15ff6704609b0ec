// The shared schedule window: its catalog texts and scripts against golden texts, the
// control rules, its compile with the new id, and its script writer.
#include "agent/fjobschedule.h"
#include "agent/fjobschedule_sql.h"
#include "agentwindow_test.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/sourcehistory_sql.h"
#include "operations/srchist_model.h"
#include "objects/common/qvpagectl.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTimeEdit>

#include <vector>

namespace fjobschedule_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// An empty id makes a new schedule: savedName stays empty and every job counts as not attached
// before. With an id, every listed job counts as attached before, even one passed as unchecked, so
// a test that wants a newly attached job has to clear savedChecked itself.
ScheduleDef nightly(std::initializer_list<std::pair<const char*, bool>> jobs, const QString& id = QString())
{
    ScheduleDef def;
    def.id = id;
    def.values = defaultSchedule(QDate(2024, 1, 5));
    def.values.name = u"NIGHTLY"_s;
    def.values.kindText = u"日ごと"_s;
    def.values.startTime = QTime(2, 0, 0);
    def.savedName = id.isEmpty() ? QString() : u"NIGHTLY"_s;
    for (const auto& [name, checked] : jobs)
        def.jobs << ScheduleJob{QString::fromUtf8(name), checked, !id.isEmpty()};
    return def;
}

// Puts CRLF between the lines and after the last one as well, so an empty list still gives one
// line break. The golden files are compared with text in this form.
QString joined(const QStringList& lines)
{
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

class ScheduleWindow : public AgentCompileTest {
protected:
    // The connection is made on the first call only. A second call in the same test reuses it and
    // ignores its fixture argument, so a test that wants other answers has to set owner to nullptr
    // first.
    Tfrmjobschedule* open(const QString& id, const QString& name,
                          const QJsonObject& fixture = agentFixture(u"jobschedule.json"_s))
    {
        if (!owner)
            connect(fixture);
        return Tfrmjobschedule::Create(*owner, id, name);
    }};

// The history images as the program's writer builds them: the text its script writer gives
// for the name the window passed.
class ImageHistory final : public SourceHistory {
public:
    // The name goes on to the script writer exactly as the window gave it. A window that passed
    // the wrong kind of name would show up in the image text.
    void SaveBeforeSource(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, int type) override
    {
        images << u"before "_s + HistoryScriptText(db, env, database, schema, name, type);
    }
    void SaveAfterSource(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                         const QString& name, int type) override
    {
        images << u"after "_s + HistoryScriptText(db, env, database, schema, name, type);
    }
    QStringList images;
};

} // namespace

TEST(ScheduleScripts, Goldens)
{
    QStringList out;
    // Each block gets a title line, and all of them go into one golden file in the order of the
    // calls. Adding or moving a call therefore changes that file.
    const auto add = [&out](const char* title, const QStringList& lines) {
        out << u"-- "_s + QString::fromUtf8(title) << lines;
    };
    add("new, no job", scheduleCreateScript(nightly({{"a", false}}), 13));
    // An unchecked job sits between two checked ones, and the last name holds a quote, so the
    // golden text shows both how a job is skipped and how a name is written as a literal.
    add("new, two jobs", scheduleCreateScript(nightly({{"a", true}, {"b", false}, {"c'd", true}}), 13));
    // Both jobs start as attached before and checked. Clearing checked on the second one alone is
    // what makes it a job to detach.
    ScheduleDef unchecked = nightly({{"a", true}, {"b", true}}, u"12"_s);
    unchecked.jobs[1].checked = false;
    add("existing, one job unchecked", scheduleAlterScript(unchecked, 13));
    // For a job to attach, both flags have to be turned round, because nightly marks b as attached
    // before although it is passed as unchecked. The new name differs from savedName, which stays
    // NIGHTLY.
    ScheduleDef attached = nightly({{"a", true}, {"b", false}}, u"12"_s);
    attached.jobs[1].checked = true;
    attached.jobs[1].savedChecked = false;
    attached.values.name = u"RENAMED"_s;
    add("existing, renamed, one job attached", scheduleAlterScript(attached, 13));
    add("drop", scheduleDropScript(nightly({{"a", true}}, u"12"_s), 13));
    add("v8 create", scheduleCreateScript(nightly({{"a", false}, {"夜間", true}}), 8));
    add("v8 alter", scheduleAlterScript(attached, 8));
    add("v8 drop", scheduleDropScript(attached, 8));
    EXPECT_TRUE(matchesGolden(joined(out), kDir, u"schedule-scripts"_s));

    // With two checked jobs the id variable is still declared once and the batch closed once, so
    // both attachments have to share the one batch in which the variable lives.
    const QStringList two = scheduleCreateScript(nightly({{"a", true}, {"b", true}}), 13);
    EXPECT_EQ(two.count(u"DECLARE @NewId integer"_s), 1);
    EXPECT_EQ(two.count(u"go"_s), 1);
    // Exactly three lines follow the output argument. It ends without a comma because it is the
    // last argument of the call that adds the schedule.
    EXPECT_EQ(two.at(two.size() - 4), u"    @schedule_id            = @NewId output"_s);
}

TEST(ScheduleScripts, CatalogTexts)
{
    QStringList out;
    // Versions 8 and 9 lie on either side of the change in the catalog, so the golden file holds
    // one read statement for each.
    for (const int version : {8, 9}) {
        const CatalogQuery q = scheduleReadQuery(ServerKind{version, false, version});
        out << u"-- "_s + q.id + u" v"_s + QString::number(version) << q.sql;
    }
    out << u"-- jobs"_s << scheduleJobsQuery().sql;
    // The schedule name holds a quote and one job name is not ASCII, so the golden text fixes how
    // both are written into the lookup.
    out << u"-- new id"_s << scheduleNewIdSql(ServerKind{9, false, 9}, u"o'k"_s, u"j"_s)
        << scheduleNewIdSql(ServerKind{8, false, 8}, u"o'k"_s, u"夜間"_s);
    EXPECT_TRUE(matchesGolden(joined(out), kDir, u"schedule-catalog"_s));
}

TEST_F(ScheduleWindow, LoadsAnExistingScheduleAndItsJobs)
{
    Tfrmjobschedule* w = open(u"12"_s, u"NIGHTLY"_s);
    EXPECT_EQ(w->windowTitle(), u"SCHEDULE - NIGHTLY(ID:12) @ srv.Sales"_s);
    EXPECT_EQ(w->cmbType->currentText(), u"日ごと"_s);
    EXPECT_EQ(w->lblExec->text(), u"日ごとに実行"_s);
    EXPECT_EQ(w->spnInterval->maximum(), 31);
    EXPECT_EQ(w->dtpStartDay->date(), QDate(2024, 1, 5));
    EXPECT_EQ(w->dtpStartTime->time(), QTime(2, 0, 0));
    EXPECT_FALSE(w->dtpEndDay->isEnabled()) << "once a day: no end";
    // Cells takes the column first, then the row. Row 0 is the heading, so this is the second job;
    // its check cell holds 1 when checked and an empty text when not.
    EXPECT_EQ(w->grdJob->Cells(1, 2), u"weekly"_s);
    EXPECT_EQ(w->grdJob->Cells(0, 2), u"1"_s);
    // Filling the controls while loading must not count as an edit.
    EXPECT_FALSE(w->Modified());

    // Unchecking one job changes only the attachments.
    w->grdJob->SetChecked(0, 2, false);
    EXPECT_TRUE(w->Modified());
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    const QStringList script = services.requests.back().script;
    // The update sends the name as @new_name even though it was not changed.
    EXPECT_TRUE(script.first().startsWith(u"EXEC msdb.dbo.sp_update_schedule @schedule_id = 12, @new_name = N'NIGHTLY', "_s));
    // The job is detached by its name, with NULL in place of its id. The closing 0 keeps the
    // schedule in msdb even when no job uses it any longer.
    EXPECT_EQ(script.mid(script.size() - 2),
              (QStringList{u"EXEC msdb.dbo.sp_detach_schedule NULL, N'weekly', 12, NULL, 0"_s, u"go"_s}));
    EXPECT_FALSE(services.requests.back().allOrNothing) << "nothing is dropped";

    // The events are processed so that the new size is laid out before the picture is taken. Only
    // the saving is checked, not the pixels; the file lands beside the test program.
    w->subWindow()->resize(980, 460);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"schedule-window.png"_s)));
}

TEST_F(ScheduleWindow, TheSourcePageRecreatesAllOrNothing)
{
    Tfrmjobschedule* w = open(u"12"_s, u"NIGHTLY"_s);
    ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabSource)));
    // The source page shows a script that creates the schedule anew, unlike the update the
    // property page sends. It opens with the DECLARE because a job is attached.
    EXPECT_TRUE(w->fraMemo->txtSQL->text().startsWith(u"DECLARE @NewId integer"_s));
    w->fraMemo->txtSQL->setText(u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY'"_s);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // The delete and its go are put in front of the edited text, which is sent as it stands. The
    // closing 1 forces the delete although jobs still use the schedule.
    EXPECT_EQ(services.requests.back().script,
              (QStringList{u"EXEC msdb.dbo.sp_delete_schedule 12, NULL, 1"_s, u"go"_s,
                           u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY'"_s}));
    // A create that fails after the delete would otherwise leave the server without the schedule.
    EXPECT_TRUE(services.requests.back().allOrNothing);
}

TEST_F(ScheduleWindow, ANewScheduleTakesTheIdOfItsOwnName)
{
    Tfrmjobschedule* w = open(QString(), QString());
    EXPECT_EQ(w->windowTitle(), u"SCHEDULE - 新規"_s);
    Tfrmjobschedule* second = open(QString(), QString());
    EXPECT_NE(w, second) << "two new schedules at once";
    w->txtName->setText(u"fresh"_s);
    w->SetModified(true);
    // Done makes the compile go on to the steps after a successful run, which here begin with
    // looking up the new id.
    services.outcome = DdlOutcome::Done;
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests.back().script.first(),
              u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'fresh', @enabled = 1, @freq_type = 1,"_s)
        << "no job checked: no DECLARE";
    bool looked = false;
    // Schedule names need not be unique in msdb, so the lookup takes the highest id among the
    // login's own schedules of that name. All calls are searched, so the test does not depend on
    // when the lookup ran.
    for (const ScriptedCall& call : script->calls())
        looked = looked || call.sql == u"select max(schedule_id) from msdb.dbo.sysschedules where name = N'fresh' and "
                                       u"owner_sid = suser_sid()"_s;
    EXPECT_TRUE(looked);
    EXPECT_EQ(w->txtID->text(), u"31"_s);
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"SCHEDULE - fresh(ID:31) @ srv.Sales"_s);
}

// The schedule exists once its script ran: a new id that cannot be read is told, and the
// compile still ends as one that went through (no longer new, unmodified; with no id to read
// it by, no after-image).
TEST_F(ScheduleWindow, ANewIdThatCannotBeReadIsToldAndTheCompileStillEnds)
{
    // The scripted answer is found by its statement text, so this has to equal the lookup the
    // window sends, character for character.
    const QString idSql = u"select max(schedule_id) from msdb.dbo.sysschedules where name = N'fresh' and "
                          u"owner_sid = suser_sid()"_s;
    const QString refusal = u"The SELECT permission was denied on the object 'sysschedules'."_s;
    const QString headline = u"スケジュール fresh は作成されましたが、IDを読み込めませんでした。"_s;
    struct Case {
        const char* why;
        QJsonObject answer;
        QString told;
    };
    // An empty result gives the headline alone. A refused read adds the server's message on a
    // second line.
    const Case cases[] = {
        {"no row", QJsonObject{{u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}}},
                               {u"rows"_s, QJsonArray{}}},
         headline},
        {"a refused read",
         QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s}, {u"message"_s, refusal}}}},
         headline + u'\n' + refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QJsonObject fixture = agentFixture(u"jobschedule.json"_s);
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        QJsonObject answer = c.answer;
        answer.insert(u"sql"_s, idSql);
        // The answer goes ahead of the fixture's own one for the same statement, which would give
        // the id 31.
        statements.prepend(answer);
        fixture.insert(u"statements"_s, statements);
        // Without this, open would keep the connection of the round before and this case's answer
        // would not be used.
        owner = nullptr;
        Tfrmjobschedule* w = open(QString(), QString(), fixture);
        w->txtName->setText(u"fresh"_s);
        w->SetModified(true);
        services.outcome = DdlOutcome::Done;
        MsgBoxRecorder boxes;
        EXPECT_NO_THROW(w->Compile(w));
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        // The id stays empty while IsNew turns false, so an empty id field alone does not mean
        // that a schedule is new.
        EXPECT_TRUE(w->txtID->text().isEmpty());
        EXPECT_FALSE(w->IsNew()) << "the compile's bookkeeping ran";
        EXPECT_FALSE(w->Modified()) << "what was sent is what the window shows";
        w->close();
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == owner)
                sub->close();
        // No event loop runs between the rounds, so deferred deletes have to be sent by hand.
        // Otherwise the closed windows would live on into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The schedule's script writer reads the schedule by its id: both images are the schedule's
// own script, not a note that it was not found.
TEST_F(ScheduleWindow, TheHistoryImagesAreTheSchedulesScript)
{
    // The registry is shared by the whole process, so the writer is added only when no earlier
    // test has done so.
    if (!ScriptWriters().has(117))
        ScriptWriters().add(117, writeScheduleScript);
    ImageHistory history;
    SetSourceHistory(&history);
    Tfrmjobschedule* w = open(u"12"_s, u"NIGHTLY"_s);
    w->grdJob->SetChecked(0, 2, false);
    services.outcome = DdlOutcome::Done;
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    ASSERT_TRUE(services.requests.back().beforeRun);
    // The before-image is taken in a hook of the request, which the recording services do not run,
    // so the test calls it. The after-image was already saved during Compile and comes first in
    // the list.
    services.requests.back().beforeRun();
    SetSourceHistory(nullptr);
    ASSERT_EQ(history.images.size(), 2);
    for (const QString& image : history.images) {
        SCOPED_TRACE(image.toStdString());
        EXPECT_TRUE(image.contains(u"@schedule_name = N'NIGHTLY'"_s));
        EXPECT_FALSE(image.contains(u"スクリプトを作成できませんでした"_s));
    }
}

TEST_F(ScheduleWindow, ControlRules)
{
    Tfrmjobschedule* w = open(QString(), QString());
    w->cmbType->setCurrentText(u"週ごと"_s);
    EXPECT_TRUE(w->chkDays[3]->isEnabled());
    EXPECT_EQ(w->lblExec->text(), u"週ごとに実行"_s);
    w->cmbSubdayType->setCurrentText(u"時間指定"_s);
    EXPECT_EQ(w->spnSubdayInterval->maximum(), 24);
    EXPECT_TRUE(w->dtpEndTime->isEnabled());
    w->cmbType->setCurrentText(u"CPUアイドル時"_s);
    EXPECT_FALSE(w->dtpStartDay->isEnabled());
    EXPECT_FALSE(w->spnInterval->isEnabled());
    EXPECT_EQ(w->lblExec->text(), QString());

    // Sunday alone is checked in a new schedule: it stays checked.
    w->cmbType->setCurrentText(u"週ごと"_s);
    // Cleared here so that the checks below measure the clicks alone and not the changes of kind
    // above.
    w->SetModified(false);
    w->chkDays[0]->click();
    EXPECT_TRUE(w->chkDays[0]->isChecked());
    EXPECT_FALSE(w->Modified());
    // With Monday checked too, Sunday is no longer the last day left, so its click goes through
    // and counts as an edit.
    w->chkDays[1]->click();
    w->chkDays[0]->click();
    EXPECT_FALSE(w->chkDays[0]->isChecked());
    EXPECT_TRUE(w->Modified());
}

TEST_F(ScheduleWindow, AServerWithoutJobs)
{
    const QJsonObject none = answering(agentFixture(u"jobschedule.json"_s), scheduleJobsQuery().sql,
                                       QJsonObject{{u"rows"_s, QJsonArray{}}});
    Tfrmjobschedule* w = open(QString(), QString(), none);
    // The grid keeps its heading and one blank row even without jobs, so the row count alone does
    // not tell whether there are any.
    EXPECT_EQ(w->grdJob->RowCount(), 2);
    EXPECT_FALSE(w->grdJob->isEnabled());
    w->txtName->setText(u"solo"_s);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // A schedule without jobs is sent all the same, with no line that attaches it.
    EXPECT_FALSE(joined(services.requests.back().script).contains(u"attach"_s));
}

TEST_F(ScheduleWindow, BelowVersionNineAJobIsRequired)
{
    ForcedDBVersion = 8;
    Tfrmjobschedule* w = open(QString(), QString());
    w->txtName->setText(u"solo"_s);
    MsgBoxRecorder boxes;
    // The message comes first, then the exception that ends the compile, so no request reaches the
    // services.
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"割当先のジョブを選択して下さい。"_s});
    EXPECT_TRUE(services.requests.empty());
    // One job only: checking another unchecks the first.
    w->grdJob->SetChecked(0, 1, true);
    w->grdJob->SetChecked(0, 2, true);
    EXPECT_EQ(w->grdJob->Cells(0, 1), QString());
}

TEST_F(ScheduleWindow, TheWriterWritesTheScheduleOrNothing)
{
    connect(agentFixture(u"jobschedule.json"_s));
    Connection& db = owner->dmSQLServer()->Connection();
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    // With Drop as the one option set, the delete and its go are the whole output.
    env.script.Drop = true;
    ScriptWriterRegistry registry;
    registry.add(117, writeScheduleScript);
    ScriptRequest request;
    // The writer takes the schedule's id in the name field, not its name.
    request.name = u"12"_s;
    QBuffer drop;
    drop.open(QIODevice::WriteOnly);
    ASSERT_EQ(registry.write(117, db, request, env, ScriptStream{&drop, true}).status, ScriptWriteStatus::Written);
    // The stream holds UTF-16, so the size in bytes is halved to count the characters.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(drop.data().constData()), drop.data().size() / 2),
              u"EXEC msdb.dbo.sp_delete_schedule 12, NULL, 1\r\ngo\r\n"_s);
    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    request.name = u"404"_s;
    // An id that is not found is reported by the status alone. Not even the delete is written,
    // although Drop is still set.
    EXPECT_EQ(registry.write(117, db, request, env, ScriptStream{&missing, true}).status, ScriptWriteStatus::Missing);
    EXPECT_TRUE(missing.data().isEmpty());
}

} // namespace fjobschedule_test
