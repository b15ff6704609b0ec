// Text laid out on recorded pages, the printout of the recorded pages, and the print
// dialog's loop as a user drives it.
#include "controls/fprint.h"
#include "controls/fpreview.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "print_testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>

namespace fprint_test {

using namespace Qt::StringLiterals;

namespace {

// Counts from 1 and pads to four digits, so "first-" with 3 gives first-0001, first-0002,
// first-0003. As each row is different, a lost, doubled or swapped row shows up in a comparison.
QStringList numbered(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << u"%1%2"_s.arg(prefix).arg(i, 4, 10, QChar(u'0'));
    return out;
}

using LayoutTest = PrintTest;
using PrintOutTest = PrintTest;
using PrintDialogTest = PrintTest;

// The first number of a result is how often the whole document is run through, the second how
// often each page is repeated in a run. With 3 copies, {3, 1} gives collated sets and {1, 3} gives
// three of each page in a row. {1, 1} leaves the copies to the printer.
TEST(PrintRepetitions, CopiesComeFromThePrinterOrFromRepeating)
{
    struct Case {
        const char* why;
        bool supportCollate, supportCopies, collate;
        TPrintRepetitions expected;
    };
    const Case cases[] = {
        {"a collating printer makes every copy", true, true, true, {1, 1}},
        {"collated without printer support repeats the document", false, true, true, {3, 1}},
        {"collated on a plain printer repeats the document", false, false, true, {3, 1}},
        {"uncollated on a plain printer repeats each page", false, false, false, {1, 3}},
        {"uncollated on a copying printer prints once", false, true, false, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PrintRepetitions(c.supportCollate, c.supportCopies, c.collate, 3), c.expected);
    }
}

// From 2 with no upper bound takes page 99 but not page 1; from 0 to 3 takes page 1 but not page
// 4. The first half relies on rangeTo being open in a new job.
TEST(PageInRange, ZeroLeavesABoundOpen)
{
    TPrintJob job;
    job.rangeAll = false;
    job.rangeFrom = 2;
    EXPECT_FALSE(PageInRange(job, 1));
    EXPECT_TRUE(PageInRange(job, 2));
    EXPECT_TRUE(PageInRange(job, 99));
    job.rangeFrom = 0;
    job.rangeTo = 3;
    EXPECT_TRUE(PageInRange(job, 1));
    EXPECT_FALSE(PageInRange(job, 4));
    // With rangeAll set the bounds no longer count: page 4 is taken although rangeTo is still 3.
    job.rangeAll = true;
    EXPECT_TRUE(PageInRange(job, 4));
}

// Each source starts on a new page, so the three rows of the second object stand alone on the last
// page, and its page number starts again at 1 because reset is asked for.
TEST_F(LayoutTest, EveryPageHasItsTitleAndEachObjectIsNumberedFromOne)
{
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"db.dbo.First"_s, numbered(u"first-"_s, 150), true);
    TfrmPrint::PrintSource(u"db.dbo.Second"_s, numbered(u"second-"_s, 3), true);
    TfrmPrint::EndPrint();
    printRecorded();

    const QStringList pages = pdfPages(pdfPath());
    ASSERT_EQ(pages.size(), recorder.PageCount());
    // 150 rows have to fill at least two pages, otherwise the test would never see a page break
    // within one object.
    ASSERT_GE(pages.size(), 3);
    QStringList body;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        QStringList text = lines(pages[i]);
        ASSERT_GE(text.size(), 3);
        const bool last = i == pages.size() - 1;
        // Title and page number are taken off the page as they are checked, which leaves only
        // source rows for body.
        EXPECT_EQ(text.takeFirst(), last ? u"db.dbo.Second"_s : u"db.dbo.First"_s);
        EXPECT_EQ(text.takeLast(), QString::number(last ? 1 : i + 1));
        body << text;
    }
    // Joining the pages again must give every row once and in order, so nothing is lost or
    // repeated where a page ends.
    EXPECT_EQ(body, numbered(u"first-"_s, 150) + numbered(u"second-"_s, 3));
}

