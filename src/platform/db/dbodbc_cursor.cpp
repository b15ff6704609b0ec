#include "platform/db/dbodbc_cursor.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr SQLULEN kMaxRowArray = 256;
constexpr int kMaxBoundChars = 4000;
constexpr int kMaxBoundBytes = 8000;
constexpr SQLLEN kChunk = 8192;
// Room for the value of an output parameter of a max type (nvarchar(max), varbinary(max)):
// a driver hands an output value over in one buffer, never in pieces.
constexpr int kMaxOutputChars = 1 << 20;
constexpr int kMaxOutputBytes = 1 << 21;

// Dates and times have no binding of their own: they travel as text (see dateText).
enum class Bind { Text, Int, Double, Bit, Binary };

Bind bindFor(FieldType t)
{
    switch (t) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        return Bind::Int;
    case FieldType::Float: case FieldType::Single: return Bind::Double;
    case FieldType::Boolean: return Bind::Bit;
    case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Blob: return Bind::Binary;
    default: return Bind::Text;
    }
}

Bind bindFor(const QMetaType& mt)
{
    switch (mt.id()) {
    case QMetaType::Bool: return Bind::Bit;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return Bind::Int;
    case QMetaType::Double: case QMetaType::Float: return Bind::Double;
    case QMetaType::QByteArray: return Bind::Binary;
    default: return Bind::Text;
    }
}

SQLSMALLINT ioOf(ParamKind k)
{
    switch (k) {
    case ParamKind::In: return SQL_PARAM_INPUT;
    case ParamKind::InOut: return SQL_PARAM_INPUT_OUTPUT;
    case ParamKind::Out:
    case ParamKind::Result: return SQL_PARAM_OUTPUT;
    }
    return SQL_PARAM_INPUT;
}

// A date or a date and time as the text the server reads into any of its date types, the same
// under every DATEFORMAT and language: "yyyymmdd" and ISO 8601 with a "T" (a datetime reads
// "2024-01-02 10:00" as 1 February under dmy). The driver is never asked to convert one: FreeTDS
// moves many days before 1600-03-01 by one when it converts a date structure (1600-01-01 arrives
// as 1600-01-02, 0001-01-01 as no day at all), and reads a text date before 1753 as another year.
// The server, reading the text in the type of the column or parameter it goes to, is exact for
// years 1 to 9999. Other values keep their own text.
QString dateText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(u"yyyyMMdd"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // No fraction on a whole second, which a smalldatetime takes in this form too.
        return dt.toString(dt.time().msec() ? u"yyyy-MM-ddTHH:mm:ss.zzz"_s : u"yyyy-MM-ddTHH:mm:ss"_s);
    }
    default: return valueText(v);
    }
}

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime || t == FieldType::TimeStamp;
}

// Whether the driver reads a date value given as text exactly when it is declared in its own
// type: a day from 1753 on, the first day a datetime holds. An earlier day, or a text without a
// four-digit year (a time), goes as text the server reads.
bool driverReadsExactly(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().year() >= 1753;
    case QMetaType::QDateTime: return v.toDateTime().date().year() >= 1753;
    default: break;
    }
    static const QRegularExpression year(u"(?<!\\d)(\\d{4})(?!\\d)"_s);
    const QRegularExpressionMatch m = year.match(valueText(v));
    return m.hasMatch() && m.captured(1).toInt() >= 1753;
}

// Appends the decimal digits of v; integers are stored as text like every other value.
qsizetype intText(qint64 v, char16_t* out)
{
    char16_t tmp[24];
    qsizetype n = 0;
    quint64 u = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    do {
        tmp[n++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    qsizetype len = 0;
    if (v < 0)
        out[len++] = u'-';
    while (n)
        out[len++] = tmp[--n];
    return len;
}

// The SQL type an output parameter declared as t travels in when its value is text: the
// server then hands the value back in that type, which the driver writes as text in its
// own full form. Sent as plain text, a datetime would come back in the server's default
// text ("Jan  2 2024  3:04AM") and money with two decimals.
struct TypedText {
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
};

std::optional<TypedText> typedText(const Param& p)
{
    const int scale = std::clamp(p.scale(), 0, 7);
    const SQLULEN fraction = scale > 0 ? SQLULEN(scale) + 1 : 0;
    switch (p.dataType()) {
    case FieldType::Date: return TypedText{SQL_TYPE_DATE, 10, 0};
    case FieldType::Time: return TypedText{SQL_TYPE_TIME, 8 + fraction, SQLSMALLINT(scale)};
    case FieldType::DateTime:
    case FieldType::TimeStamp: return TypedText{SQL_TYPE_TIMESTAMP, 19 + fraction, SQLSMALLINT(scale)};
    case FieldType::Guid: return TypedText{SQL_GUID, 36, 0};
    case FieldType::BCD:
    case FieldType::FMTBcd:
    case FieldType::Currency:
        if (p.precision() <= 0)
            return std::nullopt;
        return TypedText{SQL_DECIMAL, SQLULEN(std::clamp(p.precision(), 1, 38)),
                         SQLSMALLINT(std::clamp(p.scale(), 0, std::clamp(p.precision(), 1, 38)))};
    default: return std::nullopt;
    }
}

// The size an input text or binary is declared with. SQL Server caches a plan for each
// distinct declaration of a statement's parameters, so sizes that followed the values
// (nvarchar(7), nvarchar(12), ...) would fill its cache with near-copies of one plan: a value
// up to the type's limit is declared at the limit, a longer one as a long type of size 0,
// which FreeTDS declares "(MAX)" (a varying type of size 0 would have the value cut). The
// buffer still holds each value whole.
SQLULEN declaredSize(bool withinLimit, int limit)
{
    return withinLimit ? SQLULEN(limit) : 0;
}

// The room of an input text's or binary's buffer element: the longest value rounded up to a
// power of two (at most the type's limit when the value fits in it), so that a kept statement
// mostly finds room for the values of the next batch in the buffers it is bound to.
qsizetype roomFor(qsizetype longest, int limit)
{
    const auto room = qsizetype(std::bit_ceil(quint64(std::max<qsizetype>(longest, 16))));
    return longest > limit ? room : std::min<qsizetype>(room, limit);
}

ParamRowStatus statusOf(SQLUSMALLINT s)
{
    switch (s) {
    case SQL_PARAM_SUCCESS: return ParamRowStatus::Success;
    case SQL_PARAM_SUCCESS_WITH_INFO: return ParamRowStatus::SuccessWithInfo;
    case SQL_PARAM_ERROR: return ParamRowStatus::Error;
    default: return ParamRowStatus::Unused;
    }
}

} // namespace

std::optional<OdbcPreparedStatements::Entry> OdbcPreparedStatements::take(const QString& text,
                                                                           const QString& database)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->text != text || it->database != database)
            continue;
        Entry e = std::move(*it);
        m_entries.erase(it);
        return e;
    }
    return std::nullopt;
}

