/*
 * Drives the generator's loops and decides when rows are executed, committed, rolled back and
 * logged, while statement, transaction and question stay behind IDataGenRunIO. Both insert loops
 * feed one Batches object, which executes a full batch when the loop wants room for another row
 * and leaves the remainder to finish(). The update loop executes one key at a time and keeps its
 * own counts. The caller must have a transaction open and the parameter arrays sized by
 * DataGenBatchSize for the same commit size. A cancel rolls back what is uncommitted; a stop after
 * an error still commits the rows applied.
 */
#include "datatools/fdatagen_run_model.h"

#include "datatools/fdatagen_build_values.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kInsertError = u"データ生成中にエラーが発生しました。\n処理を継続しますか？"_s;
const QString kUpdateError = u"データ更新中にエラーが発生しました。\n処理を継続しますか？"_s;
const QString kInsertEnd = u"データ作成処理が終了しました。"_s;
const QString kUpdateEnd = u"データ更新処理が終了しました。"_s;

void logLines(IDataGenRunIO& io, const QString& message)
{
    // The pair comes first in the pattern, so a CR LF counts as one break and adds no empty line.
    for (const QString& line : message.split(QRegularExpression(u"\r\n|\n|\r"_s)))
        io.log(line);
}

// count is the running total of the run, not the size of the last batch.
void logCommitted(IDataGenRunIO& io, qint64 count)
{
    io.log(QString::number(count) + u" 件のデータを確定"_s + u" (実行時間："_s + DataGenElapsedText(io.elapsedMs())
           + u')');
}

void logEnd(IDataGenRunIO& io, const QString& end)
{
    io.log(QString());
    io.log(end);
}

void logCancelled(IDataGenRunIO& io, const QString& end)
{
    io.log(QString());
    io.log(u"処理を中断しました。"_s);
    io.log(QString());
    logEnd(io, end);
}

// The insert runs' batches: prepared rows, the total written, the ignore flag and the stop.
class Batches {
public:
    Batches(IDataGenRunIO& io, int commitSize) : m_io(io), m_commitSize(commitSize), m_size(DataGenBatchSize(commitSize)) {}

    [[nodiscard]] bool full() const { return m_prepared == m_size; }
    [[nodiscard]] qint64 written() const { return m_written; }
    [[nodiscard]] bool stopped() const { return m_stopped; }
    // Call only when full() is false: m_prepared is the slot to fill, and a full batch has none
    // left.
    void add(qint64 row)
    {
        m_io.fill(row, m_prepared);
        ++m_prepared;
    }
    // Executes the prepared rows; after an error the question unless ignored (`ask`).
    void execute(bool ask)
    {
        qint64 affected = 0;
        try {
            m_io.execute(m_prepared);
            affected = m_prepared;
        } catch (const DbError& e) {
            logLines(m_io, e.message());
            affected = m_io.appliedRows(m_prepared);
            // A stop does not skip the commit below: the rows of the failed batch that did go in
            // are kept.
            if (ask && !m_ignore && !m_io.askContinue(kInsertError, m_ignore))
                m_stopped = true;
        }
        m_written += affected;
        m_prepared = 0;
        // With commit size 0 nothing is committed on the way; finish() commits the whole run.
        if (ask && affected > 0 && m_commitSize != 0) {
            m_io.commit();
            m_committed = m_written;
            logCommitted(m_io, m_written);
        }
    }
    void cancel()
    {
        m_io.rollback();
        logCancelled(m_io, kInsertEnd);
    }
    void finish()
    {
        // No question for the last batch, as nothing is left to continue; the commit below covers
        // the rows it applied.
        if (m_prepared > 0)
            execute(false);
        // what the last commit already confirmed is not confirmed twice
        if (m_written > m_committed) {
            m_io.commit();
            logCommitted(m_io, m_written);
        }
        logEnd(m_io, kInsertEnd);
    }

private:
    IDataGenRunIO& m_io;
    // 0 means one commit at the end, whereas m_size is then 1, so the two cannot be merged.
    int m_commitSize;
    int m_size;
    int m_prepared = 0;
    qint64 m_written = 0;
    qint64 m_committed = 0;
    bool m_ignore = false;
    bool m_stopped = false;
};

} // namespace

