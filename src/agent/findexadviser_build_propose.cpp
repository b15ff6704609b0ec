/*
 * Turns the condition tokens of a parsed statement into index proposals and words the cost
 * comparison of a test. For each FROM entry that is a table, and within it for each OR group, the
 * tokens are claimed, and the claimed columns are rotated into proposals. Claims are marked on the
 * shared items, so FROM order decides who gets an unqualified column that several tables have.
 * Names are checked against the existing indexes and the proposals collected so far, which makes
 * the order of appending matter too.
 */
#include "agent/findexadviser_build_propose.h"

#include "core/qvsub_text.h"

#include <QHash>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kNonUniqueIndex = u"NONUNIQUE INDEX"_s;

// Lookups asked once per call: an operator, a literal or "AND" met in every group would
// otherwise cost a round trip each time.
class MemoLookups {
public:
    explicit MemoLookups(ProposalLookups& lookups) : m_lookups(lookups) {}
    bool hasColumn(const AdviserTable& t, const QString& column)
    {
        // The null character keeps the parts apart: without it, table "ab" with column "c" would
        // share a key with table "a" and column "bc". The key is case-sensitive, so another
        // spelling is asked again.
        const QString key = QStringList{t.database, t.schema, t.table, column}.join(QChar(0));
        const auto it = m_columns.constFind(key);
        if (it != m_columns.cend())
            return *it;
        const bool found = m_lookups.hasColumn(t.database, t.schema, t.table, column);
        m_columns.insert(key, found);
        return found;
    }
    // Not remembered, as buildProposals asks it once per FROM entry.
    bool isTable(const AdviserTable& t) { return m_lookups.isTable(t.database, t.schema, t.table); }

private:
    ProposalLookups& m_lookups;
    QHash<QString, bool> m_columns;
};

// The columns group g claims for table, each once (the first spelling met stays).
QStringList claimGroup(const AdviserTable& table, int group, QList<WhereItem>& items, MemoLookups& lookups)
{
    QStringList columns;
    for (WhereItem& item : items) {
        // A token claimed by an earlier FROM entry is not offered again.
        if (item.group != group || item.found)
            continue;
        // A qualifier is compared exactly, case included, and with the alias alone when there is
        // one: for "Orders o", the token o.Id is claimed and Orders.Id is not. Qualified columns
        // are not looked up on the server. Tokens without a qualifier, operators and literals
        // among them, are claimed only if the table has a column of that name.
        if (!item.tableName.isEmpty())
            item.found = item.tableName == (table.alias.isEmpty() ? table.table : table.alias);
        else
            item.found = lookups.hasColumn(table, item.columnName);
        // A repeated column is still marked found, so no later table claims it, but it enters the
        // list once: Id, ID gives Id.
        if (item.found && !columns.contains(item.columnName, Qt::CaseInsensitive))
            columns << item.columnName;
    }
    return columns;
}

// The node proposals of table go under: found by its text, else a new one.
ProposalTable& tableNode(QList<ProposalTable>& nodes, const AdviserTable& table)
{
    const bool qualified = table.dots > 0;
    const QString full = table.database + u'.' + table.schema + u'.' + table.table;
    const QString owned = table.schema + u'.' + table.table;
    for (ProposalTable& node : nodes) {
        // A bare name shares only a bare node, while a qualified one accepts either spelling, with
        // or without the database. The returned reference is good only until nodes grows again.
        if (!qualified ? node.nodeText == table.table : (node.nodeText == full || node.nodeText == owned))
            return node;
    }
    nodes.append({qualified ? owned : table.table, {}});
    return nodes.last();
}

bool nameTaken(const QString& name, const QList<ExistingTable>& existing, const QList<ProposalTable>& nodes)
{
    for (const ExistingTable& t : existing)
        for (const ExistingIndex& i : t.indexes)
            if (i.name == name)
                return true;
    for (const ProposalTable& t : nodes)
        for (const Proposal& p : t.proposals)
            if (p.name == name)
                return true;
    return false;
}

// The first candidate has no number and the next one is 2: with idx_Orders and idx_Orders2 taken,
// the result is idx_Orders3. Names are compared across all tables, not just this one.
QString proposalName(const QString& table, const QList<ExistingTable>& existing, const QList<ProposalTable>& nodes)
{
    QString name = u"idx_"_s + table;
    for (int counter = 1; nameTaken(name, existing, nodes);)
        name = u"idx_"_s + table + QString::number(++counter);
    return name;
}

