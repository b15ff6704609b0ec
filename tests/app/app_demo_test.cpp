// The demo session walked: the program logs on to the demo fixture as the README tells a
// user to (server "scripted:demo-v13" found through QV_SCRIPTED_DIR, user sa), and every
// command of the program's windows runs on it: every object opener on a demo object and on
// a new one, every main-window command with an opener, the new-object buttons, every enabled
// object-menu command on each object the start list shows and on a constraint, a table
// report, the job's history, and the list and tree refills; every page of each window opened
// for a demo object is looked at. The demo
// answers every statement they send (one it does not know fails the walk with its full
// text), every existing object's window opens, and no command shows an error.
// Each command is listed by name on standard output.
#include "admin/fstorage.h"
#include "agent/agentform.h"
#include "agent/fjobhistory.h"
#include "agent/fjoblist.h"
#include "agent/fsession.h"
#include "app/programwalk_test.h"
#include "controls/qvdbgrid.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "controls/qvcmdbar.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "controls/rdata_export.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "datatools/fdatagen.h"
#include "datatools/xlsdef_sql.h"
#include "objects/common/qvdefform.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rstorage.h"
#include "objects/schema/fexecprc.h"
#include "objects/tables/ftable.h"
#include "platform/db/dbscripted.h"
#include "security/flogin.h"
#include "shell/fddlexec.h"
#include "sqleditor/fsql.h"
#include "sqleditor/rmemo.h"
#include "support/msgboxrecorder.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <iostream>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace app_demo_test {

// The shop database's objects the walk opens, by kind: schema (a schedule: its id) and name;
// an index, trigger or constraint also names its table.
struct DemoObject {
    QList<int> codes;
    QString schema;
    QString name;
    QString table;
};

const QList<DemoObject>& demoObjects()
{
    static const QList<DemoObject> objects{
        {{1, 116, 118}, u"dbo"_s, u"Sales"_s, {}},
        {{2, 3}, u"dbo"_s, u"clerk"_s, {}},
        {{4, 125, 126}, u"dbo"_s, u"shop"_s, {}},
        {{45}, u"dbo"_s, u"Customers"_s, {}},
        {{46}, u"dbo"_s, u"IX_Orders_Date"_s, u"Orders"_s},
        {{47}, u"dbo"_s, u"vCustomerOrders"_s, {}},
        {{51}, u"dbo"_s, u"usp_MonthlyReport"_s, {}},
        {{52}, u"dbo"_s, u"fn_TaxRate"_s, {}},
        {{57}, u"dbo"_s, u"trg_Orders_Stamp"_s, u"Orders"_s},
        {{58}, u"dbo"_s, u"seq_OrderNo"_s, {}},
        {{60}, u"dbo"_s, u"Clients"_s, {}},
        {{66}, u"dbo"_s, u"FK_Orders_Customers"_s, u"Orders"_s},
        {{68}, u"dbo"_s, u"shop_staff"_s, {}},
        {{69}, u"dbo"_s, u"PRIMARY"_s, {}},
        {{97}, u"dbo"_s, u"Sales 夜間バックアップ"_s, {}},
        {{117}, u"1"_s, u"毎日 2:00"_s, {}},
        {{119, 120}, u"dbo"_s, u"shop_clerk"_s, {}},
    };
    return objects;
}

const DemoObject* demoObject(int code)
{
    for (const DemoObject& o : demoObjects()) {
        if (o.codes.contains(code))
            return &o;
    }
    return nullptr;
}

// The start list shows the shop's schema objects; a constraint is listed only under its
// table's node, so its row is put in by hand, with its table in sub-items 4 and 5.
QList<TqvListItem> constraintRows()
{
    const DemoObject& o = *demoObject(66);
    return {TqvListItem{o.name, {u"Sales"_s, o.schema, ObjectTypeName(66), o.table, o.table, o.table}, 66}};
}

class DemoWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        m_saved = {qgetenv("QV_ALLOW_SCRIPTED"), qgetenv("QV_SCRIPTED_DIR")};
        qputenv("QV_ALLOW_SCRIPTED", "1");
        qputenv("QV_SCRIPTED_DIR", QV_SOURCE_DIR "/demo");
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, QString(), u"scripted:demo-v13"_s,
                                   std::make_unique<Connection>());
        ASSERT_NE(owner, nullptr);
        // The list the user sees first: the start node, sa's default database.
        settle();
        owner->RefillList();
    }

    void TearDown() override
    {
        SetExportPrompts({});
        ProgramWalk::TearDown();
        qputenv("QV_ALLOW_SCRIPTED", m_saved.first);
        qputenv("QV_SCRIPTED_DIR", m_saved.second);
    }

    void run(const QString& name, const Command& command) override
    {
        SCOPED_TRACE(name.toStdString());
        MsgBoxRecorder boxes(true);
        if (judgeDialog)
            boxes.judgeDialogs(judgeDialog);
        caughtByNet.clear();
        const QSet<QMdiSubWindow*> before = windows();
        command();
        settle();
        if (judgeOpened) {
            for (QMdiSubWindow* sub : windows() - before)
                judgeOpened(*sub);
        }
        // Each page of a window the command opened for a demo object, as the user looks
        // through them. A new object's pages check the empty form instead (its source page
        // asks for the sizes first). A plan page sends the data page's own statement under
        // the plan mode; a fixture answers one text one way, and the demo answers it as data.
        const bool newObject = name.endsWith(u" new"_s) || name.contains(u": btnNew"_s);
        for (QMdiSubWindow* sub : windows() - before) {
            for (QTabWidget* tabs : newObject ? QList<QTabWidget*>() : sub->findChildren<QTabWidget*>()) {
                for (int page = 0; page < tabs->count(); ++page) {
                    if (!tabs->isTabEnabled(page) || tabs->widget(page)->findChild<QWidget*>(u"fraExplan"_s))
                        continue;
                    tabs->setCurrentIndex(page);
                    settle();
                    if (judgePage)
                        judgePage(*sub->widget());
                }
            }
        }
        QStringList told;
        for (const MsgBoxRecorder::Box& box : boxes.boxes()) {
            told << box.text;
            EXPECT_TRUE(box.icon != QMessageBox::Critical && box.icon != QMessageBox::Warning)
                << "the demo answers without an error: " << box.text.toStdString();
        }
        std::cout << "[demo] " << name.toStdString() << ": " << (windows() - before).size() << " window(s)"
                  << (told.isEmpty() ? std::string() : ", told " + told.join(u" / "_s).toStdString())
                  << (boxes.dialogs().isEmpty() ? std::string() : ", closed " + boxes.dialogs().join(u", "_s).toStdString())
                  << std::endl;
        EXPECT_TRUE(caughtByNet.isEmpty()) << caughtByNet.join(u" / "_s).toStdString();
        EXPECT_TRUE(main->isVisible() && owner->isVisible()) << "the program still runs";
        main->MenuUpdate();
        closeWindowsOtherThan(before);
    }

    // A table report, as a user defines one, run on the first table of the start list into a
    // throw-away folder: it reads the table's definition.
    void runTableReport()
    {
        ReportDefinition def;
        def.type = u"TABLE"_s;
        def.outputType = 1;
        def.bodyTop = 3;
        def.bodyCount = 1;
        def.header = {{u"TABLENAME"_s, 1, 1}};
        def.body = {{u"COLUMNNAME"_s, 1, 1}, {u"DTYPE"_s, 1, 2}};
        writeReportDefinition(u"テーブル定義"_s, def);
        main->SetReportList();
        QTemporaryDir out;
        SetExportPrompts({[&out](QWidget*, const QString&) -> std::optional<QString> {
                              return out.filePath(u"report.xlsx"_s);
                          },
                          {}});
        owner->RefillList();
        TqvListView* list = owner->lstObject();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row).imageIndex != 45)
                continue;
            list->selectOnly(row);
            QList<QAction*> reports = owner->mnuReport()->actions();
            ASSERT_FALSE(reports.isEmpty()) << "the report is offered on a table";
            run(u"report on "_s + list->item(row).caption, [&reports] { reports.first()->trigger(); });
            EXPECT_TRUE(QFileInfo::exists(out.filePath(u"report.xlsx"_s))) << "the report was written";
            return;
        }
        ADD_FAILURE() << "the start list shows no table";
    }

    // Called for each window a command opened, as it opened, before its pages are looked at;
    // then with the window at each page looked at; and with each modal dialog a command
    // opened, in its own event loop, before it is closed.
    std::function<void(QMdiSubWindow&)> judgeOpened;
    std::function<void(QWidget&)> judgePage;
    std::function<void(QWidget&)> judgeDialog;

private:
    std::pair<QByteArray, QByteArray> m_saved;
};

// An index the windows never use: it shows the neutral picture.
constexpr int kUnusedImage = 75;

// The width a list's columns take at their set widths; a column that fills what is left has
// no width of its own and is not counted.
int setColumnsWidth(const QHeaderView& header)
{
    int last = -1;
    for (int i = 0; i < header.count(); ++i) {
        if (!header.isSectionHidden(i) && (last < 0 || header.visualIndex(i) > header.visualIndex(last)))
            last = i;
    }
    int width = 0;
    for (int i = 0; i < header.count(); ++i) {
        const bool stretched = header.sectionResizeMode(i) == QHeaderView::Stretch
                            || (i == last && header.stretchLastSection());
        if (!header.isSectionHidden(i) && !stretched)
            width += header.sectionSize(i);
    }
    return width;
}