// With reset off the second source goes on counting: its only page is numbered 2 although it is
// the first page of B.
TEST_F(LayoutTest, WithoutResetPagesCarryTheirPlaceInTheDocument)
{
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"A"_s, {u"one"_s}, false);
    TfrmPrint::PrintSource(u"B"_s, {u"two"_s}, false);
    TfrmPrint::EndPrint();
    printRecorded();
    const QStringList pages = pdfPages(pdfPath());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(lines(pages[0]), (QStringList{u"A"_s, u"one"_s, u"1"_s}));
    EXPECT_EQ(lines(pages[1]), (QStringList{u"B"_s, u"two"_s, u"2"_s}));
}

TEST_F(LayoutTest, ALineLongerThanAPageGoesOnOnTheNextPages)
{
    // The large font and a line of 500 times 10, that is 5000, characters make sure that a single
    // source line cannot fit on one page.
    PrintOption.FontSize = 20;
    QString line;
    for (int i = 0; i < 500; ++i)
        line += u"abcdefghij"_s;   // no break opportunity: rows end mid-word
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"T"_s, {u"before"_s, line, u"after"_s}, true);
    TfrmPrint::EndPrint();
    printRecorded();

    const QStringList pages = pdfPages(pdfPath(), false);
    ASSERT_GE(pages.size(), 2);
    QString all;
    for (int i = 0; i < pages.size(); ++i) {
        QStringList text = lines(pages[i]);
        ASSERT_GE(text.size(), 2);
        // Title and page number are removed by value. This cannot hit the source text, which has
        // no row that is just "T" or a number.
        text.removeAll(u"T"_s);
        text.removeAll(QString::number(i + 1));
        all += text.join(QString());
    }
    // The source holds no blanks, so any found here come from reading the text out of the PDF and
    // can go without hiding a loss.
    all.remove(u' ');
    EXPECT_EQ(all, u"before"_s + line + u"after"_s);
}

// BeginPrint opens the first page itself, which is why the count is 1 even without any text. A
// source without rows adds neither a page nor a title or number.
TEST_F(LayoutTest, BeginAndEndAloneGiveOneBlankPageAndEmptySourcesAddNone)
{
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"nothing"_s, {}, true);
    TfrmPrint::EndPrint();
    ASSERT_EQ(recorder.PageCount(), 1);
    printRecorded();
    const QStringList pages = pdfPages(pdfPath());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(lines(pages[0]).isEmpty());

    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(u"X"_s, {u"x"_s}, true);
    TfrmPrint::PrintSource(u"Y"_s, {}, true);
    TfrmPrint::EndPrint();
    // The count is 1 and not 2: the new BeginPrint dropped the pages of the first document, and
    // the empty Y added none.
    EXPECT_EQ(recorder.PageCount(), 1);
}

// The check comes before the rows are looked at, so even an empty source is refused when no
// document is open.
TEST_F(LayoutTest, PrintingSourceOutsideADocumentIsRefused)
{
    EXPECT_THROW(TfrmPrint::PrintSource(u"T"_s, {}, true), TqvPrintdataError);
    EXPECT_THROW(TfrmPrint::EndPrint(), TqvPrintdataError);
}