// The existing index of the same columns in the same order, on the first table node that the
// FROM name, compared upper-cased and bracketed, names.
const ExistingIndex* existingMatch(const QString& objectName, const QString& columns,
                                   const QList<ExistingTable>& existing)
{
    const QString key = BracketName(objectName.toUpper(), true);
    for (const ExistingTable& t : existing) {
        if (BracketName(t.nodeText.toUpper(), true) != key)
            continue;
        // The whole column text is compared, so an existing index listed as [A](B), with B
        // included, does not match a proposal for [A].
        for (const ExistingIndex& i : t.indexes)
            if (i.columns.compare(columns, Qt::CaseInsensitive) == 0)
                return &i;
        return nullptr;
    }
    return nullptr;
}

void propose(const AdviserTable& table, const QStringList& columns, int limit, const QList<ExistingTable>& existing,
             QList<ProposalTable>& nodes)
{
    const qsizetype n = columns.size();
    // The limit is raised to at least 1 and then cut to the columns there are. With no columns k
    // and n are 0, the loop does not run and no node is created.
    const qsizetype k = std::min<qsizetype>(std::max(limit, 1), n);
    for (qsizetype s = 0; s < n; ++s) {
        QStringList picked;
        // The index wraps round: columns A, B, C with limit 2 give A+B, B+C and C+A. With a limit
        // of 3 or more, each proposal holds all three columns in a different rotation.
        for (qsizetype i = 0; i < k; ++i)
            picked << BracketName(columns[(s + i) % n]);
        Proposal p;
        p.columns = picked.join(u", "_s);
        p.name = proposalName(table.table, existing, nodes);
        p.type = kNonUniqueIndex;
        p.state = QString::fromUtf16(kProposalNew);
        // A match replaces the generated name, which was not stored anywhere, so the next proposal
        // can still take it.
        if (const ExistingIndex* match = existingMatch(table.objectName, p.columns, existing)) {
            p.name = match->name;
            p.type = match->type;
            p.state = QString::fromUtf16(kProposalCreated);
        }
        p.database = table.database;
        p.schema = table.schema;
        p.table = table.table;
        // Appended before the next turn, because proposalName finds the names already used by
        // looking through nodes.
        tableNode(nodes, table).proposals.append(p);
    }
}

double costOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

QList<ProposalTable> buildProposals(const ProposalInput& input, QList<WhereItem>& items, ProposalLookups& lookups)
{
    MemoLookups memo(lookups);
    QList<ProposalTable> nodes;
    for (const FromEntry& entry : input.from) {
        const AdviserTable table = adviserTableOf(entry.objectName, entry.alias, input.database, input.defaultSchema);
        // Skipped before any claim, so a view's tokens stay open to the tables after it.
        if (!memo.isTable(table))
            continue;
        // The bound is inclusive since orGroupCount is the number of the last group: a condition
        // without OR has 0 and still gets one pass.
        for (int group = 0; group <= input.orGroupCount; ++group) {
            const QStringList columns = claimGroup(table, group, items, memo);
            propose(table, columns, input.columnLimit, input.existing, nodes);
        }
    }
    return nodes;
}

QString ProposalCostDifference(const QString& before, const QString& after)
{
    const double b = costOf(before);
    const double a = costOf(after);
    // Fifteen significant digits hide binary noise: 0.3 before and 0.1 after differ by
    // 0.19999999999999998 and are shown as -0.2.
    if (b - a > 0)
        return u"-"_s + QString::number(b - a, 'g', 15);
    if (b - a < 0)
        return u"+"_s + QString::number(a - b, 'g', 15);
    return u" ±0"_s;
}

QString ProposalTestReport(const QString& before, const QString& after)
{
    return QStringList{u"              【テスト結果】              "_s,
                       QString(),
                       u"[インデックス作成前]　　"_s + before,
                       u"[インデックス作成後]　　"_s + after,
                       u"----------------------------"_s,
                       u"[　 　 　結果      　] 　"_s + ProposalCostDifference(before, after),
                       QString(),
                       u"※単位：コスト　(実行計画より算出します。"_s,
                       u"コストが少ないほど処理時間は早くなります。)"_s}
        .join(u"\r\n"_s);
}