// The window as it opened, measured as shown: every command of its tool bars has its
// button inside the window and none is put away behind a bar's extension button; a bar that
// keeps one row is no wider than the window; its first list shows its columns at their set
// widths, unless the window already fills the area.
void expectOpenedWhole(QMdiSubWindow& sub)
{
    QWidget* form = sub.widget();
    ASSERT_NE(form, nullptr);
    SCOPED_TRACE(form->windowTitle().toStdString() + " opened at " + std::to_string(form->width()) + "x"
                 + std::to_string(form->height()));
    const QRect inside = form->rect();
    const auto expectInside = [&](const QWidget* button, const QString& what) {
        ASSERT_NE(button, nullptr) << what.toStdString();
        EXPECT_TRUE(button->isVisible()) << what.toStdString() << " is shown";
        const QRect at(button->mapTo(form, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(at)) << what.toStdString() << " lies inside the window";
    };
    for (const QToolBar* bar : form->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && !action->isSeparator())
                expectInside(bar->widgetForAction(action), bar->objectName() + u": "_s + action->text());
        }
        EXPECT_GE(form->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
    }
    for (const TqvCommandBar* bar : form->findChildren<TqvCommandBar*>()) {
        if (!bar->isVisible())
            continue;
        for (const QToolButton* button : bar->buttons()) {
            if (button->defaultAction() && button->defaultAction()->isVisible())
                expectInside(button, bar->objectName() + u": "_s + button->text());
        }
        if (!bar->wrapable())
            EXPECT_GE(form->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
    }
    const QWidget* area = sub.mdiArea()->viewport();
    if (sub.width() >= area->width())
        return;
    for (const QAbstractItemView* list : form->findChildren<QAbstractItemView*>()) {
        const auto* tree = qobject_cast<const QTreeView*>(list);
        const auto* table = qobject_cast<const QTableView*>(list);
        const QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
        if (!list->isVisible() || !header || !header->isVisible() || header->count() == 0)
            continue;
        EXPECT_GE(list->viewport()->width(), setColumnsWidth(*header))
            << list->objectName().toStdString() << " shows its columns at their set widths";
        return;
    }
}

// A picture that is there but shows nothing of its own: the neutral square of an index
// without a picture.
bool showsNeutralPicture(const QIcon& icon, const TfrmMain& main)
{
    const auto image = [](const QIcon& i) {
        return i.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage shown = image(icon);
    return shown == image(ObjectImages().icon(kUnusedImage)) || shown == image(main.imgButton().icon(kUnusedImage));
}

// Every button of the window's shown tool bars, as the window stands: on its bar, not put
// away behind the bar's extension button, and showing a picture of its own.
void expectToolButtonsWhole(const QWidget& window, const TfrmMain& main)
{
    SCOPED_TRACE(window.windowTitle().toStdString() + " at " + std::to_string(window.width()) + "x"
                 + std::to_string(window.height()));
    const auto expectWhole = [&main](const QToolButton* button, const QString& what) {
        EXPECT_TRUE(button->isVisible()) << what.toStdString() << " is shown on its bar";
        EXPECT_FALSE(button->icon().isNull()) << what.toStdString() << " has a picture";
        if (!button->icon().isNull())
            EXPECT_FALSE(showsNeutralPicture(button->icon(), main)) << what.toStdString() << " shows a blank picture";
    };
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        const auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
        EXPECT_FALSE(more && more->isVisible())
            << bar->objectName().toStdString() << " puts commands away: " << bar->width() << "x" << bar->height()
            << " where it needs " << bar->sizeHint().width() << "x" << bar->sizeHint().height();
        for (QAction* action : bar->actions()) {
            const auto* button = qobject_cast<const QToolButton*>(bar->widgetForAction(action));
            if (button && action->isVisible() && !action->isSeparator())
                expectWhole(button, bar->objectName() + u": "_s + (button->text().isEmpty() ? button->toolTip() : button->text()));
        }
    }
    for (const TqvCommandBar* bar : window.findChildren<TqvCommandBar*>()) {
        if (!bar->isVisible())
            continue;
        for (const QToolButton* button : bar->buttons()) {
            if (button->defaultAction() && button->defaultAction()->isVisible())
                expectWhole(button, bar->objectName() + u": "_s + button->text());
        }
    }
}

TEST_F(DemoWalk, EveryWindowOpensOnTheDemoSession)
{
    walkObjectOpeners(
        [](int code) {
            const DemoObject* o = demoObject(code);
            return o ? OpenTarget{o->schema, o->name} : OpenTarget{};
        },
        u"Sales"_s,
        [](int code, const QString& name, QWidget* opened) {
            if (!name.isEmpty()) {
                EXPECT_NE(opened, nullptr) << "the window of " << code << " " << name.toStdString();
            }
        });
    ASSERT_GT(owner->lstObject()->count(), 0) << "the shop database's objects are listed";
    walkMainCommands();
    walkObjectMenu();
    fillObjectList(constraintRows());
    walkObjectMenu();
    runTableReport();
    // The job list's history command: the job's runs are part of the demo.
    run(u"job list: history"_s, [this] { TfrmJobHistory::Create(*owner, demoObject(97)->name); });
    run(u"object list: refill"_s, [this] { owner->RefillList(); });
    run(u"object tree: rebuild"_s, [this] { owner->ShowTreeTold(); });
}

// What the monitors and lists answer a newcomer's clicks: every job the job list shows opens,
// a click on each session row shows that session's last statement, the demo procedure runs to
// its result, a table's and a view's data SELECT copied from its data page runs in a SQL
// window, and the demo's file group reads PRIMARY on a table's storage page, in its script and
// in the file group list.
TEST_F(DemoWalk, EveryListedJobSessionAndFileGroupAnswersAndTheProcedureAndADataSelectRun)
{
    const auto opensOne = [this](const std::function<void()>& command) {
        const QSet<QMdiSubWindow*> before = windows();
        command();
        settle();
        EXPECT_EQ((windows() - before).size(), 1) << "a window opened";
    };
    TfrmJobList* jobs = TfrmJobList::Create(*owner);
    ASSERT_NE(jobs, nullptr);
    settle();
    ASSERT_EQ(jobs->lstJob->count(), 2) << "the demo's two jobs";
    for (int row = 0; row < jobs->lstJob->count(); ++row) {
        jobs->lstJob->selectOnly(row);
        run(u"job list: open "_s + jobs->lstJob->item(row).caption, [&] { opensOne([&] { jobs->actOpen->trigger(); }); });
    }

    TfrmSession* sessions = TfrmSession::Create(*owner, QString());
    ASSERT_NE(sessions, nullptr);
    settle();
    TqvListView* list = sessions->lstSession;
    ASSERT_GT(list->count(), 1);
    for (int row = 0; row < list->count(); ++row) {
        const QString spid = list->text(row, 0).trimmed();
        run(u"session list: click "_s + spid, [&] {
            const QRect at = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        });
        ASSERT_EQ(sessions->lstCursor->count(), 1) << "session " << spid.toStdString() << "'s last statement";
        EXPECT_FALSE(sessions->lstCursor->text(0, 0).isEmpty());
    }

    TfrmExecProc* proc = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"usp_MonthlyReport"_s, 51);
    ASSERT_NE(proc, nullptr);
    settle();
    run(u"procedure: 実行"_s, [proc] { proc->actExec()->trigger(); });
    EXPECT_TRUE(main->MessageText().startsWith(u"処理時間"_s)) << main->MessageText().toStdString();
    EXPECT_TRUE(proc->txtOutput()->toPlainText().contains(u"山田商店"_s)) << "the procedure's result is shown";

    // A table's and the view's data as the user opens them, the data page's SELECT copied and
    // pasted into a SQL window: there the result can be edited (editing starts on), so the
    // server is asked where each column comes from. The demo answers as SQL Server does, the
    // view's columns coming from two tables.
    // Each data page's statement takes a TOP: a click on a title orders the rows shown, the
    // first column's values following them, and asks the demo nothing it cannot answer.
    const QSet<QMdiSubWindow*> kept = windows();
    const struct {
        int code;
        QString name;
        bool editable;
        int sortColumn;
        QStringList firstColumn;
    } dataOf[] = {
        {45, u"Customers"_s, true, 2, {u"3"_s, u"2"_s, u"1"_s, u"4"_s}},
        {47, u"vCustomerOrders"_s, false, 4, {u"3"_s, u"1"_s, u"1"_s, u"2"_s}},
    };
    for (const auto& [code, name, editable, sortColumn, firstColumn] : dataOf) {
        auto* data = qobject_cast<TqvDefinitionForm*>(
            owner->OpenObject(code, u"Sales"_s, u"dbo"_s, name, omData, false, 0, QString()));
        ASSERT_NE(data, nullptr);
        settle();
        auto* frame = data->findChild<TfraData*>();
        ASSERT_NE(frame, nullptr);
        run(name + u" data: title click"_s, [frame, sortColumn] {
            QHeaderView* titles = frame->grdData1->horizontalHeader();
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(sortColumn) + titles->sectionSize(sortColumn) / 2,
                                     titles->height() / 2));
        });
        QStringList ordered;
        for (int r = 0; r < frame->qryData.loadedCount(); ++r)
            ordered << frame->qryData.cellText(r, 0).toString();
        EXPECT_EQ(ordered, firstColumn);
        auto* copySelect = data->findChild<QToolButton*>(u"btnExecSQL"_s);
        ASSERT_NE(copySelect, nullptr);
        run(name + u" data: SELECT文をクリップボードに出力"_s,
            [copySelect] { QTest::mouseClick(copySelect, Qt::LeftButton); });
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"select top 1000 "_s));
        run(u"SQL window: "_s + name + u"'s data SELECT pasted and run"_s, [&] {
            TfrmSQL* sql = TfrmSQL::Create(*owner);
            settle();
            // Pasted as the user does; the editor tells its change from the event loop.
            QTest::keyClick(sql->fraMemo->txtSQL, Qt::Key_V, Qt::ControlModifier);
            settle();
            sql->actExec->trigger();
            ASSERT_FALSE(sql->fraDatas().isEmpty());
            const Query& rows = sql->fraDatas().constFirst()->qryData;
            EXPECT_GT(rows.recordCount(), 0);
            EXPECT_EQ(rows.canModify(), editable) << rows.readOnlyReason(-1).toStdString();
        });
        closeWindowsOtherThan(kept);
    }

    auto* table = qobject_cast<TfrmTable*>(
        owner->OpenObject(45, u"Sales"_s, u"dbo"_s, u"Customers"_s, omDefine, false, 100, QString()));
    ASSERT_NE(table, nullptr);
    table->pagObject->setCurrentWidget(table->tabStorage);
    settle();
    TqvComboBox* group = table->fraStorage->cmbFileGroup;
    EXPECT_EQ(group->currentText(), u"PRIMARY"_s);
    run(u"table storage: file group list"_s, [group] { QTest::keyClick(group, Qt::Key_Down, Qt::AltModifier); });
    EXPECT_EQ(group->view()->currentIndex().data().toString(), u"PRIMARY"_s) << "the list opens on the table's group";
    group->hidePopup();
    table->pagObject->setCurrentWidget(table->tabSource);
    settle();
    const QString script = table->fraMemo->txtSQL->text();
    EXPECT_TRUE(script.contains(u"ON [PRIMARY]"_s) && !script.contains(u"ON [1]"_s)) << script.toStdString();

    run(u"main window: file group list"_s, [this] {
        TfrmStorage* storage = TfrmStorage::Create(*owner, u"Sales"_s);
        ASSERT_NE(storage, nullptr);
        settle();
        ASSERT_GT(storage->lstObject->count(), 0);
        EXPECT_EQ(storage->lstObject->text(0, 0), u"PRIMARY"_s);
    });
}

