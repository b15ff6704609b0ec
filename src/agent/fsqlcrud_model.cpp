#include "agent/fsqlcrud_model.h"

#include "core/qvsub_text.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool startsWithUpper(const QString& text, QStringView word)
{
    return text.size() >= word.size() && QStringView(text).left(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

char16_t asciiFolded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Four UTF-16 units as one word; only when all are ASCII (else nullopt), with A-Z folded to
// a-z in every lane at once.
std::optional<quint64> foldedAsciiWord(const char16_t* p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    if (w & 0xFF80FF80FF80FF80ULL)
        return std::nullopt;
    // A lane reaches 0x80 when it is at least 'A' (first sum) or beyond 'Z' (second); lanes
    // stay below 0x100, so no carry crosses into the next one.
    const quint64 fromA = w + 0x003F003F003F003FULL;
    const quint64 pastZ = w + 0x0025002500250025ULL;
    const quint64 upper = fromA & ~pastZ & 0x0080008000800080ULL;
    return w | (upper >> 2);
}

// The unit at i of the text as case folding maps its code point; a surrogate pair folds as
// one and each half takes its half of the result, so the folded text keeps its length.
char16_t foldedUnitAt(const char16_t* p, qsizetype i, qsizetype n)
{
    const char16_t c = p[i];
    if (c < 0x80)
        return asciiFolded(c);
    char32_t cp = c;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
        cp = QChar::surrogateToUcs4(c, p[i + 1]);
    else if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(p[i - 1]))
        cp = QChar::surrogateToUcs4(p[i - 1], c);
    const char32_t folded = QChar::toCaseFolded(cp);
    if (!QChar::requiresSurrogates(folded))
        return char16_t(folded);
    return QChar::isLowSurrogate(c) ? QChar::lowSurrogate(folded) : QChar::highSurrogate(folded);
}

// The folded text's four units from i (fewer at the end, the rest zero); an ASCII block
// folds in one step.
quint64 foldedWordAt(const char16_t* p, qsizetype i, qsizetype n)
{
    if (i + 4 <= n) {
        if (const auto w = foldedAsciiWord(p + i))
            return *w;
    }
    quint64 w = 0;
    for (qsizetype k = 0; k < 4 && i + k < n; ++k)
        w |= quint64(foldedUnitAt(p, i + k, n)) << (16 * k);
    return w;
}

// A hash of the case-folded text, which QString::compare(..., Qt::CaseInsensitive) agrees
// with, made without a folded copy. Two lanes, so one multiplication need not wait for the
// other.
size_t caseFoldedHash(QStringView text)
{
    constexpr quint64 k = 0xFF51AFD7ED558CCDULL;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    quint64 h0 = 0x9E3779B97F4A7C15ULL ^ quint64(n);
    quint64 h1 = 0xC2B2AE3D27D4EB4FULL;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        h0 = (h0 ^ foldedWordAt(p, i, n)) * k;
        h1 = (h1 ^ foldedWordAt(p, i + 4, n)) * k;
        h0 ^= h0 >> 29;
        h1 ^= h1 >> 31;
    }
    for (; i < n; i += 4)
        h0 = ((h0 ^ foldedWordAt(p, i, n)) * k) ^ (h0 >> 29);
    quint64 h = h0 ^ (h1 * 0xC4CEB9FE1A85EC53ULL);
    h ^= h >> 33;
    return size_t(h);
}

// QString::compare(a, b, Qt::CaseInsensitive) == 0, the ASCII part four units at a time:
// the first block outside ASCII hands the whole comparison to Qt.
bool equalIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return a.compare(b, Qt::CaseInsensitive) == 0;
    if (a == b)
        return true;
    const qsizetype n = a.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        if (std::memcmp(a.utf16() + i, b.utf16() + i, 8) == 0)
            continue;
        const auto x = foldedAsciiWord(a.utf16() + i);
        const auto y = foldedAsciiWord(b.utf16() + i);
        if (!x || !y)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (*x != *y)
            return false;
    }
    for (; i < n; ++i) {
        const char16_t x = a.utf16()[i];
        const char16_t y = b.utf16()[i];
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (asciiFolded(x) != asciiFolded(y))
            return false;
    }
    return true;
}