TEST_F(LayoutTest, TabsExpandToTheEditorsTabWidth)
{
    // The left edges of the words of the first page, in points, as pdftotext finds them.
    const auto wordLefts = [this] {
        // The test needs pdftotext on the search path. With -bbox it writes each word with its
        // coordinates, and -l 1 stops it after the first page.
        QProcess run;
        run.start(u"pdftotext"_s, {u"-bbox"_s, u"-l"_s, u"1"_s, pdfPath(), u"-"_s});
        EXPECT_TRUE(run.waitForFinished(30000));
        QMap<QString, double> lefts;
        // Captures the left edge and the text of a word. The map is keyed by the text, so the
        // words on the page have to differ, as a and b do.
        static const QRegularExpression word(uR"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"_s);
        for (const auto& m : word.globalMatch(QString::fromUtf8(run.readAllStandardOutput())))
            lefts.insert(m.captured(2), m.captured(1).toDouble());
        return lefts;
    };
    // Prints one line of a, tab, b with the given tab width and returns the distance between the
    // two words. As a stands in column 0 and b in the column of the next tab stop, the distance is
    // the tab width in characters.
    const auto gapOf = [&](int tab) {
        SharedEditorProp().Caret.TabSpaceCount = tab;
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(u"T"_s, {u"a\tb"_s}, true);
        TfrmPrint::EndPrint();
        printRecorded();
        const QMap<QString, double> lefts = wordLefts();
        EXPECT_TRUE(lefts.contains(u"a"_s) && lefts.contains(u"b"_s));
        return lefts.value(u"b"_s) - lefts.value(u"a"_s);
    };
    const double four = gapOf(4);
    const double eight = gapOf(8);
    const double xWidth = 10 / 2.0;   // points: the 10 pt monospace font's half-width "x"
    // At 5 points a character, 4 columns make 20 points and 8 make 40. One point of tolerance is
    // less than a character, so a tab that is off by one column still fails.
    EXPECT_NEAR(four, 4 * xWidth, 1.0);
    EXPECT_NEAR(eight, 8 * xWidth, 1.0);
}

TEST_F(PrintOutTest, CollatedCopiesOnAPrinterWithoutCollationRepeatTheDocument)
{
    // The expected pages come from the program repeating them itself. A printer that collates
    // would be left to make the copies, and the file would not show them.
    ASSERT_FALSE(PrinterInfo.SupportCollate());
    // The pages are drawn straight into the recorder, without PrintSource, so they carry no title
    // or number and each reads back as a single word.
    recorder.BeginDoc();
    recorder.Canvas()->drawText(QPointF(100, 100), u"page1"_s);
    recorder.NewPage();
    recorder.Canvas()->drawText(QPointF(100, 100), u"page2"_s);
    recorder.EndDoc();
    // Prints the same recording again with other job settings and gives one entry per printed
    // page, so the result shows how the pages were repeated and in which order.
    const auto printed = [this](bool collate, int from, int to, bool all) {
        TPrintJob job;
        job.title = u"T"_s;
        job.copies = 3;
        job.collate = collate;
        job.rangeAll = all;
        job.rangeFrom = from;
        job.rangeTo = to;
        printRecorded(job);
        QStringList out;
        for (const QString& page : pdfPages(pdfPath()))
            out << lines(page).join(u'|');
        return out;
    };
    EXPECT_EQ(printed(true, 0, 0, true), (QStringList{u"page1"_s, u"page2"_s, u"page1"_s, u"page2"_s, u"page1"_s, u"page2"_s}));
    EXPECT_EQ(printed(false, 0, 0, true), (QStringList{u"page1"_s, u"page1"_s, u"page1"_s, u"page2"_s, u"page2"_s, u"page2"_s}));
    // From 2 with an open end leaves only page 2 of the two, and three collated runs print it
    // three times.
    EXPECT_EQ(printed(true, 2, 0, false), (QStringList{u"page2"_s, u"page2"_s, u"page2"_s}));
    // The document name is the job's title behind a fixed prefix.
    EXPECT_EQ(PrinterInfo.printer().docName(), u"QVL3 - T"_s);
}

TEST_F(PrintOutTest, AnOutputThatCannotOpenFailsTheJob)
{
    recorder.BeginDoc();
    recorder.EndDoc();
    // The directory does not exist, so the printer cannot create the file. The job must then throw
    // instead of ending quietly without output.
    PrinterInfo.printer().setOutputFileName(dir.filePath(u"missing/dir/out.pdf"_s));
    EXPECT_THROW(PrintRecordedPages(PrinterInfo, recorder, {}), TqvPrinterError);
}

// ---- the dialog

TEST_F(PrintDialogTest, CancelNeverRunsThePrintProcedure)
{
    // The procedure given to ShowWindow is what records the pages. Counting its calls shows
    // whether the dialog started any printing.
    int runs = 0;
    QString caption;
    whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
        caption = dlg.windowTitle();
        namedChild<QPushButton>(dlg, u"btnCancel"_s)->click();
    });
    TfrmPrint::ShowWindow(u"T"_s, [&] { ++runs; });
    EXPECT_EQ(caption, u"印刷"_s);
    EXPECT_EQ(runs, 0);
    TfrmPrint::ShowWindow(u"T"_s, {});   // no procedure: no dialog either
}