// What a newcomer clicks first on the demo: every kind under every database of the tree, the
// pick lists of each demo object's window, and the test-data generator on each table. Each
// is a command of the walk: a failure box or an unknown statement fails it.
class DemoLists : public DemoWalk {
protected:
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        DemoWalk::TearDown();
    }

    // What a look at a list must leave as it was: the window's changed mark and, in a
    // definition window, the commands that follow it (作成 on, 出力 off once changed).
    struct EditState {
        bool modified = false;
        QStringList enabled;
        bool operator==(const EditState&) const = default;
        friend void PrintTo(const EditState& s, std::ostream* os)
        {
            *os << (s.modified ? "changed" : "unchanged") << ", enabled: " << s.enabled.join(u' ').toStdString();
        }
    };
    static EditState editState(QWidget* window)
    {
        auto* form = qobject_cast<TqvForm*>(window);
        if (!form)
            return {};
        EditState state{form->Modified(), {}};
        if (auto* definition = qobject_cast<TqvDefinitionForm*>(form))
            definition->UpdateActions();
        else if (auto* agent = qobject_cast<TAgentForm*>(form))
            agent->UpdateActions();
        else
            return state;
        for (const QAction* action : form->findChildren<QAction*>()) {
            static const QStringList kFollowing{u"actCompile"_s, u"actOutput"_s, u"actPrint"_s, u"actSave"_s};
            if (action->isEnabled() && kFollowing.contains(action->objectName()))
                state.enabled << action->objectName();
        }
        return state;
    }

    // Drops a combo box's list and leaves it twice as a user who only looks: opened with a
    // click on its arrow and left with Esc, then opened with Alt+Down and the entry it shows
    // taken again with Return. Neither changes the box or marks the window changed.
    static void dropDown(QComboBox* box, QWidget* window)
    {
        SCOPED_TRACE(box->objectName().toStdString());
        // The click that enters the box leaves another, which may write a new object's
        // template: the look starts once the box has the focus.
        box->setFocus(Qt::MouseFocusReason);
        settle();
        const QString text = box->currentText();
        const EditState before = editState(window);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        QTest::mousePress(box, Qt::LeftButton, {}, arrow.center());
        settle();
        if (!box->view()->isVisible()) {
            EXPECT_EQ(box->count(), 0) << "a click on the arrow drops a list that has entries";
            return;
        }
        QTest::keyClick(box->view(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(box->currentText(), text);
        EXPECT_EQ(editState(window), before) << "opened and left with Esc";

        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        settle();
        const QModelIndex shown = box->view()->currentIndex();
        if (!shown.isValid() || shown.data().toString() == text) {
            QTest::keyClick(box->view(), Qt::Key_Return);
            settle();
            EXPECT_EQ(box->currentText(), text);
            EXPECT_EQ(editState(window), before) << "the entry it had taken again with Return";
        }
        box->hidePopup();
        // Leaving the box is no edit either, but for a new object's box that writes its
        // template.
        box->clearFocus();
        settle();
        auto* form = qobject_cast<TqvForm*>(window);
        if (!form || !form->IsNew())
            EXPECT_EQ(editState(window), before) << "left";
        // The next box starts from a window as loaded, so each fault is told where it happens.
        if (form)
            form->SetModified(before.modified);
    }

    // Opens a grid's pick list cell with a double click and drops its list with Alt+Down,
    // on the first row whose cell takes an editor; a column whose cells take none is left.
    static void dropDown(TqvStringGrid* grid, int col, QWidget* window)
    {
        SCOPED_TRACE(grid->objectName().toStdString() + " column " + std::to_string(col));
        const EditState before = editState(window);
        const int last = std::min(grid->RowCount(), grid->FixedRows() + 3);
        for (int row = grid->FixedRows(); row < last; ++row) {
            grid->setFocus();
            grid->setCurrentCell(col, row);
            if (!grid->isEditorShowing()) {
                const QModelIndex ix = grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols());
                const QPoint at = grid->visualRect(ix).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            if (!grid->isEditorShowing() || !grid->InplaceEditor()->isPickList())
                continue;
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
            settle();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (grid->InplaceEditor())
                QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
            settle();
            // The database window's option grid marks the window at any click in it, as it
            // always has.
            if (grid->objectName() != u"grdSetting"_s)
                EXPECT_EQ(editState(window), before) << "a cell's list opened and left with Esc";
            if (auto* form = qobject_cast<TqvForm*>(window))
                form->SetModified(before.modified);
            return;
        }
    }

    // Every pick list the window shows, page by page.
    static void dropEveryList(QWidget* window)
    {
        QSet<QObject*> done;
        const auto visible = [window] {
            window->activateWindow();
            QList<QComboBox*> boxes;
            for (QComboBox* box : window->findChildren<QComboBox*>())
                if (box->isVisible() && box->isEnabled())
                    boxes << box;
            return boxes;
        };
        const auto dropVisible = [&] {
            for (QComboBox* box : visible()) {
                if (!done.contains(box)) {
                    done.insert(box);
                    dropDown(box, window);
                }
            }
            for (TqvStringGrid* grid : window->findChildren<TqvStringGrid*>()) {
                if (!grid->isVisible() || done.contains(grid))
                    continue;
                done.insert(grid);
                for (int col = grid->FixedCols(); col < grid->ColCount(); ++col)
                    if (grid->GetEditStyles(col) == gePickList || grid->GetEditStyles(col) == geDropList)
                        dropDown(grid, col, window);
            }
        };
        dropVisible();
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabEnabled(page) || tabs->widget(page)->findChild<QWidget*>(u"fraExplan"_s))
                    continue;
                tabs->setCurrentIndex(page);
                settle();
                dropVisible();
            }
        }
    }

    // A node of the tree selected without the tree's delayed refill: the walk refills as the
    // delay would.
    void selectNode(QTreeWidgetItem* node)
    {
        const QSignalBlocker quiet(owner->lstTree());
        owner->lstTree()->setCurrentItem(node);
    }
};

