#include "platform/db/dbsortorder.h"

#include <QLocale>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUdtSqlType = -151;
constexpr int kXmlSqlType = -152;
constexpr int kOffsetSqlType = -155;

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

struct DecimalParts {
    bool negative = false;
    QStringView whole;   // without leading zeros
    QStringView fraction;   // without trailing zeros
};

DecimalParts decimalParts(QStringView s)
{
    DecimalParts p;
    s = s.trimmed();
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        p.negative = s.front() == u'-';
        s = s.sliced(1);
    }
    const qsizetype point = s.indexOf(u'.');
    p.whole = point < 0 ? s : s.first(point);
    p.fraction = point < 0 ? QStringView() : s.sliced(point + 1);
    while (!p.whole.isEmpty() && p.whole.front() == u'0')
        p.whole = p.whole.sliced(1);
    while (!p.fraction.isEmpty() && p.fraction.back() == u'0')
        p.fraction.chop(1);
    if (p.whole.isEmpty() && p.fraction.isEmpty())
        p.negative = false;   // -0.00 is zero
    return p;
}

// Exact: decimal(38) values beyond a double's 15 digits must not tie.
int compareDecimal(QStringView a, QStringView b)
{
    const DecimalParts x = decimalParts(a);
    const DecimalParts y = decimalParts(b);
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    int magnitude = sign(x.whole.size() - y.whole.size());
    if (magnitude == 0)
        magnitude = x.whole.compare(y.whole);
    if (magnitude == 0)
        magnitude = x.fraction.compare(y.fraction);
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return x.negative ? -magnitude : magnitude;
}

// "2024-01-01 10:00:00.1234567 +09:00" as its instant in UTC, written year first so that the
// texts order as the instants do; the fraction stays as written (offsets are whole minutes).
QString instantText(QStringView s)
{
    s = s.trimmed();
    const qsizetype blank = s.lastIndexOf(u' ');
    if (blank < 0 || blank + 1 >= s.size() || (s[blank + 1] != u'+' && s[blank + 1] != u'-'))
        return s.toString();
    const QStringView zone = s.sliced(blank + 1);
    QStringView local = s.first(blank);
    QStringView fraction;
    if (const qsizetype point = local.indexOf(u'.'); point >= 0) {
        fraction = local.sliced(point + 1);
        local = local.first(point);
    }
    const QDateTime at = QDateTime::fromString(local.toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    const int minutes = zone.sliced(1, 2).toInt() * 60 + zone.sliced(4, 2).toInt();
    if (!at.isValid() || zone.size() != 6)
        return s.toString();
    const QDateTime utc = at.addSecs(qint64(zone.front() == u'-' ? minutes : -minutes) * 60);
    return utc.toString(u"yyyy-MM-dd HH:mm:ss."_s) + fraction.toString().leftJustified(7, u'0');
}

// A uniqueidentifier's text (with or without braces and dashes) as the bytes the server
// compares, most significant first: bytes 10-15, 8-9, 6-7, 4-5, 0-3 of its stored form, where
// the first three groups of the text are stored with their bytes reversed.
QString guidOrderText(QStringView s)
{
    QString hex;
    hex.reserve(32);
    for (QChar c : s)
        if (c.isLetterOrNumber())
            hex += c.toUpper();
    if (hex.size() != 32)
        return s.toString();
    const auto byte = [&hex](int text) { return QStringView(hex).sliced(text * 2, 2); };
    // Stored byte i is text byte kStored[i].
    static constexpr std::array<int, 16> kStored{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr std::array<int, 16> kCompared{10, 11, 12, 13, 14, 15, 8, 9, 6, 7, 4, 5, 0, 1, 2, 3};
    QString out;
    out.reserve(32);
    for (int stored : kCompared)
        out += byte(kStored[size_t(stored)]);
    return out;
}

bool isOffsetColumn(const FieldDef& def)
{
    return def.sqlType == kOffsetSqlType || def.typeName.compare(u"datetimeoffset"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

ServerOrder::ServerOrder(const FieldDef& def) : m_collator(QLocale(QLocale::Japanese, QLocale::Japan))
{
    switch (def.type) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        m_kind = Kind::Integer;
        break;
    case FieldType::Single: case FieldType::Float:
        m_kind = Kind::Float;
        break;
    case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
        m_kind = Kind::Decimal;
        break;
    case FieldType::Guid:
        m_kind = Kind::Guid;
        break;
    default:
        if (isStringType(def.type))
            m_kind = Kind::Text;
        else if (isOffsetColumn(def))
            m_kind = Kind::Offset;
        else
            m_kind = Kind::Other;   // dates and times are stored year first: their texts order as they do
        break;
    }
    // Secondary strength: accents count, case and width do not, and the Japanese tailoring
    // puts hiragana and katakana of one reading together.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setIgnorePunctuation(false);
    m_collator.setNumericMode(false);
}

int ServerOrder::compare(QStringView a, QStringView b) const
{
    switch (m_kind) {
    case Kind::Integer: {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Kind::Float: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Kind::Decimal:
        return compareDecimal(a, b);
    case Kind::Text:
        return m_collator.compare(a, b);
    case Kind::Offset:
        return instantText(a).compare(instantText(b));
    case Kind::Guid:
        return guidOrderText(a).compare(guidOrderText(b));
    case Kind::Other:
        break;
    }
    return a.compare(b);
}

bool ServerSortsColumn(const FieldDef& def)
{
    if (def.sqlType == kUdtSqlType || def.sqlType == kXmlSqlType)
        return false;
    const QString tn = def.typeName.section(u' ', 0, 0).toLower();
    for (const char16_t* refused : {u"text", u"ntext", u"image", u"xml", u"geography", u"geometry"})
        if (tn == QStringView(refused))
            return false;
    return true;
}
