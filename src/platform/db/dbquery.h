#pragma once
// A statement bound to a connection, with its parameters and its result as a dataset.
#include "platform/db/dbdataset.h"
#include "platform/db/dberror.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbsession.h"
#include "platform/db/dbvariant.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// Target table of generated INSERT, UPDATE and DELETE statements for a result whose table
// neither the driver nor the statement tells (a bracketed, possibly multi-part name).
inline QString UpdateTableName;

// A result set of a batch as it came: its columns and its rows.
struct BatchResultSet {
    std::vector<FieldDef> fields;
    RowStore rows;
};

class Query : public DataSet {
public:
    enum class FetchMode { All, RowByRow };

    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    Connection* connection() const { return m_conn; }
    void setConnection(Connection* c);   // closes the query (keeps fetched rows for nullptr)

    QString sql() const { return m_sql; }
    void setSQL(const QString& sql);     // closes; re-creates the parameters when creation is on
    QString queryId() const { return m_queryId; }
    void setQueryId(const QString& id) { m_queryId = id; }

    // On: ":NAME" markers become parameters. Off: the text goes to the server as it stands.
    bool paramCreation() const { return m_paramCreation; }
    void setParamCreation(bool on);
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Param& paramByName(const QString& name) { return m_params.paramByName(name); }

    // A plain batch: no prepare and no column metadata (what SET SHOWPLAN_ALL needs).
    bool directExecute() const { return m_direct; }
    void setDirectExecute(bool on) { m_direct = on; }
    FetchMode fetchMode() const { return m_fetchMode; }
    void setFetchMode(FetchMode m) { m_fetchMode = m; }
    FormatOptions& formatOptions() { return m_format; }

    // Results are read-only until a caller switches editing on.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Table that edits go to, as SQL text (bracketed); empty: the driver's base table, else
    // the table of a plain single-table SELECT, else UpdateTableName.
    QString updateTableName() const { return m_updateTable; }
    void setUpdateTableName(const QString& table) { m_updateTable = table; }
    // The table edits would go to; empty when the result cannot be updated.
    QString editTarget() const;
    // The database the result was read in: the session's when its columns came. The windows
    // of a connection share its session and move it to other databases, so the edits of a
    // result name this database whenever the session is elsewhere. Empty when not known.
    QString resultDatabase() const { return m_resultDatabase; }
    // Another window has moved the shared session away from resultDatabase() since.
    bool sessionMoved() const;
    // The column of the edit target that result column `col` writes (unbracketed); empty when
    // it has none of its own: an expression, an aggregate, a computed column, a column of a
    // second table, or one whose origin cannot be told. Such a column is read-only once an
    // editable result is open, and its label never names the column written.
    QString sourceColumn(int col) const;
    // The table (bracketed) that every column with a sourceColumn() comes from, looked for now
    // when editing has not looked yet, so that a read-only result tells it too: this may ask
    // the server to describe the statement. Empty when the result names its own edit target,
    // has no single table, or is not open with all its rows.
    QString sourceTable();
    QString readOnlyReason(int field) const override;
    // The result columns that hold the edit target's primary key, which find a record again in
    // the result read anew; empty for a read-only result and for one that lacks a column of
    // the key. May ask the server for the key (once per target).
    std::vector<int> keyFields();

    // Called after each block of a fetch-all with the records so far; false stops the fetch
    // (the rows fetched stay, the rest is dropped) so that Esc can end a long read.
    void setFetchProgress(std::function<bool(int records)> cb) { m_fetchProgress = std::move(cb); }
    // How often, at most, the listeners of a fetch-all hear of arriving rows; the first block
    // and the end are always told at once. 0 tells every block. A grid lays itself out for
    // each notice, which on a long result costs more than the fetch.
    void setFetchNotifyInterval(int ms) { m_fetchNotifyMs = ms; }
    bool fetchCancelled() const { return m_fetchCancelled; }

    void setMessageCallback(DbMessageCallback cb) { m_userOnMessage = std::move(cb); }
    const std::vector<DbMessage>& messages() const { return m_messages; }