void OdbcPreparedStatements::give(Entry entry)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.text == entry.text && e.database == entry.database; });
    if (m_entries.size() >= kKept)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(std::move(entry));
}

OdbcCursor::OdbcCursor(const OdbcHandle& dbc, const Command& cmd, bool arraysAllowed, bool blockFetch,
                       bool laterCounts, const std::shared_ptr<OdbcPreparedStatements>& prepared,
                       const QString& database, const std::shared_ptr<OdbcOpenCursors>& open,
                       std::shared_ptr<OdbcCaller> caller)
    : m_caller(std::move(caller)), m_onMessage(cmd.onMessage), m_format(cmd.format), m_direct(cmd.direct), m_blockFetch(blockFetch),
      m_statusOut(cmd.rowStatus), m_laterCounts(laterCounts)
{
    if (cmd.params && !cmd.markerParam.empty()) {
        for (int idx : cmd.markerParam)
            if (idx < 0 || idx >= cmd.params->count())
                throw DbError::client(u"パラメータの数が SQL のマーカーと合いません。"_s);
    }
    const bool array = cmd.arraySize > 1 && cmd.params && !cmd.markerParam.empty();
    std::optional<OdbcPreparedStatements::Entry> kept;
    if (array) {
        m_preparedText = cmd.driverText;
        m_database = database;
        m_prepared = prepared;
        if (prepared)
            kept = prepared->take(m_preparedText, m_database);
    }
    // Known to the session before its first call: a call given up hands the statement over.
    auto unlisted = qScopeGuard([this] {
        if (const std::shared_ptr<OdbcOpenCursors> listed = m_open.lock())
            listed->remove(this);
    });
    if (open) {
        open->add(this);
        m_open = open;
    }
    if (kept) {
        m_stmt = std::move(kept->stmt);
    } else {
        m_stmt = OdbcHandle(SQL_HANDLE_STMT, dbc.get());
        // No {fn} or {d} expansion: the text reaches the server as written.
        SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_NOSCAN_ON)), 0);
    }
    if (array) {
        if (arraysAllowed) {
            const SQLRETURN rc = SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAMSET_SIZE,
                                                 reinterpret_cast<SQLPOINTER>(SQLULEN(cmd.arraySize)), 0);
            m_usedArrays = SQL_SUCCEEDED(rc);
        }
        runArray(cmd, kept ? &kept->params : nullptr);
    } else {
        runSingle(cmd);
    }
    // Only a cursor that was made stays listed: a run that threw freed its statement itself.
    unlisted.dismiss();
}

OdbcCursor::~OdbcCursor()
{
    if (const std::shared_ptr<OdbcOpenCursors> open = m_open.lock())
        open->remove(this);
    keepPrepared();
}

void OdbcCursor::release()
{
    m_keep = false;
    m_done = true;
    m_released = true;
    m_fields.clear();
    m_stmt.reset();
}

void OdbcOpenCursors::releaseAll()
{
    for (OdbcCursor* c : std::exchange(m_cursors, {}))
        c->release();
}

void OdbcOpenCursors::handOverAll(OdbcCaller& caller)
{
    for (OdbcCursor* c : std::exchange(m_cursors, {}))
        c->handOver(caller);
}

struct OdbcCursor::Remains {
    std::vector<OdbcParamBuffer> params;
    std::vector<SQLUSMALLINT> paramStatus;
    std::vector<ColBuf> cols;
    std::vector<SQLUSMALLINT> rowStatus;
    std::unique_ptr<DriverCounts> counts;
    OdbcHandle stmt;   // freed first
};

void OdbcCursor::handOver(OdbcCaller& caller)
{
    // Moved vectors keep the storage the statement points into.
    auto remains = std::make_shared<Remains>();
    remains->params = std::move(m_params);
    remains->paramStatus = std::move(m_paramStatus);
    remains->cols = std::move(m_cols);
    remains->rowStatus = std::move(m_rowStatus);
    remains->counts = std::exchange(m_counts, std::make_unique<DriverCounts>());
    remains->stmt = std::move(m_stmt);
    caller.keepUntilAnswered(std::move(remains));
    release();
}

// A statement whose run ended well goes back to the session's kept statements, closed, with
// the buffers its parameters are bound to.
void OdbcCursor::keepPrepared()
{
    const std::shared_ptr<OdbcPreparedStatements> kept = m_prepared.lock();
    if (!kept || !m_keep || !m_done || !m_stmt)
        return;
    if (!SQL_SUCCEEDED(SQLFreeStmt(m_stmt.get(), SQL_CLOSE)) || !SQL_SUCCEEDED(SQLFreeStmt(m_stmt.get(), SQL_UNBIND)))
        return;
    if (m_rowArray != 1)
        SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    kept->give(OdbcPreparedStatements::Entry{std::move(m_stmt), m_preparedText, m_database, std::move(m_params)});
}

SQLRETURN OdbcCursor::waitFor(const std::function<SQLRETURN()>& call)
{
    return m_caller ? m_caller->run(m_stmt.get(), call) : call();
}

