// The generator's options page: the mode with its counts, parent table and condition, the
// column list and the setting panel of the selected column. The rules (offers, enabling,
// summaries, resets) are fdatagen_editor_model's; this file moves values between the
// controls and the column model.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvupdown.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_editor_model.h"
#include "objects/common/qvdropdown.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo_assist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The list's sub-items: type, 必須, 設定値, パラメータ.
constexpr int kRequiredItem = 1;
constexpr int kCaptionItem = 2;
constexpr int kSummaryItem = 3;

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Refills a drop-down from a catalog read. A read that fails is told with the server's text
// and the list keeps what it offered: an empty list would only look like a schema without
// tables. The box can still be typed in either way.
void refillFromCatalog(TqvComboBox* box, const QString& whatFailed, const std::function<QStringList()>& read)
{
    QStringList names;
    // The read finishes before the box is touched, which is what keeps the old list on failure.
    // Only DbError is caught here; any other exception passes to the caller.
    try {
        names = read();
    } catch (const DbError& e) {
        MsgBox(ReadFailureMessage(e, whatFailed), MB_ICONERROR);
        return;
    }
    refillDropDown(box, names);
}

TqvNumEdit* numberBox(QWidget* parent, bool minus, int maxLength)
{
    auto* box = new TqvNumEdit(parent);
    box->setAllowMinus(minus);
    box->setMaxLength(maxLength);
    return box;
}

} // namespace

// ---- layout -------------------------------------------------------------------------------

void TfrmDataGenerate::createOptionPage()
{
    // The signals are connected last: they use controls from both builders, and the starting
    // values set while building, such as the "0" in txtNull, then reach no handler that would
    // store a setting.
    auto* page = new QVBoxLayout(tabOption);
    page->addWidget(createModeGroup());
    lstColumn = new TqvListView(tabOption);
    lstColumn->setObjectName(u"lstColumn"_s);
    lstColumn->setColumns({{u"項目名"_s, 160},
                           {u"データ型"_s, 120},
                           {u"必須"_s, 40, Qt::AlignCenter},
                           {u"設定値"_s, 140},
                           {u"パラメータ"_s, 200}});
    // the table's column order until the user sorts by a header
    lstColumn->setSortID(0);
    lstColumn->setRootIsDecorated(false);
    lstColumn->setReadOnly(true);
    lstColumn->setSelectionMode(QAbstractItemView::SingleSelection);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    QList<QIcon> images;
    const TqvImageList& imgMain = FOwner.mainForm().imgMain();
    // The main window's icons are copied in their order, so an image index means the same picture
    // in both lists.
    for (int i = 0; i < imgMain.count(); ++i)
        images.append(imgMain.icon(i));
    lstColumn->setImageList(images);
    auto* split = new QHBoxLayout;
    split->addWidget(lstColumn, 3);
    split->addWidget(createSettingPanel(), 2);
    page->addLayout(split, 1);
    connectOptionSignals();
}

QWidget* TfrmDataGenerate::createModeGroup()
{
    auto* group = new QGroupBox(u" データ生成方法 "_s, tabOption);
    auto* grid = new QGridLayout(group);
    // The three radio buttons share one parent widget, so Qt lets only one of them be checked.
    // setChecked does not emit clicked, so code that picks a mode has to call rdoNormalClick
    // itself for the other controls to follow.
    rdoNormal = new QRadioButton(u"通常のデータ生成"_s, group);
    rdoNormal->setChecked(true);
    lblCount = label(u"作成件数"_s, group);
    // Nine digits at most keep the count inside a 32-bit int: 999,999,999 is below 2,147,483,647.
    txtCount = numberBox(group, false, 9);
    grid->addWidget(rdoNormal, 0, 0, 1, 3);
    grid->addWidget(lblCount, 0, 3);
    grid->addWidget(txtCount, 0, 4);

    rdoMaster = new QRadioButton(
        u"親テーブルのデータに従属するデータを作成(親テーブルを変更すると親テーブルが選択された設定値がリセット)"_s, group);
    grid->addWidget(rdoMaster, 1, 0, 1, 6);
    // The callback reaches the box through the member, which is assigned only after the
    // constructor returns, so it must not run during construction. The same holds for the other
    // drop-downs built this way.
    cmbMasterDatabase = new DropDownComboBox(group, [this] {
        QStringList names;
        FOwner.GetDatabase(names);
        refillDropDown(cmbMasterDatabase, names);
    });
    cmbMasterSchema = new DropDownComboBox(group, [this] {
        QStringList names;
        FOwner.GetUser(names, cmbDatabase->currentText(), false);
        refillDropDown(cmbMasterSchema, names);
    });
    cmbMasterTable = new DropDownComboBox(group, [this] {
        // A parent is offered from the tables only, while the link table box further down lists
        // views as well.
        refillFromCatalog(cmbMasterTable, u"親テーブルの一覧を読み込めませんでした。"_s, [this] {
            QStringList names;
            FOwner.GetObject(names, cmbMasterDatabase->currentText(), cmbMasterSchema->currentText(), u"TABLE"_s);
            return names;
        });
    });
    lblMasterTable = label(u"親テーブル名"_s, group);
    grid->addWidget(cmbMasterDatabase, 2, 0);
    grid->addWidget(cmbMasterSchema, 2, 1);
    grid->addWidget(lblMasterTable, 2, 2);
    grid->addWidget(cmbMasterTable, 2, 3, 1, 3);
    txtCountFrom = numberBox(group, false, 9);
    lblCountTilde = label(u"～"_s, group);
    txtCountTo = numberBox(group, false, 9);
    lblCountFromTo = label(u"親テーブル１件あたりの子テーブルの件数"_s, group);
    grid->addWidget(txtCountFrom, 3, 0);
    grid->addWidget(lblCountTilde, 3, 1);
    grid->addWidget(txtCountTo, 3, 2);
    grid->addWidget(lblCountFromTo, 3, 3, 1, 3);

    rdoUpdate = new QRadioButton(u"既存データのUPDATE(※主キーのないテーブルには行えません)"_s, group);
    grid->addWidget(rdoUpdate, 4, 0, 1, 6);
    grid->addWidget(label(u"※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、"_s, group),
                    5, 0, 1, 6);
    grid->addWidget(label(u"\u3000その他の項目の設定値は「未指定」としてください。"_s, group), 6, 0, 1, 6);
    grid->addWidget(label(u"条件指定(WHERE句以降を記述)"_s, group), 7, 0, 1, 6);
    txtWhere = new TqvMemo(group);
    txtWhere->setObjectName(u"txtWhere"_s);
    txtWhere->setFixedHeight(60);
    grid->addWidget(txtWhere, 8, 0, 1, 6);
    grid->setColumnStretch(5, 1);
    return group;
}

