// The conversion panel of the editor frame: the rule box with the user's rules, and both
// conversions on the editor's text.
#include "core/qvreg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "rmemo_test.h"
#include "sqleditor_boxes_test.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace rmemo_rules_test {

using namespace Qt::StringLiterals;

namespace {

// Prepares user rules in the store, drives the rule box and its buttons, and reads results back
// from the store itself, so a test sees what was really saved and not only what the panel shows.
// Rules must be stored before ShowData, which loads them.
class ConversionRulesPanel : public MemoFrameTest {
protected:
    // User rules named so, from slot 0 on, stored before the frame loads them.
    void storeRules(const QStringList& names) const
    {
        TRuleInf info;
        for (int i = 0; i < names.size(); ++i) {
            info.wRuleDtl[i] = BuiltInRule(rtPERL);
            info.wRuleDtl[i].sRuleNm = names[i];
            // Each slot gets its own row start, such as "row1 " for slot 1, so the field shows
            // which slot was loaded.
            info.wRuleDtl[i].sRowSt = u"row%1 "_s.arg(i);
        }
        // Saves all thirty slots; those beyond the given names keep an empty name and therefore
        // stay free.
        SaveRules(*Registry, info);
    }

    // The user's rules follow the built-in ones in the box, so reading starts at kRuleTypeCount.
    // The order is the one shown, with free slots left out.
    QStringList userEntries() const
    {
        QStringList names;
        auto* box = child<QComboBox>(u"cmbRule"_s);
        for (int i = kRuleTypeCount; i < box->count(); ++i)
            names.append(box->itemText(i));
        return names;
    }

    // Reads the name from the store, where an empty string means a free slot. A missing value
    // reads the same way.
    QString slotName(int slot) const
    {
        return std::get<QString>(
            store->value(u"Software\\Tolvaris\\QVL3\\EDITOR\\USER_RULE%1"_s.arg(slot), u"RuleNm"_s)
                .value_or(SettingsValue(QString())));
    }

    // A missing value counts as 0, the first built-in rule. The store holds the number unsigned,
    // and the cast brings a stored quint32(-1) back as -1.
    int storedIndex() const
    {
        return int(std::get<quint32>(store->value(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"ItemIndex"_s)
                                         .value_or(SettingsValue(quint32(0)))));
    }

    void select(int index) const
    {
        auto* box = child<QComboBox>(u"cmbRule"_s);
        box->setCurrentIndex(index);
        // Qt sends activated only when the user picks an entry, not when the index is set by code,
        // so the signal is emitted here to make the frame react as it would to a choice.
        emit box->activated(index);
    }

    // Runs "ルールの追加", typing name when the prompt shows; the messages shown.
    QStringList addRule(const QString& name, bool prompted = true) const
    {
        // Must exist before the click and until the texts are read, as it collects the message
        // boxes that the click brings up.
        BoxAnswers boxes;
        if (prompted) {
            // Registered before the click because the prompt is modal: btnRuleAddClick does not
            // return until the dialog has been answered.
            whenModal<QDialog>([name](QDialog& dlg) {
                namedChild<QLineEdit>(dlg, u"Value"_s)->setText(name);
                namedChild<QPushButton>(dlg, u"OK"_s)->click();
            });
        }
        frame->btnRuleAddClick();
        return boxes.texts;
    }

    QLineEdit* rowSt() const { return child<QLineEdit>(u"txtRowSt"_s); }
};

} // namespace

TEST_F(ConversionRulesPanel, AddsUpToThirtyRulesAndRefusesTheThirtyFirst)
{
    QStringList names;
    // Fills slots 0 to 28, which leaves slot 29 as the only free one.
    for (int i = 0; i < 29; ++i)
        names.append(u"R%1"_s.arg(i));
    storeRules(names);
    frame->ShowData();
    select(rtJAVA);
    // Typed after the selection, since choosing a rule overwrites the fields with that rule's
    // values.
    rowSt()->setText(u"typed "_s);

    EXPECT_EQ(addRule(u"Java、C++"_s), QStringList{u"ルールを追加しました。"_s}) << "a built-in name is a user rule";
    EXPECT_EQ(slotName(29), u"Java、C++"_s);
    // With every slot in use, the position in the box is the number of built-in rules plus the
    // slot number. The new rule becomes the selected one and its index is stored at once.
    EXPECT_EQ(child<QComboBox>(u"cmbRule"_s)->currentIndex(), kRuleTypeCount + 29);
    EXPECT_EQ(storedIndex(), kRuleTypeCount + 29);
    EXPECT_EQ(rowSt()->text(), u"typed "_s) << "the new rule took the fields as they stood";
    EXPECT_TRUE(child<QPushButton>(u"btnRuleDel"_s)->isEnabled());

    // The full list is noticed before a name is asked for, so no prompt may be expected here.
    EXPECT_EQ(addRule(u"R30"_s, false), QStringList{u"ルールの追加は最大30件です。"_s});
    EXPECT_EQ(userEntries().size(), 30);
}