// The statement inside a DECLARE wrapper: from the first CREATE, else INSERT, UPDATE or
// DELETE, and up to three characters before a trailing "select @p" (the parameter read-back).
QString cutDeclareWrapper(const QString& text)
{
    QString t = text;
    for (const QString& word : {u"CREATE"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s}) {
        const qsizetype at = t.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            t = t.mid(at);
            break;
        }
    }
    const qsizetype select = t.indexOf(u"select @p"_s);
    if (select >= 0)
        t.truncate(std::max<qsizetype>(0, select - 3));
    return t;
}

enum class MaskState { Normal, Number, BlockComment, LineComment, StringLiteral, QuotedIdentifier };

} // namespace

QString MaskLiterals(QStringView text)
{
    QString out;
    out.reserve(text.size());
    MaskState state = MaskState::Normal;
    qsizetype stringStart = 0;   // the opening quote of the string being scanned
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        switch (state) {
        case MaskState::Number:
            if (isAsciiDigit(c))
                continue;   // the number already stands as its "0"
            state = MaskState::Normal;
            [[fallthrough]];
        case MaskState::Normal:
            if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
                state = c == u'-' ? MaskState::LineComment : MaskState::BlockComment;
                out += c;
                out += next;
                ++i;
            } else if (c == u'"') {
                state = MaskState::QuotedIdentifier;
                out += c;
            } else if (c == u'\'') {
                state = MaskState::StringLiteral;
                stringStart = i;
                out += c;
            } else if (isAsciiDigit(c) && (out.isEmpty() || !isAsciiAlnum(out.back()))) {
                state = MaskState::Number;
                out += u'0';
            } else {
                out += c;
            }
            break;
        case MaskState::BlockComment:
            out += c;
            if (c == u'*' && next == u'/') {
                out += next;
                ++i;
                state = MaskState::Normal;
            }
            break;
        case MaskState::LineComment:
            out += c;
            if (c == u'\n' || c == u'\r')
                state = MaskState::Normal;
            break;
        case MaskState::QuotedIdentifier:
            out += c;
            if (c == u'"')
                state = MaskState::Normal;
            break;
        case MaskState::StringLiteral:
            // The content is dropped: only the closing quote follows the opening one.
            if (c == u'\'') {
                out += c;
                state = MaskState::Normal;
            }
            break;
        }
    }
    if (state == MaskState::StringLiteral)
        out += text.mid(stringStart + 1);   // an unclosed string stays as it was
    return out;
}

std::optional<QString> CrudStatementText(const QString& raw, bool mask)
{
    QString t = raw;
    if (startsWithUpper(t, u"DECLARE")) {
        t = cutDeclareWrapper(t);
        // The statement stood inside a string literal of the wrapper, its quotes doubled;
        // a statement sent as it is keeps its own doubled quotes.
        t.replace(u"''"_s, u"'"_s);
    }
    static const QString kinds[] = {u"CREATE"_s, u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
    if (std::none_of(std::begin(kinds), std::end(kinds), [&t](const QString& k) { return startsWithUpper(t, k); }))
        return std::nullopt;
    if (mask && t.contains(u"WHERE"_s, Qt::CaseInsensitive))
        t = MaskLiterals(t);
    return t;
}

bool CrudStatementList::add(const QString& text)
{
    if ((m_texts.size() + 1) * 2 > qsizetype(m_slots.size()))
        grow();
    const size_t h = caseFoldedHash(text);
    const size_t mask = m_slots.size() - 1;
    size_t at = h & mask;
    for (; m_slots[at] != 0; at = (at + 1) & mask)
        if (m_hashes[at] == h && equalIgnoringCase(m_texts.at(m_slots[at] - 1), text))
            return false;
    m_texts.append(text);
    m_hashes[at] = h;
    m_slots[at] = m_texts.size();
    return true;
}

void CrudStatementList::grow()
{
    const size_t size = std::max<size_t>(64, m_slots.size() * 2);
    std::vector<size_t> newHashes(size);
    std::vector<qsizetype> newSlots(size, 0);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i] == 0)
            continue;
        size_t at = m_hashes[i] & (size - 1);
        while (newSlots[at] != 0)
            at = (at + 1) & (size - 1);
        newHashes[at] = m_hashes[i];
        newSlots[at] = m_slots[i];
    }
    m_hashes = std::move(newHashes);
    m_slots = std::move(newSlots);
}