    // Gets every result set that a run reads past (all of them for execSQL, the later ones
    // for open), with all its rows, as it comes. Messages reach the message callback
    // between them, so a caller that records both keeps the order the server sent them in.
    // A result whose rows failed to come is handed over with the rows read before the
    // failure and the failure itself, which the run then throws.
    using ResultHandler =
        std::function<void(const std::vector<FieldDef>& fields, RowStore&& rows, const DbError* failure)>;
    void setResultHandler(ResultHandler handler) { m_onResult = std::move(handler); }
    // Gets the row count of each statement that a run reads past after the result it opened
    // (every count for execSQL), in order with the result handler's results.
    void setRowCountHandler(std::function<void(qint64 rows)> handler) { m_onRowCount = std::move(handler); }

    // Parses the text: parameters and statement kind, no server round trip.
    StatementKind prepare();
    StatementKind statementKind() const { return m_kind; }

    // Output parameters (Out, InOut and Result) take the values the server sent back once a
    // run has read all its results; a run that fails leaves them NULL, since what they held
    // went in and nothing came back. Values: integers as qint64, floats as double, bit as
    // bool, binary as QByteArray, any other as text.
    void open();              // the first result set becomes the dataset; throws when none
    // Reads only the first row of the first result; the rest is cancelled unread.
    void openFirstRow();
    void execSQL();           // runs; result sets are drained
    bool openOrExecute();     // open when a result set comes back; true then
    // Opens a result that another query's run read (a later result set of its batch) as this
    // query's dataset, its rows as they came. Nothing is sent to the server.
    void openWithRows(std::vector<FieldDef> fields, RowStore rows);
    // Opens rows that this query's own statement read before (kept across a run of it that
    // failed) as its dataset again, read in the database they were read in. Unlike
    // openWithRows they are its statement's result: an editable query finds their columns'
    // sources as open does, which may ask the server for the statement's description.
    void openWithOwnRows(std::vector<FieldDef> fields, RowStore rows);
    // Array DML: the statement once for parameter sets offset .. offset + count - 1.
    void execute(int count, int offset = 0);
    const std::vector<ParamRowStatus>& rowStatus() const { return m_rowStatus; }

    void close();
    bool isOpen() const { return active(); }
    // Last non-negative row count of the last run; -1 when none was reported.
    qint64 rowsAffected() const { return m_rowsAffected; }
    // Every row count the server reported to the last run, in order: the statements it told
    // done, also those before a failure or a stop that ended the run.
    const QList<qint64>& countsReported() const { return m_countsReported; }

    // For Connection: another statement needs the session; keep reading from the client.
    void fetchRestToClient();