// The handlers are nested in the order the windows become active: the dialog, the message over it,
// then the dialog again. Each is armed before the step that brings its window up, since that step
// may not return until the window is closed.
TEST_F(PrintDialogTest, TooManyCopiesKeepsTheDialogOpenWithTheMessage)
{
    int runs = 0;
    QString message;
    bool stillOpen = false;
    whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
        namedChild<TqvNumEdit>(dlg, u"txtCopies"_s)->setText(u"1000"_s);
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            message = box.message();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            box.reject();
            whenModal<TfrmPrint>([&](TfrmPrint& again) {
                // Comparing addresses tells the dialog that stayed open from a new one opened in
                // its place.
                stillOpen = &again == &dlg;
                again.reject();
            });
        });
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    TfrmPrint::ShowWindow(u"T"_s, [&] { ++runs; });
    EXPECT_EQ(message, u"印刷部数の値を小さくして下さい。"_s);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(runs, 0);
}

TEST_F(PrintDialogTest, PrintingAppliesTheSettingsRecordsAndPrintsCopies)
{
    PrintOption.MMLeftMargin = 15;
    int runs = 0;
    // Starts as true so that the check below fails unless the handler really found the box
    // disabled.
    bool collateEnabledAtOne = true;
    whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
        EXPECT_EQ(namedChild<TqvNumEdit>(dlg, u"txtLeftMargin"_s)->text(), u"15"_s);
        // Has to be read before the number of copies changes: with one copy there is nothing to
        // collate and the box is disabled.
        collateEnabledAtOne = namedChild<QCheckBox>(dlg, u"chkCollate"_s)->isEnabled();
        namedChild<TqvNumEdit>(dlg, u"txtCopies"_s)->setText(u"3"_s);
        namedChild<QCheckBox>(dlg, u"chkCollate"_s)->setChecked(true);
        namedChild<TqvNumEdit>(dlg, u"txtTopMargin"_s)->setText(u"30"_s);
        namedChild<QRadioButton>(dlg, u"rdoRangeSelect"_s)->click();
        namedChild<TqvNumEdit>(dlg, u"txtRangeFrom"_s)->setText(u"2"_s);
        // Zero leaves the upper end open, so the range runs from page 2 to the last page.
        namedChild<TqvNumEdit>(dlg, u"txtRangeTo"_s)->setText(u"0"_s);
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    // Records three pages, one for each source, and runs only once for all three copies, because
    // the copies are made by printing the recorded pages again.
    TfrmPrint::ShowWindow(u"db.dbo.T"_s, [&] {
        ++runs;
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(u"db.dbo.T"_s, {u"one"_s}, true);
        TfrmPrint::PrintSource(u"db.dbo.T"_s, {u"two"_s}, true);
        TfrmPrint::PrintSource(u"db.dbo.T"_s, {u"three"_s}, true);
        TfrmPrint::EndPrint();
    });
    EXPECT_FALSE(collateEnabledAtOne);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(PrintOption.MMTopMargin, 30);
    QStringList bodies;
    for (const QString& page : pdfPages(pdfPath()))
        bodies << lines(page).value(1);
    // Range 2 to the end keeps "two" and "three" of the three pages, and three collated copies
    // repeat that pair three times.
    EXPECT_EQ(bodies, (QStringList{u"two"_s, u"three"_s, u"two"_s, u"three"_s, u"two"_s, u"three"_s}));
    EXPECT_EQ(pdfTitle(pdfPath()), u"QVL3 - db.dbo.T"_s);
}

