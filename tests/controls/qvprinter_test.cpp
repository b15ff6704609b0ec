// The printer metrics, the page recorder and the recorded page.
#include "controls/qvprinter.h"
#include "print_testsupport.h"

#include <QImage>
#include <QPainter>
#include <QPageLayout>

namespace qvprinter_test {

using namespace Qt::StringLiterals;

namespace {

using PrinterInfoTest = PrintTest;
using RecorderTest = PrintTest;

TEST_F(PrinterInfoTest, MillimetresAndDotsConvertAtThePrinterResolution)
{
    // The expected figures below all rest on 600 dpi, so a different resolution ends the test
    // here.
    ASSERT_EQ(PrinterInfo.DPI().Width, 600);
    // 25.4 mm is one inch, hence 600 dots; the 300 dots below are half an inch, 12.7 mm.
    EXPECT_EQ(PrinterInfo.MMToDPIX(25.4), 600);
    EXPECT_EQ(PrinterInfo.MMToDPIY(25.4), 600);
    EXPECT_DOUBLE_EQ(PrinterInfo.DPIXToMM(600), 25.4);
    EXPECT_DOUBLE_EQ(PrinterInfo.DPIYToMM(300), 12.7);
    // The two rates are reciprocals and count the screen at 96 dpi: 600 / 96 = 6.25 and 96 / 600 =
    // 0.16.
    EXPECT_DOUBLE_EQ(PrinterInfo.ScreenToPrinterRate(), 6.25);
    EXPECT_DOUBLE_EQ(PrinterInfo.PrinterToScreenRate(), 0.16);
    EXPECT_EQ(PrinterInfo.ScaleFactor(), 100);
    EXPECT_EQ(PrinterInfo.MaxCopies(), 999);
}

TEST_F(PrinterInfoTest, PrintableSizeCountsTheLargerOfMarginAndUnprintableOffset)
{
    const int paper = PrinterInfo.PaperSize().Width;
    // 210 mm comes to about 4961 dots. Paper held in whole points moves in steps of 600 / 72,
    // about 8.3 dots, so the tolerance allows about three points.
    EXPECT_NEAR(paper, 210.0 / 25.4 * 600, 25.0);   // A4, in whole points
    // With margins of zero the unprintable offset is the larger value on both sides, which leaves
    // exactly the printable size.
    EXPECT_EQ(PrinterInfo.GetPrintableWidth(0, 0), PrinterInfo.PrintableSize().Width);
    EXPECT_EQ(PrinterInfo.GetPrintableWidth(0, 0),
              paper - PrinterInfo.LeftMargin() - PrinterInfo.RightMargin());
    // The margins replace the offsets and are not added to them: 25.4 mm takes 600 dots and 12.7
    // mm takes 300. This holds as long as neither offset is larger than its margin.
    EXPECT_EQ(PrinterInfo.GetPrintableWidth(25.4, 12.7), paper - 600 - 300);
    EXPECT_EQ(PrinterInfo.GetPrintableHeight(25.4, 0), PrinterInfo.PaperSize().Height - 600);
}

TEST_F(PrinterInfoTest, TheSamePrinterKeepsItsSettingsAndOrientationTurnsThePaper)
{
    const int portraitWidth = PrinterInfo.PaperSize().Width;
    PrinterInfo.setOrientation(1);
    // The mode can be edited between BeginSetting and EndSetting. PDev() returns the same pointer
    // in that time and null afterwards, so the pointer should not be used past EndSetting.
    TqvDeviceMode* mode = PrinterInfo.BeginSetting();
    ASSERT_EQ(PrinterInfo.PDev(), mode);
    mode->Copies = 3;
    mode->Collate = true;
    PrinterInfo.EndSetting();
    EXPECT_EQ(PrinterInfo.PDev(), nullptr);

    // Choosing the index that is already current must not count as a change of printer; if it did,
    // the orientation, copies and collation set above would be lost.
    PrinterInfo.setPrinterIndex(PrinterInfo.PrinterIndex());
    PrinterInfo.Refresh();
    EXPECT_EQ(PrinterInfo.Orientation(), 1);
    // Turning the paper swaps its sides, so the old portrait width is now the height.
    EXPECT_EQ(PrinterInfo.PaperSize().Height, portraitWidth);
    EXPECT_EQ(PrinterInfo.printer().copyCount(), 3);
    EXPECT_TRUE(PrinterInfo.printer().collateCopies());
    EXPECT_EQ(PrinterInfo.printer().resolution(), 600);
}

TEST_F(PrinterInfoTest, MetricsAreZeroUntilTheFirstRefreshAndThePdfEntryIsListedLast)
{
    PrinterInfo.Reset();
    EXPECT_EQ(PrinterInfo.DPI().Width, 0);
    EXPECT_EQ(PrinterInfo.MaxCopies(), 0);
    // The list of printers does not depend on the metrics, so it is filled even before a Refresh.
    const QStringList printers = PrinterInfo.Printers();
    ASSERT_FALSE(printers.isEmpty());
    EXPECT_EQ(printers.last(), PdfPrinterName());
}

TEST_F(RecorderTest, BeginDocStartsOnePageWhoseDrawingStaysAfterEndDoc)
{
    recorder.BeginDoc();
    EXPECT_EQ(recorder.PageCount(), 1);
    QPainter* canvas = recorder.Canvas();
    // The canvas reports the printer's resolution, so point sizes scale to printer dots while
    // recording.
    EXPECT_EQ(canvas->device()->logicalDpiY(), 600);
    EXPECT_EQ(canvas->font().pointSize(), 9);
    canvas->fillRect(QRect(0, 0, 600, 600), Qt::black);
    recorder.EndDoc();
    EXPECT_FALSE(recorder.Printing());
    // The page keeps its drawing after EndDoc, and its bounds are in the same 600 dpi dots that
    // were drawn.
    EXPECT_EQ(recorder.Pages(0).boundingRect(), QRect(0, 0, 600, 600));
    // Valid indexes run from 0 to PageCount() - 1; with one page, both 1 and -1 must throw.
    EXPECT_THROW((void)recorder.Pages(1), std::out_of_range);
    EXPECT_THROW((void)recorder.Pages(-1), std::out_of_range);
}

TEST_F(RecorderTest, DrawingStateCarriesToTheNextPage)
{
    recorder.BeginDoc();
    QFont font(u"DejaVu Serif"_s);
    // The size differs from the 9 points a document starts with, so a page that fell back to the
    // starting font would show up.
    font.setPointSize(14);
    recorder.Canvas()->setFont(font);
    recorder.Canvas()->setPen(QPen(Qt::red, 3));
    recorder.Canvas()->setBrush(Qt::blue);
    recorder.NewPage();
    // Canvas() is asked for again after NewPage instead of keeping the earlier pointer.
    EXPECT_EQ(recorder.PageCount(), 2);
    EXPECT_EQ(recorder.Canvas()->font().family(), u"DejaVu Serif"_s);
    EXPECT_EQ(recorder.Canvas()->font().pointSize(), 14);
    EXPECT_EQ(recorder.Canvas()->pen(), QPen(Qt::red, 3));
    EXPECT_EQ(recorder.Canvas()->brush().color(), QColor(Qt::blue));
    recorder.EndDoc();
}

TEST_F(RecorderTest, ASecondDocumentDropsThePagesOfTheFirst)
{
    recorder.BeginDoc();
    recorder.NewPage();
    recorder.NewPage();
    recorder.EndDoc();
    // The count outlives EndDoc; it is the next BeginDoc that drops the old pages.
    ASSERT_EQ(recorder.PageCount(), 3);
    recorder.BeginDoc();
    EXPECT_EQ(recorder.PageCount(), 1);
    recorder.EndDoc();
}

TEST_F(RecorderTest, MisuseRaisesItsMessageAndChangesNothing)
{
    // Runs a call that must throw TqvPrintdataError with exactly this message. A call that returns
    // normally reaches ADD_FAILURE, and an exception of another type passes through and fails the
    // test.
    const auto expectError = [](const std::function<void()>& call, const QString& message) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message.toStdString();
        } catch (const TqvPrintdataError& e) {
            EXPECT_EQ(e.text(), message);
        }
    };
    // Idle, with the last document's two pages still there.
    recorder.BeginDoc();
    recorder.NewPage();
    recorder.EndDoc();
    // Each of these calls needs a running document. The state is checked after every one, so a
    // refused call can neither start printing nor touch the two stored pages.
    for (const auto& call : {std::function<void()>([&] { recorder.NewPage(); }),
                             std::function<void()>([&] { (void)recorder.Canvas(); }),
                             std::function<void()>([&] { recorder.EndDoc(); })}) {
        expectError(call, u"印刷が開始されていません。"_s);
        EXPECT_FALSE(recorder.Printing());
        EXPECT_EQ(recorder.PageCount(), 2);
    }
    // Recording its first page.
    recorder.BeginDoc();
    expectError([&] { recorder.BeginDoc(); }, u"既に印刷が開始されています。"_s);
    // Page 0 is already being recorded, but pages can be read only once the document has ended, so
    // this is a state error and not an index error.
    expectError([&] { (void)recorder.Pages(0); }, u"印刷が完了していません。"_s);
    EXPECT_TRUE(recorder.Printing());
    EXPECT_EQ(recorder.PageCount(), 1);
    // The refused BeginDoc must leave the running page's painter usable.
    EXPECT_NO_THROW(recorder.Canvas()->drawLine(0, 0, 10, 10));
    recorder.EndDoc();
}

