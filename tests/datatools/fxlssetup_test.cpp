// The report definition editor as a user drives it: loading and registering definitions,
// the kind step, the item grids, renames, the refused inputs, switching tabs, closing, the
// opening road with the report menu rebuilt afterwards, and a screenshot.
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "datatools/datatoolsinstall.h"
#include "datatools/fxlssetup.h"
#include "datatools/xlsdef_sql.h"
#include "shell/fmain.h"
#include "shell/fobject_fakes_test.h"
#include "support/qvtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace fxlssetup_test {

using namespace Qt::StringLiterals;

namespace {

// Answers each message box with the next answer (an ID*; none left: Esc) once its loop runs,
// and keeps what each said.
class Boxes final : public QObject {
public:
    // The filter sits on the application because the boxes are created deep inside the editor's
    // own code. An object of this class answers every message box shown during its lifetime, so
    // the tests give it a scope of its own for each step.
    explicit Boxes(std::vector<int> answers = {}) : m_answers(std::move(answers)) { qApp->installEventFilter(this); }
    ~Boxes() override { qApp->removeEventFilter(this); }
    QStringList texts;
    QList<QMessageBox::Icon> icons;

protected:
    // Only the Show event of a message dialog is acted on, and false is returned in each case so
    // that the dialog still handles the event itself. The texts and icons are taken here because
    // the box may be gone once the tested call returns.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<TqvMsgDialog*>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        texts << box->message();
        icons << box->icon();
        // With {IDYES} and two boxes, the first is answered Yes and the second gets 0, which
        // rejects it. That is how a refusal message following a question is dismissed.
        const int answer = m_next < m_answers.size() ? m_answers[m_next] : 0;
        ++m_next;
        // The box is still being shown at this point, so the answer waits for the next turn of the
        // event loop. Having the box as the timer's context drops the answer if the box is
        // destroyed first. An answer for which no button is found also ends in reject(), so a
        // wrong ID does not hang the test.
        QTimer::singleShot(0, box, [box, answer] {
            if (QPushButton* button = answer ? box->button(answer) : nullptr)
                button->click();
            else
                box->reject();
        });
        return false;
    }

private:
    std::vector<int> m_answers;
    std::size_t m_next = 0;
};

// Many tests count on these numbers: two header items, two items in body 1, one in body 2, body
// top 5 and body count 10. The form is given without a folder, which the editor adds when it shows
// the definition.
ReportDefinition tableDefinition()
{
    ReportDefinition def;
    def.xlsFile = u"form.xlsx"_s;
    def.bodyTop = 5;
    def.bodyCount = 10;
    def.outputType = 1;
    def.type = u"TABLE"_s;
    def.header = {{u"TABLENAME"_s, 2, 3}, {u"SCHEMA"_s, 2, 6}};
    def.body = {{u"SEQ"_s, 1, 1}, {u"COLUMNNAME"_s, 1, 2}};
    def.body2 = {{u"CONSTNAME"_s, 1, 2}};
    return def;
}

