#include "platform/settings/settingsstore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// ASCII digits only: every other character then sorts wholly before or after all numbers,
// which keeps the name order consistent (a fullwidth digit compared as a number here but as
// a character elsewhere would make the order go round in circles).
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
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

// A temporary file older than the process cannot be a save of this process in progress.
const QDateTime kSessionStart = QDateTime::currentDateTimeUtc();

// An advisory lock on "<file>.lock" that the kernel drops when its holder dies, so a crash
// can never leave the store locked: the file is only something to lock, its content and
// its mere presence mean nothing.
class SaveLock {
public:
    explicit SaveLock(const QString& filePath) : m_path(QFile::encodeName(filePath + u".lock"_s)) {}
    ~SaveLock()
    {
        if (m_fd < 0)
            return;
        // Removed while still held: a waiter that then wins the lock on the removed file
        // sees that it is gone and locks the next one (see tryLock()).
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Waits up to timeoutMs; an empty text when locked, else why not.
    QString tryLock(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat held {}, named {};
                if (::fstat(fd, &held) == 0 && ::stat(m_path.constData(), &named) == 0
                    && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                    m_fd = fd;
                    return QString();
                }
                ::close(fd);   // its holder removed it meanwhile: lock the new one
                continue;
            }
            const int err = errno;
            ::close(fd);
            if (err != EWOULDBLOCK && err != EINTR)
                return QString::fromLocal8Bit(std::strerror(err));
            if (deadline.hasExpired())
                return u"別のプログラムがロックしています。"_s;
            QThread::msleep(10);
        }
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// Appends s as a JSON string in UTF-8. Unpaired surrogates are escaped, which the JSON
// reader reads back as they were, so every string the store holds survives a save.
void appendJsonString(std::string& out, QStringView s)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const auto put = [&out](char32_t c) { out += static_cast<char>(c); };
    out += '"';
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (c == u'"' || c == u'\\') {
            out += '\\';
            put(c);
        } else if (c < 0x20 || QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
                put(0xF0 | (c >> 18));
                put(0x80 | ((c >> 12) & 0x3F));
                put(0x80 | ((c >> 6) & 0x3F));
                put(0x80 | (c & 0x3F));
                continue;
            }
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
        } else if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// The file's text, handed to the device in blocks as it grows, so that saving a large store
// needs no second copy of it in memory.
class JsonOut {
public:
    explicit JsonOut(QIODevice& device) : m_device(device) { text.reserve(kBlock + 4096); }
    std::string text;

