// The palette's panel "SQLのプログラムソース化": the rule box, the rule's fields and the two
// conversions.
#include "sqleditor/rmemo.h"

#include "controls/qvinputdlg.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fddlpreview.h"
#include "sqleditor/rmemo_editor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit* field(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The object name is more than a label: btnClick tells the two conversion buttons apart by it.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(caption);
    return b;
}

} // namespace

// Builds the panel without a parent, so the caller has to give it one or delete it. The box,
// fields and buttons kept as members must exist before the other rule methods run, since these use
// them unchecked.
QWidget* TfraMemo::createConvertPanel()
{
    auto* cpnlConvert = new QWidget;
    cpnlConvert->setObjectName(u"cpnlConvert"_s);

    cmbRule = new QComboBox(cpnlConvert);
    cmbRule->setObjectName(u"cmbRule"_s);
    auto* btnRuleAdd = button(cpnlConvert, u"btnRuleAdd"_s, u"ルールの追加"_s);
    btnRuleDel = button(cpnlConvert, u"btnRuleDel"_s, u"ルールの削除"_s);
    btnRuleUpd = button(cpnlConvert, u"btnRuleUpd"_s, u"ルールの更新"_s);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(new QLabel(u"ルール"_s, cpnlConvert));
    ruleRow->addWidget(cmbRule, 1);
    auto* ruleButtons = new QHBoxLayout;
    ruleButtons->addWidget(btnRuleAdd);
    ruleButtons->addWidget(btnRuleDel);
    ruleButtons->addWidget(btnRuleUpd);

    auto* grpRule = new QGroupBox(u"ルール指定"_s, cpnlConvert);
    txtRowSt = field(grpRule, u"txtRowSt"_s);
    txtRowEd = field(grpRule, u"txtRowEd"_s);
    txtStrChar = field(grpRule, u"txtStrChar"_s);
    auto* form = new QFormLayout;
    form->addRow(u"行頭テキスト"_s, txtRowSt);
    form->addRow(u"行末テキスト"_s, txtRowEd);
    form->addRow(u"文字列記号"_s, txtStrChar);
    auto* grpEscape = new QGroupBox(u"文字列のエスケープ"_s, grpRule);
    auto* escapes = new QGridLayout(grpEscape);
    escapes->addWidget(new QLabel(u"変換前"_s, grpEscape), 0, 0);
    escapes->addWidget(new QLabel(u"変換後"_s, grpEscape), 0, 2);
    for (int i = 0; i < 3; ++i) {
        txtBefore[i] = field(grpEscape, u"txtBefore%1"_s.arg(i + 1));
        txtAfter[i] = field(grpEscape, u"txtAfter%1"_s.arg(i + 1));
        escapes->addWidget(txtBefore[i], i + 1, 0);
        escapes->addWidget(new QLabel(u"→"_s, grpEscape), i + 1, 1);
        escapes->addWidget(txtAfter[i], i + 1, 2);
    }
    chkHdSpaceOn = new QCheckBox(u"ソース出力時に先頭空白を付加する"_s, grpRule);
    chkHdSpaceOn->setObjectName(u"chkHdSpaceOn"_s);
    auto* ruleLayout = new QVBoxLayout(grpRule);
    ruleLayout->addLayout(form);
    ruleLayout->addWidget(grpEscape);
    ruleLayout->addWidget(chkHdSpaceOn);

    auto* btnSource = button(cpnlConvert, u"btnSource"_s, u"ソースの出力"_s);
    auto* btnSQL = button(cpnlConvert, u"btnSQL"_s, u"SQLに戻す"_s);
    auto* convertButtons = new QHBoxLayout;
    convertButtons->addWidget(btnSource);
    convertButtons->addWidget(btnSQL);

    auto* layout = new QVBoxLayout(cpnlConvert);
    layout->addLayout(ruleRow);
    layout->addLayout(ruleButtons);
    layout->addWidget(grpRule);
    layout->addLayout(convertButtons);
    layout->addStretch();

    // activated reports only a choice by the user. Code that calls setCurrentIndex has to call
    // cmbRuleChange itself, as the add and delete handlers do.
    connect(cmbRule, &QComboBox::activated, this, &TfraMemo::cmbRuleChange);
    connect(btnRuleAdd, &QPushButton::clicked, this, &TfraMemo::btnRuleAddClick);
    connect(btnRuleDel, &QPushButton::clicked, this, &TfraMemo::btnRuleDelClick);
    connect(btnRuleUpd, &QPushButton::clicked, this, &TfraMemo::btnRuleUpdClick);
    connect(btnSource, &QPushButton::clicked, this, [this, btnSource] { btnClick(btnSource); });
    connect(btnSQL, &QPushButton::clicked, this, [this, btnSQL] { btnClick(btnSQL); });
    fillRuleBox();
    // The box starts on a built-in rule, which can be neither deleted nor updated; cmbRuleChange
    // enables the buttons for a user rule.
    btnRuleDel->setEnabled(false);
    btnRuleUpd->setEnabled(false);
    return cpnlConvert;
}

