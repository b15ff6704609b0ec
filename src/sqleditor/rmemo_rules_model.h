#pragma once
// Conversion rules: how SQL lines become lines of program source that build the same text in a
// string variable, and back. Eleven rules are built in; the user keeps up to 30 more in the
// settings (EDITOR\USER_RULE0 to 29, the selected entry in EDITOR\ItemIndex).
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

class TqvRegistry;

// The built-in rules, in the order of the rule box; user rules follow from kRuleTypeCount on.
enum TRuleType {
    rtJAVA,
    rtJAVA_BUILDER,
    rtVB,
    rtVB_BUILDER,
    rtC,
    rtC_BUILDER,
    rtDELPHI,
    rtDELPHI_BUILDER,
    rtRUBY,
    rtPERL,
    rtPHP,
};
inline constexpr int kRuleTypeCount = rtPHP + 1;
inline constexpr int kUserRuleCount = 30;

struct TRuleDetails {
    QString sRuleNm;    // "RuleNm": a slot whose trimmed name is empty is free
    QString sRowSt;     // "RowSt": put before each line
    QString sRowEd;     // "RowEd": put after each line
    QString sStrChar;   // "StrChar": the target language's string delimiter
    bool bHdSpaceOn = false;   // "HdSpaceOn": one blank at the start of each string
    QString sBefore1, sAfter1;
    QString sBefore2, sAfter2;
    QString sBefore3, sAfter3;

    // The three escapes (text to replace, its replacement), first to third.
    [[nodiscard]] std::array<std::pair<QString, QString>, 3> escapes() const
    {
        return {{{sBefore1, sAfter1}, {sBefore2, sAfter2}, {sBefore3, sAfter3}}};
    }
    [[nodiscard]] bool isFree() const { return sRuleNm.trimmed().isEmpty(); }
    bool operator==(const TRuleDetails&) const = default;
};

struct TRuleInf {
    int iItemIndex = 0;   // the selected entry of the rule box, -1 for none
    std::array<TRuleDetails, kUserRuleCount> wRuleDtl;
};

// The entry text of a built-in rule and its fields (sRuleNm holds the entry text).
[[nodiscard]] TRuleDetails BuiltInRule(TRuleType type);

// Settings. Keys are created when missing, so every slot exists after the first load; a
// failed save keeps the changes for the store's next save, which reports it.
[[nodiscard]] int LoadRuleIndex(TqvRegistry& reg);
void SaveRuleIndex(TqvRegistry& reg, int index);
void LoadRules(TqvRegistry& reg, TRuleInf& info);
void SaveRules(TqvRegistry& reg, const TRuleInf& info);

// The rule box: the built-in entries, then every named slot in slot order.
[[nodiscard]] QStringList RuleBoxEntries(const TRuleInf& info);

enum class RuleNameCheck { Ok, Blank, Duplicate };
// A new user rule's name: blank after trimming, or equal to a slot's name up to outer blanks.
// Built-in names are not compared.
[[nodiscard]] RuleNameCheck CheckNewRuleName(const TRuleInf& info, const QString& name);
// The lowest free slot, -1 when all are taken.
[[nodiscard]] int FirstFreeRuleSlot(const TRuleInf& info);
// The first slot whose trimmed name equals the trimmed name, -1 for none.
[[nodiscard]] int FindRuleSlot(const TRuleInf& info, const QString& name);

// The lines a conversion works on and whether their text ended with a line break (which the
// output then repeats).
struct ConvertLines {
    QStringList lines;
    bool endsWithBreak = false;
};
// Every line of the editor, as a text in which each line is followed by CR LF.
[[nodiscard]] ConvertLines WholeTextLines(const QStringList& lines);

// A selection widened to whole lines in that text: the start moves back to the start of its
// line; the end moves forward to just after the first CR or LF from the selection's last
// character on, so a selection ending inside a line ends at that line's end and one ending
// at the start of a line keeps the line break before it. Rows from 0, positions within their
// row; the end may lie at the start of the row after the last line.
struct WidenedSelection {
    int startRow = 0;
    int endRow = 0;
    int endPos = 0;
    ConvertLines text;
};
[[nodiscard]] WidenedSelection WidenToLines(const QStringList& lines, int startRow, int startPos, int endRow,
                                            int endPos);

// Each line wrapped in the rule's row texts and delimiters, escapes applied first to third;
// the leading blank is put only when the check is on and some line does not start with one.
// Lines joined by CR LF, plus a final CR LF when the input ended with a break.
[[nodiscard]] QString ConvertToSource(const ConvertLines& in, const TRuleDetails& rule);
// Each line cut to what lies between its first and its last delimiter (a line without one
// stays whole), then its escapes undone first to third; a leading blank is kept.
[[nodiscard]] QString ConvertToSQL(const ConvertLines& in, const TRuleDetails& rule);