QWidget* TfrmDataGenerate::createSettingPanel()
{
    auto* panel = new QWidget(tabOption);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    lblSetType = label(u"設定値"_s, panel);
    cmbSetType = new QComboBox(panel);
    cmbSetType->setObjectName(u"cmbSetType"_s);
    // The set type stays disabled until lstColumnSelectItem has a column to show, so no type can
    // be picked without one.
    lblSetType->setEnabled(false);
    cmbSetType->setEnabled(false);
    lblNull = label(u"NULL比率(%)"_s, panel);
    txtNull = numberBox(panel, false, 3);
    txtNull->setText(u"0"_s);
    updNull = new TqvUpDown(txtNull, panel);
    // This is the same range that txtNullChange clamps typed text to; the two have to agree.
    updNull->setRange(0, 100);
    grid->addWidget(lblSetType, 0, 0);
    grid->addWidget(cmbSetType, 0, 1, 1, 3);
    grid->addWidget(lblNull, 1, 0);
    grid->addWidget(txtNull, 1, 1);
    grid->addWidget(updNull, 1, 2);
    pagSetType = new QStackedWidget(panel);
    createSetTypePages();
    grid->addWidget(pagSetType, 2, 0, 1, 4);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

void TfrmDataGenerate::createSetTypePages()
{
    // Adding the page to the stack fixes its index, so the order of creation counts: tabNone is 0,
    // tabNumber 1 and tabLinkColumn 8. cmbSetTypeSelect casts the DataGenPage value straight to
    // this index, and a page inserted in the middle would move the later ones.
    const auto page = [this]() {
        auto* w = new QWidget(pagSetType);
        pagSetType->addWidget(w);
        return w;
    };
    // in DataGenPage's order
    tabNone = page();
    tabNumber = page();
    tabVariable = page();
    tabMasterColumn = page();
    tabStr = page();
    tabDate = page();
    tabTemplate = page();
    tabIn = page();
    tabLinkColumn = page();

    auto* number = new QGridLayout(tabNumber);
    txtNumFrom = numberBox(tabNumber, true, 18);
    txtNumTo = numberBox(tabNumber, true, 18);
    // The number boxes serve both 連番 and 乱数値(数値); cmbSetTypeSelect rewords this label when the
    // panel state brings a text for it.
    lblMarume = label(u"増分値"_s, tabNumber);
    txtMarume = numberBox(tabNumber, true, 18);
    chkZeros = new QCheckBox(u"全桁埋める ( 前ゼロを追加 )"_s, tabNumber);
    chkPrefix = new QCheckBox(u"接頭句をつける"_s, tabNumber);
    txtPrefix = new QLineEdit(tabNumber);
    // The prefix controls start hidden; cmbSetTypeSelect shows them when the panel state for the
    // chosen type and column asks for it.
    chkPrefix->hide();
    txtPrefix->hide();
    number->addWidget(label(u"値範囲"_s, tabNumber), 0, 0);
    number->addWidget(txtNumFrom, 0, 1);
    number->addWidget(label(u"～"_s, tabNumber), 0, 2);
    number->addWidget(txtNumTo, 0, 3);
    number->addWidget(lblMarume, 1, 0);
    number->addWidget(txtMarume, 1, 1);
    number->addWidget(chkZeros, 2, 0, 1, 4);
    number->addWidget(chkPrefix, 3, 0, 1, 2);
    number->addWidget(txtPrefix, 3, 2, 1, 2);
    number->setRowStretch(4, 1);

    auto* variable = new QVBoxLayout(tabVariable);
    variable->addWidget(label(u"固定値・SELECT文・FUNCTION名を入力して下さい。"_s, tabVariable));
    variable->addWidget(label(u"※１ 文字型の固定値を指定する場合は、値をシングルクォーテーション(')で囲む必要があります"_s, tabVariable));
    variable->addWidget(label(u"※２ SELECT 文を指定する場合は、文を ( ) で囲む必要があります。"_s, tabVariable));
    txtVariable = new TqvMemo(tabVariable);
    txtVariable->setObjectName(u"txtVariable"_s);
    variable->addWidget(txtVariable, 1);

    auto* master = new QGridLayout(tabMasterColumn);
    // Filled by cmbMasterTableSelect with the parent's columns. The box is not editable, so the
    // user can only pick a name from that list.
    cmbColumn = new QComboBox(tabMasterColumn);
    master->addWidget(label(u"項目名"_s, tabMasterColumn), 0, 0);
    master->addWidget(cmbColumn, 0, 1);
    master->setRowStretch(1, 1);
    master->setColumnStretch(1, 1);

    auto* str = new QGridLayout(tabStr);
    cmbStrType = new QComboBox(tabStr);
    // The position in this list is what gets stored as StrType, so the order of the captions is
    // part of the data. The same holds for the date captions and DateType.
    cmbStrType->addItems(DataGenStrTypeCaptions());
    lblStrDigit = label(u"最大桁数"_s, tabStr);
    txtStrDigit = new QLineEdit(tabStr);
    txtStrDigit->setMaxLength(4);
    chkStrFull = new QCheckBox(u"全桁埋める"_s, tabStr);
    str->addWidget(label(u"設定内容"_s, tabStr), 0, 0);
    str->addWidget(cmbStrType, 0, 1);
    str->addWidget(lblStrDigit, 1, 0);
    str->addWidget(txtStrDigit, 1, 1);
    str->addWidget(chkStrFull, 2, 0, 1, 2);
    str->setRowStretch(3, 1);

    auto* date = new QGridLayout(tabDate);
    cmbDateType = new QComboBox(tabDate);
    cmbDateType->addItems(DataGenDateTypeCaptions());
    dtpDateFrom = new QDateEdit(tabDate);
    lblDateTilde = label(u"～"_s, tabDate);
    dtpDateTo = new QDateEdit(tabDate);
    for (QDateEdit* picker : {dtpDateFrom, dtpDateTo})
        picker->setCalendarPopup(true);
    date->addWidget(label(u"設定内容"_s, tabDate), 0, 0);
    date->addWidget(cmbDateType, 0, 1, 1, 3);
    date->addWidget(label(u"値範囲"_s, tabDate), 1, 0);
    date->addWidget(dtpDateFrom, 1, 1);
    date->addWidget(lblDateTilde, 1, 2);
    date->addWidget(dtpDateTo, 1, 3);
    date->setRowStretch(2, 1);

    auto* tpl = new QGridLayout(tabTemplate);
    cmbTemplate1 = new QComboBox(tabTemplate);
    txtTemplateSep = new QLineEdit(tabTemplate);
    cmbTemplate2 = new QComboBox(tabTemplate);
    tpl->addWidget(label(u"テンプレート1"_s, tabTemplate), 0, 0);
    tpl->addWidget(cmbTemplate1, 0, 1);
    tpl->addWidget(label(u"区切り文字"_s, tabTemplate), 1, 0);
    tpl->addWidget(txtTemplateSep, 1, 1);
    tpl->addWidget(label(u"テンプレート2"_s, tabTemplate), 2, 0);
    tpl->addWidget(cmbTemplate2, 2, 1);
    tpl->setRowStretch(3, 1);
    tpl->setColumnStretch(1, 1);

    auto* in = new QVBoxLayout(tabIn);
    in->addWidget(label(u"項目にセットする値の一覧を作成して下さい。"_s, tabIn));
    grdIn = new TqvStringGrid(tabIn);
    grdIn->setObjectName(u"grdIn"_s);
    // One column without fixed cells, starting with a single empty row. grdInSetEditText adds
    // another row as soon as the last one is typed in, so there is always room for the next value.
    grdIn->setColCount(1);
    grdIn->setFixedCols(0);
    grdIn->setFixedRows(0);
    grdIn->setRowCount(1);
    in->addWidget(grdIn, 1);

    auto* link = new QGridLayout(tabLinkColumn);
    cmbLinkDatabase = new DropDownComboBox(tabLinkColumn, [this] {
        QStringList names;
        FOwner.GetDatabase(names);
        refillDropDown(cmbLinkDatabase, names);
    });
    cmbLinkOwner = new DropDownComboBox(tabLinkColumn, [this] {
        QStringList names;
        FOwner.GetUser(names, cmbDatabase->currentText(), false);
        refillDropDown(cmbLinkOwner, names);
    });
    cmbLinkTable = new DropDownComboBox(tabLinkColumn, [this] {
        // Both reads run inside one callback, tables first and views after. If either throws
        // DbError, the box keeps its old list instead of showing half of the new one.
        refillFromCatalog(cmbLinkTable, u"リンクテーブルの一覧を読み込めませんでした。"_s, [this] {
            QStringList names;
            FOwner.GetObject(names, cmbLinkDatabase->currentText(), cmbLinkOwner->currentText(), u"TABLE"_s);
            QStringList views;
            FOwner.GetObject(views, cmbLinkDatabase->currentText(), cmbLinkOwner->currentText(), u"VIEW"_s);
            return names + views;
        });
    });
    cmbLinkColumn = new DropDownComboBox(tabLinkColumn, [this] { cmbLinkColumnDropDown(); });
    link->addWidget(label(u"リンクテーブル名"_s, tabLinkColumn), 0, 0, 1, 3);
    link->addWidget(cmbLinkDatabase, 1, 0);
    link->addWidget(cmbLinkOwner, 1, 1);
    link->addWidget(cmbLinkTable, 1, 2);
    link->addWidget(label(u"項目名"_s, tabLinkColumn), 2, 0);
    link->addWidget(cmbLinkColumn, 2, 1, 1, 2);
    link->setRowStretch(3, 1);
}

void TfrmDataGenerate::connectOptionSignals()
{
    // clicked and activated are emitted for the user's actions only. textChanged and dateChanged,
    // used for the boxes below, also fire when code sets a value, and FChanging or a signal
    // blocker has to hold those back.
    for (QRadioButton* mode : {rdoNormal, rdoMaster, rdoUpdate})
        connect(mode, &QRadioButton::clicked, this, [this] { RunCommand([this] { rdoNormalClick(); }); });
    // A change that leaves no row selected is passed over, so the panel keeps what it showed.
    connect(lstColumn, &TqvListView::OnChange, this, [this] {
        if (lstColumn->Selected() >= 0)
            RunCommand([this] { lstColumnSelectItem(lstColumn->Selected()); });
    });
    // WidgetShortcut ties the key to the list's own focus; in the text boxes Delete still deletes
    // text.
    auto* del = new QShortcut(QKeySequence::Delete, lstColumn, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { lstColumnKeyDown(Qt::Key_Delete); });
    connect(cmbSetType, &QComboBox::activated, this, [this] { cmbSetTypeSelect(); });
    const auto change = [this] { OnChange(); };
    for (TqvNumEdit* box : {txtNumFrom, txtNumTo, txtMarume})
        connect(box, &QLineEdit::textChanged, this, change);
    for (QLineEdit* box : {txtPrefix, txtTemplateSep})
        connect(box, &QLineEdit::textChanged, this, change);
    connect(txtVariable, &QsciScintilla::textChanged, this, change);
    for (QDateEdit* picker : {dtpDateFrom, dtpDateTo})
        connect(picker, &QDateEdit::dateChanged, this, change);
    for (QCheckBox* box : {chkZeros, chkPrefix, chkStrFull})
        connect(box, &QCheckBox::clicked, this, change);
    for (QComboBox* box : {cmbColumn, cmbStrType, cmbTemplate1, cmbTemplate2})
        connect(box, &QComboBox::activated, this, change);
    for (TqvComboBox* box : {cmbLinkDatabase, cmbLinkOwner, cmbLinkTable, cmbLinkColumn}) {
        connect(box, &QComboBox::activated, this, change);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            // a text typed by hand that is not in the list is not stored on leaving
            if (box->findText(box->currentText()) >= 0)
                StoreColumnSetting();
        });
    }
    connect(cmbDateType, &QComboBox::activated, this, [this] { StoreColumnSetting(); });
    connect(txtNull, &QLineEdit::textChanged, this, [this] { txtNullChange(); });
    connect(updNull->upButton(), &QToolButton::pressed, this, [this] { StoreColumnSetting(); });
    connect(updNull->downButton(), &QToolButton::pressed, this, [this] { StoreColumnSetting(); });
    // A lone "0" is wiped as soon as it appears, so a length typed into the empty box cannot begin
    // with zero, while "10" passes. clear() calls this handler once more with an empty text, which
    // does nothing. The value is stored only when the edit is finished, not at each key.
    connect(txtStrDigit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == u"0"_s)
            txtStrDigit->clear();
    });
    connect(txtStrDigit, &QLineEdit::editingFinished, this, [this] { StoreColumnSetting(); });
    connect(grdIn, &TqvStringGrid::OnSetEditText, this, [this](int, int row, const QString&) { grdInSetEditText(row); });
    for (TqvNumEdit* count : {txtCount, txtCountFrom, txtCountTo})
        connect(count, &QLineEdit::textChanged, this, [count] {
            // A negative count is turned round: -5 becomes 5. The blocker keeps setValueInt from
            // calling this handler again.
            if (count->ValueInt() < 0) {
                const QSignalBlocker quiet(count);
                count->setValueInt(-count->ValueInt());
            }
        });
    for (TqvComboBox* box : {cmbMasterDatabase, cmbMasterSchema, cmbMasterTable}) {
        // Picking an entry and then leaving the box can report the same choice twice;
        // cmbMasterTableSelect returns at once when the joined name has not changed, so the second
        // call costs no query.
        connect(box, &QComboBox::activated, this, [this] { RunCommand([this] { cmbMasterTableSelect(true); }); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this] { RunCommand([this] { cmbMasterTableSelect(true); }); });
    }
}