class XlsSetupTest : public WindowTest {
protected:
    // The extension and the filter are globals, set after the base fixture's setup so that they
    // hold during the test. The form button test derives its expected file filter from them.
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.ExcelExt = u".xlsx"_s;
        ExcelFilter = u"Excelファイル(*.xlsx)|*.xlsx"_s;
    }

    // The name order is case sensitive, so "Report.def" comes before "other.def". Expected lists
    // have to be written that way.
    static QStringList files()
    {
        return QDir(ReportDefinitionFolder()).entryList({u"*.def"_s}, QDir::Files, QDir::Name);
    }
    static QStringList tabs(const TfrmXLSSetup& w)
    {
        QStringList out;
        for (int i = 0; i < w.tabReport->count(); ++i)
            out << w.tabReport->tabText(i);
        return out;
    }
    // The rows of a grid as "行,桁,表示項目", the entry row left out.
    static QStringList rows(const TqvStringGrid* g)
    {
        QStringList out;
        // Row 0 holds the titles and the last row is the entry row. A grid with RowCount 4
        // therefore yields rows 1 and 2, and one with RowCount 2 yields an empty list.
        for (int r = 1; r < g->RowCount() - 1; ++r)
            out << g->Rows(r).join(u',');
        return out;
    }
    static QStringList pickList(TqvStringGrid* g)
    {
        QStringList items;
        // Emitting the grid's signal by hand stands for opening the list in column 2, the item
        // column. The connected handler fills items by reference before emit returns, and a grid
        // without items to offer leaves it empty.
        emit g->OnGetPickListitems(2, 1, items);
        return items;
    }
    // Text goes in the way an edit does, so that the editor notices it: writing to the entry row
    // also makes the grid grow by one row.
    static void setCell(TqvStringGrid* g, int col, int row, const QString& text) { g->SetEditText(col, row, text); }
    // The tab list shown in a window of its own that can take the focus and keys.
    std::unique_ptr<TfrmXLSSetup> open()
    {
        // The definitions are read here, before the window is shown, so a test must write its
        // files before it calls open(). The window has the main window as parent, yet the returned
        // pointer owns it and deletes it at the end of the test.
        auto w = std::make_unique<TfrmXLSSetup>(main.get());
        w->ListDefinitions();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        return w;
    }
    static QStringList reportMenu(TfrmMain& main)
    {
        QStringList names;
        // The report names stand at the top of the menu, ahead of the first separator. Whatever
        // follows that is left out.
        for (QAction* item : main.mnuReportMenu()->actions()) {
            if (item->isSeparator())
                break;
            names << item->text();
        }
        return names;
    }
};

} // namespace

TEST_F(XlsSetupTest, ADefinitionIsShownAsWrittenAndANewOneStartsFromZeros)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    // A copy of the definition file stands in for the workbook. Only its path is compared below,
    // so its content does not matter.
    QFile::copy(ReportDefinitionFolder() + u"Report.def"_s, ReportDefinitionFolder() + u"form.xlsx"_s);
    const auto w = open();
    EXPECT_EQ(tabs(*w), QStringList{u"Report"_s});
    EXPECT_EQ(w->txtName->text(), u"Report"_s);
    EXPECT_EQ(w->txtXlsFile->text(), ReportDefinitionFolder() + u"form.xlsx"_s) << "a bare form is in the folder";
    EXPECT_EQ(w->txtBodyTop->text(), u"5"_s);
    EXPECT_EQ(w->txtBodyCount->text(), u"10"_s);
    // Output type 1 in the definition corresponds to this radio button.
    EXPECT_TRUE(w->rdoSheet->isChecked());
    EXPECT_TRUE(w->rdoOutputType->isEnabled());
    EXPECT_EQ(w->cmbDataType->currentText(), u"テーブル定義"_s);
    EXPECT_EQ(rows(w->grdHeaderCol), (QStringList{u"2,3,テーブル名"_s, u"2,6,スキーマ"_s}));
    EXPECT_EQ(rows(w->grdBodyCol1), (QStringList{u"1,1,連番"_s, u"1,2,カラム名"_s}));
    EXPECT_EQ(rows(w->grdBodyCol2), QStringList{u"1,2,制約・索引名"_s});
    EXPECT_EQ(w->grdBodyCol2->Rows(2), (QStringList{QString(), QString(), QString()})) << "the entry row is blank";
    // Filling the fields while loading must not count as an edit. OK and Refresh need a change,
    // while Add and Delete need the absence of one.
    EXPECT_FALSE(w->Changed());
    EXPECT_FALSE(w->actOk->isEnabled());
    EXPECT_FALSE(w->actRefresh->isEnabled());
    EXPECT_TRUE(w->actAdd->isEnabled());
    EXPECT_TRUE(w->actDelete->isEnabled());

    // Adding selects a new tab without a name and counts as a change at once, although nothing has
    // been typed. A second Add or a Delete is therefore blocked until this definition is stored or
    // dropped.
    w->actAddExecute();
    EXPECT_EQ(tabs(*w), (QStringList{u"Report"_s, QString()}));
    EXPECT_EQ(w->tabReport->currentIndex(), 1);
    EXPECT_EQ(w->txtName->text(), QString());
    EXPECT_EQ(w->txtBodyTop->text(), u"0"_s);
    EXPECT_EQ(w->txtBodyCount->text(), u"0"_s);
    EXPECT_EQ(w->cmbDataType->currentIndex(), -1);
    EXPECT_FALSE(w->rdoOutputType->isEnabled()) << "no kind chosen";
    EXPECT_TRUE(w->Changed());
    EXPECT_TRUE(w->actOk->isEnabled());
    EXPECT_FALSE(w->actAdd->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());

    // Choosing the kind also proposes a name, so the name check is passed. With the form filled in
    // as well, the first input left to refuse is the body top, still 0.
    w->cmbDataType->setCurrentIndex(0);
    w->txtXlsFile->setText(u"/forms/list.xlsx"_s);
    Boxes boxes;
    w->actOkExecute();
    EXPECT_EQ(boxes.texts, QStringList{u"行の指定が無効です。"_s});
    EXPECT_EQ(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    // After a refusal the focus goes to the offending field, no file is written and the edits stay
    // pending.
    EXPECT_EQ(w->focusWidget(), w->txtBodyTop);
    EXPECT_EQ(files(), QStringList{u"Report.def"_s});
    EXPECT_TRUE(w->Changed());
}