// The fields hold no rule name, so sRuleNm stays empty and whoever stores the result has to set
// it. The conversions read the rule from here too, so edits in the fields count without being
// saved.
TRuleDetails TfraMemo::ruleFields() const
{
    TRuleDetails r;
    r.sRowSt = txtRowSt->text();
    r.sRowEd = txtRowEd->text();
    r.sStrChar = txtStrChar->text();
    r.bHdSpaceOn = chkHdSpaceOn->isChecked();
    r.sBefore1 = txtBefore[0]->text();
    r.sAfter1 = txtAfter[0]->text();
    r.sBefore2 = txtBefore[1]->text();
    r.sAfter2 = txtAfter[1]->text();
    r.sBefore3 = txtBefore[2]->text();
    r.sAfter3 = txtAfter[2]->text();
    return r;
}

void TfraMemo::setRuleFields(const TRuleDetails& rule)
{
    txtRowSt->setText(rule.sRowSt);
    txtRowEd->setText(rule.sRowEd);
    txtStrChar->setText(rule.sStrChar);
    chkHdSpaceOn->setChecked(rule.bHdSpaceOn);
    const auto escapes = rule.escapes();
    for (int i = 0; i < 3; ++i) {
        txtBefore[i]->setText(escapes[i].first);
        txtAfter[i]->setText(escapes[i].second);
    }
}

void TfraMemo::fillRuleBox()
{
    cmbRule->clear();
    cmbRule->addItems(RuleBoxEntries(L_wRuleInf));
}

// This member hides the free function of the same name, so the leading :: is needed to reach it.
// With no Registry the index stays as it was.
void TfraMemo::LoadRuleIndex()
{
    if (Registry)
        L_wRuleInf.iItemIndex = ::LoadRuleIndex(*Registry);
}

void TfraMemo::LoadRules()
{
    if (Registry)
        ::LoadRules(*Registry, L_wRuleInf);
    // Runs without a Registry too, so that the built-in rules are listed in any case.
    fillRuleBox();
}

void TfraMemo::SaveRuleIndex()
{
    if (Registry)
        ::SaveRuleIndex(*Registry, L_wRuleInf.iItemIndex);
}

void TfraMemo::SaveRules()
{
    if (Registry)
        ::SaveRules(*Registry, L_wRuleInf);
}

// Positions below kRuleTypeCount are built-in rules and equal their TRuleType. Behind them the
// position doesn't give the slot, because free slots aren't listed: with only slots 0 and 2 in
// use, the second user entry is slot 2. So a user rule is found by its name. Index -1 matches
// neither branch, leaves the fields alone and disables both buttons.
void TfraMemo::cmbRuleChange()
{
    const int index = cmbRule->currentIndex();
    if (index >= 0 && index < kRuleTypeCount) {
        setRuleFields(BuiltInRule(TRuleType(index)));
    } else if (const QString entry = cmbRule->currentText(); index >= kRuleTypeCount && !entry.isEmpty()) {
        for (const TRuleDetails& slot : L_wRuleInf.wRuleDtl) {
            if (slot.sRuleNm == entry)
                setRuleFields(slot);
        }
    }
    btnRuleUpd->setEnabled(index >= kRuleTypeCount);
    btnRuleDel->setEnabled(index >= kRuleTypeCount);
    L_wRuleInf.iItemIndex = index;
    SaveRuleIndex();
}