QString DataGenElapsedText(qint64 ms)
{
    // A negative time shows as zero. 3723045 ms gives 01:02:03.045; hours are not wrapped at 24.
    ms = std::max<qint64>(ms, 0);
    const qint64 h = ms / 3'600'000;
    return u"%1:%2:%3.%4"_s.arg(h, 2, 10, QLatin1Char('0'))
        .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

DataGenParentRows DataGenReadParentRows(Connection& db, const QString& sql, const QStringList& keep)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setQueryId(u"datagen.master"_s);
    // one record at a time: only the kept texts of a long parent table are held, not all its rows
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setSQL(sql);
    q.open();
    DataGenParentRows out;
    std::vector<int> fields;
    for (int f = 0; f < q.fieldCount(); ++f) {
        const QString name = q.field(f).def().name;
        // Columns keep the order of the result, not of keep, and run parallel to fields. Of fields
        // with the same name the first one counts, and a name the result lacks is left out.
        if (keep.contains(name) && !out.columns.contains(name)) {
            out.columns << name;
            fields.push_back(f);
        }
    }
    for (; !q.eof(); q.next()) {
        const int r = q.currentRow();
        QStringList row;
        row.reserve(qsizetype(fields.size()));
        for (const int f : fields)
            row << (q.cellIsNull(r, f) ? QString() : q.cellText(r, f).toString());
        out.rows.push_back(std::move(row));
    }
    return out;
}

int DataGenBatchSize(int commitSize)
{
    return std::max(commitSize, 1);
}

DataGenRunResult DataGenRunNormal(IDataGenRunIO& io, qint64 count, int commitSize)
{
    io.log(u"データ生成開始"_s);
    Batches batches(io, commitSize);
    for (qint64 j = 0; j < count; ++j) {
        if (io.cancelled()) {
            batches.cancel();
            return {batches.written(), true};
        }
        // Checked before adding: with 5 rows and commit size 2, commits come at 2 and 4, and
        // finish() writes the fifth.
        if (batches.full()) {
            batches.execute(true);
            if (batches.stopped())
                break;
        }
        batches.add(j);
    }
    batches.finish();
    return {batches.written(), false};
}

DataGenRunResult DataGenRunMaster(IDataGenRunIO& io, int parents, int lower, int upper, int commitSize,
                                  IDataGenRandom& random)
{
    io.log(u"データ生成開始"_s);
    Batches batches(io, commitSize);
    for (int p = 0; p < parents && !batches.stopped(); ++p) {
        // Polled once per parent, so a cancel takes effect after the current parent's children.
        if (io.cancelled()) {
            batches.cancel();
            return {batches.written(), true};
        }
        io.setParentRow(p);
        // The chances make all counts from lower to upper equally likely: with 1 and 3, the series
        // ends before the second child with 1/3 and before the third with 1/2, so 1, 2 and 3
        // children get 1/3 each.
        for (int k = 1; k <= upper; ++k) {
            if (batches.full()) {
                batches.execute(true);
                if (batches.stopped())
                    break;
            }
            // beyond the lower count each further child ends the series with 1/(upper − k + 2)
            if (k > lower && random.below(upper - k + 2) == 0)
                break;
            // The row number starts again at 0 for each parent.
            batches.add(k - 1);
        }
    }
    batches.finish();
    return {batches.written(), false};
}

DataGenRunResult DataGenRunUpdate(IDataGenRunIO& io, int keys, int commitSize)
{
    io.log(u"データ更新開始"_s);
    bool ignore = false;
    qint64 updated = 0;
    qint64 committed = 0;
    for (int j = 0; j < keys; ++j) {
        if (io.cancelled()) {
            io.rollback();
            logCancelled(io, kUpdateEnd);
            return {updated, true};
        }
        io.setKeyRow(j);
        io.fill(j, 0);
        try {
            io.execute(1);
        } catch (const DbError& e) {
            logLines(io, e.message());
            // Leaving the loop here still commits the earlier updates below.
            if (!ignore && !io.askContinue(kUpdateError, ignore))
                break;
            continue;
        }
        // A negative count is taken as no row changed.
        const qint64 changed = std::max<qint64>(io.affectedRows(), 0);
        if (changed == 0) {
            io.log(u"更新対象の行がありません: "_s + io.keyText(j));
            continue;
        }
        updated += changed;
        // Counts changed rows, not statements, so a commit may cover more than commitSize rows
        // when one key changes several.
        if (commitSize != 0 && updated - committed >= commitSize) {
            io.commit();
            committed = updated;
            logCommitted(io, updated);
        }
    }
    if (updated > committed) {
        io.commit();
        logCommitted(io, updated);
    }
    logEnd(io, kUpdateEnd);
    return {updated, false};
}
