/*
 * Lets the user change one join: fillFromConnect loads the join's columns and operator into the
 * widgets, and Finish writes them back after the dialog was accepted. Until then the edits live
 * only in the widgets, so cancelling needs no undo. Deleting is the exception: it acts at once on
 * the designer and clears FConnect, which tells Finish that there is nothing left to write.
 */
#include "sqleditor/fsqlbldc.h"

#include "core/widgets/qvhhelp.h"
#include "sqleditor/qvsqlbld.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBuilderConditionHelpContext = 51100;
constexpr int kListRows = 20;

void fillColumns(QComboBox* box, const TqvSQLBuildTable* table, const QString& current)
{
    for (const QString& column : table->ItemList()->columns())
        if (column != u"*"_s)
            box->addItem(column);
    // findText gives -1 for a name that is not in the list in exactly this case, and the box then
    // shows no selection.
    box->setCurrentIndex(box->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

bool TfrmSQLBldConnect::ShowWindow(TqvSQLBuildConnect* AConnect, QWidget* parent)
{
    TfrmSQLBldConnect dialog(AConnect, parent);
    dialog.exec();
    return dialog.Finish();
}

TfrmSQLBldConnect::TfrmSQLBldConnect(TqvSQLBuildConnect* AConnect, QWidget* parent)
    : QDialog(parent), FConnect(AConnect)
{
    setObjectName(u"frmSQLBldConnect"_s);
    setWindowTitle(u"結合"_s);
    SetHelpContext(this, kBuilderConditionHelpContext);
    // The widgets must exist before they can be connected and filled, so this order is fixed.
    createLayout();
    connectSignals();
    fillFromConnect();
}

void TfrmSQLBldConnect::createLayout()
{
    // Takes the combo by reference so that the member itself is set, and returns the box around it
    // for the caller to keep.
    const auto group = [this](const QString& name, QComboBox*& combo) {
        auto* box = new QGroupBox(this);
        box->setObjectName(name);
        combo = new QComboBox(box);
        combo->setMaxVisibleItems(kListRows);
        combo->setMinimumContentsLength(16);
        (new QVBoxLayout(box))->addWidget(combo);
        return box;
    };
    grpTable1 = group(u"grpTable1"_s, cmbColumn1);
    grpTable2 = group(u"grpTable2"_s, cmbColumn2);
    cmbColumn1->setObjectName(u"cmbColumn1"_s);
    cmbColumn2->setObjectName(u"cmbColumn2"_s);

    rdoConnectType = new QGroupBox(u" 結合条件 "_s, this);
    rdoConnectType->setObjectName(u"rdoConnectType"_s);
    rdoConnectTypeGroup = new QButtonGroup(this);
    auto* radios = new QGridLayout(rdoConnectType);
    // The position here becomes the button id, which is read from and stored to the join as its
    // operator, so reordering the captions would change what a join means.
    const QString captions[] = {u"＝"_s, u"＞"_s, u">="_s, u"＜"_s, u"<="_s, u"!="_s};
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(captions[i], rdoConnectType);
        rdoConnectTypeGroup->addButton(radio, i);
        // Fills three rows downwards, then the next column: id 4 lands in row 1, column 1.
        radios->addWidget(radio, i % 3, i / 3);
    }

    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setDefault(true);
    btnDelete = new QPushButton(u"削除"_s, this);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnHelp = new QPushButton(u"ヘルプ"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnOk, btnDelete, btnCancel, btnHelp})
        buttons->addWidget(b);

    auto* tables = new QHBoxLayout;
    tables->addWidget(grpTable1, 1);
    tables->addWidget(rdoConnectType);
    tables->addWidget(grpTable2, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(tables);
    column->addLayout(buttons);
    // The join conditions stand between the two columns and are chosen between them.
    QWidget* previous = cmbColumn1;
    for (QAbstractButton* radio : rdoConnectTypeGroup->buttons()) {
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, cmbColumn2);
}

void TfrmSQLBldConnect::connectSignals()
{
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowWidgetHelp(this); });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        FConnect->FromTable()->designer()->RemoveConnect(FConnect);
        // Cleared before accept, so that Finish returns true without touching the removed join.
        FConnect = nullptr;
        accept();
    });
}

void TfrmSQLBldConnect::fillFromConnect()
{
    grpTable1->setTitle(u' ' + FConnect->FromTable()->TableName() + u" の列選択 "_s);
    grpTable2->setTitle(u' ' + FConnect->ToTable()->TableName() + u" の列選択 "_s);
    fillColumns(cmbColumn1, FConnect->FromTable(), FConnect->FromColumn());
    fillColumns(cmbColumn2, FConnect->ToTable(), FConnect->ToColumn());
    // An operator without a button yields null and leaves the radios unchecked.
    if (QAbstractButton* radio = rdoConnectTypeGroup->button(FConnect->ConnectType()))
        radio->setChecked(true);
}

bool TfrmSQLBldConnect::Finish()
{
    if (result() != QDialog::Accepted)
        return false;
    if (FConnect) {
        FConnect->setColumns(cmbColumn1->currentText(), cmbColumn2->currentText());
        // checkedId is -1 while nothing is checked; that becomes 0, the "＝" operator.
        FConnect->setConnectType(TqvSQLBuildConnectType(std::max(0, rdoConnectTypeGroup->checkedId())));
        FConnect->setJoinType(jtInner);
    }
    return true;
}