TEST_F(XlsSetupTest, TheKindProposesANameEmptiesTheGridsAndChoosesTheItems)
{
    // The stored definition bears the title of the table kind, so the proposal for a new one has
    // to move on to the title followed by 1.
    writeReportDefinition(u"テーブル定義"_s, tableDefinition());
    const auto w = open();
    w->actAddExecute();
    w->cmbDataType->setCurrentIndex(1);
    EXPECT_EQ(w->txtName->text(), u"テーブル定義1"_s) << "the title is taken by a tab";
    EXPECT_TRUE(w->rdoOutputType->isEnabled());
    EXPECT_EQ(pickList(w->grdHeaderCol), (QStringList{u"スキーマ"_s, u"データベース"_s, u"コメント"_s, u"テーブル名"_s,
                                                       u"表領域名"_s, u"参照"_s, u"被参照"_s}));
    EXPECT_EQ(pickList(w->grdBodyCol2), (QStringList{u"連番"_s, u"制約・索引名"_s, u"制約・索引情報"_s}));

    // A name typed by the user stays when the kind changes.
    w->txtName->setText(u"mine"_s);
    w->cmbDataType->setCurrentIndex(2);
    EXPECT_EQ(w->txtName->text(), u"mine"_s);
    EXPECT_TRUE(pickList(w->grdBodyCol2).isEmpty()) << "body 2 is the table report's";
    EXPECT_EQ(pickList(w->grdHeaderCol).last(), u"DDL文"_s);

    // Back on the stored table definition: a new kind empties every grid, and the object
    // list's output type is disabled yet still written.
    Boxes boxes({IDNO});
    // Leaving the added tab counts as leaving changes, so the question comes first, and No throws
    // the unsaved definition away.
    w->tabReport->setCurrentIndex(0);
    // The event loop runs for a moment so that whatever the switch has posted is handled before
    // the checks look at the window.
    QTest::qWait(20);
    ASSERT_EQ(boxes.texts, QStringList{u"情報が変更されています。保存しますか？"_s});
    ASSERT_EQ(w->txtName->text(), u"テーブル定義"_s);
    EXPECT_TRUE(w->rdoSheet->isChecked());
    w->cmbDataType->setCurrentIndex(0);
    EXPECT_TRUE(rows(w->grdHeaderCol).isEmpty());
    EXPECT_TRUE(rows(w->grdBodyCol1).isEmpty());
    EXPECT_TRUE(rows(w->grdBodyCol2).isEmpty());
    // An emptied grid keeps two rows, the titles and one blank entry row.
    EXPECT_EQ(w->grdBodyCol1->RowCount(), 2);
    EXPECT_FALSE(w->rdoOutputType->isEnabled());
    EXPECT_EQ(pickList(w->grdHeaderCol), (QStringList{u"オブジェクトタイプ"_s, u"スキーマ"_s, u"データベース"_s}));
    EXPECT_TRUE(pickList(w->grdBodyCol2).isEmpty());
    // Row 1 is the entry row now. Filling it in turns it into a real row, and the item is chosen
    // by its display text, which the file stores as OBJECTNAME.
    setCell(w->grdBodyCol1, 0, 1, u"1"_s);
    setCell(w->grdBodyCol1, 1, 1, u"2"_s);
    setCell(w->grdBodyCol1, 2, 1, u"オブジェクト名"_s);
    w->actOkExecute();
    // The count is still the one from the tab question, so storing raised no box. The name, form
    // and body rows loaded with the old kind are kept and remain valid.
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u" / ").toStdString();
    const ReportDefinition read = readReportDefinition(reportDefinitionPath(u"テーブル定義"_s), Merge::All);
    EXPECT_EQ(read.type, u"OBJECT"_s);
    EXPECT_EQ(read.outputType, 1);
    EXPECT_EQ(read.body, (QList<ReportItem>{{u"OBJECTNAME"_s, 1, 2}}));
    EXPECT_TRUE(read.header.isEmpty());
}

