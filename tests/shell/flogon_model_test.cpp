// The stored connection profiles, their passwords in the secret service and the import of
// older generations' profiles.
#include "core/qvsub.h"
#include "platform/secrets/secretstore.h"
#include "shell/fconnection_model.h"
#include "shell/flogon_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace flogon_model_test {

using namespace Qt::StringLiterals;

namespace {

// Counts what reaches the secret service, so a test sees when the list wakes it.
class CountingSecretStore final : public SecretStore {
public:
    // Passing false makes the inner store act as a system without a secret service.
    explicit CountingSecretStore(bool available = true) : m_inner(available) {}
    Result read(const QString& key) override
    {
        // Counted before the inner store answers, so an attempt that finds nothing counts as well.
        ++reads;
        return m_inner.read(key);
    }
    Status write(const QString& key, const QString& secret) override { return m_inner.write(key, secret); }
    Status remove(const QString& key) override { return m_inner.remove(key); }
    QString problem() const override { return m_inner.problem(); }
    // Not part of the SecretStore interface. Tests look at the stored secrets through it without
    // raising the read count.
    QHash<QString, QString> contents() const { return m_inner.contents(); }

    int reads = 0;

private:
    MemorySecretStore m_inner;
};

// Runs each test on a temporary home with its own secret store, so neither the user's settings nor
// the real secret service is touched.
class ProfileStore : public TempHomeTest {
protected:
    void SetUp() override
    {
        // The instance is shared by the whole process. It is remembered here and put back in
        // TearDown, or later tests would go on using this one.
        m_saved = SecretStore::instance();
        secrets = std::make_shared<CountingSecretStore>();
        SecretStore::setInstance(secrets);
    }
    void TearDown() override { SecretStore::setInstance(m_saved); }

