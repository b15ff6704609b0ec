// The database window's construction, controls and commands.
#include "admin/fdb.h"

#include "admin/admin_model.h"
#include "admin/adminaction.h"
#include "admin/fdb_load.h"
#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_error.h"
#include "objects/common/rgrant.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object type code this window reports through SetObjType and uses for its open-failure text;
// InstallDatabaseWindow repeats the number as a literal.
constexpr int kDatabaseType = 116;

// A box of its designed width that gives way when the page is narrower.
template <class W>
W* sized(W* widget, int width)
{
    // The minimum is capped by the width so it never exceeds the maximum: 234 lets the box range
    // from 60 to 234, while 57 fixes it at 57.
    widget->setMaximumWidth(width);
    widget->setMinimumWidth(std::min(width, 60));
    // Only the horizontal policy changes; the control keeps the vertical behaviour of its own
    // class.
    widget->setSizePolicy(QSizePolicy::Preferred, widget->sizePolicy().verticalPolicy());
    return widget;
}

QToolButton* rowDeleteButton(QWidget* parent, const QString& name, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(u"列の削除"_s);
    // Starts disabled, so it does nothing until other code enables it for a row.
    button->setEnabled(false);
    return button;
}

} // namespace

// The order matters. The tool bar takes the actions, so they come before the layout;
// connectSignals dereferences the controls, so it comes after it. prepare runs last, when the
// server kind is known and each control and connection exists.
Tfrmdb::Tfrmdb(TfrmObject& owner, const QString& schema, const QString& name) : TqvForm(owner)
{
    setObjectName(u"frmdb"_s);
    m_server = owner.serverKind();
    createActions();
    createLayout();
    connectSignals();
    FormCreate();
    CreateTaskButton();
    SetObjType(kDatabaseType);
    prepare(schema, name);
}

Tfrmdb::~Tfrmdb() = default;

// Opens in three stages: look for a window with the same key, construct a new one, then load the
// definition into it. The window is shown only when all of this has succeeded, and a failure at
// any stage leaves by exception, so a returned pointer is a loaded window.
Tfrmdb* Tfrmdb::Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema, const QString& ObjectName,
                       TOpenMode OpenMode)
{
    Q_UNUSED(DataBase);
    Q_UNUSED(OpenMode);
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    // The key combines the object with its server, database and connection suffix, so a database
    // of the same name reached through another connection gets a window of its own.
    const QString key = DatabaseWindowKey(Schema, ObjectName, dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<Tfrmdb>(key, true))
        throw SilentAbort();
    // Assigned only when the constructor finishes. If it throws, the new expression releases the
    // memory itself and there is nothing to delete here.
    Tfrmdb* window = nullptr;
    // The window is built on the server's choices (owners, collations, folders).
    RunRead([&] { window = new Tfrmdb(AOwner, Schema, ObjectName); },
            u"所有者、照合順序などの選択肢を読み込めませんでした。"_s, OpenFailureText(kDatabaseType, QString(), ObjectName));
    // From here the window exists but is not yet shown, so a failed load has to delete it before
    // the exception goes on to the caller.
    try {
        window->ShowDefine(false);
    } catch (...) {
        delete window;
        throw;
    }
    // Set after the first load has succeeded and before the window is shown, so code that runs
    // during ShowChild already sees it as created.
    window->m_created = true;
    window->ShowChild();
    return window;
}