    // A statement of its own that reads again the row of the edit target a record's values
    // name (by the table's key, or without one by every value that compares), and the result
    // columns its columns show: what the server holds of a written record after the write's
    // transaction ended, which no guess about the end can tell.
    struct RowProbe {
        QString sql;   // empty: no column names the row
        // The database the write was made in (the session's when it ran), and the same read
        // naming the table in it: the session may since have moved to another database, where
        // a table of the same name holds other rows. Empty: the name says its database.
        QString database;
        QString sqlThere;
        std::vector<QVariant> values;
        FormatOptions format;
        std::vector<int> of;   // per result column: the probe's column showing it, -1 none
        // The same rows counted: without a key, how many rows hold the values (and in the
        // write's database, as sqlThere).
        QString countSql;
        QString countSqlThere;
        // The rows the statement finds now (at most two), read on `connection` in the write's
        // database; throws where they cannot be read.
        [[nodiscard]] RowStore read(Connection& connection) const;
        // How many rows hold the values now (countSql), read on `connection`; throws DbError
        // where the server does not say.
        [[nodiscard]] qint64 count(Connection& connection) const;
        // Row r of rows holds `text` and `null` (a record's values) in every column read.
        [[nodiscard]] bool holds(const RowStore& rows, int r, const std::vector<QString>& text,
                                 const std::vector<char>& null) const;
    };
    // The probe of the current record as it stands (a record just written: the row the server
    // stored), or of the values given (a record as the user saw it before typing). May ask
    // the server for the target's key; throws where the values do not convert.
    [[nodiscard]] RowProbe probeCurrent();
    [[nodiscard]] RowProbe probeValues(const std::vector<QString>& text, const std::vector<char>& null);
    // A fetch stopped before the end leaves rows unread: the row of the edit target that the
    // values name (by the key, or without one by every value), read on the server and added
    // after the rows fetched. Returns how many rows the server holds of it (0, 1, or 2 for
    // several); -1 where it holds one that this result cannot show (a column no table column
    // gives), which is then not added.
    [[nodiscard]] int addRowReadPastFetched(const std::vector<QString>& text, const std::vector<char>& null,
                                            bool keyed);
    // The current record's values as the result holds them, as the probe compares them.
    [[nodiscard]] std::vector<QString> currentTexts() const { return currentValues().text; }
    [[nodiscard]] std::vector<char> currentNulls() const { return currentValues().null; }

protected:
    bool modifiable() const override;
    void applyUpdate(const RowValues& before, RowValues& after) override;
    void applyInsert(RowValues& row) override;
    void applyDelete(const RowValues& before) override;
    bool fetchMore() override;

private:
    Command buildCommand(int arraySize, int offset);
    // Tells the connection that a statement of this query failed: the server may have ended
    // the transaction with it.
    void noteFailure(const DbError& e);
    bool openOrExecuteNow();
    void openReading(int firstRows);
    std::unique_ptr<DbCursor> run(int arraySize = 1, int offset = 0);
    bool seekColumns();
    void fetchAllRows();
    int readAhead(int rows);
    void takeAheadRow();
    void clearAhead();
    // Reads the rest of the run; `currentIsData`: the result the cursor is on is the dataset's.
    void finishResults(bool currentIsData = true);
    void finishKeepingRows();
    void handOverResult();
    void forgetOutputs();
    void dropCursor();
    void onMessage(const DbMessage& m);
    void rebuildParams();
    // editTarget() as the edits name it: in the result's database when the session has
    // moved to another since the result was read.
    QString writeTarget() const;
    // `target` named in `database`, unless its name says its database or it is a temporary
    // table, which lives in tempdb whatever the session's database.
    static QString targetIn(const QString& target, const QString& database);
    void noteResultDatabase();
    QStringList keyColumns(const QString& target);
    QStringList catalogKeyColumns(const QString& catalog, const QString& target);
    QVariant bindValue(int col, const RowValues& row) const;
    // The write road (dbquery_write.cpp). Runs the body in a transaction of its own, or under
    // a savepoint of the user's open one, and undoes it when the body throws.
    void inEditTransaction(const std::function<void()>& body);
    // Runs one generated statement on `q` with this result's formats; `reads`: its first
    // result set stays open in `q`.
    void runWrite(Query& q, const QString& sql, const std::vector<QVariant>& values, bool reads) const;
    // Runs a generated batch and hands back every result set it sent, in order: a trigger's
    // results come before those of the batch's own statements after the write.
    std::vector<BatchResultSet> runBatch(const QString& sql, const std::vector<QVariant>& values) const;
    // Runs a generated write and refuses it (throws) unless it touched exactly one row, told
    // by a count the batch selects itself on SQL Server, so that a session under NOCOUNT,
    // which sends no counts, checks as well; the other results of the batch are a trigger's.
    void runCountedWrite(const QString& sql, const std::vector<QVariant>& values) const;
    // The table columns a write reads back, each once, and for each result column the one it
    // shows (-1: none, an expression; with `forOutput`, also a text, ntext or image column,
    // which OUTPUT cannot name).
    struct ReadBack {
        QStringList names;
        std::vector<int> of;
        std::vector<int> shownBy;   // per name: the first result column showing it
    };
    ReadBack readBackColumns(bool forOutput) const;
    // The columns as the result read them (a field's column read, else the column itself),
    // each named by its column.
    QString readBackList(const ReadBack& rb, const QString& prefix = QString()) const;
    // The base types of the values before the write of the sql_variant columns `cols` (each
    // non-NULL in `before`), read from the server in the row the identifying columns `by`
    // find whose shown texts of `cols` are those of `before`; refused (throws) when there is
    // no such row or such rows hold values of other types.
    std::vector<std::optional<VariantBase>> variantBases(const QString& target, const std::vector<int>& by,
                                                         const std::vector<int>& cols, const RowValues& before,
                                                         const std::vector<QVariant>& old);
    // The columns of `cols` whose old values need their base types read: the sql_variant
    // columns that are not NULL before the write.
    std::vector<int> variantsToRead(const std::vector<int>& cols, const RowValues& before) const;
    // The first row of `rows` into the result columns that show its columns.
    void takeReadRow(const RowStore& rows, const ReadBack& rb, RowValues& row) const;
    // The actions, insert (1) and update (2), for which the write target has an enabled
    // trigger, as the catalog tells.
    int triggeredActions(const QString& target);
    // Reads the row the key values name into `row`; false when not exactly one row comes.
    bool readBackByKey(const QString& target, const std::vector<int>& keyCols,
                       const std::vector<QVariant>& keyValues, RowValues& row);
    // An INSERT (`where` empty) or UPDATE of a table whose key the result lacks: the row comes
    // back through OUTPUT where the server allows it; else the reason it could not (unread).
    QString writeWithoutKey(const QString& target, const QString& head, const QString& tail, const std::vector<int>& where,
                            const std::vector<QVariant>& old, const std::vector<QVariant>& values, RowValues& row,
                            const std::vector<std::optional<VariantBase>>& bases = {});
    // Inserts and tells the key values of the new row; else the reason they cannot be known.
    QString insertWithKey(const QString& head, const QString& tail, const std::vector<QVariant>& values,
                          const std::vector<int>& keyCols, const RowValues& row, std::vector<QVariant>& keyValues);
    // The table column result column `col` shows, also where it is not written (a computed
    // column, an identity, a second showing of one column); empty for an expression.
    QString readColumn(int col) const;
    // An identity as the driver or the server's description of the statement tells it.
    bool identityColumn(int col) const;
    // Finds the table and column behind each result column of an editable result: from the
    // driver's descriptors when it names a base table, else (a single-table SELECT) from the
    // server's description of the statement, else from the statement's own column list.
    void resolveSources();
    bool driverSources();
    bool describedSources();
    void parsedSources(const QString& table);
    bool writable(int col) const;
    bool transactSql() const;