    // Writes just the given values and creates the key if needed; other values already under the
    // key stay as they are.
    static void writeKey(const QString& path, const QMap<QString, QString>& values)
    {
        Registry->OpenKey(path, true);
        for (auto it = values.begin(); it != values.end(); ++it)
            Registry->WriteString(it.key(), it.value());
        Registry->CloseKey();
    }
    static void writeProfile(const QString& key, const QMap<QString, QString>& values)
    {
        writeKey(RegistryPath(u"DATABASE\\"_s + key), values);
    }
    static QStringList keysOf(const QList<TLogonProfile>& list)
    {
        QStringList out;
        for (const TLogonProfile& p : list)
            out << p.Key;
        return out;
    }
    // The raw bytes on disk, so a search also finds what the profile functions would not report.
    QByteArray settingsFile() const
    {
        QFile f(home.configDir() + u"/Tolvaris/QVL3/settings.json"_s);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Comment, Driver and the Windows flag keep their defaults; a test that needs them sets them
    // afterwards.
    static TLogonValues logon(const QString& user, const QString& password, const QString& server,
                              const QString& database)
    {
        TLogonValues v;
        v.UserID = user;
        v.Password = password;
        v.Server = server;
        v.DataBase = database;
        return v;
    }

    QvSubScope unit;
    // Held by its concrete type, since the read count and the contents are not reachable through
    // SecretStore.
    std::shared_ptr<CountingSecretStore> secrets;

private:
    std::shared_ptr<SecretStore> m_saved;
};

} // namespace

TEST_F(ProfileStore, SortOrdersTheListSkippingStaleNamesAndAppendingUnlisted)
{
    // The user name repeats the key, as in uDB002, so a profile can be told apart by its values as
    // well as by its key.
    for (const QString& key : {u"DB000"_s, u"DB001"_s, u"DB002"_s})
        writeProfile(key, {{u"UserID"_s, u"u"_s + key}, {u"Server"_s, u"srv"_s}});
    EXPECT_EQ(keysOf(LoadLogonProfiles()), (QStringList{u"DB000"_s, u"DB001"_s, u"DB002"_s}))
        << "without a stored order the store's order holds";

    // DB009 has no profile and is skipped, db000 matches DB000 whatever its case, and DB001 is not
    // listed and so goes to the end. The result is DB002, DB000, DB001.
    writeKey(LogonProfilesKey(), {{u"Sort"_s, u"DB002\r\nDB009\r\ndb000\r\n"_s}});
    const QList<TLogonProfile> list = LoadLogonProfiles();
    EXPECT_EQ(keysOf(list), (QStringList{u"DB002"_s, u"DB000"_s, u"DB001"_s}));
    EXPECT_EQ(list[0].UserID, u"uDB002"_s);
    EXPECT_EQ(secrets->reads, 0) << "loading the list asks the secret service nothing";
}

TEST_F(ProfileStore, MissingKeyGivesNoValuesAndAnEmptyList)
{
    // No logon has been stored yet, so the optional comes back empty rather than holding blank
    // values.
    EXPECT_FALSE(ReadLastLogon());
    EXPECT_TRUE(LoadLogonProfiles().isEmpty());
}

TEST_F(ProfileStore, NewProfileTakesTheFirstFreeNumber)
{
    // Leaves DB001 free between two taken numbers.
    writeProfile(u"DB000"_s, {{u"UserID"_s, u"a"_s}, {u"Server"_s, u"s1"_s}});
    writeProfile(u"DB002"_s, {{u"UserID"_s, u"b"_s}, {u"Server"_s, u"s2"_s}});
    QList<TLogonProfile> list = LoadLogonProfiles();
    ASSERT_TRUE(SaveLogonProfiles(list, logon(u"c"_s, QString(), u"s3"_s, u"db"_s), true, true));
    const QList<TLogonProfile> again = LoadLogonProfiles();
    // Number and place are separate: the new profile fills the gap as DB001 but is listed after
    // DB002.
    EXPECT_EQ(keysOf(again), (QStringList{u"DB000"_s, u"DB002"_s, u"DB001"_s})) << "the new one comes last";
    EXPECT_EQ(again[2].UserID, u"c"_s);
    EXPECT_EQ(again[2].DisplayText(), u"s3.db"_s);
    // Case does not matter for taken keys: db001 blocks DB001, so the next free one is DB002.
    EXPECT_EQ(FirstFreeProfileKey({u"DB000"_s, u"db001"_s}), u"DB002"_s);
}

TEST_F(ProfileStore, LoggingOnTwiceUpdatesOneProfile)
{
    QList<TLogonProfile> list = LoadLogonProfiles();
    TLogonValues v = logon(u"sa"_s, u"first"_s, u"Srv"_s, u"Sales"_s);
    v.Comment = u"one"_s;
    ASSERT_TRUE(SaveLogonProfiles(list, v, true, true));

    // Loaded again so that the second save knows the profile written by the first. User, server
    // and database differ from it only in case, which must count as the same profile.
    list = LoadLogonProfiles();
    v = logon(u"SA"_s, u"second"_s, u"srv"_s, u"sales"_s);
    v.Comment = u"two"_s;
    v.Driver = u"ODBC Driver 18 for SQL Server"_s;
    ASSERT_TRUE(SaveLogonProfiles(list, v, true, true));

    list = LoadLogonProfiles();
    ASSERT_EQ(keysOf(list), QStringList{u"DB000"_s});
    EXPECT_EQ(list[0].Comment, u"two"_s);
    EXPECT_EQ(list[0].Driver, u"ODBC Driver 18 for SQL Server"_s) << "the driver choice round-trips";
    // Loading leaves the password unread. This call fetches it into the profile, so Password may
    // be dereferenced only after the answer Read.
    EXPECT_EQ(ReadProfilePassword(list[0]), PasswordRead::Read);
    EXPECT_EQ(*list[0].Password, u"second"_s);
    const std::optional<TLogonValues> last = ReadLastLogon();
    ASSERT_TRUE(last);
    // The last values keep the spelling of the latest logon.
    EXPECT_EQ(last->UserID, u"SA"_s);
    EXPECT_EQ(last->Driver, u"ODBC Driver 18 for SQL Server"_s);
    EXPECT_FALSE(last->Windows);
}

TEST_F(ProfileStore, WithoutTheStoreBoxOnlyOrderAndLastValuesAreWritten)
{
    QList<TLogonProfile> list;
    // The first flag is the store box. With it off, neither a profile nor the password may be
    // written, while the last logon values still are.
    ASSERT_TRUE(SaveLogonProfiles(list, logon(u"sa"_s, u"pw"_s, u"srv"_s, QString()), false, true));
    EXPECT_TRUE(LoadLogonProfiles().isEmpty());
    EXPECT_TRUE(secrets->contents().isEmpty());
    EXPECT_EQ(ReadLastLogon()->Server, u"srv"_s);
}

TEST_F(ProfileStore, WindowsProfileIsIntegratedLogin)
{
    // The flag is stored as the text -1, and such a profile has an empty user name.
    writeProfile(u"DB000"_s, {{u"UserID"_s, QString()}, {u"Server"_s, u"srv"_s}, {u"Windows"_s, u"-1"_s}});
    writeProfile(u"DB001"_s, {{u"UserID"_s, u"sa"_s}, {u"Server"_s, u"srv"_s}});
    const QList<TLogonProfile> list = LoadLogonProfiles();
    EXPECT_TRUE(list[0].IsWindows());
    EXPECT_FALSE(list[1].IsWindows()) << "a missing flag reads as \"0\"";
}

TEST_F(ProfileStore, PasswordLivesOnlyInTheSecretService)
{
    // The outer spaces and the non-ASCII letter would show up any trimming or lossy conversion on
    // the way.
    const QString password = u" Pa55 wört "_s;
    // The profile starts with a Password value in the settings, which the save has to remove as
    // well.
    writeProfile(u"DB000"_s, {{u"UserID"_s, u"sa"_s}, {u"Server"_s, u"srv"_s}, {u"Password"_s, u"OLD-SCRAMBLED"_s}});
    QList<TLogonProfile> list = LoadLogonProfiles();
    ASSERT_TRUE(SaveLogonProfiles(list, logon(u"sa"_s, password, u"srv"_s, QString()), true, true));

    const QByteArray file = settingsFile();
    // Looks for the password plain, trimmed, as base64 and as hex. The fragment Pa55 also catches
    // a form in which only the non-ASCII letter was escaped. The last two entries are the earlier
    // value and the name it was stored under.
    for (const QByteArray& form :
         {password.toUtf8(), password.trimmed().toUtf8(), u"Pa55"_s.toUtf8(), password.toUtf8().toBase64(),
          password.toUtf8().toHex(), QByteArray("OLD-SCRAMBLED"), QByteArray("\"Password\"")})
        EXPECT_FALSE(file.contains(form)) << form.toStdString();
    EXPECT_EQ(secrets->contents().value(ProfileSecretKey(u"DB000"_s)), password) << "kept as typed";

    // A fresh list holds no password yet, so the first read must go to the service. The second is
    // answered from the profile, which keeps the count at 1.
    list = LoadLogonProfiles();
    EXPECT_EQ(ReadProfilePassword(list[0]), PasswordRead::Read);
    EXPECT_EQ(*list[0].Password, password);
    EXPECT_EQ(ReadProfilePassword(list[0]), PasswordRead::Read);
    EXPECT_EQ(secrets->reads, 1) << "a profile's password is read once";

    // Deleting takes away both halves, the settings entry and the secret, so no password stays
    // behind without its profile.
    DeleteLogonProfile(list[0]);
    EXPECT_FALSE(secrets->contents().contains(ProfileSecretKey(u"DB000"_s)));
    EXPECT_TRUE(LoadLogonProfiles().isEmpty());
}

TEST_F(ProfileStore, ClearedPasswordIsRemovedFromTheSecretService)
{
    QList<TLogonProfile> list;
    ASSERT_TRUE(SaveLogonProfiles(list, logon(u"sa"_s, u"pw"_s, u"srv"_s, QString()), true, true));
    list = LoadLogonProfiles();
    // Same user and server, now with an empty password. That must delete the stored secret instead
    // of leaving the old one in place.
    ASSERT_TRUE(SaveLogonProfiles(list, logon(u"sa"_s, QString(), u"srv"_s, QString()), true, true));
    EXPECT_TRUE(secrets->contents().isEmpty());
    list = LoadLogonProfiles();
    // The answer is None, not Read with an empty text.
    EXPECT_EQ(ReadProfilePassword(list[0]), PasswordRead::None);
}

TEST_F(ProfileStore, WithoutASecretServiceNoPasswordIsKept)
{
    // Replaces the fixture's store for this test only; TearDown still restores the one saved in
    // SetUp.
    auto none = std::make_shared<CountingSecretStore>(false);
    SecretStore::setInstance(none);
    QList<TLogonProfile> list;
    // False reports that the password could not be kept. The profile itself is stored all the
    // same, as the list below shows.
    EXPECT_FALSE(SaveLogonProfiles(list, logon(u"sa"_s, u"secret-pw"_s, u"srv"_s, QString()), true, true));
    EXPECT_FALSE(settingsFile().contains("secret-pw"));
    list = LoadLogonProfiles();
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].PasswordKept);
    EXPECT_EQ(ReadProfilePassword(list[0]), PasswordRead::None);
    EXPECT_EQ(none->reads, 0) << "a profile without a kept password never asks the service";
}

