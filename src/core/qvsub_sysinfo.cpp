/*
 * Answers questions about the system, the process and its user on Linux, in the terms of Windows
 * version items, built-in groups and UAC levels. The facts come from file headers, os-release,
 * uname, the group database, /proc and sysinfo. Several queries come as a pair of overloads: one
 * gathers the facts and hands them to the other, which decides from its arguments alone. Most
 * failures end in a default value; reading the identity throws instead, which the group name query
 * catches and the plain membership query passes on.
 */
#include "core/qvsub_sysinfo.h"

#include "core/qvsub.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <system_error>
#include <vector>

#include <grp.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString GetFileBitness(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return u"Unknown"_s;
    // Four bytes of ELF signature and the class byte, which tells 32-bit from 64-bit. A shorter
    // file is "Unknown".
    const QByteArray head = file.read(5);
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    if (head.size() < 5 || !head.startsWith("\x7f" "ELF"))
        return u"Unknown"_s;
    switch (head[4]) {
    case 1: return u"32ビット"_s;
    case 2: return u"64ビット"_s;
    default: return u"Unknown"_s;
    }
}

namespace {
// One value of an os-release file: shell-like, optionally quoted, with backslash escapes.
QString osReleaseValue(QStringView raw)
{
    raw = raw.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (raw.size() >= 2 && (raw.front() == u'"' || raw.front() == u'\'') && raw.back() == raw.front())
        raw = raw.mid(1, raw.size() - 2);
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The backslash is dropped and the next character taken as it is, so a\"b gives a"b. A
        // backslash at the very end has nothing to escape and is kept.
        if (raw[i] == u'\\' && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}
}

QString GetWindowsName(const QString& Default, const QStringList& osReleaseFiles)
{
    for (const QString& path : osReleaseFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Only the first readable file counts, as for every other reader of os-release.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString& line : lines) {
            if (!line.startsWith(u"PRETTY_NAME="_s))
                continue;
            // 12 is the length of "PRETTY_NAME=".
            const QString name = osReleaseValue(QStringView(line).mid(12));
            return name.isEmpty() ? Default : name;
        }
        return Default;
    }
    return Default;
}

QString GetWindowsName(const QString& Default)
{
    return GetWindowsName(Default, {u"/etc/os-release"_s, u"/usr/lib/os-release"_s});
}

bool IsWindowsServer()
{
    return false;
}

namespace {
// The pointer to member picks the field to return. Its type includes the array length, 65 in
// Linux's utsname, so a field of another length would not compile.
QString unameField(char (utsname::*field)[65])
{
    utsname names{};
    if (uname(&names) != 0)
        return QString();
    return QString::fromLocal8Bit(static_cast<const char*>(names.*field));
}
}

TOSVersionInfo ReadOSVersion()
{
    TOSVersionInfo info;
    info.Description = unameField(&utsname::release);
    // Minor and build are optional: "6.8.0-45-generic" gives 6, 8 and 0, while "6.8" leaves the
    // third capture empty, which toInt turns into 0.
    static const QRegularExpression re(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const auto m = re.match(info.Description);
    if (m.hasMatch()) {
        info.MajorVersion = m.captured(1).toInt();
        info.MinorVersion = m.captured(2).toInt();
        info.BuildNumber = m.captured(3).toInt();
    }
    return info;
}

QString GetOSDescription(int Item, const QString& Default, const TOSVersionInfo& version, const QString& machine)
{
    // Items 0 and 5 are answered before the version is looked at, so they work even when the
    // kernel release could not be read.
    if (Item == 0) {
        if (machine.isEmpty())
            return Default;
        // Every Linux architecture is either a 64-bit one (its name says so, s390x aside) or 32-bit.
        return machine.contains(u"64"_s) || machine == u"s390x"_s ? u"64ビット"_s : u"32ビット"_s;
    }
    if (Item == 5)
        return u"Linux"_s;
    if (Item < 1 || Item > 9)
        return QString();
    // A major version of 0 stands for an unknown version, and the remaining items then give an
    // empty text instead of zeros.
    if (version.MajorVersion == 0)
        return QString();
    switch (Item) {
    case 1: return QString::number(version.BuildNumber);
    case 2: return QString::number(version.MajorVersion);
    case 3: return QString::number(version.MinorVersion);
    case 4: return GetWindowsName(u"Unknown"_s);
    case 6: return u"0.0"_s;
    case 7:
    case 8: return u"0"_s;
    // Only item 9 gets here, because the range test above has turned away everything else.
    default:
        return u"%1.%2.%3"_s.arg(version.MajorVersion).arg(version.MinorVersion).arg(version.BuildNumber);
    }
}

QString GetOSDescription(int Item, const QString& Default)
{
    return GetOSDescription(Item, Default, ReadOSVersion(), unameField(&utsname::machine));
}

TUnixIdentity CurrentIdentity()
{
    TUnixIdentity identity;
    identity.effectiveUid = geteuid();
    // With size 0 getgroups only returns the number of groups; the second call fetches them. If
    // the set grew in between, that call fails and the function throws.
    const int count = getgroups(0, nullptr);
    if (count < 0)
        throw std::system_error(errno, std::generic_category(), "getgroups");
    std::vector<gid_t> ids(static_cast<std::size_t>(count));
    if (count > 0 && getgroups(count, ids.data()) < 0)
        throw std::system_error(errno, std::generic_category(), "getgroups");
    // The list from getgroups need not contain the effective group, so it is added here; the name
    // check below drops a duplicate.
    ids.push_back(getegid());
    // getgrgid_r puts the strings of the entry into this buffer, and each round overwrites them.
    // The name is therefore copied into a QString before the next call.
    std::vector<char> buffer(16384);
    for (const gid_t id : ids) {
        group entry{};
        group* found = nullptr;
        // A group without a name (no entry in the group database) cannot be a built-in one.
        if (getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
            const QString name = QString::fromLocal8Bit(found->gr_name);
            if (!identity.groups.contains(name))
                identity.groups.append(name);
        }
    }
    return identity;
}

bool IsUserInBuiltinGroup(int RelativeId, const TUnixIdentity& identity)
{
    const auto inAny = [&identity](std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            if (identity.groups.contains(QString::fromUtf16(name)))
                return true;
        }
        return false;
    };
    switch (RelativeId) {
    // User id 0 is an administrator whatever its groups are; any other user needs the root group.
    case DOMAIN_ALIAS_RID_ADMINS: return identity.effectiveUid == 0 || inAny({u"root"});
    case DOMAIN_ALIAS_RID_POWER_USERS: return inAny({u"sudo", u"wheel", u"adm"});
    case DOMAIN_ALIAS_RID_USERS: return inAny({u"users"});
    default: return false;
    }
}

