// The setting panel's rules: the set types offered per column, the summary texts and what a
// reset of a parent-table row leaves.
#include "datatools/fdatagen_editor_model.h"
#include "support/qvtest.h"

namespace fdatagen_editor_model_test {

using namespace Qt::StringLiterals;

namespace {

// NOT NULL is a required argument because it decides both whether 未指定 is offered and whether a
// NULL ratio can be entered.
TColParams column(const QString& name, const QString& type, bool notNull)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.NotNull = notNull;
    return c;
}

} // namespace

TEST(DataGenEditor, SetTypesOfferedByTypeKeyAndMode)
{
    // Keys are lists of column names, so a case becomes a key column simply by being called k or
    // u.
    DataGenKeys keys;
    keys.FPrimary = QStringList{u"k"_s};
    keys.FUnique = QStringList{u"u"_s};
    TColParams identity = column(u"id"_s, u"INT"_s, true);
    identity.IsIdentity = true;
    struct Case {
        const char* why;
        TColParams c;
        bool parentMode;
        QString offered;
        bool boxEnabled;
    };
    // The captions are compared as one joined text, which pins their order as well as their
    // presence: 未指定 comes first for a nullable column, 親テーブル値 last in parent mode. Key columns
    // lose the random, picked and template choices, and TIME has no sequence.
    const Case cases[] = {
        {"NOT NULL INT outside the keys", column(u"n"_s, u"INT"_s, true), false,
         u"連番|固定値|乱数値(数値)|選択値|テンプレート|リンクテーブル値"_s, true},
        {"the same in parent mode", column(u"n"_s, u"INT"_s, true), true,
         u"連番|固定値|乱数値(数値)|選択値|テンプレート|リンクテーブル値|親テーブル値"_s, true},
        {"nullable adds 未指定 first", column(u"n"_s, u"INT"_s, false), false,
         u"未指定|連番|固定値|乱数値(数値)|選択値|テンプレート|リンクテーブル値"_s, true},
        {"primary-key INT", column(u"k"_s, u"INT"_s, true), false, u"連番|固定値|リンクテーブル値"_s, true},
        {"unique-key INT", column(u"u"_s, u"INT"_s, true), false, u"連番|固定値|リンクテーブル値"_s, true},
        {"identity", identity, true, u"IDENTITY"_s, true},
        {"XML", column(u"x"_s, u"XML"_s, false), false, u"指定不可"_s, false},
        {"DATE", column(u"d"_s, u"DATE"_s, true), false, u"連番(日付)|固定値|乱数値(日時)|選択値|テンプレート|リンクテーブル値"_s,
         true},
        {"TIME", column(u"t"_s, u"TIME"_s, true), false, u"固定値|乱数値(日時)|選択値|テンプレート|リンクテーブル値"_s, true},
        {"NVARCHAR", column(u"s"_s, u"NVARCHAR"_s, true), false,
         u"連番|固定値|乱数値(文字)|選択値|テンプレート|リンクテーブル値"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const DataGenOffer offer = DataGenOfferedSetTypes(c.c, keys, c.parentMode);
        EXPECT_EQ(offer.captions.join(u'|'), c.offered);
        // A single caption does not by itself disable the box: IDENTITY stays enabled, 指定不可 does
        // not.
        EXPECT_EQ(offer.boxEnabled, c.boxEnabled);
    }
}

TEST(DataGenEditor, SummariesOfEachSetType)
{
    struct Case {
        const char* why;
        TColParams e;
        QString summary;
    };
    // Summary traced: prefix A, then the start 1, the step 1 in parentheses and the ratio, giving
    // A + 1～(1) NULL10%.
    TColParams seq = column(u"s"_s, u"VARCHAR"_s, false);
    seq.SetType = stSeqNum;
    seq.FlgPrefix = true;
    seq.StrPrefix = u"A"_s;
    seq.NumFrom = 1;
    seq.Marume = 1;
    seq.NullPar = 10;
    // Both ends are printed without padding zeros, 0.5 and 100, whatever the column's scale.
    TColParams range = column(u"r"_s, u"DECIMAL"_s, true);
    range.SetType = stRandNum;
    range.NumFrom = 0.5;
    range.NumTo = 100;
    TColParams picked = column(u"p"_s, u"VARCHAR"_s, false);
    picked.SetType = stIn;
    picked.Variable = QStringList{u"a"_s, u"b"_s};
    TColParams fixed = column(u"f"_s, u"VARCHAR"_s, false);
    fixed.SetType = stVar;
    // The lines are trimmed and joined by one space, then one of the two trailing commas is
    // dropped: 'x' + 'y',, becomes 'x' + 'y', with the other comma kept.
    fixed.Variable = QStringList{u"  'x' +"_s, u"'y',,"_s};
    TColParams link = column(u"l"_s, u"INT"_s, false);
    link.SetType = stLink;
    link.LinkDatabase = u"Other"_s;
    link.LinkOwner = u"dbo"_s;
    link.LinkTable = u"t"_s;
    link.LinkColumn = u"id"_s;
    // Differs from `link` only in the cleared database, so the summary must start at the owner
    // without a leading dot.
    TColParams localLink = link;
    localLink.LinkDatabase.clear();
    TColParams str = column(u"x"_s, u"VARCHAR"_s, false);
    str.SetType = stRandStr;
    str.StrType = 5;
    TColParams tpl = column(u"t"_s, u"VARCHAR"_s, false);
    tpl.SetType = stTemplate;
    tpl.TemplateName1 = u"sei"_s;
    tpl.TemplateName2 = u"mei"_s;
    const Case cases[] = {
        {"VARCHAR sequence with prefix and NULL ratio", seq, u"A + 1～(1) NULL10%"_s},
        {"range", range, u"0.5～100"_s},
        {"picked values", picked, u"a,b"_s},
        {"fixed value over two lines: one trailing comma goes", fixed, u"'x' + 'y',"_s},
        {"link with database", link, u"Other.dbo.t.id"_s},
        {"link without database", localLink, u"dbo.t.id"_s},
        {"string kind", str, u"メールアドレス"_s},
        {"templates", tpl, u"sei mei"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DataGenSummary(c.e), c.summary);
    }
    // Only empty lines at the end are cut; the one between a and b stays, so five lines become
    // three.
    EXPECT_EQ(DataGenTrimmedValueLines({u"a"_s, u""_s, u"b"_s, u""_s, u""_s}), (QStringList{u"a"_s, u""_s, u"b"_s}));
}

TEST(DataGenEditor, PanelStatePerChoice)
{
    // With no keys at all, the panel state depends on the choice, the column's type and whether it
    // takes NULL.
    const DataGenKeys keys;
    const TColParams text = column(u"v"_s, u"VARCHAR"_s, false);
    // Sequence and random number share one meaning-changing third box: it is labelled 増分値 for a
    // sequence and 丸め単位 for a random number, and both are kept in Marume. A sequence has no end,
    // so that box is disabled.
    const DataGenPanelState seq = DataGenPanelFor(u"連番"_s, text, keys);
    EXPECT_EQ(seq.page, DataGenPage::Number);
    EXPECT_FALSE(seq.numToEnabled);
    EXPECT_EQ(seq.thirdLabel, u"増分値"_s);
    EXPECT_TRUE(seq.prefixVisible);
    EXPECT_TRUE(seq.nullEnabled);
    // An INT column holds no text, so neither a prefix nor leading zeros can apply to its
    // sequence.
    EXPECT_FALSE(DataGenPanelFor(u"連番"_s, column(u"i"_s, u"INT"_s, false), keys).prefixVisible);
    EXPECT_FALSE(DataGenPanelFor(u"連番"_s, column(u"i"_s, u"INT"_s, false), keys).zerosEnabled);
    EXPECT_EQ(DataGenPanelFor(u"乱数値(数値)"_s, text, keys).thirdLabel, u"丸め単位"_s);
    EXPECT_FALSE(DataGenPanelFor(u"連番"_s, column(u"n"_s, u"INT"_s, true), keys).nullEnabled) << "NOT NULL";
    // Leaving a column unset also clears its NULL ratio, besides disabling the box, so that no old
    // ratio stays behind.
    const DataGenPanelState none = DataGenPanelFor(u"未指定"_s, text, keys);
    EXPECT_TRUE(none.nullCleared);
    EXPECT_FALSE(none.nullEnabled);
    // A TIME column leaves no choice of date kind, so the first one is selected and the box is
    // locked.
    const DataGenPanelState time = DataGenPanelFor(u"乱数値(日時)"_s, column(u"t"_s, u"TIME"_s, false), keys);
    EXPECT_TRUE(time.dateKindLockedToFirst);
    EXPECT_FALSE(time.dateKindEnabled);
    // A date sequence runs from its start, so the end date is hidden; the input check does not
    // compare the two dates for this set type either.
    EXPECT_FALSE(DataGenPanelFor(u"連番(日付)"_s, column(u"d"_s, u"DATE"_s, false), keys).dateToVisible);
}

TEST(DataGenEditor, AParentRowResetLeavesASequenceOrNothing)
{
    // The row carries leftovers of other settings, a link column, a ratio and a value, so that the
    // reset has something to clear.
    TColParams e = column(u"p"_s, u"INT"_s, true);
    e.SetType = stMaster;
    e.LinkColumn = u"id"_s;
    e.NullPar = 20;
    e.Variable = QStringList{u"x"_s};
    DataGenResetParentRow(e, true);
    EXPECT_EQ(e.SetType, stSeqNum);
    EXPECT_TRUE(e.LinkColumn.isEmpty() && e.Variable.isEmpty());
    EXPECT_EQ(e.NullPar, 0);
    EXPECT_EQ(e.NumFrom, 0.0) << "empty numbers: the input check then asks for the step";
    // Run on the row just reset: the flag alone decides between a bare sequence and no setting.
    DataGenResetParentRow(e, false);
    EXPECT_EQ(e.SetType, stNone);
}

} // namespace fdatagen_editor_model_test
