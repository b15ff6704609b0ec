#include "datatools/fdatagen_build_values.h"

#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbquery.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Longer texts are cut to this; a full-length string on TEXT or NTEXT would otherwise draw
// about 2^31 characters of which this many are sent.
constexpr int kMaxGeneratedChars = 1024;
// Enough characters before the cut for every kind (full-width halves the count, URL and mail
// take ten off it).
constexpr qint64 kMaxDrawnChars = 2 * kMaxGeneratedChars + 10;

const QString kEndings[] = {u".com"_s, u".co.jp"_s, u".ne.jp"_s, u".ac.jp"_s, u".jp"_s, u".net"_s};

bool isType(const TColParams& c, QStringView type)
{
    return c.DataType == type;
}

bool isTextOrNText(const TColParams& c)
{
    return isType(c, u"TEXT") || isType(c, u"NTEXT");
}

bool takesFractionOf7(const TColParams& c)
{
    return isType(c, u"DATETIME2") || isType(c, u"DATETIMEOFFSET");
}

bool isDateValueType(const TColParams& c)
{
    return isType(c, u"DATE") || takesFractionOf7(c);
}

bool isOldDateTime(const TColParams& c)
{
    return isType(c, u"DATETIME") || isType(c, u"SMALLDATETIME");
}

