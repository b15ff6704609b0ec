/*
 * Opens message boxes for real and checks what they show and answer, along with the text helpers
 * around them. MsgBox and MsgDlgCheck block until their box closes, so a test first queues a
 * handler with whenShown and then makes the call; the handler runs inside the box's event loop,
 * copies out what the test needs and closes the box. Tables of cases pair flags with the expected
 * buttons, icon, default and answers. FormatText and ReadFailureMessage open no box and are
 * compared as text.
 */
#include "core/widgets/qvsub_msg.h"

#include "core/widgets/qvsub_error.h"
#include "platform/db/dberror.h"

#include "core/qvsub_app.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace qvsub_msg_test {

using namespace Qt::StringLiterals;

namespace {

// Has to be called before the box opens, and the handler has to close the box, because the call
// that opened it waits until then.
void whenShown(std::function<void(TqvMsgDialog&)> act)
{
    whenModal<TqvMsgDialog>(std::move(act));
}

struct BoxCase {
    // Passed to SCOPED_TRACE, so a failure inside a loop names its case.
    const char* why;
    int flags;
    QList<int> buttons;
    QMessageBox::Icon icon;
    int defaultId;
    int escapeId;   // IDOTHER: Esc does not end the box
};

// MB_DEFBUTTON flags count the buttons in the order shown: the second of Yes and No is No, the
// third of Abort, Retry and Ignore is Ignore, and a fourth of two falls back to the first. Esc
// answers Cancel where there is one, No for a Yes and No pair, and OK for a single OK. Abort,
// Retry and Ignore offer no such way out.
const BoxCase kBoxCases[] = {
    {"plain report", MB_OK, {IDOK}, QMessageBox::NoIcon, IDOK, IDOK},
    {"error report", MB_OK | MB_ICONERROR, {IDOK}, QMessageBox::Critical, IDOK, IDOK},
    {"warning report", MB_OK | MB_ICONWARNING, {IDOK}, QMessageBox::Warning, IDOK, IDOK},
    {"information report", MB_OK | MB_ICONINFORMATION, {IDOK}, QMessageBox::Information, IDOK, IDOK},
    {"question", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, QMessageBox::Question, IDYES, IDNO},
    {"destructive question defaults to No", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
     {IDYES, IDNO}, QMessageBox::Question, IDNO, IDNO},
    {"compile before close", MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL},
     QMessageBox::Question, IDYES, IDCANCEL},
    {"ok-cancel with second default", MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2,
     {IDOK, IDCANCEL}, QMessageBox::Information, IDCANCEL, IDCANCEL},
    {"abort-retry-ignore, third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
     {IDABORT, IDRETRY, IDIGNORE}, QMessageBox::NoIcon, IDIGNORE, IDOTHER},
    {"retry-cancel", MB_RETRYCANCEL | MB_ICONWARNING, {IDRETRY, IDCANCEL}, QMessageBox::Warning,
     IDRETRY, IDCANCEL},
    {"default past the last button keeps the first", MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO},
     QMessageBox::NoIcon, IDYES, IDNO},
};

TEST(MsgBox, ShowsButtonsIconAndDefaultOfFlags)
{
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.why);
        QList<int> buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int defaultId = 0;
        QString title;
        // Capturing locals by reference works because MsgBox returns only after the handler has
        // closed the box.
        whenShown([&](TqvMsgDialog& dlg) {
            buttons = dlg.buttonIds();
            icon = dlg.icon();
            defaultId = dlg.defaultButtonId();
            title = dlg.windowTitle();
            // Return presses the default button, so the value returned by MsgBox checks the real
            // behaviour beside the reported defaultButtonId().
            QTest::keyClick(&dlg, Qt::Key_Return);
        });
        EXPECT_EQ(MsgBox(u"テスト"_s, c.flags), c.defaultId);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(defaultId, c.defaultId);
        EXPECT_EQ(title, ApplicationTitle());
    }
}

TEST(MsgBox, ReturnsTheButtonPressed)
{
    for (const BoxCase& c : kBoxCases) {
        // A box is opened for each button of each case, since one box can give only one answer.
        for (int id : c.buttons) {
            SCOPED_TRACE(c.why);
            SCOPED_TRACE(id);
            whenShown([id](TqvMsgDialog& dlg) { dlg.button(id)->click(); });
            EXPECT_EQ(MsgBox(u"テスト"_s, c.flags), id);
        }
    }
}

TEST(MsgBox, EscAnswersWithTheBoxsWayOut)
{
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.why);
        bool stillOpen = false;
        whenShown([&](TqvMsgDialog& dlg) {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            stillOpen = dlg.isVisible();
            // A box that ignored Esc has to be closed here or MsgBox would never return. Retry
            // exists in the one case marked IDOTHER.
            if (stillOpen)
                dlg.button(IDRETRY)->click();
        });
        const int id = MsgBox(u"テスト"_s, c.flags);
        EXPECT_EQ(stillOpen, c.escapeId == IDOTHER);
        // The Retry pressed by the handler comes back where Esc did nothing; elsewhere the answer
        // is the one Esc gave.
        EXPECT_EQ(id, c.escapeId == IDOTHER ? IDRETRY : c.escapeId);
    }
}