    void spill()
    {
        if (text.size() >= kBlock)
            writeOut();
    }
    // False when the device refused some of the text.
    bool finish()
    {
        writeOut();
        return m_ok;
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    void writeOut()
    {
        if (m_ok && !text.empty())
            m_ok = m_device.write(text.data(), qint64(text.size())) == qint64(text.size());
        text.clear();
    }
    QIODevice& m_device;
    bool m_ok = true;
};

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

SettingsStore::DiskStamp SettingsStore::stampOf(const QString& filePath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0)
        return {};
    return {true, static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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
    // Both by folded name: ordered, so that a save writes the same text for the same tree.
    std::map<QString, std::unique_ptr<Key>> keys;
    std::map<QString, NamedValue> values;

    // Writes the key's JSON object straight into out: building QJsonObjects would insert
    // each value into a sorted array, which makes a key of many values quadratic to save.
    void write(JsonOut& json, int indent) const
    {
        std::string& out = json.text;
        const std::string pad(indent + 4, ' ');
        const std::string inner(indent + 8, ' ');
        out += '{';
        if (!values.empty()) {
            out += "\n" + pad + "\"values\": {";
            const char* sep = "\n";
            for (const auto& [folded, v] : values) {
                out += sep;
                out += inner;
                appendJsonString(out, v.name);
                switch (settingsValueType(v.value)) {
                case SettingsValueType::Dword:
                    out += ": {\"dword\": ";
                    out += std::to_string(std::get<quint32>(v.value));
                    out += '}';
                    break;
                case SettingsValueType::String:
                    out += ": {\"string\": ";
                    appendJsonString(out, std::get<QString>(v.value));
                    out += '}';
                    break;
                case SettingsValueType::Binary:
                    out += ": {\"binary\": \"";
                    out += std::get<QByteArray>(v.value).toBase64().toStdString();
                    out += "\"}";
                    break;
                }
                sep = ",\n";
                json.spill();
            }
            out += "\n" + pad + '}';
        }
        if (!keys.empty()) {
            out += values.empty() ? "\n" : ",\n";
            out += pad + "\"keys\": {";
            const char* sep = "\n";
            for (const auto& [folded, k] : keys) {
                out += sep;
                out += inner;
                appendJsonString(out, k->name);
                out += ": ";
                k->write(json, indent + 8);
                sep = ",\n";
            }
            out += "\n" + pad + '}';
        }
        if (!values.empty() || !keys.empty())
            out += '\n' + std::string(indent, ' ');
        out += '}';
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
                    values[fold(v.key())] = {v.key(), valueFromJson(v.value())};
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

std::unique_ptr<SettingsStore::Key> SettingsStore::parse(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DamagedFile{};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw DamagedFile{};
    const QJsonObject top = doc.object();
    if (top.value(u"format"_s).toString() != kFormatTag
        || top.value(u"version"_s).toInt(-1) != kFormatVersion || !top.value(u"root"_s).isObject())
        throw DamagedFile{};
    auto root = std::make_unique<Key>();
    root->fromJson(top.value(u"root"_s).toObject());
    return root;
}

void SettingsStore::moveDamagedAside()
{
    const QString aside = m_filePath + u".damaged-"_s
                          + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s);
    // If even the rename fails, remember the original name: the store then refuses to
    // write over it (see flush()).
    m_damagedFile = QFile::rename(m_filePath, aside) ? aside : m_filePath;
}

void SettingsStore::removeLeftovers() const
{
    // A crash between writing and renaming leaves QSaveFile's temporary copy
    // ("<file>.XXXXXX") behind, and one in the lock handling of earlier versions a
    // "<file>.lock.rmlock".
    const QFileInfo target(m_filePath);
    const QRegularExpression own(u"^%1\\.([A-Za-z0-9]{6}|lock\\.rmlock)$"_s
                                     .arg(QRegularExpression::escape(target.fileName())));
    QStringList leftovers;
    const QDir dir = target.absoluteDir();
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (own.match(f.fileName()).hasMatch() && f.lastModified() < kSessionStart)
            leftovers.append(f.absoluteFilePath());
    }
    if (leftovers.isEmpty())
        return;
    // Saves write their temporary copy only while holding the lock: with the lock taken
    // here, none of these is being written. When another instance is saving, the next
    // start cleans up instead.
    SaveLock lock(m_filePath);
    if (!lock.tryLock(0).isEmpty())
        return;
    for (const QString& f : leftovers)
        QFile::remove(f);
}

void SettingsStore::load()
{
    if (m_filePath.isEmpty())
        return;
    if (m_access == Access::ReadWrite)
        removeLeftovers();
    m_diskStamp = stampOf(m_filePath);
    if (!QFileInfo::exists(m_filePath))
        return;
    try {
        m_root = parse(m_filePath);
    } catch (const DamagedFile&) {
        m_root = std::make_unique<Key>();
        if (m_access == Access::ReadOnly)
            return;
        moveDamagedAside();
        m_diskStamp = stampOf(m_filePath);
    }
}

void SettingsStore::checkWritable() const
{
    if (m_access == Access::ReadOnly)
        throw SettingsError(SettingsError::Kind::ReadOnly, u"この設定は読み取り専用です。"_s);
}

const SettingsStore::Key* SettingsStore::findKey(const Key& root, const QString& path)
{
    const Key* k = &root;
    for (const QString& part : splitPath(path)) {
        const auto it = k->keys.find(fold(part));
        if (it == k->keys.end())
            return nullptr;
        k = it->second.get();
    }
    return k;
}

const SettingsStore::Key* SettingsStore::findKey(const QString& path) const
{
    return findKey(*m_root, path);
}

bool SettingsStore::apply(Key& root, const Change& c)
{
    if (c.kind == Change::DeleteKey) {
        QStringList parts = splitPath(c.path);
        const QString last = parts.takeLast();
        Key* parent = const_cast<Key*>(findKey(root, parts.join(u'/')));
        return parent && parent->keys.erase(fold(last)) > 0;
    }
    if (c.kind == Change::DeleteValue) {
        Key* k = const_cast<Key*>(findKey(root, c.path));
        return k && k->values.erase(fold(c.name)) > 0;
    }
    bool changed = false;
    Key* k = &root;
    for (const QString& part : splitPath(c.path)) {
        auto& slot = k->keys[fold(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
            changed = true;
        }
        k = slot.get();
    }
    if (c.kind == Change::SetValue) {
        const auto [it, added] = k->values.try_emplace(fold(c.name), Key::NamedValue{c.name, c.value});
        if (added) {
            changed = true;
        } else if (it->second.value != c.value) {
            it->second.value = c.value;
            changed = true;
        }
    }
    return changed;
}

bool SettingsStore::change(Change c)
{
    checkWritable();
    const bool adds = c.kind == Change::CreateKey || c.kind == Change::SetValue;
    if (adds && splitPath(c.path).size() > kMaxKeyDepth) {
        throw SettingsError(SettingsError::Kind::BadPath,
                            u"キーの階層が深すぎます (最大 %1 階層): %2"_s.arg(kMaxKeyDepth).arg(c.path.left(200)));
    }
    const bool changed = apply(*m_root, c);
    // A delete counts even when this copy had nothing to delete: another running instance
    // may have saved that key since, and "replace the whole list" must remove it there too.
    const bool deletes = c.kind == Change::DeleteKey || c.kind == Change::DeleteValue;
    if (!changed && !(deletes && !m_filePath.isEmpty()))
        return false;
    m_dirty = true;
    if (!m_filePath.isEmpty())
        m_journal.push_back(std::move(c));
    return changed;
}

bool SettingsStore::keyExists(const QString& path) const
{
    return findKey(path) != nullptr;
}

void SettingsStore::createKey(const QString& path)
{
    change({Change::CreateKey, path, {}, {}});
}

bool SettingsStore::deleteKey(const QString& path)
{
    checkWritable();
    if (splitPath(path).isEmpty())
        throw SettingsError(SettingsError::Kind::BadPath, u"ルートキーは削除できません。"_s);
    return change({Change::DeleteKey, path, {}, {}});
}

bool SettingsStore::nameLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isAsciiDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isAsciiDigit(b[ej]))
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
        for (const auto& [folded, v] : k->values)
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
    const auto it = k->values.find(fold(name));
    if (it == k->values.end())
        return std::nullopt;
    return it->second.value;
}

