/*
 * Runs the print dialog and carries its choices to the printer, the stored options and the print
 * job. ShowWindow loops over the shared PrintState: the OK and preview handlers set it before
 * accepting the dialog, and the loop then has the caller's procedure record the document and
 * either prints it or opens the preview, which can lead back to a new dialog. On acceptance the
 * printer settings and PrintOption are written before the recording, and PrintPages comes last
 * because it sends the recorded pages with the margins just stored. The controls must all exist
 * before connectSignals and the loading of values touch them.
 */
#include "controls/fprint.h"

#include "controls/fpreview.h"
#include "controls/qvprinter.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "controls/qvupdown.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_msg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrintHelpContext = 20400;

// The state of the dialog loop: 0 done, 1 the dialog, 2 the preview.
int PrintState = 0;

// One chooser for the whole program, returned by reference so that SetPdfFileChooser replaces the
// same object that askPdfFile reads.
TfrmPrint::TPdfFileChooser& pdfFileChooser()
{
    static TfrmPrint::TPdfFileChooser chooser;
    return chooser;
}

QString askPdfFile(QWidget* parent)
{
    // An empty function falls through to Qt's save dialog, which returns an empty string when the
    // user cancels; btnOkClick takes an empty answer of either kind as staying in the dialog.
    if (pdfFileChooser())
        return pdfFileChooser()(parent);
    return QFileDialog::getSaveFileName(parent, u"PDF ファイルに印刷"_s, QString(), u"PDF ファイル (*.pdf)"_s);
}

TqvNumEdit* numberBox(QWidget* parent, const QString& name, const QString& text, bool allowMinus = false)
{
    auto* box = new TqvNumEdit(parent);
    box->setObjectName(name);
    box->setAllowMinus(allowMinus);
    box->setText(text);
    box->setMaximumWidth(60);
    return box;
}

TqvUpDown* upDown(TqvNumEdit* box, const QString& name, int min, int max)
{
    auto* arrows = new TqvUpDown(box, box->parentWidget());
    arrows->setObjectName(name);
    arrows->setRange(min, max);
    return arrows;
}

QWidget* boxWithArrows(TqvNumEdit* box, TqvUpDown* arrows)
{
    // The holder must be made while the box still has the group as its parent: adding the box to
    // the row makes the holder the parent of both box and arrows.
    auto* pair = new QWidget(box->parentWidget());
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(box);
    row->addWidget(arrows);
    row->addStretch();
    return pair;
}

// The fonts the printer offers; Qt draws every installed font on a printer, so these are
// the system's families.
QStringList printerFonts()
{
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    return families;
}

}   // namespace

// ---- the dialog loop

void TfrmPrint::ShowWindow(const QString& Title, const TPrintProc& PrintProc)
{
    if (!PrintProc)
        return;
    // The state outlives this call, so it is cleared on every way out, also when recording or
    // printing throws.
    struct StateReset {
        ~StateReset() { PrintState = 0; }
    } reset;
    PrintState = 1;
    while (PrintState != 0) {
        if (PrintState == 1) {
            TfrmPrint dlg(PrintHostWindow(), Title);
            // Set before exec so that Cancel or closing the window, which leave the state alone,
            // end the loop; btnOkClick sets it to 1 and btnPreviewClick to 2.
            PrintState = 0;
            if (dlg.exec() == QDialog::Accepted) {
                dlg.ApplyPrinterSettings();
                dlg.SaveSettings();
                // For the preview nothing is printed here: the state stays 2, the dialog goes out
                // of scope and the next round takes the other branch.
                if (PrintState == 1) {
                    PrintProc();
                    dlg.PrintPages();
                    PrintState = 0;
                }
            }
        } else {
            PrintProc();
            // Choosing print in the preview does not print at once; it opens a fresh dialog,
            // filled from the options SaveSettings stored, and only its OK prints.
            PrintState = TfrmPreview::ShowWindow() ? 1 : 0;
        }
    }
}

void TfrmPrint::SetPdfFileChooser(TPdfFileChooser chooser)
{
    pdfFileChooser() = std::move(chooser);
}

// ---- the dialog

