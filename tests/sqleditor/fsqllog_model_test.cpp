// The history files: numbering, the favourites' lines, the writer and the readers, on a
// temporary folder.
#include "platform/text/textcodec.h"
#include "sqleditor/fsqllog_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fsqllog_model_test {

using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened gives the text <missing>, so a comparison tells an absent file from
// an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open ends
// only this helper, so the calling test still runs on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets its own fixture object and so its own empty folder, which QTemporaryDir removes
// with the fixture.
class HistoryFiles : public ::testing::Test {
protected:
    // Builds a new store by value on each call, with both indexes writable. A test that needs a
    // locked index changes the flag in its own copy, and later calls are unaffected.
    SqlHistoryStore store(TextEncoding encoding = TextEncoding::Utf8) const
    {
        return {dir.path() + u'/', &TextCodec::of(encoding), true, true};
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }

    QTemporaryDir dir;
};

} // namespace

TEST(FavoriteLine, FileNameRunsToTheFirstSqlAndTheNameSkipsOneCharacter)
{
    struct Case {
        const char* why;
        QString line;
        QString file;
        QString name;
    };
    // In "a.SQL.SQL b" the first .SQL ends the file name at "a.SQL", the next dot is dropped as
    // the separator, and "SQL b" is left as the name. Without an upper-case .SQL there is no file
    // name, and the whole line becomes the name.
    const Case cases[] = {
        {"registered line", u"SQLLOGF1.SQL お気に入りSQL"_s, u"SQLLOGF1.SQL"_s, u"お気に入りSQL"_s},
        {"blanks, tabs and line breaks trimmed", u"SQLLOGF2.SQL \t 月次 集計 \r\n"_s, u"SQLLOGF2.SQL"_s, u"月次 集計"_s},
        {"any one character separates", u"SQLLOGF3.SQLxname"_s, u"SQLLOGF3.SQL"_s, u"name"_s},
        {"the first .SQL ends the name", u"a.SQL.SQL b"_s, u"a.SQL"_s, u"SQL b"_s},
        {"letter case of .SQL counts", u"SQLLOGF4.sql name"_s, QString(), u"SQLLOGF4.sql name"_s},
        {"file name alone", u"SQLLOGF5.SQL"_s, u"SQLLOGF5.SQL"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const FavoriteEntry e = ParseFavoriteLine(c.line);
        EXPECT_EQ(e.fileName, c.file);
        EXPECT_EQ(e.name, c.name);
    }
    // Writing trims both parts and joins them with one blank, so stray tabs or line breaks can't
    // split an index line.
    EXPECT_EQ(FavoriteLine(u" SQLLOGF1.SQL\t"_s, u"\r\n 新しい名前 "_s), u"SQLLOGF1.SQL 新しい名前"_s);
}

TEST(FavoriteNumber, AnyTextHoldingAFileNameBlocksItsNumber)
{
    EXPECT_EQ(FreeFavoriteNumber({}), 1);
    EXPECT_EQ(FreeFavoriteNumber({u"SQLLOGF1.SQL a"_s, u"SQLLOGF3.SQL b"_s}), 2);
    // Number 2 is taken by the line's own file and number 1 by the text of its name, which leaves
    // 3.
    EXPECT_EQ(FreeFavoriteNumber({u"SQLLOGF2.SQL copy of SQLLOGF1.SQL"_s}), 3) << "a name quoting a file name";
    // SQLLOGF11.SQL has a 1 where SQLLOGF1.SQL needs the dot, so the longer number does not block
    // the shorter one.
    EXPECT_EQ(FreeFavoriteNumber({u"SQLLOGF11.SQL a"_s}), 1) << "11 does not hold 1";
    EXPECT_EQ(FreeFavoriteNumber({u"sqllogf1.sql a"_s}), 1) << "the search minds letter case";
}

TEST(HistoryNumber, LowestFreeNumberIgnoringCase)
{
    EXPECT_EQ(FreeHistoryNumber({}, 3), 1);
    EXPECT_EQ(FreeHistoryNumber({u"sqllog1.sql"_s, u"SQLLOG3.SQL"_s}, 3), 2);
    // Zero means that no number from 1 to the size is free. A size of zero gives the same answer
    // even for an empty list.
    EXPECT_EQ(FreeHistoryNumber({u"SQLLOG1.SQL"_s, u"SQLLOG2.SQL"_s}, 2), 0);
    EXPECT_EQ(FreeHistoryNumber({}, 0), 0);
}

TEST_F(HistoryFiles, FullHistoryReusesTheOldestNumber)
{
    // The newest entry stands first. With all three numbers in use, the last one, SQLLOG1.SQL,
    // gives up its number and returns at the top with the new text.
    QStringList index{u"SQLLOG3.SQL"_s, u"SQLLOG2.SQL"_s, u"SQLLOG1.SQL"_s};
    ASSERT_EQ(AddHistoryEntry(index, u"select 1\r\nfrom t"_s, 3, store()), HistoryWrite::Written);
    EXPECT_EQ(index, QStringList({u"SQLLOG1.SQL"_s, u"SQLLOG3.SQL"_s, u"SQLLOG2.SQL"_s}));
    // The entry gets a closing line break that the SQL passed in did not have.
    EXPECT_EQ(bytesOf(path(u"SQLLOG1.SQL"_s)), QByteArray("select 1\r\nfrom t\r\n"));
    EXPECT_EQ(bytesOf(path(u"SQLLOG.IDX"_s)), QByteArray("\xEF\xBB\xBFSQLLOG1.SQL\r\nSQLLOG3.SQL\r\nSQLLOG2.SQL\r\n"));
}

TEST_F(HistoryFiles, EntriesHaveNoByteOrderMarkAndIndexesHaveTheEncodingsOne)
{
    struct Case {
        TextEncoding encoding;
        QByteArray entry;
        QByteArray indexStart;
    };
    // The same letter, U+3042, in each encoding. The UTF-16 literals state their length because
    // they hold zero bytes, at which a QByteArray built from a plain C string would stop.
    const Case cases[] = {
        {TextEncoding::Ansi, QByteArray("\x82\xA0\r\n"), QByteArray("SQLLOG1")},
        {TextEncoding::Utf8, QByteArray("\xE3\x81\x82\r\n"), QByteArray("\xEF\xBB\xBFSQLLOG1")},
        {TextEncoding::Utf16LE, QByteArray("\x42\x30\r\0\n\0", 6), QByteArray("\xFF\xFES\0", 4)},
        {TextEncoding::Utf16BE, QByteArray("\x30\x42\0\r\0\n", 6), QByteArray("\xFE\xFF\0S", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TextCodec::of(c.encoding).name().toStdString());
        // The list starts empty on each pass, so number 1 is free again although the previous pass
        // left its file in the folder. That file is overwritten in the new encoding.
        QStringList index;
        ASSERT_EQ(AddHistoryEntry(index, u"あ"_s, 5, store(c.encoding)), HistoryWrite::Written);
        EXPECT_EQ(bytesOf(path(u"SQLLOG1.SQL"_s)), c.entry);
        EXPECT_TRUE(bytesOf(path(u"SQLLOG.IDX"_s)).startsWith(c.indexStart));
        // Reading gives back the text without the line break that writing added.
        EXPECT_EQ(ReadEntryText(store(c.encoding), u"SQLLOG1.SQL"_s), u"あ"_s);
    }
}

TEST_F(HistoryFiles, LoweredSizeKeepsWriting)
{
    QStringList index;
    // Builds 32 entries, newest first, as a larger size would have left them, and then writes with
    // a size of 10.
    for (int n = 32; n >= 1; --n)
        index << HistoryFileName(n);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(AddHistoryEntry(index, u"select "_s + QString::number(run), 10, store()), HistoryWrite::Written);
        EXPECT_EQ(index.first(), HistoryFileName(run));
        EXPECT_EQ(index.size(), 10);
    }
    // Three runs put 3, 2 and 1 at the top, so positions 3 and 4 hold the newest of the old
    // entries, 32 and 31. The cut has to come off the end of the list.
    EXPECT_EQ(index.mid(3, 2), QStringList({u"SQLLOG32.SQL"_s, u"SQLLOG31.SQL"_s})) << "the newest old entries stay";
}

TEST_F(HistoryFiles, NothingIsWrittenWhenOffOrWhenTheIndexDidNotLoad)
{
    // C3 opens a two-byte UTF-8 sequence that 28 cannot continue, so these bytes are not valid
    // UTF-8. Rewriting the index would lose them.
    const QByteArray unreadable("\xC3\x28 SQLLOG1.SQL\r\n");
    writeBytes(path(u"SQLLOG.IDX"_s), unreadable);
    QStringList index{u"SQLLOG1.SQL"_s};
    EXPECT_EQ(AddHistoryEntry(index, u"select 1"_s, 0, store()), HistoryWrite::Off);
    SqlHistoryStore locked = store();
    locked.historyIndexWritable = false;
    EXPECT_EQ(AddHistoryEntry(index, u"select 1"_s, 5, locked), HistoryWrite::IndexLocked);
    EXPECT_EQ(index, QStringList{u"SQLLOG1.SQL"_s});
    EXPECT_EQ(bytesOf(path(u"SQLLOG.IDX"_s)), unreadable) << "the index stays byte for byte";
    // The index is still the only file, so no entry was written before the refusal either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"SQLLOG.IDX"_s});
}

TEST_F(HistoryFiles, FailedWriteLeavesTheListAsItWas)
{
    writeBytes(path(u"SQLLOG.IDX"_s), "SQLLOG1.SQL\r\n");
    // Number 1 is in the list, so the new entry goes to SQLLOG2.SQL, where a folder of that name
    // makes opening the file fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"SQLLOG2.SQL"_s)) << "a folder in the way of the entry";
    QStringList index{u"SQLLOG1.SQL"_s};
    EXPECT_THROW(AddHistoryEntry(index, u"select 1"_s, 5, store()), TextFileError);
    // List and index may change only once the entry itself is on disk; otherwise they would name
    // an entry that was never saved.
    EXPECT_EQ(index, QStringList{u"SQLLOG1.SQL"_s});
    EXPECT_EQ(bytesOf(path(u"SQLLOG.IDX"_s)), QByteArray("SQLLOG1.SQL\r\n"));
}

TEST_F(HistoryFiles, RegisteringCopiesTheEntryWithAByteOrderMarkAtTheTop)
{
    // The history entry has no byte order mark, so the one expected in the copy below must come
    // from registering.
    writeBytes(path(u"SQLLOG4.SQL"_s), "select 4\r\n");
    QStringList favorites{u"SQLLOGF1.SQL 月次"_s};
    EXPECT_EQ(RegisterFavorite(favorites, u"SQLLOG4.SQL"_s, store()), u"SQLLOGF2.SQL"_s);
    // The new favourite takes the lowest free number, 2, and goes above the older line with the
    // default name.
    EXPECT_EQ(favorites, QStringList({u"SQLLOGF2.SQL お気に入りSQL"_s, u"SQLLOGF1.SQL 月次"_s}));
    EXPECT_EQ(bytesOf(path(u"SQLLOGF2.SQL"_s)), QByteArray("\xEF\xBB\xBFselect 4\r\n"));
    EXPECT_EQ(bytesOf(path(u"SQLLOGF.IDX"_s)),
              QByteArray("\xEF\xBB\xBFSQLLOGF2.SQL お気に入りSQL\r\nSQLLOGF1.SQL 月次\r\n"));
}

TEST_F(HistoryFiles, RegisteringFailsWithoutTheHistoryFileOrAWritableIndex)
{
    writeBytes(path(u"SQLLOG4.SQL"_s), "select 4\r\n");
    QStringList favorites{u"SQLLOGF1.SQL 月次"_s};
    EXPECT_THROW(RegisterFavorite(favorites, u"SQLLOG9.SQL"_s, store()), TextFileError);
    SqlHistoryStore locked = store();
    locked.favoriteIndexWritable = false;
    EXPECT_THROW(RegisterFavorite(favorites, u"SQLLOG4.SQL"_s, locked), TextFileError);
    EXPECT_EQ(favorites, QStringList{u"SQLLOGF1.SQL 月次"_s});
    // Neither failure leaves a SQLLOGF2.SQL behind, so the index is checked before the copy is
    // made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"SQLLOG4.SQL"_s});
}

TEST_F(HistoryFiles, ReadersTakeEitherByteOrderAndRefuseNamesOutsideTheFolder)
{
    // One entry starts with a byte order mark and the other has none. Both must read as the same
    // kind of text, with the mark left out.
    writeBytes(path(u"SQLLOG1.SQL"_s), "\xEF\xBB\xBFselect 1\r\nfrom a");
    writeBytes(path(u"SQLLOG2.SQL"_s), "select 2\r\n\r\nfrom b\r\n");
    const EntrySummary one = ReadEntrySummary(store(), u"SQLLOG1.SQL"_s);
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(one.sqlText, u"select 1 from a"_s);
    EXPECT_TRUE(one.modified.isValid());
    // Each line break inside the text becomes one blank, so the empty line gives two, and the
    // break at the end gives none.
    EXPECT_EQ(ReadEntrySummary(store(), u"SQLLOG2.SQL"_s).sqlText, u"select 2  from b"_s);
    EXPECT_EQ(ReadEntryText(store(), u"SQLLOG2.SQL"_s), u"select 2\r\n\r\nfrom b"_s);
    EXPECT_FALSE(ReadEntrySummary(store(), u"SQLLOG3.SQL"_s).ok) << "missing";
    // For a name that is not a plain file name, pathOf returns an empty path. The summary reports
    // this through ok, while reading the full text throws.
    for (const QString& name : {u"../SQLLOG1.SQL"_s, u"sub/SQLLOG1.SQL"_s, u".."_s, QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(store().pathOf(name).isEmpty());
        EXPECT_FALSE(ReadEntrySummary(store(), name).ok);
        EXPECT_THROW((void)ReadEntryText(store(), name), TextFileError);
    }
}

} // namespace fsqllog_model_test
