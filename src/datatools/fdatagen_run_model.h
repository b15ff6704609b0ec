#pragma once
// The generator's three runs as loops without widgets or a session: batches of rows into
// parameter arrays, commits, Esc, the error question and the log lines. The window gives
// them its statement, transaction, log and questions through IDataGenRunIO; tests give fakes.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class Connection;
class IDataGenRandom;

class IDataGenRunIO {
public:
    virtual ~IDataGenRunIO() = default;
    // Element `index` of every parameter for the run's row `row` (under the current parent).
    virtual void fill(qint64 row, int index) = 0;
    // Executes elements 0 .. rows − 1 once; a failure is raised as DbError.
    virtual void execute(int rows) = 0;
    // After a failed execution: how many of its rows the server applied.
    [[nodiscard]] virtual qint64 appliedRows(int rows) const = 0;
    // After an update: the rows it changed.
    [[nodiscard]] virtual qint64 affectedRows() const = 0;
    // Parent mode: the parent row whose values the next rows take.
    virtual void setParentRow(int parent) { Q_UNUSED(parent); }
    // Update mode: the key row the next execution updates, and its values for the log.
    virtual void setKeyRow(int key) { Q_UNUSED(key); }
    [[nodiscard]] virtual QString keyText(int key) const
    {
        Q_UNUSED(key);
        return {};
    }
    // Commits and starts the next transaction, so that Esc can still undo later batches.
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void log(const QString& line) = 0;
    // The error question with its "以降のエラーを無視する" box bound to `ignore`; true: go on.
    virtual bool askContinue(const QString& text, bool& ignore) = 0;
    // Esc since the run started.
    virtual bool cancelled() = 0;
    // Milliseconds since the statement was prepared.
    [[nodiscard]] virtual qint64 elapsedMs() const = 0;
};

// The parent table's rows read whole, as texts, with the names of the columns kept.
struct DataGenParentRows {
    QStringList columns;
    std::vector<QStringList> rows;
};

// Reads the parent query whole (the session serves one statement at a time while the inserts
// run), keeping of each row only the columns named in `keep` (those the parent-value columns
// take; a wide parent table of a million rows would otherwise be held whole): each value as
// its text, NULL as "".
[[nodiscard]] DataGenParentRows DataGenReadParentRows(Connection& db, const QString& sql, const QStringList& keep);

struct DataGenRunResult {
    qint64 written = 0;   // rows written (inserts) or updated
    bool cancelled = false;
};

// "HH:mm:ss.zzz"; the hours go past 24 instead of wrapping.
[[nodiscard]] QString DataGenElapsedText(qint64 ms);
// Rows per array execution: the commit size, 0 taken as 1.
[[nodiscard]] int DataGenBatchSize(int commitSize);

// `count` new rows, commitSize rows per execution (and per commit when not 0).
DataGenRunResult DataGenRunNormal(IDataGenRunIO& io, qint64 count, int commitSize);
// For each of `parents` rows from lower to upper child rows, every count equally likely; a
// lower count above the upper gives exactly the upper count. Row numbers restart per parent.
DataGenRunResult DataGenRunMaster(IDataGenRunIO& io, int parents, int lower, int upper, int commitSize,
                                  IDataGenRandom& random);
// One execution per key row; commits every commitSize rows updated and at the end. A key row
// that matched nothing is logged and not counted.
DataGenRunResult DataGenRunUpdate(IDataGenRunIO& io, int keys, int commitSize);