TEST_F(DemoLists, EveryKindUnderEveryDatabaseIsListed)
{
    // An object of each kind the shop database lists; the other databases list none.
    const std::pair<int, QString> shopObjects[] = {
        {45, u"Customers"_s},         {46, u"IX_Customers_Name"_s}, {47, u"vCustomerOrders"_s},
        {51, u"usp_MonthlyReport"_s}, {52, u"fn_TaxRate"_s},        {57, u"trg_Orders_Stamp"_s},
        {58, u"seq_OrderNo"_s},       {60, u"Clients"_s},           {66, u"FK_Orders_Customers"_s},
    };
    run(u"object tree: rebuild"_s, [this] { owner->ShowTreeTold(); });
    TqvTreeView* tree = owner->lstTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* server = tree->topLevelItem(0);
    ASSERT_EQ(server->childCount(), 5) << "master, model, msdb, Sales and tempdb";
    for (int d = 0; d < server->childCount(); ++d) {
        QTreeWidgetItem* database = server->child(d);
        ASSERT_GT(database->childCount(), 6) << database->text(0).toStdString();
        for (int k = 0; k < database->childCount(); ++k) {
            QTreeWidgetItem* kind = database->child(k);
            selectNode(kind);
            run(u"object tree: "_s + database->text(0) + u" / "_s + kind->text(0), [this] { owner->RefillList(); });
            QStringList names;
            for (int row = 0; row < owner->lstObject()->count(); ++row)
                names << owner->lstObject()->item(row).caption;
            if (database->text(0) != u"Sales"_s) {
                EXPECT_TRUE(names.isEmpty()) << names.join(u", "_s).toStdString();
                continue;
            }
            for (const auto& [code, name] : shopObjects) {
                if (kind->text(0) == ObjectTypeName(code))
                    EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in " << names.join(u", "_s).toStdString();
            }
            // Each object listed opens, as a double click on its row opens it.
            for (int row = 0; row < names.size(); ++row) {
                owner->lstObject()->selectOnly(row);
                run(u"object list: open "_s + names[row], [this] { owner->OpenSelectedObjects(); });
            }
        }
        selectNode(database);
        run(u"object tree: "_s + database->text(0), [this] { owner->RefillList(); });
    }
    selectNode(server);
    run(u"object tree: the server"_s, [this] { owner->RefillList(); });
}