TEST_F(PrintDialogTest, AMissingFontShowsAsTheFontInItsPlaceAndKeepsItsNameUnlessAnotherIsPicked)
{
    // The stored default names a Windows font this machine lacks; the Japanese monospaced font
    // installed with the program prints in its place.
    const struct {
        const char* why;
        QString picked;   // empty: the shown entry is kept
        QString stored;
    } cases[] = {
        {"kept", QString(), u"ＭＳ ゴシック"_s},
        {"another picked", u"Noto Sans CJK JP"_s, u"Noto Sans CJK JP"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Set again for each case, because the dialog of the case before may have stored another
        // name.
        PrintOption.FontName = u"ＭＳ ゴシック"_s;
        QString shown;
        whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
            auto* fonts = namedChild<QListWidget>(dlg, u"lstFontName"_s);
            shown = fonts->currentItem() ? fonts->currentItem()->text() : QString();
            if (!c.picked.isEmpty()) {
                const QList<QListWidgetItem*> found = fonts->findItems(c.picked, Qt::MatchExactly);
                ASSERT_FALSE(found.isEmpty());
                fonts->setCurrentItem(found.first());
            }
            namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
        });
        // The name is judged after a real printout, so printing with the replacement font must not
        // write the replacement's name into the option.
        TfrmPrint::ShowWindow(u"T"_s, [] {
            TfrmPrint::BeginPrint();
            TfrmPrint::PrintSource(u"T"_s, {u"one"_s}, true);
            TfrmPrint::EndPrint();
        });
        // Both cases open with the same entry, since it is read before anything is picked. Only a
        // pick by the user changes the stored name.
        EXPECT_EQ(shown, u"Noto Sans Mono CJK JP"_s);
        EXPECT_EQ(PrintOption.FontName, c.stored);
    }
}

TEST_F(PrintDialogTest, PreviewHidesTheMainWindowAndItsPrintReopensTheDialog)
{
    // The host has to be visible first, otherwise its hiding during the preview could not be told
    // from never having been shown.
    host.show();
    int runs = 0;
    int dialogs = 0;
    bool hostHidden = false;
    QStringList states;
    // Puts page, zoom rate and the enabled state of four actions into one string, so "p2 r0.5
    // prev1 next0 up1 down0" means page 2 at half size, with no next page and no smaller zoom.
    const auto state = [&states](TfrmPreview& p) {
        const auto enabled = [&p](const char16_t* name) {
            return p.findChild<QAction*>(QString::fromUtf16(name))->isEnabled() ? u"1"_s : u"0"_s;
        };
        states << u"p%1 r%2 prev%3 next%4 up%5 down%6"_s.arg(p.Page()).arg(p.Rate()).arg(
            enabled(u"actPrevPage"), enabled(u"actNextPage"), enabled(u"actZoomUp"), enabled(u"actZoomDown"));
    };
    const auto trigger = [](TfrmPreview& p, const char16_t* name) {
        p.findChild<QAction*>(QString::fromUtf16(name))->trigger();
    };
    whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
        ++dialogs;
        whenModal<TfrmPreview>([&](TfrmPreview& p) {
            hostHidden = !host.isVisible();
            EXPECT_EQ(p.windowTitle(), u"印刷プレビュー"_s);
            EXPECT_EQ(HelpContextOf(&p), 20500);
            state(p);
            trigger(p, u"actNextPage");
            state(p);
            // Two steps down from 1 arrive at 0.5, the smallest rate, where the action switches
            // itself off.
            trigger(p, u"actZoomDown");
            trigger(p, u"actZoomDown");
            state(p);
            // Six steps are more than the way from 0.5 to 2 needs. A disabled action ignores
            // trigger(), so the rate stays at 2 for the extra ones.
            for (int i = 0; i < 6; ++i)
                trigger(p, u"actZoomUp");
            state(p);
            whenModal<TfrmPrint>([&](TfrmPrint& again) {
                ++dialogs;
                again.reject();
            });
            trigger(p, u"actPrint");
        });
        namedChild<QPushButton>(dlg, u"btnPreview"_s)->click();
    });
    TfrmPrint::ShowWindow(u"T"_s, [&] {
        ++runs;
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(u"T"_s, {u"a"_s}, true);
        TfrmPrint::PrintSource(u"T"_s, {u"b"_s}, true);
        TfrmPrint::EndPrint();
    });
    EXPECT_TRUE(hostHidden);
    EXPECT_TRUE(host.isVisible());
    // The pages are recorded once for the preview. The dialog opened from the preview is the
    // second one, and rejecting it does not run the procedure again.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(states, (QStringList{u"p1 r1 prev0 next1 up1 down1"_s, u"p2 r1 prev1 next0 up1 down1"_s,
                                   u"p2 r0.5 prev1 next0 up1 down0"_s, u"p2 r2 prev1 next0 up0 down1"_s}));
}

