/*
 * Decides from plain values what the object list's commands may do, without touching a widget or
 * keeping state between calls. The menu state is computed in one pass from a snapshot of
 * selection, tree node and server, and comes back as a table keyed by action name. The other
 * functions are independent rules for shortcuts, typed record counts, dependency pages and
 * bulk-load names.
 */
#include "shell/objactions_model.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

bool isOneOf(int value, std::initializer_list<int> set)
{
    for (const int v : set)
        if (v == value)
            return true;
    return false;
}

// The range includes both ends. These image numbers also serve as type codes, which is why a
// node's image can become newType.
bool isKindImage(int image)
{
    return image >= 45 && image <= 66;
}

bool isDatabaseImage(int image)
{
    return isOneOf(image, {1, 116, 137});
}

// Indexes, triggers, sequences and constraints take no object permissions.
bool takesNoPermissions(int code)
{
    return isOneOf(code, {46, 57, 58, 66});
}

} // namespace

bool IsKindList(int treeLevel, int treeSort)
{
    return (treeLevel == 2 && treeSort == 0) || ((treeLevel == 1 || treeLevel == 2) && treeSort == 1);
}

ObjectMenuState computeObjectMenuState(const ObjectMenuInputs& in)
{
    ObjectMenuState s;
    auto& e = s.entries;
    const bool sel = in.hasSel;
    // Without a selection the code is -1, which is in none of the sets below, whatever firstType
    // still holds.
    const int first = sel ? in.firstType : -1;
    // For entries that are greyed out but stay in the menu; those that can disappear spell out
    // both flags, enabled first.
    const auto enabled = [](bool on) { return MenuEntryState{on, true}; };

    // Opposite visibility to actNew, so exactly one of the two shows.
    e.insert(u"mnuNew1"_s, {true, !in.kindList});
    e.insert(u"actNew"_s, {true, in.kindList});
    // Kinds first, a database below a kind lists that kind: a new object is of that kind.
    s.newType = isDatabaseImage(in.nodeImage) && isKindImage(in.nodeParentImage) ? in.nodeParentImage : in.nodeImage;

    e.insert(u"actOpen"_s, enabled(sel));
    e.insert(u"actOpenDefine"_s, enabled(sel && isOneOf(first, {45, 46, 47, 58, 60, 66})));
    e.insert(u"actOpenSource"_s, enabled(sel && isOneOf(first, {45, 46, 47, 51, 52, 57, 58, 60})));
    const bool data = sel && isOneOf(first, {45, 47});
    e.insert(u"actOpenData"_s, enabled(data));
    e.insert(u"actOpenDataTop"_s, enabled(data));
    for (const QString& name : {u"actExec"_s, u"actScript"_s, u"actPrint"_s, u"actCross"_s, u"actMatrix"_s,
                                u"actGrant"_s, u"actAnalyze"_s, u"actCopy"_s, u"actDelete"_s, u"actAddWorkSpace"_s,
                                u"actIndexRebuild"_s})
        e.insert(name, enabled(sel));
    // Hidden below version 9, but only greyed when nothing is selected.
    e.insert(u"actSynonym"_s, {sel, in.version >= 9});
    // Pasting needs no selection, just something on the object clipboard.
    e.insert(u"actPaste"_s, enabled(in.clipboardCount > 0));
    e.insert(u"mnuReport"_s, enabled(in.reportItems > 0 && sel));
    e.insert(u"mnuCommand"_s, enabled(in.commandItems > 0));
    e.insert(u"actLoad"_s, enabled(sel && !in.azure));
    e.insert(u"mnuExport"_s, {true, false});

    const bool constraint = sel && first == 66;
    e.insert(u"actConstEnable"_s, {true, constraint});
    e.insert(u"actConstDisable"_s, {true, constraint});
    const bool fragment = sel && in.fragmentList;
    // An index list shows this even to a login that may not read fragmentation, but greyed.
    e.insert(u"actIndexFragment"_s, {fragment && in.fragmentAllowed, fragment});
    e.insert(u"actComment"_s, enabled(sel && isOneOf(first, {47, 51, 52, 57})));
    const bool reorganize = sel && in.version >= 9 && !in.azure;
    e.insert(u"actIndexReorganize"_s, enabled(reorganize));
    e.insert(u"actIndexThreshold"_s, enabled(reorganize && in.fragmentShown));
    // Greyed only if both the node and the first item are of such kinds: node 57 with item 57
    // disables it, node 1 with item 57 does not.
    e.insert(u"mnuGrant"_s, enabled(sel && !(takesNoPermissions(in.nodeImage) && takesNoPermissions(first))));
    return s;
}

QList<ShortcutCopy> ObjectListShortcutCopies()
{
    QList<ShortcutCopy> copies;
    for (const char16_t* same : {u"actNew", u"actOpen", u"actOpenDefine", u"actOpenSource", u"actOpenData",
                                 u"actOpenDataTop", u"actExec", u"actScript", u"actPrint", u"actSynonym", u"actCross",
                                 u"actMatrix", u"actGrant", u"actAnalyze", u"actGrep", u"actLoad", u"actRestore",
                                 u"actComment", u"actAddWorkSpace", u"actConstEnable", u"actConstDisable"}) {
        const QString name = QString::fromUtf16(same);
        copies.append({name, name});
    }
    // These two differ from their holder's name, so they cannot go through the loop above.
    copies.append({u"actDelete"_s, u"actEditDelete"_s});
    copies.append({u"actBackUp"_s, u"actExport"_s});
    return copies;
}

std::optional<int> RecordCountOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Text beyond the range of int fails here like "1.5" does, while "-5" passes as -5.
    const int count = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

QString NotWholeNumberText(const QString& text)
{
    return u"'%1' は有効な整数値ではありません。"_s.arg(text);
}

bool RecordCountBecomesDefault(int count, bool makeDefault)
{
    // Turns away the 0 that an empty text gives, and negative counts, even with the box ticked.
    return makeDefault && count >= 1;
}

bool OpensOnDependencyPage(int objectType)
{
    return isOneOf(objectType, {45, 47, 51, 52, 57, 58});
}

QString BulkLoadItem::line() const
{
    return database + u'.' + schema + u'.' + name;
}

BulkLoadItem BulkLoadItemOf(const QString& database, const QString& schema, const QString& name)
{
    // Trimmed before the item is built, so items differing only in outer blanks compare equal and
    // line() has none around its dots.
    return BulkLoadItem{database.trimmed(), schema.trimmed(), name.trimmed()};
}