TEST_F(DemoLists, EveryPickListOfADemoObjectsWindowDropsDown)
{
    // The definition windows whose identity boxes open only for a new object are walked new
    // as well. (The new user's and job's login lists and the new synonym's object list ask
    // what the demo does not answer yet.)
    const QList<int> alsoNew{45, 46, 47, 58, 66, 69, 119, 120};
    for (const DemoObject& o : demoObjects()) {
        for (const int code : o.codes) {
            for (const QString& name : alsoNew.contains(code) ? QStringList{o.name, QString()} : QStringList{o.name}) {
                QWidget* opened = nullptr;
                const QSet<QMdiSubWindow*> before = windows();
                opened = owner->OpenObject(code, u"Sales"_s, o.schema, name, omDefine, false, 100, o.table);
                settle();
                if (!opened)
                    continue;
                run(u"pick lists of "_s + ObjectKindCaption(code) + u' ' + (name.isEmpty() ? u"new"_s : name),
                    [opened] { dropEveryList(opened); });
                closeWindowsOtherThan(before);
            }
        }
    }
}

// Every command of a window's menus and tool bars that carries a picture shows one, and a
// switch on a tool bar shows its picture and caption as the buttons beside it do.
void expectPicturesShow(const QWidget& window, const TfrmMain& main)
{
    SCOPED_TRACE(window.windowTitle().toStdString());
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (!action->icon().isNull())
            EXPECT_FALSE(showsNeutralPicture(action->icon(), main))
                << action->objectName().toStdString() << " " << action->text().toStdString() << " shows a blank picture";
    }
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        std::optional<Qt::ToolButtonStyle> neighbours;
        for (QAction* action : bar->actions()) {
            const auto* button = qobject_cast<const QToolButton*>(bar->widgetForAction(action));
            if (button && !action->isCheckable() && !action->icon().isNull())
                neighbours = button->toolButtonStyle();
        }
        for (QAction* action : bar->actions()) {
            const auto* button = qobject_cast<const QToolButton*>(bar->widgetForAction(action));
            if (!button || !action->isCheckable())
                continue;
            SCOPED_TRACE(action->objectName().toStdString());
            EXPECT_FALSE(action->icon().isNull()) << "a switch shows its picture";
            EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
            if (neighbours)
                EXPECT_EQ(button->toolButtonStyle(), *neighbours) << "a switch looks like the buttons beside it";
        }
    }
}