TEST_F(PrintDialogTest, PreviewShowsTheSheetItsShadowAndThePageAtTheMargins)
{
    PrintOption.MMLeftMargin = 25;
    PrintOption.MMTopMargin = 25;
    recorder.BeginDoc();
    // Marks the corner of the printable page with a black square of 600 dots, one inch, so the
    // checks below can find where the preview puts the page on the sheet.
    recorder.Canvas()->fillRect(QRect(0, 0, 600, 600), Qt::black);
    recorder.EndDoc();
    const QImage image = RenderPreviewPage(PrinterInfo, recorder.Pages(0), 1.0, 25, 25);
    const double s = PrinterInfo.PrinterToScreenRate();   // 600 dots to 96 pixels an inch
    const QSize paper(PrinterInfo.PaperSize().Width, PrinterInfo.PaperSize().Height);
    // The image is 150 dots larger than the paper in both directions: 50 in front of the sheet,
    // and 100 behind it that also hold the shadow.
    EXPECT_EQ(image.size(), QSize(qRound((paper.width() + 150) * s), qRound((paper.height() + 150) * s)));
    // Takes a place in printer dots from the corner of the image and turns it into pixels: 350
    // dots at 96/600 become pixel 56.
    const auto at = [&](double x, double y) { return image.pixelColor(qRound(x * s), qRound(y * s)); };
    EXPECT_EQ(at(50 + 300, 50 + 300), QColor(Qt::white));                  // sheet above the margin
    // A margin of 25 mm is about 591 dots, so the square reaches from about 641 to 1241, and the
    // point at 950 lies well inside it. The white point at 350 lies on the sheet but before the
    // margin.
    EXPECT_EQ(at(50 + 600 + 300, 50 + 600 + 300), QColor(Qt::black));      // the page, one inch in
    EXPECT_EQ(at(50 + paper.width() + 25, 50 + paper.height() + 25), QColor(128, 128, 128));   // shadow
    // The strip around the sheet is transparent, not white, so whatever lies behind the image
    // shows through.
    EXPECT_EQ(at(20, 20).alpha(), 0);
    // The zoom rate scales the whole image, the border included, and not just the sheet.
    EXPECT_EQ(RenderPreviewPage(PrinterInfo, recorder.Pages(0), 2.0, 25, 25).width(),
              qRound((paper.width() + 150) * s * 2));
}

TEST_F(PrintDialogTest, HelpContextsAndThePageSetupOfThePrinter)
{
    int dialogHelp = 0;
    bool setupShown = false;
    whenModal<TfrmPrint>([&](TfrmPrint& dlg) {
        dialogHelp = HelpContextOf(&dlg);
        // Armed before btnProperty is clicked, because the page setup runs as a modal window of
        // its own. Its handler then arms the next one, which closes the print dialog once that is
        // active again.
        whenModal<QPageSetupDialog>([&](QPageSetupDialog& setup) {
            // The setup has to work on the very printer the program prints with; on a copy the
            // user's choices would be lost.
            setupShown = setup.printer() == &PrinterInfo.printer();
            setup.reject();
            whenModal<TfrmPrint>([](TfrmPrint& again) { again.reject(); });
        });
        namedChild<QRadioButton>(dlg, u"rdoRangeSelect"_s)->click();
        EXPECT_TRUE(namedChild<TqvNumEdit>(dlg, u"txtRangeFrom"_s)->isEnabled());
        namedChild<QPushButton>(dlg, u"btnProperty"_s)->click();
    });
    // An empty lambda is still a procedure, so the dialog opens; an empty {} in its place would
    // show none.
    TfrmPrint::ShowWindow(u"T"_s, [] {});
    EXPECT_EQ(dialogHelp, 20400);
    EXPECT_TRUE(setupShown);
}

}   // namespace

} // namespace fprint_test