TfrmPrint::TfrmPrint(QWidget* owner, const QString& title) : QDialog(owner), FTitle(title)
{
    setObjectName(u"frmPrint"_s);
    setWindowTitle(u"印刷"_s);
    SetHelpContext(this, kPrintHelpContext);
    createLayout();
    connectSignals();

    // The font list has to be filled before LoadSettings, which looks the stored font up in it,
    // and the printer list before SelectPrinter, which reads its current index.
    m_lstFontName->addItems(printerFonts());
    m_cmbPrinterName->addItems(PrinterInfo.Printers());
    m_cmbPrinterName->setCurrentIndex(PrinterInfo.PrinterIndex());
    SelectPrinter();
    LoadSettings();
}

TfrmPrint::~TfrmPrint() = default;

void TfrmPrint::createLayout()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(createPrinterGroup(), 0, 0, 1, 2);
    grid->addWidget(createRangeGroup(), 1, 0);
    grid->addWidget(createCopiesGroup(), 1, 1);
    grid->addWidget(createOrientationGroup(), 2, 0);
    grid->addWidget(createMarginGroup(), 2, 1);
    grid->addWidget(createFontGroup(), 3, 0, 1, 2);
    grid->addWidget(createButtons(), 0, 2, 4, 1);
}

QWidget* TfrmPrint::createPrinterGroup()
{
    auto* group = new QGroupBox(u" プリンタ "_s, this);
    group->setObjectName(u"grpPrinter"_s);
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(u"プリンタ名(&N)"_s, group);
    label->setObjectName(u"lblPrinterName"_s);
    m_cmbPrinterName = new TqvComboBox(group);
    m_cmbPrinterName->setObjectName(u"cmbPrinterName"_s);
    m_cmbPrinterName->setDropDownList(true);
    m_cmbPrinterName->setMaxVisibleItems(20);
    m_cmbPrinterName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setBuddy(m_cmbPrinterName);
    m_btnProperty = new QPushButton(u"プロパティ(&P)..."_s, group);
    m_btnProperty->setObjectName(u"btnProperty"_s);
    m_btnProperty->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_cmbPrinterName, 1);
    row->addWidget(m_btnProperty);
    return group;
}

QWidget* TfrmPrint::createRangeGroup()
{
    auto* group = new QGroupBox(u" 印刷範囲 "_s, this);
    group->setObjectName(u"grpRange"_s);
    auto* column = new QVBoxLayout(group);
    m_rdoRangeAll = new QRadioButton(u"すべて(&A)"_s, group);
    m_rdoRangeAll->setObjectName(u"rdoRangeAll"_s);
    m_rdoRangeAll->setChecked(true);
    m_rdoRangeSelect = new QRadioButton(u"ページ指定(&G)"_s, group);
    m_rdoRangeSelect->setObjectName(u"rdoRangeSelect"_s);
    m_txtRangeFrom = numberBox(group, u"txtRangeFrom"_s, QString());
    m_txtRangeTo = numberBox(group, u"txtRangeTo"_s, QString());
    m_lblRange = new QLabel(u"～"_s, group);
    m_lblRange->setObjectName(u"lblRange"_s);
    // The list needs a single element type, hence the casts. The choice of all pages is checked at
    // the start, so the bounds stay disabled until rdoRangeClick turns them on.
    for (QWidget* w : {static_cast<QWidget*>(m_txtRangeFrom), static_cast<QWidget*>(m_txtRangeTo),
                       static_cast<QWidget*>(m_lblRange)})
        w->setEnabled(false);
    auto* range = new QHBoxLayout;
    range->addSpacing(16);
    range->addWidget(m_txtRangeFrom);
    range->addWidget(m_lblRange);
    range->addWidget(m_txtRangeTo);
    range->addStretch();
    column->addWidget(m_rdoRangeAll);
    column->addWidget(m_rdoRangeSelect);
    column->addLayout(range);
    return group;
}

QWidget* TfrmPrint::createCopiesGroup()
{
    auto* group = new QGroupBox(u" 部数 "_s, this);
    group->setObjectName(u"grpCopies"_s);
    auto* column = new QVBoxLayout(group);
    auto* label = new QLabel(u"部数(&C)"_s, group);
    label->setObjectName(u"lblCopies"_s);
    m_txtCopies = numberBox(group, u"txtCopies"_s, u"1"_s);
    // 999 is only the starting limit: SelectPrinter replaces it with the printer's own maximum
    // before the dialog is shown.
    m_btnCopies = upDown(m_txtCopies, u"btnCopies"_s, 1, 999);
    label->setBuddy(m_txtCopies);
    m_chkCollate = new QCheckBox(u"部単位で印刷"_s, group);
    m_chkCollate->setObjectName(u"chkCollate"_s);
    // Starts disabled because a single copy has nothing to collate; numberChange enables it from
    // two copies on.
    m_chkCollate->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(boxWithArrows(m_txtCopies, m_btnCopies), 1);
    column->addLayout(row);
    column->addWidget(m_chkCollate);
    return group;
}

