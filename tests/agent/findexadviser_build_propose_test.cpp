// The index adviser's proposals without window or server: claims per table and OR group,
// rotation under the column limit, names, the match with existing indexes, round trips, and
// the cost test's result text.
#include "agent/findexadviser_build_propose.h"

#include "core/qvsub_options.h"
#include "support/qvtest.h"

#include <QMap>
#include <QSet>

namespace findexadviser_build_propose_test {

using namespace Qt::StringLiterals;

namespace {

// Tables by "schema.table" with their columns; every question is recorded.
class RecordingLookups final : public ProposalLookups {
public:
    explicit RecordingLookups(QMap<QString, QStringList> tables) : m_tables(std::move(tables)) {}
    // The database argument is ignored and the call leaves no entry in asked, so asked holds
    // column questions alone. The question counts further down rest on that.
    bool isTable(const QString&, const QString& schema, const QString& table) override
    {
        return m_tables.contains(schema + u'.' + table);
    }
    bool hasColumn(const QString& database, const QString& schema, const QString& table, const QString& column) override
    {
        // Written down before the answer is known, so refused words appear too. An entry reads
        // like "Sales|dbo|T|OR".
        asked << QStringList{database, schema, table, column}.join(u'|');
        return m_tables.value(schema + u'.' + table).contains(column);
    }
    QStringList asked;

private:
    QMap<QString, QStringList> m_tables;
};

struct ProposalRun {
    QList<ProposalTable> tables;
    QStringList asked;
};

ProposalRun propose(const QList<FromEntry>& from, const QStringList& tokens, int limit, const QMap<QString, QStringList>& tables,
            const QList<ExistingTable>& existing = {})
{
    ProposalInput input;
    input.from = from;
    input.columnLimit = limit;
    input.database = u"Sales"_s;
    input.defaultSchema = [] { return u"dbo"_s; };
    input.existing = existing;
    // Sets input.orGroupCount through its reference parameter, so it has to run before
    // buildProposals reads input.
    QList<WhereItem> items = adviserWhereItems(tokens, input.orGroupCount);
    RecordingLookups lookups(tables);
    // The elements of a braced list are evaluated left to right, so buildProposals has put its
    // questions before asked is copied. Ordinary function arguments would give no such order.
    return {buildProposals(input, items, lookups), lookups.asked};
}

// "table: name (columns) state" per proposal.
QStringList summary(const QList<ProposalTable>& tables)
{
    QStringList out;
    for (const ProposalTable& t : tables)
        for (const Proposal& p : t.proposals)
            out << u"%1: %2 (%3) %4"_s.arg(t.nodeText, p.name, p.columns, p.state);
    return out;
}

class IndexAdviserProposals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The option is global to the process and the expected names are written for it being off;
        // TearDown puts the old value back.
        savedLower = Option.UseLowerName;
        Option.UseLowerName = false;
    }
    void TearDown() override { Option.UseLowerName = savedLower; }
    bool savedLower = false;
};

const QMap<QString, QStringList> kT{{u"dbo.T"_s, {u"a"_s, u"b"_s}}};

} // namespace