void OdbcCursor::check(SQLRETURN rc)
{
    try {
        odbcCheck(rc, m_stmt, m_onMessage);
    } catch (...) {
        // A statement that failed may no longer be what it was prepared as: it is not kept.
        m_keep = false;
        throw;
    }
}

// ---- parameters -----------------------------------------------------------------------

// Decides how a parameter's values travel (its binding in `b`) and returns the bytes an
// element needs.
SQLLEN OdbcCursor::planParam(OdbcParamBuffer& b, const Param& p, int first, int count)
{
    // The values decide how they travel; the declared type only types a parameter whose
    // values are all NULL. Values of different kinds go as text, which the server converts,
    // so that no value is ever forced into a type it does not fit.
    std::optional<Bind> fromValues;
    bool mixed = false;
    for (int i = 0; i < count; ++i) {
        const QVariant v = p.valueAt(first + i);
        if (v.isNull())
            continue;
        const Bind b = bindFor(v.metaType());
        mixed = mixed || (fromValues && *fromValues != b);
        fromValues = b;
    }
    Bind kind = Bind::Text;
    if (fromValues) {
        kind = mixed ? Bind::Text : *fromValues;
    } else if (p.dataType() != FieldType::Unknown) {
        kind = bindFor(p.dataType());
    } else {
        for (int i = 0; i < count; ++i) {
            const QMetaType mt = p.valueAt(first + i).metaType();   // a typed NULL
            if (mt.isValid()) {
                kind = bindFor(mt);
                break;
            }
        }
    }
    b.io = ioOf(p.kind());
    SQLLEN width = 0;
    // A value read back is declared in its own type, so that it comes back in that type's full
    // form; and so is a NULL of a date type, which the driver has nothing to convert of. A date
    // value the driver would read wrongly goes as text the server reads in the type it meets.
    std::optional<TypedText> typed;
    if ((b.io != SQL_PARAM_INPUT && (kind == Bind::Text || !fromValues))
        || (!fromValues && p.dataType() != FieldType::Time && isDateType(p.dataType())))
        typed = typedText(p);
    if (typed && fromValues && isDateType(p.dataType())) {
        for (int i = 0; i < count && typed; ++i) {
            const QVariant v = p.valueAt(first + i);
            if (!v.isNull() && !driverReadsExactly(v))
                typed.reset();
        }
    }
    if (typed)
        kind = Bind::Text;
    switch (kind) {
    case Bind::Int:
        b.cType = SQL_C_SBIGINT; b.sqlType = SQL_BIGINT; width = 8; b.columnSize = 19;
        break;
    case Bind::Double:
        b.cType = SQL_C_DOUBLE; b.sqlType = SQL_DOUBLE; width = 8; b.columnSize = 15;
        break;
    case Bind::Bit:
        b.cType = SQL_C_BIT; b.sqlType = SQL_BIT; width = 1; b.columnSize = 1;
        break;
    case Bind::Binary: {
        qsizetype maxLen = std::max(p.size(), 1);
        for (int i = 0; i < count; ++i)
            maxLen = std::max(maxLen, p.valueAt(first + i).toByteArray().size());
        if (b.io != SQL_PARAM_INPUT && p.size() == 0)
            maxLen = std::max<qsizetype>(maxLen, p.dataType() == FieldType::Blob ? kMaxOutputBytes : kMaxBoundBytes);
        b.cType = SQL_C_BINARY;
        b.sqlType = maxLen > kMaxBoundBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
        width = SQLLEN(maxLen);
        b.columnSize = SQLULEN(maxLen);
        if (b.io == SQL_PARAM_INPUT) {
            b.columnSize = declaredSize(b.sqlType == SQL_VARBINARY, kMaxBoundBytes);
            width = SQLLEN(roomFor(maxLen, kMaxBoundBytes));
        }
        break;
    }
    case Bind::Text: {
        qsizetype maxLen = std::max(p.size(), 1);
        for (int i = 0; i < count; ++i)
            maxLen = std::max(maxLen, valueText(p.valueAt(first + i)).size());
        if (b.io != SQL_PARAM_INPUT && p.size() == 0) {
            const bool large = p.dataType() == FieldType::Memo || p.dataType() == FieldType::WideMemo;
            maxLen = std::max<qsizetype>(maxLen, typed ? 64 : large ? kMaxOutputChars : kMaxBoundChars);
        }
        b.cType = SQL_C_WCHAR;
        b.sqlType = maxLen > kMaxBoundChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        width = SQLLEN(maxLen + 1) * 2;
        b.columnSize = SQLULEN(maxLen);
        if (b.io == SQL_PARAM_INPUT) {
            b.columnSize = declaredSize(b.sqlType == SQL_WVARCHAR, kMaxBoundChars);
            width = SQLLEN(roomFor(maxLen, kMaxBoundChars) + 1) * 2;
        }
        if (typed) {
            b.sqlType = typed->sqlType;
            b.columnSize = typed->columnSize;
            b.digits = typed->digits;
        }
        break;
    }
    }
    return width;
}