TEST(MsgBox, BareLetterPressesItsButton)
{
    struct Case { int flags; Qt::Key key; int id; };
    const Case cases[] = {
        {MB_YESNO, Qt::Key_N, IDNO},
        {MB_YESNOCANCEL, Qt::Key_Y, IDYES},
        {MB_ABORTRETRYIGNORE, Qt::Key_I, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        whenShown([&](TqvMsgDialog& dlg) {
            // No button has this letter, so the key must leave the box open for the one that
            // follows.
            QTest::keyClick(&dlg, Qt::Key_X);
            QTest::keyClick(&dlg, c.key);
        });
        EXPECT_EQ(MsgBox(u"テスト"_s, c.flags), c.id);
    }
}

TEST(MsgBox, CopyTakesTheWholeBoxAsText)
{
    whenShown([](TqvMsgDialog& dlg) {
        QTest::keyClick(&dlg, Qt::Key_C, Qt::ControlModifier);
        dlg.button(IDYES)->click();
    });
    MsgBox(u"削除しますか？"_s, MB_YESNO);
    // Read after the box has closed, so the copied text must outlive the dialog.
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(ApplicationTitle()));
    EXPECT_TRUE(copied.contains(u"削除しますか？"_s));
    // The button captions stand on one line, three spaces apart.
    EXPECT_TRUE(copied.contains(u"はい(Y)   いいえ(N)"_s)) << copied.toStdString();
}

TEST(MsgBox, ShowsMarkupAndLineBreaksAsPlainText)
{
    QString shown;
    whenShown([&](TqvMsgDialog& dlg) {
        shown = dlg.message();
        dlg.accept();
    });
    MsgBox(u"<b>x</b> > 1\r\n2行目"_s, MB_OK);
    // The tags stay visible as typed, and the CRLF pair becomes a single line feed.
    EXPECT_EQ(shown, u"<b>x</b> > 1\n2行目"_s);
}

TEST(MsgBox, HugeMessageKeepsTheButtonsOnTheScreen)
{
    // Two thousand lines are far taller than a screen, so a box that grew with its text would push
    // its button out of reach.
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines.append(u"INSERT INTO [dbo].[Orders] VALUES (%1)"_s.arg(i));
    int height = 0;
    int buttonBottom = 0;
    bool wholeTextReachable = false;
    QString shown;
    whenShown([&](TqvMsgDialog& dlg) {
        const auto* label = dlg.findChild<QLabel*>(u"Message"_s);
        // Sizes are taken while the box is shown. A label at least as tall as its size hint has
        // room for the whole text, even if only part of it is in view.
        wholeTextReachable = label->height() >= label->sizeHint().height();
        height = dlg.height();
        // Mapped into the dialog's coordinates so that it can be compared with the dialog's
        // height.
        buttonBottom = dlg.button(IDOK)->mapTo(&dlg, QPoint(0, dlg.button(IDOK)->height())).y();
        shown = dlg.message();
        dlg.button(IDOK)->click();
    });
    MsgBox(lines.join(u"\r\n"_s), MB_OK | MB_ICONERROR);
    EXPECT_LE(height, QGuiApplication::primaryScreen()->availableGeometry().height());
    EXPECT_LE(buttonBottom, height);
    EXPECT_TRUE(wholeTextReachable) << "the text scrolls rather than being cut off";
    EXPECT_EQ(shown, lines.join(u'\n')) << "nothing of the text is lost";
}

TEST(MsgBox, FormatsItsArguments)
{
    QString shown;
    whenShown([&](TqvMsgDialog& dlg) {
        shown = dlg.message();
        dlg.button(IDOK)->click();
    });
    // Only an icon flag is passed; without a button flag the box has the single button OK, which
    // the handler presses.
    EXPECT_EQ(MsgBoxFmt(u"同じ%sが既に存在しています。"_s, {u"ショートカット"_s}, MB_ICONWARNING), IDOK);
    EXPECT_EQ(shown, u"同じショートカットが既に存在しています。"_s);
}

