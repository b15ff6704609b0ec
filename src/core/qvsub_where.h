#pragma once
// The most recent conditions typed into a combo box, kept per object in a small ini file
// of the temporary folder: section "WHERE", keys "00" (most recent) to "19".
#include <QString>
#include <QStringList>

inline constexpr int kWhereHistoryMax = 20;

// The history file of the four names: TempDir + ValidFileName(A.B.C.D) + ".ini", cut to
// a file name the file system takes.
[[nodiscard]] QString WhereHistoryFileName(const QString& A, const QString& B, const QString& C,
                                           const QString& D);

// Empties List and fills it with the stored conditions in key order, empty ones skipped.
// With D empty nothing is read and no folder or file is touched. Throws TextFileError
// when the folder cannot be created or the file not read.
void LoadWhereHistory(const QString& A, const QString& B, const QString& C, const QString& D,
                      QStringList& List);

// Writes the first 20 entries of List to the keys "00", "01", ...; keys past the written
// ones keep what the file held, so a shorter list leaves older entries behind it.
// Throws TextFileError when the folder or the file cannot be written.
void SaveWhereHistory(const QString& A, const QString& B, const QString& C, const QString& D,
                      const QStringList& List);
