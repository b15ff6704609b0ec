// The report definition editor's frame: its controls and layout, the opening and closing
// road, the stored window size, the Ctrl+PageUp/PageDown keys and the form-file dialog.
#include "datatools/fxlssetup.h"

#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_error.h"
#include "datatools/qvxls_model.h"
#include "shell/fmain.h"
#include "shell/formbounds.h"
#include "shell/foption_model.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kXlsSetupKey = u"GUI\\XLSSETUP"_s;
constexpr int kXlsSetupIcon = 44;
constexpr int kXlsSetupButtonWidth = 78;
constexpr int kItemGridTitleRows = 1;

// One chooser shared by all windows of this class, created empty on first use. While it is empty,
// btnXLSFileClick opens the file dialog.
TfrmXLSSetup::FormFileChooser& formFileChooser()
{
    static TfrmXLSSetup::FormFileChooser chooser;
    return chooser;
}

// The registry value names of a grid's column widths: HEADER0.., BODY10.., BODY20..
QString widthPrefix(XlsGrid grid)
{
    // The caller appends the column number straight to the prefix, so "BODY12" is column 2 of body
    // 1, not a twelfth column. Changing a prefix would orphan the widths stored under it.
    switch (grid) {
    case XlsGrid::Header:
        return u"HEADER"_s;
    case XlsGrid::Body1:
        return u"BODY1"_s;
    case XlsGrid::Body2:
        break;
    }
    return u"BODY2"_s;
}

} // namespace

void TfrmXLSSetup::SetFormFileChooser(FormFileChooser chooser)
{
    formFileChooser() = std::move(chooser);
}

TfrmXLSSetup::TfrmXLSSetup(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmXLSSetup"_s);
    setWindowTitle(u"レポート定義"_s);
    setWindowIcon(ObjectImages().icon(kXlsSetupIcon));
    // Set before createLayout, because createGridGroup names each grid by this value. The order is
    // fixed too: createLayout and itemGrid address the three entries by index.
    m_grids[0].which = XlsGrid::Header;
    m_grids[1].which = XlsGrid::Body1;
    m_grids[2].which = XlsGrid::Body2;
    // Has to come before createLayout, which places the tool bar made here at the top of the
    // window.
    createActions();
    createLayout();
    connectSignals();
    resize(760, 560);
    // Every key passes here first, as the window previews the keys of its controls.
    qApp->installEventFilter(this);
    updateActions();
}

// Nothing is undone by hand: Qt drops the application-wide event filter along with this object,
// and child widgets go with their parent.
TfrmXLSSetup::~TfrmXLSSetup() = default;

void TfrmXLSSetup::createActions()
{
    tolMain = CreateToolCommands(
        this,
        {
            {&actOk, u"actOk", u"登録(&C)", 15, u"レポート定義を登録します。"},
            {&actAdd, u"actAdd", u"追加(&A)", 39, u"レポートを追加します。"},
            {&actDelete, u"actDelete", u"削除(&D)", 40, u"選択中のレポートを削除します。"},
            {&actRefresh, u"actRefresh", u"戻す(&R)", 16, u"編集前の状態に戻します。"},
            {&actExit, u"actExit", u"終了(&X)", 42, u"編集を中断し画面を閉じます。"},
        },
        kXlsSetupButtonWidth);
    tolMain->setObjectName(u"tolMain"_s);
}