void SettingsStore::setValue(const QString& path, const QString& name, const SettingsValue& value)
{
    change({Change::SetValue, path, name, value});
}

bool SettingsStore::deleteValue(const QString& path, const QString& name)
{
    return change({Change::DeleteValue, path, name, {}});
}

void SettingsStore::flush()
{
    if (!m_dirty || m_filePath.isEmpty())
        return;
    checkWritable();
    const auto fail = [this](const QString& why) {
        throw SettingsError(SettingsError::Kind::WriteFailed,
                            u"設定を %1 に保存できませんでした: %2"_s.arg(m_filePath, why));
    };
    if (m_damagedFile == m_filePath)
        fail(u"壊れた設定ファイルを退避できません。"_s);
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        fail(u"フォルダーを作成できません。"_s);
    // Another running instance may have saved since this one read the file: lay this
    // session's changes over what is there now instead of writing back an old picture.
    SaveLock lock(m_filePath);
    if (const QString why = lock.tryLock(5000); !why.isEmpty())
        fail(why);
    if (stampOf(m_filePath) != m_diskStamp && QFileInfo::exists(m_filePath)) {
        try {
            auto current = parse(m_filePath);
            for (const Change& c : m_journal)
                apply(*current, c);
            m_root = std::move(current);
        } catch (const DamagedFile&) {
            moveDamagedAside();
            if (m_damagedFile == m_filePath)
                fail(u"壊れた設定ファイルを退避できません。"_s);
        }
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    JsonOut json(file);
    json.text = "{\n    \"format\": ";
    appendJsonString(json.text, kFormatTag);
    json.text += ",\n    \"version\": " + std::to_string(kFormatVersion) + ",\n    \"root\": ";
    m_root->write(json, 4);
    json.text += "\n}\n";
    // The last part of the text waits in the file's write buffer; a write error there is
    // not reported by commit() on every Qt version, which would rename a cut file over the
    // old one.
    if (!json.finish() || !file.flush())
        fail(file.errorString());
    if (!file.commit())   // syncs the temporary file before renaming it over the old one
        fail(file.errorString());
    syncFolder(info.absolutePath());
    m_diskStamp = stampOf(m_filePath);
    m_journal.clear();
    m_dirty = false;
}