// ---- the mode ------------------------------------------------------------------------------

void TfrmDataGenerate::rdoNormalClick()
{
    // Each mode enables its own inputs and disables those of the other two: the count for normal,
    // the parent boxes and the per-parent range for the parent mode, the condition for UPDATE.
    const bool normal = rdoNormal->isChecked();
    const bool master = rdoMaster->isChecked();
    lblCount->setEnabled(normal);
    txtCount->setEnabled(normal);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMasterTable, cmbMasterSchema, cmbMasterTable, lblCountFromTo,
                                                      lblCountTilde, txtCountFrom, txtCountTo})
        w->setEnabled(master);
    // one database per connection on Azure: the parent lies in the target's
    cmbMasterDatabase->setEnabled(master && !FOwner.serverKind().azure);
    txtWhere->setEnabled(rdoUpdate->isChecked());
    // A 親テーブル値 setting has no source outside the parent mode, so the rows that hold one are reset
    // when that mode is off.
    if (!master)
        resetParentRows();
}

// Rows are found by the caption in the list, not by the entry's SetType; StoreColumnSetting writes
// the two together, which keeps them in step. Each reset selects its row, so the row selected
// before is chosen again at the end. With none selected before, the last row that was reset stays
// selected.
void TfrmDataGenerate::resetParentRows()
{
    const int selected = lstColumn->Selected();
    for (int i = 0; i < lstColumn->count(); ++i)
        if (lstColumn->item(i).subItems.value(kCaptionItem) == SetTypeCaption(stMaster))
            resetParentRow(i);
    if (selected >= 0 && selected != lstColumn->Selected())
        lstColumn->selectOnly(selected);
}