// Writes a parameter's values into its buffers, which have room for them.
void OdbcCursor::writeParam(OdbcParamBuffer& b, const Param& p, int first, int count)
{
    Bind kind = Bind::Text;
    switch (b.cType) {
    case SQL_C_SBIGINT: kind = Bind::Int; break;
    case SQL_C_DOUBLE: kind = Bind::Double; break;
    case SQL_C_BIT: kind = Bind::Bit; break;
    case SQL_C_BINARY: kind = Bind::Binary; break;
    default: break;
    }
    std::fill_n(b.ind.begin(), count, SQLLEN(SQL_NULL_DATA));
    for (int i = 0; i < count; ++i) {
        const QVariant v = p.valueAt(first + i);
        // An output-only parameter starts NULL: a driver that sends nothing back (one without
        // output parameters) leaves it so.
        if (v.isNull() || b.io == SQL_PARAM_OUTPUT)
            continue;
        char* at = b.data.data() + size_t(i) * size_t(b.width);
        switch (kind) {
        case Bind::Int: {
            const qint64 x = v.toLongLong();
            std::memcpy(at, &x, 8);
            b.ind[size_t(i)] = 8;
            break;
        }
        case Bind::Double: {
            const double x = v.toDouble();
            std::memcpy(at, &x, 8);
            b.ind[size_t(i)] = 8;
            break;
        }
        case Bind::Bit: {
            const QString s = v.toString().toLower();
            *at = v.metaType().id() == QMetaType::Bool ? char(v.toBool())
                                                       : char(s == u"true"_s || s == u"1"_s);
            b.ind[size_t(i)] = 1;
            break;
        }
        case Bind::Binary: {
            const QByteArray bytes = v.toByteArray();
            std::memcpy(at, bytes.constData(), size_t(bytes.size()));
            b.ind[size_t(i)] = bytes.size();
            break;
        }
        case Bind::Text: {
            // Declared as text, a date goes in the form the server reads the same way always;
            // declared in its own type, in the form the driver reads.
            const bool asText = b.sqlType == SQL_WVARCHAR || b.sqlType == SQL_WLONGVARCHAR;
            const QString s = asText ? dateText(v) : valueText(v);
            std::memcpy(at, s.utf16(), size_t(s.size()) * 2);
            b.ind[size_t(i)] = s.size() * 2;
            break;
        }
        }
    }
}

// Fills the buffers of the markers for sets [first, first + count). A buffer of `kept` (the
// ones a kept statement is bound to) with the same binding and room enough takes the values
// in place; any other marker gets a buffer of its own, to be bound.
void OdbcCursor::fillParams(const Command& cmd, int first, int count, std::vector<OdbcParamBuffer>* kept)
{
    m_params.clear();
    if (!cmd.params)
        return;
    m_params.resize(cmd.markerParam.size());
    for (size_t m = 0; m < cmd.markerParam.size(); ++m) {
        OdbcParamBuffer plan;
        plan.paramIndex = cmd.markerParam[m];
        const Param& p = (*cmd.params)[plan.paramIndex];
        const SQLLEN width = planParam(plan, p, first, count);
        OdbcParamBuffer* old = kept && m < kept->size() ? &(*kept)[m] : nullptr;
        OdbcParamBuffer& b = m_params[m];
        if (old && old->sameBinding(plan) && old->width >= width && old->ind.size() >= size_t(count)) {
            b = std::move(*old);   // the vectors keep the addresses the statement holds
            b.paramIndex = plan.paramIndex;
        } else {
            b = std::move(plan);
            b.width = width;
            b.data.assign(size_t(width) * size_t(count), 0);
            b.ind.assign(size_t(count), SQL_NULL_DATA);
            b.bound = false;
        }
        writeParam(b, p, first, count);
    }
}

void OdbcCursor::bindFilled()
{
    for (size_t m = 0; m < m_params.size(); ++m) {
        OdbcParamBuffer& b = m_params[m];
        if (b.bound)
            continue;
        check(SQLBindParameter(m_stmt.get(), SQLUSMALLINT(m + 1), b.io, b.cType, b.sqlType, b.columnSize,
                               b.digits, b.data.data(), b.width, b.ind.data()));
        b.bound = true;
    }
}

void OdbcCursor::bindParams(const Command& cmd, int first, int count)
{
    fillParams(cmd, first, count);
    bindFilled();
}

void OdbcCursor::runSingle(const Command& cmd)
{
    bindParams(cmd, cmd.arrayOffset, 1);
    check(waitFor([&] { return SQLExecDirectW(m_stmt.get(), const_cast<SQLWCHAR*>(wideText(cmd.driverText)), SQL_NTS); }));
    describe();
}

void OdbcCursor::runArray(const Command& cmd, std::vector<OdbcParamBuffer>* kept)
{
    const int n = cmd.arraySize;
    std::vector<ParamRowStatus> statuses(size_t(n), ParamRowStatus::Unused);
    const auto publish = [&] {
        if (m_statusOut)
            *m_statusOut = statuses;
    };
    // A kept statement is prepared already; the driver prepares it again by itself when a
    // parameter has to be bound again.
    if (!kept)
        check(waitFor([&] { return SQLPrepareW(m_stmt.get(), const_cast<SQLWCHAR*>(wideText(cmd.driverText)), SQL_NTS); }));
    if (m_usedArrays) {
        // Marks what the driver leaves untouched: some fill neither the statuses nor the count.
        m_paramStatus.assign(size_t(n), kStatusUnset);
        m_counts->processed = kProcessedUnset;
        SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAM_STATUS_PTR, m_paramStatus.data(), 0);
        SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, &m_counts->processed, 0);
        fillParams(cmd, cmd.arrayOffset, n, kept);
        bindFilled();
        const SQLRETURN rc = waitFor([this] { return SQLExecute(m_stmt.get()); });
        try {
            check(rc);
        } catch (...) {
            statuses = arrayStatuses(false);
            publish();
            throw;
        }
        statuses = arrayStatuses(true);
        publish();
        // A failed set is a failure of the run even when the driver sent no error for it;
        // the statuses tell the caller which sets were applied.
        for (int i = 0; i < n; ++i)
            if (statuses[size_t(i)] == ParamRowStatus::Error)
                throw DbError::client(u"パラメータセット %1 の実行が失敗しました。"_s.arg(i + 1));
        m_keep = true;
        describe();
        return;
    }
    // A statement kept from an array run would still take its sets.
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    // The driver takes one parameter set at a time: execute the prepared statement per set,
    // stopping at the first failure like an array execution does. Each set goes into the
    // buffers the one before it was bound to where they fit: buffers with room for the
    // longest value of all sets, so that a longer value does not make the driver prepare
    // the statement again.
    qint64 total = 0;
    fillParams(cmd, cmd.arrayOffset, n, kept);
    for (int i = 0; i < n; ++i) {
        std::vector<OdbcParamBuffer> previous = std::move(m_params);
        fillParams(cmd, cmd.arrayOffset + i, 1, &previous);
        bindFilled();
        try {
            const SQLRETURN rc = waitFor([this] { return SQLExecute(m_stmt.get()); });
            check(rc);
            statuses[size_t(i)] = rc == SQL_SUCCESS_WITH_INFO ? ParamRowStatus::SuccessWithInfo : ParamRowStatus::Success;
            SQLRETURN more = SQL_SUCCESS;
            while (SQL_SUCCEEDED(more)) {
                SQLLEN count = -1;
                if (SQL_SUCCEEDED(SQLRowCount(m_stmt.get(), &count)) && count > 0)
                    total += count;
                more = waitFor([this] { return SQLMoreResults(m_stmt.get()); });
                check(more);
            }
        } catch (...) {
            statuses[size_t(i)] = ParamRowStatus::Error;
            publish();
            throw;
        }
        SQLFreeStmt(m_stmt.get(), SQL_CLOSE);
    }
    publish();
    // Every execution's results are read already: one count stands for them all, and the
    // statement is not asked for more.
    m_fields.clear();
    m_rowCount = total;
    m_done = true;
    m_keep = true;
}