void Tfrmdb::createActions()
{
    const auto make = [this](const QString& name, const QString& caption, int image, const QString& hint) {
        return AdminAction(*this, name, caption, image, hint);
    };
    actCompile = make(u"actCompile"_s, u"作成(&C)"_s, 15, u"現在の設定値を元にオブジェクトを作成・修正します。"_s);
    actRefresh = make(u"actRefresh"_s, u"戻す(&R)"_s, 16, u"表示中の情報を変更前の状態に戻します。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);
    // MergedMenu hands this menu out for the main window's menu bar, and FormActivate asks for the
    // merge.
    mnuTool = new QMenu(u"データベース(&O)"_s, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    mnuTool->addAction(actCompile);
}

void Tfrmdb::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    for (QAction* action : {actCompile, actRefresh, actExit})
        tolCmd->addAction(action);
    // Wraps a caption and an input box in one named widget, so that the pair can be shown, hidden
    // or disabled together on the tool bar. The box is created with the form as its parent and
    // moves to the wrapper here.
    const auto panel = [this](const QString& name, const QString& caption, QWidget* box) {
        auto* p = new QWidget(tolCmd);
        p->setObjectName(name);
        auto* row = new QHBoxLayout(p);
        row->setContentsMargins(4, 0, 4, 0);
        row->addWidget(new QLabel(caption, p));
        box->setParent(p);
        row->addWidget(box);
        tolCmd->addWidget(p);
        return p;
    };
    cmbUser = new TqvComboBox(this);
    cmbUser->setObjectName(u"cmbUser"_s);
    // Editable, so an owner can be typed as well as picked; connectSignals therefore listens to
    // editTextChanged for this box.
    cmbUser->setEditable(true);
    cmbUser->setMinimumContentsLength(16);
    pnlUser = panel(u"pnlUser"_s, u"所有者"_s, cmbUser);
    txtName = new TqvStrEdit(this);
    txtName->setObjectName(u"txtName"_s);
    txtName->setMinimumWidth(200);
    pnlName = panel(u"pnlName"_s, u"名前"_s, txtName);
    layout->addWidget(tolCmd);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(u"pagObject"_s);
    tabDefine = createGeneralPage();
    pagObject->addTab(tabDefine, u"全般"_s);
    tabFileGrp = createFileGroupPage();
    pagObject->addTab(tabFileGrp, u"ファイルグループ"_s);
    taboption = createOptionsPage();
    pagObject->addTab(taboption, u"オプション"_s);
    tabSource = new QWidget(pagObject);
    tabSource->setObjectName(u"tabSource"_s);
    auto* source = new QVBoxLayout(tabSource);
    source->setContentsMargins(0, 0, 0, 0);
    fraMemo = new TfraMemo(tabSource);
    fraMemo->setObjectName(u"fraMemo"_s);
    source->addWidget(fraMemo);
    pagObject->addTab(tabSource, u"ソース"_s);
    tabGrant = new QWidget(pagObject);
    tabGrant->setObjectName(u"tabGrant"_s);
    auto* grant = new QVBoxLayout(tabGrant);
    grant->setContentsMargins(0, 0, 0, 0);
    fraGrant = new TfraGrant(*this, tabGrant);
    fraGrant->setObjectName(u"fraGrant"_s);
    grant->addWidget(fraGrant);
    pagObject->addTab(tabGrant, u"権限"_s);
    layout->addWidget(pagObject, 1);
}

QWidget* Tfrmdb::createGeneralPage()
{
    auto* page = new QWidget(pagObject);
    page->setObjectName(u"tabDefine"_s);
    auto* outer = new QVBoxLayout(page);
    // This panel and the Azure one are both built, whatever the server. They have the same stretch
    // on the page, so hiding one gives its space to the other.
    pnlAll = new QWidget(page);
    pnlAll->setObjectName(u"pnlAll"_s);
    auto* all = new QVBoxLayout(pnlAll);
    all->setContentsMargins(0, 0, 0, 0);
    auto* collation = new QHBoxLayout;
    collation->addWidget(new QLabel(u"照合順序："_s, pnlAll));
    cmbSyogo = sized(new TqvComboBox(pnlAll), 234);
    cmbSyogo->setObjectName(u"cmbSyogo"_s);
    collation->addWidget(cmbSyogo, 1);
    collation->addStretch();
    all->addLayout(collation);
    chkFullTextIndex = new TqvCheckBox(pnlAll);
    chkFullTextIndex->setObjectName(u"chkFullTextIndex"_s);
    chkFullTextIndex->setText(u"フルテキストインデックスを使用する"_s);
    all->addWidget(chkFullTextIndex);

    grpFile = new QGroupBox(u"ファイル"_s, pnlAll);
    grpFile->setObjectName(u"grpFile"_s);
    auto* files = new QVBoxLayout(grpFile);
    btnColDelete = rowDeleteButton(grpFile, u"btnColDelete"_s, mainForm().imgButton().icon(40));
    files->addWidget(btnColDelete, 0, Qt::AlignLeft);
    grdFile = new TqvStringGrid(grpFile);
    grdFile->setObjectName(u"grdFile"_s);
    // The header and the width table below have nine entries each. The loop indexes the table up
    // to this constant, so a new column needs an entry in both.
    grdFile->setColCount(kFileColumnCount);
    grdFile->setFixedCols(0);
    // Row 0 is the header, so file rows start at 1.
    grdFile->setFixedRows(1);
    grdFile->setHeader({u"論理名"_s, u"ファイルの種類"_s, u"ファイルグループ"_s, u"初期サイズ(MB)"_s, u"パス"_s,
                        u"ファイル名"_s, QString(), QString(), QString()});
    // The growth columns hold pages and kinds for the auto-growth panel, which alone shows
    // and writes them; hidden, the Tab key passes them by.
    const int widths[] = {150, 150, 150, 100, 250, 100, 0, 0, 0};
    // A width of 0 marks a column to hide, which here applies to columns 6, 7 and 8. They still
    // hold cell text that code can read and write.
    for (int col = 0; col < kFileColumnCount; ++col) {
        if (widths[col] > 0)
            grdFile->setColWidths(col, widths[col]);
        else
            grdFile->setColumnHidden(col, true);
    }
    grdFile->SetEditStyles(kFileType, gePickList);
    grdFile->SetEditStyles(kFileGroup, gePickList);
    grdFile->SetEditStyles(kFilePath, geEllipsis);
    grdFile->setOptions(goEditing | goTabs);
    grdFile->setGridMode(geAccess);
    files->addWidget(grdFile, 1);

    chkAutoExt = new TqvCheckBox(grpFile);
    chkAutoExt->setObjectName(u"chkAutoExt"_s);
    chkAutoExt->setText(u"自動拡張を有効にする"_s);
    files->addWidget(chkAutoExt);
    pnlAutoExt = new QWidget(grpFile);
    pnlAutoExt->setObjectName(u"pnlAutoExt"_s);
    auto* growth = new QHBoxLayout(pnlAutoExt);
    growth->setContentsMargins(0, 0, 0, 0);
    const auto numEdit = [](QWidget* parent, const QString& name, int width) {
        auto* edit = sized(new TqvNumEdit(parent), width);
        edit->setObjectName(name);
        return edit;
    };
    rdgrpExt = sized(new QGroupBox(u"ファイル拡張"_s, pnlAutoExt), 227);
    rdgrpExt->setObjectName(u"rdgrpExt"_s);
    auto* ext = new QGridLayout(rdgrpExt);
    // Radio buttons with the same parent exclude each other. Growth unit and size limit sit in
    // separate group boxes, so a choice in one leaves the other alone.
    rdoExtPercent = new QRadioButton(u"比率(%)"_s, rdgrpExt);
    rdoExtMB = new QRadioButton(u"MB単位"_s, rdgrpExt);
    txtPersentSize = numEdit(rdgrpExt, u"txtPersentSize"_s, 57);
    txtMbSize = numEdit(rdgrpExt, u"txtMbSize"_s, 57);
    ext->addWidget(rdoExtPercent, 0, 0);
    ext->addWidget(txtPersentSize, 0, 1);
    ext->addWidget(rdoExtMB, 1, 0);
    ext->addWidget(txtMbSize, 1, 1);
    rdgrpfileMax = sized(new QGroupBox(u"ファイルの最大サイズ"_s, pnlAutoExt), 227);
    rdgrpfileMax->setObjectName(u"rdgrpfileMax"_s);
    auto* max = new QGridLayout(rdgrpfileMax);
    rdoMaxLimit = new QRadioButton(u"ファイル拡張の制限(MB)"_s, rdgrpfileMax);
    rdoMaxUnlimited = new QRadioButton(u"ファイルを無制限に拡張"_s, rdgrpfileMax);
    txtMaxsize = numEdit(rdgrpfileMax, u"txtMaxsize"_s, 111);
    max->addWidget(rdoMaxLimit, 0, 0);
    max->addWidget(txtMaxsize, 0, 1);
    max->addWidget(rdoMaxUnlimited, 1, 0, 1, 2);
    // The designed widths are too narrow for the captions at some fonts: the groups widen to
    // what their captions and edits need.
    for (QGroupBox* group : {rdgrpExt, rdgrpfileMax})
        group->setMaximumWidth(std::max(group->maximumWidth(), group->sizeHint().width()));
    growth->addWidget(rdgrpExt, 1);
    growth->addWidget(rdgrpfileMax, 1);
    growth->addStretch();
    files->addWidget(pnlAutoExt);
    all->addWidget(grpFile, 1);
    outer->addWidget(pnlAll, 1);
    pnlAzure = createAzurePanel(page);
    outer->addWidget(pnlAzure, 1);
    return page;
}

QWidget* Tfrmdb::createAzurePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(u"pnlAzure"_s);
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(u"照合順序："_s, panel), 0, 0);
    // Collation and full-text have their own controls here, separate from those on the general
    // panel. Code that reads or fills them has to pick the pair that belongs to the server.
    cmbSyogoAzure = sized(new TqvComboBox(panel), 234);
    cmbSyogoAzure->setObjectName(u"cmbSyogoAzure"_s);
    layout->addWidget(cmbSyogoAzure, 0, 1);
    chkFullTextIndexAzure = new TqvCheckBox(panel);
    chkFullTextIndexAzure->setObjectName(u"chkFullTextIndexAzure"_s);
    chkFullTextIndexAzure->setText(u"フルテキストインデックスを使用する"_s);
    layout->addWidget(chkFullTextIndexAzure, 1, 0, 1, 2);
    auto* group = new QGroupBox(u" サイズ "_s, panel);
    auto* sizes = new QGridLayout(group);
    cmbSize = new TqvComboBox(group);
    cmbSize->setObjectName(u"cmbSize"_s);
    // The size and edition entries come from the model's fixed lists, not from a control of this
    // window, so they are in place before any database is loaded.
    cmbSize->addItems(AzureSizeEntries());
    cmbEdition = new TqvComboBox(group);
    cmbEdition->setObjectName(u"cmbEdition"_s);
    cmbEdition->addItems(AzureEditionEntries());
    sizes->addWidget(new QLabel(u"サイズ"_s, group), 0, 0);
    sizes->addWidget(cmbSize, 0, 1);
    sizes->addWidget(new QLabel(u"エディション"_s, group), 1, 0);
    sizes->addWidget(cmbEdition, 1, 1);
    layout->addWidget(group, 2, 0, 1, 2);
    // Row 3 and column 2 hold nothing. Giving them the stretch keeps the controls together at the
    // top left.
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(2, 1);
    return panel;
}

