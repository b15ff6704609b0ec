/*
 * Asks for the target and form of an Excel export and keeps the answers in the global Option. The
 * constructor builds the controls, connects them and fills them from Option; the save file name is
 * not stored there, so it comes from SetSaveFile or the user. OK runs the checks and writes to
 * Option after the last one passes, so a cancelled or refused dialog leaves the stored settings
 * alone. Rows count from 1 in the dialog but from 0 in Option, while columns count from 0 in both.
 */
#include "controls/fxlssql.h"

#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/workbook/xlsxcell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr int kXlsSqlHelpContext = 21400;
// Excel's own limit for the length of a sheet name.
constexpr int kSheetNameLength = 31;
// Start columns offered: A to IV, the columns every spreadsheet program has.
constexpr int kStartColumns = 256;
// The last row of an .xls sheet, in step with the 256 columns above. The refusal text in
// btnOkClick spells this number out, so the two must change together.
constexpr int kMaxStartRow = 65536;
constexpr int kColumnListRows = 20;

// What a sheet name may not hold; "/" as well, which the file format refuses too.
const QString kSheetNameForbidden = u":\\?*[]/"_s;

// Gives the file dialog its starting path. One trailing slash is dropped from the edit as well as
// from the result, "/work/" becoming "/work", and the edit stays that way even if the file dialog
// is cancelled.
QString browseStart(TqvStrEdit* edit)
{
    QString text = edit->text();
    if (text.endsWith(u'/')) {
        text.chop(1);
        edit->setText(text);
    }
    return text;
}

} // namespace

QStringList ExcelFileFilters()
{
    // The stored filter pairs a caption with a pattern ("caption|pattern|..."); the captions
    // carry their patterns already, as the dialog wants them. Workbooks are written as .xlsx.
    QStringList filters;
    const QStringList parts = ExcelFilter.split(u'|');
    // The step of two visits captions and skips patterns. "A (*.xlsx)|*.xlsx|B (*.xls)|*.xls"
    // splits into four parts: index 0 is kept, index 2 is dropped because its caption lacks
    // ".xlsx".
    for (qsizetype i = 0; i < parts.size(); i += 2)
        if (parts[i].contains(u".xlsx"_s, Qt::CaseInsensitive))
            filters << parts[i];
    // An empty stored filter, or one without an .xlsx caption, still yields a workbook filter in
    // first place.
    if (filters.isEmpty())
        filters << u"Excelファイル(*.xlsx)"_s;
    filters << u"すべてのファイル(*.*)"_s;
    return filters;
}

TfrmXlsSQL::TfrmXlsSQL(QWidget* owner, TDataHostKind hostKind)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmXlsSQL"_s);
    setWindowTitle(u"EXCEL出力(SQL結果)"_s);
    SetHelpContext(this, kXlsSqlHelpContext);
    // This must come first: the two calls after it dereference the controls and button groups it
    // creates.
    createLayout();
    connectSignals();
    fromOptions(hostKind);
}

// Each button's id is its position in items, so checkedId() can be stored as the option value and
// button(id) finds it again. The group is handed back through the reference and belongs to the
// box, which deletes it.
QGroupBox* TfrmXlsSQL::radioGroup(const QString& name, const QString& caption, const QStringList& items,
                                  QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* radio = new TqvRadioButton(box);
        radio->setText(items[i]);
        radio->setObjectName(name + QString::number(i));
        group->addButton(radio, int(i));
        row->addWidget(radio);
    }
    return box;
}

