// The object list's menu as the selection, the tree and the server decide it, and the small
// rules of the record count, the dependency pages, the bulk-copy items and the copied keys.
#include "shell/objactions_model.h"
#include "support/qvtest.h"

#include <initializer_list>

namespace objactions_model_test {

using namespace Qt::StringLiterals;

namespace {

// A table selected in the table list of a database, on a version 13 server.
ObjectMenuInputs tableInKindList()
{
    // Tests start from this value and change just the fields they are about, so a new value here
    // shifts expectations elsewhere. The item counts, the clipboard and the fragmentation flags
    // keep their defaults; ReportAndCommandMenusWantItems relies on the two item counts starting
    // at none.
    ObjectMenuInputs in;
    in.hasSel = true;
    in.firstType = 45;
    in.kindList = true;
    in.version = 13;
    in.nodeImage = 45;
    in.nodeParentImage = 116;
    return in;
}

// Shorthand for the expected pair. The two flags are independent: on(false) is greyed but shown,
// and on(true, false) is hidden yet still enabled, a state the model does return.
MenuEntryState on(bool enabled, bool visible = true)
{
    return MenuEntryState{enabled, visible};
}

} // namespace

TEST(IsKindList, KindNodesAndDatabasesBelowKinds)
{
    // With sort 0 only level 2 lists a kind. With sort 1 the kind node sits one level higher, so
    // levels 1 and 2 both count. Level -1 must not pass as a match.
    const struct {
        int level;
        int sort;
        bool kind;
    } cases[] = {
        {0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 0, false},
        {0, 1, false}, {1, 1, true},  {2, 1, true}, {-1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " sort " << c.sort);
        EXPECT_EQ(IsKindList(c.level, c.sort), c.kind);
    }
}

// Nine item types run against an otherwise unchanged table list, so a difference between rows can
// come only from firstType. For example 46 can be opened as definition and source, but has neither
// data nor a comment.
TEST(ObjectMenuState, TheFirstSelectedItemDecidesTheOpenEntries)
{
    // actOpenDefine, actOpenSource, actOpenData (= actOpenDataTop), actComment, the constraint switches
    const struct {
        int first;
        bool define;
        bool source;
        bool data;
        bool comment;
        bool constraint;
    } cases[] = {
        {45, true, true, true, false, false},   {46, true, true, false, false, false},
        {47, true, true, true, true, false},    {51, false, true, false, true, false},
        {52, false, true, false, true, false},  {57, false, true, false, true, false},
        {58, true, true, false, false, false},  {60, true, true, false, false, false},
        {66, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Built anew for each row, so nothing set for one type leaks into the next.
        ObjectMenuInputs in = tableInKindList();
        in.firstType = c.first;
        const ObjectMenuState s = computeObjectMenuState(in);
        EXPECT_EQ(s.entry(u"actOpen"_s), on(true));
        EXPECT_EQ(s.entry(u"actOpenDefine"_s), on(c.define));
        EXPECT_EQ(s.entry(u"actOpenSource"_s), on(c.source));
        EXPECT_EQ(s.entry(u"actOpenData"_s), on(c.data));
        EXPECT_EQ(s.entry(u"actOpenDataTop"_s), on(c.data));
        EXPECT_EQ(s.entry(u"actComment"_s), on(c.comment));
        // The constraint switches change in visibility, not in enablement: for type 45 the
        // expected pair is enabled but hidden, and for 66 enabled and shown.
        EXPECT_EQ(s.entry(u"actConstEnable"_s), on(true, c.constraint));
        EXPECT_EQ(s.entry(u"actConstDisable"_s), on(true, c.constraint));
        EXPECT_EQ(s.entry(u"actExec"_s), on(true)) << "the run loop skips what it cannot run";
    }
}

TEST(ObjectMenuState, NothingSelectedLeavesOnlyPasteAndTheMenusOfTheirOwn)
{
    ObjectMenuInputs in = tableInKindList();
    in.hasSel = false;
    // Reports, user commands and fragmentation are all made available here, so an entry that is
    // still off below is off because of the missing selection and not for want of items or rights.
    in.commandItems = 2;
    in.reportItems = 2;
    in.fragmentList = in.fragmentAllowed = in.fragmentShown = true;
    // An empty clipboard and a filled one. Only actPaste may differ between the two passes.
    for (const int clipboard : {0, 3}) {
        SCOPED_TRACE(clipboard);
        in.clipboardCount = clipboard;
        const ObjectMenuState s = computeObjectMenuState(in);
        // Just the enabled flag is compared for these names; whether they stay visible is left
        // open.
        for (const QString& name :
             {u"actOpen"_s, u"actOpenDefine"_s, u"actExec"_s, u"actScript"_s, u"actPrint"_s, u"actCross"_s,
              u"actMatrix"_s, u"actGrant"_s, u"actAnalyze"_s, u"actCopy"_s, u"actDelete"_s, u"actAddWorkSpace"_s,
              u"actIndexRebuild"_s, u"actIndexReorganize"_s, u"actIndexThreshold"_s, u"actLoad"_s, u"mnuReport"_s,
              u"actSynonym"_s, u"mnuGrant"_s, u"actComment"_s}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(s.entry(name).enabled);
        }
        // These entries vanish without a selection instead of turning grey, so visibility is what
        // gets checked.
        EXPECT_FALSE(s.entry(u"actIndexFragment"_s).visible);
        EXPECT_FALSE(s.entry(u"actConstEnable"_s).visible);
        EXPECT_EQ(s.entry(u"actPaste"_s).enabled, clipboard > 0);
        EXPECT_TRUE(s.entry(u"mnuCommand"_s).enabled) << "user commands need no selection";
    }
}

// The type a new object gets follows the tree node, not the selection: firstType stays 45 in all
// rows. In a kind list the node's own image counts, unless the node is a database (116 or 1); then
// its parent gives the kind, so node 116 below 47 yields 47. Outside a kind list the node's image
// is taken as it is.
TEST(ObjectMenuState, TheNewEntriesFollowTheKindOfList)
{
    const struct {
        const char* why;
        bool kindList;
        int node;
        int parent;
        int newType;
    } cases[] = {
        {"a table kind node below a database", true, 45, 116, 45},
        {"an index kind node, kinds first", true, 46, 5, 46},
        {"a database below the view kind node", true, 116, 47, 47},
        {"another database below the trigger kind node", true, 1, 57, 57},
        {"a database node, databases first", false, 116, 5, 116},
        {"the server", false, 5, -1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ObjectMenuInputs in = tableInKindList();
        in.kindList = c.kindList;
        in.nodeImage = c.node;
        in.nodeParentImage = c.parent;
        const ObjectMenuState s = computeObjectMenuState(in);
        // The submenu and the single command exclude each other, so exactly one of them is shown
        // for either kind of list.
        EXPECT_EQ(s.entry(u"mnuNew1"_s).visible, !c.kindList);
        EXPECT_EQ(s.entry(u"actNew"_s).visible, c.kindList);
        EXPECT_EQ(s.newType, c.newType);
    }
}

// Each row moves a condition or two away from its neighbours. Going from version 8 to 9 brings the
// synonym entry and reorganize, and 13 brings the threshold as well. The Azure row has version 13
// too, yet loses load, reorganize and threshold, so the version alone does not decide.
TEST(ObjectMenuState, VersionAzureAndFragmentation)
{
    const struct {
        const char* why;
        int version;
        bool azure;
        bool fragmentList;
        bool fragmentAllowed;
        bool toggle;
        MenuEntryState synonym;
        bool load;
        bool reorganize;
        bool threshold;
        // A missing right greys this entry, while a list other than the index list hides it too.
        // The toggle has no influence on either flag: the rows with it up and down both expect
        // on(true).
        MenuEntryState fragment;
    } cases[] = {
        {"SQL Server 2000", 8, false, true, true, true, on(true, false), true, false, false, on(true)},
        {"2005, toggle up", 9, false, true, true, false, on(true), true, true, false, on(true)},
        {"2016, toggle down", 13, false, true, true, true, on(true), true, true, true, on(true)},
        {"Azure", 13, true, true, true, true, on(true), false, false, false, on(true)},
        {"no fragmentation right", 13, false, true, false, true, on(true), true, true, true, on(false)},
        {"not the index list", 13, false, false, true, true, on(true), true, true, true, on(false, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ObjectMenuInputs in = tableInKindList();
        in.firstType = 46;
        in.nodeImage = 46;
        in.version = c.version;
        in.azure = c.azure;
        in.fragmentList = c.fragmentList;
        in.fragmentAllowed = c.fragmentAllowed;
        in.fragmentShown = c.toggle;
        const ObjectMenuState s = computeObjectMenuState(in);
        EXPECT_EQ(s.entry(u"actSynonym"_s), c.synonym);
        EXPECT_EQ(s.entry(u"actLoad"_s).enabled, c.load);
        EXPECT_EQ(s.entry(u"actIndexReorganize"_s).enabled, c.reorganize);
        EXPECT_EQ(s.entry(u"actIndexThreshold"_s).enabled, c.threshold);
        // Rebuild has no column of its own because it stays enabled in all six rows, version 8 and
        // Azure included.
        EXPECT_TRUE(s.entry(u"actIndexRebuild"_s).enabled);
        EXPECT_EQ(s.entry(u"actIndexFragment"_s), c.fragment);
        EXPECT_FALSE(s.entry(u"mnuExport"_s).visible) << "never shown";
    }
}

// In these rows a refusal takes both sides: the node and the first item must each be one of 46,
// 57, 58 and 66. One side alone is not enough, as node 46 with a first item 45 and node 47 with a
// first item 57 are both allowed.
TEST(ObjectMenuState, PermissionsNeedAnObjectThatTakesThem)
{
    const struct {
        int node;
        int first;
        bool grant;
    } cases[] = {
        {46, 46, false}, {57, 57, false}, {58, 66, false}, {66, 58, false},
        {116, 46, true},  // a mixed list: the node is a database
        {46, 45, true},   {45, 45, true}, {47, 57, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.node << " first " << c.first);
        ObjectMenuInputs in = tableInKindList();
        in.nodeImage = c.node;
        in.firstType = c.first;
        const ObjectMenuState s = computeObjectMenuState(in);
        EXPECT_EQ(s.entry(u"mnuGrant"_s).enabled, c.grant);
        EXPECT_TRUE(s.entry(u"actGrant"_s).enabled) << "the command itself only wants a selection";
    }
}

TEST(ObjectMenuState, ReportAndCommandMenusWantItems)
{
    // The starting value has a selection but no items, so the two menus are off for lack of items
    // alone.
    ObjectMenuInputs in = tableInKindList();
    EXPECT_FALSE(computeObjectMenuState(in).entry(u"mnuReport"_s).enabled);
    EXPECT_FALSE(computeObjectMenuState(in).entry(u"mnuCommand"_s).enabled);
    // A single item is enough for either menu.
    in.reportItems = 1;
    in.commandItems = 1;
    EXPECT_TRUE(computeObjectMenuState(in).entry(u"mnuReport"_s).enabled);
    EXPECT_TRUE(computeObjectMenuState(in).entry(u"mnuCommand"_s).enabled);
}

TEST(ObjectListShortcutCopies, DeleteAndBackupTakeOtherHoldersKeys)
{
    QHash<QString, QString> holders;
    // Inserting into the hash replaces an earlier entry with the same key, so a list action named
    // twice would show up as its last holder.
    for (const ShortcutCopy& c : ObjectListShortcutCopies())
        holders.insert(c.listAction, c.holder);
    EXPECT_EQ(holders.value(u"actDelete"_s), u"actEditDelete"_s);
    EXPECT_EQ(holders.value(u"actBackUp"_s), u"actExport"_s);
    EXPECT_EQ(holders.value(u"actComment"_s), u"actComment"_s);
    EXPECT_EQ(holders.value(u"actAddWorkSpace"_s), u"actAddWorkSpace"_s);
    EXPECT_EQ(holders.value(u"actRestore"_s), u"actRestore"_s);
    EXPECT_EQ(holders.value(u"actConstEnable"_s), u"actConstEnable"_s);
    EXPECT_EQ(holders.value(u"actConstDisable"_s), u"actConstDisable"_s);
    // Tested with contains because value would answer a missing key with an empty string and not
    // say that the key is absent.
    EXPECT_FALSE(holders.contains(u"actCopy"_s)) << "copy and paste keep their own keys";
    EXPECT_FALSE(holders.contains(u"actPaste"_s));
    // Counts distinct list actions. Adding or dropping a copied shortcut means changing this
    // number too.
    EXPECT_EQ(holders.size(), 23);
}

TEST(RecordCount, EmptyIsZeroAndOnlyWholeNumbersPass)
{
    // Zero and "no number" are different answers: empty text gives 0, while text that is not a
    // whole number gives nullopt, which the caller has to check before using the value.
    EXPECT_EQ(RecordCountOf(QString()), 0);
    EXPECT_EQ(RecordCountOf(u"250"_s), 250);
    // Leading zeros are accepted and do not switch the base; the text is read as decimal.
    EXPECT_EQ(RecordCountOf(u"000000007"_s), 7);
    EXPECT_EQ(RecordCountOf(u"1.5"_s), std::nullopt);
    EXPECT_EQ(RecordCountOf(u"."_s), std::nullopt);
    // Nine nines still fit a 32-bit int, whose largest value is 2147483647.
    EXPECT_EQ(RecordCountOf(u"999999999"_s), 999999999);
    EXPECT_EQ(NotWholeNumberText(u"1.5"_s), u"'1.5' は有効な整数値ではありません。"_s);

    // Two conditions must hold together: the flag is set and the count is not 0.
    EXPECT_TRUE(RecordCountBecomesDefault(250, true));
    EXPECT_FALSE(RecordCountBecomesDefault(250, false));
    EXPECT_FALSE(RecordCountBecomesDefault(0, true)) << "0 leaves the default";
}

TEST(OpensOnDependencyPage, TheKindsWithADependencyPage)
{
    // The code is streamed into the message because the loop would otherwise not tell which kind
    // failed.
    for (const int code : {45, 47, 51, 52, 57, 58})
        EXPECT_TRUE(OpensOnDependencyPage(code)) << code;
    for (const int code : {46, 60, 66, 1, 68})
        EXPECT_FALSE(OpensOnDependencyPage(code)) << code;
}

TEST(BulkLoadItem, PartsAreTrimmedAndKeptApart)
{
    // Spaces and tabs go from both ends of each part. The dot inside the table name shows why the
    // parts are stored separately: the joined line has four dotted pieces and could not be split
    // back into three.
    const BulkLoadItem item = BulkLoadItemOf(u" Sales "_s, u"dbo\t"_s, u" order.lines "_s);
    // The extra parentheses are needed: without them the preprocessor would take the commas inside
    // the braces as separators of macro arguments.
    EXPECT_EQ(item, (BulkLoadItem{u"Sales"_s, u"dbo"_s, u"order.lines"_s}));
    EXPECT_EQ(item.line(), u"Sales.dbo.order.lines"_s);
}

} // namespace objactions_model_test