QWidget* Tfrmdb::createFileGroupPage()
{
    auto* page = new QWidget(pagObject);
    page->setObjectName(u"tabFileGrp"_s);
    auto* layout = new QVBoxLayout(page);
    Btngrpdel = rowDeleteButton(page, u"Btngrpdel"_s, mainForm().imgButton().icon(40));
    layout->addWidget(Btngrpdel, 0, Qt::AlignLeft);
    grdFileGroup = new TqvStringGrid(page);
    grdFileGroup->setObjectName(u"grdFileGroup"_s);
    grdFileGroup->setColCount(kGroupColumnCount);
    grdFileGroup->setFixedCols(0);
    grdFileGroup->setFixedRows(1);
    grdFileGroup->setHeader({u"名前"_s, u"ファイル"_s, u"読み取り専用"_s, u"デフォルト"_s});
    // One width for each of the four headers; the loop relies on kGroupColumnCount not exceeding
    // this table.
    const int widths[] = {150, 150, 100, 100};
    for (int col = 0; col < kGroupColumnCount; ++col)
        grdFileGroup->setColWidths(col, widths[col]);
    grdFileGroup->SetEditStyles(kGroupReadOnly, geCheckBox);
    grdFileGroup->SetEditStyles(kGroupDefault, geCheckBox);
    grdFileGroup->setOptions(goEditing | goTabs);
    grdFileGroup->setGridMode(geAccess);
    layout->addWidget(grdFileGroup, 1);
    return page;
}

