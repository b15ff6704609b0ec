/*
 * Pairs the object keys of two sides, gets both scripts of each pair from a callback and turns the
 * outcome into result rows. runComparison drives the run: pairObjects works out positions into the
 * two key lists, then the pairs, side 1's leftovers and side 2's leftovers are visited in that
 * order. RowBlocks gathers the rows and hands them on in blocks. Because the plan holds positions
 * and not keys, the key lists must keep their order until the run ends.
 */
#include "operations/fcomp_model.h"

#include "core/qvsub_objtype.h"
#include "operations/fcomp_sql.h"

#include <QHash>


using namespace Qt::StringLiterals;

namespace {

// Hash and equality both work on these folded strings, so keys that differ only in case land on
// the same entry.
struct FoldedKey {
    QString schema;
    QString name;
    QString type;
    QString parent;
    bool operator==(const FoldedKey&) const = default;
};

size_t qHash(const FoldedKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.schema, k.name, k.type, k.parent);
}

FoldedKey folded(const CompareKey& k)
{
    return {k.schema.toCaseFolded(), k.name.toCaseFolded(), k.type.toCaseFolded(), k.parent.toCaseFolded()};
}

} // namespace

bool sameCompareKey(const CompareKey& a, const CompareKey& b)
{
    return folded(a) == folded(b);
}

ComparePlan pairObjects(const std::vector<CompareKey>& side1, const std::vector<CompareKey>& side2)
{
    // Side 2's positions of one folded key form a chain in query order: the hash holds the
    // first one not yet taken, `next` the one after each. Built from the last position back,
    // so each key is looked up once.
    const int n2 = int(side2.size());
    QHash<FoldedKey, int> head;
    head.reserve(qsizetype(n2));
    std::vector<int> next(size_t(n2), -1);
    // Say positions 1 and 4 share a key: 4 is stored first, then position 1 sets next[1] = 4 and
    // becomes the head, so the chain reads 1, 4, -1.
    for (int j = n2 - 1; j >= 0; --j) {
        FoldedKey key = folded(side2[size_t(j)]);
        const auto it = head.find(key);
        if (it == head.end()) {
            head.insert(std::move(key), j);
        } else {
            next[size_t(j)] = *it;
            *it = j;
        }
    }

    ComparePlan plan;
    std::vector<bool> taken2(size_t(n2), false);
    // With duplicates the later side-1 key is served first: equal keys at 0 and 3 against a single
    // side-2 match at 1 give the pair (3, 1), and 0 goes to only1.
    for (int i = int(side1.size()) - 1; i >= 0; --i) {
        const auto it = head.find(folded(side1[size_t(i)]));
        // A used-up chain stays in the hash with -1 as its head, so finding the key does not yet
        // mean that a partner is left.
        if (it == head.end() || *it < 0) {
            plan.only1.push_back(i);
            continue;
        }
        const int j = *it;
        *it = next[size_t(j)];
        taken2[size_t(j)] = true;
        plan.pairs.emplace_back(i, j);
    }
    for (int j = n2 - 1; j >= 0; --j)
        if (!taken2[size_t(j)])
            plan.only2.push_back(j);
    return plan;
}

bool twoSpecificSchemas(const QString& schema1, const QString& schema2)
{
    // The texts are compared case-sensitively, unlike the keys. With the same schema on both
    // sides, or all schemas on one, the keys keep their schema and it takes part in the pairing.
    return schema1 != schema2 && schema1 != AllSchemasText() && schema2 != AllSchemasText();
}

ScriptEnv compareScriptEnv(ScriptEnv env, bool databasesDiffer, bool twoSchemas)
{
    if (databasesDiffer)
        env.script.Database = 3;
    if (twoSchemas)
        env.script.Owner = 3;
    // With indexes left in, a table would count as different as soon as one of its indexes did.
    env.script.Index = false;
    env.script.Insert = false;
    return env;
}

QString CompareEqualText() { return u"内容一致"_s; }
QString CompareDifferText() { return u"内容不一致"_s; }
QString CompareOnly1Text() { return u"比較先１にのみ存在"_s; }
QString CompareOnly2Text() { return u"比較先２にのみ存在"_s; }
QString CompareErrorText() { return u"比較エラー"_s; }

namespace {

constexpr size_t kRowBlock = 256;

// Keeps a reference to the deliver callback, which must therefore outlive it. The destructor
// flushes, so leaving the run early still hands over the rows gathered so far.
class RowBlocks {
public:
    explicit RowBlocks(const std::function<void(std::vector<CompareRow>&&)>& deliver) : m_emit(deliver) {}
    ~RowBlocks() { flush(); }
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;

