#pragma once
// Facts about the machine and the user the program runs as, for the support information and
// the news check. Every routine answers its default instead of throwing, unless it says so.
// The texts keep the vocabulary users and support already know (groups, UAC, service pack);
// on Linux each answers the nearest fact there is.
#include <QString>
#include <QStringList>

struct TOSVersionInfo;

// The bitness of a program file from its ELF class: "32ビット", "64ビット", else "Unknown"
// (not an ELF file, empty, missing or unreadable).
[[nodiscard]] QString GetFileBitness(const QString& FileName);

// The distribution's name (PRETTY_NAME of os-release); Default when no os-release file can
// be read or it names none. The files are tried in order.
[[nodiscard]] QString GetWindowsName(const QString& Default);
[[nodiscard]] QString GetWindowsName(const QString& Default, const QStringList& osReleaseFiles);

// Linux has no server editions of the kind the support text distinguishes.
[[nodiscard]] bool IsWindowsServer();

// The running kernel's version: major, minor and patch (as build) of its release text;
// all 0 when it cannot be read.
[[nodiscard]] TOSVersionInfo ReadOSVersion();

// One fact of the operating system by Item: 0 the machine's word size, 1 build (kernel patch),
// 2 major, 3 minor, 4 the distribution's name, 5 "Linux", 6 "0.0" (there are no service
// packs), 7 and 8 "0", 9 major.minor.build; "" for any other item and for 1 to 4 and 6 to 9
// when the kernel version cannot be read.
[[nodiscard]] QString GetOSDescription(int Item, const QString& Default);
// The same for a given kernel version and machine name (as uname reports it).
[[nodiscard]] QString GetOSDescription(int Item, const QString& Default, const TOSVersionInfo& version,
                                       const QString& machine);

// Who the process runs as: its effective user id and the names of its groups.
struct TUnixIdentity {
    unsigned effectiveUid = 0;
    QStringList groups;
};
// Throws std::system_error when the process's groups cannot be read.
[[nodiscard]] TUnixIdentity CurrentIdentity();

// Group relative ids of the built-in groups, in the order GetUserGroups tests them.
inline constexpr int DOMAIN_ALIAS_RID_ADMINS = 544;
inline constexpr int DOMAIN_ALIAS_RID_USERS = 545;
inline constexpr int DOMAIN_ALIAS_RID_GUESTS = 546;
inline constexpr int DOMAIN_ALIAS_RID_POWER_USERS = 547;
inline constexpr int DOMAIN_ALIAS_RID_ACCOUNT_OPS = 548;
inline constexpr int DOMAIN_ALIAS_RID_SYSTEM_OPS = 549;
inline constexpr int DOMAIN_ALIAS_RID_PRINT_OPS = 550;
inline constexpr int DOMAIN_ALIAS_RID_BACKUP_OPS = 551;
inline constexpr int DOMAIN_ALIAS_RID_REPLICATOR = 552;

// Whether the process belongs to the built-in group: administrators are root (effective uid
// 0 or the group root), power users the groups sudo, wheel and adm, users the group users;
// Linux has no counterpart of the other groups. Throws std::system_error when the process's
// groups cannot be read.
[[nodiscard]] bool IsUserInBuiltinGroup(int RelativeId);
[[nodiscard]] bool IsUserInBuiltinGroup(int RelativeId, const TUnixIdentity& identity);

// The text of the first built-in group the process belongs to ("Administrator", "Power
// Users", "Users", ...), Default when none or when its groups cannot be read.
[[nodiscard]] QString GetUserGroups(const QString& Default);
[[nodiscard]] QString GetUserGroups(const QString& Default, const TUnixIdentity& identity);

// True when the process runs with root's rights (effective uid 0). For another process its
// /proc status is read; False when that cannot be read.
[[nodiscard]] bool IsProcessElevated();
[[nodiscard]] bool IsProcessElevated(qint64 pid);

// Linux has no UAC: 0 "未実装", or 3 "有効 かつ 管理者実行" for a process running as root,
// which is what support asks the level for.
[[nodiscard]] int GetUACLevel();
[[nodiscard]] QString GetUACState();
[[nodiscard]] QString UACStateText(int level);

// Total physical memory in MB (unrounded); 0 when it cannot be read.
[[nodiscard]] double GetMemorySize();
