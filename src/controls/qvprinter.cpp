/*
 * Keeps the current printer with its metrics, and records pages for later output. PrinterInfo
 * creates its QPrinter on first need and replaces it when another printer is chosen; Refresh then
 * copies its sizes into plain members that the conversions and getters read, so it must run after
 * each change of printer or orientation. TqvPrintdata records each page as a picture at that
 * printer's resolution, and TMetafileEx::Draw plays one back onto any painter. The host window and
 * recorder are held by guarded pointers that turn null when the objects are destroyed.
 */
#include "controls/qvprinter.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

// Constructed before main, when no application object exists yet, so creating a QPrinter has to
// wait until printer() is called.
TqvPrinter PrinterInfo;

namespace {

constexpr double kMMPerInch = 25.4;
// Qt does not say how many copies a printer takes.
constexpr int kUnknownMaxCopies = 999;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));   // the default rounding mode sends ties to the even side
}

// 600 dots at 300 dpi are 50.8 mm. A resolution of 0, as before the first Refresh, gives 0 instead
// of dividing by it.
double dotsToMM(int dots, int dpi)
{
    return dpi ? dots / double(dpi) * kMMPerInch : 0.0;
}

void releasePrinter()
{
    // The printer object must not outlive the application whose plugins it uses.
    PrinterInfo.Reset();
}

QPointer<QWidget> g_hostWindow;
QPointer<TqvPrintdata> g_recorder;

}   // namespace

QString PdfPrinterName()
{
    return u"PDF ファイル"_s;
}

// Defined here, where QPrinter is a complete type, because the unique_ptr member needs that to
// delete it.
TqvPrinter::TqvPrinter() = default;
TqvPrinter::~TqvPrinter() = default;

QStringList TqvPrinter::Printers()
{
    if (!m_printersRead) {
        m_printers = QPrinterInfo::availablePrinterNames();
        // The PDF entry must stay last: IsPdf and selectPrinter recognise it by its position, not
        // by its name.
        m_printers.append(PdfPrinterName());
        m_printersRead = true;
    }
    return m_printers;
}

QPrinter& TqvPrinter::printer()
{
    if (!m_printer) {
        const QStringList names = Printers();
        const QString systemDefault = QPrinterInfo::defaultPrinterName();
        const int index = systemDefault.isEmpty() ? -1 : int(names.indexOf(systemDefault));
        // With two system printers the list has three entries: a default in second place gives
        // index 1, and no usable default gives 2, the PDF entry.
        selectPrinter(index >= 0 && index < names.size() - 1 ? index : int(names.size()) - 1);
    }
    return *m_printer;
}

// Calling printer() first makes sure the list is read and an index is chosen before the two are
// compared.
bool TqvPrinter::IsPdf()
{
    (void)printer();
    return m_index == int(m_printers.size()) - 1;
}

int TqvPrinter::PrinterIndex()
{
    (void)printer();
    return m_index;
}

void TqvPrinter::setPrinterIndex(int index)
{
    const int count = int(Printers().size());
    // The same index is ignored only once a printer exists, so a first choice creates that printer
    // directly without making the default one.
    if (index < 0 || index >= count || (m_printer && index == m_index))
        return;
    selectPrinter(index);
}

void TqvPrinter::selectPrinter(int index)
{
    // A new printer object: the chosen printer starts from its own defaults, nothing of the
    // previous printer's job settings carries over.
    static const bool registered = (qAddPostRoutine(releasePrinter), true);
    Q_UNUSED(registered);
    auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (index == int(m_printers.size()) - 1)
        chosen->setOutputFormat(QPrinter::PdfFormat);
    else
        chosen->setPrinterName(m_printers.at(index));
    m_printer = std::move(chosen);
    m_index = index;
    // Settings opened for the previous printer are dropped; a later EndSetting then does nothing.
    m_settingOpen = false;
    fitMarginsToDevice();
}

void TqvPrinter::fitMarginsToDevice()
{
    // The painter's origin sits at the printable area's corner, as a printer's device
    // context has it; the margins the user chooses are added when pages are placed.
    m_printer->setFullPage(false);
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setPageMargins(layout.minimumMargins(), layout.units());
}