// Each column of a group leads one proposal, and the limit caps the length of each list: a and b
// give (a, b) and (b, a) at limit 2, but (a) and (b) at limit 1. Limit 5 exceeds the two columns
// and changes nothing against 2.
TEST_F(IndexAdviserProposals, ColumnLimitRotatesEachGroupsColumns)
{
    const QStringList and2{u"a"_s, u"="_s, u"1"_s, u"AND"_s, u"b"_s, u"="_s, u"2"_s};
    struct Case {
        int limit;
        QStringList want;
    };
    const Case cases[] = {
        {2, {u"T: idx_T (a, b) 未作成"_s, u"T: idx_T2 (b, a) 未作成"_s}},
        {1, {u"T: idx_T (a) 未作成"_s, u"T: idx_T2 (b) 未作成"_s}},
        {5, {u"T: idx_T (a, b) 未作成"_s, u"T: idx_T2 (b, a) 未作成"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(propose({{u"T"_s, QString()}}, and2, c.limit, kT).tables), c.want) << c.limit;

    // OR puts a in group 0 and b in group 1. Each group holds one column, so there is nothing to
    // rotate, and (a, b) is not proposed in spite of the limit of 2.
    const ProposalRun orRun = propose({{u"T"_s, QString()}}, {u"a"_s, u"="_s, u"1"_s, u"OR"_s, u"b"_s, u"="_s, u"2"_s}, 2, kT);
    EXPECT_EQ(summary(orRun.tables), (QStringList{u"T: idx_T (a) 未作成"_s, u"T: idx_T2 (b) 未作成"_s}));
    EXPECT_TRUE(orRun.asked.contains(u"Sales|dbo|T|OR"_s)) << "the OR token is looked up like any other";

    // The table has both a and A, so both tokens pass the lookup; the second is then dropped as a
    // repeat, letter case ignored.
    EXPECT_EQ(summary(propose({{u"T"_s, QString()}}, {u"a"_s, u">"_s, u"1"_s, u"AND"_s, u"A"_s, u"<"_s, u"5"_s}, 2,
                              {{u"dbo.T"_s, {u"a"_s, u"A"_s}}})
                          .tables),
              QStringList{u"T: idx_T (a) 未作成"_s})
        << "a column once, the first spelling";
}

TEST_F(IndexAdviserProposals, QualifiedTokensAreClaimedByAliasOrTableName)
{
    // The table exists but has no columns, so a claim can come from the qualifier alone and not
    // from the column lookup.
    const QMap<QString, QStringList> none{{u"dbo.T"_s, {}}};
    EXPECT_EQ(summary(propose({{u"T"_s, u"x"_s}}, {u"x.a"_s, u"="_s, u"1"_s}, 2, none).tables),
              QStringList{u"T: idx_T (a) 未作成"_s});
    EXPECT_TRUE(propose({{u"T"_s, u"x"_s}}, {u"T.a"_s, u"="_s, u"1"_s}, 2, none).tables.isEmpty())
        << "with an alias the table's name claims nothing";
    EXPECT_TRUE(propose({{u"T"_s, QString()}}, {u"t.a"_s, u"="_s, u"1"_s}, 2, none).tables.isEmpty())
        << "names compare with case";

    // FROM A JOIN B ON A.id = B.aid WHERE B.x = 1
    const ProposalRun join = propose({{u"A"_s, QString()}, {u"B"_s, QString()}},
                             {u"A.id"_s, u"="_s, u"B.aid"_s, u"B.x"_s, u"="_s, u"1"_s}, 2,
                             {{u"dbo.A"_s, {}}, {u"dbo.B"_s, {}}});
    // B collects aid from the join and x from the condition, in token order, and rotates them as
    // one group. Names are numbered per table: idx_B is followed by idx_B2, while A has its own
    // idx_A.
    EXPECT_EQ(summary(join.tables), (QStringList{u"A: idx_A (id) 未作成"_s, u"B: idx_B (aid, x) 未作成"_s,
                                                 u"B: idx_B2 (x, aid) 未作成"_s}));
}

TEST_F(IndexAdviserProposals, NamesAndTheMatchWithExistingIndexes)
{
    const QList<ExistingTable> elsewhere{{u"dbo.U"_s, {{u"idx_T"_s, u"NONUNIQUE INDEX"_s, u"q"_s}}}};
    // A free name is sought across the existing indexes of other tables as well: idx_T is gone, so
    // the two proposals become idx_T2 and idx_T3.
    EXPECT_EQ(summary(propose({{u"T"_s, QString()}}, {u"a"_s, u"b"_s}, 1, kT, elsewhere).tables),
              (QStringList{u"T: idx_T2 (a) 未作成"_s, u"T: idx_T3 (b) 未作成"_s}))
        << "idx_T taken on another table";

    const QList<ExistingTable> onT{{u"dbo.T"_s, {{u"IX_AB"_s, u"UNIQUE INDEX"_s, u"A, B"_s}}}};
    const ProposalRun plain = propose({{u"dbo.T"_s, QString()}}, {u"a"_s, u"b"_s}, 2, kT, onT);
    // The matched proposal takes over the existing name and state and uses up no number, so the
    // next one still gets plain idx_T.
    EXPECT_EQ(summary(plain.tables), (QStringList{u"dbo.T: IX_AB (a, b) 作成済"_s, u"dbo.T: idx_T (b, a) 未作成"_s}))
        << "same columns in the same order (letter case aside) match; another order does not";
    ASSERT_FALSE(plain.tables.isEmpty());
    EXPECT_EQ(plain.tables[0].proposals[0].type, u"UNIQUE INDEX"_s);
    EXPECT_EQ(plain.tables[0].proposals[1].database, u"Sales"_s);

    EXPECT_EQ(summary(propose({{u"[dbo].[T]"_s, QString()}}, {u"a"_s, u"b"_s}, 2, kT, onT).tables),
              (QStringList{u"dbo.T: idx_T (a, b) 未作成"_s, u"dbo.T: idx_T2 (b, a) 未作成"_s}))
        << "a bracketed FROM name never meets its own node";
}

TEST_F(IndexAdviserProposals, EachTableAsksADistinctTokenOnce)
{
    // Five tables, fifty tokens over ten distinct words spread across OR groups; none is a
    // column, so every table asks each word once.
    QList<FromEntry> from;
    QMap<QString, QStringList> tables;
    for (int t = 0; t < 5; ++t) {
        from.append({u"T%1"_s.arg(t), QString()});
        tables.insert(u"dbo.T%1"_s.arg(t), {});
    }
    QStringList tokens;
    // Every tenth token is OR (i = 9, 19 and so on to 49) and the others run through w0 to w6,
    // which makes eight distinct texts in all.
    for (int i = 0; i < 50; ++i)
        tokens << (i % 10 == 9 ? u"OR"_s : u"w%1"_s.arg(i % 7));
    const ProposalRun run = propose(from, tokens, 2, tables);
    EXPECT_TRUE(run.tables.isEmpty());
    // Five tables times eight texts are 40 questions, where one per token would take 250.
    EXPECT_EQ(run.asked.size(), 5 * 8);
    // Each entry carries its table name, so equal sizes mean that no table asked the same word
    // twice.
    EXPECT_EQ(QSet<QString>(run.asked.begin(), run.asked.end()).size(), run.asked.size());
}

TEST(IndexAdviserCostTest, ResultText)
{
    // Cost after minus cost before: 0.25 - 0.5 = -0.25. A rise carries a written plus, and
    // equality has its own text with a leading blank.
    EXPECT_EQ(ProposalCostDifference(u"0.5"_s, u"0.25"_s), u"-0.25"_s);
    EXPECT_EQ(ProposalCostDifference(u"0.25"_s, u"0.5"_s), u"+0.25"_s);
    EXPECT_EQ(ProposalCostDifference(u"0.003283"_s, u"0.003283"_s), u" ±0"_s);
    EXPECT_EQ(ProposalCostDifference(QString(), u"0.1"_s), u"+0.1"_s) << "an empty text reads as 0";
    EXPECT_EQ(ProposalTestReport(u"0.5"_s, u"0.25"_s),
              u"              【テスト結果】              \r\n\r\n[インデックス作成前]　　0.5\r\n"
              u"[インデックス作成後]　　0.25\r\n----------------------------\r\n[　 　 　結果      　] 　-0.25\r\n"
              u"\r\n※単位：コスト　(実行計画より算出します。\r\nコストが少ないほど処理時間は早くなります。)"_s);
}

} // namespace findexadviser_build_propose_test
