// Value conversions with a default, for values read from XML documents and workbook cells.
#include "core/qvsub_text.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Dates as numbers count days from 1899-12-30, the time as the fraction of a day: the
// form workbooks store them in.
const QDate kVarDayZero(1899, 12, 30);

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Before day zero the fraction is subtracted, so its size is still the time of day: 1899-12-29
// 06:00 is -1 - 0.25 = -1.25. numberToDate undoes this by truncating toward zero and taking the
// absolute remainder.
double dateToNumber(const QDateTime& dt)
{
    const double days = double(kVarDayZero.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

std::optional<QDateTime> numberToDate(double n)
{
    // NaN, infinity and huge values stop here, which keeps the integer casts below within range.
    if (!std::isfinite(n) || std::fabs(n) > 3e6)
        return std::nullopt;
    const double days = std::trunc(n);
    const qint64 ms = qint64(std::llround(std::fabs(n - days) * 86400000.0));
    // Rounding can give 86400000 ms, one past the last valid time of a day, so it is capped at
    // 23:59:59.999 instead of yielding an invalid time.
    return QDateTime(kVarDayZero.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ms, 86399999))));
}

std::optional<double> toDouble(const QVariant& v)
{
    if (isText(v)) {
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    if (v.typeId() == QMetaType::QDateTime)
        return dateToNumber(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return dateToNumber(v.toDate().startOfDay());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Tries ISO first, then date with time, date alone and time alone; the first format that fits the
// whole trimmed text wins. A lone time lands on day zero, so "6:00" is 1899-12-30 06:00.
std::optional<QDateTime> textToDate(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    for (const QString& format : {u"yyyy/M/d H:mm:ss"_s, u"yyyy/M/d H:mm"_s, u"yyyy-M-d H:mm:ss"_s}) {
        dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return dt;
    }
    for (const QString& format : {u"yyyy/M/d"_s, u"yyyy-M-d"_s}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d.startOfDay();
    }
    for (const QString& format : {u"H:mm:ss"_s, u"H:mm"_s}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return QDateTime(kVarDayZero, time);
    }
    return std::nullopt;
}

} // namespace

// A date yields its day number, so 1900-01-01 gives 2.0.
double VarToFloatDef(const QVariant& v, double defaultValue)
{
    if (isNull(v))
        return defaultValue;
    return toDouble(v).value_or(defaultValue);
}

int VarToIntDef(const QVariant& v, int defaultValue)
{
    if (isNull(v))
        return defaultValue;
    if (isText(v)) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (ok)
            return i;
    }
    const std::optional<double> d = toDouble(v);
    if (!d)
        return defaultValue;
    // Halves round to even, as conversions of currency-like values expect.
    const double r = std::nearbyint(*d);
    // The negated test also catches NaN, for which both comparisons are false; converting such a
    // value or one out of range to int would be undefined.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        return defaultValue;
    return int(r);
}

QDateTime VarToDateTimeDef(const QVariant& v, const QDateTime& defaultValue)
{
    if (isNull(v))
        return defaultValue;
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(kVarDayZero, v.toTime());
    default: break;
    }
    // Text is only matched against date formats and never read as a day number: "45000" gives the
    // default, while the number 2.25 gives 1900-01-01 06:00.
    if (isText(v))
        return textToDate(v.toString()).value_or(defaultValue);
    const std::optional<double> d = toDouble(v);
    return d ? numberToDate(*d).value_or(defaultValue) : defaultValue;
}
