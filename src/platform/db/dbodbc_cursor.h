#pragma once
// One executed ODBC statement: bound parameters and its results read in blocks.
#include "platform/db/dbodbc.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

// The driver's wide functions take UTF-16, which is what a QString holds.
inline const SQLWCHAR* wideText(const QString& s)
{
    return reinterpret_cast<const SQLWCHAR*>(s.utf16());
}

// One parameter marker's binding and its buffers, an element per parameter set.
struct OdbcParamBuffer {
    int paramIndex = 0;
    SQLSMALLINT io = SQL_PARAM_INPUT;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    SQLLEN width = 0;             // bytes per element
    std::vector<char> data;
    std::vector<SQLLEN> ind;
    bool bound = false;           // the statement holds these buffers already

    bool sameBinding(const OdbcParamBuffer& o) const
    {
        return io == o.io && cType == o.cType && sqlType == o.sqlType && columnSize == o.columnSize
            && digits == o.digits;
    }
};

// Statements a session prepared for parameter arrays, kept between runs with their bound
// buffers: a caller that runs the same statement batch after batch (the data generator, bulk
// inserts) prepares it once. Binding a parameter again makes FreeTDS prepare the statement
// again, so a run writes its values into the buffers already bound wherever they have the
// same binding and room enough. A statement is kept for its text and the session's database;
// one whose run failed is not kept, and the session drops them all when it disconnects.
class OdbcPreparedStatements {
public:
    struct Entry {
        OdbcHandle stmt;
        QString text;
        QString database;
        std::vector<OdbcParamBuffer> params;
    };
    // The statement kept for this text and database, taken out.
    std::optional<Entry> take(const QString& text, const QString& database);
    // Keeps a statement whose run ended well, in place of one of the same text and database.
    void give(Entry entry);

private:
    static constexpr size_t kKept = 4;
    std::vector<Entry> m_entries;   // the most recently used last
};

class OdbcCursor;

// A session's cursors whose statements are still allocated. ODBC frees a statement before
// the connection it belongs to, and a cursor may outlive the session's disconnect: the
// session releases their statements first; such a cursor then reads nothing more.
class OdbcOpenCursors {
public:
    void add(OdbcCursor* c) { m_cursors.push_back(c); }
    void remove(OdbcCursor* c) { std::erase(m_cursors, c); }
    void releaseAll();
    // A call of the session was given up: each cursor's statement and buffers go to the
    // caller, which keeps them until the call has returned.
    void handOverAll(OdbcCaller& caller);

private:
    std::vector<OdbcCursor*> m_cursors;
};

class OdbcCursor final : public DbCursor {
public:
    // Executes at once; throws DbError. Parameter arrays fall back to one execution per set
    // when the driver refuses them or `arraysAllowed` is false. `blockFetch`: rows may come in
    // blocks, since the driver's column sizes bound every value (SQL Server drivers) or it can
    // read a value longer than its buffer again from any row of a block. `laterCounts`: the
    // driver may read on past the end of a result set into the row counts of statements
    // after it (FreeTDS in a procedure's answer), which then come as a result of their own.
    // `prepared`: where a statement prepared for a parameter array is looked for and kept
    // when its run ended well (for the session's `database`); none keeps nothing.
    OdbcCursor(const OdbcHandle& dbc, const Command& cmd, bool arraysAllowed, bool blockFetch,
               bool laterCounts = false, const std::shared_ptr<OdbcPreparedStatements>& prepared = {},
               const QString& database = QString(), const std::shared_ptr<OdbcOpenCursors>& open = {},
               std::shared_ptr<OdbcCaller> caller = {});
    ~OdbcCursor() override;

    // Frees the statement while its connection still exists; a later read fails.
    void release();
    // Hands the statement and the buffers bound to it to `caller` (a call given up may still
    // use them); a later read fails.
    void handOver(OdbcCaller& caller);

    bool usedParamArrays() const { return m_usedArrays; }

