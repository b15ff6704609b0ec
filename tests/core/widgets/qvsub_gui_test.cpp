/*
 * Checks that ExitActiveControl() makes the control with the focus commit what was typed into it.
 * Three kinds are covered: the cell editor of a table, a control that brings its own ExitControl,
 * and a plain line edit. The function takes no argument and goes by the focus, so each test first
 * sets the focus inside an active window.
 */
#include "core/widgets/qvsub_gui.h"

#include "support/qvtest.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace qvsub_gui_test {

using namespace Qt::StringLiterals;

namespace {

// A grid-like control that commits its own cell editor when asked.
class CommittingControl : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Invokable, so it can be called by name through the meta-object without knowing this class.
    // That needs Q_OBJECT, and with it the moc include at the end of the file.
    Q_INVOKABLE void ExitControl() { committed = text(); }
    QString committed;
};

class ExitActiveControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(table);
        layout->addWidget(custom);
        table->setItem(0, 0, new QTableWidgetItem(u"old"_s));
        window.show();
        QApplication::setActiveWindow(&window);
        // While no window is active, QApplication::focusWidget() is null and there would be
        // nothing to commit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QTableWidget* table = new QTableWidget(1, 1, &window);
    CommittingControl* custom = new CommittingControl(&window);
};

TEST_F(ExitActiveControlTest, CommitsAnOpenCellEditorAndKeepsItOpen)
{
    table->setFocus();
    table->setCurrentCell(0, 0);
    table->editItem(table->item(0, 0));
    // Opening the editor moves the focus from the table to a line edit inside it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Changes the editor only; the item keeps "old" until the editor's data is committed.
    editor->setText(u"new"_s);
    ExitActiveControl();
    EXPECT_EQ(table->item(0, 0)->text(), u"new"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the user goes on editing";
}

TEST_F(ExitActiveControlTest, RunsTheControlsOwnExit)
{
    custom->setFocus();
    custom->setText(u"typed"_s);
    ExitActiveControl();
    EXPECT_EQ(custom->committed, u"typed"_s);
}

TEST_F(ExitActiveControlTest, LineEditReportsItsEditAsFinished)
{
    edit->setFocus();
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    ExitActiveControl();
    EXPECT_EQ(finished.count(), 1);
    edit->clearFocus();
    // Losing the focus can itself report the edit as finished, so the count is taken again here
    // instead of being assumed to be 1.
    const auto afterLeaving = finished.count();
    ExitActiveControl();
    EXPECT_EQ(finished.count(), afterLeaving) << "nothing has the focus";
}

}   // namespace

} // namespace qvsub_gui_test

#include "qvsub_gui_test.moc"