// The row has to be selected first, because the closing cmbSetTypeSelect stores through
// StoreColumnSetting, which writes to the selected entry. A row that is already selected brings no
// selection change, so its panel is refilled by a direct call.
void TfrmDataGenerate::resetParentRow(int row)
{
    if (lstColumn->Selected() != row)
        lstColumn->selectOnly(row);
    else
        lstColumnSelectItem(row);
    setCaption(row, QString(), QString());
    TColParams& e = m_columns[lstColumn->item(row).data.toInt()];
    // The entry is reset before the box is set, since the box follows the new SetType and the
    // store then reads the box back. A type that is not among the offered captions gives index -1,
    // and an empty caption is stored.
    DataGenResetParentRow(e, lstColumn->item(row).subItems.value(kRequiredItem) == u"Y"_s);
    {
        const QSignalBlocker quiet(cmbSetType);
        cmbSetType->setCurrentIndex(cmbSetType->findText(SetTypeCaption(e.SetType)));
    }
    cmbSetTypeSelect();
}

// ---- the column list and the panel ---------------------------------------------------------

TColParams* TfrmDataGenerate::selectedEntry()
{
    // The row's data holds the index into m_columns, so the right entry is found even after the
    // list was sorted by a header. The result is null with nothing selected or an index out of
    // range. The pointer must not be kept across a change of m_columns, which may move the
    // entries.
    const int row = lstColumn->Selected();
    if (row < 0)
        return nullptr;
    const int entry = lstColumn->item(row).data.toInt();
    return entry >= 0 && entry < m_columns.size() ? &m_columns[entry] : nullptr;
}

