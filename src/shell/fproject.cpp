/*
 * Lets the user tick which of a server's databases are displayed. ShowWindow drives it all: it
 * reads the names through the owner window, has Fill tick those in the server's stored set, runs
 * the dialog and writes the ticked names back. The dialog itself only reads the stored set;
 * writing happens after it was accepted.
 */
#include "shell/fproject.h"

#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/formbounds.h"
#include "shell/fproject_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

bool TfrmProject::ShowWindow(TfrmObject* AOwner, const QString& ProjectName)
{
    Q_UNUSED(ProjectName);
    QStringList databases;
    // Read before the dialog exists, so an error here leaves without a window having appeared.
    AOwner->GetDatabase(databases);
    TfrmProject dialog(AOwner, AOwner->dmSQLServer()->Server());
    dialog.Fill(databases);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is a local object that is only hidden after exec, so its list can still be read
    // here.
    WriteChosenDatabases(AOwner->dmSQLServer()->Server(), dialog.CheckedNames());
    return true;
}

namespace {

// Shared by the window title and OpenFailureText, so the message names the window as the user sees
// it.
const QString kProjectCaption = u"表示データベース設定"_s;

} // namespace

QString TfrmProject::OpenFailureText()
{
    return u"%1を開けませんでした。"_s.arg(kProjectCaption);
}

TfrmProject::TfrmProject(QWidget* owner, const QString& server) : QDialog(owner), m_server(server)
{
    setWindowTitle(kProjectCaption);
    // A fixed dialog with only the system menu (no help or size buttons), above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The layout comes first because it fixes the size that the centring works with. Null centres
    // on the screen, not on the owner.
    createLayout();
    CentreWindowOn(*this, nullptr);
}

TfrmProject::~TfrmProject() = default;

void TfrmProject::createLayout()
{
    auto* label = new QLabel(u"表示するデータベース"_s, this);
    m_chkUserList = new QListWidget(this);
    m_chkUserList->setObjectName(u"chkUserList"_s);
    label->setBuddy(m_chkUserList);
    m_btnOK = new QPushButton(u"OK"_s, this);
    m_btnOK->setObjectName(u"btnOK"_s);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(u"キャンセル"_s, this);
    m_btnCancel->setObjectName(u"btnCancel"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(label);
    top->addWidget(m_chkUserList, 1);
    top->addLayout(buttons);
    setFixedSize(300, 360);

    // accept is virtual and overridden here, so OK passes the check for an empty selection.
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmProject::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmProject::reject);
}

void TfrmProject::Fill(const QStringList& databases)
{
    // One mark for each database at the same index: databases A and B with a stored "b" give false
    // and true.
    const QList<bool> marks = ChosenMarks(databases, ReadChosenDatabases(m_server));
    m_chkUserList->clear();
    for (qsizetype i = 0; i < databases.size(); ++i) {
        // Constructing the item with the list as parent appends it and hands it over to the list,
        // whose clear() deletes it.
        auto* item = new QListWidgetItem(databases[i], m_chkUserList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(marks[i] ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TfrmProject::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < m_chkUserList->count(); ++i) {
        if (m_chkUserList->item(i)->checkState() == Qt::Checked)
            names.append(m_chkUserList->item(i)->text());
    }
    return names;
}

void TfrmProject::accept()
{
    // Returning without QDialog::accept keeps the dialog open, so ShowWindow never stores an empty
    // set.
    if (CheckedNames().isEmpty()) {
        MsgBox(u"表示するデータベースを最低一つは選択して下さい。"_s, MB_ICONWARNING);
        m_chkUserList->setFocus();
        return;
    }
    QDialog::accept();
}
