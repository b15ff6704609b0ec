/*
 * Stores the logon profiles and the last-used values through the shared Registry and passes
 * passwords to the secret service. Reads and writes act on whichever key is open, so readProfile,
 * writeProfileValues and keepPassword need a ProfileKeyScope around them. Scopes follow one
 * another and are not nested, because CloseKey names no key. Loading runs the stored order and the
 * existing keys through ProfileOrder; a password is fetched later, by ReadProfilePassword.
 * SaveLogonProfiles writes the order first, then updates or creates at most one profile.
 */
#include "shell/flogon_model.h"

#include "core/qvsub.h"
#include "platform/secrets/secretstore.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSort = u"Sort"_s;
const QString kPassInKeyring = u"PassInKeyring"_s;

QString profilePath(const QString& key)
{
    return RegistryPath(u"DATABASE\\"_s + key);
}

// Cuts at LF and takes off one CR, so "DB002\r\nDB001\r\n" gives DB002 and DB001; the empty piece
// after the last break is dropped.
QStringList textLines(const QString& text)
{
    QStringList out;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QString linesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Leaves Password unset, which ReadProfilePassword takes as not asked yet; only the flag tells
// that the secret service holds one.
TLogonProfile readProfile(const QString& key)
{
    TLogonProfile p;
    p.Key = key;
    p.UserID = Registry->GetString(u"UserID"_s, QString());
    p.Server = Registry->GetString(u"Server"_s, QString());
    p.DataBase = Registry->GetString(u"DataBase"_s, QString());
    p.Comment = Registry->GetString(u"Comment"_s, QString());
    p.Windows = Registry->GetString(u"Windows"_s, u"0"_s);
    p.Driver = Registry->GetString(u"Driver"_s, QString());
    p.PasswordKept = Registry->GetBool(kPassInKeyring, false);
    return p;
}

// Brings the secret service in line with the password of the open profile key and writes
// the flag; false when a password could not be kept.
bool keepPassword(TLogonProfile& p, const QString& password)
{
    // No form of a password ever stays in the settings, whatever an older version left there.
    Registry->DeleteValue(u"Password"_s);
    SecretStore& secrets = *SecretStore::instance();
    bool kept = false;
    bool ok = true;
    // An unset Password equals no text, so a kept password that was not read before is written
    // again; only one known to be unchanged skips the service.
    if (password.isEmpty()) {
        if (p.PasswordKept)
            secrets.remove(ProfileSecretKey(p.Key));
    } else if (p.PasswordKept && p.Password == password) {
        kept = true;   // unchanged: the service need not be woken
    } else if (secrets.write(ProfileSecretKey(p.Key), password) == SecretStore::Status::Ok) {
        kept = true;
    } else {
        ok = false;
    }
    // After a failed write the flag is off and Password is set but empty, so ReadProfilePassword
    // then answers None without asking the service.
    p.PasswordKept = kept;
    p.Password = kept ? password : QString();
    Registry->WriteBool(kPassInKeyring, kept);
    return ok;
}

void writeProfileValues(const TLogonProfile& p)
{
    Registry->WriteString(u"UserID"_s, p.UserID);
    Registry->WriteString(u"Database"_s, p.DataBase);
    Registry->WriteString(u"Windows"_s, p.Windows);
    Registry->WriteString(u"Server"_s, p.Server);
    Registry->WriteString(u"Comment"_s, p.Comment);
    Registry->WriteString(u"Driver"_s, p.Driver);
}

} // namespace

QString TLogonProfile::DisplayText() const
{
    return DataBase.isEmpty() ? Server : Server + u'.' + DataBase;
}

QString LogonProfilesKey()
{
    return RegistryPath(u"DATABASE"_s);
}

// keepPassword, ReadProfilePassword and DeleteLogonProfile share this name; a changed form would
// put passwords already kept out of reach.
QString ProfileSecretKey(const QString& key)
{
    return u"DATABASE/"_s + key;
}

QString WindowsFlagText(bool on)
{
    return on ? u"-1"_s : u"0"_s;
}

std::optional<TLogonValues> ReadLastLogon()
{
    const ProfileKeyScope scope(LogonProfilesKey(), false);
    if (!scope)
        return std::nullopt;
    TLogonValues v;
    v.UserID = Registry->GetString(u"UserID"_s, QString());
    v.DataBase = Registry->GetString(u"Database"_s, QString());
    v.Comment = Registry->GetString(u"Comment"_s, QString());
    v.Server = Registry->GetString(u"Server"_s, QString());
    v.Driver = Registry->GetString(u"Driver"_s, QString());
    v.Windows = Registry->GetString(u"Windows"_s, u"0"_s) != u"0"_s;
    return v;
}

ProfileKeyScope::ProfileKeyScope(const QString& path, bool write)
{
    m_open = write ? Registry->OpenKey(path, true) : Registry->OpenKeyReadOnly(path);
}

ProfileKeyScope::~ProfileKeyScope()
{
    // A failed write stays in memory; the next save of the settings reports it.
    try {
        // An exception leaving a destructor would end the program. The call is made even when
        // opening the key failed.
        Registry->CloseKey();
    } catch (...) {
    }
}

QStringList ProfileKeyNames()
{
    const ProfileKeyScope scope(LogonProfilesKey(), false);
    return scope ? Registry->GetKeyNames() : QStringList();
}

QStringList ReadProfileSort()
{
    const ProfileKeyScope scope(LogonProfilesKey(), false);
    if (!scope)
        return {};
    // A missing "Sort" gives all keys, an empty one gives no names; ProfileOrder ends up listing
    // every key in both cases.
    if (!Registry->ValueExists(kSort))
        return Registry->GetKeyNames();
    return textLines(Registry->GetString(kSort, QString()));
}