void TfrmDataGenerate::setCaption(int row, const QString& caption, const QString& summary)
{
    // This is a copy; the list changes only with setItem. Missing sub-items are padded first: an
    // item with just the type and 必須 grows from two to four, as kSummaryItem is 3.
    TqvListItem item = lstColumn->item(row);
    while (item.subItems.size() <= kSummaryItem)
        item.subItems << QString();
    item.subItems[kCaptionItem] = caption;
    item.subItems[kSummaryItem] = summary;
    lstColumn->setItem(row, std::move(item));
}

// Refills the offered types for the selected column and then loads its settings. The order
// matters: ShowColumnSetting looks the caption up in cmbSetType, and the list there must already
// belong to this column. The parameter only tells that there is a row; the entry itself comes from
// selectedEntry.
void TfrmDataGenerate::lstColumnSelectItem(int row)
{
    if (row < 0)
        return;
    const TColParams* e = selectedEntry();
    if (!e)
        return;
    lblSetType->setEnabled(true);
    const DataGenOffer offer = DataGenOfferedSetTypes(*e, m_keys, rdoMaster->isChecked());
    {
        const QSignalBlocker quiet(cmbSetType);
        cmbSetType->clear();
        cmbSetType->addItems(offer.captions);
        cmbSetType->setCurrentIndex(-1);
    }
    cmbSetType->setEnabled(offer.boxEnabled);
    // ShowColumnSetting ends in cmbSetTypeSelect, which sets the same three controls from the
    // panel state and so has the last word.
    const bool nullable = !e->NotNull && e->SetType != stNone && e->SetType != stIdentity;
    for (QWidget* w : std::initializer_list<QWidget*>{lblNull, txtNull, updNull})
        w->setEnabled(nullable);
    ShowColumnSetting();
}