QWidget* TfrmXLSSetup::createFields(QWidget* parent)
{
    auto* fields = new QWidget(parent);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(4, 4, 4, 0);
    cmbDataType = new TqvComboBox(fields);
    cmbDataType->setObjectName(u"cmbDataType"_s);
    cmbDataType->setDropDownList(true);
    cmbDataType->setMaxVisibleItems(20);
    // The combo index follows the order of kOfferedRepKinds, so index 0 is its first kind. Code
    // that turns an index back into a kind depends on that order.
    for (const TqvRepData kind : kOfferedRepKinds)
        cmbDataType->addItem(RepDataTitles(kind, 0));
    // A Qt combo box selects its first item when it is filled from empty; clearing that leaves no
    // kind chosen until one is set.
    cmbDataType->setCurrentIndex(-1);
    txtName = new TqvStrEdit(fields);
    txtName->setObjectName(u"txtName"_s);
    txtXlsFile = new TqvStrEdit(fields);
    txtXlsFile->setObjectName(u"txtXlsFile"_s);
    btnXLSFile = new QToolButton(fields);
    btnXLSFile->setObjectName(u"btnXLSFile"_s);
    btnXLSFile->setText(u"..."_s);
    txtBodyTop = new TqvNumEdit(fields);
    txtBodyTop->setObjectName(u"txtBodyTop"_s);
    txtBodyTop->setMaximumWidth(80);
    txtBodyCount = new TqvNumEdit(fields);
    txtBodyCount->setObjectName(u"txtBodyCount"_s);
    txtBodyCount->setMaximumWidth(80);

    rdoOutputType = new QGroupBox(u" 複数データ出力時 "_s, fields);
    rdoOutputType->setObjectName(u"rdoOutputType"_s);
    auto* radios = new QHBoxLayout(rdoOutputType);
    rdoFile = new QRadioButton(u"別ファイル"_s, rdoOutputType);
    rdoSheet = new QRadioButton(u"別シート"_s, rdoOutputType);
    m_outputType = new QButtonGroup(this);
    // The ids are what the group reports for the choice: 0 for separate files, 1 for separate
    // sheets.
    m_outputType->addButton(rdoFile, 0);
    m_outputType->addButton(rdoSheet, 1);
    radios->addWidget(rdoFile);
    radios->addWidget(rdoSheet);
    rdoFile->setChecked(true);

    auto* file = new QHBoxLayout;
    file->setSpacing(2);
    file->addWidget(txtXlsFile, 1);
    file->addWidget(btnXLSFile);
    grid->addWidget(new QLabel(u"定義タイプ"_s, fields), 0, 0);
    grid->addWidget(cmbDataType, 0, 1);
    grid->addWidget(new QLabel(u"Excel定義名"_s, fields), 0, 2);
    grid->addWidget(txtName, 0, 3);
    grid->addWidget(new QLabel(u"フォームファイル"_s, fields), 1, 0);
    grid->addLayout(file, 1, 1, 1, 3);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(u"明細開始位置"_s, fields));
    numbers->addWidget(txtBodyTop);
    numbers->addSpacing(12);
    numbers->addWidget(new QLabel(u"明細行数"_s, fields));
    numbers->addWidget(txtBodyCount);
    numbers->addStretch(1);
    grid->addLayout(numbers, 2, 0, 1, 3);
    grid->addWidget(rdoOutputType, 2, 3);
    // Column 3 takes all the spare width, so the name field and the form file path, which spans
    // columns 1 to 3, grow with the window while the labels keep their size.
    grid->setColumnStretch(3, 1);
    return fields;
}