// What became of each set of an array execution. Where the driver left a status unset, its
// processed count tells: a run stops at its first failing set, so every set before the last
// one processed was applied, and the last one failed when the run did. A driver that set
// neither ran every set of a successful run.
std::vector<ParamRowStatus> OdbcCursor::arrayStatuses(bool succeeded) const
{
    const size_t n = m_paramStatus.size();
    const size_t processed = m_counts->processed == kProcessedUnset ? (succeeded ? n : 0) : std::min<size_t>(m_counts->processed, n);
    std::vector<ParamRowStatus> out(n, ParamRowStatus::Unused);
    for (size_t i = 0; i < n; ++i) {
        const SQLUSMALLINT st = m_paramStatus[i];
        if (st != kStatusUnset && st != SQL_PARAM_DIAG_UNAVAILABLE)
            out[i] = statusOf(st);
        else if (i + 1 < processed || (i + 1 == processed && succeeded))
            out[i] = ParamRowStatus::Success;
        else if (i + 1 == processed)
            out[i] = ParamRowStatus::Error;
    }
    return out;
}

// ---- results --------------------------------------------------------------------------

void OdbcCursor::describe()
{
    m_fields.clear();
    m_fetchReady = false;
    m_rowCount = -1;
    m_resultRows = 0;
    m_countAfterRows = -1;
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(m_stmt.get(), &n));
    if (n <= 0) {
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(SQLRowCount(m_stmt.get(), &count)))
            m_rowCount = count;
        return;
    }
    auto attrText = [this](SQLUSMALLINT col, SQLUSMALLINT id) {
        SQLWCHAR buf[256] = {};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(m_stmt.get(), col, id, buf, sizeof(buf), &len, nullptr)))
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), std::clamp<qsizetype>(len / 2, 0, 255));
    };
    auto attrNum = [this](SQLUSMALLINT col, SQLUSMALLINT id) {
        SQLLEN v = 0;
        SQLColAttributeW(m_stmt.get(), col, id, nullptr, 0, nullptr, &v);
        return v;
    };
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(n); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        check(SQLDescribeColW(m_stmt.get(), c, name, 256, &nameLen, &sqlType, &size, &digits, &nullable));
        FieldDef f;
        f.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::clamp<qsizetype>(nameLen, 0, 255));
        f.sqlType = sqlType;
        f.size = size > SQLULEN(std::numeric_limits<int>::max()) ? 0 : int(size);
        f.scale = digits;
        f.precision = (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC) ? int(size) : 0;
        f.nullable = nullable != SQL_NO_NULLS;
        f.typeName = attrText(c, SQL_DESC_TYPE_NAME);
        // FreeTDS names a smalldatetime column datetime; its column size (16, a datetime's 23)
        // tells it, and with it the dates it holds and the type its old values compare in.
        if (sqlType == SQL_TYPE_TIMESTAMP && f.size == 16 && digits == 0
            && f.typeName.compare(u"datetime"_s, Qt::CaseInsensitive) == 0)
            f.typeName = u"smalldatetime"_s;
        // So is a smallmoney column money; its precision (10, money's 19) tells it, and with
        // it the values it holds.
        if (sqlType == SQL_DECIMAL && f.precision == 10 && digits == 4
            && f.typeName.compare(u"money"_s, Qt::CaseInsensitive) == 0)
            f.typeName = u"smallmoney"_s;
        f.label = f.name;
        if (!m_direct) {
            const QString label = attrText(c, SQL_DESC_LABEL);
            if (!label.isEmpty())
                f.label = label;
            f.baseTable = attrText(c, SQL_DESC_BASE_TABLE_NAME);
            f.baseColumn = attrText(c, SQL_DESC_BASE_COLUMN_NAME);
            if (!f.baseTable.isEmpty()) {
                f.baseSchema = attrText(c, SQL_DESC_SCHEMA_NAME);
                f.baseCatalog = attrText(c, SQL_DESC_CATALOG_NAME);
            }
            f.autoIncrement = attrNum(c, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
        }
        f.type = fieldTypeFor(sqlType, f.typeName, f.size, f.precision, f.scale, m_format);
        m_fields.push_back(std::move(f));
    }
}