    Connection* m_conn = nullptr;
    QString m_sql;
    QString m_queryId;
    bool m_paramCreation = true;
    bool m_direct = false;
    bool m_readOnly = true;
    bool m_parsed = false;
    FetchMode m_fetchMode = FetchMode::All;
    FormatOptions m_format;
    QString m_updateTable;
    QString m_resultDatabase;
    Params m_params;
    std::vector<int> m_markerParam;
    QString m_driverText;
    StatementKind m_kind = StatementKind::Unknown;
    std::unique_ptr<DbCursor> m_cursor;
    // Reading row by row: the rows fetched past the current record, handed out one at a time,
    // and the error of a fetch that failed after them (raised once they are read).
    RowStore m_ahead;
    int m_aheadNext = 0;
    std::exception_ptr m_aheadError;
    qint64 m_rowsAffected = -1;
    QList<qint64> m_countsReported;
    std::vector<DbMessage> m_messages;
    DbMessageCallback m_userOnMessage;
    ResultHandler m_onResult;
    std::function<void(qint64)> m_onRowCount;
    std::function<bool(int)> m_fetchProgress;
    int m_fetchNotifyMs = 0;
    bool m_fetchCancelled = false;
    std::vector<ParamRowStatus> m_rowStatus;
    mutable QStringList m_keyCache;
    mutable QString m_keyCacheFor;
    // The table a plain single-table SELECT in m_sql names, parsed once per text: a grid asks
    // for every cell it paints whether the result can be edited.
    mutable std::optional<QString> m_sqlTable;
    // Why an editable result has nothing to write to, once its sources were looked for.
    enum class Refusal { None, NotOneTable, SeveralTables, LaterResult, NoColumn, ComposedText };
    Refusal m_refusal = Refusal::None;
    bool m_laterResult = false;            // rows another run read (openWithRows)
    std::vector<char> m_computed;          // per result column: a computed column
    std::vector<char> m_identity;          // per result column: an identity (the description)
    std::vector<char> m_notUpdateable;     // per result column: the description says not updateable
    std::vector<QString> m_readColumns;    // per result column: the table column it shows
    // The write target refused OUTPUT without INTO for an insert (bit 1) or an update (bit 2):
    // a trigger for that action; later writes of it go without.
    int m_outputRefused = 0;
    bool m_triggersAsked = false;          // the catalog told the target's triggers
    std::vector<int> m_sameAs;             // per result column: an earlier one showing its column
    bool m_sourcesResolved = false;
    QString m_sourceTable;                 // bracketed; empty: no column can be written
    std::vector<QString> m_sourceColumns;  // per result column; empty: read-only
};