// Fills the entry's group, four actions and grid, and returns the group for the caller to place.
// The entry's "which" must be set beforehand. The dialog is only the first parent: the layout that
// takes the group in moves it to the page.
QGroupBox* TfrmXLSSetup::createGridGroup(ItemGrid& g, const QString& title, const QString& prefix, int itemWidth)
{
    g.group = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(g.group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto* bar = new QToolBar(g.group);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Each row carries the address of the member that receives the action, so one loop can fill
    // all four. Object names join prefix and name, as in "actHeaderAdd" or "actBody1Down".
    const struct {
        QAction** action;
        const char16_t* name;
        const char16_t* caption;
        int image;
    } defs[] = {
        {&g.add, u"Add", u"追加", 39},
        {&g.remove, u"Delete", u"削除", 40},
        {&g.up, u"Up", u"上に移動", 35},
        {&g.down, u"Down", u"下に移動", 36},
    };
    for (const auto& d : defs) {
        auto* action = new QAction(ObjectImages().icon(d.image), QString::fromUtf16(d.caption), g.group);
        action->setObjectName(u"act"_s + prefix + QString::fromUtf16(d.name));
        bar->addAction(action);
        *d.action = action;
    }
    g.grid = new TqvStringGrid(g.group);
    g.grid->setObjectName(g.which == XlsGrid::Header ? u"grdHeaderCol"_s
                                                     : (g.which == XlsGrid::Body1 ? u"grdBodyCol1"_s : u"grdBodyCol2"_s));
    g.grid->setColCount(3);
    g.grid->setFixedCols(0);
    g.grid->setFixedRows(kItemGridTitleRows);
    // Two rows are the title row plus one row for an item, so even an empty definition has a line
    // to type in.
    g.grid->setRowCount(2);
    g.grid->setHeader({u"行"_s, u"桁"_s, u"表示項目"_s});
    g.grid->setColWidths(0, 50);
    g.grid->setColWidths(1, 50);
    g.grid->setColWidths(2, itemWidth);
    g.grid->setGridMode(geAccess);
    g.grid->SetEditStyles(2, geDropList);
    layout->addWidget(bar);
    layout->addWidget(g.grid, 1);
    return g.group;
}

void TfrmXLSSetup::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolMain);

    // One tab bar over one page: every definition is shown in the same fields.
    tabReport = new QTabBar(this);
    tabReport->setObjectName(u"tabReport"_s);
    tabReport->setExpanding(false);
    tabReport->setDrawBase(true);
    layout->addWidget(tabReport);
    auto* page = new QWidget(this);
    page->setObjectName(u"pnlReport"_s);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 0, 2, 2);
    pageLayout->addWidget(createFields(page));

    auto* sections = new QHBoxLayout;
    grpHeader = createGridGroup(m_grids[0], u" 見出部 "_s, u"Header"_s, 156);
    // The named members are second pointers to the grids held in m_grids, and can be set only
    // after createGridGroup has made the grid.
    grdHeaderCol = m_grids[0].grid;
    auto* right = new QWidget(page);
    right->setObjectName(u"pnlRight"_s);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grpBody1 = createGridGroup(m_grids[1], u" 明細部1 "_s, u"Body1"_s, 153);
    grdBodyCol1 = m_grids[1].grid;
    grpBody2 = createGridGroup(m_grids[2], u" 明細部2 "_s, u"Body2"_s, 153);
    grdBodyCol2 = m_grids[2].grid;
    // Equal stretches keep the halves on every resize: the header half the width, body 1
    // half the right side's height.
    rightLayout->addWidget(grpBody1, 1);
    rightLayout->addWidget(grpBody2, 1);
    sections->addWidget(grpHeader, 1);
    sections->addWidget(right, 1);
    pageLayout->addLayout(sections, 1);
    layout->addWidget(page, 1);
}

TqvStringGrid* TfrmXLSSetup::grid(XlsGrid which) const
{
    // Gives null when no entry carries the value asked for. itemGrid below has no such case:
    // whatever is neither Header nor Body1 gets the third entry.
    for (const ItemGrid& g : m_grids) {
        if (g.which == which)
            return g.grid;
    }
    return nullptr;
}

TfrmXLSSetup::ItemGrid& TfrmXLSSetup::itemGrid(XlsGrid which)
{
    return which == XlsGrid::Header ? m_grids[0] : (which == XlsGrid::Body1 ? m_grids[1] : m_grids[2]);
}

void TfrmXLSSetup::LoadWindowSize()
{
    // Bounds come first: if loading them reports false, the key is not opened and the columns keep
    // the widths set by createGridGroup.
    if (!LoadFormBounds(*this, kXlsSetupKey) || !Registry->OpenKeyReadOnly(RegistryPath(kXlsSetupKey)))
        return;
    for (const ItemGrid& g : m_grids) {
        for (int col = 0; col < 3; ++col) {
            const QString name = widthPrefix(g.which) + QString::number(col);
            // The current width is passed as the fallback, so a column with no stored value stays
            // as built, for instance 156 for the header's item column.
            g.grid->setColWidths(col, Registry->GetInteger(name, g.grid->ColWidths(col)));
        }
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // Reading changes nothing that would need saving.
    }
}

