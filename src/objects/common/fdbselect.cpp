/*
 * Shows a modal checklist of database names and hands back the ticked ones. ShowWindow asks the
 * owner for the names, seeds the ticks from the caller's list and overwrites that list only after
 * OK. The check states in the list widget are the sole record of the choice: the two bulk buttons
 * write them, and CheckedNames reads them both for the OK test and for the result.
 */
#include "objects/common/fdbselect.h"

#include "core/widgets/qvsub_msg.h"
#include "shell/fobject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tfrmdbselect::Tfrmdbselect(QWidget* parent, const QStringList& databases, const QStringList& chosen)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmdbselect"_s);
    setWindowTitle(u"参照データベース"_s);
    lblUser = new QLabel(u"参照するDB"_s, this);
    chkUserList = new QListWidget(this);
    chkUserList->setObjectName(u"chkUserList"_s);
    for (const QString& name : databases) {
        auto* item = new QListWidgetItem(name, chkUserList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With databases A, B and C, an empty `chosen` ticks all three, and a `chosen` of B ticks
        // B alone. The comparison is case-sensitive, and a chosen name that is not among
        // `databases` gets no row, so it drops out of the result after OK.
        item->setCheckState(chosen.isEmpty() || chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    btnSelectAll = new QPushButton(u"全て選択"_s, this);
    btnSelectAll->setObjectName(u"btnSelectAll"_s);
    btnClearAll = new QPushButton(u"全て選択解除"_s, this);
    btnClearAll->setObjectName(u"btnClearAll"_s);
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto* side = new QVBoxLayout;
    side->addWidget(btnSelectAll);
    side->addWidget(btnClearAll);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(chkUserList, 1);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUser);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(360, 320);

    connect(btnSelectAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmdbselect::checkAll(bool checked)
{
    for (int i = 0; i < chkUserList->count(); ++i)
        chkUserList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList Tfrmdbselect::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < chkUserList->count(); ++i)
        if (chkUserList->item(i)->checkState() == Qt::Checked)
            names << chkUserList->item(i)->text();
    return names;
}

void Tfrmdbselect::btnOkClick()
{
    // An empty list means "all" to the constructor, so an empty choice must not leave the dialog;
    // it stays open instead.
    if (CheckedNames().isEmpty()) {
        MsgBox(u"参照するデータベースを最低一つは選択して下さい。"_s, MB_ICONWARNING);
        chkUserList->setFocus();
        return;
    }
    accept();
}

bool Tfrmdbselect::ShowWindow(TfrmObject* AOwner, const QString& DBName, QStringList& dbselectNames)
{
    Q_UNUSED(DBName);
    QStringList databases;
    if (AOwner)
        AOwner->GetDatabase(databases);
    // Without an owner the list has no rows, so OK cannot pass its check and the dialog can only
    // be dismissed.
    Tfrmdbselect dialog(AOwner, databases, dbselectNames);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dbselectNames = dialog.CheckedNames();
    return true;
}
