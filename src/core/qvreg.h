#pragma once
// The program's registry object: one current key at a time over the typed settings store,
// with typed readers that never fail (each returns the caller's default on any problem).
#include "platform/settings/settingsstore.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

enum class TqvRootKey {
    CurrentUser,    // the per-user settings, read and written
    LocalMachine,   // machine-level settings of installed tools; always read-only
};

class TqvRegistry {
public:
    explicit TqvRegistry(TqvRootKey root = TqvRootKey::CurrentUser);
    explicit TqvRegistry(std::shared_ptr<SettingsStore> store);
    ~TqvRegistry();
    TqvRegistry(const TqvRegistry&) = delete;
    TqvRegistry& operator=(const TqvRegistry&) = delete;

    // Path starting with "\" (or "/"): from the root; otherwise below the current key.
    // With CanCreate the key and its missing parents are created. False when the key is
    // missing and may not be created (or the store is read-only).
    bool OpenKey(const QString& path, bool CanCreate);
    bool OpenKeyReadOnly(const QString& path);
    // Ends the current key; saves the store when this object changed it, unless an
    // UpdateScope is active. Throws SettingsError when that save fails (the changes stay
    // in memory for the next save).
    void CloseKey();
    bool HasCurrentKey() const { return m_open; }
    QString CurrentPath() const { return m_current; }

    bool DeleteKey(const QString& name);
    bool KeyExists(const QString& name) const;
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    void GetKeyNames(QStringList& list) const;
    void GetValueNames(QStringList& list) const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);   // DWORD 1 or 0
    void WriteString(const QString& name, const QString& value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    // Date-times, dates and times as 8-byte day counts from 1899-12-30 (time of day as the
    // fraction); floats as 8-byte doubles; currency as 8-byte integers of 1/10000.
    void WriteDateTime(const QString& name, const QDateTime& value);
    void WriteDate(const QString& name, const QDate& value);
    void WriteTime(const QString& name, const QTime& value);
    void WriteFloat(const QString& name, double value);
    void WriteCurrency(const QString& name, double value);

    // Plain readers: throw SettingsError when the value is missing or of another type,
    // except that a missing string reads as empty.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;

    // Typed readers that never fail.
    bool GetBool(const QString& name, bool Default) const;         // DWORD only; non-zero is true
    int GetInteger(const QString& name, int Default) const;        // DWORD only
    QString GetString(const QString& name, const QString& Default) const;   // empty reads as Default
    QDateTime GetDateTime(const QString& name, const QDateTime& Default) const;
    QDate GetDate(const QString& name, const QDate& Default) const;
    QTime GetTime(const QString& name, const QTime& Default) const;
    double GetFloat(const QString& name, double Default) const;
    double GetCurrency(const QString& name, double Default) const;

    // Writes the store now when it changed (SettingsError on failure).
    void Flush();
    SettingsStore& store() const { return *m_store; }

    // While one lives, CloseKey does not save; the routine that opened it calls Flush()
    // once at its end, so a long save writes the file once.
    class UpdateScope {
    public:
        explicit UpdateScope(TqvRegistry& reg);
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        TqvRegistry& m_reg;
    };

    // A TDateTime day count and back.
    static double dateTimeToDays(const QDateTime& dt);
    static QDateTime daysToDateTime(double days);

private:
    QString resolve(const QString& name) const;
    QString valuePath() const;
    std::optional<SettingsValue> raw(const QString& name) const;
    void setRaw(const QString& name, const SettingsValue& value);
    std::optional<double> rawDouble(const QString& name) const;

    std::shared_ptr<SettingsStore> m_store;
    QString m_current;   // path of the current key below the root, "/" separated
    bool m_open = false;
    bool m_wrote = false;   // a change since the last save through this object
    int m_deferDepth = 0;
};