// Digits of a non-negative value, zero-padded to `digits`; written by hand because the
// generator formats several numbers for every row it makes.
void appendPadded(QString& out, qint64 value, int digits)
{
    char16_t buf[20];
    int n = 0;
    do {
        buf[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    for (int i = n; i < digits; ++i)
        out += u'0';
    while (n > 0)
        out += QChar(buf[--n]);
}

QString padded(qint64 value, int digits)
{
    QString out;
    appendPadded(out, value, digits);
    return out;
}

// "yyyy-MM-dd" or "yyyyMMdd"; no calendar or locale lookup per value.
void appendDay(QString& out, QDate d, bool compact)
{
    int y = 0;
    int m = 0;
    int day = 0;
    d.getDate(&y, &m, &day);
    appendPadded(out, y, 4);
    if (!compact)
        out += u'-';
    appendPadded(out, m, 2);
    if (!compact)
        out += u'-';
    appendPadded(out, day, 2);
}

void appendClock(QString& out, int h, int m, int s)
{
    appendPadded(out, h, 2);
    out += u':';
    appendPadded(out, m, 2);
    out += u':';
    appendPadded(out, s, 2);
}

qint64 saturatingBound(long double bound)
{
    if (!(bound > 0))
        return 0;
    if (bound >= static_cast<long double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(bound);
}

long double power10(int digits)
{
    static const auto table = [] {
        std::array<long double, 40> t{};
        long double v = 1;
        for (long double& x : t) {
            x = v;
            v *= 10;
        }
        return t;
    }();
    return digits >= 0 && digits < int(table.size()) ? table[size_t(digits)] : std::pow(10.0L, digits);
}

QDate dayOf(const QDateTime& value)
{
    // an unset day is day 0 of the date serials the settings keep
    return value.isValid() ? value.date() : QDate(1899, 12, 30);
}

// Day text that DATETIME and SMALLDATETIME read the same under every language ("yyyyMMdd");
// the newer types read ISO 8601 everywhere.
QString dateOnlyText(const TColParams& c, QDate d)
{
    QString out;
    appendDay(out, d, isOldDateTime(c));
    return out;
}

// The day and a random time to the second, "yyyy-MM-ddTHH:mm:ss".
QString clockText(QDate d, IDataGenRandom& random)
{
    const int h = int(random.below(24));
    const int m = int(random.below(60));
    const int s = int(random.below(60));
    QString out;
    out.reserve(28);
    appendDay(out, d, false);
    out += u'T';
    appendClock(out, h, m, s);
    return out;
}

QString seqNumValue(const TColParams& c, qint64 row)
{
    const QString t = DataGenNumberText(c.NumFrom + double(row) * c.Marume);
    const bool character = isType(c, u"CHAR") || isType(c, u"VARCHAR") || isType(c, u"TEXT") || isType(c, u"NCHAR")
                           || isType(c, u"NVARCHAR") || isType(c, u"NTEXT");
    const int h = character ? int(c.StrPrefix.size()) : 0;
    const QString prefix = c.FlgPrefix ? c.StrPrefix : QString();
    if (!c.StrFull)
        return prefix + t;
    const qint64 zeros = std::min<qint64>(qint64(c.Length) - t.size() - (c.FlgPrefix ? h : 0), kMaxGeneratedChars);
    return prefix + QString(std::max<qint64>(zeros, 0), u'0') + t;
}

QVariant seqDateValue(const TColParams& c, qint64 row, IDataGenRandom& random)
{
    const QDate d = dayOf(c.DateFrom).addDays(row);
    if (c.DateType != 0)
        return dateOnlyText(c, d);
    QString v = clockText(d, random);
    if (takesFractionOf7(c))
        v += u'.' + padded(random.below(10'000'000), 7);
    return v;
}

QString randNumValue(const TColParams& c, IDataGenRandom& random)
{
    qint64 drawn = 0;
    if (c.NumTo != 0) {
        const long double r = std::trunc(static_cast<long double>(c.NumTo) - c.NumFrom);
        drawn = random.below(saturatingBound(c.Scale > 0 ? r * power10(std::min(c.Scale, 18)) : r));
    } else if (c.Length > 0) {
        drawn = random.below(saturatingBound(power10(std::min(c.Length, 18))));
    } else if (isType(c, u"SMALLINT")) {
        drawn = random.below(32767);
    } else if (isType(c, u"SMALLMONEY")) {
        drawn = random.below(214748);
    } else if (isType(c, u"TINYINT")) {
        drawn = random.below(255);
    } else {
        drawn = random.below(2147483647);
    }
    long double y = 0;
    qint64 unit = 0;
    int e = 0;
    if (c.Marume != 0) {
        int k = 0;
        if (c.Marume != std::trunc(c.Marume)) {
            const QString text = DataGenNumberText(c.Marume);
            const qsizetype dot = text.indexOf(u'.');
            k = dot < 0 ? 0 : int(text.size() - dot - 1);
        }
        e = std::max(k, c.Scale);
        // the unit written with e digits is a whole number: round away the binary error
        unit = std::llabs(std::llround(static_cast<long double>(c.Marume) * power10(e)));
    }
    if (unit > 0) {
        y = static_cast<long double>((drawn / unit) * unit);
        if (e > 0)
            y /= power10(e);
    } else {
        y = c.Scale > 0 ? drawn / power10(c.Scale) : static_cast<long double>(drawn);
    }
    return DataGenNumberText(double(y + c.NumFrom));
}

QString drawChars(const QString& table, qint64 n, IDataGenRandom& random)
{
    QString out;
    out.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        out += table.at(random.below(table.size()));
    return out;
}

QString randStrValue(const TColParams& c, IDataGenRandom& random)
{
    if (c.StrType == 6) {
        const int form = int(random.below(5));
        const auto part = [&random](int limit, int digits) { return padded(random.below(limit) + 1, digits); };
        static const QString kAreas[] = {u"03-"_s, u"04-"_s, u"06-"_s};
        if (form < 3) {
            const QString first = part(9999, 4);
            return kAreas[form] + first + u'-' + part(9999, 4);
        }
        if (form == 3) {
            const QString a = part(99, 2);
            const QString b = part(999, 3);
            return u'0' + a + u'-' + b + u'-' + part(9999, 4);
        }
        const QString a = part(999, 3);
        const QString b = part(99, 2);
        return u'0' + a + u'-' + b + u'-' + part(9999, 4);
    }
    if (c.StrType == 7) {
        const QString a = padded(random.below(999) + 1, 3);
        return a + u'-' + padded(random.below(9999) + 1, 4);
    }
    qint64 n = 0;
    bool digitOk = false;
    const int digits = c.StrDigit.toInt(&digitOk);
    if (c.StrFull)
        n = c.Length;
    else if (digitOk && digits > 0 && c.StrType >= 0 && c.StrType <= 3 && !isTextOrNText(c))
        n = random.below(digits) + 1;
    else if (isTextOrNText(c))
        n = random.below(1000) + 1;
    else
        n = random.below(c.Length) + 1;
    n = std::min(n, kMaxDrawnChars);
    switch (c.StrType) {
    case 3: n = std::max<qint64>(n / 2, 1); break;
    case 4: n = std::max<qint64>(n - 10, 3); break;
    case 5: n = std::max<qint64>(n - 10, 4); break;
    default: break;
    }
    QString v;
    switch (c.StrType) {
    case 1: v = drawChars(u"0123456789"_s, n, random); break;
    case 2: v = drawChars(DataGenAlnumChars(), n, random); break;
    case 3: v = drawChars(DataGenFullWidthChars(), n, random); break;
    default: v = drawChars(DataGenLetterChars(), n, random); break;
    }
    if (c.StrType == 4) {
        v = u"www."_s + v.toLower() + kEndings[random.below(6)];
    } else if (c.StrType == 5) {
        // the letter at the split ends the name and starts the domain
        const qsizetype s = random.below(v.size() - 1) + 2;
        v = (v.left(s) + u'@' + v.mid(s - 1)).toLower() + kEndings[random.below(6)];
    }
    if (v.size() > kMaxGeneratedChars)
        v.truncate(kMaxGeneratedChars);
    return v;
}

QVariant randDateValue(const TColParams& c, IDataGenRandom& random)
{
    const QDate from = dayOf(c.DateFrom);
    // a SMALLDATETIME never takes its last day
    const qint64 span = from.daysTo(dayOf(c.DateTo)) + (isType(c, u"SMALLDATETIME") ? 0 : 1);
    const QDate d = from.addDays(random.below(span));
    if (c.DateType != 0)
        return isDateValueType(c) ? QVariant(d) : QVariant(dateOnlyText(c, d));
    if (isDateValueType(c)) {
        const QString clock = clockText(d, random);   // the time's draws before the fraction's
        return clock + u'.' + padded(random.below(10'000'000), 7);
    }
    if (isType(c, u"TIME")) {
        const int h = int(random.below(24));
        const int m = int(random.below(60));
        const int s = int(random.below(60));
        QString v;
        appendClock(v, h, m, s);
        const int scale = std::clamp(c.Length, 0, 7);
        if (scale > 0) {
            v += u'.';
            appendPadded(v, random.below(qint64(power10(scale))), scale);
        }
        return v;
    }
    const qint64 ms = std::clamp<qint64>(qint64(random.fraction() * 86'400'000.0), 0, 86'399'999);
    QString v;
    appendDay(v, d, false);
    v += u'T';
    appendClock(v, int(ms / 3'600'000), int(ms / 60'000 % 60), int(ms / 1000 % 60));
    if (!isType(c, u"SMALLDATETIME")) {
        v += u'.';
        appendPadded(v, ms % 1000, 3);
    }
    return v;
}

QString templateValue(const TColParams& c, IDataGenRandom& random)
{
    QString v;
    if (!c.Template1.isEmpty())
        v = c.Template1.at(random.below(c.Template1.size()));
    if (!c.Template2.isEmpty()) {
        const QString& second = c.Template2.at(random.below(c.Template2.size()));
        v = v.isEmpty() ? second : v + c.TemplateSep + second;
    }
    // a column without a character length (a number) takes the text as it is
    if (c.Length > 0 && v.size() > c.Length)
        v.truncate(c.Length);
    return v;
}

QString parentValue(const TColParams& c, const DataGenRowSources& sources)
{
    if (!sources.parentColumns || !sources.parentRow)
        return {};
    return sources.parentRow->value(sources.parentColumns->indexOf(c.LinkColumn));
}

} // namespace

qint64 DataGenRandom::below(qint64 n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
}

double DataGenRandom::fraction()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

const QString& DataGenLetterChars()
{
    static const QString chars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    return chars;
}

const QString& DataGenAlnumChars()
{
    static const QString chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    return chars;
}

const QString& DataGenFullWidthChars()
{
    static const QString chars = u"０１２３４５６７８９"
                                 u"あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                                 u"アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                                 u"\u3000"_s;
    return chars;
}

QString DataGenNumberText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? u"0"_s : QString::number(value);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QList<DataGenLinkQueries::Select> DataGenLinkQueries::Selects(QList<TColParams>& columns, const QString& useLine)
{
    QList<Select> selects;
    QList<int> counters;
    for (TColParams& c : columns) {
        if (c.SetType != stLink)
            continue;
        const QString db = c.LinkDatabase.trimmed();
        const QString owner = c.LinkOwner.trimmed();
        QString key = BracketRawName(c.LinkTable);
        if (!owner.isEmpty())
            key = BracketRawName(c.LinkOwner) + u'.' + key;
        if (!db.isEmpty() && !owner.isEmpty())
            key = BracketRawName(c.LinkDatabase) + u'.' + key;
        qsizetype tab = 0;
        while (tab < selects.size() && selects[tab].key != key)
            ++tab;
        if (tab == selects.size()) {
            selects.append({key, useLine + u"SELECT "_s + BracketRawName(c.LinkColumn)});
            counters.append(0);
        } else {
            selects[tab].sql += u", "_s + BracketRawName(c.LinkColumn);
            ++counters[tab];
        }
        c.LinkQueryTabPos = int(tab);
        c.LinkQueryColPos = counters[tab];
    }
    for (Select& s : selects)
        s.sql += u" FROM "_s + s.key;
    return selects;
}

void DataGenLinkQueries::Open(Connection& db, const QList<Select>& selects)
{
    Close();
    std::vector<std::vector<QStringList>> tables;
    for (const Select& s : selects) {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(s.sql);
        q.open();
        std::vector<QStringList> rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            row.reserve(q.fieldCount());
            for (int f = 0; f < q.fieldCount(); ++f)
                row << q.field(f).asString();
            rows.push_back(std::move(row));
        }
        q.close();
        tables.push_back(std::move(rows));
    }
    SetTables(std::move(tables));
}

void DataGenLinkQueries::SetTables(std::vector<std::vector<QStringList>> tables)
{
    m_tables.clear();
    for (auto& rows : tables)
        m_tables.push_back({std::move(rows), 0});
}

void DataGenLinkQueries::Close()
{
    m_tables.clear();
}

void DataGenLinkQueries::NextLinkRows(IDataGenRandom& random)
{
    for (Table& t : m_tables) {
        const int rows = int(t.rows.size());
        if (rows == 0)
            continue;
        while (t.pos < rows) {
            const qint64 a = random.below(20);
            if (a == 0)
                break;
            ++t.pos;
            if (a != 1)
                break;
        }
        if (t.pos >= rows)
            t.pos = 0;
    }
}

bool DataGenLinkQueries::Empty(int table) const
{
    return table < 0 || table >= count() || m_tables[size_t(table)].rows.empty();
}

int DataGenLinkQueries::Position(int table) const
{
    return Empty(table) ? -1 : m_tables[size_t(table)].pos;
}

QString DataGenLinkQueries::Value(int table, int column) const
{
    if (Empty(table))
        return {};
    const Table& t = m_tables[size_t(table)];
    return t.rows[size_t(t.pos)].value(column);
}

QVariant DataGenValue(const TColParams& column, qint64 row, IDataGenRandom& random, const DataGenRowSources& sources)
{
    switch (column.SetType) {
    case stSeqNum: return seqNumValue(column, row);
    case stSeqDate: return seqDateValue(column, row, random);
    case stRandNum: return randNumValue(column, random);
    case stRandStr: return randStrValue(column, random);
    case stRandDate: return randDateValue(column, random);
    case stIn: return column.Variable.isEmpty() ? QString() : column.Variable.at(random.below(column.Variable.size()));
    case stTemplate: return templateValue(column, random);
    case stLink:
        return sources.links ? sources.links->Value(column.LinkQueryTabPos, column.LinkQueryColPos) : QString();
    case stMaster: return parentValue(column, sources);
    default: return QString();
    }
}

void DataGenPrepareParams(const DataGenParamPlan& plan, Params& params)
{
    for (int i = 0; i < int(plan.size()) && i < params.count(); ++i)
        params[i].setDataType(plan[size_t(i)].bind == DataGenBind::Date ? FieldType::Date : FieldType::WideString);
}

void DataGenFillRow(const DataGenParamPlan& plan, const QList<TColParams>& columns, qint64 row, int index,
                    IDataGenRandom& random, const DataGenRowSources& sources, Params& params)
{
    static const QVariant nullText{QMetaType::fromType<QString>()};
    static const QVariant nullDate{QMetaType::fromType<QDate>()};
    for (int i = 0; i < int(plan.size()); ++i) {
        const DataGenParam& p = plan[size_t(i)];
        const TColParams& c = columns.at(p.entry);
        if (random.below(100) < c.NullPar) {
            params[i].setValueAt(index, p.bind == DataGenBind::Date ? nullDate : nullText);
            continue;
        }
        params[i].setValueAt(index, DataGenValue(c, row, random, sources));
    }
}