TEST_F(XlsSetupTest, RefusedInputsWriteNothing)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    writeReportDefinition(u"other"_s, tableDefinition());
    const auto w = open();
    // The tab is looked up by name, so the test does not depend on the order in which the
    // definitions are listed.
    const int other = int(tabs(*w).indexOf(u"other"_s));
    w->tabReport->setCurrentIndex(other);
    QTest::qWait(20);
    ASSERT_EQ(w->txtName->text(), u"other"_s);
    const struct {
        const char* why;
        QString name;
        QString message;
    } cases[] = {
        {"another tab in another case", u"REPORT"_s, u"同じExcel定義名が既に存在しています。"_s},
        {"a folder in the name", u"a/b"_s, u"Excel定義名にファイル名として使えない文字が含まれています。"_s},
        {"a blank name", u"  "_s, u"Excel定義名を入力して下さい。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        w->txtName->setText(c.name);
        // A fresh recorder for each case keeps the messages apart. It has no answers, so the
        // refusal box is simply dismissed.
        Boxes boxes;
        w->actOkExecute();
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_EQ(w->focusWidget(), w->txtName);
        EXPECT_EQ(files(), (QStringList{u"Report.def"_s, u"other.def"_s}));
        EXPECT_TRUE(w->Changed());
    }

    // A bad cell is selected: the second header row's column.
    w->txtName->setText(u"other"_s);
    // The definition's own name is no clash, so the checks now get as far as the grids. Cell (1,
    // 2) is the column of the SCHEMA item, where x replaces the 6.
    setCell(w->grdHeaderCol, 1, 2, u"x"_s);
    Boxes boxes;
    w->actOkExecute();
    EXPECT_EQ(boxes.texts, QStringList{u"桁の指定が無効です。"_s});
    EXPECT_EQ(w->grdHeaderCol->Row(), 2);
    EXPECT_EQ(w->grdHeaderCol->Col(), 1);
}

TEST_F(XlsSetupTest, ARowWithoutAnItemIsNeitherCheckedNorWritten)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    const auto w = open();
    TqvStringGrid* g = w->grdHeaderCol;
    // Titles, two items and the entry row make four rows, so row 3 below is the entry row.
    ASSERT_EQ(g->RowCount(), 4);
    setCell(g, 0, 3, u"junk"_s);
    EXPECT_EQ(g->RowCount(), 5) << "text in the entry row adds a new entry row";
    // Neither text is a number, and both would be refused in a row that has an item. Column 2
    // stays blank here, so the row is passed over.
    setCell(g, 1, 3, u"also junk"_s);
    EXPECT_TRUE(w->Changed());
    Boxes boxes;
    w->actOkExecute();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" / ").toStdString();
    // The form is stored as the editor shows it, with its folder.
    ReportDefinition written = tableDefinition();
    written.xlsFile = ReportDefinitionFolder() + written.xlsFile;
    // The whole definition is compared, so a junk row that found its way into the file would show
    // up as an extra header item.
    EXPECT_EQ(readReportDefinition(reportDefinitionPath(u"Report"_s), Merge::All), written);
    EXPECT_FALSE(w->Changed());
}