// Works in two passes: the controls go back to a blank state, then those of the entry's set type
// are filled, so no value of the column shown before stays behind. The entry is only read, because
// StoreColumnSetting returns while FChanging is true.
void TfrmDataGenerate::ShowColumnSetting()
{
    // Without the flag, clearing a filled box would fire textChanged, and OnChange would store the
    // emptied controls over the entry that is about to be shown.
    FChanging = true;
    // The destructor drops the flag on each way out, the early return and an exception included.
    // If it stayed true, no later edit would be stored.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FChanging};
    for (TqvNumEdit* box : {txtNumFrom, txtNumTo, txtMarume})
        box->clear();
    chkZeros->setChecked(false);
    txtVariable->setText(QString());
    cmbColumn->setCurrentIndex(-1);
    cmbStrType->setCurrentIndex(0);
    chkStrFull->setChecked(false);
    chkPrefix->setChecked(false);
    txtPrefix->clear();
    txtStrDigit->clear();
    cmbDateType->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    dtpDateFrom->setDate(today);
    // addMonths stays within the following month: from 31 January it gives the last day of
    // February.
    dtpDateTo->setDate(today.addMonths(1));
    grdIn->Clear();
    grdIn->setRowCount(1);
    cmbTemplate1->setCurrentIndex(-1);
    cmbTemplate2->setCurrentIndex(-1);
    txtTemplateSep->clear();
    for (TqvComboBox* box : {cmbLinkDatabase, cmbLinkOwner, cmbLinkTable, cmbLinkColumn})
        box->setEditText(QString());

    const TColParams* e = selectedEntry();
    // With no column selected the panel is brought to "no type" and a NULL rate of 0;
    // cmbSetTypeSelect then works on a blank column.
    if (!e) {
        cmbSetType->setCurrentIndex(-1);
        updNull->setPosition(0);
        cmbSetTypeSelect();
        return;
    }
    cmbSetType->setCurrentIndex(cmbSetType->findText(SetTypeCaption(e->SetType)));
    switch (e->SetType) {
    case stSeqNum:
    case stRandNum:
        txtNumFrom->setText(DataGenBoxNumber(e->NumFrom));
        txtNumTo->setText(DataGenBoxNumber(e->NumTo));
        txtMarume->setText(DataGenBoxNumber(e->Marume));
        chkPrefix->setChecked(e->FlgPrefix);
        txtPrefix->setText(e->FlgPrefix ? e->StrPrefix : QString());
        chkZeros->setChecked(e->StrFull);
        chkZeros->setEnabled(DataGenZerosAllowed(*e));
        break;
    case stSeqDate:
    case stRandDate:
        cmbDateType->setCurrentIndex(e->DateType);
        // An entry without a date keeps the range set above. The key default, for one, sets
        // DateFrom only, so the second picker shows one month from today.
        if (e->DateFrom.isValid())
            dtpDateFrom->setDate(e->DateFrom.date());
        if (e->DateTo.isValid())
            dtpDateTo->setDate(e->DateTo.date());
        break;
    case stRandStr: {
        cmbStrType->setCurrentIndex(e->StrType);
        // TEXT and NTEXT columns cannot be filled to full length, so the box is cleared and
        // disabled whatever the entry holds.
        const bool text = e->DataType == u"TEXT"_s || e->DataType == u"NTEXT"_s;
        chkStrFull->setChecked(text ? false : e->StrFull);
        chkStrFull->setEnabled(!text);
        txtStrDigit->setText(e->StrDigit);
        break;
    }
    case stIn:
        // One row more than there are values: three values give four rows, the last one blank for
        // the next entry.
        grdIn->setRowCount(int(e->Variable.size()) + 1);
        for (int i = 0; i < e->Variable.size(); ++i)
            grdIn->setCells(0, i, e->Variable[i]);
        break;
    case stVar: txtVariable->setText(e->Variable.join(u"\r\n"_s)); break;
    case stTemplate:
        cmbTemplate1->setCurrentIndex(cmbTemplate1->findText(e->TemplateName1));
        cmbTemplate2->setCurrentIndex(cmbTemplate2->findText(e->TemplateName2));
        txtTemplateSep->setText(e->TemplateSep);
        break;
    case stLink:
        // An entry without a database or schema shows the ones chosen for the target table.
        cmbLinkDatabase->setEditText(e->LinkDatabase.isEmpty() ? cmbDatabase->currentText() : e->LinkDatabase);
        cmbLinkOwner->setEditText(e->LinkOwner.isEmpty() ? cmbSchema->currentText() : e->LinkOwner);
        cmbLinkTable->setEditText(e->LinkTable);
        cmbLinkColumn->setEditText(e->LinkColumn);
        break;
    // The parent's columns must already be in cmbColumn. A name that is not found gives index -1,
    // and the next store would write an empty LinkColumn.
    case stMaster: cmbColumn->setCurrentIndex(cmbColumn->findText(e->LinkColumn)); break;
    default: break;
    }
    // The rate is set before cmbSetTypeSelect, which may put it back to 0 for a type that takes no
    // NULL.
    updNull->setPosition(e->NullPar);
    cmbSetTypeSelect();
}

// Brings the panel in line with the caption in cmbSetType and then stores it. The caption counts
// here, not the entry's SetType, which holds the old type until the store at the end. Code that
// sets the box has to call this itself, because setCurrentIndex does not emit activated.
void TfrmDataGenerate::cmbSetTypeSelect()
{
    const QString caption = cmbSetType->currentIndex() < 0 ? QString() : cmbSetType->currentText();
    const TColParams* e = selectedEntry();
    // Stands in for the column when no row is selected, so the panel state can still be worked
    // out; the store at the end then returns without writing.
    const TColParams none;
    const TColParams& column = e ? *e : none;
    const DataGenPanelState s = DataGenPanelFor(caption, column, m_keys);
    if (s.nullCleared)
        updNull->setPosition(0);
    pagSetType->setCurrentIndex(int(s.page));
    txtNumTo->setEnabled(s.numToEnabled);
    // An empty text means the label stays as it is.
    if (!s.thirdLabel.isEmpty())
        lblMarume->setText(s.thirdLabel);
    // The box is unchecked as well as disabled when zero filling is not allowed; otherwise the
    // store below would still save the old tick.
    if (DataGenSetTypeOfCaption(caption) == stSeqNum) {
        chkZeros->setEnabled(s.zerosEnabled);
        if (!s.zerosEnabled)
            chkZeros->setChecked(false);
    }
    if (s.page == DataGenPage::Str && cmbStrType->currentIndex() < 0)
        cmbStrType->setCurrentIndex(0);
    dtpDateTo->setVisible(s.dateToVisible);
    lblDateTilde->setVisible(s.dateToVisible);
    // Only empty boxes receive the target's database and schema, so an earlier choice stays. This
    // comes before the store, which saves the names with the entry.
    if (s.page == DataGenPage::LinkColumn) {
        if (cmbLinkDatabase->currentText().isEmpty())
            cmbLinkDatabase->setEditText(cmbDatabase->currentText());
        if (cmbLinkOwner->currentText().isEmpty())
            cmbLinkOwner->setEditText(cmbSchema->currentText());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblNull, txtNull, updNull})
        w->setEnabled(s.nullEnabled);
    // Two separate conditions: filling to full length disables the digit box, and a kind of string
    // without a digit count hides it.
    const bool digit = !chkStrFull->isChecked();
    lblStrDigit->setEnabled(digit);
    txtStrDigit->setEnabled(digit);
    lblStrDigit->setVisible(DataGenDigitVisible(cmbStrType->currentIndex()));
    txtStrDigit->setVisible(DataGenDigitVisible(cmbStrType->currentIndex()));
    chkPrefix->setVisible(s.prefixVisible);
    txtPrefix->setVisible(s.prefixVisible);
    txtPrefix->setEnabled(chkPrefix->isChecked());
    // The kind goes back to the first entry before the store, so a locked column is saved with
    // DateType 0 and not with a kind left over from another type.
    if (s.dateKindLockedToFirst)
        cmbDateType->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbDateType, dtpDateFrom, dtpDateTo})
        w->setEnabled(s.dateKindEnabled);
    StoreColumnSetting();
}

