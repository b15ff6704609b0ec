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
#include "agent/fjobhistory.h"
#include "app/programwalk_test.h"
#include "controls/rdata_export.h"
#include "datatools/xlsdef_sql.h"
#include "support/msgboxrecorder.h"

#include <QTabWidget>
#include <QTemporaryDir>

#include <iostream>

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
        caughtByNet.clear();
        const QSet<QMdiSubWindow*> before = windows();
        command();
        settle();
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

private:
    std::pair<QByteArray, QByteArray> m_saved;
};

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

} // namespace app_demo_test
