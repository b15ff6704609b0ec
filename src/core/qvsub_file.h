#pragma once
// File names built from object, server and database names, and the program's text-file
// encoding.
#include <QString>

class TextCodec;

// The longest file name (one path component) Linux file systems take, in bytes.
inline constexpr int kMaxFileNameBytes = 255;

// s without / * ? \ : < > " | (and NUL), cut to kMaxFileNameBytes bytes of UTF-8: the
// sanitiser every file name built from a name passes through.
[[nodiscard]] QString ValidFileName(const QString& s);
// ValidFileName of a name that becomes one component of a path under a chosen folder: a
// result that is empty or only dots ("", ".", "..") becomes as many "_", so no name leads
// out of the folder or onto the folder itself.
[[nodiscard]] QString FileNamePart(const QString& name);

// path with its last component cut to kMaxFileNameBytes bytes of UTF-8, its extension
// kept; `reserveBytes` leaves room for text the caller inserts before the extension.
[[nodiscard]] QString FitFileName(const QString& path, int reserveBytes = 0);

// fileName when nothing exists under that name; otherwise the first free of name01.ext,
// name02.ext, ... (at least two digits), so an existing file is never overwritten. The
// name is cut to fit (FitFileName).
[[nodiscard]] QString UniqueFileName(const QString& fileName);

// The file a report of one object is written to: folder + FileNamePart(objectName) +
// extension (a leading "." is added when missing), or when that exists the first free of
// name01 .. name99 before the extension. "" when all hundred names are taken: a report
// never replaces a file, and the caller stops with its own message.
[[nodiscard]] QString ReportFileName(const QString& folder, const QString& objectName,
                                     const QString& extension);

// True when the extension of the name part of fileName, lower-cased, is one of the
// document, media, archive and program extensions a user would type (".sql", ".xlsx",
// ".qvmcr", ...); a name without extension is never known.
[[nodiscard]] bool IsKnownFileExt(const QString& fileName);

// The shared codec of the option Encoding: 0 (and any unknown value) CP932, 1 UTF-7,
// 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE. Never freed by callers.
[[nodiscard]] const TextCodec& OptionEncoding();

// Path with exactly one trailing "/" when it names an existing file or folder, else "".
// Linux has no short names, and program arguments travel as a list, so blanks in the path
// need no shortening.
[[nodiscard]] QString ShortPathWithBackslash(const QString& path);
