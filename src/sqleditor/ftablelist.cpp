/*
 * Runs a modal picker that queries a connection's session for the objects of one schema and
 * returns the selected names. The constructor builds and wires the widgets, restores the stored
 * settings and then fills the database and owner boxes, whose current texts the queries and the
 * result use. ShowWindow makes the first listing itself, so its errors reach the caller; listings
 * the user starts go through listShown, which deals with errors on the spot. The destructor stores
 * the placement, after a cancel as well.
 */
#include "sqleditor/ftablelist.h"

#include "controls/qvimagelist.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_objtype.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr int kKindRole = Qt::UserRole;

QString tableListKey()
{
    return RegistryPath(u"GUI\\TABLELIST"_s);
}

} // namespace

void TfrmTableList::ShowWindow(TfrmObject& AOwner, QStringList& TableList, TableListMode Mode,
                               const QString& DataBaseName, const QString& SchemaName)
{
    TfrmTableList picker(AOwner, Mode, DataBaseName, SchemaName, &AOwner.mainForm());
    // Listing before exec means that a server error leaves this function with no dialog shown and
    // TableList untouched.
    picker.ListObjects();
    if (picker.exec() == QDialog::Accepted)
        TableList.append(picker.Result());
}

TfrmTableList::TfrmTableList(TfrmObject& AOwner, TableListMode Mode, const QString& DataBaseName,
                             const QString& SchemaName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FOwner(AOwner), m_mode(Mode)
{
    setObjectName(u"frmTableList"_s);
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    setWindowTitle(u"表の選択 - "_s + AOwner.GetCurrentSchema() + u" @ "_s + dm.Server() + u'.' + dm.DataBase());
    // The order matters: the layout creates the actions that the next two steps use. Restoring the
    // kinds after the signals are connected starts no query, because setChecked does not emit
    // triggered.
    createLayout();
    connectSignals();
    loadPlacement();
    // Synonyms came with version 9.
    if (AOwner.DBVer() < 9) {
        btnSynonym->setChecked(false);
        btnSynonym->setVisible(false);
        // Without synonyms a stored choice of only tables or only views is widened to both: views
        // alone becomes tables and views.
        if (!btnTable->isChecked() || !btnView->isChecked()) {
            btnTable->setChecked(true);
            btnView->setChecked(true);
        }
    }
    // Every kind stored as hidden would list nothing at all: tables are listed then.
    if (!Kinds().any())
        btnTable->setChecked(true);
    fillBoxes(DataBaseName, SchemaName);
    if (m_mode == TableListMode::Single) {
        // The kind buttons are hidden but keep their checked state, which savePlacement still
        // writes. ListObjects does not look at them in this mode and asks for tables only.
        for (QAction* a : {btnTable, btnView, btnSynonym})
            a->setVisible(false);
        cmbDatabase->setEnabled(false);
        lstTable->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

TfrmTableList::~TfrmTableList()
{
    // The child widgets still exist here, as QWidget deletes them only after this body;
    // savePlacement reads the buttons and the list.
    savePlacement();
}

void TfrmTableList::createLayout()
{
    const TqvImageList& images = FOwner.mainForm().imgButton();
    setWindowIcon(images.icon(12));
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnOk = tolCmd->addAction(images.icon(28), u"選択(&O)"_s);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setToolTip(u"選択"_s);
    btnExit = tolCmd->addAction(images.icon(42), u"終了(&X)"_s);
    btnExit->setObjectName(u"btnExit"_s);

    tolOption = new QToolBar(tolCmd);
    tolOption->setObjectName(u"tolOption"_s);
    const auto kind = [&](const QString& name, int image, const QString& hint) {
        QAction* a = tolOption->addAction(ObjectImages().icon(image), QString());
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setCheckable(true);
        // Pressed is the default that loadPlacement falls back on when no setting is stored.
        a->setChecked(true);
        return a;
    };
    btnTable = kind(u"btnTable"_s, 45, u"テーブル表示"_s);
    btnView = kind(u"btnView"_s, 47, u"ビュー表示"_s);
    btnSynonym = kind(u"btnSynonym"_s, 60, u"シノニム表示"_s);
    tolCmd->addWidget(tolOption);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(u"pnlTop"_s);
    auto* grid = new QHBoxLayout(pnlTop);
    grid->setContentsMargins(4, 2, 4, 2);
    cmbDatabase = new QComboBox(pnlTop);
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbOwner = new QComboBox(pnlTop);
    cmbOwner->setObjectName(u"cmbOwner"_s);
    txtFindTable = new QLineEdit(pnlTop);
    txtFindTable->setObjectName(u"txtFindTable"_s);
    grid->addWidget(new QLabel(u"データベース"_s, pnlTop));
    grid->addWidget(cmbDatabase, 1);
    grid->addWidget(new QLabel(u"所有者"_s, pnlTop));
    grid->addWidget(cmbOwner, 1);
    grid->addWidget(new QLabel(u"検　索"_s, pnlTop));
    grid->addWidget(txtFindTable, 1);

    lstTable = new QListWidget(this);
    lstTable->setObjectName(u"lstTable"_s);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The statement has no "order by"; the list widget sorts the names as they are added.
    lstTable->setSortingEnabled(true);
    lstTable->setUniformItemSizes(true);
    lstTable->setIconSize(QSize(16, 16));

    // The command buttons take the keyboard as a dialog's buttons do: Alt with a caption's
    // underlined letter presses one (a tool bar's button shows its caption without making a
    // shortcut of it), and Tab reaches both, first, where they stand.
    for (QAction* a : {btnOk, btnExit}) {
        a->setShortcut(QKeySequence::mnemonic(a->text()));
        tolCmd->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
    }
    QWidget* road[] = {tolCmd->widgetForAction(btnOk), tolCmd->widgetForAction(btnExit), cmbDatabase, cmbOwner,
                       txtFindTable, lstTable};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // starting with the first and second entries.
    for (size_t i = 1; i < std::size(road); ++i)
        setTabOrder(road[i - 1], road[i]);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tolCmd);
    column->addWidget(pnlTop);
    column->addWidget(lstTable, 1);
    resize(420, 480);
}

void TfrmTableList::connectSignals()
{
    connect(btnOk, &QAction::triggered, this, &QDialog::accept);
    connect(btnExit, &QAction::triggered, this, &QDialog::reject);
    connect(lstTable, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    for (QAction* a : {btnTable, btnView, btnSynonym})
        connect(a, &QAction::triggered, this, [this, a] { kindClicked(a); });
    // The activated signal comes only from a choice by the user, so filling the boxes in code runs
    // no listing.
    connect(cmbDatabase, &QComboBox::activated, this, &TfrmTableList::listShown);
    connect(cmbOwner, &QComboBox::activated, this, &TfrmTableList::listShown);
    connect(txtFindTable, &QLineEdit::returnPressed, this, &TfrmTableList::listShown);
}

void TfrmTableList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter in the find box lists; it must not end the dialog. On the list it chooses what is
    // selected, as a double click does; on a command button it presses that button.
    if (lstTable->hasFocus()) {
        // With nothing selected Enter is swallowed: accepting would close the picker and hand back
        // nothing.
        if (!lstTable->selectedItems().isEmpty())
            accept();
        return;
    }
    if (auto* button = qobject_cast<QToolButton*>(focusWidget()); button && tolCmd->isAncestorOf(button)) {
        button->click();
        return;
    }
    if (!txtFindTable->hasFocus())
        QDialog::keyPressEvent(event);
}

// The button has already changed state when this runs. If tables are the only pressed kind and the
// user clicks that button, no kind is left, so it is pressed again and the tables are listed anew.
void TfrmTableList::kindClicked(QAction* button)
{
    // One kind always stays listed.
    if (!Kinds().any())
        button->setChecked(true);
    listShown();
}

TableListKinds TfrmTableList::Kinds() const
{
    return {btnTable->isChecked(), btnView->isChecked(), btnSynonym->isChecked()};
}

void TfrmTableList::fillBoxes(const QString& DataBaseName, const QString& SchemaName)
{
    QStringList databases;
    FOwner.GetDatabase(databases);
    cmbDatabase->addItems(databases);
    // A requested name that the list lacks is replaced by the session's own. If that is missing
    // too, indexOf gives -1 and the box has no current entry.
    const QString database = databases.contains(DataBaseName) ? DataBaseName : FOwner.g_DataBase;
    cmbDatabase->setCurrentIndex(databases.indexOf(database));
    QStringList owners;
    // The owners are read for the database now shown in its box, so that box has to be set first.
    FOwner.GetUser(owners, cmbDatabase->currentText(), false);
    cmbOwner->addItems(owners);
    const QString schema = owners.contains(SchemaName) ? SchemaName : FOwner.GetCurrentSchema();
    cmbOwner->setCurrentIndex(owners.indexOf(schema));
}

void TfrmTableList::ListObjects()
{
    const ServerKind server{FOwner.DBVer(), FOwner.IsAzure()};
    TableListKinds kinds = Kinds();
    if (m_mode == TableListMode::Single)
        kinds = {true, false, false};
    // The "use" line is built from the database box on each call, so the listing follows that box
    // rather than the database the session was in.
    const QString sql = tableListSql(server, FOwner.Use(cmbDatabase->currentText()), kinds);
    if (sql.isEmpty())
        return;
    const WaitCursor wait;
    // Rows are collected first, and the widget is cleared only after the query is closed, so an
    // error while reading leaves the old names on show.
    QList<QListWidgetItem*> items;
    {
        Query& q = FOwner.OpenSQL(sql, {cmbOwner->currentText()});
        for (q.first(); !q.eof(); q.next()) {
            const QString name = q.field(0).asString();
            // The find text is tested here against each name and never becomes part of the
            // statement.
            if (!tableListShows(name, txtFindTable->text()))
                continue;
            // The server's xtype column is two characters wide, so a table arrives as "U" and a
            // blank; without the trim the type would not match.
            const int type = ObjectTypeOfXType(q.field(1).asString().trimmed());
            auto* item = new QListWidgetItem(ObjectImages().icon(type), name);
            item->setData(kKindRole, type);
            items.append(item);
        }
        q.close();
    }
    // Repainting is held back while the items go in one by one, each to its sorted place.
    lstTable->setUpdatesEnabled(false);
    lstTable->clear();
    for (QListWidgetItem* item : std::as_const(items))
        lstTable->addItem(item);
    lstTable->setUpdatesEnabled(true);
}

// Runs as a slot, where an exception must not travel back through Qt's event handling. SilentAbort
// ends without a message; other standard exceptions are shown in a message box.
void TfrmTableList::listShown()
{
    try {
        ListObjects();
    } catch (const SilentAbort&) {
        // Told where it happened, or the user cancelled: nothing more to say.
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

QStringList TfrmTableList::Result() const
{
    QStringList out;
    // Walking the rows gives the names in the order shown, whatever order they were clicked in;
    // selectedItems promises no order.
    for (int i = 0; i < lstTable->count(); ++i) {
        const QListWidgetItem* item = lstTable->item(i);
        if (item->isSelected())
            out += tableListResult(m_mode, cmbDatabase->currentText(), cmbOwner->currentText(), item->text());
    }
    return out;
}

void TfrmTableList::loadPlacement()
{
    // The picker opens at the mouse pointer, moved up and left by one title bar height so that the
    // pointer lies just inside its corner.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint corner = QCursor::pos() - QPoint(caption, caption);
    if (!Registry || !Registry->OpenKey(tableListKey(), true)) {
        move(corner);
        return;
    }
    // A picker closed minimised opens normal: it would otherwise open out of sight.
    if (Registry->GetInteger(u"WindowState"_s, 0) == 2) {
        // In this branch the stored size and kinds are not applied, so all kinds start pressed as
        // createLayout left them.
        setWindowState(Qt::WindowMaximized);
    } else {
        // The current values serve as defaults, so a first start keeps the 420 by 480 set in
        // createLayout.
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
        btnTable->setChecked(Registry->GetBool(u"ShowTable"_s, btnTable->isChecked()));
        btnView->setChecked(Registry->GetBool(u"ShowView"_s, btnView->isChecked()));
        btnSynonym->setChecked(Registry->GetBool(u"ShowSynonym"_s, btnSynonym->isChecked()));
        move(corner);
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // A settings file that cannot be saved now is reported by the program's save at exit.
    }
}

void TfrmTableList::savePlacement()
{
    if (!Registry || !Registry->OpenKey(tableListKey(), true))
        return;
    // Minimised is tested first because a window can be minimised and maximised at once; such a
    // window is stored as 1, which loadPlacement opens as normal.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    Registry->WriteInteger(u"WindowState"_s, state);
    // Only a normal window writes its measurements. After closing maximised or minimised, the
    // earlier size and kinds stay stored.
    if (state == 0) {
        Registry->WriteInteger(u"Left"_s, x());
        Registry->WriteInteger(u"Top"_s, y());
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
        Registry->WriteInteger(u"TableWidth"_s, lstTable->width());
        Registry->WriteBool(u"ShowTable"_s, btnTable->isChecked());
        Registry->WriteBool(u"ShowView"_s, btnView->isChecked());
        Registry->WriteBool(u"ShowSynonym"_s, btnSynonym->isChecked());
    }
    // This runs inside the destructor, and an exception leaving a destructor would end the
    // program.
    try {
        Registry->CloseKey();
    } catch (...) {
        // As in loadPlacement: closing the picker must not fail over its position.
    }
}
