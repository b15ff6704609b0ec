/*
 * Gives access to one current key at a time in a settings store that several objects may share.
 * OpenKey turns a path into the current key, and the value methods then work below it through raw
 * and setRaw, which the typed readers and writers wrap. Changes set m_wrote, and CloseKey or Flush
 * turns that mark into a save of the store. Dates, times, floats and currency travel as 8
 * little-endian bytes, so each writer must match its reader in scale and layout.
 */
#include "core/qvreg.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Brings both kinds of separator to one form and drops empty parts: "\Software\\App\" becomes
// "Software/App". The root becomes the empty string.
QString normalise(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

bool isAbsolute(const QString& path)
{
    return path.startsWith(u'\\') || path.startsWith(u'/');
}

// The byte order is fixed, so the stored bytes do not depend on the machine; rawDouble reads them
// back the same way.
QByteArray doubleBytes(double d)
{
    QByteArray b(8, '\0');
    qToLittleEndian(d, b.data());
    return b;
}

// One error serves both cases, so a caller cannot tell a missing value from one of another type.
SettingsError wrongValue(const QString& name)
{
    return SettingsError(SettingsError::Kind::BadPath,
                         u"The setting \"%1\" is missing or has another type."_s.arg(name));
}

} // namespace

TqvRegistry::TqvRegistry(TqvRootKey root)
    : m_store(root == TqvRootKey::LocalMachine ? SettingsStore::localMachine()
                                               : SettingsStore::currentUser())
{
}

TqvRegistry::TqvRegistry(std::shared_ptr<SettingsStore> store)
    : m_store(std::move(store))
{
}

TqvRegistry::~TqvRegistry()
{
    try {
        CloseKey();
    } catch (const SettingsError&) {
        // A destructor must not throw; the changes stay in the shared store and are
        // written by its next save.
    }
}

QString TqvRegistry::resolve(const QString& name) const
{
    // The test needs the name as given, because normalise strips the leading separator. With "A/B"
    // current, "C\D" gives "A/B/C/D" and "\C" gives "C". Without a current path, every name counts
    // from the root.
    if (isAbsolute(name) || m_current.isEmpty())
        return normalise(name);
    const QString rel = normalise(name);
    return rel.isEmpty() ? m_current : m_current + u'/' + rel;
}

QString TqvRegistry::valuePath() const
{
    return m_current;
}

// On false the previous key stays current, so a caller that ignores the result goes on working
// there.
bool TqvRegistry::OpenKey(const QString& path, bool CanCreate)
{
    const QString target = resolve(path);
    if (!m_store->keyExists(target)) {
        if (!CanCreate || m_store->isReadOnly())
            return false;
        m_store->createKey(target);
        // Creating a key is a change in itself: CloseKey saves even if no value is written
        // afterwards.
        m_wrote = true;
    }
    m_current = target;
    m_open = true;
    return true;
}

bool TqvRegistry::OpenKeyReadOnly(const QString& path)
{
    return OpenKey(path, false);
}

void TqvRegistry::CloseKey()
{
    // The key is closed before the save, so it is closed even when the save throws.
    m_current.clear();
    m_open = false;
    // Only a key that was written saves: a routine that merely read settings never fails
    // over an earlier save that did.
    if (m_wrote && m_deferDepth == 0) {
        // Cleared before the save, so a failed one is not tried again by the destructor. While an
        // UpdateScope lives the mark stays set for a later CloseKey or Flush.
        m_wrote = false;
        m_store->flush();
    }
}

bool TqvRegistry::DeleteKey(const QString& name)
{
    m_wrote = true;
    return m_store->deleteKey(resolve(name));
}

bool TqvRegistry::KeyExists(const QString& name) const
{
    return m_store->keyExists(resolve(name));
}

bool TqvRegistry::ValueExists(const QString& name) const
{
    return raw(name).has_value();
}

bool TqvRegistry::DeleteValue(const QString& name)
{
    m_wrote = true;
    return m_store->deleteValue(valuePath(), name);
}

void TqvRegistry::GetKeyNames(QStringList& list) const
{
    list = m_store->keyNames(m_current);
}

void TqvRegistry::GetValueNames(QStringList& list) const
{
    list = m_store->valueNames(m_current);
}

QStringList TqvRegistry::GetKeyNames() const
{
    return m_store->keyNames(m_current);
}

QStringList TqvRegistry::GetValueNames() const
{
    return m_store->valueNames(m_current);
}

void TqvRegistry::WriteInteger(const QString& name, int value)
{
    // Negative numbers wrap into the unsigned range and come back by the reverse cast: -1 is
    // stored as 4294967295 and reads as -1.
    setRaw(name, static_cast<quint32>(value));
}

void TqvRegistry::WriteBool(const QString& name, bool value)
{
    setRaw(name, quint32(value ? 1 : 0));
}

void TqvRegistry::WriteString(const QString& name, const QString& value)
{
    setRaw(name, value);
}

void TqvRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    setRaw(name, value);
}

void TqvRegistry::WriteDateTime(const QString& name, const QDateTime& value)
{
    WriteBinaryData(name, doubleBytes(dateTimeToDays(value)));
}

void TqvRegistry::WriteDate(const QString& name, const QDate& value)
{
    // Midnight makes the fraction zero, so a date is stored as a whole number of days.
    WriteDateTime(name, QDateTime(value, QTime(0, 0)));
}

void TqvRegistry::WriteTime(const QString& name, const QTime& value)
{
    // Day zero contributes nothing, so only the fraction is left: 06:00 is stored as 0.25.
    WriteDateTime(name, QDateTime(kDayZero, value));
}

