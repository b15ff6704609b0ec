/*
 * Checks the system queries: program bitness, system name and version, user groups, elevation and
 * memory size. Where a function has a form that takes its input as arguments, tables feed it fixed
 * files, versions or identities, so the results do not depend on the machine. The forms that read
 * the running system are compared with what Qt reports, with each other, or just with the set of
 * possible answers. Temporary files supply the headers and os-release texts.
 */
#include "core/qvsub.h"
#include "core/qvsub_sysinfo.h"

#include "support/qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

namespace qvsub_sysinfo_test {

using namespace Qt::StringLiterals;

namespace {
// Returns the path even when the file cannot be opened; the caller's expectation then fails, as
// the file is not there to be read.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    // The local QFile closes and flushes when the function returns, so the code under test finds
    // the whole content on disk.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}
}

TEST(GetFileBitness, ReadsTheElfClass)
{
    // Must outlive the loop below, because its destructor deletes the folder with the files the
    // cases point to.
    QTemporaryDir dir;
    struct Case { const char* why; QString path; QString want; };
    // The byte after the four magic bytes holds the class, 1 for 32-bit and 2 for 64-bit. In the
    // text file that byte is a blank, so a right magic number is not enough. The literal is split
    // after \x7f because E is a hex digit and would otherwise join the escape. The first row
    // expects the tests to be built as a 64-bit program.
    const Case cases[] = {
        {"this test program", QCoreApplication::applicationFilePath(), u"64ビット"_s},
        {"32-bit header", testDataDir() + u"/core/data/elf32-i386-header.bin"_s, u"32ビット"_s},
        {"text file", writeFile(dir, u"a.txt"_s, "\x7f" "ELF is the format of this program\n"), u"Unknown"_s},
        {"class byte missing", writeFile(dir, u"short"_s, "\x7f" "ELF"), u"Unknown"_s},
        {"empty file", writeFile(dir, u"empty"_s, QByteArray()), u"Unknown"_s},
        {"missing file", dir.filePath(u"none"_s), u"Unknown"_s},
        {"folder", dir.path(), u"Unknown"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(GetFileBitness(c.path), c.want);
    }
}

TEST(GetWindowsName, TakesPrettyNameOfTheFirstReadableOsRelease)
{
    QTemporaryDir dir;
    const QString debian = writeFile(dir, u"debian"_s,
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // After the C++ escapes the file holds PRETTY_NAME='Arch \'Linux\'', so the reader has to drop
    // both the outer quotes and the backslashes.
    const QString single = writeFile(dir, u"single"_s, "PRETTY_NAME='Arch \\'Linux\\''\n");
    const QString bare = writeFile(dir, u"bare"_s, "PRETTY_NAME=Gentoo\n");
    const QString nameless = writeFile(dir, u"nameless"_s, "ID=custom\n");
    const QString missing = dir.filePath(u"missing"_s);
    struct Case { const char* why; QStringList files; QString want; };
    // A missing file is passed over, but the first one that can be read settles the answer. With
    // nameless before debian the result is therefore the default, although the second file has a
    // name.
    const Case cases[] = {
        {"double quotes", {debian}, u"Debian GNU/Linux 12 (bookworm)"_s},
        {"single quotes with escapes", {single}, u"Arch 'Linux'"_s},
        {"unquoted", {bare}, u"Gentoo"_s},
        {"first file missing", {missing, debian}, u"Debian GNU/Linux 12 (bookworm)"_s},
        {"readable file without a name", {nameless, debian}, u"既定"_s},
        {"nothing readable", {missing}, u"既定"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(GetWindowsName(u"既定"_s, c.files), c.want);
    }
    EXPECT_FALSE(IsWindowsServer());
}

TEST(GetOSDescription, AnswersEachItemFromTheKernel)
{
    // The third number is optional: a kernel version of 6.1 matches with an empty third capture,
    // and anything after the numbers, such as a build suffix, is ignored.
    const auto m = QRegularExpression(u"^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"_s).match(QSysInfo::kernelVersion());
    // ASSERT ends the test here, since without a match the captures would be empty and the
    // comparisons below would mean nothing.
    ASSERT_TRUE(m.hasMatch());
    // An absent patch number counts as 0, so 6.1 is expected as 6.1.0 from item 9 and as 0 from
    // item 1.
    const QString patch = m.captured(3).isEmpty() ? u"0"_s : QString::number(m.captured(3).toInt());
    EXPECT_EQ(GetOSDescription(9, u"x"_s), m.captured(1) + u'.' + m.captured(2) + u'.' + patch);
    EXPECT_EQ(GetOSDescription(1, u"x"_s), patch);
    EXPECT_EQ(GetOSDescription(2, u"x"_s), m.captured(1));
    EXPECT_EQ(GetOSDescription(5, u"x"_s), u"Linux"_s);
    EXPECT_EQ(GetOSDescription(6, u"x"_s), u"0.0"_s);
    EXPECT_EQ(GetOSDescription(0, u"x"_s), QSysInfo::WordSize == 64 ? u"64ビット"_s : u"32ビット"_s);
    // Item 4 has to agree with GetWindowsName given u"Unknown", not the u"x" passed in as default.
    EXPECT_EQ(GetOSDescription(4, u"x"_s), GetWindowsName(u"Unknown"_s));

    // A fixed version makes the remaining items predictable: 6, 1 and 55 give 55 for item 1, 1 for
    // item 3 and 6.1.55 for item 9.
    TOSVersionInfo version;
    version.MajorVersion = 6;
    version.MinorVersion = 1;
    version.BuildNumber = 55;
    struct Case { int item; QString machine; QString want; };
    // Two kinds of missing answer are kept apart. An empty machine name gives the caller's default
    // for item 0, while the item numbers -1 and 10 give an empty string.
    const Case cases[] = {
        {0, u"x86_64"_s, u"64ビット"_s}, {0, u"aarch64"_s, u"64ビット"_s}, {0, u"s390x"_s, u"64ビット"_s},
        {0, u"i686"_s, u"32ビット"_s},   {0, u"armv7l"_s, u"32ビット"_s},  {0, QString(), u"x"_s},
        {1, u"x86_64"_s, u"55"_s},       {3, u"x86_64"_s, u"1"_s},        {7, u"x86_64"_s, u"0"_s},
        {8, u"x86_64"_s, u"0"_s},        {9, u"x86_64"_s, u"6.1.55"_s},    {10, u"x86_64"_s, QString()},
        {-1, u"x86_64"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " on " << c.machine.toStdString());
        EXPECT_EQ(GetOSDescription(c.item, u"x"_s, version, c.machine), c.want);
    }
    EXPECT_EQ(GetOSDescription(9, u"x"_s, TOSVersionInfo(), u"x86_64"_s), QString())
        << "an unreadable version gives the empty text";
    // The system name does not depend on the version numbers, so it is still given when they are
    // left at their defaults.
    EXPECT_EQ(GetOSDescription(5, u"x"_s, TOSVersionInfo(), u"x86_64"_s), u"Linux"_s);
}

TEST(GetUserGroups, TakesTheFirstBuiltinGroupInOrder)
{
    struct Case { const char* why; unsigned uid; QStringList groups; QString want; };
    // Rank decides, not the position in the list: users before sudo still gives Power Users. A uid
    // of 0 gives Administrator whatever the groups are, as the row with staff shows.
    const Case cases[] = {
        {"root user", 0, {u"root"_s}, u"Administrator"_s},
        {"effective root without the group", 0, {u"staff"_s}, u"Administrator"_s},
        {"group root", 1000, {u"users"_s, u"root"_s}, u"Administrator"_s},
        {"sudo before users", 1000, {u"users"_s, u"sudo"_s}, u"Power Users"_s},
        {"wheel", 1000, {u"wheel"_s}, u"Power Users"_s},
        {"adm", 1000, {u"adm"_s}, u"Power Users"_s},
        {"users", 1000, {u"alice"_s, u"users"_s}, u"Users"_s},
        {"no built-in group", 1000, {u"alice"_s, u"docker"_s}, u"既定"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(GetUserGroups(u"既定"_s, TUnixIdentity{c.uid, c.groups}), c.want);
    }
    EXPECT_FALSE(IsUserInBuiltinGroup(DOMAIN_ALIAS_RID_GUESTS, TUnixIdentity{1000, {u"guests"_s}}))
        << "Linux has no guest group of that meaning";
    // Who runs the tests is unknown, so the form that reads the real identity is checked just for
    // returning one of the four possible texts.
    const QStringList possible{u"Administrator"_s, u"Power Users"_s, u"Users"_s, u"既定"_s};
    EXPECT_TRUE(possible.contains(GetUserGroups(u"既定"_s)));
}

TEST(GetUACState, IsElevatedOnlyForRoot)
{
    EXPECT_EQ(UACStateText(0), u"未実装"_s);
    EXPECT_EQ(UACStateText(1), u"無効"_s);
    EXPECT_EQ(UACStateText(2), u"有効"_s);
    EXPECT_EQ(UACStateText(3), u"有効 かつ 管理者実行"_s);
    // Asked once and used to choose the expectations below, so the test holds both for root and
    // for an ordinary user.
    const bool root = IsProcessElevated();
    // Asks again by process id, the path that -1 takes at the end of this test, and expects the
    // same answer for the running process.
    EXPECT_EQ(IsProcessElevated(QCoreApplication::applicationPid()), root)
        << "the process's own status says the same";
    // Two levels are expected from a live process here, 3 for root and 0 otherwise; the texts for
    // 1 and 2 are checked through UACStateText alone.
    EXPECT_EQ(GetUACLevel(), root ? 3 : 0);
    EXPECT_EQ(GetUACState(), root ? u"有効 かつ 管理者実行"_s : u"未実装"_s);
    EXPECT_FALSE(IsProcessElevated(-1)) << "no such process";
}

TEST(GetMemorySize, IsTheMachinesMemoryInMegabytes)
{
    // The amount differs between machines, so a value above zero is as much as can be asked for.
    EXPECT_GT(GetMemorySize(), 0.0);
}

TEST(IsWinVista, IsNeverTrueOnLinux)
{
    EXPECT_FALSE(IsWinVista(true));
    EXPECT_FALSE(IsWinVista(false));
}

} // namespace qvsub_sysinfo_test