    void add(CompareRow row)
    {
        m_rows.push_back(std::move(row));
        // Counts the rows ever added, not those waiting, so flushing leaves the total intact.
        ++m_count;
        if (m_rows.size() >= kRowBlock)
            flush();
    }
    void flush()
    {
        if (m_rows.empty())
            return;
        // The swap empties m_rows before the callback runs, so the next block starts from nothing
        // and no row is delivered twice.
        std::vector<CompareRow> block;
        block.swap(m_rows);
        m_emit(std::move(block));
    }
    int count() const { return m_count; }

private:
    const std::function<void(std::vector<CompareRow>&&)>& m_emit;
    std::vector<CompareRow> m_rows;
    int m_count = 0;
};

CompareRow rowOf(const CompareKey& key, const QString& database, const QString& schema, const QString& result)
{
    const QString typeName = ObjectTypeNameOfXType(key.type);
    return CompareRow{ObjectTypeOfName(typeName), key.name, database, schema, typeName, result, key.parent, {}};
}

} // namespace

CompareRunResult runComparison(const CompareRunInput& in, const CompareScriptFn& script,
                               const std::function<bool()>& cancelled,
                               const std::function<void(std::vector<CompareRow>&&)>& deliver)
{
    const bool twoSchemas = twoSpecificSchemas(in.side1.schema, in.side2.schema);
    // For two specific schemas the keys carry no schema, so the side's box supplies it; otherwise
    // the box may stand for all schemas and the key's own one is used.
    const auto schemaOf = [twoSchemas](const CompareSide& side, const CompareKey& key) {
        return twoSchemas ? side.schema : key.schema;
    };
    const ComparePlan plan = pairObjects(in.keys1, in.keys2);
    CompareRunResult result;
    RowBlocks rows(deliver);
    // Sets the flag as well as ending the current loop, because the one-sided loops below test it
    // before they start.
    const auto stop = [&] {
        if (cancelled && cancelled()) {
            result.cancelled = true;
            return true;
        }
        return false;
    };

    for (const auto& [i, j] : plan.pairs) {
        if (stop())
            break;
        const CompareKey& key1 = in.keys1[size_t(i)];
        const CompareKey& key2 = in.keys2[size_t(j)];
        // Side 1's type serves both scripts: paired keys have equal type letters apart from case.
        const QString typeName = ObjectTypeNameOfXType(key1.type);
        const int code = ObjectTypeOfName(typeName);
        const QString schema1 = schemaOf(in.side1, key1);
        const CompareScript script2 =
            script({2, code, in.side2.database, schemaOf(in.side2, key2), key2.name, key2.parent});
        const CompareScript script1 = script({1, code, in.side1.database, schema1, key1.name, key1.parent});
        // Counts each pair whose scripts were requested, including failed ones and those a filter
        // hides, so it can exceed the number of rows.
        ++result.pairs;
        // A script that could not be written is no definition to compare: say so on the row
        // rather than pass the object over.
        if (!script1.ok || !script2.ok) {
            CompareRow row = rowOf(key1, in.side1.database, schema1, CompareErrorText());
            QStringList reasons;
            if (!script1.ok)
                reasons << u"比較先１: "_s + script1.reason;
            if (!script2.ok)
                reasons << u"比較先２: "_s + script2.reason;
            row.toolTip = reasons.join(u'\n');
            rows.add(std::move(row));
            continue;
        }
        const bool same = script1.text == script2.text;
        if (same ? in.filters.equal : in.filters.notEqual)
            rows.add(rowOf(key1, in.side1.database, schema1, same ? CompareEqualText() : CompareDifferText()));
    }
    if (!result.cancelled && in.filters.only1)
        for (int i : plan.only1) {
            if (stop())
                break;
            const CompareKey& key = in.keys1[size_t(i)];
            rows.add(rowOf(key, in.side1.database, schemaOf(in.side1, key), CompareOnly1Text()));
        }
    if (!result.cancelled && in.filters.only2)
        for (int j : plan.only2) {
            if (stop())
                break;
            const CompareKey& key = in.keys2[size_t(j)];
            rows.add(rowOf(key, in.side2.database, schemaOf(in.side2, key), CompareOnly2Text()));
        }
    // Hands over the last, partly filled block; the destructor's own flush then finds nothing to
    // send.
    rows.flush();
    result.rows = rows.count();
    return result;
}
