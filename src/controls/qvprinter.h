#pragma once
// Printing is done in two stages: a window records its pages, then the print dialog prints
// them or shows them in the preview. This unit holds what both stages share: the metrics of
// the current printer (`PrinterInfo`), the recorder and the recorded page.
#include <QObject>
#include <QPicture>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

struct TSizeI {
    int Width = 0;
    int Height = 0;
};

struct TSizeD {
    double Width = 0;
    double Height = 0;
};

// The name under which the printer list offers printing into a PDF file; many desktops here
// have no printer at all.
[[nodiscard]] QString PdfPrinterName();

// The settings a print job carries to the printer, changed between BeginSetting and
// EndSetting.
struct TqvDeviceMode {
    int Copies = 1;
    bool Collate = false;
};

// The current printer's metrics in printer dots and in millimetres. All are zero until the
// first Refresh. The printer itself is the QPrinter returned by printer(); its painter origin
// is the corner of the printable area, so the unprintable offsets are outside it.
class TqvPrinter {
public:
    TqvPrinter();
    ~TqvPrinter();
    TqvPrinter(const TqvPrinter&) = delete;
    TqvPrinter& operator=(const TqvPrinter&) = delete;

    // The printer object, made on first use for the system's default printer, or for the
    // PDF entry when the system has none.
    [[nodiscard]] QPrinter& printer();
    // The system's printers followed by the PDF entry, read once.
    [[nodiscard]] QStringList Printers();
    [[nodiscard]] bool IsPdf();

    // Another index selects that printer with its own default settings; the same index
    // keeps the current settings. An index outside the list is ignored.
    [[nodiscard]] int PrinterIndex();
    void setPrinterIndex(int index);
    // 0 portrait, 1 landscape.
    [[nodiscard]] int Orientation();
    void setOrientation(int orientation);

    void Refresh();
    // Between the two, callers change PDev's fields; EndSetting hands them to the printer.
    TqvDeviceMode* BeginSetting();
    void EndSetting();
    [[nodiscard]] TqvDeviceMode* PDev() { return m_settingOpen ? &m_devMode : nullptr; }

    [[nodiscard]] int MMToDPIX(double MMValue) const;
    [[nodiscard]] int MMToDPIY(double MMValue) const;
    [[nodiscard]] double DPIXToMM(int DPIValue) const;
    [[nodiscard]] double DPIYToMM(int DPIValue) const;
    [[nodiscard]] double ScreenToPrinterRate() const;
    [[nodiscard]] double PrinterToScreenRate() const;
    // The paper less the larger of the margin and the unprintable offset on both sides.
    [[nodiscard]] int GetPrintableWidth(double MMLeftMargin, double MMRightMargin) const;
    [[nodiscard]] int GetPrintableHeight(double MMTopMargin, double MMBottomMargin) const;

    [[nodiscard]] QString Device() const { return m_device; }
    [[nodiscard]] TSizeI DPI() const { return m_dpi; }
    [[nodiscard]] TSizeI PrintableSize() const { return m_printableSize; }
    [[nodiscard]] TSizeI PaperSize() const { return m_paperSize; }
    [[nodiscard]] int LeftMargin() const { return m_leftMargin; }
    [[nodiscard]] int TopMargin() const { return m_topMargin; }
    [[nodiscard]] int RightMargin() const { return m_rightMargin; }
    [[nodiscard]] int BottomMargin() const { return m_bottomMargin; }
    [[nodiscard]] TSizeD MMPrintableSize() const { return m_mmPrintableSize; }
    [[nodiscard]] TSizeD MMPaperSize() const { return m_mmPaperSize; }
    [[nodiscard]] double MMLeftMargin() const { return m_mmLeftMargin; }
    [[nodiscard]] double MMTopMargin() const { return m_mmTopMargin; }
    [[nodiscard]] double MMRightMargin() const { return m_mmRightMargin; }
    [[nodiscard]] double MMBottomMargin() const { return m_mmBottomMargin; }
    [[nodiscard]] int ScaleFactor() const { return m_scaleFactor; }
    [[nodiscard]] TSizeD ScaledPrintableSize() const { return m_scaledPrintableSize; }
    [[nodiscard]] TSizeD ScaledPaperSize() const { return m_scaledPaperSize; }
    [[nodiscard]] double ScaledLeftMargin() const { return m_scaledLeftMargin; }
    [[nodiscard]] double ScaledTopMargin() const { return m_scaledTopMargin; }
    [[nodiscard]] double ScaledRightMargin() const { return m_scaledRightMargin; }
    [[nodiscard]] double ScaledBottomMargin() const { return m_scaledBottomMargin; }
    [[nodiscard]] bool SupportColor() const { return m_supportColor; }
    [[nodiscard]] bool SupportCollate() const { return m_supportCollate; }
    [[nodiscard]] bool SupportCopies() const { return m_supportCopies; }
    [[nodiscard]] int MaxCopies() const { return m_maxCopies; }