void TfrmXlsSQL::createLayout()
{
    auto* grid = new QGridLayout;
    // Builds one label and edit row, storing the new widgets through the references into the
    // members. A null browse means the row gets no "..." button, as for the sheet name.
    const auto fileRow = [&](int row, const QString& name, const QString& caption, TqvStrEdit*& edit,
                             QToolButton** browse) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(u"lbl"_s + name);
        edit = new TqvStrEdit(this);
        edit->setObjectName(u"txt"_s + name);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (browse) {
            *browse = new QToolButton(this);
            (*browse)->setObjectName(u"btn"_s + name);
            (*browse)->setText(u"..."_s);
            grid->addWidget(*browse, row, 2);
        }
    };
    fileRow(0, u"SaveFile"_s, u"保存ファイル名"_s, txtSaveFile, &btnSaveFile);
    fileRow(1, u"Sheet"_s, u"シート名"_s, txtSheet, nullptr);
    fileRow(2, u"FormFile"_s, u"フォームファイル"_s, txtFormFile, &btnFormFile);
    txtSheet->setMaxLength(kSheetNameLength);
    txtSaveFile->setMinimumWidth(320);

    grpHomePosition = new QGroupBox(u"開始位置"_s, this);
    grpHomePosition->setObjectName(u"grpHomePosition"_s);
    auto* home = new QHBoxLayout(grpHomePosition);
    cmbColumn = new TqvComboBox(grpHomePosition);
    cmbColumn->setObjectName(u"cmbColumn"_s);
    cmbColumn->setDropDownList(true);
    cmbColumn->setMaxVisibleItems(kColumnListRows);
    // columnName counts from 1 and the list from 0, so index 0 is A and index 255 is IV;
    // StartColumn and Option.ExcelLeft use that index directly.
    for (int c = 1; c <= kStartColumns; ++c)
        cmbColumn->addItem(columnName(c));
    txtRow = new TqvNumEdit(grpHomePosition);
    txtRow->setObjectName(u"txtRow"_s);
    auto* lblColumn = new QLabel(u"桁"_s, grpHomePosition);
    lblColumn->setObjectName(u"lblColumn"_s);
    lblColumn->setBuddy(cmbColumn);
    auto* lblRow = new QLabel(u"行"_s, grpHomePosition);
    lblRow->setObjectName(u"lblRow"_s);
    lblRow->setBuddy(txtRow);
    home->addWidget(lblColumn);
    home->addWidget(cmbColumn);
    home->addWidget(lblRow);
    home->addWidget(txtRow);
    home->addStretch();

    rdoExcel = radioGroup(u"rdoExcel"_s, u"出力方向"_s, {u"縦方向"_s, u"横方向"_s}, m_mode);
    rdoExcelTitle = radioGroup(u"rdoExcelTitle"_s, u" 列タイトル出力 "_s,
                               {u"項目名を使用"_s, u"コメントを使用"_s, u"出力しない"_s}, m_title);
    chkRefresh = new QCheckBox(u"最新のデータを読み直してから出力する"_s, this);
    chkRefresh->setObjectName(u"chkRefresh"_s);

    btnOk = new QPushButton(u"開始"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(grpHomePosition);
    layout->addWidget(rdoExcel);
    layout->addWidget(rdoExcelTitle);
    layout->addWidget(chkRefresh);
    layout->addLayout(buttons);
    // The size hint is right only once the whole layout is filled, so the size is fixed after the
    // last row is added.
    setFixedSize(sizeHint());

    // The tab order follows the layout from top to bottom. The radio buttons are fetched by id,
    // which needs both radioGroup calls to have run.
    QWidget* order[] = {txtSaveFile, btnSaveFile, txtSheet, txtFormFile, btnFormFile, cmbColumn, txtRow,
                        m_mode->button(0), m_mode->button(1), m_title->button(0), m_title->button(1),
                        m_title->button(2), chkRefresh, btnOk, btnCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmXlsSQL::connectSignals()
{
    connect(btnSaveFile, &QToolButton::clicked, this, &TfrmXlsSQL::btnSaveFileClick);
    connect(btnFormFile, &QToolButton::clicked, this, &TfrmXlsSQL::btnFormFileClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmXlsSQL::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmXlsSQL::btnCancelClick);
}

void TfrmXlsSQL::fromOptions(TDataHostKind hostKind)
{
    txtSheet->setText(Option.ExcelSheet);
    txtFormFile->setText(Option.ExcelForm);
    // An id without a button makes button() return null, which would be dereferenced here.
    // Clamping turns a stored 7 into 1 and a stored -1 into 0.
    m_mode->button(std::clamp(Option.ExcelMode, 0, 1))->setChecked(true);
    int title = std::clamp(int(Option.ExcelTitle), 0, 2);
    // A stored comment choice falls back to column names here, so that a disabled button is never
    // the checked one. Starting the export from the SQL window then stores that fallback.
    if (hostKind == TDataHostKind::SQLWindow) {
        m_title->button(tmComment)->setEnabled(false);
        if (title == tmComment)
            title = tmColumnName;
    }
    m_title->button(title)->setChecked(true);
    chkRefresh->setChecked(Option.ExcelRefresh);
    // The stored row counts from 0: 0 is shown as 1, and btnOkClick subtracts the 1 again.
    txtRow->setValueInt(Option.ExcelTop + 1);
    cmbColumn->setCurrentIndex(std::clamp(Option.ExcelLeft, 0, kStartColumns - 1));
}

void TfrmXlsSQL::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // move() takes the top-left corner, so half the dialog is subtracted from the centre of the
    // free area. In a 1920 x 1040 area a 400 x 300 dialog goes to 959-199, 519-149, that is 760,
    // 370.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TfrmXlsSQL::SaveFile() const
{
    return txtSaveFile->text();
}

void TfrmXlsSQL::SetSaveFile(const QString& file)
{
    txtSaveFile->setText(file);
}

QString TfrmXlsSQL::SheetName() const
{
    return txtSheet->text();
}

QString TfrmXlsSQL::FormFile() const
{
    return txtFormFile->text();
}

int TfrmXlsSQL::StartColumn() const
{
    return cmbColumn->currentIndex();
}

int TfrmXlsSQL::StartRow() const
{
    return txtRow->ValueInt();
}

// Only the box's availability changes. Its check mark stays, and btnOkClick stores it even while
// the box is disabled.
void TfrmXlsSQL::SetRefreshEnabled(bool on)
{
    chkRefresh->setEnabled(on);
}

void TfrmXlsSQL::btnSaveFileClick()
{
    const QString start = browseStart(txtSaveFile);
    const QString file = QFileDialog::getSaveFileName(this, QString(), start, ExcelFileFilters().join(u";;"_s));
    // A cancelled file dialog returns an empty name, and the edit then keeps its text.
    if (!file.isEmpty())
        txtSaveFile->setText(file);
}

void TfrmXlsSQL::btnFormFileClick()
{
    const QString start = browseStart(txtFormFile);
    const QString file = QFileDialog::getOpenFileName(this, QString(), start, ExcelFileFilters().join(u";;"_s));
    if (!file.isEmpty())
        txtFormFile->setText(file);
}

void TfrmXlsSQL::refuse(const QString& message, QWidget* focus)
{
    // The message is modal, so the focus is set once it has been closed.
    MsgBox(message, MB_ICONWARNING);
    focus->setFocus();
}

void TfrmXlsSQL::btnOkClick()
{
    const int row = StartRow();
    if (row < 1 || row > kMaxStartRow)
        return refuse(u"行は 1 ～ 65536 の範囲で指定して下さい。"_s, txtRow);
    const QString sheet = SheetName();
    // An empty sheet name passes, as it holds no forbidden character.
    if (std::any_of(sheet.cbegin(), sheet.cend(), [](QChar c) { return kSheetNameForbidden.contains(c); }))
        return refuse(u"次の使用できない文字が含まれています。\r\n"
                      u"コロン(:)、円記号(\\)、疑問符(?)、アスタリスク(*)、左角かっこ([)、右角かっこ(]"
                      u"、スラッシュ(/)"_s,
                      txtSheet);
    const QString form = FormFile();
    // The template is optional, so an empty name passes; a folder is refused like a missing file.
    if (!form.isEmpty() && !QFileInfo(form).isFile())
        return refuse(form + u" が存在しません。"_s, txtFormFile);
    const QString file = SaveFile();
    // "No" is the default button, so pressing Enter by reflex does not overwrite. Any answer but
    // yes returns to the open dialog with nothing stored.
    if (QFileInfo::exists(file)
        && MsgBox(file + u" はすでに存在します。\r\n上書きしますか？"_s, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDYES)
        return;
    // No check follows, so the settings are stored together or not at all.
    Option.ExcelSheet = sheet;
    Option.ExcelForm = form;
    Option.ExcelMode = m_mode->checkedId();
    Option.ExcelTitle = TTitleMode(m_title->checkedId());
    Option.ExcelRefresh = chkRefresh->isChecked();
    Option.ExcelTop = row - 1;
    Option.ExcelLeft = StartColumn();
    accept();
}

void TfrmXlsSQL::btnCancelClick()
{
    reject();
}