TEST_F(DemoLists, TheGeneratorOpensOnEveryTable)
{
    for (const QString& table : {u"Customers"_s, u"Orders"_s, u"Products"_s}) {
        const QSet<QMdiSubWindow*> before = windows();
        auto* window = qobject_cast<TqvDefinitionForm*>(
            owner->OpenObject(45, u"Sales"_s, u"dbo"_s, table, omDefine, false, 100, QString()));
        ASSERT_NE(window, nullptr) << table.toStdString();
        settle();
        bool generated = false;
        TfrmDataGenerate::SetModalRunner([&generated](TfrmDataGenerate& w) {
            generated = true;
            w.show();
            w.FormActivate();
            settle();
            EXPECT_GT(w.ColParams().size(), 0) << "the table's columns are read";
            dropEveryList(&w);
        });
        ASSERT_TRUE(window->actDataGenerate->isEnabled()) << table.toStdString();
        run(u"generator on "_s + table, [window] { window->actDataGenerate->trigger(); });
        EXPECT_TRUE(generated) << "the generator opened on " << table.toStdString();
        closeWindowsOtherThan(before);
    }
}

// Closes the log window once its run has stopped or ended, keeping its lines and whether it
// offered to continue; every box shown meanwhile is kept in told and answered yes (the
// question a stopped run asks on closing) or OK. A run that never stops is closed too, so
// the test ends and says so.
void closeStoppedLog(QStringList* lines, bool* continuable, QStringList* told, int triesLeft = 100000)
{
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        const bool stopped = log && (log->FEndProc() || log->btnOK()->isEnabled());
        if (log && (stopped || triesLeft == 0)) {
            EXPECT_TRUE(stopped) << "the log window was left as if running";
            *lines = log->LogLines();
            *continuable = log->btnOK()->isEnabled();
            if (!log->FEndProc()) {
                whenModal<TqvMsgDialog>([told](TqvMsgDialog& box) {
                    *told << box.message();
                    (box.button(IDYES) ? box.button(IDYES) : box.button(IDOK))->click();
                });
            }
            log->btnCancel()->click();
        } else if (triesLeft > 0) {
            closeStoppedLog(lines, continuable, told, triesLeft - 1);
        }
    });
}

// ユーザー情報 → ログイン → 新規 on the demo, compiled with the password given: the demo cannot
// create a login. What the stopped run left in its log window, and the boxes shown meanwhile.
struct StoppedLoginRun {
    QStringList unanswered;   // the statements the demo did not know, in full
    QStringList lines;
    bool continuable = false;
    QStringList told;
};

