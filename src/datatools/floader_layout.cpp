// The bulk-copy window's controls: the tool bar with the connection box, the unload page with
// its two lists, the load page with its files and switches, and the result log.
#include "datatools/floader.h"

#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "core/widgets/qvsub_error.h"
#include "shell/fmain.h"
#include "sqleditor/connboxes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Builds the bulk-copy window's controls and ties their signals to the handlers. createLayout
// makes the tool bar and the three pages and stores the controls in the pointers that the rest of
// the class works with; connectSignals then uses those pointers, so it must run after createLayout
// and after the connection object has been made. The controls are created with a parent, so Qt
// deletes them with the window and the pointers own nothing. ObjectBox changes where the object
// box's list opens, using a start entry that the window supplies when asked.
QToolButton* loaderButton(QWidget* parent, const QString& name, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

// All these buttons show the same dots, so only the object name tells one from another in a search
// by name.
QToolButton* browseButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(u"..."_s);
    return button;
}

// The object name lets the field be found by name and addressed in a style sheet; it is not shown.
QLineEdit* lineEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The pattern must match the whole text: digits or nothing, so a field can be left blank, while a
// sign or a decimal point cannot be typed. The validator limits typing only, since setText does
// not apply it, and it sets no upper bound. Being a child of the field, it is deleted with it.
QLineEdit* numberEdit(QWidget* parent, const QString& name)
{
    QLineEdit* edit = lineEdit(parent, name);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
    edit->setMaximumWidth(90);
    return edit;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Several entries can be selected with Shift and Ctrl for one move. With sorting on, an added item
// goes to its sorted place; ListObjects switches this off while it fills lstAll.
QListWidget* objectList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    return list;
}

// The load page's object box: its list opens at the box's text, or, while the box is empty,
// at the object the window was opened at. The text stays until an item is chosen.
class ObjectBox final : public QComboBox {
public:
    // Takes a function and not a text, because the start entry is known only after the box has
    // been built. It is asked each time the list opens on an empty box.
    ObjectBox(QWidget* parent, std::function<QString()> start) : QComboBox(parent), m_start(std::move(start)) {}

    void showPopup() override
    {
        // The base class opens the list and marks its own current entry, so the position is set
        // after it; done before, it would be overridden.
        QComboBox::showPopup();
        const QString typed = currentText();
        // Compares the whole text with regard to case, so a typed beginning of a name does not
        // count as an entry.
        const int at = findText(typed.isEmpty() ? m_start() : typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // With no text and no start entry found, the list stays as the base class opened it.
        if (typed.isEmpty() && at < 0)
            return;
        // Typed text that matches no entry gives an invalid index, which clears the marking.
        // Otherwise an entry unrelated to the text would stay highlighted.
        const QModelIndex ix = at >= 0 ? model()->index(at, modelColumn(), rootModelIndex()) : QModelIndex();
        view()->selectionModel()->setCurrentIndex(ix, QItemSelectionModel::ClearAndSelect);
        if (ix.isValid())
            view()->scrollTo(ix, QAbstractItemView::PositionAtCenter);
    }

private:
    std::function<QString()> m_start;
};

} // namespace

