/*
 * Asks for a path as text in a small modal dialog. Execute is the usual way in: it builds the
 * dialog, puts the caller's path into the box and writes the text back on OK alone, so a cancelled
 * dialog leaves the caller's string as it was. The browse button opens the file dialog that fits
 * the kind and puts the choice into the same box, where it still has to be confirmed with OK.
 */
#include "admin/fserverpath.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ServerPathDialog::ServerPathDialog(QWidget* parent, const QString& caption, Kind kind, const QString& filter)
    : QDialog(parent), m_kind(kind), m_filter(filter)
{
    setObjectName(u"ServerPathDialog"_s);
    setWindowTitle(caption);
    createLayout();
    connect(btnBrowse, &QPushButton::clicked, this, [this] { browse(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ServerPathDialog::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(u"txtPath"_s);
    txtPath->setMinimumWidth(360);
    btnBrowse = new QPushButton(u"参照..."_s, this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    // Buttons in a QDialog are auto-default, so Enter with the focus here would open the file
    // dialog; switched off, Enter stays with OK.
    btnBrowse->setAutoDefault(false);
    row->addWidget(txtPath, 1);
    row->addWidget(btnBrowse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(u"btnCancel"_s);
    layout->addWidget(buttons);
}

void ServerPathDialog::setPath(const QString& path)
{
    txtPath->setText(path);
    // Selected whole, so that typing replaces the proposed path at once.
    txtPath->selectAll();
}

QString ServerPathDialog::path() const
{
    return txtPath->text();
}

void ServerPathDialog::browse()
{
    // The program's own dialog: a native one may not come up at all in a desktop-less session.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    // A path that does not exist on this machine is no use as a starting point; the empty string
    // leaves the starting folder to Qt.
    const QString start = QFileInfo::exists(path()) ? path() : QString();
    QString chosen;
    switch (m_kind) {
    case Kind::Folder:
        chosen = QFileDialog::getExistingDirectory(this, windowTitle(), start, options | QFileDialog::ShowDirsOnly);
        break;
    case Kind::Open:
        chosen = QFileDialog::getOpenFileName(this, windowTitle(), start, m_filter, nullptr, options);
        break;
    case Kind::Save:
        chosen = QFileDialog::getSaveFileName(this, windowTitle(), start, m_filter, nullptr, options);
        break;
    }
    // An empty result means the file dialog was cancelled: the typed text stays.
    if (!chosen.isEmpty())
        setPath(chosen);
}

bool ServerPathDialog::Execute(QWidget* parent, const QString& caption, Kind kind, QString& path, const QString& filter)
{
    ServerPathDialog dialog(parent, caption, kind, filter);
    dialog.setPath(path);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    path = dialog.path();
    return true;
}