QWidget* Tfrmdb::createOptionsPage()
{
    auto* page = new QWidget(pagObject);
    page->setObjectName(u"taboption"_s);
    auto* layout = new QVBoxLayout(page);
    auto* boxes = new QGridLayout;
    // Adds one caption and combo row and returns both widgets. Most callers keep just the combo;
    // containment keeps its label too, so the caption can follow the combo when that is hidden or
    // disabled.
    const auto box = [&](int row, const QString& caption, const QString& name, int width) {
        auto* label = new QLabel(caption, page);
        auto* combo = sized(new TqvComboBox(page), width);
        combo->setObjectName(name);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(combo, row, 1);
        return std::pair{label, combo};
    };
    cmbBkMode = box(0, u"復旧モデル"_s, u"cmbBkMode"_s, 261).second;
    cmbGokan = box(1, u"互換性レベル"_s, u"cmbGokan"_s, 261).second;
    std::tie(lblContainment, cmbContainment) = box(2, u"コンテインメント"_s, u"cmbContainment"_s, 234);
    boxes->setColumnStretch(2, 1);
    layout->addLayout(boxes);

    // The check boxes in this panel and the option grid further down are alternative views of the
    // options. Both are always built, with equal stretch, so pointers to either are valid on any
    // server version.
    pnlVersion8 = new QWidget(page);
    pnlVersion8->setObjectName(u"pnlVersion8"_s);
    auto* v8 = new QVBoxLayout(pnlVersion8);
    v8->setContentsMargins(0, 0, 0, 0);
    const auto check = [](QWidget* parent, const QString& name, const QString& caption) {
        auto* c = new TqvCheckBox(parent);
        c->setObjectName(name);
        c->setText(caption);
        return c;
    };
    ChkAccess = check(pnlVersion8, u"ChkAccess"_s, u"アクセスを制限する"_s);
    v8->addWidget(ChkAccess);
    auto* access = new QGroupBox(pnlVersion8);
    auto* accessRows = new QVBoxLayout(access);
    // These two exclude each other through their shared parent; ChkAccess sits outside that box
    // and is switched independently.
    radbtnsingle = new TqvRadioButton(access);
    radbtnsingle->setObjectName(u"radbtnsingle"_s);
    radbtnsingle->setText(u"シングルユーザー"_s);
    radbtndbowner = new TqvRadioButton(access);
    radbtndbowner->setObjectName(u"radbtndbowner"_s);
    radbtndbowner->setText(u"dbowner、dbcreator、またはsysadminのメンバ"_s);
    accessRows->addWidget(radbtnsingle);
    accessRows->addWidget(radbtndbowner);
    v8->addWidget(access);
    chkReadOnly = check(pnlVersion8, u"chkReadOnly"_s, u"読み取り専用"_s);
    v8->addWidget(chkReadOnly);
    GrpSettei = new QGroupBox(u"設定"_s, pnlVersion8);
    GrpSettei->setObjectName(u"GrpSettei"_s);
    auto* settings = new QGridLayout(GrpSettei);
    chkAnsiNull = check(GrpSettei, u"chkAnsiNull"_s, u"ANSI NULL 規定値"_s);
    chkTrigger = check(GrpSettei, u"chkTrigger"_s, u"再帰トリガ"_s);
    chkAutoUpdate = check(GrpSettei, u"chkAutoUpdate"_s, u"統計の自動更新"_s);
    chkPageVerify = check(GrpSettei, u"chkPageVerify"_s, u"破損ページの検出"_s);
    // Carries AUTO_CLOSE under the caption the users of the window know.
    chkAutoClose = check(GrpSettei, u"chkAutoClose"_s, u"自動開始"_s);
    chkAutoShrink = check(GrpSettei, u"chkAutoShrink"_s, u"自動圧縮"_s);
    chkAutoCreate = check(GrpSettei, u"chkAutoCreate"_s, u"統計の自動作成"_s);
    chkQuote = check(GrpSettei, u"chkQuote"_s, u"引用符で囲まれた識別子を使用"_s);
    // Fills two columns row by row: index 5, chkAutoShrink, goes to row 2, column 1. The loop
    // bound of 8 is the length of this array and must change with it.
    const TqvCheckBox* order[] = {chkAnsiNull,  chkTrigger,    chkAutoUpdate, chkPageVerify,
                                  chkAutoClose, chkAutoShrink, chkAutoCreate, chkQuote};
    // The const_cast removes only the constness added by the array's type; the check boxes
    // themselves are not const objects.
    for (int i = 0; i < 8; ++i)
        settings->addWidget(const_cast<TqvCheckBox*>(order[i]), i / 2, i % 2);
    v8->addWidget(GrpSettei);
    v8->addStretch();
    layout->addWidget(pnlVersion8, 1);

    grdSetting = new TqvStringGrid(page);
    grdSetting->setObjectName(u"grdSetting"_s);
    grdSetting->setColCount(2);
    grdSetting->setFixedCols(0);
    grdSetting->setFixedRows(1);
    grdSetting->setHeader({u"設定項目"_s, u"設定値"_s});
    grdSetting->setColWidths(0, 286);
    grdSetting->setColWidths(1, 264);
    // Only the value column gets a pick list; its items are requested cell by cell through
    // OnGetPickListitems.
    grdSetting->SetEditStyles(1, gePickList);
    grdSetting->setGridMode(geExcel);
    layout->addWidget(grdSetting, 1);
    return page;
}