void OdbcCursor::setupFetch(int maxRows)
{
    m_fetchReady = true;
    m_resultEnded = false;
    m_cols.assign(m_fields.size(), ColBuf{});
    bool bounded = true;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        ColBuf& b = m_cols[i];
        switch (bindFor(f.type)) {
        case Bind::Int: b.cType = SQL_C_SBIGINT; b.width = 8; break;
        case Bind::Double: b.cType = SQL_C_DOUBLE; b.width = 8; break;
        case Bind::Bit: b.cType = SQL_C_BIT; b.width = 1; break;
        case Bind::Binary:
            b.cType = SQL_C_BINARY;
            b.width = f.size;
            bounded = bounded && f.type != FieldType::Blob && f.size > 0 && f.size <= kMaxBoundBytes;
            break;
        default: {
            b.cType = SQL_C_WCHAR;
            int chars = f.size;
            switch (f.type) {
            case FieldType::BCD: case FieldType::FMTBcd: case FieldType::Currency:
                chars = std::max(f.precision, f.size) + 3;
                break;
            case FieldType::Date: case FieldType::Time: case FieldType::DateTime: case FieldType::TimeStamp:
                chars = 64;
                break;
            case FieldType::Guid: chars = 40; break;
            case FieldType::Variant: case FieldType::Memo: case FieldType::WideMemo: chars = 0; break;
            default: break;
            }
            bounded = bounded && chars > 0 && chars <= kMaxBoundChars;
            b.width = SQLLEN(chars + 1) * 2;
            break;
        }
        }
    }
    m_blockMode = bounded;
    if (!m_blockMode) {
        // A block size left from an earlier result of the batch would fetch rows unread.
        if (m_rowArray != 1)
            SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        m_rowArray = 1;
        return;
    }
    // A driver that may under-state column sizes and cannot position within a block reads one
    // row per fetch, so that a value longer than its buffer can still be read whole.
    m_rowArray = m_blockFetch ? std::clamp<SQLULEN>(SQLULEN(maxRows), 1, kMaxRowArray) : 1;
    check(SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_rowArray), 0));
    m_rowStatus.assign(m_rowArray, SQL_ROW_NOROW);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0);
    SQLSetStmtAttrW(m_stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &m_counts->fetched, 0);
    for (size_t i = 0; i < m_cols.size(); ++i) {
        ColBuf& b = m_cols[i];
        b.data.assign(size_t(b.width) * m_rowArray, 0);
        b.ind.assign(m_rowArray, 0);
        check(SQLBindCol(m_stmt.get(), SQLUSMALLINT(i + 1), b.cType, b.data.data(), b.width, b.ind.data()));
    }
}

void OdbcCursor::appendCell(RowStore& out, const FieldDef& f, SQLSMALLINT cType, const char* data, SQLLEN ind)
{
    if (ind == SQL_NULL_DATA) {
        out.appendNull();
        return;
    }
    switch (cType) {
    case SQL_C_SBIGINT: {
        qint64 v;
        std::memcpy(&v, data, 8);
        char16_t buf[24];
        out.appendCell(buf, intText(v, buf));
        return;
    }
    case SQL_C_DOUBLE: {
        double v;
        std::memcpy(&v, data, 8);
        // The driver widens a real to double: its text keeps the real's own precision.
        char16_t buf[kFloatTextRoom];
        out.appendCell(buf, f.type == FieldType::Single ? roundTripText(float(v), buf) : roundTripText(v, buf));
        return;
    }
    case SQL_C_BIT:
        out.appendCell(QStringView(boolText(*data != 0)));
        return;
    case SQL_C_BINARY:
        out.appendCell(QStringView(binaryText(data, ind)));
        return;
    default:
        break;
    }
    const auto* p = reinterpret_cast<const char16_t*>(data);
    qsizetype len = ind / 2;
    if (isStringType(f.type)) {
        // Only fixed-length values carry padding; a blank a user stored in a varchar is data
        // that an export or a posted edit must give back unchanged.
        if (m_format.strsTrim && (f.type == FieldType::FixedChar || f.type == FieldType::FixedWideChar))
            while (len > 0 && p[len - 1] == u' ')
                --len;
        if (len == 0 && m_format.strsEmpty2Null) {
            out.appendNull();
            return;
        }
    } else if (len > 0 && (f.type == FieldType::BCD || f.type == FieldType::FMTBcd || f.type == FieldType::Currency)
               && (p[0] == u'.' || (p[0] == u'-' && len > 1 && p[1] == u'.'))) {
        const QString t = decimalText(QString::fromUtf16(p, len));
        out.appendCell(QStringView(t));
        return;
    } else if (isDateTimeType(f.type) && len > 4 && (p[1] == u'-' || p[2] == u'-' || p[3] == u'-')) {
        // FreeTDS writes a year before 1000 with fewer digits ("1-01-01 00:00:00"): stored
        // so, it would show, sort and go back to the server as text, and no longer name its row.
        qsizetype digits = 0;
        while (digits < 4 && digits < len && p[digits] >= u'0' && p[digits] <= u'9')
            ++digits;
        if (digits > 0 && digits < 4 && digits < len && p[digits] == u'-') {
            char16_t padded[64];
            const qsizetype pad = 4 - digits;
            if (len + pad <= qsizetype(std::size(padded))) {
                std::fill_n(padded, pad, u'0');
                std::copy_n(p, len, padded + pad);
                out.appendCell(padded, len + pad);
                return;
            }
        }
    }
    out.appendCell(p, len);
}

