/*
 * Turns SQL lines into source code that builds the same text, and back, and keeps the rules that
 * steer this. A rule gives the text around each line, the string delimiter and up to three
 * replacements; built-in rules are made on demand, user rules live in the fixed slots of TRuleInf
 * and in one registry key per slot. WholeTextLines or WidenToLines supply the lines to convert and
 * say whether a break ended them, and joinConverted puts that break back.
 */
#include "sqleditor/rmemo_rules_model.h"

#include "core/qvreg.h"
#include "core/qvsub.h"
#include "platform/text/textcodec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kBackslash = u"\\"_s;
const QString kQuote = u"\""_s;
const QString kApostrophe = u"'"_s;

// The escapes of the built-in rules: C-like strings escape the backslash and then the double
// quote with a backslash; VB and Pascal double their delimiter.
enum class Escaping { Backslash, DoubleQuote, DoubleApostrophe };

TRuleDetails rule(const QString& name, const QString& rowSt, const QString& rowEd, bool blank, Escaping escaping)
{
    TRuleDetails r;
    r.sRuleNm = name;
    r.sRowSt = rowSt;
    r.sRowEd = rowEd;
    r.sStrChar = escaping == Escaping::DoubleApostrophe ? kApostrophe : kQuote;
    r.bHdSpaceOn = blank;
    switch (escaping) {
    case Escaping::Backslash:
        // The backslash must come first, since ConvertToSource applies the pairs in order: with
        // the quote first, " would become \" and then \\".
        r.sBefore1 = kBackslash;
        r.sAfter1 = kBackslash + kBackslash;
        r.sBefore2 = kQuote;
        r.sAfter2 = kBackslash + kQuote;
        break;
    case Escaping::DoubleQuote:
        r.sBefore1 = kQuote;
        r.sAfter1 = kQuote + kQuote;
        break;
    case Escaping::DoubleApostrophe:
        r.sBefore1 = kApostrophe;
        r.sAfter1 = kApostrophe + kApostrophe;
        break;
    }
    return r;
}

QString editorKey()
{
    return RegistryPath(u"EDITOR"_s);
}

QString slotKey(int slot)
{
    return RegistryPath(u"EDITOR\\USER_RULE"_s + QString::number(slot));
}

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool startsWithBlank(const QString& line)
{
    return line.startsWith(u' ');
}

// Only a full CR LF counts as a closing break. WidenToLines can hand over text that stops behind
// the CR, and such text gets no break back.
ConvertLines convertLinesOf(const QString& text)
{
    return {splitTextLines(text), text.endsWith(u"\r\n"_s)};
}

QString joinConverted(const QStringList& out, bool endsWithBreak)
{
    QString text = out.join(u"\r\n"_s);
    if (endsWithBreak)
        text += u"\r\n"_s;
    return text;
}

} // namespace

// The enumerator's value is also the rule's position in the box and the stored ItemIndex, so
// another order would change what a stored index means. A value outside the enumerators gives an
// empty rule.
TRuleDetails BuiltInRule(TRuleType type)
{
    using enum Escaping;
    switch (type) {
    case rtJAVA: return rule(u"Java、C++"_s, u"sql = sql + "_s, u";"_s, true, Backslash);
    case rtJAVA_BUILDER: return rule(u"Java（StringBuilder）"_s, u"sb.Append("_s, u");"_s, false, Backslash);
    case rtVB: return rule(u"VB.net"_s, u"sql = sql & "_s, QString(), true, DoubleQuote);
    case rtVB_BUILDER: return rule(u"VB.net（StringBuilder）"_s, u"sb.Append("_s, u")"_s, false, DoubleQuote);
    case rtC: return rule(u"C#"_s, u"sql = sql + "_s, u";"_s, true, Backslash);
    case rtC_BUILDER: return rule(u"C#（StringBuilder）"_s, u"sb.Append("_s, u");"_s, false, Backslash);
    case rtDELPHI: return rule(u"Delphi、Pascal"_s, u"sql := sql + "_s, u";"_s, true, DoubleApostrophe);
    case rtDELPHI_BUILDER: return rule(u"Delphi（TString）"_s, u"sb.Add("_s, u");"_s, false, DoubleApostrophe);
    case rtRUBY: return rule(u"Ruby"_s, u"sql = sql + "_s, QString(), true, Backslash);
    case rtPERL: return rule(u"Perl"_s, u"$sql = $sql . "_s, u";"_s, true, Backslash);
    case rtPHP: return rule(u"PHP"_s, u"$sql = $sql . "_s, u";"_s, true, Backslash);
    }
    return {};
}