// ---- older generations ------------------------------------------------------------------

namespace {

// Gives the path of a profile in a named generation's group, where RegistryPath serves the current
// one.
QString oldGroup(const QString& group, const QString& key)
{
    return u"\\Software\\Tolvaris\\"_s + group + u"\\DATABASE\\"_s + key;
}

} // namespace

TEST_F(ProfileStore, ScanListsEachPresentGroupOnceInOrder)
{
    EXPECT_TRUE(ScanOldProfiles().isEmpty()) << "no older group, nothing listed";
    // Written in the reverse of the expected order, so the result has to follow the generations
    // and not the order of writing.
    writeKey(oldGroup(u"QVL2R"_s, u"DB000"_s), {{u"UserID"_s, u"u2"_s}, {u"Server"_s, u"s2"_s}, {u"Comment"_s, u"c2"_s}});
    writeKey(oldGroup(u"QVL"_s, u"DB000"_s),
             {{u"UserID"_s, u"u1"_s}, {u"Server"_s, u"s1"_s}, {u"Database"_s, u"d1"_s}, {u"Comment"_s, u"kept?"_s},
              {u"Windows"_s, u"-1"_s}});
    // QVL3 is the current group, so its profile must not be offered for import.
    writeKey(oldGroup(u"QVL3"_s, u"DB000"_s), {{u"UserID"_s, u"current"_s}});

    const QList<TOldProfile> found = ScanOldProfiles();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].Generation, u"QVL"_s);
    EXPECT_EQ(found[0].DisplayText(), u"s1.d1"_s);
    EXPECT_EQ(found[0].Comment, QString()) << "the first generation kept no comments";
    EXPECT_EQ(found[0].Windows, u"-1"_s);
    EXPECT_EQ(found[1].Generation, u"QVL2R"_s);
    EXPECT_EQ(found[1].Comment, u"c2"_s);
}