TEST_F(RecorderTest, ARecordedPageDrawsWholeInsideAClippedPaint)
{
    recorder.BeginDoc();
    recorder.Canvas()->fillRect(QRect(0, 0, 40, 40), Qt::black);
    recorder.EndDoc();
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The clip covers 10 x 10 while the page paints 40 x 40. The pixel at (30, 30) is outside the
    // clip, so it turns black only if Draw lifts the clip while the page plays.
    painter.setClipRect(QRect(0, 0, 10, 10));
    recorder.Pages(0).Draw(painter, QPointF(0, 0));
    // Draw must also put the caller's clip back, or later painting would spill outside it.
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 10, 10));
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::black));
}

TEST_F(RecorderTest, RecordedTextReachesThePrinterAtItsPlace)
{
    recorder.BeginDoc();
    recorder.Canvas()->drawText(QPointF(600, 600), u"recorded hello"_s);
    recorder.NewPage();
    recorder.Canvas()->drawText(QPointF(600, 600), u"second sheet"_s);
    recorder.EndDoc();
    printRecorded();
    const QStringList pages = pdfPages(pdfPath());
    // Stops here on a wrong page count, since both pages are indexed below.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(lines(pages[0]), QStringList{u"recorded hello"_s});
    EXPECT_EQ(lines(pages[1]), QStringList{u"second sheet"_s});
}

}   // namespace

} // namespace qvprinter_test