QWidget* TfrmPrint::createOrientationGroup()
{
    auto* group = new QGroupBox(u" 用紙方向 "_s, this);
    group->setObjectName(u"grpOrientation"_s);
    auto* column = new QVBoxLayout(group);
    m_grpOrientation = new QButtonGroup(group);
    int index = 0;
    for (const QString& caption : {u"縦"_s, u"横"_s}) {
        auto* item = new QRadioButton(caption, group);
        // The ids matter: 0 is portrait and 1 landscape, and LoadSettings, ApplyPrinterSettings
        // and SaveSettings rely on these numbers.
        m_grpOrientation->addButton(item, index++);
        column->addWidget(item);
    }
    return group;
}

QWidget* TfrmPrint::createMarginGroup()
{
    auto* group = new QGroupBox(u" 余白(mm) "_s, this);
    group->setObjectName(u"grpMargin"_s);
    auto* grid = new QGridLayout(group);
    struct Side {
        QString caption, box, arrows;
        // Where to store the created box and arrows; the loop below fills the dialog's members
        // through these pointers.
        TqvNumEdit** edit;
        TqvUpDown** upDown;
        // Grid place of the label; the box goes one column further right. The bottom margin at row
        // 0, column 2 has its label in column 2 and its box in column 3.
        int row, column;
    };
    const Side sides[] = {
        {u"上"_s, u"txtTopMargin"_s, u"btnTopMargin"_s, &m_txtTopMargin, &m_btnTopMargin, 0, 0},
        {u"下"_s, u"txtBottomMargin"_s, u"btnBottomMargin"_s, &m_txtBottomMargin, &m_btnBottomMargin, 0, 2},
        {u"左"_s, u"txtLeftMargin"_s, u"btnLeftMargin"_s, &m_txtLeftMargin, &m_btnLeftMargin, 1, 0},
        {u"右"_s, u"txtRightMargin"_s, u"btnRightMargin"_s, &m_txtRightMargin, &m_btnRightMargin, 1, 2},
    };
    // The 10 mm is a placeholder that LoadSettings overwrites with the stored margin.
    for (const Side& s : sides) {
        *s.edit = numberBox(group, s.box, u"10"_s, true);
        *s.upDown = upDown(*s.edit, s.arrows, 0, 100);
        grid->addWidget(new QLabel(s.caption, group), s.row, s.column);
        grid->addWidget(boxWithArrows(*s.edit, *s.upDown), s.row, s.column + 1);
    }
    return group;
}

QWidget* TfrmPrint::createFontGroup()
{
    auto* group = new QGroupBox(u" フォント "_s, this);
    group->setObjectName(u"grpFont"_s);
    auto* row = new QHBoxLayout(group);
    m_lstFontName = new QListWidget(group);
    m_lstFontName->setObjectName(u"lstFontName"_s);
    m_lstFontName->setSortingEnabled(true);
    auto* size1 = new QLabel(u"サイズ"_s, group);
    size1->setObjectName(u"lblFontSize1"_s);
    m_txtFontSize = numberBox(group, u"txtFontSize"_s, QString());
    m_txtFontSize->setMaxLength(3);
    auto* size2 = new QLabel(u"pt."_s, group);
    size2->setObjectName(u"lblFontSize2"_s);
    auto* size = new QHBoxLayout;
    size->addWidget(size1);
    size->addWidget(m_txtFontSize);
    size->addWidget(size2);
    auto* right = new QVBoxLayout;
    right->addLayout(size);
    right->addStretch();
    row->addWidget(m_lstFontName, 1);
    row->addLayout(right);
    return group;
}