    // Drops the printer object and every metric, as before the first use.
    void Reset();

private:
    void selectPrinter(int index);
    void fitMarginsToDevice();

    std::unique_ptr<QPrinter> m_printer;
    QStringList m_printers;
    bool m_printersRead = false;
    int m_index = -1;
    bool m_settingOpen = false;
    TqvDeviceMode m_devMode;

    QString m_device;
    TSizeI m_dpi;
    TSizeI m_printableSize;
    TSizeI m_paperSize;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
    TSizeD m_mmPrintableSize;
    TSizeD m_mmPaperSize;
    double m_mmLeftMargin = 0;
    double m_mmTopMargin = 0;
    double m_mmRightMargin = 0;
    double m_mmBottomMargin = 0;
    int m_scaleFactor = 0;
    TSizeD m_scaledPrintableSize;
    TSizeD m_scaledPaperSize;
    double m_scaledLeftMargin = 0;
    double m_scaledTopMargin = 0;
    double m_scaledRightMargin = 0;
    double m_scaledBottomMargin = 0;
    bool m_supportColor = false;
    bool m_supportCollate = false;
    bool m_supportCopies = false;
    int m_maxCopies = 0;
};

// The program's one printer.
extern TqvPrinter PrinterInfo;

// One recorded page: a picture drawn in printer dots. Fonts given in points take the
// printer's resolution while recording, so a page plays back at its size on any device.
class TMetafileEx : public QPicture {
public:
    TMetafileEx(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}

    // Plays the page at pos with the target's clip switched off: a page printed or previewed
    // inside a clipped paint must still show whole.
    void Draw(QPainter& target, QPointF pos) const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    int m_dpiX;
    int m_dpiY;
};

// A printing failure with the text the user is shown.
class TqvPrintError : public std::runtime_error {
public:
    explicit TqvPrintError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
};

// Misuse of the recorder; its state is left as it was.
class TqvPrintdataError : public TqvPrintError {
public:
    using TqvPrintError::TqvPrintError;
};

// A print job the printer refused (no output file, a device that cannot start).
class TqvPrinterError : public TqvPrintError {
public:
    using TqvPrintError::TqvPrintError;
};

// Records a document as a list of pages at the current printer's resolution. Between
// BeginDoc and EndDoc, Canvas paints on the last page; afterwards the pages stay readable
// until the next BeginDoc.
class TqvPrintdata : public QObject {
    Q_OBJECT
public:
    explicit TqvPrintdata(QObject* parent = nullptr);
    ~TqvPrintdata() override;

    void BeginDoc();
    void NewPage();
    void EndDoc();
    [[nodiscard]] QPainter* Canvas() const;
    [[nodiscard]] int PageCount() const { return int(m_pages.size()); }
    // Throws std::out_of_range naming the index outside 0 .. PageCount - 1.
    [[nodiscard]] const TMetafileEx& Pages(int Index) const;
    [[nodiscard]] const TMetafileEx& GetPage(int Index) const { return Pages(Index); }
    [[nodiscard]] bool Printing() const { return m_printing; }

private:
    bool m_printing = false;
    std::vector<std::unique_ptr<TMetafileEx>> m_pages;
    std::unique_ptr<QPainter> m_canvas;
};

// The main window registers itself and its recorder here; the print dialog and the preview
// belong to that window and record into that recorder. Both are forgotten when destroyed.
void SetPrintHost(QWidget* mainWindow, TqvPrintdata* recorder);
[[nodiscard]] QWidget* PrintHostWindow();
// The registered recorder; throws std::logic_error when none is.
[[nodiscard]] TqvPrintdata& PrintRecorder();
