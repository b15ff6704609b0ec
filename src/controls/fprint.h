#pragma once
// The print dialog every printing window goes through: printer, range, copies, orientation,
// margins and font; it prints the pages a window records, or previews them. PrintSource lays
// plain text out on recorded pages.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TqvComboBox;
class TqvNumEdit;
class TqvPrinter;
class TqvPrintdata;
class TqvUpDown;

// How often the recorded document and each of its pages go to the printer.
struct TPrintRepetitions {
    int documentRuns = 1;
    int pageCopies = 1;
    bool operator==(const TPrintRepetitions&) const = default;
};
// A printer that collates makes the copies itself; otherwise collated copies repeat the
// document, and uncollated ones repeat each page unless the printer makes copies.
[[nodiscard]] TPrintRepetitions PrintRepetitions(bool supportCollate, bool supportCopies, bool collate, int copies);

// What one printout of the recorded pages needs besides the printer.
struct TPrintJob {
    QString title;           // the job is named "QVL3 - " + title
    int copies = 1;
    bool collate = false;
    bool rangeAll = true;    // else pages from .. to, 0 meaning no bound
    int rangeFrom = 0;
    int rangeTo = 0;
    double mmLeftMargin = 0;
    double mmTopMargin = 0;
};
// Whether the 1-based page is printed under the job's range.
[[nodiscard]] bool PageInRange(const TPrintJob& job, int page);
// Prints every page of recorder on info's printer under the wait cursor. A failure aborts
// the job and is thrown on (TqvPrinterError).
void PrintRecordedPages(TqvPrinter& info, const TqvPrintdata& recorder, const TPrintJob& job);

class TfrmPrint final : public QDialog {
    Q_OBJECT
public:
    using TPrintProc = std::function<void()>;
    // Asks where a PDF printout goes; an empty answer keeps the dialog open.
    using TPdfFileChooser = std::function<QString(QWidget* parent)>;

    // The dialog loop: printProc records the whole document each time the user prints or
    // previews, after the dialog's settings reached the printer and PrintOption. Returns when
    // the user cancels, closes the preview or a printout is done. Nothing happens without
    // printProc. Printing failures are thrown on.
    static void ShowWindow(const QString& Title, const TPrintProc& PrintProc);
    // A print procedure starts with BeginPrint and ends with EndPrint (also on failure).
    static void BeginPrint();
    static void EndPrint();
    // Lays Source out on pages of the recorder under Title, each page numbered below its
    // body; from 1 with ResetPageNumber, else by its place in the document. Starts a new page
    // except for the first output after BeginPrint; an empty Source adds none.
    static void PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber);

    // Replaces the save dialog that asks for the PDF file (tests); an empty function restores it.
    static void SetPdfFileChooser(TPdfFileChooser chooser);

    ~TfrmPrint() override;

private:
    explicit TfrmPrint(QWidget* owner, const QString& title);

    void createLayout();
    QWidget* createPrinterGroup();
    QWidget* createRangeGroup();
    QWidget* createCopiesGroup();
    QWidget* createOrientationGroup();
    QWidget* createMarginGroup();
    QWidget* createFontGroup();
    QWidget* createButtons();
    void connectSignals();

    void SelectPrinter();
    void LoadSettings();
    void ApplyPrinterSettings();
    void SaveSettings();
    void PrintPages();
    [[nodiscard]] int copiesWanted() const;

    void btnOkClick();
    void btnPreviewClick();
    void btnPropertyClick();
    void grpOrientationClick();
    void rdoRangeClick();
    void numberChange();

    QString FTitle;
    TqvComboBox* m_cmbPrinterName = nullptr;
    QPushButton* m_btnProperty = nullptr;
    QRadioButton* m_rdoRangeAll = nullptr;
    QRadioButton* m_rdoRangeSelect = nullptr;
    TqvNumEdit* m_txtRangeFrom = nullptr;
    TqvNumEdit* m_txtRangeTo = nullptr;
    QLabel* m_lblRange = nullptr;
    TqvNumEdit* m_txtCopies = nullptr;
    TqvUpDown* m_btnCopies = nullptr;
    QCheckBox* m_chkCollate = nullptr;
    QButtonGroup* m_grpOrientation = nullptr;
    TqvNumEdit* m_txtTopMargin = nullptr;
    TqvNumEdit* m_txtBottomMargin = nullptr;
    TqvNumEdit* m_txtLeftMargin = nullptr;
    TqvNumEdit* m_txtRightMargin = nullptr;
    TqvUpDown* m_btnTopMargin = nullptr;
    TqvUpDown* m_btnBottomMargin = nullptr;
    TqvUpDown* m_btnLeftMargin = nullptr;
    TqvUpDown* m_btnRightMargin = nullptr;
    QListWidget* m_lstFontName = nullptr;
    TqvNumEdit* m_txtFontSize = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnPreview = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
};