void TqvRegistry::WriteFloat(const QString& name, double value)
{
    WriteBinaryData(name, doubleBytes(value));
}

void TqvRegistry::WriteCurrency(const QString& name, double value)
{
    QByteArray b(8, '\0');
    // 12.34 is stored as 123400. Rounding matters because the product can fall just short of the
    // whole number, and a plain cast would then lose one unit.
    qToLittleEndian(static_cast<qint64>(std::llround(value * 10000.0)), b.data());
    WriteBinaryData(name, b);
}

// The Write methods all end here, which is what makes each of them count as a change for CloseKey.
void TqvRegistry::setRaw(const QString& name, const SettingsValue& value)
{
    m_wrote = true;
    m_store->setValue(valuePath(), name, value);
}

std::optional<SettingsValue> TqvRegistry::raw(const QString& name) const
{
    return m_store->value(valuePath(), name);
}

int TqvRegistry::ReadInteger(const QString& name) const
{
    const auto v = raw(name);
    // The type is checked before std::get, which would otherwise throw std::bad_variant_access
    // instead of a SettingsError.
    if (!v || settingsValueType(*v) != SettingsValueType::Dword)
        throw wrongValue(name);
    return static_cast<int>(std::get<quint32>(*v));
}

bool TqvRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

QString TqvRegistry::ReadString(const QString& name) const
{
    const auto v = raw(name);
    if (!v)
        return QString();
    if (settingsValueType(*v) != SettingsValueType::String)
        throw wrongValue(name);
    return std::get<QString>(*v);
}

QByteArray TqvRegistry::ReadBinaryData(const QString& name) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::Binary)
        throw wrongValue(name);
    return std::get<QByteArray>(*v);
}

bool TqvRegistry::GetBool(const QString& name, bool Default) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::Dword)
        return Default;
    return std::get<quint32>(*v) != 0;
}

int TqvRegistry::GetInteger(const QString& name, int Default) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::Dword)
        return Default;
    return static_cast<int>(std::get<quint32>(*v));
}

QString TqvRegistry::GetString(const QString& name, const QString& Default) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::String || std::get<QString>(*v).isEmpty())
        return Default;
    return std::get<QString>(*v);
}

// Shared by the float and date readers. No value means missing, another type, a wrong length, or a
// number that is not finite.
std::optional<double> TqvRegistry::rawDouble(const QString& name) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::Binary)
        return std::nullopt;
    const QByteArray& b = std::get<QByteArray>(*v);
    // The conversion reads exactly 8 bytes, so the length has to be checked first.
    if (b.size() != 8)
        return std::nullopt;
    const double d = qFromLittleEndian<double>(b.constData());
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

QDateTime TqvRegistry::GetDateTime(const QString& name, const QDateTime& Default) const
{
    const auto d = rawDouble(name);
    if (!d)
        return Default;
    const QDateTime dt = daysToDateTime(*d);
    return dt.isValid() ? dt : Default;
}

QDate TqvRegistry::GetDate(const QString& name, const QDate& Default) const
{
    // The invalid date-time marks failure here, so the caller's own default can be returned
    // instead of a part of some substitute.
    const QDateTime dt = GetDateTime(name, QDateTime());
    return dt.isValid() ? dt.date() : Default;
}

QTime TqvRegistry::GetTime(const QString& name, const QTime& Default) const
{
    const QDateTime dt = GetDateTime(name, QDateTime());
    return dt.isValid() ? dt.time() : Default;
}

double TqvRegistry::GetFloat(const QString& name, double Default) const
{
    return rawDouble(name).value_or(Default);
}

double TqvRegistry::GetCurrency(const QString& name, double Default) const
{
    const auto v = raw(name);
    if (!v || settingsValueType(*v) != SettingsValueType::Binary || std::get<QByteArray>(*v).size() != 8)
        return Default;
    // Read as an integer rather than through rawDouble, since the bytes are a scaled count: 123400
    // gives 12.34.
    return static_cast<double>(qFromLittleEndian<qint64>(std::get<QByteArray>(*v).constData())) / 10000.0;
}

void TqvRegistry::Flush()
{
    // Cleared first, so that a CloseKey after this does not save the same changes a second time.
    m_wrote = false;
    if (!m_store->isReadOnly())
        m_store->flush();
}

double TqvRegistry::dateTimeToDays(const QDateTime& dt)
{
    const qint64 days = kDayZero.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before day zero the whole part counts back while the fraction still runs forward
    // through the day: -1.25 is 29 December 1899, 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime TqvRegistry::daysToDateTime(double days)
{
    // Far outside any calendar a settings value can mean.
    if (!std::isfinite(days) || std::fabs(days) > 1e7)
        return QDateTime();
    const double whole = std::trunc(days);
    // The sign belongs to the day count alone: -1.25 gives day -1 and 0.25 of a day, 21600000 ms,
    // thus 29 December 1899, 06:00.
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    // Rounding can reach a full 86400000 ms, which is no valid time of day; it is held at
    // 23:59:59.999.
    ms = std::min<qint64>(ms, static_cast<qint64>(kMsPerDay) - 1);
    return QDateTime(kDayZero.addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TqvRegistry::UpdateScope::UpdateScope(TqvRegistry& reg)
    : m_reg(reg)
{
    // A depth rather than a flag, so that the end of an inner scope does not switch saving on
    // again while an outer one lives. The registry must outlive the scope.
    ++m_reg.m_deferDepth;
}

TqvRegistry::UpdateScope::~UpdateScope()
{
    // Ending the scope does not save. Pending changes wait for Flush or for the next CloseKey
    // outside a scope.
    --m_reg.m_deferDepth;
}