int TqvPrinter::Orientation()
{
    return printer().pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TqvPrinter::setOrientation(int orientation)
{
    printer().setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The printable area is fitted again for the turned page. The stored metrics keep their old
    // values until Refresh.
    fitMarginsToDevice();
}

void TqvPrinter::Refresh()
{
    QPrinter& p = printer();
    fitMarginsToDevice();
    m_device = IsPdf() ? PdfPrinterName() : p.printerName();
    m_dpi = {p.logicalDpiX(), p.logicalDpiY()};
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    m_paperSize = {qRound(paper.width()), qRound(paper.height())};
    m_printableSize = {qRound(page.width()), qRound(page.height())};
    m_leftMargin = qRound(page.left() - paper.left());
    m_topMargin = qRound(page.top() - paper.top());
    // Taken as the remainder, so that the parts add up to the paper exactly despite rounding: 4960
    // paper, 4760 printable and 101 left give 99.
    m_rightMargin = m_paperSize.Width - m_printableSize.Width - m_leftMargin;
    m_bottomMargin = m_paperSize.Height - m_printableSize.Height - m_topMargin;

    m_mmPrintableSize = {dotsToMM(m_printableSize.Width, m_dpi.Width), dotsToMM(m_printableSize.Height, m_dpi.Height)};
    m_mmPaperSize = {dotsToMM(m_paperSize.Width, m_dpi.Width), dotsToMM(m_paperSize.Height, m_dpi.Height)};
    m_mmLeftMargin = dotsToMM(m_leftMargin, m_dpi.Width);
    m_mmTopMargin = dotsToMM(m_topMargin, m_dpi.Height);
    m_mmRightMargin = dotsToMM(m_rightMargin, m_dpi.Width);
    m_mmBottomMargin = dotsToMM(m_bottomMargin, m_dpi.Height);

    // Qt prints at the page's size; there is no scaling on the printer's side.
    m_scaleFactor = 100;
    const double scale = m_scaleFactor / 100.0;
    m_scaledPrintableSize = {m_mmPrintableSize.Width * scale, m_mmPrintableSize.Height * scale};
    m_scaledPaperSize = {m_mmPaperSize.Width * scale, m_mmPaperSize.Height * scale};
    m_scaledLeftMargin = m_mmLeftMargin * scale;
    m_scaledTopMargin = m_mmTopMargin * scale;
    m_scaledRightMargin = m_mmRightMargin * scale;
    m_scaledBottomMargin = m_mmBottomMargin * scale;

    // Printers that make copies themselves collate them too; PDF output does neither.
    m_supportCopies = p.supportsMultipleCopies();
    m_supportCollate = m_supportCopies;
    m_supportColor = true;
    m_maxCopies = kUnknownMaxCopies;
}

// Hands out a pointer to a member filled with the printer's present values. Changes to it reach
// the printer only through EndSetting.
TqvDeviceMode* TqvPrinter::BeginSetting()
{
    QPrinter& p = printer();
    m_devMode = {p.copyCount(), p.collateCopies()};
    m_settingOpen = true;
    return &m_devMode;
}

void TqvPrinter::EndSetting()
{
    if (!m_settingOpen)
        return;
    m_settingOpen = false;
    QPrinter& p = printer();
    // A count below 1 is raised to 1.
    p.setCopyCount(qMax(1, m_devMode.Copies));
    p.setCollateCopies(m_devMode.Collate);
}

// 10 mm at 600 dpi are 236.2 dots, rounded to 236. The result is 0 until Refresh has read the
// resolution.
int TqvPrinter::MMToDPIX(double MMValue) const
{
    return roundHalfEven(MMValue * m_dpi.Width / kMMPerInch);
}

int TqvPrinter::MMToDPIY(double MMValue) const
{
    return roundHalfEven(MMValue * m_dpi.Height / kMMPerInch);
}

double TqvPrinter::DPIXToMM(int DPIValue) const
{
    return dotsToMM(DPIValue, m_dpi.Width);
}

double TqvPrinter::DPIYToMM(int DPIValue) const
{
    return dotsToMM(DPIValue, m_dpi.Height);
}

// Takes the screen as 96 dpi: a 600 dpi printer gives 6.25, and the reverse rate is 0.16.
double TqvPrinter::ScreenToPrinterRate() const
{
    return m_dpi.Height / 96.0;
}

double TqvPrinter::PrinterToScreenRate() const
{
    return m_dpi.Height ? 96.0 / m_dpi.Height : 0.0;
}

// With 4960 dots of paper, offsets of 100 and 600 dpi, margins of 20 mm are 472 dots each and
// leave 4016. Margins of 2 mm are only 47 dots, so the offsets win and 4760 remain.
int TqvPrinter::GetPrintableWidth(double MMLeftMargin, double MMRightMargin) const
{
    return m_paperSize.Width - qMax(m_leftMargin, MMToDPIX(MMLeftMargin)) - qMax(m_rightMargin, MMToDPIX(MMRightMargin));
}

int TqvPrinter::GetPrintableHeight(double MMTopMargin, double MMBottomMargin) const
{
    return m_paperSize.Height - qMax(m_topMargin, MMToDPIY(MMTopMargin)) - qMax(m_bottomMargin, MMToDPIY(MMBottomMargin));
}

void TqvPrinter::Reset()
{
    m_printer.reset();
    m_printers.clear();
    // The next call to Printers asks the system again, which is the only way a changed printer
    // list is noticed.
    m_printersRead = false;
    m_index = -1;
    m_settingOpen = false;
    m_devMode = {};
    m_device.clear();
    m_dpi = {};
    m_printableSize = m_paperSize = {};
    m_leftMargin = m_topMargin = m_rightMargin = m_bottomMargin = 0;
    m_mmPrintableSize = m_mmPaperSize = {};
    m_mmLeftMargin = m_mmTopMargin = m_mmRightMargin = m_mmBottomMargin = 0;
    m_scaleFactor = 0;
    m_scaledPrintableSize = m_scaledPaperSize = {};
    m_scaledLeftMargin = m_scaledTopMargin = m_scaledRightMargin = m_scaledBottomMargin = 0;
    m_supportColor = m_supportCollate = m_supportCopies = false;
    m_maxCopies = 0;
}

void TMetafileEx::Draw(QPainter& target, QPointF pos) const
{
    target.save();
    // Restores the painter on every way out, exceptions included.
    struct Restore {
        QPainter& painter;
        ~Restore() { painter.restore(); }
    } restore{target};
    target.setClipping(false);
    // QPicture plays as if recorded at the default resolution and scales to the target's;
    // a page is recorded in printer dots, which must map one to one onto the painter.
    const QPaintDevice* device = target.device();
    // Moving before scaling keeps pos in the target's own units.
    target.translate(pos);
    // The qualified call skips the override and gets Qt's default resolution. With a default of 96
    // and a target of 600 this scales by 0.16, and drawPicture's own factor of 6.25 brings it back
    // to 1.
    target.scale(qreal(QPicture::metric(PdmDpiX)) / device->logicalDpiX(),
                 qreal(QPicture::metric(PdmDpiY)) / device->logicalDpiY());
    target.drawPicture(QPointF(0, 0), *this);
}

int TMetafileEx::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    default:
        return QPicture::metric(m);
    }
}