int LoadRuleIndex(TqvRegistry& reg)
{
    const TqvRegistry::UpdateScope batch(reg);
    int index = 0;
    if (reg.OpenKey(editorKey(), true)) {
        index = reg.GetInteger(u"ItemIndex"_s, 0);
        reg.CloseKey();
    }
    reg.TryFlush();
    return index;
}

void SaveRuleIndex(TqvRegistry& reg, int index)
{
    const TqvRegistry::UpdateScope batch(reg);
    if (reg.OpenKey(editorKey(), true)) {
        reg.WriteInteger(u"ItemIndex"_s, index);
        reg.CloseKey();
    }
    reg.TryFlush();
}

void LoadRules(TqvRegistry& reg, TRuleInf& info)
{
    const TqvRegistry::UpdateScope batch(reg);
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        TRuleDetails& d = info.wRuleDtl[slot];
        // Cleared first so that a slot whose key doesn't open ends up empty and not with what it
        // held before.
        d = {};
        if (!reg.OpenKey(slotKey(slot), true))
            continue;
        d.sRuleNm = reg.GetString(u"RuleNm"_s, QString());
        d.sRowSt = reg.GetString(u"RowSt"_s, QString());
        d.sRowEd = reg.GetString(u"RowEd"_s, QString());
        d.sStrChar = reg.GetString(u"StrChar"_s, QString());
        d.bHdSpaceOn = reg.GetBool(u"HdSpaceOn"_s, false);
        d.sBefore1 = reg.GetString(u"Before1"_s, QString());
        d.sAfter1 = reg.GetString(u"After1"_s, QString());
        d.sBefore2 = reg.GetString(u"Before2"_s, QString());
        d.sAfter2 = reg.GetString(u"After2"_s, QString());
        d.sBefore3 = reg.GetString(u"Before3"_s, QString());
        d.sAfter3 = reg.GetString(u"After3"_s, QString());
        reg.CloseKey();
    }
    reg.TryFlush();
}

// Writes the free slots as well, which is how a deleted rule's old values are overwritten. The
// value names have to match those in LoadRules. A key that doesn't open is passed over and the
// remaining slots are still tried.
void SaveRules(TqvRegistry& reg, const TRuleInf& info)
{
    const TqvRegistry::UpdateScope batch(reg);
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (!reg.OpenKey(slotKey(slot), true))
            continue;
        const TRuleDetails& d = info.wRuleDtl[slot];
        reg.WriteString(u"RuleNm"_s, d.sRuleNm);
        reg.WriteString(u"RowSt"_s, d.sRowSt);
        reg.WriteString(u"RowEd"_s, d.sRowEd);
        reg.WriteString(u"StrChar"_s, d.sStrChar);
        reg.WriteBool(u"HdSpaceOn"_s, d.bHdSpaceOn);
        reg.WriteString(u"Before1"_s, d.sBefore1);
        reg.WriteString(u"After1"_s, d.sAfter1);
        reg.WriteString(u"Before2"_s, d.sBefore2);
        reg.WriteString(u"After2"_s, d.sAfter2);
        reg.WriteString(u"Before3"_s, d.sBefore3);
        reg.WriteString(u"After3"_s, d.sAfter3);
        reg.CloseKey();
    }
    reg.TryFlush();
}

QStringList RuleBoxEntries(const TRuleInf& info)
{
    QStringList entries;
    for (int type = 0; type < kRuleTypeCount; ++type)
        entries.append(BuiltInRule(TRuleType(type)).sRuleNm);
    for (const TRuleDetails& d : info.wRuleDtl) {
        if (!d.isFree())
            entries.append(d.sRuleNm);
    }
    return entries;
}

RuleNameCheck CheckNewRuleName(const TRuleInf& info, const QString& name)
{
    if (name.trimmed().isEmpty())
        return RuleNameCheck::Blank;
    // FindRuleSlot trims both names, so " A " is a duplicate of "A", while "a" isn't.
    return FindRuleSlot(info, name) >= 0 ? RuleNameCheck::Duplicate : RuleNameCheck::Ok;
}

int FirstFreeRuleSlot(const TRuleInf& info)
{
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (info.wRuleDtl[slot].isFree())
            return slot;
    }
    return -1;
}

int FindRuleSlot(const TRuleInf& info, const QString& name)
{
    const QString wanted = name.trimmed();
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (!info.wRuleDtl[slot].isFree() && info.wRuleDtl[slot].sRuleNm.trimmed() == wanted)
            return slot;
    }
    return -1;
}

// The whole text counts as closed by a break unless it has no lines, so its conversion ends in CR
// LF.
ConvertLines WholeTextLines(const QStringList& lines)
{
    return {lines, !lines.isEmpty()};
}