bool IsUserInBuiltinGroup(int RelativeId)
{
    return IsUserInBuiltinGroup(RelativeId, CurrentIdentity());
}

QString GetUserGroups(const QString& Default, const TUnixIdentity& identity)
{
    struct Row { int rid; const char16_t* text; };
    static constexpr Row kGroups[] = {
        {DOMAIN_ALIAS_RID_ADMINS, u"Administrator"},
        {DOMAIN_ALIAS_RID_POWER_USERS, u"Power Users"},
        {DOMAIN_ALIAS_RID_USERS, u"Users"},
        {DOMAIN_ALIAS_RID_GUESTS, u"Guests"},
        {DOMAIN_ALIAS_RID_ACCOUNT_OPS, u"Accounts Operators"},
        {DOMAIN_ALIAS_RID_SYSTEM_OPS, u"Systems Operators"},
        {DOMAIN_ALIAS_RID_PRINT_OPS, u"Print Operators"},
        {DOMAIN_ALIAS_RID_BACKUP_OPS, u"Backup Operators"},
        {DOMAIN_ALIAS_RID_REPLICATOR, u"Replicator"},
    };
    // The first match wins, so the order of the rows is a ranking: a user in both "sudo" and
    // "users" is shown as "Power Users".
    for (const Row& row : kGroups) {
        if (IsUserInBuiltinGroup(row.rid, identity))
            return QString::fromUtf16(row.text);
    }
    return Default;
}

QString GetUserGroups(const QString& Default)
{
    try {
        return GetUserGroups(Default, CurrentIdentity());
    } catch (const std::exception&) {
        return Default;
    }
}

bool IsProcessElevated()
{
    return geteuid() == 0;
}

bool IsProcessElevated(qint64 pid)
{
    // A process that has ended, or whose status cannot be read, counts as not elevated.
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // "Uid:" lists the real, effective, saved and file-system user ids.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // simplified() turns the tabs into single blanks, so "Uid: 1000 0 0 0" splits into four
        // ids. The second is the effective one, and here it makes the result true.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        return ids.size() >= 2 && ids[1] == "0";
    }
    return false;
}

int GetUACLevel()
{
    // Only 3 and 0 come from here; the texts for 1 and 2 need a level given to UACStateText
    // directly.
    return IsProcessElevated() ? 3 : 0;
}

QString UACStateText(int level)
{
    switch (level) {
    case 1: return u"無効"_s;
    case 2: return u"有効"_s;
    case 3: return u"有効 かつ 管理者実行"_s;
    default: return u"未実装"_s;
    }
}

QString GetUACState()
{
    return UACStateText(GetUACLevel());
}

double GetMemorySize()
{
    struct sysinfo info{};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts blocks of mem_unit bytes. Converting to double first keeps the product from
    // overflowing an integer, and the division gives mebibytes: 4194304 blocks of 4096 bytes are
    // 16384.
    return static_cast<double>(info.totalram) * info.mem_unit / 1048576.0;
}