// Runs first in the constructor, while no signal is connected, so adding the pages does not call
// pageChanged although the tab widget's current page changes.
void TfrmLoader::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    // With this and the next call the bar can be neither torn off nor moved.
    tolCmd->setFloatable(false);
    tolCmd->setMovable(false);
    const TqvImageList& images = mainForm().imgButton();
    btnExec = loaderButton(tolCmd, u"btnExec"_s, u"実行(&E)"_s, images.icon(28));
    btnExit = loaderButton(tolCmd, u"btnExit"_s, u"終了(&X)"_s, images.icon(42));
    tolCmd->addWidget(btnExec);
    tolCmd->addWidget(btnExit);
    auto* panel = new QWidget(tolCmd);
    panel->setObjectName(u"pnlDBName"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QLabel(u"\u3000データベース"_s, panel));
    cmbDBName = new QComboBox(panel);
    cmbDBName->setObjectName(u"cmbDBName"_s);
    cmbDBName->setMinimumWidth(300);
    row->addWidget(cmbDBName);
    tolCmd->addWidget(panel);
    root->addWidget(tolCmd);

    pagLoader = new QTabWidget(this);
    pagLoader->setObjectName(u"pagLoader"_s);
    tabUnload = createUnloadPage();
    TabLoad = createLoadPage();
    tabLog = new QWidget(this);
    tabLog->setObjectName(u"tabLog"_s);
    auto* logLayout = new QVBoxLayout(tabLog);
    txtLog = new TqvMemo(tabLog);
    txtLog->setObjectName(u"txtLog"_s);
    // The user can read and copy the log but not edit it; the program still writes to it through
    // setText and append.
    txtLog->setReadOnly(true);
    logLayout->addWidget(txtLog);
    // The tab widget takes the pages over as its children. The handlers compare page widgets and
    // not positions, so the order of the tabs can change without touching them.
    pagLoader->addTab(tabUnload, u"DB→ファイル"_s);
    pagLoader->addTab(TabLoad, u"ファイル→DB"_s);
    pagLoader->addTab(tabLog, u"結果ログ"_s);
    // The stretch gives the pages the height that the tool bar leaves.
    root->addWidget(pagLoader, 1);
}

// The grid has the chosen objects on the left, the move buttons in the middle and the available
// objects on the right. The entries are added later by ListObjects.
QWidget* TfrmLoader::createUnloadPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"tabUnload"_s);
    auto* layout = new QVBoxLayout(page);
    // Made without a parent; addLayout below hands it to the page's layout, which then owns it.
    // The same holds for the grid of the lists.
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(u"保存先"_s, page));
    txtSaveDir = lineEdit(page, u"txtSaveDir"_s);
    btnExpFile = browseButton(page, u"btnExpFile"_s);
    dirRow->addWidget(txtSaveDir, 1);
    dirRow->addWidget(btnExpFile);
    layout->addLayout(dirRow);
    chkCtlFile = checkBox(page, u"chkCtlFile"_s, u"フォーマットファイルを出力する(*.fmt)"_s);
    chkDataFile = checkBox(page, u"chkDataFile"_s, u"データファイルを出力する(*.dat)"_s);
    layout->addWidget(chkCtlFile);
    layout->addWidget(chkDataFile);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(u"対象オブジェクト"_s, page), 0, 0);
    lblAll = new QLabel(u"選択可能オブジェクト"_s, page);
    lblAll->setContentsMargins(4, 0, 0, 0);
    lists->addWidget(lblAll, 0, 2);
    lstSelect = objectList(page, u"lstSelect"_s);
    lstAll = objectList(page, u"lstAll"_s);
    pnlMove = new QWidget(page);
    auto* moves = new QVBoxLayout(pnlMove);
    // This stretch and the one after the buttons keep them in the middle of the lists' height.
    moves->addStretch();
    const TqvImageList& images = mainForm().imgButton();
    btnInsAll = loaderButton(pnlMove, u"btnInsAll"_s, u"全て追加"_s, images.icon(31));
    btnIns = loaderButton(pnlMove, u"btnIns"_s, u"追加"_s, images.icon(32));
    btnDel = loaderButton(pnlMove, u"btnDel"_s, u"削除"_s, images.icon(33));
    btnDelAll = loaderButton(pnlMove, u"btnDelAll"_s, u"全て削除"_s, images.icon(34));
    for (QToolButton* button : {btnInsAll, btnIns, btnDel, btnDelAll}) {
        // Overrides the style loaderButton set. The caption is no longer shown but remains as the
        // tool tip, the only words that explain the icon.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        moves->addWidget(button);
    }
    moves->addStretch();
    lists->addWidget(lstSelect, 1, 0);
    lists->addWidget(pnlMove, 1, 1);
    lists->addWidget(lstAll, 1, 2);
    // Both lists take half of what the buttons leave.
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    layout->addLayout(lists, 1);
    return page;
}