QWidget* TfrmPrint::createButtons()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    const auto button = [panel, column](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(name);
        // Auto-default would make the focused button the default one; with it off, OK keeps that
        // role.
        b->setAutoDefault(false);
        column->addWidget(b);
        return b;
    };
    m_btnOk = button(u"印刷"_s, u"btnOk"_s);
    m_btnOk->setDefault(true);
    m_btnPreview = button(u"プレビュー"_s, u"btnPreview"_s);
    m_btnCancel = button(u"キャンセル"_s, u"btnCancel"_s);
    m_btnHelp = button(u"ヘルプ"_s, u"btnHelp"_s);
    column->addStretch();
    return panel;
}

void TfrmPrint::connectSignals()
{
    connect(m_btnOk, &QPushButton::clicked, this, &TfrmPrint::btnOkClick);
    connect(m_btnPreview, &QPushButton::clicked, this, &TfrmPrint::btnPreviewClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { ShowWidgetHelp(this); });
    connect(m_btnProperty, &QPushButton::clicked, this, &TfrmPrint::btnPropertyClick);
    // activated fires only when the user picks an entry, so the setCurrentIndex inside
    // SelectPrinter does not call it again.
    connect(m_cmbPrinterName, &QComboBox::activated, this, [this] { SelectPrinter(); });
    connect(m_grpOrientation, &QButtonGroup::idClicked, this, [this] { grpOrientationClick(); });
    connect(m_rdoRangeAll, &QRadioButton::clicked, this, &TfrmPrint::rdoRangeClick);
    connect(m_rdoRangeSelect, &QRadioButton::clicked, this, &TfrmPrint::rdoRangeClick);
    for (TqvNumEdit* box : {m_txtCopies, m_txtTopMargin, m_txtBottomMargin, m_txtLeftMargin, m_txtRightMargin,
                            m_txtRangeFrom, m_txtRangeTo})
        connect(box, &QLineEdit::textChanged, this, &TfrmPrint::numberChange);
}

// ---- settings

void TfrmPrint::SelectPrinter()
{
    PrinterInfo.setPrinterIndex(m_cmbPrinterName->currentIndex());
    PrinterInfo.Refresh();
    // The index is read back so that the list shows the printer PrinterInfo really holds, even if
    // it did not take the one asked for.
    m_cmbPrinterName->setCurrentIndex(PrinterInfo.PrinterIndex());
    m_btnCopies->setRange(1, PrinterInfo.MaxCopies());
}

void TfrmPrint::LoadSettings()
{
    if (QAbstractButton* item = m_grpOrientation->button(PrintOption.Orientation == poLandscape ? 1 : 0))
        item->setChecked(true);
    m_btnTopMargin->setPosition(PrintOption.MMTopMargin);
    m_btnBottomMargin->setPosition(PrintOption.MMBottomMargin);
    m_btnLeftMargin->setPosition(PrintOption.MMLeftMargin);
    m_btnRightMargin->setPosition(PrintOption.MMRightMargin);
    // A font this machine lacks shows as the installed one that prints in its place.
    const QList<QListWidgetItem*> found =
        m_lstFontName->findItems(ResolveFontFamily(PrintOption.FontName), Qt::MatchExactly);
    m_lstFontName->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (!found.isEmpty())
        m_lstFontName->scrollToItem(found.first(), QAbstractItemView::PositionAtCenter);
    m_txtFontSize->setValueInt(PrintOption.FontSize);
}

void TfrmPrint::ApplyPrinterSettings()
{
    SelectPrinter();
    PrinterInfo.setOrientation(m_grpOrientation->checkedId() == 1 ? 1 : 0);
    // Ends the settings block on every way out. It stands before BeginSetting, so EndSetting runs
    // even if BeginSetting throws.
    struct EndSetting {
        ~EndSetting() { PrinterInfo.EndSetting(); }
    } end;
    TqvDeviceMode* mode = PrinterInfo.BeginSetting();
    const bool collate = m_chkCollate->isChecked();
    if (PrinterInfo.SupportCollate())
        mode->Collate = collate;
    // With 3 collated copies on a printer that makes copies but cannot collate, the device is told
    // 1, or it would repeat the pages uncollated; PrintPages still puts the full 3 into the job.
    // Uncollated, or on a collating printer, the device gets 3.
    if (PrinterInfo.SupportCopies())
        mode->Copies = collate && !PrinterInfo.SupportCollate() ? 1 : m_btnCopies->Position();
}