void TfrmXLSSetup::SaveWindowSize() const
{
    SaveFormBounds(*this, kXlsSetupKey);
    if (!Registry || !Registry->OpenKey(RegistryPath(kXlsSetupKey), true))
        return;
    // Writes the nine names LoadWindowSize reads, HEADER0 to HEADER2, BODY10 to BODY12 and BODY20
    // to BODY22. A change to the names or the number of columns has to be made in both loops.
    for (const ItemGrid& g : m_grids) {
        for (int col = 0; col < 3; ++col)
            Registry->WriteInteger(widthPrefix(g.which) + QString::number(col), g.grid->ColWidths(col));
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // Kept in memory; the program's save at exit writes it or reports the failure.
    }
}

void TfrmXLSSetup::ShowWindow(TfrmMain& main)
{
    // Declared before the guard and so destroyed after it: the menus are rebuilt while the editor
    // object still exists, even when an exception leaves this function.
    TfrmXLSSetup w(&main);
    // Added, deleted and renamed definitions reach the report menus however the editor ended.
    const auto rebuildMenus = qScopeGuard([&main] {
        // The guard runs inside a destructor, where an escaping exception would end the program,
        // so a failure is shown in a message box here.
        try {
            main.SetReportList();
        } catch (const std::exception& e) {
            ShowErrorBox(e, u"レポートのメニューを更新できませんでした。"_s);
        }
    });
    // Size and widths are restored before exec shows the window. exec returns when the editor is
    // closed, by whatever means, and the size is then stored; an exception on the way skips the
    // storing.
    w.LoadWindowSize();
    w.ListDefinitions();
    w.exec();
    w.SaveWindowSize();
}

bool TfrmXLSSetup::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events of the whole application. The widget test must precede the cast, and
    // the window test leaves out keys typed in other windows, such as the file dialog opened from
    // here.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // Tests for Ctrl among the modifiers, so Ctrl+Shift+PageUp moves too. Returning true keeps
        // the key from the focused control, which might otherwise scroll as well.
        if (page && (key->modifiers() & Qt::ControlModifier)) {
            moveToTab(key->key() == Qt::Key_PageUp ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmXLSSetup::moveToTab(int step)
{
    // The tab bar steps through its tabs as its own arrow keys do, so the switch takes the
    // same road as a click.
    tabReport->setFocus();
    // sendEvent delivers at once, so an event on the stack is enough. It passes through
    // eventFilter again, but an arrow key is not a page key and goes on to the tab bar, so there
    // is no loop.
    QKeyEvent arrow(QEvent::KeyPress, step < 0 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(tabReport, &arrow);
}

void TfrmXLSSetup::btnXLSFileClick()
{
    const QString folder = ReportDefinitionFolder();
    const QString filter = FileDialogFilter(ExcelFilter + u"|すべてのファイル(*.*)|*.*"_s);
    QString chosen;
    // An installed chooser replaces the dialog and gets the same current text, folder and filter.
    // An empty answer means no choice was made, on either road.
    if (const FormFileChooser& chooser = formFileChooser()) {
        chosen = chooser(txtXlsFile->text(), folder, filter);
    } else {
        QFileDialog dialog(this, u"フォームファイルの選択"_s, folder, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(u"xlsx"_s);
        if (!txtXlsFile->text().isEmpty())
            dialog.selectFile(txtXlsFile->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // Cancelling leaves the field as it was. A chosen file is stored with its full path,
    // independent of the folder the dialog started in.
    if (!chosen.isEmpty())
        txtXlsFile->setText(QFileInfo(chosen).absoluteFilePath());
}

void InstallReportSetup(TfrmMain& main)
{
    // The opener holds the main window by reference and must not be called after that window is
    // gone. The widget it is handed is ignored: ShowWindow makes the main window the owner.
    main.SetWindowOpener(u"actToolReportSetup"_s, [&main](QWidget*) {
        RunUserAction([&main] { TfrmXLSSetup::ShowWindow(main); }, u"レポート定義を開けませんでした。"_s);
    });
}