// One counter places everything from top to bottom, so a new row can be put in without renumbering
// the others. The object and file fields take rows 0 to 4, the user group 5, the numbers 6 to 8,
// the switches 9 and the tool 10.
QWidget* TfrmLoader::createLoadPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"TabLoad"_s);
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Caption in column 0, field over columns 1 to 3, button in column 4. The counter is captured
    // by reference, so each call moves it on for the code that follows. Without a button column 4
    // stays empty and the fields still line up.
    const auto fileRow = [&](const QString& caption, QWidget* field, QWidget* button) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(field, row, 1, 1, 3);
        if (button)
            grid->addWidget(button, row, 4);
        ++row;
    };
    // Reads m_listStart when the list opens, so it sees the value that openListsAt sets long after
    // this line.
    cmbObject = new ObjectBox(page, [this] { return m_listStart; });
    cmbObject->setObjectName(u"cmbObject"_s);
    // Editable, so an object that is not listed can be named too.
    cmbObject->setEditable(true);
    // Typed text must not become an entry: it would lack the three name parts that fields() reads
    // from an entry it finds.
    cmbObject->setInsertPolicy(QComboBox::NoInsert);
    fileRow(u"対象オブジェクト"_s, cmbObject, nullptr);
    txtControlFile = lineEdit(page, u"txtControlFile"_s);
    btnLoadFile = browseButton(page, u"btnLoadFile"_s);
    fileRow(u"フォーマットファイル"_s, txtControlFile, btnLoadFile);
    txtDataFile = lineEdit(page, u"txtDataFile"_s);
    btnDataFile = browseButton(page, u"btnDataFile"_s);
    fileRow(u"データファイル"_s, txtDataFile, btnDataFile);
    txtLogFile = lineEdit(page, u"txtLogFile"_s);
    fileRow(u"ログファイル"_s, txtLogFile, nullptr);
    txtBadFile = lineEdit(page, u"txtBadFile"_s);
    fileRow(u"不良ファイル"_s, txtBadFile, nullptr);

    auto* group = new QGroupBox(u" 接続ユーザーID "_s, page);
    rdoUserID = group;
    group->setObjectName(u"rdoUserID"_s);
    auto* users = new QGridLayout(group);
    // Both radio buttons have the group as parent, which makes them exclude each other without
    // further code.
    rdoCurrentUser = new QRadioButton(u"現行ユーザーIDを使用"_s, group);
    rdoCurrentUser->setObjectName(u"rdoCurrentUser"_s);
    rdoSpecifyUser = new QRadioButton(u"ユーザーIDを指定"_s, group);
    rdoSpecifyUser->setObjectName(u"rdoSpecifyUser"_s);
    chkSQLWindow = checkBox(group, u"chkSQLWindow"_s, u"WINDOWS認証"_s);
    lblUserID = new QLabel(u"(ログイン)"_s, group);
    txtUserID = lineEdit(group, u"txtUserID"_s);
    lblPass = new QLabel(u"(パスワード)"_s, group);
    txtPass = lineEdit(group, u"txtPass"_s);
    // Hides the characters on the screen only; text() still returns the password as typed.
    txtPass->setEchoMode(QLineEdit::Password);
    users->addWidget(rdoCurrentUser, 0, 0, 1, 3);
    users->addWidget(rdoSpecifyUser, 1, 0);
    users->addWidget(chkSQLWindow, 1, 1, 1, 2);
    users->addWidget(lblUserID, 2, 1);
    users->addWidget(txtUserID, 2, 2);
    users->addWidget(lblPass, 3, 1);
    users->addWidget(txtPass, 3, 2);
    grid->addWidget(group, row++, 0, 1, 5);

    txtFirstRow = numberEdit(page, u"txtFirstRow"_s);
    txtLastRow = numberEdit(page, u"txtLastRow"_s);
    txtRows = numberEdit(page, u"txtRows"_s);
    txtErrors = numberEdit(page, u"txtErrors"_s);
    txtBindSize = numberEdit(page, u"txtBindSize"_s);
    grid->addWidget(new QLabel(u"開始行"_s, page), row, 0);
    grid->addWidget(txtFirstRow, row, 1);
    grid->addWidget(new QLabel(u"終了行"_s, page), row, 2);
    // The counter moves on with the last cell of a row, so the cells before it still share the old
    // value.
    grid->addWidget(txtLastRow, row++, 3);
    grid->addWidget(new QLabel(u"コミットあたり行数"_s, page), row, 0);
    grid->addWidget(txtRows, row, 1);
    grid->addWidget(new QLabel(u"許容エラー数"_s, page), row, 2);
    grid->addWidget(txtErrors, row++, 3);
    grid->addWidget(new QLabel(u"パケットサイズ"_s, page), row, 0);
    grid->addWidget(txtBindSize, row++, 1);
    chkQuoted = checkBox(page, u"chkQuoted"_s, u"2重引用符を有効"_s);
    chkBackground = checkBox(page, u"chkBackground"_s, u"バックグラウンド実行"_s);
    grid->addWidget(chkQuoted, row, 0, 1, 2);
    grid->addWidget(chkBackground, row++, 2, 1, 2);
    txtLoader = lineEdit(page, u"txtLoader"_s);
    btnLoaderPgm = browseButton(page, u"btnLoaderPgm"_s);
    fileRow(u"使用ツール"_s, txtLoader, btnLoaderPgm);
    // The counter now stands at 11, one past the last row. This empty row takes the spare height,
    // so the rows above stay together at the top.
    grid->setRowStretch(row, 1);
    // Only column 3 widens. The file fields span it and grow with the window, while the number
    // fields keep their maximum width.
    grid->setColumnStretch(3, 1);
    return page;
}