int OdbcCursor::fetchBound(RowStore& out)
{
    if (m_resultEnded)
        return 0;
    // A row that fails ends its block with an error, the rows before it fetched: those are
    // kept and the error follows them. The driver may leave the count and the statuses alone
    // when it fails, so none of an earlier block's may remain.
    m_counts->fetched = 0;
    std::fill(m_rowStatus.begin(), m_rowStatus.end(), SQLUSMALLINT(SQL_ROW_NOROW));
    const SQLRETURN rc = waitFor([this] { return SQLFetchScroll(m_stmt.get(), SQL_FETCH_NEXT, 0); });
    const bool failed = rc == SQL_ERROR;
    if (!failed)
        check(rc);
    if (rc == SQL_NO_DATA) {
        resultEnded();
        return 0;
    }
    // A short block is the end of the result. Asking once more would make FreeTDS read on
    // into the next result and drop the messages it meets there (a PRINT after a SELECT).
    if (!failed && m_counts->fetched < m_rowArray)
        resultEnded();
    int rows = 0;
    for (SQLULEN r = 0; r < std::min(m_counts->fetched, m_rowArray); ++r) {
        if (failed && m_rowStatus[r] != SQL_ROW_SUCCESS && m_rowStatus[r] != SQL_ROW_SUCCESS_WITH_INFO)
            break;
        if (m_rowStatus[r] == SQL_ROW_NOROW || m_rowStatus[r] == SQL_ROW_ERROR)
            continue;
        for (size_t c = 0; c < m_cols.size(); ++c) {
            const ColBuf& b = m_cols[c];
            const SQLLEN ind = b.ind[r];
            const SQLLEN room = b.cType == SQL_C_WCHAR ? b.width - 2 : b.width;
            if (ind != SQL_NULL_DATA && (ind == SQL_NO_TOTAL || ind > room)) {
                // The driver under-stated the column's size: read this value whole.
                if (!readWhole(r, c, out)) {
                    out.dropOpenRow();
                    throw DbError::client(u"列 \"%1\" の値が長すぎて読み取れません。"_s.arg(m_fields[c].name));
                }
                continue;
            }
            appendCell(out, m_fields[c], b.cType, b.data.data() + size_t(r) * size_t(b.width), ind);
        }
        out.endRow();
        ++rows;
    }
    m_resultRows += rows;
    if (failed)
        check(rc);
    return rows;
}

void OdbcCursor::resultEnded()
{
    m_resultEnded = true;
    SQLLEN count = -1;
    if (m_laterCounts && SQL_SUCCEEDED(SQLRowCount(m_stmt.get(), &count)))
        m_countAfterRows = count;
}

// Reads one value in pieces with SQLGetData; a text piece ends with a terminator we drop.
// On failure returns false with the return code in `ind`; a NULL leaves SQL_NULL_DATA there.
bool OdbcCursor::readPieces(SQLUSMALLINT col, SQLSMALLINT cType, std::vector<char>& value, SQLLEN& ind)
{
    std::vector<char> buf(size_t(kChunk) + 2);
    value.clear();
    const SQLLEN terminator = cType == SQL_C_WCHAR ? 2 : 0;
    for (;;) {
        const SQLRETURN r = SQLGetData(m_stmt.get(), col, cType, buf.data(), kChunk, &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r)) {
            ind = r;
            return false;
        }
        if (ind == SQL_NULL_DATA)
            return true;
        const bool whole = ind != SQL_NO_TOTAL && ind <= kChunk - terminator;
        const SQLLEN piece = whole ? ind : kChunk - terminator;
        value.insert(value.end(), buf.data(), buf.data() + piece);
        // A piece that held the rest of the value ends it whatever the return code: FreeTDS
        // answers sql_variant columns with SQL_SUCCESS_WITH_INFO and the same piece forever.
        if (r == SQL_SUCCESS || whole)
            break;
    }
    ind = SQLLEN(value.size());
    return true;
}

