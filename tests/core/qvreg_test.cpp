/*
 * Checks TqvRegistry, a registry-style interface of keys and typed values on top of a
 * SettingsStore. A key has to be opened before values are read or written, and closing it after a
 * write saves the store to its file. The first tests use a store in memory; the later ones use
 * files in a temporary home to see what reaches the disk, how a read-only machine store answers
 * and what remains after a failed save.
 */
#include "core/qvreg.h"

#include "support/qvtest.h"

#include <QFile>

namespace qvreg_test {

using namespace Qt::StringLiterals;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Must stay declared before reg, which is built from it; members are initialised in the order
    // of declaration.
    std::shared_ptr<SettingsStore> store = SettingsStore::inMemory();
    TqvRegistry reg{store};

    void SetUp() override { ASSERT_TRUE(reg.OpenKey(u"\\Software\\Tolvaris\\QVL3"_s, true)); }
};

} // namespace

TEST_F(RegistryTest, TypedReadersFallBackOnMissingOrWrongType)
{
    reg.WriteString(u"StrOne"_s, u"1"_s);
    reg.WriteString(u"StrEmpty"_s, QString());
    reg.WriteInteger(u"Two"_s, 2);
    reg.WriteInteger(u"Zero"_s, 0);
    reg.WriteInteger(u"Negative"_s, -5);
    reg.WriteBinaryData(u"Bin"_s, QByteArray(4, '\1'));

    // Both defaults are tried, because one alone could match a converted value by chance.
    EXPECT_TRUE(reg.GetBool(u"StrOne"_s, true)) << "a string \"1\" is not a Boolean";
    EXPECT_FALSE(reg.GetBool(u"StrOne"_s, false));
    EXPECT_EQ(reg.GetInteger(u"StrOne"_s, 7), 7);
    EXPECT_TRUE(reg.GetBool(u"Two"_s, false));
    EXPECT_FALSE(reg.GetBool(u"Zero"_s, true));
    // Integers are kept as quint32, so -5 is held as 4294967291 and has to come back signed.
    EXPECT_EQ(reg.GetInteger(u"Negative"_s, 0), -5);
    EXPECT_EQ(reg.GetInteger(u"Missing"_s, 9), 9);
    EXPECT_EQ(reg.GetInteger(u"Bin"_s, 9), 9);
    // An empty string counts as no value for GetString, so a date format saved empty gives the
    // default format.
    EXPECT_EQ(reg.GetString(u"StrEmpty"_s, u"yyyy/MM/dd"_s), u"yyyy/MM/dd"_s);
    EXPECT_EQ(reg.GetString(u"Two"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(reg.GetString(u"StrOne"_s, u"d"_s), u"1"_s);
    // A date unlike the stored data, so that getting it back proves the fallback.
    const QDateTime def(QDate(2001, 2, 3), QTime(4, 5, 6));
    EXPECT_EQ(reg.GetDateTime(u"Bin"_s, def), def) << "4 bytes are not a date-time";
    EXPECT_EQ(reg.GetDateTime(u"Two"_s, def), def);
    EXPECT_DOUBLE_EQ(reg.GetFloat(u"StrOne"_s, 1.5), 1.5);

    // The Read methods take no default. A missing string reads as empty, but a missing integer
    // throws, as does a value of the wrong type.
    EXPECT_EQ(reg.ReadString(u"Missing"_s), QString());
    EXPECT_THROW(reg.ReadInteger(u"StrOne"_s), SettingsError);
    EXPECT_THROW(reg.ReadInteger(u"Missing"_s), SettingsError);
    EXPECT_THROW(reg.ReadString(u"Two"_s), SettingsError);
}

TEST_F(RegistryTest, DateTimesAreDayCountsAndRoundTrip)
{
    struct Case { const char* why; QDateTime dt; std::optional<double> days; };
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, added away
    // from zero for negative counts. So 06:00 on the day before day zero is -1 and a quarter,
    // written -1.25, and not -0.75.
    const Case cases[] = {
        {"day zero", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {"a quarter into day zero", QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {"before day zero", QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {"2000-01-01 noon", QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5},
        {"milliseconds", QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        reg.WriteDateTime(u"When"_s, c.dt);
        const QByteArray raw = reg.ReadBinaryData(u"When"_s);
        // The value is stored as the eight bytes of one double.
        ASSERT_EQ(raw.size(), 8);
        // The milliseconds case has no expected day count; there the exact round trip is what
        // matters.
        if (c.days) {
            EXPECT_DOUBLE_EQ(TqvRegistry::dateTimeToDays(c.dt), *c.days);
        }
        // A fraction of a day seldom fits a double exactly, so reading has to round to the nearest
        // millisecond; cutting off could return 23:59:59.998.
        EXPECT_EQ(reg.GetDateTime(u"When"_s, QDateTime()), c.dt);
    }
    reg.WriteDate(u"Day"_s, QDate(2024, 2, 29));
    EXPECT_EQ(reg.GetDate(u"Day"_s, QDate()), QDate(2024, 2, 29));
    reg.WriteTime(u"Time"_s, QTime(13, 14, 15));
    EXPECT_EQ(reg.GetTime(u"Time"_s, QTime()), QTime(13, 14, 15));
    reg.WriteFloat(u"F"_s, 3.25);
    EXPECT_DOUBLE_EQ(reg.GetFloat(u"F"_s, 0), 3.25);
    reg.WriteCurrency(u"C"_s, 12.3456);
    EXPECT_DOUBLE_EQ(reg.GetCurrency(u"C"_s, 0), 12.3456);
}

TEST_F(RegistryTest, KeysOpenRelativeOrAbsoluteAndEnumerate)
{
    // Without a leading backslash the path continues from the current key.
    ASSERT_TRUE(reg.OpenKey(u"WORKSPACE\\10"_s, true));
    EXPECT_EQ(reg.CurrentPath(), u"Software/Tolvaris/QVL3/WORKSPACE/10"_s);
    // The leading backslash starts from the root again, so this does not land below WORKSPACE\10.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Tolvaris\\QVL3\\WORKSPACE\\9"_s, true));
    reg.CloseKey();
    EXPECT_FALSE(reg.HasCurrentKey());
    // With false as the second argument a missing key is reported, not created.
    EXPECT_FALSE(reg.OpenKey(u"\\Software\\Tolvaris\\QVL3\\WORKSPACE\\8"_s, false));
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Tolvaris\\QVL3\\WORKSPACE"_s, false));
    // Number names sort by value. Plain text order would put 10 first, and so would the order of
    // creation.
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{u"9"_s, u"10"_s}));
    reg.WriteInteger(u"B"_s, 1);
    reg.WriteInteger(u"a"_s, 1);
    // Value names are found regardless of case.
    EXPECT_TRUE(reg.ValueExists(u"A"_s));
    QStringList names;
    reg.GetValueNames(names);
    // Sorting ignores case too; by character code B would come before a.
    EXPECT_EQ(names, (QStringList{u"a"_s, u"B"_s}));
    // Deletion takes both kinds of path: an absolute one here, one relative to the open key below.
    EXPECT_TRUE(reg.DeleteKey(u"\\Software\\Tolvaris\\QVL3\\WORKSPACE\\10"_s));
    EXPECT_TRUE(reg.DeleteKey(u"9"_s));
    EXPECT_TRUE(reg.GetKeyNames().isEmpty());
}

TEST(RegistryFile, CloseKeySavesOnlyAfterWritesAndScopesDeferIt)
{
    TempHome home;
    const QString file = home.configDir() + u"/s.json"_s;
    auto store = SettingsStore::openFile(file);
    TqvRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(u"\\R"_s, true));
    reg.WriteInteger(u"A"_s, 1);
    reg.CloseKey();
    // Opens the file anew, so this sees what is on disk and not what the first store holds in
    // memory.
    EXPECT_EQ(SettingsStore::openFile(file)->value(u"R"_s, u"A"_s), SettingsValue(quint32(1)));
    {
        TqvRegistry::UpdateScope batch(reg);
        ASSERT_TRUE(reg.OpenKey(u"\\R"_s, true));
        reg.WriteInteger(u"A"_s, 2);
        reg.CloseKey();
        // Inside the scope CloseKey leaves the file alone, so it still has the 1 from before.
        EXPECT_EQ(SettingsStore::openFile(file)->value(u"R"_s, u"A"_s), SettingsValue(quint32(1)));
        reg.Flush();
    }
    EXPECT_EQ(SettingsStore::openFile(file)->value(u"R"_s, u"A"_s), SettingsValue(quint32(2)));
}

TEST(RegistryMachine, ReadsButNeverWrites)
{
    TempHome home;
    const QString file = home.path() + u"/machine.json"_s;
    {
        auto w = SettingsStore::openFile(file);
        w->setValue(u"SOFTWARE\\Tools"_s, u"Path"_s, u"/opt/tools/"_s);
        w->flush();
    }
    // Registries opened on LocalMachine find this store through a shared setting, which is why the
    // test clears it at the end.
    SettingsStore::setLocalMachine(SettingsStore::openFile(file, SettingsStore::Access::ReadOnly));
    {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        // Asked to create a key in a read-only store, OpenKey returns false; a write to an open
        // key throws instead.
        EXPECT_FALSE(machine.OpenKey(u"\\SOFTWARE\\Other"_s, true));
        ASSERT_TRUE(machine.OpenKey(u"\\SOFTWARE\\Tools"_s, false));
        EXPECT_EQ(machine.GetString(u"Path"_s, QString()), u"/opt/tools/"_s);
        EXPECT_THROW(machine.WriteString(u"Path"_s, u"x"_s), SettingsError);
        machine.CloseKey();
    }
    SettingsStore::setLocalMachine(nullptr);
}

TEST(RegistryFile, ReadsNeverFailAfterAFailedSave)
{
    TempHome home;
    QFile blocker(home.path() + u"/blocker"_s);   // a file where the settings folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file, so its folder cannot be made and saving must fail.
    auto store = SettingsStore::openFile(blocker.fileName() + u"/s.json"_s);
    TqvRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(u"\\R"_s, true));
    reg.WriteInteger(u"A"_s, 1);
    EXPECT_THROW(reg.CloseKey(), SettingsError);
    // The value is still in memory after the failed save. Closing a key that was merely read must
    // not raise that error again, or every later reader would meet it.
    EXPECT_NO_THROW({
        ASSERT_TRUE(reg.OpenKey(u"\\R"_s, false));
        EXPECT_EQ(reg.GetInteger(u"A"_s, 0), 1);
        reg.CloseKey();
    });
    // The unsaved change is still marked, so it is not mistaken for saved; TryFlush reports the
    // failure by its result and does not throw.
    EXPECT_TRUE(store->isDirty());
    EXPECT_FALSE(reg.TryFlush());
}

} // namespace qvreg_test