void TfrmLoader::connectSignals()
{
    // Wraps a handler that can throw, because an exception must not pass out of a slot into Qt's
    // event loop. The title is read at the time of the call, since ShowWindow sets it only after
    // the signals are connected.
    const auto guarded = [this](void (TfrmLoader::*slot)()) {
        return [this, slot] { RunUserAction([this, slot] { (this->*slot)(); }, windowTitle()); };
    };
    connect(btnExec, &QToolButton::clicked, this, guarded(&TfrmLoader::btnExecClick));
    connect(btnExit, &QToolButton::clicked, this, &TfrmLoader::btnExitClick);
    connect(btnInsAll, &QToolButton::clicked, this, &TfrmLoader::btnInsAllClick);
    connect(btnIns, &QToolButton::clicked, this, &TfrmLoader::btnInsClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmLoader::btnDelClick);
    connect(btnDelAll, &QToolButton::clicked, this, &TfrmLoader::btnDelAllClick);
    // The slot ignores the item clicked and moves the whole selection, just as the button does.
    connect(lstAll, &QListWidget::itemDoubleClicked, this, &TfrmLoader::btnInsClick);
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, &TfrmLoader::btnDelClick);
    // Lets eventFilter see the keys of both lists before the lists handle them.
    lstAll->installEventFilter(this);
    lstSelect->installEventFilter(this);
    connect(btnExpFile, &QToolButton::clicked, this, &TfrmLoader::btnExpFileClick);
    connect(btnLoadFile, &QToolButton::clicked, this, &TfrmLoader::btnLoadFileClick);
    connect(btnDataFile, &QToolButton::clicked, this, &TfrmLoader::btnDataFileClick);
    connect(btnLoaderPgm, &QToolButton::clicked, this, &TfrmLoader::btnLoaderPgmClick);
    // Comes when the field is left or Enter is pressed, not on setText; the file buttons therefore
    // call the handler themselves.
    connect(txtControlFile, &QLineEdit::editingFinished, this, &TfrmLoader::txtControlFileExit);
    connect(txtDataFile, &QLineEdit::editingFinished, this, &TfrmLoader::txtDataFileExit);
    // Unlike editingFinished, this also comes when code sets the text, so a saved, found or picked
    // tool updates the format file box as well.
    connect(txtLoader, &QLineEdit::textChanged, this, &TfrmLoader::txtLoaderChange);
    // clicked comes from the user only. Code that sets the buttons must call rdoUserIDClick
    // itself, as showOptions does.
    connect(rdoCurrentUser, &QRadioButton::clicked, this, &TfrmLoader::rdoUserIDClick);
    connect(rdoSpecifyUser, &QRadioButton::clicked, this, &TfrmLoader::rdoUserIDClick);
    connect(chkSQLWindow, &QCheckBox::clicked, this, &TfrmLoader::chkSQLWindowClick);
    connect(pagLoader, &QTabWidget::currentChanged, this, &TfrmLoader::pageChanged);
    // Choosing another connection reads the lists anew, with errors handled as for the execute
    // button.
    connect(m_connections, &ServerWindowConnections::connectionChosen, this,
            guarded(&TfrmLoader::ListObjects));
}