bool OdbcCursor::readWhole(SQLULEN row, size_t col, RowStore& out)
{
    if (m_rowArray > 1
        && !SQL_SUCCEEDED(SQLSetPos(m_stmt.get(), SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        return false;
    std::vector<char> value;
    SQLLEN ind = 0;
    if (!readPieces(SQLUSMALLINT(col + 1), m_cols[col].cType, value, ind))
        return false;
    appendCell(out, m_fields[col], m_cols[col].cType, value.data(), ind);
    return true;
}

// A sql_variant value as text that tells its base type's family, where the driver's own text
// does not: FreeTDS has no column attribute for the base type and writes a binary value as
// bare hex digits ("0102", read as a number) and a float as plain digits (read as an exact
// number). Two more reads tell them apart: the value's length in bytes, asked before its text
// (the driver answers it without moving on; half the digits for a binary value, at least
// as many bytes as characters for a string), and its bytes asked after it (none left of a
// variable-length value; a fixed one's stored bytes, which for a float or real are its
// value). A binary value is then written "0x..." as a binary column is, a float or real with
// an exponent. A zero float reads as an exact zero: nothing tells the two apart.
// On failure returns false with the return code in `ind`.
bool OdbcCursor::readVariant(SQLUSMALLINT col, std::vector<char>& value, SQLLEN& ind, RowStore& out)
{
    SQLLEN bytes = -1;
    char none[1];
    // Fails for a decimal or numeric value, which needs room for a whole structure; its text
    // is read all the same.
    const SQLRETURN sized = SQLGetData(m_stmt.get(), col, SQL_C_BINARY, none, 0, &bytes);
    if (!readPieces(col, SQL_C_WCHAR, value, ind))
        return false;
    if (ind == SQL_NULL_DATA) {
        out.appendNull();
        return true;
    }
    const auto* text = reinterpret_cast<const char16_t*>(value.data());
    const qsizetype len = qsizetype(value.size() / 2);
    const QStringView view(text, len);
    if (SQL_SUCCEEDED(sized) && bytes > 0) {
        const auto isHex = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        const bool hexText = len == 2 * bytes && std::all_of(view.begin(), view.end(), isHex);
        bool number = false;
        const double shown = view.toDouble(&number);
        const bool floatSized = number && (bytes == 8 || bytes == 4);
        char raw[8];
        SQLLEN got = 0;
        const SQLRETURN r = hexText || floatSized ? SQLGetData(m_stmt.get(), col, SQL_C_BINARY, raw, sizeof raw, &got)
                                                  : SQL_ERROR;
        if (r == SQL_NO_DATA && hexText) {
            const QByteArray data = QByteArray::fromHex(view.toLatin1());
            out.appendCell(QStringView(binaryText(data.constData(), data.size())));
            return true;
        }
        if (SQL_SUCCEEDED(r) && floatSized && got == bytes) {
            double stored = 0;
            float single = 0;
            if (bytes == 8) {
                std::memcpy(&stored, raw, 8);
            } else {
                std::memcpy(&single, raw, 4);
                stored = single;
            }
            // The driver's text may round the value: close is enough, as the stored bytes of
            // an integer, money or a date are never close to the number they write.
            const double tolerance = bytes == 8 ? 1e-14 : 1e-6;
            if (stored != 0 && std::isfinite(stored) && std::abs(stored - shown) <= tolerance * std::abs(stored)) {
                char16_t buf[kFloatTextRoom];
                out.appendCell(buf, bytes == 8 ? scientificText(stored, buf) : scientificText(single, buf));
                return true;
            }
        }
    }
    out.appendCell(text, len);
    return true;
}

int OdbcCursor::fetchByGetData(RowStore& out)
{
    char small[16] = {};
    std::vector<char> value;
    const SQLRETURN rc = waitFor([this] { return SQLFetch(m_stmt.get()); });
    check(rc);
    if (rc == SQL_NO_DATA) {
        resultEnded();
        return 0;
    }
    ++m_resultRows;
    for (size_t c = 0; c < m_cols.size(); ++c) {
        const SQLSMALLINT cType = m_cols[c].cType;
        const SQLUSMALLINT col = SQLUSMALLINT(c + 1);
        SQLLEN ind = 0;
        if (cType == SQL_C_SBIGINT || cType == SQL_C_DOUBLE || cType == SQL_C_BIT) {
            const SQLRETURN r = SQLGetData(m_stmt.get(), col, cType, small, 8, &ind);
            if (!SQL_SUCCEEDED(r)) {
                out.dropOpenRow();
                check(r);
            }
            appendCell(out, m_fields[c], cType, small, ind);
            continue;
        }
        if (m_fields[c].type == FieldType::Variant) {
            if (!readVariant(col, value, ind, out)) {
                out.dropOpenRow();
                check(SQLRETURN(ind));
            }
            continue;
        }
        if (!readPieces(col, cType, value, ind)) {
            out.dropOpenRow();
            check(SQLRETURN(ind));
        }
        appendCell(out, m_fields[c], cType, value.data(), ind == SQL_NULL_DATA ? SQL_NULL_DATA : SQLLEN(value.size()));
    }
    out.endRow();
    return 1;
}

int OdbcCursor::fetch(RowStore& out, int maxRows)
{
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    if (m_released)
        throw DbError::client(u"接続が切断されたため、残りの行を読めません。"_s);
    if (m_fields.empty() || m_done)
        return 0;
    if (!m_fetchReady)
        setupFetch(maxRows);
    // A driver that fetches one row at a time is asked again until maxRows came. Rows that
    // came before a failure are the caller's: the failure is raised by the next call.
    const int before = out.rowCount();
    try {
        int rows = 0;
        while (rows < maxRows) {
            const int got = m_blockMode ? fetchBound(out) : fetchByGetData(out);
            if (got == 0)
                break;
            rows += got;
            if (m_blockMode && (m_rowArray > 1 || m_resultEnded))
                break;
        }
        return rows;
    } catch (...) {
        m_keep = false;
        const int kept = out.rowCount() - before;
        if (kept <= 0)
            throw;
        m_failure = std::current_exception();
        return kept;
    }
}

bool OdbcCursor::nextResult()
{
    if (m_done)
        return false;
    m_failure = nullptr;
    SQLFreeStmt(m_stmt.get(), SQL_UNBIND);
    m_fetchReady = false;
    // In a procedure's answer FreeTDS reads on past the end of a result set through the row
    // counts of the statements after it, keeps only the last of them as the count of the
    // result set, and never reports it again. A count that is not the result's own row count
    // is theirs: it comes as a result of its own. (One that happens to equal it is lost.)
    if (!m_fields.empty() && m_countAfterRows >= 0 && m_countAfterRows != m_resultRows) {
        m_fields.clear();
        m_rowCount = std::exchange(m_countAfterRows, -1);
        return true;
    }
    const SQLRETURN rc = waitFor([this] { return SQLMoreResults(m_stmt.get()); });
    try {
        check(rc);
    } catch (...) {
        m_done = true;
        throw;
    }
    if (rc == SQL_NO_DATA) {
        finished();
        return false;
    }
    describe();
    return true;
}

void OdbcCursor::finished()
{
    m_done = true;
    m_fields.clear();
    m_rowCount = -1;
}

void OdbcCursor::cancel()
{
    m_failure = nullptr;
    m_keep = false;
    if (m_done)
        return;
    m_done = true;
    SQLCancel(m_stmt.get());
    SQLFreeStmt(m_stmt.get(), SQL_CLOSE);
}

std::vector<std::pair<int, QVariant>> OdbcCursor::outputValues() const
{
    std::vector<std::pair<int, QVariant>> out;
    for (const OdbcParamBuffer& b : m_params) {
        if (b.io == SQL_PARAM_INPUT)
            continue;
        const SQLLEN ind = b.ind.front();
        const char* d = b.data.data();
        const SQLLEN room = b.cType == SQL_C_WCHAR ? b.width - 2 : b.width;
        // The driver cuts a value longer than its buffer and tells the whole length: a cut
        // value shown as the parameter's value would be a wrong value.
        if (ind != SQL_NULL_DATA && (ind == SQL_NO_TOTAL || ind > room))
            throw DbError::client(u"出力パラメータ %1 の値が長すぎて受け取れません (%2 バイトまで)。"_s.arg(b.paramIndex + 1)
                                      .arg(room));
        QVariant v;
        if (ind != SQL_NULL_DATA) {
            switch (b.cType) {
            case SQL_C_SBIGINT: { qint64 x; std::memcpy(&x, d, 8); v = x; break; }
            case SQL_C_DOUBLE: { double x; std::memcpy(&x, d, 8); v = x; break; }
            case SQL_C_BIT: v = bool(*d); break;
            case SQL_C_BINARY: v = QByteArray(d, ind); break;
            case SQL_C_WCHAR: v = QString::fromUtf16(reinterpret_cast<const char16_t*>(d), ind / 2); break;
            default: break;
            }
        }
        out.emplace_back(b.paramIndex, v);
    }
    return out;
}
