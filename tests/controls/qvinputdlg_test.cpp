/*
 * Drives two modal input dialogs as a user would and checks what comes back through their
 * reference arguments. The call under test does not return until its dialog closes, so a test
 * first hands whenModal a lambda that works the dialog, then makes the call, and then reads the
 * results. A lambda therefore has to end by closing the dialog, with a button, a key or reject.
 * Controls are looked up by object name, so renaming one in the dialog breaks these tests.
 */
#include "controls/qvinputdlg.h"

#include "core/widgets/qvmsgdlg_test.h"
#include "support/qvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qvinputdlg_test {

using namespace Qt::StringLiterals;

namespace {

// Every control lies wholly inside the dialog, and none covers another.
void expectLaidOut(QDialog& dlg)
{
    // Direct children share the dialog's coordinates. Widgets nested inside a control are placed
    // relative to that control, so their geometry cannot be compared here.
    const QList<QWidget*> widgets = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* w : widgets) {
        EXPECT_TRUE(dlg.rect().contains(w->geometry())) << w->objectName().toStdString();
        for (const QWidget* other : widgets) {
            // Widgets whose name ends in Label may overlap others but must still lie inside the
            // dialog. The prompt is named Prompt, so it gets the overlap check too.
            if (w != other && !w->objectName().endsWith(u"Label"_s)
                && !other->objectName().endsWith(u"Label"_s)) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " / " << other->objectName().toStdString();
            }
        }
    }
}

TEST(InputCopyOwner, OkTakesEveryValue)
{
    QString value = u"Orders"_s;
    QString owner = u"dbo"_s;
    // The two flags start out opposite, so one click on each box proves both directions: false to
    // true and true to false.
    bool withData = false;
    bool withIndexes = true;
    QString title;
    QString ownerShown;
    whenModal<QDialog>([&](QDialog& dlg) {
        title = dlg.windowTitle();
        ownerShown = namedChild<QComboBox>(dlg, u"Owner"_s)->currentText();
        expectLaidOut(dlg);
        auto* edit = namedChild<QLineEdit>(dlg, u"Value"_s);
        // The value starts out selected, so the keys typed next replace it. Without the selection
        // the result would be OrdersOrders2.
        EXPECT_EQ(edit->selectedText(), u"Orders"_s);
        QTest::keyClicks(edit, u"Orders2"_s);
        namedChild<QComboBox>(dlg, u"Owner"_s)->setCurrentIndex(1);
        namedChild<QCheckBox>(dlg, u"Check0"_s)->click();
        namedChild<QCheckBox>(dlg, u"Check1"_s)->click();
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
    });
    EXPECT_TRUE(InputCopyOwner(u"コピー"_s, u"新しい名前"_s, value,
                               {{u"データもコピーする"_s, withData}, {u"インデックス"_s, withIndexes}},
                               {u"dbo"_s, u"guest"_s}, owner, false));
    EXPECT_EQ(title, u"コピー"_s);
    EXPECT_EQ(ownerShown, u"dbo"_s);
    EXPECT_EQ(value, u"Orders2"_s);
    EXPECT_EQ(owner, u"guest"_s);
    EXPECT_TRUE(withData);
    EXPECT_FALSE(withIndexes);
}

TEST(InputCopyOwner, CancelLeavesEveryArgumentUntouched)
{
    // Escape and the Cancel button have to give the same result, so the body runs once for each.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel button");
        QString value = u"Orders"_s;
        QString owner = u"dbo"_s;
        bool flag = false;
        whenModal<QDialog>([&](QDialog& dlg) {
            // Every control is changed before the dialog is dismissed; otherwise unchanged
            // arguments would prove nothing.
            namedChild<QLineEdit>(dlg, u"Value"_s)->setText(u"x"_s);
            namedChild<QComboBox>(dlg, u"Owner"_s)->setCurrentIndex(1);
            namedChild<QCheckBox>(dlg, u"Check0"_s)->click();
            if (byEsc)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                namedChild<QPushButton>(dlg, u"Cancel"_s)->click();
        });
        EXPECT_FALSE(InputCopyOwner(u"c"_s, u"p"_s, value, {{u"a"_s, flag}}, {u"dbo"_s, u"guest"_s},
                                    owner, true));
        EXPECT_EQ(value, u"Orders"_s);
        EXPECT_EQ(owner, u"dbo"_s);
        EXPECT_FALSE(flag);
    }
}