TEST_F(ConversionRulesPanel, RefusesBlankAndDuplicateNames)
{
    storeRules({u"Mine"_s});
    frame->ShowData();
    EXPECT_EQ(addRule(u"   "_s), QStringList{u"ルール名の空白は指定できません。"_s});
    // The check ignores outer blanks, but the message quotes the name as it was typed.
    EXPECT_EQ(addRule(u" Mine "_s), QStringList{u"ルール名【 Mine 】は既に登録されています。"_s});
    EXPECT_EQ(userEntries(), QStringList{u"Mine"_s});
}

TEST_F(ConversionRulesPanel, DeletedSlotIsReusedAndListedFirst)
{
    storeRules({u"A"_s, u"B"_s, u"C"_s});
    frame->ShowData();
    // The first entry behind the built-in rules is slot 0, the rule named "A".
    select(kRuleTypeCount);
    EXPECT_EQ(rowSt()->text(), u"row0 "_s);
    {
        // One answer serves two boxes: the question needs a Yes, and the second box only reports
        // the deletion.
        BoxAnswers boxes({IDYES});
        frame->btnRuleDelClick();
        EXPECT_EQ(boxes.texts, (QStringList{u"ルール【A】を削除しますか？"_s, u"ルールを削除しました。"_s}));
    }
    EXPECT_EQ(slotName(0), QString());
    // Deleting empties the slot and does not move the others, so "B" and "C" keep slots 1 and 2.
    EXPECT_EQ(userEntries(), (QStringList{u"B"_s, u"C"_s}));
    EXPECT_EQ(child<QComboBox>(u"cmbRule"_s)->currentIndex(), 0);
    EXPECT_EQ(rowSt()->text(), u"sql = sql + "_s) << "the first built-in rule is shown";
    EXPECT_EQ(storedIndex(), 0);

    addRule(u"D"_s);
    EXPECT_EQ(slotName(0), u"D"_s);
    // Loading again lists the rules in slot order. "D" took the freed slot 0 and so comes before
    // the older "B" and "C".
    frame->ShowData();
    EXPECT_EQ(userEntries(), (QStringList{u"D"_s, u"B"_s, u"C"_s}));
}

TEST_F(ConversionRulesPanel, DeleteAndUpdateAskFirst)
{
    storeRules({u"A"_s});
    frame->ShowData();
    select(kRuleTypeCount);
    rowSt()->setText(u"changed "_s);
    {
        // Both questions are answered with No. Just the two questions appear and no report
        // follows, which shows that neither action went ahead.
        BoxAnswers boxes({IDNO, IDNO});
        frame->btnRuleUpdClick();
        frame->btnRuleDelClick();
        EXPECT_EQ(boxes.texts, (QStringList{u"ルール【A】を更新しますか？"_s, u"ルール【A】を削除しますか？"_s}));
    }
    EXPECT_EQ(userEntries(), QStringList{u"A"_s});
    {
        BoxAnswers boxes({IDYES});
        frame->btnRuleUpdClick();
        EXPECT_EQ(boxes.texts.value(1), u"ルールを更新しました。"_s);
    }
    // After a Yes the update writes the fields as they stand into the slot of the selected rule,
    // here slot 0.
    EXPECT_EQ(store->value(u"Software\\Tolvaris\\QVL3\\EDITOR\\USER_RULE0"_s, u"RowSt"_s),
              SettingsValue(u"changed "_s));
}