TEST_F(XlsSetupTest, RowCommandsFollowTheCurrentRowAndMarkTheDefinitionChanged)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    const auto w = open();
    TqvStringGrid* g = w->grdBodyCol1;   // rows 1, 2 and the entry row 3
    // The actions are found by their object names, so renaming one in the form breaks this lookup.
    // The lambda captures the raw pointer because the unique_ptr itself cannot be copied.
    const auto enabled = [w = w.get()](const char* name) {
        return w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    };
    // The arguments are column, then row. The first row cannot move up, and the entry row below
    // offers no Add, Delete or Down.
    g->setCurrentCell(0, 1);
    EXPECT_TRUE(enabled("actBody1Add"));
    EXPECT_FALSE(enabled("actBody1Up"));
    EXPECT_TRUE(enabled("actBody1Down"));
    g->setCurrentCell(0, 3);
    EXPECT_FALSE(enabled("actBody1Add"));
    EXPECT_FALSE(enabled("actBody1Delete"));
    EXPECT_FALSE(enabled("actBody1Down"));

    g->setCurrentCell(0, 1);
    // The moved row stays the current one: SEQ goes from row 1 to row 2 and the selection goes
    // with it. The calls that follow rely on this.
    w->gridDown(XlsGrid::Body1);
    EXPECT_EQ(rows(g), (QStringList{u"1,2,カラム名"_s, u"1,1,連番"_s}));
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(w->Changed());
    // The blank row is inserted at the current position, row 2, and pushes SEQ down to row 3.
    // Three empty cells joined by commas read as ",,".
    w->gridAdd(XlsGrid::Body1);
    EXPECT_EQ(rows(g), (QStringList{u"1,2,カラム名"_s, u",,"_s, u"1,1,連番"_s}));
    EXPECT_EQ(g->Row(), 2);
    // Deleting the blank row leaves row 2 current, which is SEQ again, so moving up restores the
    // order of the file.
    w->gridDelete(XlsGrid::Body1);
    w->gridUp(XlsGrid::Body1);
    EXPECT_EQ(rows(g), (QStringList{u"1,1,連番"_s, u"1,2,カラム名"_s}));

    // Undone moves still count as changes, and the moved order is what is written.
    Boxes boxes({IDYES});
    w->actRefreshExecute();
    EXPECT_EQ(boxes.texts, QStringList{u"全ての変更を取り消しますか？"_s});
    EXPECT_FALSE(w->Changed());
    // COLUMNNAME in row 2 moves above SEQ. Its cells keep their values 1 and 2, since only the
    // order of the items changes.
    g->setCurrentCell(0, 2);
    w->gridUp(XlsGrid::Body1);
    w->actOkExecute();
    EXPECT_EQ(readReportDefinition(reportDefinitionPath(u"Report"_s), Merge::All).body,
              (QList<ReportItem>{{u"COLUMNNAME"_s, 1, 2}, {u"SEQ"_s, 1, 1}}));
}

TEST_F(XlsSetupTest, RenamingLeavesOnlyTheNewFileAlsoForACaseOnlyRename)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    const auto w = open();
    // The second round renames "Renamed" to "RENAMED". The duplicate check must not take the tab's
    // own name for a clash. On a file system that ignores case both names are one file, so
    // removing the old name after writing the new one would leave nothing.
    for (const QString& name : {u"Renamed"_s, u"RENAMED"_s}) {
        SCOPED_TRACE(name.toStdString());
        w->txtName->setText(name);
        Boxes boxes;
        w->actOkExecute();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" / ").toStdString();
        EXPECT_EQ(files(), QStringList{name + u".def"_s});
        EXPECT_EQ(tabs(*w), QStringList{name});
        EXPECT_EQ(w->txtName->text(), name);
        EXPECT_FALSE(w->Changed());
    }
}

