#pragma once
// The fixed list of Transact-SQL words (reserved words, built-in functions and global
// variables, system procedures): the default reserved-word list of the editor and the
// formatter's test of what is a keyword.
#include <QStringList>
#include <QStringView>

inline constexpr int kSqlKeywordCount = 1334;
// The table's first group: the words the server reserves, which a bare name cannot be.
inline constexpr int kReservedWordCount = 417;

namespace qvkeywords {
// Generated table, in the list's order, duplicates included.
extern const char16_t* const kSqlKeywordTable[kSqlKeywordCount];
}

// Appends the whole list to List in its order; neither clears, sorts nor removes duplicates.
void AddSQLKeywords(QStringList& List);

// The list in its order, built once.
[[nodiscard]] const QStringList& SqlKeywordList();

// True when Word is one of the list's words, compared without regard to ASCII case.
// A set built once answers it without allocating, so it can run for every scanned word.
[[nodiscard]] bool IsSqlKeyword(QStringView Word);

// True when Word, ignoring ASCII case, is one of the reserved words (the first group).
[[nodiscard]] bool IsReservedWord(QStringView Word);