// Both passes compare without case and take the spelling of the key. With sort DB002, db001,
// DB009, DB002 and keys DB000, DB001, DB002 the first pass gives DB002, DB001, as DB009 has no key
// and the second DB002 is a repeat; the second pass adds DB000.
QStringList ProfileOrder(const QStringList& sort, const QStringList& keys)
{
    QStringList names;
    for (const QString& name : sort) {
        const auto at = std::find_if(keys.begin(), keys.end(), [&name](const QString& k) { return sameText(k, name); });
        if (at != keys.end() && !containsName(names, *at))
            names << *at;
    }
    for (const QString& key : keys)
        if (!containsName(names, key))
            names << key;
    return names;
}

void WriteProfileSort(const QStringList& names)
{
    const ProfileKeyScope scope(LogonProfilesKey(), true);
    Registry->WriteString(kSort, linesText(names));
}

QList<TLogonProfile> LoadLogonProfiles()
{
    QList<TLogonProfile> out;
    for (const QString& key : ProfileOrder(ReadProfileSort(), ProfileKeyNames())) {
        const ProfileKeyScope scope(profilePath(key), false);
        if (scope)
            out << readProfile(key);
    }
    return out;
}

int FindLogonProfile(const QList<TLogonProfile>& list, const QString& UserID, const QString& DataBase,
                     const QString& Server)
{
    // The first match in list order wins. The Windows flag is not compared here, though
    // SaveLogonProfiles does compare it.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TLogonProfile& p = list[i];
        if (sameText(p.UserID, UserID) && sameText(p.DataBase, DataBase) && sameText(p.Server, Server))
            return int(i);
    }
    return -1;
}

PasswordRead ReadProfilePassword(TLogonProfile& profile)
{
    if (profile.Password)
        return profile.Password->isEmpty() ? PasswordRead::None : PasswordRead::Read;
    if (!profile.PasswordKept) {
        profile.Password = QString();
        return PasswordRead::None;
    }
    const SecretStore::Result r = SecretStore::instance()->read(ProfileSecretKey(profile.Key));
    switch (r.status) {
    case SecretStore::Status::Ok:
        profile.Password = r.secret;
        return PasswordRead::Read;
    case SecretStore::Status::NotFound:
        profile.Password = QString();
        return PasswordRead::None;
    case SecretStore::Status::Unavailable:
        // Password stays unset, so the next call asks the service again.
        break;
    }
    return PasswordRead::Unavailable;
}

bool SaveLogonProfiles(QList<TLogonProfile>& list, const TLogonValues& values, bool store, bool afterLogon)
{
    QStringList keys;
    QStringList sort;
    for (const TLogonProfile& p : list)
        sort << p.Key;
    {
        const ProfileKeyScope scope(LogonProfilesKey(), true);
        Registry->WriteString(kSort, linesText(sort));
        if (afterLogon) {
            Registry->WriteString(u"UserID"_s, values.UserID);
            Registry->WriteString(u"Database"_s, values.DataBase);
            Registry->WriteString(u"Windows"_s, WindowsFlagText(values.Windows));
            Registry->WriteString(u"Server"_s, values.Server);
            Registry->WriteString(u"Driver"_s, values.Driver);
        }
        // Taken while DATABASE is still open, for FirstFreeProfileKey below; the block then closes
        // it before a profile key is opened.
        keys = Registry->GetKeyNames();
    }
    // Without store the order, and after a logon the last-used values, are already written;
    // profiles and passwords stay as they are.
    if (!store)
        return true;

    const QString windows = WindowsFlagText(values.Windows);
    // Updates the first match only, since the return in the loop ends the search. UserID and
    // DataBase match without case and are not written, so they keep their stored spelling.
    for (TLogonProfile& p : list) {
        if (!(sameText(p.UserID, values.UserID) && sameText(p.DataBase, values.DataBase)
              && sameText(p.Server, values.Server) && WindowsFlagText(p.IsWindows()) == windows))
            continue;
        const ProfileKeyScope scope(profilePath(p.Key), true);
        p.Server = values.Server;
        p.Windows = windows;
        p.Comment = values.Comment;
        p.Driver = values.Driver;
        Registry->WriteString(u"Server"_s, p.Server);
        Registry->WriteString(u"Windows"_s, p.Windows);
        Registry->WriteString(u"Comment"_s, p.Comment);
        Registry->WriteString(u"Driver"_s, p.Driver);
        return keepPassword(p, values.Password);
    }
    if (!afterLogon)
        return true;

    // The new profile is not added to list, and the "Sort" just written does not name it;
    // ProfileOrder puts it behind the sorted names at the next load.
    TLogonProfile p;
    p.Key = FirstFreeProfileKey(keys);
    p.UserID = values.UserID;
    p.DataBase = values.DataBase;
    p.Windows = windows;
    p.Server = values.Server;
    p.Comment = values.Comment;
    p.Driver = values.Driver;
    const ProfileKeyScope scope(profilePath(p.Key), true);
    writeProfileValues(p);
    return keepPassword(p, values.Password);
}

void DeleteLogonProfile(const TLogonProfile& profile)
{
    {
        const ProfileKeyScope scope(LogonProfilesKey(), true);
        Registry->DeleteKey(profile.Key);
    }
    if (profile.PasswordKept)
        SecretStore::instance()->remove(ProfileSecretKey(profile.Key));
}

QString FirstFreeProfileKey(const QStringList& used)
{
    // Gaps are filled first: with DB000, DB001 and DB003 used the result is DB002. Three digits
    // are the least width, so DB999 is followed by DB1000.
    for (int n = 0;; ++n) {
        const QString key = u"DB%1"_s.arg(n, 3, 10, QChar(u'0'));
        if (!containsName(used, key))
            return key;
    }
}
