#pragma once
// What every administration window shares without widgets: the size texts (the catalog
// counts 8-KB pages, the grids show megabytes, statements carry kilobytes), name literals
// and the keys of the windows' sizes under GUI.
#include <QLocale>
#include <QString>

#include <stdexcept>

// A cell that must hold a number held none; its what() is the user's message.
class NumberTextError : public std::runtime_error {
public:
    explicit NumberTextError(const QString& text);
};

// 8-KB pages as megabytes (pages × 8 ÷ 1024), exact, in the shortest decimal text:
// 137 gives "1.0703125", 1280 gives "10".
[[nodiscard]] QString PagesToMBText(qint64 pages);
// Whole megabytes as 8-KB pages (× 1024 ÷ 8).
[[nodiscard]] constexpr qint64 MBToPages(qint64 mb) { return mb * 1024 / 8; }

// How a cell's text is read as a number: leniently (0 for text that is no number) or
// strictly (NumberTextError).
enum class NumberRead { Lenient, Strict };
// The text as a decimal number with "." (blanks around it allowed, no group separators).
[[nodiscard]] double CellNumber(const QString& text, NumberRead mode);
// The shortest general decimal text of a number, fifteen significant digits at most, whole
// numbers without a point: 10240, 512, 102.4.
[[nodiscard]] QString NumberText(double value);
// A megabyte cell as the kilobytes statements carry: "10" gives "10240", "0.5" gives
// "512", "0.1" gives "102.4".
[[nodiscard]] QString MBCellToKBText(const QString& cell, NumberRead mode);

// Pages as megabytes rounded half to even on hundredths, then written with no decimals
// (halves of the written digit away from zero, as a format pattern rounds) or with two:
// 10,240 pages with 0 decimals give "80", 128 pages with 2 give "1.00".
[[nodiscard]] QString PagesToRoundedMBText(qint64 pages, int decimals);
// used of total in thousandths, rounded half to even (128 of 10,240 gives 12); 0 when total
// is not above 0.
[[nodiscard]] qint64 UsedPerMille(qint64 used, qint64 total);

// The list windows' size units: "MB" (÷ 1,048,576) and "KB" (÷ 1,024) with one decimal,
// "B" with none; grouping separators of locale, right-aligned in 9 characters.
enum class SizeUnit { MB, KB, B };
[[nodiscard]] QString SizeUnitText(double bytes, SizeUnit unit, const QLocale& locale = QLocale());
// "MB", "KB", "B" to the unit; MB for any other text.
[[nodiscard]] SizeUnit SizeUnitOf(const QString& text);

// A name or a server path as a literal: N + the quoted text, so that a Japanese name
// reaches the server in Unicode instead of the server's code page.
[[nodiscard]] QString NameLiteral(const QString& name);

// Paths on the server: "\" on a Windows server, "/" on a Linux one, whatever this machine
// uses. The separator of a path the server reported: "/" when it holds "/" and no "\".
[[nodiscard]] QChar ServerPathSeparator(const QString& reported);
// name inside folder, joined with the folder's own separator (none added when the folder
// ends in one); name alone when there is no folder.
[[nodiscard]] QString JoinServerPath(const QString& folder, const QString& name);
// The data folder under the server's root folder: "data" on a Linux server, "DATA" on a
// Windows one, joined with the root's separator.
[[nodiscard]] QString ServerDataFolder(const QString& rootDir);

// The keys of the windows' sizes (Width and Height only while normal).
namespace AdminWindowKey {
inline constexpr char16_t Database[] = u"GUI\\DB";
inline constexpr char16_t FileGroup[] = u"GUI\\TBS";
inline constexpr char16_t DatabaseList[] = u"GUI\\DBLIST";
inline constexpr char16_t Storage[] = u"GUI\\STORAGE";
inline constexpr char16_t Backup[] = u"GUI\\BACKUP";
inline constexpr char16_t Restore[] = u"GUI\\RESTORE";
inline constexpr char16_t Attach[] = u"GUI\\ATTACH";
} // namespace AdminWindowKey