    bool hasColumns() const override { return !m_fields.empty(); }
    const std::vector<FieldDef>& fields() const override { return m_fields; }
    int fetch(RowStore& out, int maxRows) override;
    qint64 rowCount() const override { return m_rowCount; }
    bool nextResult() override;
    void cancel() override;
    std::vector<std::pair<int, QVariant>> outputValues() const override;

private:
    struct ColBuf {
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLLEN width = 0;             // bytes per row
        std::vector<char> data;
        std::vector<SQLLEN> ind;
    };

    void check(SQLRETURN rc);
    // A driver call that may wait on the server, through the session's caller when it has one.
    SQLRETURN waitFor(const std::function<SQLRETURN()>& call);
    void fillParams(const Command& cmd, int first, int count, std::vector<OdbcParamBuffer>* kept = nullptr);
    void bindFilled();
    void bindParams(const Command& cmd, int first, int count);
    static SQLLEN planParam(OdbcParamBuffer& b, const Param& p, int first, int count);
    static void writeParam(OdbcParamBuffer& b, const Param& p, int first, int count);
    void runSingle(const Command& cmd);
    void runArray(const Command& cmd, std::vector<OdbcParamBuffer>* kept);
    void keepPrepared();
    void describe();
    void setupFetch(int maxRows);
    void appendCell(RowStore& out, const FieldDef& f, SQLSMALLINT cType, const char* data, SQLLEN ind);
    int fetchBound(RowStore& out);
    int fetchByGetData(RowStore& out);
    bool readPieces(SQLUSMALLINT col, SQLSMALLINT cType, std::vector<char>& value, SQLLEN& ind);
    bool readWhole(SQLULEN row, size_t col, RowStore& out);
    bool readVariant(SQLUSMALLINT col, std::vector<char>& value, SQLLEN& ind, RowStore& out);
    void finished();
    void resultEnded();
    std::vector<ParamRowStatus> arrayStatuses(bool succeeded) const;

    // What the driver writes through pointers the statement holds, apart from the cursor so
    // that it can outlive it.
    struct DriverCounts {
        SQLULEN processed = 0;
        SQLULEN fetched = 0;
    };
    struct Remains;

    static constexpr SQLUSMALLINT kStatusUnset = 0xFFFF;
    static constexpr SQLULEN kProcessedUnset = ~SQLULEN(0);

    OdbcHandle m_stmt;
    std::shared_ptr<OdbcCaller> m_caller;
    std::weak_ptr<OdbcOpenCursors> m_open;
    bool m_released = false;
    // The kept statements this one goes back to once its run ended well (m_keep).
    std::weak_ptr<OdbcPreparedStatements> m_prepared;
    QString m_preparedText;
    QString m_database;
    bool m_keep = false;
    DbMessageCallback m_onMessage;
    FormatOptions m_format;
    bool m_direct = false;
    bool m_blockFetch = true;
    bool m_usedArrays = false;
    bool m_done = false;
    std::vector<OdbcParamBuffer> m_params;
    std::vector<ParamRowStatus>* m_statusOut = nullptr;
    std::vector<SQLUSMALLINT> m_paramStatus;
    std::unique_ptr<DriverCounts> m_counts = std::make_unique<DriverCounts>();
    std::vector<FieldDef> m_fields;
    qint64 m_rowCount = -1;
    // fetch state of the current result
    bool m_fetchReady = false;
    bool m_blockMode = false;
    bool m_resultEnded = false;   // the last block came short: no row is left
    bool m_laterCounts = false;
    qint64 m_resultRows = 0;      // rows of the current result handed out
    qint64 m_countAfterRows = -1; // the driver's row count once the rows had ended
    SQLULEN m_rowArray = 1;
    std::vector<SQLUSMALLINT> m_rowStatus;
    std::vector<ColBuf> m_cols;
    std::vector<char16_t> m_scratch;
    std::exception_ptr m_failure;   // a fetch's failure after the rows it returned
};
