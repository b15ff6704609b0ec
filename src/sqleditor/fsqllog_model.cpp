/*
 * Keeps two lists, the history and the favourites, as text files in one folder, with an index file
 * per list for the order. Both writers work on a copy of the caller's list: they write the entry's
 * file, then the index, and replace the list last, so an exception on the way leaves it unchanged.
 * Names that come from a list pass pathOf before a read, while names built here from a number are
 * joined to the folder directly.
 */
#include "sqleditor/fsqllog_model.h"

#include "core/qvsub_file.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString trimmedLine(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (from < to && blank(s[from]))
        ++from;
    while (to > from && blank(s[to - 1]))
        --to;
    return s.sliced(from, to - from);
}

// Turns pathOf's empty answer into a TextFileError, so a bad name reaches the caller the same way
// as an unreadable file.
QString checkedPath(const SqlHistoryStore& store, const QString& fileName)
{
    const QString path = store.pathOf(fileName);
    if (path.isEmpty())
        throw TextFileError(fileName, u"履歴のフォルダにあるファイル名ではありません。"_s);
    return path;
}

} // namespace

QString HistoryFileName(int n)
{
    return u"SQLLOG"_s + QString::number(n) + u".SQL"_s;
}

QString FavoriteFileName(int n)
{
    return u"SQLLOGF"_s + QString::number(n) + u".SQL"_s;
}

FavoriteEntry ParseFavoriteLine(const QString& line)
{
    // For "SQLLOGF3.SQL sales" at is 8 and end is 12: the file name is the first 12 characters,
    // and the name starts at 13, past the space. A line that stops at ".SQL" gives an empty name.
    const qsizetype at = line.indexOf(u".SQL"_s);
    if (at < 0)
        return {QString(), trimmedLine(line)};
    const qsizetype end = at + 4;
    return {line.left(end), trimmedLine(line.mid(end + 1))};
}

QString FavoriteLine(const QString& fileName, const QString& name)
{
    return trimmedLine(fileName) + u' ' + trimmedLine(name);
}

int FreeHistoryNumber(const QStringList& index, int sqlBuf)
{
    for (int n = 1; n <= sqlBuf; ++n)
        if (!index.contains(HistoryFileName(n), Qt::CaseInsensitive))
            return n;
    return 0;
}

int FreeFavoriteNumber(const QStringList& favorites)
{
    const QString text = favorites.join(u"\r\n"_s);
    int n = 1;
    // The search includes the suffix, so number 1 is not found inside "SQLLOGF12.SQL".
    while (text.contains(FavoriteFileName(n)))
        ++n;
    return n;
}

QString SqlHistoryStore::pathOf(const QString& fileName) const
{
    // The sanitiser leaves a plain name alone; a separator, a drive colon or a wildcard
    // would point elsewhere.
    if (fileName.isEmpty() || fileName == u"."_s || fileName == u".."_s || ValidFileName(fileName) != fileName)
        return QString();
    return folder + fileName;
}

void WriteIndexFile(const QString& path, const QStringList& lines, const TextCodec& codec)
{
    writeTextLines(path, lines, codec);
}

HistoryWrite AddHistoryEntry(QStringList& index, const QString& text, int sqlBuf, const SqlHistoryStore& store)
{
    if (sqlBuf <= 0)
        return HistoryWrite::Off;
    if (!store.historyIndexWritable)
        return HistoryWrite::IndexLocked;
    QStringList next = index;
    // After the size was lowered one drop per write would leave no number free for many
    // runs; dropping down to the size at once keeps every run in the history.
    while (next.size() > sqlBuf - 1)
        next.removeLast();
    // With sqlBuf 3 at most two names are left here, so one of the numbers 1 to 3 is free.
    const int n = FreeHistoryNumber(next, sqlBuf);
    if (n == 0)
        return HistoryWrite::NoFreeNumber;
    const QString name = HistoryFileName(n);
    next.prepend(name);
    QDir().mkpath(store.folder);
    // The number may be that of an entry dropped earlier, whose file is then replaced. The index
    // follows the entry, so it does not name a new file before that file is written.
    writeFileBytes(store.folder + name, store.codec->encode(joinTextLines(splitTextLines(text))));
    WriteIndexFile(store.folder + QString::fromUtf16(kHistoryIndexFile), next, *store.codec);
    index = std::move(next);
    return HistoryWrite::Written;
}

QString RegisterFavorite(QStringList& favorites, const QString& historyFile, const SqlHistoryStore& store)
{
    const QString indexPath = store.folder + QString::fromUtf16(kFavoriteIndexFile);
    if (!store.favoriteIndexWritable)
        throw TextFileError(indexPath, u"起動時に読み込めなかった索引ファイルは書き換えません。"_s);
    // The source is read before anything is written, so an unreadable history file leaves no new
    // favourite behind.
    const QStringList lines = readTextLines(checkedPath(store, historyFile), *store.codec);
    const QString name = FavoriteFileName(FreeFavoriteNumber(favorites));
    QDir().mkpath(store.folder);
    writeTextLines(store.folder + name, lines, *store.codec);
    QStringList next = favorites;
    next.prepend(FavoriteLine(name, QString::fromUtf16(kNewFavoriteName)));
    WriteIndexFile(indexPath, next, *store.codec);
    favorites = std::move(next);
    return name;
}

QString ReadEntryText(const SqlHistoryStore& store, const QString& fileName)
{
    return readTextLines(checkedPath(store, fileName), *store.codec).join(u"\r\n"_s);
}

EntrySummary ReadEntrySummary(const SqlHistoryStore& store, const QString& fileName)
{
    EntrySummary summary;
    const QString path = store.pathOf(fileName);
    if (path.isEmpty())
        return summary;
    try {
        summary.sqlText = readTextLines(path, *store.codec).join(u' ');
    } catch (const TextFileError&) {
        // One missing file must not stop the building of the whole list, so the error ends here as
        // a summary with ok still false.
        return summary;
    }
    summary.modified = QFileInfo(path).lastModified();
    summary.ok = true;
    return summary;
}