bool CrudTableFilter::allows(const QString& table) const
{
    return m_names.isEmpty() || m_names.contains(table, Qt::CaseInsensitive);
}

CrudPlanRow crudPlanRow(const QStringList& values, const QStringList& columnNames)
{
    CrudPlanRow row;
    row.stmtText = values.value(0);
    row.definedValues = values.value(7);
    row.type = values.value(15);
    for (qsizetype i = 0; i < columnNames.size(); ++i) {
        if (columnNames[i].compare(u"PhysicalOp"_s, Qt::CaseInsensitive) == 0) {
            row.physicalOp = values.value(i);
            break;
        }
    }
    return row;
}

CrudClassifier::CrudClassifier(const QString& statement, const CrudTableFilter& filter)
    : m_statement(statement), m_upper(statement.toUpper()), m_filter(filter)
{
}

QString CrudClassifier::tableOfStatement(const QString& rowType) const
{
    QString keyword;
    if (rowType == u"INSERT"_s)
        keyword = u"INTO"_s;
    else if (rowType == u"CREATE TABLE"_s)
        keyword = u"TABLE"_s;
    else if (rowType == u"UPDATE"_s)
        keyword = u"UPDATE"_s;
    else
        keyword = m_upper.contains(u"FROM"_s) ? u"FROM"_s : u"DELETE"_s;
    // Without the keyword the text loses its first length - 1 characters, as a position of 0
    // plus the keyword's length makes it.
    const qsizetype at = m_upper.indexOf(keyword);
    QString name = TrimBlank(QStringView(m_upper).mid(at + keyword.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'\n' || c == u'\r' || c == u' ' || c == u'(') {
            name.truncate(i);
            break;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype dot = name.indexOf(u'.');
        if (dot >= 0)
            name = TrimBlank(QStringView(name).mid(dot + 1));
    }
    if (name.startsWith(u'"')) {
        const qsizetype close = name.indexOf(u'"', 1);
        name = close < 0 ? QString() : name.mid(1, close - 1);
    }
    return name;
}

QList<CrudRow> CrudClassifier::classify(const CrudPlanRow& row)
{
    QList<CrudRow> rows;
    const QString& rowType = row.type;
    QString table = tableOfStatement(rowType);
    if (rowType == u"INSERT"_s || rowType == u"CREATE TABLE"_s) {
        if (m_filter.allows(table))
            rows.append({table, u"*"_s, QString(), QString(), QString(), m_statement});
    } else {
        for (const QString& name : m_filter.names()) {
            if (row.stmtText.contains(u'[' + name + u']')) {
                table = name.toUpper();
                break;
            }
        }
        const bool named = !table.isEmpty() && m_filter.allows(table);
        if (named && !row.definedValues.isEmpty() && m_statementType == u"SELECT"_s)
            rows.append({table, QString(), row.physicalOp == u"Table Scan"_s ? u"F"_s : u"*"_s, QString(), QString(),
                         m_statement});
        if (named && (rowType == u"UPDATE"_s || rowType == u"DELETE"_s))
            rows.append({table, QString(), QString(), rowType == u"UPDATE"_s ? u"*"_s : QString(),
                         rowType == u"DELETE"_s ? u"*"_s : QString(), m_statement});
    }
    if (m_statementType.isEmpty())
        m_statementType = rowType;
    return rows;
}
