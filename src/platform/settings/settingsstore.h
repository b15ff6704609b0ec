#pragma once
// The typed settings store behind the program's registry: a tree of keys addressed by
// paths, each key holding named values typed DWORD, string or binary. The whole tree
// lives in memory and is written to one file atomically.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

// The three value types are kept apart: a DWORD never reads as a string or back.
using SettingsValue = std::variant<quint32, QString, QByteArray>;

enum class SettingsValueType { Dword = 0, String = 1, Binary = 2 };

inline SettingsValueType settingsValueType(const SettingsValue& v)
{
    return static_cast<SettingsValueType>(v.index());
}

class SettingsError : public std::runtime_error {
public:
    enum class Kind { WriteFailed, ReadOnly, BadPath, NoValue };   // NoValue: missing or of another type
    SettingsError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

class SettingsStore {
public:
    enum class Access { ReadWrite, ReadOnly };
    // The JSON reader refuses documents nested deeper than 1024 levels, and each key costs
    // two (its object and its "keys" object) plus four around the deepest value: 510 keys
    // is the most that still loads. No setting of the program comes near this.
    static constexpr int kMaxKeyDepth = 500;

    // Loads filePath (a missing file is an empty store). A file that cannot be read as a
    // settings file is renamed aside (see damagedFile()) and the store starts empty, so
    // the next save cannot overwrite what the user may still want to recover. A writable
    // store first removes the temporary copies a crashed save left beside the file.
    static std::shared_ptr<SettingsStore> openFile(const QString& filePath,
                                                   Access access = Access::ReadWrite);
    // A store that is never written to disk.
    static std::shared_ptr<SettingsStore> inMemory(Access access = Access::ReadWrite);

    // $XDG_CONFIG_HOME/Tolvaris/QVL3/settings.json: the per-user store.
    static QString defaultUserFile();
    // The machine-level store that tools are looked up in: $QV_MACHINE_SETTINGS when set,
    // else the first "Tolvaris/QVL3/machine.json" of the system configuration folders.
    // Empty when there is none.
    static QString defaultMachineFile();

    // The per-user store shared by every registry object of the process; opened from
    // defaultUserFile() on first use unless one was set.
    static std::shared_ptr<SettingsStore> currentUser();
    static void setCurrentUser(std::shared_ptr<SettingsStore> store);
    // The shared machine-level store, always read-only.
    static std::shared_ptr<SettingsStore> localMachine();
    static void setLocalMachine(std::shared_ptr<SettingsStore> store);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Key paths use "\" or "/" between names; leading and doubled separators are ignored.
    // Key and value names compare without regard to case and keep the case first written.
    bool keyExists(const QString& path) const;
    void createKey(const QString& path);
    bool deleteKey(const QString& path);   // with every sub-key; false when missing
    // Names in a stable order: runs of digits compare as numbers, the rest ignoring case,
    // so "2" comes before "10" and "DB2" before "DB10".
    QStringList keyNames(const QString& path) const;
    QStringList valueNames(const QString& path) const;

    std::optional<SettingsValue> value(const QString& path, const QString& name) const;
    // Creates the key when missing. A key deeper than kMaxKeyDepth is refused (BadPath) here
    // and in createKey(), so that every saved file can be read back.
    void setValue(const QString& path, const QString& name, const SettingsValue& value);
    bool deleteValue(const QString& path, const QString& name);

    // Writes the store when it changed since the last write: a temporary file beside the
    // target, synced, then renamed over it. When another process saved the file since this
    // store read it, this store's changes are laid over the file's new content (the last
    // change of a value or key wins), so two running instances do not undo each other.
    // Saves exclude each other through a lock on "<file>.lock" that the system drops when
    // its holder dies, so a crash never blocks later saves; a save waits up to 5 s for
    // another one. On failure the previous file stays whole, the changes stay in memory for
    // the next attempt, and SettingsError is thrown.
    void flush();
    bool isDirty() const { return m_dirty; }
    bool isReadOnly() const { return m_access == Access::ReadOnly; }
    QString filePath() const { return m_filePath; }
    // Where a damaged file was moved at load; empty when the file was sound.
    QString damagedFile() const { return m_damagedFile; }

    // Orders names as the store enumerates them.
    static bool nameLess(const QString& a, const QString& b);

private:
    struct Key;
    struct Change {
        enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
        QString path;
        QString name;
        SettingsValue value;
    };
    struct DiskStamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        bool operator==(const DiskStamp&) const = default;
    };

    SettingsStore(QString filePath, Access access);
    static DiskStamp stampOf(const QString& filePath);
    static std::unique_ptr<Key> parse(const QString& filePath);
    static const Key* findKey(const Key& root, const QString& path);
    static bool apply(Key& root, const Change& c);
    void load();
    void removeLeftovers() const;
    void moveDamagedAside();
    void checkWritable() const;
    const Key* findKey(const QString& path) const;
    bool change(Change c);

    std::unique_ptr<Key> m_root;
    QString m_filePath;   // empty for an in-memory store
    QString m_damagedFile;
    std::vector<Change> m_journal;   // changes since the last save, to replay over a newer file
    DiskStamp m_diskStamp;           // the file as this store last read or wrote it
    Access m_access;
    bool m_dirty = false;
};