void TfrmPrint::SaveSettings()
{
    PrintOption.Orientation = m_grpOrientation->checkedId() == 1 ? poLandscape : poPortrait;
    PrintOption.MMTopMargin = m_btnTopMargin->Position();
    PrintOption.MMBottomMargin = m_btnBottomMargin->Position();
    PrintOption.MMLeftMargin = m_btnLeftMargin->Position();
    PrintOption.MMRightMargin = m_btnRightMargin->Position();
    // Without a chosen entry the font stays as it was rather than becoming an empty name.
    if (const QListWidgetItem* item = m_lstFontName->currentItem())
        PrintOption.FontName = PickedFontName(PrintOption.FontName, item->text());
    PrintOption.FontSize = m_txtFontSize->ValueInt();
}

// Reads the text itself rather than the arrows' position, so that the check in btnOkClick sees the
// number as typed. Text that is empty, not a number or too big for an int counts as 1.
int TfrmPrint::copiesWanted() const
{
    bool ok = false;
    const int copies = m_txtCopies->text().trimmed().toInt(&ok);
    return ok ? copies : 1;
}

void TfrmPrint::PrintPages()
{
    TPrintJob job;
    job.title = FTitle;
    job.copies = m_btnCopies->Position();
    job.collate = m_chkCollate->isChecked();
    job.rangeAll = m_rdoRangeAll->isChecked();
    // The bounds count only under the page choice; otherwise both are 0, whatever is still in the
    // disabled boxes.
    job.rangeFrom = m_rdoRangeSelect->isChecked() ? m_txtRangeFrom->ValueInt() : 0;
    job.rangeTo = m_rdoRangeSelect->isChecked() ? m_txtRangeTo->ValueInt() : 0;
    job.mmLeftMargin = PrintOption.MMLeftMargin;
    job.mmTopMargin = PrintOption.MMTopMargin;
    PrintRecordedPages(PrinterInfo, PrintRecorder(), job);
}

// ---- controls

void TfrmPrint::btnOkClick()
{
    if (copiesWanted() > PrinterInfo.MaxCopies()) {
        m_txtCopies->setFocus();
        MsgBox(u"印刷部数の値を小さくして下さい。"_s, MB_ICONWARNING);
        return;
    }
    if (PrinterInfo.IsPdf()) {
        const QString file = askPdfFile(this);
        if (file.isEmpty())
            return;
        PrinterInfo.printer().setOutputFileName(file);
    }
    // The state is set only once the checks have passed; the early returns above leave it 0 and
    // the dialog open.
    PrintState = 1;
    accept();
}

void TfrmPrint::btnPreviewClick()
{
    PrintState = 2;
    accept();
}

void TfrmPrint::btnPropertyClick()
{
    // The setup dialog works on the shared QPrinter, so the printer and orientation picked here
    // are handed over first.
    SelectPrinter();
    PrinterInfo.setOrientation(m_grpOrientation->checkedId() == 1 ? 1 : 0);
    QPageSetupDialog setup(&PrinterInfo.printer(), this);
    if (setup.exec() != QDialog::Accepted)
        return;
    m_cmbPrinterName->setCurrentIndex(PrinterInfo.PrinterIndex());
    SelectPrinter();
    // The setup dialog may have turned the page; the orientation applied at printing is ours.
    if (QAbstractButton* item = m_grpOrientation->button(PrinterInfo.Orientation()))
        item->setChecked(true);
}

void TfrmPrint::grpOrientationClick()
{
    // Applied at once to the shared PrinterInfo, not only on OK; ApplyPrinterSettings sets it
    // again before printing.
    PrinterInfo.setOrientation(m_grpOrientation->checkedId() == 1 ? 1 : 0);
    PrinterInfo.Refresh();
}

void TfrmPrint::rdoRangeClick()
{
    // Both radio buttons end here, so the choice is read from the button instead of being assumed
    // from the sender.
    const bool select = m_rdoRangeSelect->isChecked();
    m_txtRangeFrom->setEnabled(select);
    m_txtRangeTo->setEnabled(select);
    m_lblRange->setEnabled(select);
}

void TfrmPrint::numberChange()
{
    // Seven boxes report here, though only the copies decide. Disabling keeps the tick: ticked at
    // 3 copies, it is still set after going down to 1 and back to 3.
    m_chkCollate->setEnabled(m_btnCopies->Position() > 1);
}
