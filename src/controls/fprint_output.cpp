/*
 * Replays a recorded document onto the printer. PrintRecordedPages turns the job's margins into an
 * offset, takes the repeat counts from PrintRepetitions and draws the pages that PageInRange
 * admits. Printer failures are thrown as TqvPrinterError, and a job that fails between pages is
 * aborted first.
 */
#include "controls/fprint.h"

#include "controls/qvprinter.h"
#include "core/widgets/qvsub_cancel.h"

#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

TPrintRepetitions PrintRepetitions(bool supportCollate, bool supportCopies, bool collate, int copies)
{
    copies = qMax(1, copies);
    if (supportCollate)
        return {1, 1};
    // Without printer collation the whole document is repeated: 3 copies of 2 pages come out as 1
    // 2 1 2 1 2. Uncollated copies repeat page by page below: 1 1 1 2 2 2.
    if (collate)
        return {copies, 1};
    if (!supportCopies)
        return {1, copies};
    return {1, 1};
}

bool PageInRange(const TPrintJob& job, int page)
{
    if (job.rangeAll)
        return true;
    // A bound of 0 is open: from 3 to 0 admits page 3 and what follows it.
    return (job.rangeFrom == 0 || page >= job.rangeFrom) && (job.rangeTo == 0 || page <= job.rangeTo);
}

void PrintRecordedPages(TqvPrinter& info, const TqvPrintdata& recorder, const TPrintJob& job)
{
    const WaitCursor wait;
    // The printer's origin is its printable area; the pages start at the chosen margin, or at
    // the printable edge when the margin is narrower.
    const QPointF offset(qMax(0, info.MMToDPIX(job.mmLeftMargin) - info.LeftMargin()),
                         qMax(0, info.MMToDPIY(job.mmTopMargin) - info.TopMargin()));
    const TPrintRepetitions reps =
        PrintRepetitions(info.SupportCollate(), info.SupportCopies(), job.collate, job.copies);

    QPrinter& printer = info.printer();
    printer.setDocName(u"QVL3 - "_s + job.title);
    QPainter canvas;
    if (!canvas.begin(&printer)) {
        const QString target = printer.outputFileName().isEmpty() ? info.Device() : printer.outputFileName();
        throw TqvPrinterError(u"印刷を開始できませんでした。(%1)"_s.arg(target));
    }
    try {
        bool first = true;
        for (int run = 0; run < reps.documentRuns; ++run) {
            for (int index = 0; index < recorder.PageCount(); ++index) {
                if (!PageInRange(job, index + 1))
                    continue;
                for (int copy = 0; copy < reps.pageCopies; ++copy) {
                    // Painting begins on a fresh page, so a new one is requested before later
                    // pages but not before the first.
                    if (!first && !printer.newPage())
                        throw TqvPrinterError(u"改ページできませんでした。"_s);
                    first = false;
                    recorder.Pages(index).Draw(canvas, offset);
                }
            }
        }
    } catch (...) {
        // Abort comes before ending the painter, which would otherwise complete the partial job.
        printer.abort();
        canvas.end();
        throw;
    }
    if (!canvas.end())
        throw TqvPrinterError(u"印刷を完了できませんでした。"_s);
}