// The new rule takes its content from the fields on the panel; the dialog asks only for the name.
// Nothing is stored until the limit, the name and the free slot have been checked in turn.
void TfraMemo::btnRuleAddClick()
{
    if (cmbRule->count() >= kRuleTypeCount + kUserRuleCount) {
        MsgBox(u"ルールの追加は最大30件です。"_s, MB_ICONWARNING);
        return;
    }
    QString name;
    QString owner;
    if (!InputCopyOwner(u"ルール名の入力"_s, u"ルール名を入力して下さい。"_s, name, {}, {}, owner, false))
        return;
    switch (CheckNewRuleName(L_wRuleInf, name)) {
    case RuleNameCheck::Blank:
        MsgBox(u"ルール名の空白は指定できません。"_s, MB_ICONWARNING);
        return;
    case RuleNameCheck::Duplicate:
        MsgBox(u"ルール名【"_s + name + u"】は既に登録されています。"_s, MB_ICONWARNING);
        return;
    case RuleNameCheck::Ok:
        break;
    }
    const int slot = FirstFreeRuleSlot(L_wRuleInf);
    if (slot < 0) {   // every slot named while the box lists fewer: the same limit
        MsgBox(u"ルールの追加は最大30件です。"_s, MB_ICONWARNING);
        return;
    }
    TRuleDetails added = ruleFields();
    added.sRuleNm = name;
    L_wRuleInf.wRuleDtl[slot] = added;
    cmbRule->addItem(name);
    L_wRuleInf.iItemIndex = cmbRule->count() - 1;
    SaveRules();
    // Moves the box to the new entry; cmbRuleChange then fills the fields from the slot, enables
    // the two buttons and saves the index, which SaveRules doesn't write.
    cmbRule->setCurrentIndex(L_wRuleInf.iItemIndex);
    cmbRuleChange();
    MsgBox(u"ルールを追加しました。"_s, MB_ICONINFORMATION);
}

void TfraMemo::btnRuleDelClick()
{
    const QString entry = cmbRule->currentText();
    if (MsgBox(u"ルール【"_s + entry + u"】を削除しますか？"_s, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (const int slot = FindRuleSlot(L_wRuleInf, entry); slot >= 0) {
        // The slot is emptied in place, so the other rules keep theirs, and SaveRules overwrites
        // its stored values with empty ones.
        L_wRuleInf.wRuleDtl[slot] = {};
        SaveRules();
    }
    cmbRule->removeItem(cmbRule->currentIndex());
    // No entry is current while the message is shown; afterwards the first built-in rule is chosen
    // and its fields are loaded.
    cmbRule->setCurrentIndex(-1);
    L_wRuleInf.iItemIndex = 0;
    SaveRuleIndex();
    MsgBox(u"ルールを削除しました。"_s, MB_ICONINFORMATION);
    cmbRule->setCurrentIndex(0);
    cmbRuleChange();
}

void TfraMemo::btnRuleUpdClick()
{
    const QString entry = cmbRule->currentText();
    if (MsgBox(u"ルール【"_s + entry + u"】を更新しますか？"_s, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (const int slot = FindRuleSlot(L_wRuleInf, entry); slot >= 0) {
        TRuleDetails updated = ruleFields();
        // ruleFields leaves the name empty; without this line the update would lose it.
        updated.sRuleNm = entry;
        L_wRuleInf.wRuleDtl[slot] = updated;
        SaveRules();
    }
    MsgBox(u"ルールを更新しました。"_s, MB_ICONINFORMATION);
}

void TfraMemo::btnClick(QObject* Sender)
{
    if (Sender && Sender->objectName() == u"btnSource"_s)
        ConvertToSource();
    else if (Sender && Sender->objectName() == u"btnSQL"_s)
        ConvertToSQL();
}

// With a selection this also changes the editor: the selection grows to whole rows, so that
// ConvertToSQL replaces the rows it converted. Without one the whole text is taken and nothing is
// selected.
ConvertLines TfraMemo::GetConvertLines()
{
    TqvMemo& memo = *txtSQL;
    const auto selection = MemoSelectionSpan(memo);
    if (!selection)
        return WholeTextLines(splitTextLines(memo.text()));
    const WidenedSelection widened = WidenToLines(MemoLines(memo), selection->startRow, selection->startPos,
                                                  selection->endRow, selection->endPos);
    MemoSelect(memo, {widened.startRow, 0, widened.endRow, widened.endPos});
    return widened.text;
}

void TfraMemo::ConvertToSource()
{
    const QString out = ::ConvertToSource(GetConvertLines(), ruleFields());
    QGuiApplication::clipboard()->setText(out);
    MsgBox(u"エディタの文字列をソース化してクリップボードへ転送しました。"_s, MB_ICONINFORMATION);
}

void TfraMemo::ConvertToSQL()
{
    TqvMemo& memo = *txtSQL;
    // Has to come before the selection is tested and read, because GetConvertLines may move its
    // start.
    const QString out = ::ConvertToSQL(GetConvertLines(), ruleFields());
    if (!MemoSelectionSpan(memo))
        memo.selectAll();
    // Scintilla counts positions in bytes, so the new end is taken from the UTF-8 length: "SELECT
    // 名前" has 9 characters but 13 bytes. The start is read before the replacement, which moves the
    // selection.
    const long from = long(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    memo.replaceSelectedText(out);
    const long to = from + long(out.toUtf8().size());
    memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
}
