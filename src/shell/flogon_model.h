#pragma once
// The stored connection profiles of the logon dialog and its last-used values, under the
// settings key DATABASE. Passwords never reach the settings: a profile keeps its password
// in the secret service under ProfileSecretKey, and the settings only say that it is there.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One profile (a sub-key "DBnnn" of DATABASE) as the logon list holds it.
struct TLogonProfile {
    QString Key;                      // "DB001"
    QString UserID;
    QString Server;
    QString DataBase;
    QString Comment;
    QString Windows = QStringLiteral("0");   // as stored: any text but "0" is integrated login
    QString Driver;                   // "" for FreeTDS
    bool PasswordKept = false;        // the secret service holds one
    std::optional<QString> Password;  // once read from the secret service or saved

    [[nodiscard]] bool IsWindows() const { return Windows != u"0"; }
    // The list's "データベース" column: the server, followed by "." and the database.
    [[nodiscard]] QString DisplayText() const;
};

// What a logon uses and what the dialog remembers between logons.
struct TLogonValues {
    QString UserID;
    QString Password;
    QString Server;
    QString DataBase;
    QString Comment;
    QString Driver;   // "" for FreeTDS
    bool Windows = false;
};

// The key of the profiles and the last-used values, for TqvRegistry::OpenKey.
[[nodiscard]] QString LogonProfilesKey();
// Where the secret service keeps the password of a profile key ("DATABASE/DB001").
[[nodiscard]] QString ProfileSecretKey(const QString& key);
// The stored text of the Windows flag.
[[nodiscard]] QString WindowsFlagText(bool on);

// The values of the last logon (no password); nullopt when DATABASE does not exist.
[[nodiscard]] std::optional<TLogonValues> ReadLastLogon();

// The profiles in the stored order "Sort": names without a key are skipped, keys that
// "Sort" does not name follow in the store's order. Passwords stay unread.
[[nodiscard]] QList<TLogonProfile> LoadLogonProfiles();

// The first profile whose login, database and server equal these, ignoring case; -1.
[[nodiscard]] int FindLogonProfile(const QList<TLogonProfile>& list, const QString& UserID,
                                   const QString& DataBase, const QString& Server);

enum class PasswordRead { Read, None, Unavailable };
// Reads the password of the profile from the secret service unless it was read before;
// the profile remembers it. Unavailable when the service did not answer: the password is
// then asked at logon.
PasswordRead ReadProfilePassword(TLogonProfile& profile);

// Stores the list order as "Sort"; after a logon also the last-used values. With store,
// the profile matching values (login, database, server, Windows flag) takes the password,
// server, Windows flag, comment and driver; after a logon with no match a new profile
// "DB" + the first free three-digit number is created (listed at the next load). Returns
// false when a password should have been kept and the secret service could not take it.
bool SaveLogonProfiles(QList<TLogonProfile>& list, const TLogonValues& values, bool store, bool afterLogon);

// Deletes the profile's key and its password.
void DeleteLogonProfile(const TLogonProfile& profile);

// The raw "Sort" names (all profile keys when it is missing), the profile keys in the
// store's order, the display order made of both, and writing "Sort".
[[nodiscard]] QStringList ReadProfileSort();
[[nodiscard]] QStringList ProfileKeyNames();
[[nodiscard]] QStringList ProfileOrder(const QStringList& sort, const QStringList& keys);
void WriteProfileSort(const QStringList& names);

// Opens a key of the shared registry for its lifetime; reading never creates one.
class ProfileKeyScope {
public:
    ProfileKeyScope(const QString& path, bool write);
    ~ProfileKeyScope();
    ProfileKeyScope(const ProfileKeyScope&) = delete;
    ProfileKeyScope& operator=(const ProfileKeyScope&) = delete;
    explicit operator bool() const { return m_open; }

private:
    bool m_open = false;
};

// "DB" + the first three-digit number from 000 that is none of the used names (ignoring case).
[[nodiscard]] QString FirstFreeProfileKey(const QStringList& used);