TEST_F(XlsSetupTest, SwitchingTabsWithChangesAsksFirstAlsoByCtrlPageDown)
{
    writeReportDefinition(u"A"_s, tableDefinition());
    ReportDefinition view = tableDefinition();
    view.type = u"VIEW"_s;
    view.body2.clear();
    writeReportDefinition(u"B"_s, view);
    const auto w = open();
    // The names are taken from the tabs as listed, so the test holds whichever definition comes
    // first.
    const QStringList listed = tabs(*w);
    const QString first = listed[0];
    const QString second = listed[1];
    w->txtBodyTop->setFocus();

    {   // Cancel keeps the tab and its edits.
        w->txtBodyTop->setText(u"7"_s);
        Boxes boxes({IDCANCEL});
        // The key is sent to the edit field, not to the tab bar, so the editor has to pick it up
        // while a field has the focus.
        QTest::keyClick(w->txtBodyTop, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_EQ(boxes.texts, QStringList{u"情報が変更されています。保存しますか？"_s});
        EXPECT_EQ(w->tabReport->currentIndex(), 0);
        EXPECT_EQ(w->txtBodyTop->text(), u"7"_s);
        EXPECT_TRUE(w->Changed());
    }
    {   // Yes with a refused input keeps them too, with the input's message.
        w->txtBodyCount->setText(u"0"_s);
        // Yes answers the question only. The refusal that follows finds no answer left and is
        // dismissed, and the failed save calls off the switch.
        Boxes boxes({IDYES});
        QTest::keyClick(w->txtBodyCount, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_EQ(boxes.texts, (QStringList{u"情報が変更されています。保存しますか？"_s, u"行の指定が無効です。"_s}));
        EXPECT_EQ(w->tabReport->currentIndex(), 0);
        EXPECT_EQ(w->txtBodyTop->text(), u"7"_s);
    }
    {   // Yes registers, and the list is read again from its first tab.
        w->txtBodyCount->setText(u"3"_s);
        Boxes boxes({IDYES});
        QTest::keyClick(w->txtBodyCount, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_EQ(boxes.texts.size(), 1);
        // The key asked for the second tab, but after a save the first one is current. The file
        // checked next is therefore that of the first definition.
        EXPECT_EQ(w->tabReport->currentIndex(), 0);
        EXPECT_EQ(readReportDefinition(reportDefinitionPath(first), Merge::All).bodyTop, 7);
        EXPECT_FALSE(w->Changed());
    }
    {   // Without changes no question; No drops the edits and shows the chosen tab.
        // The first key press raises no box, so IDNO is still unused when the second one asks its
        // question.
        Boxes boxes({IDNO});
        QTest::keyClick(w->txtBodyCount, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(w->txtName->text(), second);
        w->txtBodyTop->setText(u"9"_s);
        QTest::keyClick(w->tabReport, Qt::Key_PageUp, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(w->txtName->text(), first);
        EXPECT_FALSE(w->Changed());
    }
    // The 9 typed before No must not have reached the file, which still has its original 5.
    EXPECT_EQ(readReportDefinition(reportDefinitionPath(second), Merge::All).bodyTop, 5);
}

TEST_F(XlsSetupTest, ClosingWithChangesAsksAndARefusedSaveKeepsTheWindowOpen)
{
    writeReportDefinition(u"Report"_s, tableDefinition());
    const auto w = open();
    // A body top of 0 is refused, so answering Yes to the question cannot save and must not close
    // the window.
    w->txtBodyTop->setText(u"0"_s);
    {
        Boxes boxes({IDYES});
        w->actExit->trigger();
        EXPECT_EQ(boxes.texts, (QStringList{u"情報が変更されています。保存しますか？"_s, u"行の指定が無効です。"_s}));
        EXPECT_TRUE(w->isVisible());
    }
    {
        Boxes boxes({IDCANCEL});
        // Closing the window directly has to ask the same question as the exit action does, and
        // Cancel keeps the window open.
        w->close();
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(w->isVisible());
    }
    w->txtBodyTop->setText(u"4"_s);
    {
        Boxes boxes({IDYES});
        w->actExit->trigger();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(readReportDefinition(reportDefinitionPath(u"Report"_s), Merge::All).bodyTop, 4);
}

TEST_F(XlsSetupTest, TheOpeningRoadRebuildsTheMenusAndOpensOverARefusedDefinition)
{
    InstallReports(*main);
    EXPECT_TRUE(main->HasWindowOpener(u"actToolReportSetup"_s));
    QDir().mkpath(ReportDefinitionFolder());
    QFile bad(ReportDefinitionFolder() + u"bad.def"_s);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The XML is well formed, but its version is one the reader refuses. The definition still gets
    // its tab and its menu entry, as both follow the file's name.
    bad.write("<?xml version=\"1.0\"?><QVDOC QVDOC-VERSION=\"3\"><XLSDEF TYPE=\"TABLE\"/></QVDOC>");
    bad.close();
    main->SetReportList();
    ASSERT_EQ(reportMenu(*main), QStringList{u"bad"_s});
    // These values must be stored before the window opens, since it takes its layout from them.
    // BODY22 is column 2 of the second body grid, and BODY10, read at the end, is column 0 of the
    // first.
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\XLSSETUP"_s), true));
    Registry->WriteInteger(u"Width"_s, 700);
    Registry->WriteInteger(u"BODY22"_s, 210);
    Registry->CloseKey();
    // IDOK dismisses the message about the unreadable file and IDYES confirms its deletion, in
    // that order.
    Boxes boxes({IDOK, IDYES});
    bool opened = false;
    // The steps are set up in advance because ShowWindow returns only after the dialog has closed.
    // The exit action at the end lets it return, and opened proves that the steps ran at all.
    whenModal<TfrmXLSSetup>([&](TfrmXLSSetup& w) {
        opened = true;
        EXPECT_EQ(tabs(w), QStringList{u"bad"_s});
        EXPECT_EQ(w.txtName->text(), QString());
        EXPECT_EQ(w.width(), 700);
        EXPECT_EQ(w.grdBodyCol2->ColWidths(2), 210);
        EXPECT_EQ(w.grdHeaderCol->ColWidths(2), 156) << "a missing value keeps the design";
        // The file that cannot be read can be deleted from here.
        EXPECT_TRUE(w.actDelete->isEnabled());
        w.actDeleteExecute();
        EXPECT_TRUE(tabs(w).isEmpty());
        // The first definition is registered into the empty form.
        w.cmbDataType->setCurrentIndex(0);
        w.txtXlsFile->setText(u"/forms/list.xlsx"_s);
        w.txtBodyTop->setText(u"2"_s);
        w.txtBodyCount->setText(u"20"_s);
        w.actOkExecute();
        EXPECT_EQ(tabs(w), QStringList{u"オブジェクト一覧"_s});
        // The new width is stored when the window closes and is read back from the registry below.
        w.grdBodyCol1->setColWidths(0, 66);
        w.actExit->trigger();
    });
    TfrmXLSSetup::ShowWindow(*main);
    EXPECT_TRUE(opened);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], u"レポート定義 bad を読み込めませんでした。\nこのバージョンのファイルには対応していません。"_s);
    EXPECT_EQ(boxes.texts[1], u"このレポート定義を削除しますか？"_s);
    EXPECT_EQ(reportMenu(*main), QStringList{u"オブジェクト一覧"_s}) << "the menu follows the folder";
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\XLSSETUP"_s)));
    EXPECT_EQ(Registry->GetInteger(u"BODY10"_s, 0), 66);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 700);
    Registry->CloseKey();
}

TEST_F(XlsSetupTest, TheFormButtonAsksInTheFolderForWorkbooks)
{
    const auto w = open();
    QString seenFolder;
    QString seenFilter;
    // The chooser replaces the file dialog, which would otherwise wait for a user. It records what
    // it is asked and answers with a path containing "..", which the field must show in its
    // shortened form.
    TfrmXLSSetup::SetFormFileChooser([&](const QString&, const QString& folder, const QString& filter) {
        seenFolder = folder;
        seenFilter = filter;
        return u"/forms/../forms/t.xlsx"_s;
    });
    w->btnXLSFileClick();
    // The chooser is static and would outlive this test. Its lambda refers to local variables, so
    // it has to be taken out before they go.
    TfrmXLSSetup::SetFormFileChooser(nullptr);
    EXPECT_EQ(seenFolder, ReportDefinitionFolder());
    // The filter pair set in SetUp, description and pattern divided by a bar, becomes one entry in
    // Qt's notation, followed by one for all files.
    EXPECT_EQ(seenFilter, u"Excelファイル(*.xlsx);;すべてのファイル(*.*) (*)"_s);
    EXPECT_EQ(w->txtXlsFile->text(), u"/forms/t.xlsx"_s);
    EXPECT_TRUE(w->Changed());
}

TEST_F(XlsSetupTest, Screenshot)
{
    writeReportDefinition(u"テーブル定義"_s, tableDefinition());
    // A second, default definition gives the picture two tabs. The one to show is then looked up
    // by name.
    writeReportDefinition(u"一覧"_s, {});
    const auto w = open();
    w->tabReport->setCurrentIndex(int(tabs(*w).indexOf(u"テーブル定義"_s)));
    QTest::qWait(20);
    w->resize(780, 560);
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    // The resize has to be laid out and painted before the window is grabbed.
    QTest::qWait(20);
    EXPECT_TRUE(w->grab().save(dir + u"fxlssetup-table.png"_s));
}

} // namespace fxlssetup_test