// Rebuilds the selected entry from the controls: the settings are cleared, then only the fields of
// the current set type are read back. Changing 連番 to 固定値 therefore drops the number range from the
// entry, although the boxes hold it until another column is shown.
void TfrmDataGenerate::StoreColumnSetting()
{
    // ShowColumnSetting is still filling the controls, and what they hold now is a mix of blank
    // and loaded values.
    if (FChanging)
        return;
    const int row = lstColumn->Selected();
    TColParams* e = selectedEntry();
    if (row < 0 || !e)
        return;
    const QString caption = cmbSetType->currentIndex() < 0 ? QString() : cmbSetType->currentText();
    DataGenClearSettings(*e);
    e->SetType = DataGenSetTypeOfCaption(caption);
    switch (e->SetType) {
    case stSeqNum:
    case stRandNum:
        e->NumFrom = txtNumFrom->ValueFloat();
        e->NumTo = txtNumTo->ValueFloat();
        e->Marume = txtMarume->ValueFloat();
        e->StrFull = chkZeros->isChecked();
        chkZeros->setEnabled(DataGenZerosAllowed(*e));
        e->FlgPrefix = chkPrefix->isChecked();
        e->StrPrefix = txtPrefix->text();
        break;
    case stRandStr:
        e->StrType = cmbStrType->currentIndex();
        e->StrFull = chkStrFull->isChecked();
        e->StrDigit = txtStrDigit->text();
        break;
    case stSeqDate:
    case stRandDate:
        e->DateType = cmbDateType->currentIndex();
        // The pickers give a day without a time, so both ends are stored at 00:00.
        e->DateFrom = QDateTime(dtpDateFrom->date(), QTime(0, 0));
        e->DateTo = QDateTime(dtpDateTo->date(), QTime(0, 0));
        break;
    case stIn: {
        // The spare blank row is read along with the others; DataGenTrimmedValueLines decides
        // which lines are kept.
        QStringList lines;
        for (int i = 0; i < grdIn->RowCount(); ++i)
            lines << grdIn->Cells(0, i);
        e->Variable = DataGenTrimmedValueLines(lines);
        break;
    }
    // An empty memo is stored as no lines at all, without asking MemoLines.
    case stVar: e->Variable = txtVariable->text().isEmpty() ? QStringList() : MemoLines(*txtVariable); break;
    case stTemplate:
        e->TemplateName1 = cmbTemplate1->currentText();
        e->TemplateName2 = cmbTemplate2->currentText();
        e->TemplateSep = txtTemplateSep->text();
        break;
    case stMaster: e->LinkColumn = cmbColumn->currentText(); break;
    case stLink:
        e->LinkDatabase = cmbLinkDatabase->currentText();
        e->LinkOwner = cmbLinkOwner->currentText();
        e->LinkTable = cmbLinkTable->currentText();
        e->LinkColumn = cmbLinkColumn->currentText();
        break;
    default: break;
    }
    // The NULL rate belongs to no single type and is read outside the switch. The summary comes
    // last because it describes the finished entry.
    e->NullPar = updNull->Position();
    setCaption(row, caption, DataGenSummary(*e));
}

// Common handler of most setting controls: it first settles what the check boxes imply for the
// text boxes beside them, then stores. A tick in 全桁埋める empties the digit count, so the entry never
// gets both from here.
void TfrmDataGenerate::OnChange()
{
    if (chkStrFull->isChecked()) {
        const QSignalBlocker quiet(txtStrDigit);
        txtStrDigit->clear();
    }
    const bool digit = !chkStrFull->isChecked() && DataGenDigitVisible(cmbStrType->currentIndex());
    txtStrDigit->setEnabled(digit);
    lblStrDigit->setEnabled(digit);
    txtPrefix->setEnabled(chkPrefix->isChecked());
    StoreColumnSetting();
}

// Typed text is forced into the range and written back in plain form: "250" becomes 100 and "05"
// becomes 5. The blocker is needed because writing the text fires textChanged, which would call
// this again.
void TfrmDataGenerate::txtNullChange()
{
    {
        const QSignalBlocker quiet(txtNull);
        updNull->setPosition(std::clamp(txtNull->ValueInt(), 0, 100));
        txtNull->setText(QString::number(updNull->Position()));
    }
    StoreColumnSetting();
}

void TfrmDataGenerate::grdInSetEditText(int row)
{
    // Typing in the last row appends a new one: with three rows, an edit in row 2 makes four. An
    // edit in an earlier row leaves the count alone.
    if (row == grdIn->RowCount() - 1)
        grdIn->setRowCount(grdIn->RowCount() + 1);
    StoreColumnSetting();
}

