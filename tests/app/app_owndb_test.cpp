// Every definition window writes into its own database: the windows of a connection share one
// session, and another window (a SQL window, a click in the object tree) may have left it in
// another database. The walk opens each kind's window on a demo object of Sales, moves the
// session to master, compiles the window's source page as it stands or one right ticked on
// its permission page, and looks at the database every statement of the compile and of the
// reload after it ran in.
#include "app/programwalk_test.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "objects/common/qvdefform.h"
#include "objects/common/rgrant.h"
#include "operations/operations_fakes_test.h"
#include "sqleditor/rmemo.h"

#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <iostream>

using namespace Qt::StringLiterals;

namespace app_owndb_test {

namespace {

struct Road {
    int code;
    QString schema;
    QString name;
    QString table;
};

// The demo's objects of Sales, one per kind whose window compiles into the database.
const Road kRoads[] = {
    {45, u"dbo"_s, u"Customers"_s, {}},
    {47, u"dbo"_s, u"vCustomerOrders"_s, {}},
    {46, u"dbo"_s, u"IX_Orders_Date"_s, u"Orders"_s},
    {66, u"dbo"_s, u"FK_Orders_Customers"_s, u"Orders"_s},
    {57, u"dbo"_s, u"trg_Orders_Stamp"_s, u"Orders"_s},
    {51, u"dbo"_s, u"usp_MonthlyReport"_s, {}},
    {52, u"dbo"_s, u"fn_TaxRate"_s, {}},
    {58, u"dbo"_s, u"seq_OrderNo"_s, {}},
    {60, u"dbo"_s, u"Clients"_s, {}},
    {2, u"dbo"_s, u"clerk"_s, {}},
    {68, u"dbo"_s, u"shop_staff"_s, {}},
    {4, u"dbo"_s, u"shop"_s, {}},
};

class OwnDatabaseWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        Option.ShowDDL = false;
        Option.CloseDDL = true;
        QFile demo(QStringLiteral(QV_SOURCE_DIR "/demo/demo-v13.json"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        const QJsonObject fixture = QJsonDocument::fromJson(demo.readAll()).object();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture, script));
        ASSERT_NE(owner, nullptr);
        settle();
    }

    void run(const QString& name, const Command& command) override
    {
        SCOPED_TRACE(name.toStdString());
        command();
        settle();
    }

    // The window's source page, shown; nullptr when it has none.
    static TfraMemo* showSourcePage(QWidget& window)
    {
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                auto* memo = tabs->widget(page)->findChild<TfraMemo*>();
                if (!memo || !tabs->isTabEnabled(page))
                    continue;
                tabs->setCurrentIndex(page);
                settle();
                return memo;
            }
        }
        return nullptr;
    }

    // Shows the window's permission page, lists every principal and ticks the first right's
    // 許可 for the first of them, as the user clicks; false when the window has no such page.
    static bool tickFirstGrant(QWidget& window)
    {
        auto* frame = window.findChild<TfraGrant*>();
        if (!frame)
            return false;
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                if (tabs->widget(page)->isAncestorOf(frame))
                    tabs->setCurrentIndex(page);
            }
        }
        settle();
        frame->rdoShowAll->click();
        settle();
        EXPECT_GT(frame->lstGrant->count(), 0) << "the page lists the principals";
        if (frame->lstGrant->count() == 0)
            return false;
        frame->lstGrant->setSelected(0, true);
        TqvStringGrid& grid = *frame->grdGrant;
        const QModelIndex cell = grid.model()->index(1 - grid.FixedRows(), 1 - grid.FixedCols());
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        EXPECT_TRUE(frame->IsChanged()) << "the tick took";
        return true;
    }

    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(OwnDatabaseWalk, EveryCompileAndItsReloadRunInTheObjectsDatabase)
{
    // Two roads where a window has them: its source page as it stands, and one right ticked
    // on its permission page for the first principal.
    enum class Page { Source, Grant };
    for (const Road& road : kRoads) {
        closeWindowsOtherThan({});
        const QPointer<TqvDefinitionForm> form = qobject_cast<TqvDefinitionForm*>(
            owner->OpenObject(road.code, u"Sales"_s, road.schema, road.name, omDefine, false, 100, road.table));
        settle();
        ASSERT_FALSE(form.isNull()) << ObjectKindCaption(road.code).toStdString() << " opens";
        for (const Page page : {Page::Source, Page::Grant}) {
            const QString label = u"%1 %2 (%3)"_s.arg(ObjectKindCaption(road.code), road.name,
                                                      page == Page::Source ? u"ソース"_s : u"権限"_s);
            SCOPED_TRACE(label.toStdString());
            ASSERT_FALSE(form.isNull()) << "the window stays open after its compile";
            if (page == Page::Source) {
                TfraMemo* memo = showSourcePage(*form);
                ASSERT_NE(memo, nullptr) << "the window has a source page";
                memo->txtSQL->setText(memo->txtSQL->text() + u"\r\n"_s);
                form->SetModified(true);
            } else if (!tickFirstGrant(*form)) {
                continue;
            }
            form->UpdateActions();
            EXPECT_TRUE(form->actCompile->isEnabled());

            // Another window moves the shared session away; the compile starts from there.
            owner->ExecuteSQL(u"use [master]"_s);
            ASSERT_EQ(script->currentDatabase(), u"master"_s);
            const std::size_t from = script->calls().size();
            script->setAnswerUnknown(true);
            {
                AnsweringBoxes boxes;   // Yes: the compile of a source page asks before it re-creates
                form->actCompile->trigger();
                settle();
                std::cout << "[own database] " << label.toStdString() << ": " << script->calls().size() - from
                          << " statement(s)"
                          << (boxes.texts.isEmpty() ? std::string() : ", told " + boxes.texts.join(u" / "_s).toStdString())
                          << std::endl;
            }
            script->setAnswerUnknown(false);

            QStringList elsewhere;
            int written = 0;
            for (std::size_t i = from; i < script->calls().size(); ++i) {
                const ScriptedCall& call = script->calls()[i];
                if (call.queryId.isEmpty() && !call.sql.trimmed().startsWith(u"use "_s, Qt::CaseInsensitive))
                    ++written;
                if (call.database != u"Sales"_s)
                    elsewhere << call.database + u": "_s + call.sql.left(160);
            }
            EXPECT_GT(written, 0) << "the compile sent its script";
            EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(u"\n"_s).toStdString();
        }
    }
}

} // namespace app_owndb_test