TEST(FormatText, FillsDirectivesInOrder)
{
    struct Case { const char* why; QString fmt; QVariantList args; QString out; };
    // Some rules differ from C's printf: %f without a precision gives two decimals, %x gives
    // upper-case digits, and an index such as %1:s counts from 0. In "[%5d]" the number 42 is
    // filled up with three spaces, and "%.3d" turns 7 into 007. A directive without an argument,
    // or a lone percent sign at the end, is left as it stands.
    const Case cases[] = {
        {"string and integer", u"%s: %d 件"_s, {u"表"_s, 12}, u"表: 12 件"_s},
        {"percent sign", u"100%%"_s, {}, u"100%"_s},
        {"width right-aligns", u"[%5d]"_s, {42}, u"[   42]"_s},
        {"minus left-aligns", u"[%-4s]"_s, {u"ab"_s}, u"[ab  ]"_s},
        {"integer precision pads zeros", u"%.3d"_s, {7}, u"007"_s},
        {"fixed defaults to two decimals", u"%f"_s, {1.5}, u"1.50"_s},
        {"hex is upper case", u"%x"_s, {255}, u"FF"_s},
        {"explicit index", u"%1:s %0:s"_s, {u"a"_s, u"b"_s}, u"b a"_s},
        {"missing argument stays visible", u"%s と %s"_s, {u"a"_s}, u"a と %s"_s},
        {"trailing percent stays", u"50%"_s, {}, u"50%"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FormatText(c.fmt, c.args), c.out);
    }
}

TEST(MsgDlgCheck, WritesBoxStateBackWhateverTheAnswer)
{
    bool ignoreErrors = false;
    bool untouched = true;
    QList<int> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int defaultId = 0;
    QStringList names;
    whenShown([&](TqvMsgDialog& dlg) {
        buttons = dlg.buttonIds();
        icon = dlg.icon();
        defaultId = dlg.defaultButtonId();
        const QWidget* message = dlg.findChild<QWidget*>(u"Message"_s);
        for (QCheckBox* box : dlg.checkBoxes()) {
            // Object names follow the position in the list passed in, so the first box is Check0.
            names.append(box->objectName() + u'=' + box->text());
            // Both positions are mapped to the dialog, since the widgets may have different
            // parents.
            EXPECT_GT(box->mapTo(&dlg, QPoint()).y(), message->mapTo(&dlg, QPoint()).y())
                << "boxes stand under the message";
        }
        // Only the first box is toggled, from false to true. The second keeps the true it was
        // opened with, which shows that initial states are taken over too.
        dlg.checkBoxes()[0]->click();
        dlg.button(IDNO)->click();
    });
    // 292 is 4 + 32 + 256, that is MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2, which gives the
    // buttons, icon and default checked below.
    const int id = MsgDlgCheck(u"オブジェクトを削除しますか？"_s, 292,
                               {{u"削除時のエラーを無視する"_s, ignoreErrors},
                                {u"処理を続行する"_s, untouched}});
    EXPECT_EQ(id, IDNO);
    EXPECT_EQ(buttons, (QList<int>{IDYES, IDNO}));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultId, IDNO);
    EXPECT_EQ(names, (QStringList{u"Check0=削除時のエラーを無視する"_s, u"Check1=処理を続行する"_s}));
    EXPECT_TRUE(ignoreErrors);
    EXPECT_TRUE(untouched);
}