void TfrmDataGenerate::lstColumnKeyDown(int key)
{
    if (key != Qt::Key_Delete || lstColumn->Selected() < 0)
        return;
    // Delete acts like choosing 未指定 in the box. Where that caption is not offered for the column,
    // findText gives -1 and the key does nothing.
    const int none = cmbSetType->findText(SetTypeCaption(stNone));
    if (none < 0)
        return;
    cmbSetType->setCurrentIndex(none);
    cmbSetTypeSelect();
}

// ---- parent and link tables ---------------------------------------------------------------

QString TfrmDataGenerate::joinedName(const QString& db, const QString& schema, const QString& table) const
{
    // The joined text serves twice: as the name given to TableHasRows and as the value kept in
    // FMasterTable and FLinkTable to tell whether the choice has changed.
    return BracketRawName(db) + u'.' + BracketRawName(schema) + u'.' + BracketRawName(table);
}

// False stands for both an empty table and a failed read, and the callers treat them alike by
// loading no columns. Only DbError is taken here.
bool TfrmDataGenerate::TableHasRows(const QString& tableName)
{
    try {
        return DataGenTableHasRows(FOwner.dmSQLServer()->Connection(), tableName);
    } catch (const DbError&) {
        // a table that cannot be read offers no columns, as one without rows
        return false;
    }
}

QStringList TfrmDataGenerate::parentColumnsOf(const QString& name)
{
    Q_UNUSED(name);
    // FSetSqlKind decides which pair of boxes names the table, so a caller has to set it before
    // this call and not after.
    DataGenNames n = names();
    return LoadDataGenColumnNames(FOwner.dmSQLServer()->Connection(), FOwner.serverKind(), n,
                                  FSetSqlKind == u"LINK"_s ? cmbLinkOwner->currentText() : cmbMasterSchema->currentText(),
                                  FSetSqlKind == u"LINK"_s ? cmbLinkTable->currentText() : cmbMasterTable->currentText());
}

// Takes over a newly named parent table: the rows that drew on the old one are reset, then the
// list of parent columns is refilled. Nothing happens while the three boxes still spell the same
// name.
void TfrmDataGenerate::cmbMasterTableSelect(bool bySender)
{
    Q_UNUSED(bySender);
    const QString name =
        joinedName(cmbMasterDatabase->currentText(), cmbMasterSchema->currentText(), cmbMasterTable->currentText());
    if (name == FMasterTable)
        return;
    // FMasterTable keeps the old name while the function runs and takes the new one on each way
    // out, an exception included. A table without rows or with a failed read is therefore not
    // looked up again until the name changes.
    const struct Taken {
        QString& field;
        QString value;
        ~Taken() { field = value; }
    } taken{FMasterTable, name};
    // The field still holds the previous name here. On the first pick it is empty and no row is
    // reset; going from one table to another resets the 親テーブル値 rows.
    if (!FMasterTable.isEmpty())
        resetParentRows();
    cmbColumn->clear();
    // no table named: nothing to look up (the server would only refuse the name)
    if (cmbMasterTable->IsNull() || !TableHasRows(name))
        return;
    // Set before parentColumnsOf, which reads the parent boxes or the link boxes by this value.
    if (rdoMaster->isChecked() && !cmbMasterDatabase->IsNull() && !cmbMasterSchema->IsNull()
        && !cmbMasterTable->IsNull())
        FSetSqlKind = u"MASTER"_s;
    cmbColumn->addItems(parentColumnsOf(name));
}

// Looks the link table's columns up only when the joined name differs from the last one, so
// opening the list again for the same table runs no query.
void TfrmDataGenerate::cmbLinkColumnDropDown()
{
    const QString name =
        joinedName(cmbLinkDatabase->currentText(), cmbLinkOwner->currentText(), cmbLinkTable->currentText());
    if (name == FLinkTable)
        return;
    // The name counts as taken however the function ends, so a table that gave no columns is not
    // asked again until one of the three boxes changes.
    const struct Taken {
        QString& field;
        QString value;
        ~Taken() { field = value; }
    } taken{FLinkTable, name};
    // clear() would also lose the text in the edit line, so it is put back at once. The blocker
    // keeps the box's own signals from reaching a handler in between.
    const QString typed = cmbLinkColumn->currentText();
    {
        const QSignalBlocker quiet(cmbLinkColumn);
        cmbLinkColumn->clear();
        cmbLinkColumn->setEditText(typed);
    }
    // Without rows, or when the read fails, the list stays empty, the typed column name stays in
    // the box and the entry is not stored.
    if (!TableHasRows(name))
        return;
    if (!cmbLinkDatabase->IsNull() && !cmbLinkOwner->IsNull() && !cmbLinkTable->IsNull())
        FSetSqlKind = u"LINK"_s;
    refillDropDown(cmbLinkColumn, parentColumnsOf(name));
    StoreColumnSetting();
}

void TfrmDataGenerate::WMCodeAssist(int x, int y)
{
    // The cast gives null when the focus is on anything but a TqvMemo; null equals neither memo,
    // so the function returns before it is dereferenced.
    auto* memo = qobject_cast<TqvMemo*>(QApplication::focusWidget());
    if (memo != txtVariable && memo != txtWhere)
        return;
    try {
        ShowConnectionCodeAssist(*memo, this, FOwner, FOwner.dmSQLServer()->DataBase(), x, y);
    } catch (const DbError& e) {
        MsgBox(ReadFailureMessage(e, u"コードアシストの候補を読み込めませんでした。"_s), MB_ICONERROR);
    }
}
