// Opening functions from the object list whose text the server refuses to read: the user
// picks the FUNCTION node of the tree, then double-clicks a function (or presses Enter on
// several), and every refusal is told while the program goes on. The tree's change timer may
// fire while the open runs (an Esc poll before each object, the failure box): the list keeps
// the rows the user picked until the open has ended, and shows the new node afterwards.
#include "core/widgets/qvsub_error.h"
#include "app/appinstall.h"
#include "controls/qvcomctrls.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace app_open_refused_test {

// The server's refusals of the two functions' texts, as the fixture answers them.
const QString kTotalRefused =
    u"The SELECT permission was denied on the object 'syscomments', database 'mssqlsystemresource', schema 'sys'."_s;
const QString kTaxRefused = u"Invalid object name 'syscomments'."_s;

class OpenRefused : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InstallProgramWindows(*main);
        owner = TfrmObject::Create(
            *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
            std::make_unique<FixtureConnection>(
                logonFixtureWith({testDataDir() + u"/app/fixtures/function-refused.json"_s}), script));
        ASSERT_NE(owner, nullptr);
        list = owner->lstObject();
        clickNode(u"Sales/FUNCTION"_s);
        settleTreeChange();
        ASSERT_EQ(captions(), (QStringList{u"fnTax"_s, u"fnTotal"_s}));
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        WindowTest::TearDown();
    }

    QTreeWidgetItem* node(const QString& path) const { return findTreeNode(*owner->lstTree(), path); }
    void clickNode(const QString& path) const
    {
        QTreeWidget* tree = owner->lstTree();
        QTreeWidgetItem* item = node(path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    QStringList captions() const
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row).caption;
        return out;
    }
    QPoint rowCentre(const QString& caption) const
    {
        return list->visualRect(list->model()->index(int(captions().indexOf(caption)), 0)).center();
    }
    void doubleClick(const QString& caption) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(caption));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(caption));
    }
    void enterOnBoth() const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(u"fnTax"_s));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(u"fnTotal"_s));
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Answers the next `count` failure boxes with a click on OK, keeping their texts; before
    // the first is answered, duringBox runs inside its loop.
    void answerBoxes(int count, const std::function<void()>& duringBox = {})
    {
        whenModal<TqvMsgDialog>([this, count, duringBox](TqvMsgDialog& box) {
            told << box.message();
            if (duringBox)
                duringBox();
            if (count > 1)
                answerBoxes(count - 1);
            QTest::mouseClick(box.button(IDOK), Qt::LeftButton);
        });
    }
    // What was read (or, for a permission error, the missing rights), that the window did not
    // open, then the server's text.
    static QString refusal(const QString& name, const QString& serverText)
    {
        const QString headline = serverText == kTotalRefused
                                     ? NoRightsText()
                                     : u"ファンクション dbo.%1 の定義情報を読み込めませんでした。"_s.arg(name);
        return headline + u'\n' + OpenFailureText(52, u"dbo"_s, name) + u'\n' + serverText;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
    TqvListView* list = nullptr;
    QStringList told;
};

TEST_F(OpenRefused, EachRefusedFunctionIsToldAndLeavesNoWindow)
{
    answerBoxes(1);
    doubleClick(u"fnTotal"_s);
    settleTreeChange();
    EXPECT_EQ(told, QStringList{refusal(u"fnTotal"_s, kTotalRefused)});

    told.clear();
    answerBoxes(2);
    enterOnBoth();
    settleTreeChange();
    EXPECT_EQ(told, (QStringList{refusal(u"fnTax"_s, kTaxRefused), refusal(u"fnTotal"_s, kTotalRefused)}));
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << "only the connection window";
    EXPECT_TRUE(main->isVisible() && owner->isVisible()) << "the program still runs";
}

// The user picked another node just before the open: its refill comes due while the open
// runs, and waits until the open has ended.
TEST_F(OpenRefused, ATreeChangeDueDuringTheOpenWaitsForItsEnd)
{
    const struct {
        const char* when;
        std::function<void()> open;
    } cases[] = {
        {"overdue at the double-click, on a loaded machine: the first Esc poll runs it",
         [this] {
             answerBoxes(1);
             clickNode(u"Sales/PROCEDURE"_s);
             // The click's timer runs out before the double-click is handled.
             QThread::msleep(100);
             doubleClick(u"fnTotal"_s);
         }},
        {"while the first failure box is up",
         [this] {
             answerBoxes(2, [this] {
                 owner->lstTree()->setCurrentItem(node(u"Sales/PROCEDURE"_s));
                 settleTreeChange();
             });
             enterOnBoth();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        clickNode(u"Sales/FUNCTION"_s);
        settleTreeChange();
        ASSERT_EQ(captions(), (QStringList{u"fnTax"_s, u"fnTotal"_s}));
        told.clear();
        c.open();
        settleTreeChange();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), refusal(u"fnTotal"_s, kTotalRefused)) << "the function the user picked";
        EXPECT_EQ(captions(), QStringList{u"uspOnly"_s}) << "the new node's list follows the open";
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    }
}

} // namespace app_open_refused_test