TEST(MsgDlgCheck, IconAndDefaultWithoutFlags)
{
    struct Case { const char* why; int flags; QMessageBox::Icon icon; int defaultId; };
    // Two defaults differ from MsgBox: a call without an icon flag shows the information icon, and
    // Abort, Retry and Ignore start on Retry instead of the first button. 321 is 256 + 64 + 1, so
    // the second button of OK and Cancel is the default.
    const Case cases[] = {
        {"warning report", 48, QMessageBox::Warning, IDOK},
        {"no icon flag shows information", 4, QMessageBox::Information, IDYES},
        {"abort-retry-ignore defaults to retry", MB_ABORTRETRYIGNORE, QMessageBox::Information,
         IDRETRY},
        {"second default", 321, QMessageBox::Information, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int defaultId = 0;
        whenShown([&](TqvMsgDialog& dlg) {
            icon = dlg.icon();
            defaultId = dlg.defaultButtonId();
            QTest::keyClick(&dlg, Qt::Key_Return);
        });
        bool flag = true;
        EXPECT_EQ(MsgDlgCheck(u"結果"_s, c.flags, {{u"以降の結果ダイアログを表示しない"_s, flag}}),
                  c.defaultId);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(defaultId, c.defaultId);
        // Nobody touched the box, so the true it was opened with must be written back unchanged.
        EXPECT_TRUE(flag);
    }
}

TEST(MsgDlgCheck, ButtonsStandInTheDialogsFixedOrder)
{
    struct Case { const char* why; int flags; QList<int> buttons; int defaultId; };
    // Retry and Cancel stand in the reverse of MsgBox's order, yet Retry is the default even
    // without a flag. MB_DEFBUTTON2 counts in the order shown, so it names Retry as well.
    const Case cases[] = {
        {"ok", MB_OK, {IDOK}, IDOK},
        {"ok-cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {"abort-retry-ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
        {"yes-no-cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
        {"yes-no", MB_YESNO, {IDYES, IDNO}, IDYES},
        {"retry-cancel shows cancel first", MB_RETRYCANCEL, {IDCANCEL, IDRETRY}, IDRETRY},
        {"second of retry-cancel is retry", MB_RETRYCANCEL | MB_DEFBUTTON2, {IDCANCEL, IDRETRY}, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QList<int> buttons;
        int defaultId = 0;
        whenShown([&](TqvMsgDialog& dlg) {
            buttons = dlg.buttonIds();
            defaultId = dlg.defaultButtonId();
            // Presses the first button instead of the default, so where the two differ the answer
            // cannot come from the default by accident.
            dlg.button(c.buttons.first())->click();
        });
        bool flag = false;
        EXPECT_EQ(MsgDlgCheck(u"x"_s, c.flags, {{u"a"_s, flag}}), c.buttons.first());
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(defaultId, c.defaultId);
    }
}

TEST(MsgDlgCheck, EndedWithoutAButtonAnswersOther)
{
    bool flag = false;
    whenShown([](TqvMsgDialog& dlg) {
        dlg.checkBoxes()[0]->setChecked(true);
        // Ends the dialog without any button. The answer is then IDOTHER, but the state of the
        // check box is still written back.
        dlg.done(0);
    });
    EXPECT_EQ(MsgDlgCheck(u"x"_s, MB_OK, {{u"a"_s, flag}}), IDOTHER);
    EXPECT_TRUE(flag);
}

TEST(MsgDlgCheck, EmptyListGivesAPlainDialog)
{
    // Starts at -1 so that a handler that never ran is not taken for a dialog without boxes.
    int boxes = -1;
    whenShown([&](TqvMsgDialog& dlg) {
        boxes = int(dlg.checkBoxes().size());
        dlg.button(IDOK)->click();
    });
    EXPECT_EQ(MsgDlgCheck(u"x"_s, 64, {}), IDOK);
    EXPECT_EQ(boxes, 0);
}

}   // namespace

} // namespace qvsub_msg_test

namespace qvsub_msg_test {

// ReadFailureMessage opens with the text about missing rights only when the error number is one of
// the permission errors and the error came from the server. Otherwise it opens with the caller's
// sentence.
TEST(ReadFailureMessage, BlamesRightsOnlyForAPermissionError)
{
    struct Case {
        const char* why;
        int native;
        bool fromServer;
        bool rights;
    };
    // Number 229 appears twice: from the server it means missing rights, while the same number
    // from the driver does not.
    const Case cases[] = {
        {"object permission denied", 229, true, true},
        {"VIEW SERVER STATE denied", 300, true, true},
        {"database not accessible", 916, true, true},
        {"agent procedure reserved to its roles", 14260, true, true},
        {"missing procedure", 2812, true, false},
        {"invalid column", 207, true, false},
        {"same number from the driver", 229, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const DbError e(DbError::Info{c.native, u"42000"_s, u"server says"_s, 1, c.fromServer});
        const QString text = ReadFailureMessage(e, u"ジョブ一覧を読み込めませんでした。"_s);
        EXPECT_EQ(text.startsWith(NoRightsText()), c.rights) << text.toStdString();
        // Exactly one of the two openings is used, so the rights text replaces the caller's
        // sentence instead of being put before it.
        EXPECT_EQ(text.startsWith(u"ジョブ一覧を読み込めませんでした。"_s), !c.rights);
        // The server's own words stand on the last line in both cases.
        EXPECT_TRUE(text.endsWith(u"\nserver says"_s));
    }
}

TEST(ReadFailureMessage, WhatTheFailureKeptFromHappeningStandsBeforeTheServersText)
{
    const QString notOpened = u"データベース Sales を開けませんでした。"_s;
    // 942 is not treated as a permission error, so the message is the caller's sentence, then the
    // consequence, then the server's text, each on its own line.
    const DbError offline(DbError::Info{942, u"42000"_s, u"Database 'Sales' is offline."_s, 1, true});
    EXPECT_EQ(ReadFailureMessage(offline, u"データベース Sales のファイル情報を読み込めませんでした。"_s, notOpened),
              u"データベース Sales のファイル情報を読み込めませんでした。\n"_s + notOpened
                  + u"\nDatabase 'Sales' is offline."_s);
    // 916 is a permission error, so the rights text takes the place of the first sentence while
    // the consequence stays in the middle.
    const DbError refused(DbError::Info{916, u"42000"_s, u"not able to access the database"_s, 1, true});
    EXPECT_EQ(ReadFailureMessage(refused, u"データベース Sales のファイル情報を読み込めませんでした。"_s, notOpened),
              NoRightsText() + u'\n' + notOpened + u"\nnot able to access the database"_s);
}

} // namespace qvsub_msg_test