TEST_F(ConversionRulesPanel, EveryShowDataListsEachRuleOnceAndAStaleIndexSelectsNothing)
{
    storeRules({u"A"_s, u"B"_s});
    // With two user rules the box has kRuleTypeCount + 2 entries, so index 20 points behind the
    // last one.
    store->setValue(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"ItemIndex"_s, SettingsValue(quint32(20)));
    frame->ShowData();
    // With nothing selected there is no rule to fill the fields from, so a second ShowData must
    // leave this text alone. It must also not append the user rules a second time.
    rowSt()->setText(u"kept"_s);
    frame->ShowData();
    EXPECT_EQ(userEntries(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(child<QComboBox>(u"cmbRule"_s)->currentIndex(), -1);
    EXPECT_EQ(rowSt()->text(), u"kept"_s);
    EXPECT_FALSE(child<QPushButton>(u"btnRuleDel"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u"btnRuleUpd"_s)->isEnabled());
    // ShowData stores the index the box ended up with. The -1 for no selection is kept as an
    // unsigned number.
    EXPECT_EQ(store->value(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"ItemIndex"_s), SettingsValue(quint32(-1)));

    // Choosing a valid entry recovers from the state without a selection and fills the fields from
    // slot 1.
    select(kRuleTypeCount + 1);
    EXPECT_EQ(rowSt()->text(), u"row1 "_s);
    select(rtVB);
    EXPECT_EQ(child<QLineEdit>(u"txtBefore2"_s)->text(), QString()) << "rows the rule does not use are emptied";
    EXPECT_EQ(storedIndex(), int(rtVB));
}

TEST_F(ConversionRulesPanel, SourceOfTheWholeTextGoesToTheClipboard)
{
    frame->ShowData();
    select(rtJAVA);
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"select * from T where a = 1"_s);
    {
        BoxAnswers boxes;
        // Goes through the button and not the method, so the button's connection is covered too.
        child<QPushButton>(u"btnSource"_s)->click();
        EXPECT_EQ(boxes.texts, QStringList{u"エディタの文字列をソース化してクリップボードへ転送しました。"_s});
    }
    // Without a selection the whole text is converted and each of its lines counts as ending with
    // a break, so the source ends with \r\n although the editor's text does not.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"sql = sql + \" select * from T where a = 1\";\r\n"_s);
    EXPECT_EQ(memo.text(), u"select * from T where a = 1"_s);
}

TEST_F(ConversionRulesPanel, BothConversionsWidenASelectionToWholeLines)
{
    frame->ShowData();
    select(rtDELPHI);
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"select 'a'\r\nfrom T\r\nwhere x = 1"_s);
    // Runs from inside "select" to inside "from". It widens to both lines whole, (0,0) to (1,6),
    // as "from T" has six characters.
    memo.setSelection(0, 3, 1, 2);
    {
        BoxAnswers boxes;
        frame->ConvertToSource();
    }
    // The widened selection ends at the end of a line and not behind its break, so the last row
    // has none either. The third line is not converted.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"sql := sql + ' select ''a''';\r\nsql := sql + ' from T';"_s);
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    memo.getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    EXPECT_EQ(std::tuple(fromLine, fromIndex, toLine, toIndex), std::tuple(0, 0, 1, 6));

    memo.setText(u"x\r\nsql := sql + ' select ''a''';\r\nsql := sql + ' from T';\r\ny"_s);
    // Ends at column 0 of the last line, so "y" is left out and the break before it belongs to the
    // selection. The replaced text therefore keeps that break and "y" stays on its own line.
    memo.setSelection(1, 4, 3, 0);
    frame->ConvertToSQL();
    EXPECT_EQ(memo.text(), u"x\r\n select 'a'\r\n from T\r\ny"_s);
    EXPECT_EQ(memo.selectedText(), u" select 'a'\r\n from T\r\n"_s);
}

TEST_F(ConversionRulesPanel, ConvertingBackWithoutSelectionReplacesAndSelectsTheWholeText)
{
    frame->ShowData();
    select(rtVB);
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"sql = sql & \" select \"\"q\"\"\"\r\nsql = sql & \" from T\""_s);
    frame->ConvertToSQL();
    // Each line loses everything outside its outer quotes and the doubled quotes become single
    // ones. The result ends with a break that the text did not have before.
    EXPECT_EQ(memo.text(), u" select \"q\"\r\n from T\r\n"_s);
    EXPECT_EQ(memo.selectedText(), memo.text());
    memo.undo();
    EXPECT_EQ(memo.text(), u"sql = sql & \" select \"\"q\"\"\"\r\nsql = sql & \" from T\""_s) << "one undo step";
}

} // namespace rmemo_rules_test
