#pragma once
// The reserved words that the editors colour (key RESERVE: one value per word, named by the
// word, with an empty text), kept in ReserveWordList.
#include <QStringList>

// Fills ReserveWordList from the settings, or with the built-in keyword list when none are
// stored, sorted without regard to case.
void LoadReserveWords();
// Replaces the stored words by ReserveWordList. Value names compare without regard to case,
// so words that differ only in case are stored once, under the first one's spelling.
void SaveReserveWords();

// Sorts without regard to case; words equal that way keep their order.
void SortReserveWords(QStringList& words);
