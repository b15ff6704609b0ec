#include "platform/settings/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFormatTag = u"Quarvel settings"_s;
constexpr int kFormatVersion = 1;

QStringList splitPath(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p.split(u'/', Qt::SkipEmptyParts);
}

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

// The file could not be used as it is: thrown inside load() only.
struct DamagedFile {};

std::shared_ptr<SettingsStore>& userSlot()
{
    static std::shared_ptr<SettingsStore> s;
    return s;
}

std::shared_ptr<SettingsStore>& machineSlot()
{
    static std::shared_ptr<SettingsStore> s;
    return s;
}

void syncFolder(const QString& folder)
{
    // The rename is only durable once the folder entry itself reaches the disk.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SettingsError::SettingsError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

struct SettingsStore::Key {
    struct NamedValue {
        QString name;
        SettingsValue value;
    };
    QString name;
    std::map<QString, std::unique_ptr<Key>> keys;   // by folded name
    QHash<QString, NamedValue> values;           // by folded name

    QJsonObject toJson() const
    {
        QJsonObject vals;
        for (const auto& v : values) {
            QJsonObject one;
            switch (settingsValueType(v.value)) {
            case SettingsValueType::Dword:
                one.insert(u"dword"_s, static_cast<qint64>(std::get<quint32>(v.value)));
                break;
            case SettingsValueType::String:
                one.insert(u"string"_s, std::get<QString>(v.value));
                break;
            case SettingsValueType::Binary:
                one.insert(u"binary"_s,
                           QString::fromLatin1(std::get<QByteArray>(v.value).toBase64()));
                break;
            }
            vals.insert(v.name, one);
        }
        QJsonObject subs;
        for (const auto& [folded, k] : keys)
            subs.insert(k->name, k->toJson());
        QJsonObject o;
        if (!vals.isEmpty())
            o.insert(u"values"_s, vals);
        if (!subs.isEmpty())
            o.insert(u"keys"_s, subs);
        return o;
    }

    static SettingsValue valueFromJson(const QJsonValue& j)
    {
        if (!j.isObject() || j.toObject().size() != 1)
            throw DamagedFile{};
        const QJsonObject o = j.toObject();
        const QString type = o.begin().key();
        const QJsonValue data = o.begin().value();
        if (type == u"dword"_s) {
            const double d = data.toDouble(-1);
            if (!data.isDouble() || d < 0 || d > 4294967295.0 || d != static_cast<double>(static_cast<qint64>(d)))
                throw DamagedFile{};
            return static_cast<quint32>(static_cast<qint64>(d));
        }
        if (type == u"string"_s) {
            if (!data.isString())
                throw DamagedFile{};
            return data.toString();
        }
        if (type == u"binary"_s) {
            if (!data.isString())
                throw DamagedFile{};
            auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw DamagedFile{};
            return *decoded;
        }
        throw DamagedFile{};
    }

    void fromJson(const QJsonObject& o)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == u"values"_s) {
                if (!it.value().isObject())
                    throw DamagedFile{};
                const QJsonObject vals = it.value().toObject();
                for (auto v = vals.begin(); v != vals.end(); ++v)
                    values.insert(fold(v.key()), {v.key(), valueFromJson(v.value())});
            } else if (it.key() == u"keys"_s) {
                if (!it.value().isObject())
                    throw DamagedFile{};
                const QJsonObject subs = it.value().toObject();
                for (auto k = subs.begin(); k != subs.end(); ++k) {
                    if (!k.value().isObject() || k.key().contains(u'/') || k.key().contains(u'\\'))
                        throw DamagedFile{};
                    auto child = std::make_unique<Key>();
                    child->name = k.key();
                    child->fromJson(k.value().toObject());
                    keys[fold(k.key())] = std::move(child);
                }
            } else {
                throw DamagedFile{};
            }
        }
    }
};

SettingsStore::SettingsStore(QString filePath, Access access)
    : m_root(std::make_unique<Key>()), m_filePath(std::move(filePath)), m_access(access)
{
}

SettingsStore::~SettingsStore() = default;

std::shared_ptr<SettingsStore> SettingsStore::openFile(const QString& filePath, Access access)
{
    std::shared_ptr<SettingsStore> s(new SettingsStore(filePath, access));
    s->load();
    return s;
}

std::shared_ptr<SettingsStore> SettingsStore::inMemory(Access access)
{
    return std::shared_ptr<SettingsStore>(new SettingsStore(QString(), access));
}

QString SettingsStore::defaultUserFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + u"/Tolvaris/QVL3/settings.json"_s;
}

QString SettingsStore::defaultMachineFile()
{
    const QString forced = qEnvironmentVariable("QV_MACHINE_SETTINGS");
    if (!forced.isEmpty())
        return forced;
    // The per-user folder comes first in the list; the machine level is the rest.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    dirs.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    for (const QString& dir : dirs) {
        const QString file = dir + u"/Tolvaris/QVL3/machine.json"_s;
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
}

std::shared_ptr<SettingsStore> SettingsStore::currentUser()
{
    if (!userSlot())
        userSlot() = openFile(defaultUserFile());
    return userSlot();
}

void SettingsStore::setCurrentUser(std::shared_ptr<SettingsStore> store)
{
    userSlot() = std::move(store);
}

std::shared_ptr<SettingsStore> SettingsStore::localMachine()
{
    if (!machineSlot()) {
        const QString file = defaultMachineFile();
        machineSlot() = file.isEmpty() ? inMemory(Access::ReadOnly) : openFile(file, Access::ReadOnly);
    }
    return machineSlot();
}

