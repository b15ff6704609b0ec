// The table window's temporal page: the history table and the period columns of a
// system-versioned table.
#include "objects/tables/ftable.h"

#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "shell/fobject.h"
#include "sqleditor/ftablelist.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A period column's group: the label, the column box and its hidden box.
QGroupBox* periodGroup(QWidget* parent, const QString& title, QLabel*& label, TqvComboBox* box, TqvCheckBox*& hidden)
{
    // The caller creates box, because it needs its own drop-down handler; here it only moves into
    // the group and becomes editable. The label and the hidden box are created here and handed
    // back through their reference parameters.
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    label = new QLabel(u"列名(必須)"_s, group);
    box->setParent(group);
    box->setEditable(true);
    hidden = new TqvCheckBox(group);
    hidden->setText(u"隠し項目(HIDDEN)"_s);
    grid->addWidget(label, 0, 0);
    grid->addWidget(box, 0, 1);
    grid->addWidget(hidden, 0, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

// Builds the page from the top down: the create box, then grpTemporal with the history table group
// and the two period groups. No signals are wired here; connectTemporal() does that and uses these
// widgets, so it has to run afterwards.
void TfrmTable::createTemporalPage()
{
    tabTemporal = new QWidget(pagObject);
    tabTemporal->setObjectName(u"tabTemporal"_s);
    auto* page = new QVBoxLayout(tabTemporal);
    page->setContentsMargins(0, 4, 5, 4);

    // This box stands outside grpTemporal and is not in the list of setTemporalControlsEnabled(),
    // so it stays usable to switch the others on again.
    chkCreateTmpTbl = new TqvCheckBox(tabTemporal);
    chkCreateTmpTbl->setObjectName(u"chkCreateTmpTbl"_s);
    chkCreateTmpTbl->setText(u"テンポラルテーブルとして作成"_s);
    page->addWidget(chkCreateTmpTbl);

    grpTemporal = new QGroupBox(tabTemporal);
    grpTemporal->setObjectName(u"grpTemporal"_s);
    auto* inner = new QVBoxLayout(grpTemporal);
    page->addWidget(grpTemporal);
    page->addStretch(1);

    grpSelectTmpHistTbl = new QGroupBox(u"履歴テーブルの指定 (指定しない場合はSQLServerにて自動的に作成)"_s, grpTemporal);
    grpSelectTmpHistTbl->setObjectName(u"grpSelectTmpHistTbl"_s);
    auto* history = new QGridLayout(grpSelectTmpHistTbl);
    lblTmpHistSchemaName = new QLabel(u"所有者"_s, grpSelectTmpHistTbl);
    cmbTmpHistSchema = new TqvComboBox(grpSelectTmpHistTbl);
    cmbTmpHistSchema->setObjectName(u"cmbTmpHistSchema"_s);
    // A fixed list: showTemporal() and btnTmpHistTblSelectClick() therefore choose an entry by its
    // index instead of writing text.
    cmbTmpHistSchema->setEditable(false);
    lblTmpHistTblName = new QLabel(u"テーブル名"_s, grpSelectTmpHistTbl);
    txtTmpHistTblName = new TqvStrEdit(grpSelectTmpHistTbl);
    txtTmpHistTblName->setObjectName(u"txtTmpHistTblName"_s);
    btnTmpHistTblSelect = new QPushButton(u"テーブル一覧で指定"_s, grpSelectTmpHistTbl);
    btnTmpHistTblSelect->setObjectName(u"btnTmpHistTblSelect"_s);
    btnTmpHistTblOpen = new QPushButton(u"履歴テーブルを表示"_s, grpSelectTmpHistTbl);
    btnTmpHistTblOpen->setObjectName(u"btnTmpHistTblOpen"_s);
    chkTmpConsistency = new TqvCheckBox(grpSelectTmpHistTbl);
    chkTmpConsistency->setObjectName(u"chkTmpConsistency"_s);
    chkTmpConsistency->setText(u"作成時に履歴テーブルのデータと整合性チェックを行う(DATA_CONSISTENCY_CHECK)"_s);
    history->addWidget(lblTmpHistSchemaName, 0, 0);
    history->addWidget(cmbTmpHistSchema, 0, 1);
    history->addWidget(lblTmpHistTblName, 1, 0);
    history->addWidget(txtTmpHistTblName, 1, 1);
    history->addWidget(btnTmpHistTblSelect, 1, 2);
    history->addWidget(btnTmpHistTblOpen, 1, 3);
    history->addWidget(chkTmpConsistency, 2, 0, 1, 4);
    history->setColumnStretch(1, 1);
    inner->addWidget(grpSelectTmpHistTbl);

    // A period column: its group, the box (filled from the grid when it drops down) and
    // its hidden box, named after the part ("Start", "End").
    const auto period = [&](const QString& part, const QString& title, QGroupBox*& group, QLabel*& label,
                            TqvComboBox*& box, TqvCheckBox*& hidden) {
        // box is captured by reference: it names the member that this very assignment fills, so a
        // copy taken here would hold the pointer from before the box existed. The member outlives
        // this call, and the handler reads it when the list drops down.
        box = new DropDownComboBox(grpTemporal, [this, &box] { cmbTmpHistColDropDown(box); });
        box->setObjectName(u"cmbTmpHist"_s + part + u"Col"_s);
        group = periodGroup(grpTemporal, title, label, box, hidden);
        group->setObjectName(u"grpTmpHist"_s + part + u"Col"_s);
        hidden->setObjectName(u"chkTmpHist"_s + part + u"ColHidden"_s);
        inner->addWidget(group);
    };
    period(u"Start"_s, u"期間開始列の指定"_s, grpTmpHistStartCol, lblTmpHistStartCol, cmbTmpHistStartCol,
           chkTmpHistStartColHidden);
    period(u"End"_s, u"期間終了列の指定"_s, grpTmpHistEndCol, lblTmpHistEndCol, cmbTmpHistEndCol, chkTmpHistEndColHidden);
}

void TfrmTable::connectTemporal()
{
    // toggled also fires for setChecked(), but only when the state really changes, so
    // showTemporal() can reach this handler too.
    connect(chkCreateTmpTbl, &QCheckBox::toggled, this, [this] { chkCreateTmpTblClick(); });
    const auto historyChanged = [this] {
        OnChange();
        updateConsistencyEnabled();
    };
    // Schema and table name share one handler, since the consistency box depends on the two
    // together.
    connect(cmbTmpHistSchema, &QComboBox::currentTextChanged, this, historyChanged);
    connect(txtTmpHistTblName, &QLineEdit::textChanged, this, historyChanged);
    for (TqvComboBox* box : {cmbTmpHistStartCol, cmbTmpHistEndCol})
        connect(box, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    for (TqvCheckBox* box : {chkTmpHistStartColHidden, chkTmpHistEndColHidden})
        connect(box, &QCheckBox::toggled, this, [this] { OnChange(); });
    // An exception must not travel out of a slot into Qt's event loop, and
    // btnTmpHistTblOpenClick() leaves by throwing SilentAbort, so the button handlers go through
    // runAction().
    connect(btnTmpHistTblSelect, &QPushButton::clicked, this, [this] { runAction([this] { btnTmpHistTblSelectClick(); }); });
    connect(btnTmpHistTblOpen, &QPushButton::clicked, this, [this] { runAction([this] { btnTmpHistTblOpenClick(); }); });
}

// chkTmpConsistency is not in the list, but as a child of grpSelectTmpHistTbl it is disabled along
// with the group. When the group is enabled again, Qt gives the box back its own state, the one
// set last by updateConsistencyEnabled() or showTemporal().
void TfrmTable::setTemporalControlsEnabled(bool on)
{
    // The element type is spelled out because the list mixes labels, boxes and buttons, from which
    // no common pointer type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblTmpHistSchemaName, cmbTmpHistSchema, grpSelectTmpHistTbl, lblTmpHistTblName, txtTmpHistTblName,
             btnTmpHistTblSelect, btnTmpHistTblOpen, lblTmpHistStartCol, cmbTmpHistStartCol, chkTmpHistStartColHidden,
             lblTmpHistEndCol, cmbTmpHistEndCol, chkTmpHistEndColHidden})
        w->setEnabled(on);
}

void TfrmTable::chkCreateTmpTblClick()
{
    setTemporalControlsEnabled(chkCreateTmpTbl->isChecked());
    SetModified(true);
    UpdateActions();
}

// The check needs a named history table: schema "dbo" with an empty table name leaves the box
// disabled, and both filled enable it. Only the enabled state changes here, never the tick.
void TfrmTable::updateConsistencyEnabled()
{
    chkTmpConsistency->setEnabled(!txtTmpHistTblName->text().isEmpty() && !cmbTmpHistSchema->currentText().isEmpty());
}

void TfrmTable::showTemporal(const TableTemporal& temporal)
{
    m_temporalPageAllowed = temporal.pageVisible();
    chkCreateTmpTbl->setChecked(temporal.create);
    // findText() gives -1 for a schema that is not in the list, and index -1 leaves the box
    // without a selection.
    cmbTmpHistSchema->setCurrentIndex(cmbTmpHistSchema->findText(temporal.historySchema));
    txtTmpHistTblName->setText(temporal.historyTable);
    cmbTmpHistStartCol->setEditText(temporal.startColumn);
    chkTmpHistStartColHidden->setChecked(temporal.startHidden);
    cmbTmpHistEndCol->setEditText(temporal.endColumn);
    chkTmpHistEndColHidden->setChecked(temporal.endHidden);
    // These two lines have to follow the schema and the table name: changing those runs
    // updateConsistencyEnabled(), which would enable the box again for a table that already has a
    // history table.
    chkTmpConsistency->setChecked(true);
    chkTmpConsistency->setEnabled(false);
    // Taken after the boxes are filled, so the three values hold the loaded state and not that of
    // the table shown before.
    bBeforechkCreateTmpTbl = chkCreateTmpTbl->isChecked();
    bBeforechkTmpHistStartColHidden = chkTmpHistStartColHidden->isChecked();
    bBeforechkTmpHistEndColHidden = chkTmpHistEndColHidden->isChecked();
    updateTemporalPageVisibility();
}

void TfrmTable::cmbTmpHistColDropDown(TqvComboBox* box)
{
    // The candidates are worked out from the grid's rows at each drop-down, so column edits made
    // since the last time are taken into account.
    refillDropDown(box, PeriodColumnCandidates(GridRows()));
}

void TfrmTable::btnTmpHistTblSelectClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // With no history schema chosen yet, the list opens at the schema of the table itself.
    const QString schema =
        cmbTmpHistSchema->currentText().isEmpty() ? cmbSchema->currentText() : cmbTmpHistSchema->currentText();
    QStringList chosen;
    TfrmTableList::ShowWindow(*owner, chosen, TableListMode::Single, cmbDatabase->currentText(), schema);
    // One table comes back as its schema and its name.
    if (chosen.size() != 2)
        return;
    // The box takes no typed text, so a chosen schema it does not hold is appended first and then
    // selected.
    const int at = cmbTmpHistSchema->findText(chosen[0]);
    if (at >= 0) {
        cmbTmpHistSchema->setCurrentIndex(at);
    } else {
        cmbTmpHistSchema->addItem(chosen[0]);
        cmbTmpHistSchema->setCurrentIndex(cmbTmpHistSchema->count() - 1);
    }
    txtTmpHistTblName->setText(chosen[1]);
}

void TfrmTable::btnTmpHistTblOpenClick()
{
    // An empty text gives the message, puts the focus on the box to fill and throws, so nothing
    // after the failed check runs.
    const auto require = [](QWidget* box, const QString& text, const QString& message) {
        if (!text.isEmpty())
            return;
        MsgBox(message, MB_ICONWARNING);
        box->setFocus();
        throw SilentAbort();
    };
    // The schema is checked first: with both boxes empty only its message appears, and the table
    // name's turn comes at the next click.
    require(cmbTmpHistSchema, cmbTmpHistSchema->currentText(), u"所有者を入力してください。"_s);
    require(txtTmpHistTblName, txtTmpHistTblName->text(), u"テーブル名を入力してください。"_s);
    if (TfrmObject* owner = OwnerForm())
        owner->OpenObject(45, cmbDatabase->currentText(), cmbTmpHistSchema->currentText(), txtTmpHistTblName->text(),
                          omData, true, 0, QString());
}
