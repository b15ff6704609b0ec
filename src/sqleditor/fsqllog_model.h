#pragma once
// The SQL history and the favourites as files in the temporary folder: the numbering of their
// files, the favourites' index lines, the writer the SQL window and the index adviser share,
// and the readers of the history dialog. Widget-free; the lists themselves are the caller's
// (SQLLogIndex and SQLLogFavoriteIndex).
#include <QDateTime>
#include <QString>
#include <QStringList>

class TextCodec;

inline constexpr char16_t kHistoryIndexFile[] = u"SQLLOG.IDX";
inline constexpr char16_t kFavoriteIndexFile[] = u"SQLLOGF.IDX";
// The name a newly registered favourite gets.
inline constexpr char16_t kNewFavoriteName[] = u"お気に入りSQL";

// "SQLLOG" + n + ".SQL" and "SQLLOGF" + n + ".SQL".
[[nodiscard]] QString HistoryFileName(int n);
[[nodiscard]] QString FavoriteFileName(int n);

// One line of the favourites index: the file name runs up to and including the first ".SQL"
// (exact case); the name is what follows it and the one character after it, trimmed of
// blanks, tabs and line breaks. A line without ".SQL" names no file.
struct FavoriteEntry {
    QString fileName;
    QString name;
};
[[nodiscard]] FavoriteEntry ParseFavoriteLine(const QString& line);
// The line of a favourite: its file name and its name, each trimmed, one space between.
[[nodiscard]] QString FavoriteLine(const QString& fileName, const QString& name);

// The lowest n from 1 to sqlBuf whose history file name is not in index (letter case
// ignored); 0 when every number is taken.
[[nodiscard]] int FreeHistoryNumber(const QStringList& index, int sqlBuf);
// The lowest n from 1 upward whose favourite file name occurs nowhere in the favourites'
// text, names included (case-sensitive): a name that quotes a file name blocks its number.
[[nodiscard]] int FreeFavoriteNumber(const QStringList& favorites);

// Where the history lives and which index files may be written. An index that could not be
// read at start is never written: the list in memory does not hold the entries on disk.
struct SqlHistoryStore {
    QString folder;                 // ends with "/"
    const TextCodec* codec = nullptr;
    bool historyIndexWritable = true;
    bool favoriteIndexWritable = true;

    // folder + fileName, or "" when fileName is not a plain file name of that folder (an
    // index line is the user's text and must not reach outside it).
    [[nodiscard]] QString pathOf(const QString& fileName) const;
};

enum class HistoryWrite {
    Written,        // the entry is index 0 of the list and on disk with the index
    Off,            // a history size of 0 or less
    NoFreeNumber,   // cannot happen once the list is trimmed; kept for a corrupt index
    IndexLocked,    // the history index failed to load at start
};

// Adds text as the newest history entry: the list is first trimmed to sqlBuf - 1 entries
// (the oldest go; their files stay), the lowest free number is taken, the entry is written
// without a byte-order mark and then the index with one. A failed write throws
// TextFileError and leaves the list as it was, so list and index file still agree.
HistoryWrite AddHistoryEntry(QStringList& index, const QString& text, int sqlBuf, const SqlHistoryStore& store);

// Writes an index file from its list, with the encoding's byte-order mark, replacing the old
// file only after a complete write. Throws TextFileError.
void WriteIndexFile(const QString& path, const QStringList& lines, const TextCodec& codec);

// Copies the history file historyFile into a new favourite at the top of favorites and
// writes the favourites index; returns the favourite's file name. Throws TextFileError
// (favorites unchanged) when the history file cannot be read, a file cannot be written or
// the favourites index may not be written.
QString RegisterFavorite(QStringList& favorites, const QString& historyFile, const SqlHistoryStore& store);

// An entry's text for the editor: its lines joined by CR LF. Throws TextFileError when the
// file cannot be read or its name is not a plain file name.
[[nodiscard]] QString ReadEntryText(const SqlHistoryStore& store, const QString& fileName);

// What a row of the history dialog shows of an entry's file; ok is false when it could not
// be read (the row then stays empty).
struct EntrySummary {
    bool ok = false;
    QDateTime modified;
    QString sqlText;   // the lines joined with one space
};
[[nodiscard]] EntrySummary ReadEntrySummary(const SqlHistoryStore& store, const QString& fileName);