void SettingsStore::setLocalMachine(std::shared_ptr<SettingsStore> store)
{
    machineSlot() = std::move(store);
}

void SettingsStore::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw DamagedFile{};
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
        file.close();
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            throw DamagedFile{};
        const QJsonObject top = doc.object();
        if (top.value(u"format"_s).toString() != kFormatTag
            || top.value(u"version"_s).toInt(-1) != kFormatVersion || !top.value(u"root"_s).isObject())
            throw DamagedFile{};
        auto root = std::make_unique<Key>();
        root->fromJson(top.value(u"root"_s).toObject());
        m_root = std::move(root);
    } catch (const DamagedFile&) {
        m_root = std::make_unique<Key>();
        if (m_access == Access::ReadOnly)
            return;
        const QString aside = m_filePath + u".damaged-"_s
                              + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s);
        // If even the rename fails, remember the original name: the store then refuses to
        // write over it (see flush()).
        m_damagedFile = QFile::rename(m_filePath, aside) ? aside : m_filePath;
    }
}

void SettingsStore::checkWritable() const
{
    if (m_access == Access::ReadOnly)
        throw SettingsError(SettingsError::Kind::ReadOnly, u"The settings store is read-only."_s);
}

const SettingsStore::Key* SettingsStore::findKey(const QString& path) const
{
    const Key* k = m_root.get();
    for (const QString& part : splitPath(path)) {
        const auto it = k->keys.find(fold(part));
        if (it == k->keys.end())
            return nullptr;
        k = it->second.get();
    }
    return k;
}

SettingsStore::Key* SettingsStore::findKey(const QString& path)
{
    return const_cast<Key*>(std::as_const(*this).findKey(path));
}

SettingsStore::Key& SettingsStore::makeKey(const QString& path)
{
    Key* k = m_root.get();
    for (const QString& part : splitPath(path)) {
        auto& slot = k->keys[fold(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
            m_dirty = true;
        }
        k = slot.get();
    }
    return *k;
}

bool SettingsStore::keyExists(const QString& path) const
{
    return findKey(path) != nullptr;
}

void SettingsStore::createKey(const QString& path)
{
    checkWritable();
    makeKey(path);
}

bool SettingsStore::deleteKey(const QString& path)
{
    checkWritable();
    QStringList parts = splitPath(path);
    if (parts.isEmpty())
        throw SettingsError(SettingsError::Kind::BadPath, u"The root key cannot be deleted."_s);
    const QString last = parts.takeLast();
    Key* parent = findKey(parts.join(u'/'));
    if (!parent || parent->keys.erase(fold(last)) == 0)
        return false;
    m_dirty = true;
    return true;
}

bool SettingsStore::nameLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare digit runs as numbers of any length: skip leading zeros, then the
            // longer run is the larger number, else the first differing digit decides.
            qsizetype zi = i, zj = j;
            while (zi < ei - 1 && a[zi] == u'0')
                ++zi;
            while (zj < ej - 1 && b[zj] == u'0')
                ++zj;
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj;
            for (qsizetype k = 0; k < ei - zi; ++k)
                if (a[zi + k] != b[zj + k])
                    return a[zi + k] < b[zj + k];
            if (ei - i != ej - j)   // "01" after "1", so the order stays total
                return ei - i < ej - j;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;
}

QStringList SettingsStore::keyNames(const QString& path) const
{
    QStringList names;
    if (const Key* k = findKey(path)) {
        names.reserve(k->keys.size());
        for (const auto& [folded, sub] : k->keys)
            names.append(sub->name);
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

QStringList SettingsStore::valueNames(const QString& path) const
{
    QStringList names;
    if (const Key* k = findKey(path)) {
        names.reserve(k->values.size());
        for (const auto& v : k->values)
            names.append(v.name);
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

std::optional<SettingsValue> SettingsStore::value(const QString& path, const QString& name) const
{
    const Key* k = findKey(path);
    if (!k)
        return std::nullopt;
    const auto it = k->values.constFind(fold(name));
    if (it == k->values.cend())
        return std::nullopt;
    return it->value;
}

void SettingsStore::setValue(const QString& path, const QString& name, const SettingsValue& value)
{
    checkWritable();
    Key& k = makeKey(path);
    auto it = k.values.find(fold(name));
    if (it == k.values.end()) {
        k.values.insert(fold(name), {name, value});
    } else {
        if (it->value == value)
            return;
        it->value = value;
    }
    m_dirty = true;
}

bool SettingsStore::deleteValue(const QString& path, const QString& name)
{
    checkWritable();
    Key* k = findKey(path);
    if (!k || k->values.remove(fold(name)) == 0)
        return false;
    m_dirty = true;
    return true;
}

void SettingsStore::flush()
{
    if (!m_dirty || m_filePath.isEmpty())
        return;
    checkWritable();
    const auto fail = [this](const QString& why) {
        throw SettingsError(SettingsError::Kind::WriteFailed,
                            u"The settings could not be saved to %1: %2"_s.arg(m_filePath, why));
    };
    if (m_damagedFile == m_filePath)
        fail(u"the damaged file there could not be moved aside"_s);
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        fail(u"the folder cannot be created"_s);
    QJsonObject top;
    top.insert(u"format"_s, kFormatTag);
    top.insert(u"version"_s, kFormatVersion);
    top.insert(u"root"_s, m_root->toJson());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = QJsonDocument(top).toJson(QJsonDocument::Indented);
    if (file.write(data) != data.size())
        fail(file.errorString());
    if (!file.commit())   // syncs the temporary file before renaming it over the old one
        fail(file.errorString());
    syncFolder(info.absolutePath());
    m_dirty = false;
}