// Reports edits of a combo box or button to OnChange; an object of another class is left
// unconnected. A button's clicked signal is not emitted by setChecked, so filling the boxes from
// code does not count. currentTextChanged does fire for changes made by code, so OnChange can run
// while a definition is being shown.
void Tfrmdb::connectChange(QObject* control)
{
    // A text that changed, typed or taken from the list: the list opened and closed, or its
    // entry taken again, is no edit.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentTextChanged, this, [this] { OnChange(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this] { OnChange(); });
}

void Tfrmdb::connectSignals()
{
    connect(actCompile, &QAction::triggered, this, [this] { RunWindowAction([this] { Compile(actCompile); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunWindowAction([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] {
        // In the MDI area the surrounding subwindow is what has to close; without one the form
        // closes itself.
        if (subWindow())
            subWindow()->close();
        else
            close();
    });
    // These controls need nothing beyond OnChange. ChkAccess, the Azure tier boxes, the name, the
    // owner and the number edits are connected separately below. The element type is spelled out
    // because the pointers have different classes.
    for (QObject* control : std::initializer_list<QObject*>{
             cmbSyogo, chkFullTextIndex, cmbSyogoAzure, chkFullTextIndexAzure, cmbBkMode, cmbGokan, cmbContainment,
             radbtnsingle, radbtndbowner, chkReadOnly, chkAnsiNull, chkTrigger, chkAutoUpdate, chkPageVerify,
             chkAutoClose, chkAutoShrink, chkAutoCreate, chkQuote, chkAutoExt, rdoExtPercent, rdoExtMB, rdoMaxLimit,
             rdoMaxUnlimited})
        connectChange(control);
    connect(ChkAccess, &QAbstractButton::clicked, this, [this] { ChkAccessClick(); });
    // activated comes only from a choice by the user, so setting one of these boxes from code does
    // not call back into azureTierChanged. The flag tells the handler which of the two was chosen.
    connect(cmbSize, &QComboBox::activated, this, [this] { azureTierChanged(true); });
    connect(cmbEdition, &QComboBox::activated, this, [this] { azureTierChanged(false); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { txtNameChange(); });
    connect(cmbUser, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    // textEdited is emitted for typing but not for setText, so showing another file's growth
    // values in these edits is not taken for a change.
    for (TqvNumEdit* edit : {txtPersentSize, txtMbSize, txtMaxsize})
        connect(edit, &QLineEdit::textEdited, this, [this] { OnChange(); });
    connect(pagObject, &QTabWidget::currentChanged, this, [this] {
        // Page switches made while loading are ignored, so the page's work does not start on
        // half-filled controls.
        if (!m_loading)
            RunWindowAction([this] { pagObjectChange(); });
    });
    // The handler fills the list through a reference, so it has to run before the emitting grid
    // continues; a direct connection guarantees that.
    connect(grdSetting, &TqvStringGrid::OnGetPickListitems, this,
            [this](int col, int row, QStringList& items) { grdSettingGetPickListitems(col, row, items); },
            Qt::DirectConnection);
    // Tied to the selection model the grid has now; giving the grid another model later would need
    // this connection made again. The handler takes the cell from the grid, not from the signal's
    // arguments.
    connect(grdSetting->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { grdSettingSelectCell(grdSetting->Col(), grdSetting->Row()); });
    // A press on a cell reports a change by itself, before any text is set.
    connect(grdSetting, &QAbstractItemView::pressed, this, [this] { OnChange(); });
    connect(grdSetting, &TqvStringGrid::OnSetEditText, this, [this] { OnChange(); });
    connectGridSignals();
    auto* idle = new QTimer(this);
    // UpdateActions runs about four times a second for as long as the window lives, so it has to
    // stay cheap and must not query the server. The timer belongs to the form and ends with it.
    // Its first tick needs the event loop, so it cannot interrupt the rest of the constructor.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &Tfrmdb::UpdateActions);
    idle->start();
    grdSetting->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        paintOptionCell(painter, col, row, option);
    });
}

void Tfrmdb::FormActivate()
{
    TqvForm::FormActivate();
    mainForm().MergeChildMenu(subWindow());
}

void Tfrmdb::LoadWindowSize()
{
    // Loading and saving have to use the same key, or a stored size is not found again.
    LoadNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::Database));
}

void Tfrmdb::SaveWindowSize()
{
    SaveNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::Database));
}

void InstallDatabaseWindow()
{
    // The arguments arrive by position: database, schema, object name and open mode.
    // QVariantList::value returns an invalid variant for a missing entry, which becomes an empty
    // string or 0, so a call without a name opens the window for a new database.
    RegisterObjectOpener({1, 116, 118}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return Tfrmdb::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                              TOpenMode(a.value(3).toInt()));
    });
}