StoppedLoginRun runNewLoginTheDemoCannotCreate(TfrmObject& owner, const QString& password)
{
    StoppedLoginRun run;
    const auto harness =
        ScriptedBackEnd::setFailureHandler([&run](const QString& text) { run.unanswered << text; });
    Option.ShowDDL = false;
    auto* w = qobject_cast<TfrmLogin*>(
        owner.OpenObject(119, u"Sales"_s, u"dbo"_s, QString(), omDefine, false, 100, u"Orders"_s));
    EXPECT_NE(w, nullptr);
    if (!w) {
        ScriptedBackEnd::setFailureHandler(harness);
        return run;
    }
    w->txtName->setText(u"newbie"_s);
    w->txtPassword1->setText(password);
    w->txtPassword2->setText(password);
    closeStoppedLog(&run.lines, &run.continuable, &run.told);
    try {
        w->actCompile->trigger();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the failure escaped the log window: " << e.what();
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ScriptedBackEnd::setFailureHandler(harness);
    w->SetModified(false);
    return run;
}

// The demo cannot create a login, and says so in the log window as a server's refusal is
// told, without the password.
TEST_F(DemoLists, ANewLoginTheDemoCannotCreateStopsTheRunWithoutItsPassword)
{
    const QString password = u"Zq7-秘密"_s;
    const StoppedLoginRun run = runNewLoginTheDemoCannotCreate(*owner, password);
    EXPECT_EQ(run.unanswered.size(), 1) << "the run stops at the statement the demo does not know";
    EXPECT_TRUE(run.lines.contains(u"《エラー》"_s)) << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(run.lines.contains(u"CREATE LOGIN [newbie] WITH"_s)) << "the failure names the statement";
    EXPECT_TRUE(run.continuable) << "stopped at the error as on a server";
    EXPECT_FALSE(run.lines.join(u'\n').contains(u"秘密"_s)) << run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.told, QStringList{u"処理を中断しますか？"_s}) << "no box but the question of closing a stopped run";
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    EXPECT_TRUE(main->isEnabled());
}

// Browsing another database's objects in the tree leaves the session where the user works: a
// refusal afterwards names the user's database, not the one listed last.
TEST_F(DemoLists, ARefusalAfterBrowsingTempdbNamesTheUsersDatabase)
{
    run(u"object tree: rebuild"_s, [this] { owner->ShowTreeTold(); });
    QTreeWidgetItem* server = owner->lstTree()->topLevelItem(0);
    ASSERT_NE(server, nullptr);
    QTreeWidgetItem* tempdb = nullptr;
    for (int d = 0; d < server->childCount(); ++d) {
        if (server->child(d)->text(0) == u"tempdb"_s)
            tempdb = server->child(d);
    }
    ASSERT_TRUE(tempdb && tempdb->childCount() > 0);
    selectNode(tempdb->child(0));
    run(u"object tree: tempdb / "_s + tempdb->child(0)->text(0), [this] { owner->RefillList(); });
    const QString log = runNewLoginTheDemoCannotCreate(*owner, u"Zq7-x"_s).lines.join(u'\n');
    EXPECT_TRUE(log.contains(u"（データベース Sales"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"tempdb"_s)) << log.toStdString();
}

TEST_F(DemoWalk, EveryPictureOfTheMenusAndTheirWindowsShows)
{
    expectPicturesShow(*main, *main);
    judgeOpened = [this](QMdiSubWindow& sub) {
        expectPicturesShow(*sub.widget(), *main);
        // The SQL window's builder shows only when its switch is down.
        if (auto* build = sub.widget()->findChild<QAction*>(u"btnShowDesign"_s); build && build->isEnabled()) {
            if (!build->isChecked())
                build->trigger();
            expectPicturesShow(*sub.widget(), *main);
        }
    };
    walkMainCommands();
}

TEST_F(DemoWalk, EveryWindowOfTheMenusOpensWhole)
{
    // Fresh settings: no window has a stored size, so each opens at the size it chooses.
    main->resize(1600, 1000);
    settle();
    ASSERT_EQ(main->size(), QSize(1600, 1000));
    // The object list window the walk starts from, the windows and dialogs the commands
    // open, and each page of a window as the user looks through them (a table's data page
    // has a tool bar of its own).
    expectToolButtonsWhole(*owner, *main);
    judgeOpened = [this](QMdiSubWindow& sub) {
        expectOpenedWhole(sub);
        expectToolButtonsWhole(*sub.widget(), *main);
    };
    judgePage = [this](QWidget& window) { expectToolButtonsWhole(window, *main); };
    judgeDialog = judgePage;
    walkMainCommands();
    walkObjectOpeners(
        [](int code) {
            const DemoObject* o = demoObject(code);
            return o ? OpenTarget{o->schema, o->name} : OpenTarget{};
        },
        u"Sales"_s);
}

} // namespace app_demo_test
