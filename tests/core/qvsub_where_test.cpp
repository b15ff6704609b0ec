/*
 * Saves and reloads lists of conditions through SaveWhereHistory and LoadWhereHistory and checks
 * the ini file that lies between them. The fixture points the global Option at a temporary folder
 * and at UTF-8, so the file's place and its encoding both come from shared state, which TearDown
 * puts back. A test saves or writes a file by hand, looks at its bytes or its parsed section, then
 * loads it into a list and compares.
 */
#include "core/qvsub_file.h"
#include "core/qvsub_ini.h"
#include "core/qvsub_options.h"
#include "core/qvsub_where.h"
#include "platform/text/textcodec.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qvsub_where_test {

using namespace Qt::StringLiterals;

namespace {

class WhereHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Option.TempDir = m_dir.filePath(u"work/temp/"_s);   // missing until the first save
        Option.Encoding = int(TextEncoding::Utf8);
    }
    // Option is global to the process, so without this the temporary folder and a changed encoding
    // would leak into later tests.
    void TearDown() override { Option = m_saved; }

    QString file(const QString& name) const { return Option.TempDir + name; }
    QByteArray bytes(const QString& name) const
    {
        QFile f(file(name));
        // A file that cannot be opened reads as empty bytes, so a missing file fails the content
        // checks that follow.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList conditions(int n, const QString& prefix = u"id = "_s)
    {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << prefix + QString::number(i);
        return list;
    }

    QTemporaryDir m_dir;
    // Copied while the fixture is constructed, which is before SetUp changes Option.
    TqvOption m_saved = Option;
};

} // namespace

TEST_F(WhereHistoryTest, KeepsTwentyInOrderAndOlderKeysBehindAShorterList)
{
    // Keys count from 00, so of 25 conditions "id = 0" to "id = 19" are kept under 00 to 19 and
    // the last five are dropped.
    SaveWhereHistory(u"SRV"_s, u"DB"_s, u"dbo"_s, u"T"_s, conditions(25));
    const IniFile ini(file(u"SRV.DB.dbo.T.ini"_s), OptionEncoding());
    EXPECT_EQ(ini.ReadSection(u"WHERE"_s).size(), 20);
    EXPECT_EQ(ini.ReadString(u"WHERE"_s, u"19"_s, {}), u"id = 19"_s);
    // The entry already in the list shows that a load replaces the contents instead of adding to
    // them.
    QStringList loaded{u"left over"_s};
    LoadWhereHistory(u"SRV"_s, u"DB"_s, u"dbo"_s, u"T"_s, loaded);
    EXPECT_EQ(loaded, conditions(20));

    SaveWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, conditions(12, u"old "_s));
    // This save overwrites keys 00 to 04 and leaves 05 to 11 as they were, so the load gives "new
    // 0" to "new 4" followed by "old 5" to "old 11", twelve in all.
    SaveWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, conditions(5, u"new "_s));
    LoadWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, loaded);
    ASSERT_EQ(loaded.size(), 12);
    EXPECT_EQ(loaded.mid(0, 5), conditions(5, u"new "_s));
    EXPECT_EQ(loaded.mid(5), conditions(12, u"old "_s).mid(5));
}

TEST_F(WhereHistoryTest, FileNameDropsForbiddenCharactersAndValuesRoundTrip)
{
    // Each value holds something an ini parser could damage: a semicolon, text outside ASCII,
    // spaces at both ends, a leading bracket and quotes.
    const QStringList list{u"a = 'x;y'"_s, u"名前 like N'%山%'"_s, u" b=1 "_s, u"[c] = \"q\""_s};
    SaveWhereHistory(u"SRV\\INST"_s, u"DB"_s, u"dbo"_s, u"T"_s, list);
    // The backslash is dropped without a substitute: SRV\INST becomes SRVINST.
    EXPECT_TRUE(QFile::exists(file(u"SRVINST.DB.dbo.T.ini"_s)));
    QStringList loaded;
    LoadWhereHistory(u"SRV\\INST"_s, u"DB"_s, u"dbo"_s, u"T"_s, loaded);
    EXPECT_EQ(loaded, list);
    EXPECT_EQ(WhereHistoryFileName(u"%"_s, u"%"_s, u"%"_s, u"%"_s), file(u"%.%.%.%.ini"_s));
    const QString longName = WhereHistoryFileName(u"S"_s, u"D"_s, u"O"_s, QString(300, u'x'));
    EXPECT_TRUE(longName.endsWith(u".ini"_s));
    // The limit is counted in UTF-8 bytes and includes the extension: "S.D.O." takes 6 and ".ini"
    // takes 4, which leaves room for 245 of the 300 letters.
    EXPECT_EQ(QFileInfo(longName).fileName().toUtf8().size(), 255);
}

TEST_F(WhereHistoryTest, WritesTheOptionEncodingWithItsBom)
{
    const QStringList list{u"名前 = N'表'"_s};
    SaveWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"U8"_s, list);
    EXPECT_TRUE(bytes(u"S.D.O.U8.ini"_s).startsWith("\xEF\xBB\xBF[WHERE]\r\n00="));

    Option.Encoding = int(TextEncoding::Ansi);
    SaveWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"SJ"_s, list);
    const QByteArray sj = bytes(u"S.D.O.SJ.ini"_s);
    EXPECT_TRUE(sj.startsWith("[WHERE]\r\n00="));
    EXPECT_TRUE(sj.contains(TextCodec::of(TextEncoding::Ansi).encode(list[0])));
    QStringList loaded;
    // Option.Encoding must still be Ansi here, because the file has no mark that would tell the
    // loader how to read it.
    LoadWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"SJ"_s, loaded);
    EXPECT_EQ(loaded, list);
}

TEST_F(WhereHistoryTest, EmptyValuesAreSkippedAndAnEmptyObjectNameTouchesNothing)
{
    QDir().mkpath(Option.TempDir);
    writeTextFile(file(u"S.D.O.N.ini"_s), u"[WHERE]\r\n00=a\r\n01=\r\n02=b\r\n[OTHER]\r\n03=c\r\n"_s,
                  OptionEncoding());
    QStringList loaded;
    LoadWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, loaded);
    // Key 01 has no value and leaves no gap in the list, and 03 stays out because it belongs to
    // another section.
    EXPECT_EQ(loaded, (QStringList{u"a"_s, u"b"_s}));

    // With the folder gone, the last check can tell that a load without an object name does not
    // create it again.
    QDir(Option.TempDir).removeRecursively();
    loaded = QStringList{u"x"_s};
    LoadWhereHistory(u"S"_s, u"D"_s, u"O"_s, QString(), loaded);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Option.TempDir));
}

TEST_F(WhereHistoryTest, AFolderThatCannotBeMadeIsReported)
{
    // "work" is the parent of the temp folder, so a plain file of that name makes work/temp/
    // impossible to create.
    QFile blocker(m_dir.filePath(u"work"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
    blocker.close();
    QStringList loaded;
    // Loading throws as well, so a folder that cannot be made is not mistaken for an empty
    // history.
    EXPECT_THROW(LoadWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, loaded), TextFileError);
    EXPECT_THROW(SaveWhereHistory(u"S"_s, u"D"_s, u"O"_s, u"N"_s, {u"a"_s}), TextFileError);
}

} // namespace qvsub_where_test
