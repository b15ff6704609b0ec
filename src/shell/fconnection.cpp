/*
 * Lets the user pick connection profiles found by a scan and passes the picked ones to the import.
 * ShowWindow runs the whole course: scan, modal dialog, import, closing message. Rows carry no
 * link to their profile; row i of the list stands for entry i of m_found, so the list must keep
 * the order it was filled in. The dialog's size and column widths are read at the end of
 * construction and written whenever the dialog finishes, through two functions that work for any
 * dialog holding a tree list.
 */
#include "shell/fconnection.h"

#include "controls/qvimagelist.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString connectionSizeKey()
{
    return RegistryPath(u"GUI\\CONNECTION"_s);
}

void closeQuietly()
{
    // A size that cannot be written now stays in memory for the next save of the settings.
    try {
        Registry->CloseKey();
    } catch (...) {
    }
}

} // namespace

// The dialog's present size is the fallback for a missing value, so lay the dialog out and size it
// before the call. Column i is read from "Col<i>", and only as many columns as colDefaults has
// entries are touched.
void LoadListDialogSize(QDialog& dialog, QTreeWidget& list, const QString& key, const QList<int>& colDefaults)
{
    Registry->OpenKey(key, true);
    dialog.resize(Registry->GetInteger(u"Width"_s, dialog.width()), Registry->GetInteger(u"Height"_s, dialog.height()));
    for (int i = 0; i < colDefaults.size(); ++i)
        list.setColumnWidth(i, Registry->GetInteger(u"Col%1"_s.arg(i), colDefaults[i]));
    closeQuietly();
}

void SaveListDialogSize(const QDialog& dialog, const QTreeWidget& list, const QString& key)
{
    Registry->OpenKey(key, true);
    Registry->WriteInteger(u"Width"_s, dialog.width());
    Registry->WriteInteger(u"Height"_s, dialog.height());
    for (int i = 0; i < list.columnCount(); ++i)
        Registry->WriteInteger(u"Col%1"_s.arg(i), list.columnWidth(i));
    closeQuietly();
}

TfrmConnection::TfrmConnection(QWidget* owner, const QList<TOldProfile>& found) : QDialog(owner), m_found(found)
{
    setWindowTitle(u"接続先リスト取込"_s);
    setWindowIcon(ObjectImages().icon(8));
    createLayout();
    fillList();
    // Comes last because it needs the list and its columns, and the 640 x 360 set in createLayout
    // as fallback. The five widths match the five header labels.
    LoadListDialogSize(*this, *lstUserID, connectionSizeKey(), {90, 120, 120, 140, 140});
}

TfrmConnection::~TfrmConnection() = default;

void TfrmConnection::createLayout()
{
    lblMessage = new QLabel(u"異なるバージョンのQuarvelに登録された接続先リストを取り込みます"_s, this);
    lblMessage->setObjectName(u"lblMessage"_s);
    actImport = new QAction(ObjectImages().icon(28), u"取込(&I)"_s, this);
    actImport->setObjectName(u"actImport"_s);
    actExit = new QAction(ObjectImages().icon(42), u"終了(&X)"_s, this);
    actExit->setObjectName(u"actExit"_s);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(u"tolMain"_s);
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolMain->addActions({actImport, actExit});

    lstUserID = new QTreeWidget(this);
    lstUserID->setObjectName(u"lstUserID"_s);
    lstUserID->setRootIsDecorated(false);
    lstUserID->setUniformRowHeights(true);
    lstUserID->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstUserID->setHeaderLabels({u"バージョン"_s, u"ユーザーID"_s, u"サーバー"_s, u"データベース"_s, u"コメント"_s});
    // The last column takes whatever width the others leave.
    lstUserID->header()->setStretchLastSection(true);

    auto* top = new QVBoxLayout(this);
    top->addWidget(lblMessage);
    top->addWidget(tolMain);
    top->addWidget(lstUserID, 1);
    resize(640, 360);

    connect(actImport, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this,
            [this] { actImport->setEnabled(!lstUserID->selectedItems().isEmpty()); });
    // The selection signal comes only on a change, so the state for the empty selection at the
    // start is set by hand.
    actImport->setEnabled(false);
}

void TfrmConnection::fillList()
{
    for (const TOldProfile& p : m_found)
        lstUserID->addTopLevelItem(
            new QTreeWidgetItem(QStringList{p.Generation, p.UserID, p.Server, p.DataBase, p.Comment}));
}

// Returns the profiles in list order, not in the order they were clicked: with rows 2 and 0
// selected the result is m_found[0], m_found[2].
QList<TOldProfile> TfrmConnection::selectedProfiles() const
{
    QList<TOldProfile> out;
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i)
        if (lstUserID->topLevelItem(i)->isSelected())
            out << m_found[i];
    return out;
}

// Accept and reject both end here, so the layout is kept after a cancel too.
void TfrmConnection::done(int result)
{
    SaveListDialogSize(*this, *lstUserID, connectionSizeKey());
    QDialog::done(result);
}

// True only after an import; false when the scan found nothing, which is told in a box, or when
// the user left the dialog, which is not.
bool TfrmConnection::ShowWindow(QWidget* owner, const QList<TLogonProfile>& AList)
{
    const QList<TOldProfile> found = ScanOldProfiles();
    if (found.isEmpty()) {
        MsgBox(u"取込可能な接続情報が見つかりません。"_s, MB_ICONINFORMATION);
        return false;
    }
    TfrmConnection window(owner, found);
    if (window.exec() != QDialog::Accepted)
        return false;
    ImportOldProfiles(window.selectedProfiles(), AList);
    MsgBox(u"接続情報を取り込みました。"_s, MB_ICONINFORMATION);
    return true;
}