TEST_F(ProfileStore, ImportFillsGapsWithoutOverwritingAndSkipsListedProfiles)
{
    writeProfile(u"DB000"_s, {{u"UserID"_s, u"sa"_s}, {u"Server"_s, u"srv"_s}, {u"Database"_s, u"db"_s}});
    writeProfile(u"DB002"_s, {{u"UserID"_s, u"x"_s}, {u"Server"_s, u"s"_s}});
    writeProfile(u"DB003"_s, {{u"UserID"_s, u"y"_s}, {u"Server"_s, u"s"_s}});
    // Two mismatches on purpose: DB003 exists but is not in the order, and DB005 is in the order
    // but has no profile.
    writeKey(LogonProfilesKey(), {{u"Sort"_s, u"DB000\r\nDB002\r\nDB005\r\n"_s}});
    const QList<TLogonProfile> list = LoadLogonProfiles();

    auto old = [](const QString& user, const QString& server, const QString& db) {
        TOldProfile p;
        p.Generation = u"QVL2"_s;
        p.UserID = user;
        p.Server = server;
        p.DataBase = db;
        p.Comment = u"from QVL2"_s;
        return p;
    };
    // The first entry matches DB000 in user, server and database and is skipped. The other three
    // take free numbers: DB002 and DB003 exist and DB005 is named in the order, which leaves
    // DB001, DB004 and DB006.
    const QStringList written =
        ImportOldProfiles({old(u"sa"_s, u"srv"_s, u"db"_s), old(u"n1"_s, u"a"_s, QString()), old(u"n2"_s, u"b"_s, u"d"_s),
                           old(u"n3"_s, u"c"_s, QString())},
                          list);
    EXPECT_EQ(written, (QStringList{u"DB001"_s, u"DB004"_s, u"DB006"_s}))
        << "numbers used in the order or as keys are passed over";
    const QList<TLogonProfile> after = LoadLogonProfiles();
    // Listed profiles come first, then the unlisted DB003, then the imported ones. DB005 has no
    // profile and does not appear.
    EXPECT_EQ(keysOf(after), (QStringList{u"DB000"_s, u"DB002"_s, u"DB003"_s, u"DB001"_s, u"DB004"_s, u"DB006"_s}));
    EXPECT_EQ(after[1].UserID, u"x"_s) << "no existing profile was overwritten";
    EXPECT_EQ(after[2].UserID, u"y"_s);
    EXPECT_EQ(after[3].UserID, u"n1"_s);
    EXPECT_EQ(after[3].Comment, u"from QVL2"_s);
    EXPECT_FALSE(after[3].PasswordKept) << "an old password is asked at logon";
}

} // namespace flogon_model_test