TEST(InputCopyOwner, OwnerMissingFromTheListStartsEmpty)
{
    QString value;
    QString owner = u"sales"_s;
    // The question mark is a value the box cannot show here, so the check below also fails if the
    // lambda never ran.
    QString shown = u"?"_s;
    whenModal<QDialog>([&](QDialog& dlg) {
        shown = namedChild<QComboBox>(dlg, u"Owner"_s)->currentText();
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
    });
    EXPECT_TRUE(InputCopyOwner(u"c"_s, u"p"_s, value, {}, {u"dbo"_s, u"guest"_s}, owner, false));
    EXPECT_EQ(shown, u""_s);
    // Accepting with no owner chosen writes the empty string over sales; the old owner is not
    // kept.
    EXPECT_EQ(owner, u""_s);
}

TEST(InputCopyOwner, WithoutOwnersNoOwnerBoxAndOwnerKept)
{
    QString value = u"1"_s;
    QString owner = u"dbo"_s;
    // Starts as true so that the check below fails unless the lambda looked for the box.
    bool hasOwnerBox = true;
    whenModal<QDialog>([&](QDialog& dlg) {
        hasOwnerBox = dlg.findChild<QComboBox*>() != nullptr;
        expectLaidOut(dlg);
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
    });
    EXPECT_TRUE(InputCopyOwner(u"c"_s, u"p"_s, value, {}, {}, owner, false));
    EXPECT_FALSE(hasOwnerBox);
    // With no owners to offer, OK leaves owner alone, unlike the case above where the list exists
    // but lacks the name.
    EXPECT_EQ(owner, u"dbo"_s);
}

TEST(InputCopyOwner, NumberOnlyTakesNineDigitsAndEnterAnswers)
{
    // In the first row the letter is refused and the eleven digits 12345678901 are cut to nine,
    // giving 123456789. In the second, free text of 300 characters stops at 255.
    struct Case { bool numberOnly; QString typed; QString out; };
    const Case cases[] = {
        {true, u"12a345678901"_s, u"123456789"_s},
        {false, QString(300, u'x'), QString(255, u'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numberOnly);
        QString value;
        QString owner;
        whenModal<QDialog>([&](QDialog& dlg) {
            auto* edit = namedChild<QLineEdit>(dlg, u"Value"_s);
            QTest::keyClicks(edit, c.typed);
            // Return in the edit box accepts the dialog, so no click on OK is needed for the call
            // to return true.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_TRUE(InputCopyOwner(u"件数"_s, u"件数を入力して下さい"_s, value, {}, {}, owner,
                                   c.numberOnly));
        EXPECT_EQ(value, c.out);
    }
}

TEST(InputCopyOwner, LongPromptWrapsInsideTheDialog)
{
    QString value;
    QString owner;
    bool flag = false;
    whenModal<QDialog>([&](QDialog& dlg) {
        expectLaidOut(dlg);
        // Taller than one line of text means that the 200 characters were wrapped and not cut off
        // in a single row.
        EXPECT_GT(namedChild<QLabel>(dlg, u"Prompt"_s)->height(), dlg.fontMetrics().height());
        // The layout is all that matters here, so the dialog is dismissed and the call's result is
        // ignored.
        dlg.reject();
    });
    InputCopyOwner(u"c"_s, QString(200, u'名'), value, {{u"a"_s, flag}}, {u"dbo"_s}, owner, false);
}

TEST(InputCopyDatabases, OkTakesBothNamesCancelNone)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QString source = u"db1"_s;
        QString dest = u"db2"_s;
        whenModal<QDialog>([&](QDialog& dlg) {
            expectLaidOut(dlg);
            EXPECT_EQ(namedChild<QLabel>(dlg, u"SourceLabel"_s)->text(), u"コピー元DB"_s);
            EXPECT_EQ(namedChild<QLabel>(dlg, u"DestLabel"_s)->text(), u"コピー先DB"_s);
            namedChild<QLineEdit>(dlg, u"Source"_s)->setText(u"sales"_s);
            namedChild<QLineEdit>(dlg, u"Dest"_s)->setText(u"sales_copy"_s);
            namedChild<QPushButton>(dlg, ok ? u"OK"_s : u"Cancel"_s)->click();
        });
        // The return value, source and dest all follow from ok: both new names are taken or both
        // old ones stay.
        EXPECT_EQ(InputCopyDatabases(u"DBコピー"_s, u"コピーするDB"_s, source, dest), ok);
        EXPECT_EQ(source, ok ? u"sales"_s : u"db1"_s);
        EXPECT_EQ(dest, ok ? u"sales_copy"_s : u"db2"_s);
    }
}

}   // namespace

} // namespace qvinputdlg_test