// Works with offsets into the joined text. For the rows "ab" and "cd", a selection from row 0,
// position 1 to row 1, position 0 ends at offset 4. The search for a break starts on the LF at 3,
// so end is 4: "ab" is taken with its break and the new selection ends at row 1, position 0. Had
// it ended at row 0, position 2, the search would stop behind the CR at 3, with endPos 2.
WidenedSelection WidenToLines(const QStringList& lines, int startRow, int startPos, int endRow, int endPos)
{
    const QString text = joinTextLines(lines);
    // Each row's break counts as two characters, which has to agree with joinTextLines.
    const auto rowStart = [&lines](int row) {
        qsizetype at = 0;
        for (int r = 0; r < row && r < lines.size(); ++r)
            at += lines[r].size() + 2;
        return at;
    };
    // A position behind the row's text is pulled back to its end, and a row behind the last gives
    // the end of the text.
    const auto offset = [&](int row, int pos) {
        if (row >= lines.size())
            return text.size();
        return rowStart(row) + qBound(0, pos, int(lines[row].size()));
    };

    const qsizetype selStart = offset(startRow, startPos);
    qsizetype start = selStart;
    while (start > 0 && !isBreak(text[start - 1]))
        --start;
    const qsizetype selEnd = offset(endRow, endPos);
    qsizetype end = text.size();
    // Starts on the last selected character, so that a selection ending at the start of a row
    // doesn't pull that row in.
    for (qsizetype i = selEnd > selStart ? selEnd - 1 : selEnd; i < text.size(); ++i) {
        if (isBreak(text[i])) {
            end = i + 1;
            break;
        }
    }

    WidenedSelection w;
    w.startRow = qBound(0, startRow, int(lines.size()));
    w.endRow = int(lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        const qsizetype at = rowStart(row);
        if (end <= at + lines[row].size() + 1) {   // up to and including the row's CR
            w.endRow = row;
            w.endPos = int(qMin(end - at, lines[row].size()));
            break;
        }
    }
    w.text = convertLinesOf(text.mid(start, end - start));
    return w;
}

// With the built-in C# rule, SELECT "a" becomes sql = sql + " SELECT \"a\"";. The escapes are
// applied before the rule's own texts and delimiters are put round the line, as these must stay
// unescaped.
QString ConvertToSource(const ConvertLines& in, const TRuleDetails& rule)
{
    // One line without a leading space is enough to give every line a space, which keeps their
    // indentation relative to each other; if each already starts with one, none is added.
    bool blank = false;
    for (const QString& line : in.lines) {
        if (!startsWithBlank(line)) {
            blank = rule.bHdSpaceOn;
            break;
        }
    }
    const auto escapes = rule.escapes();
    QStringList out;
    for (QString line : in.lines) {
        for (const auto& [before, after] : escapes) {
            // An empty search text would match at every position of the line.
            if (!before.isEmpty())
                line.replace(before, after, Qt::CaseSensitive);
        }
        out.append(rule.sRowSt + rule.sStrChar + (blank ? u" "_s : QString()) + line + rule.sStrChar + rule.sRowEd);
    }
    return joinConverted(out, in.endsWithBreak);
}

// Keeps what stands between the first and the last delimiter of a line; the rule's row texts
// aren't compared. sql = sql + " SELECT \"a\""; gives back SELECT "a" with the space in front of
// it. A line without the delimiter is kept whole but still has its escapes undone.
QString ConvertToSQL(const ConvertLines& in, const TRuleDetails& rule)
{
    const QString& delimiter = rule.sStrChar;
    const auto escapes = rule.escapes();
    QStringList out;
    for (QString line : in.lines) {
        // The delimiters come off before the escapes are undone: an escape that ends in the
        // closing delimiter ("" of an empty VB string, \" of a C string ending in a
        // backslash) would otherwise swallow it.
        if (!delimiter.isEmpty()) {
            if (const qsizetype first = line.indexOf(delimiter); first >= 0)
                line.remove(0, first + 1);
            // The first delimiter in the text read backwards, character by character.
            QString reversed = line;
            std::reverse(reversed.begin(), reversed.end());
            // The index counts the characters behind the closing delimiter: a"; reads ;"a
            // backwards, the index is 1, and chopping 2 characters leaves a.
            if (const qsizetype last = reversed.indexOf(delimiter); last >= 0)
                line.chop(last + 1);
        }
        for (const auto& [before, after] : escapes) {
            if (!after.isEmpty())
                line.replace(after, before, Qt::CaseSensitive);
        }
        out.append(line);
    }
    return joinConverted(out, in.endsWithBreak);
}