TqvPrintdata::TqvPrintdata(QObject* parent) : QObject(parent) {}

TqvPrintdata::~TqvPrintdata()
{
    // The painter has to finish while the page it paints on still exists.
    if (m_canvas)
        m_canvas->end();
}

void TqvPrintdata::BeginDoc()
{
    if (m_printing)
        throw TqvPrintdataError(u"既に印刷が開始されています。"_s);
    m_pages.clear();
    // Set before NewPage, which refuses to run outside a recording.
    m_printing = true;
    NewPage();
}

void TqvPrintdata::NewPage()
{
    if (!m_printing)
        throw TqvPrintdataError(u"印刷が開始されていません。"_s);
    // Resolution comes straight from the printer object, so recording does not depend on an
    // earlier Refresh.
    QPrinter& reference = PrinterInfo.printer();
    auto page = std::make_unique<TMetafileEx>(reference.logicalDpiX(), reference.logicalDpiY());
    auto canvas = std::make_unique<QPainter>(page.get());
    // A following page inherits font, pen, brush, composition mode and layout direction, but not
    // the transformation or clipping. The old painter is then ended, which completes its page.
    if (m_canvas) {
        canvas->setFont(m_canvas->font());
        canvas->setPen(m_canvas->pen());
        canvas->setBrush(m_canvas->brush());
        canvas->setCompositionMode(m_canvas->compositionMode());
        canvas->setLayoutDirection(m_canvas->layoutDirection());
        m_canvas->end();
    } else {
        QFont font = canvas->font();
        font.setPointSize(9);
        canvas->setFont(font);
    }
    // The vector owns the page through a pointer, so its address stays valid for the painter even
    // when the vector grows.
    m_pages.push_back(std::move(page));
    m_canvas = std::move(canvas);
}

void TqvPrintdata::EndDoc()
{
    if (!m_printing)
        throw TqvPrintdataError(u"印刷が開始されていません。"_s);
    m_canvas->end();
    // With no canvas left, the next document starts from the 9 point font instead of inheriting
    // this one's settings.
    m_canvas.reset();
    m_printing = false;
}

QPainter* TqvPrintdata::Canvas() const
{
    if (!m_printing)
        throw TqvPrintdataError(u"印刷が開始されていません。"_s);
    // NewPage replaces this painter, so callers must fetch it again after each new page.
    return m_canvas.get();
}

const TMetafileEx& TqvPrintdata::Pages(int Index) const
{
    // The last page is unfinished while its painter is active, so reading waits for EndDoc.
    if (m_printing)
        throw TqvPrintdataError(u"印刷が完了していません。"_s);
    if (Index < 0 || Index >= PageCount())
        throw std::out_of_range(("List index out of bounds (" + std::to_string(Index) + ")"));
    return *m_pages[size_t(Index)];
}

void SetPrintHost(QWidget* mainWindow, TqvPrintdata* recorder)
{
    g_hostWindow = mainWindow;
    g_recorder = recorder;
}

QWidget* PrintHostWindow()
{
    return g_hostWindow.data();
}

TqvPrintdata& PrintRecorder()
{
    if (!g_recorder)
        throw std::logic_error("no page recorder is registered");
    return *g_recorder;
}
