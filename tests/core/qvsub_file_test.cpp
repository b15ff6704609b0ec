/*
 * Checks the helpers that make file names usable and free: removing characters, cutting to the
 * 255-byte limit, numbering around existing files, recognising extensions and ending folder paths
 * in one slash. Tests that depend on existing files create them in a temporary folder of their
 * own. Expected lengths are written out, so a change to the limit or the numbering shows as a
 * different name.
 */
#include "core/qvsub_file.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qvsub_file_test {

using namespace Qt::StringLiterals;

namespace {

// Creates an empty file. The assertion leaves this helper alone, so on failure the calling test
// still runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(ValidFileName, DeletesTheNineCharactersAndCapsTo255Bytes)
{
    EXPECT_EQ(ValidFileName(u"a/b*c?d\\e:f<g>h\"i|j.k"_s), u"abcdefghij.k"_s);
    EXPECT_EQ(ValidFileName(u"SRV.DB1.dbo.T1"_s), u"SRV.DB1.dbo.T1"_s);
    // The character takes three bytes in UTF-8, so 200 of them are 600 bytes and 85 fill the limit
    // exactly.
    const QString longName = ValidFileName(QString(200, QChar(u'表')));
    EXPECT_EQ(longName.toUtf8().size(), 255);
    EXPECT_EQ(longName, QString(85, QChar(u'表')));
}

TEST(FitFileName, CutsTheNameButKeepsFolderAndExtension)
{
    const QString dir = u"/tmp/x.y/"_s;
    const QString fitted = FitFileName(dir + QString(300, u'a') + u".sql"_s);
    // 251 letters and the four characters of .sql make 255. The dot in the folder x.y must not be
    // taken for the start of the extension.
    EXPECT_EQ(fitted, dir + QString(251, u'a') + u".sql"_s);
    EXPECT_EQ(FitFileName(u"/tmp/short.sql"_s), u"/tmp/short.sql"_s);
    // A surrogate pair is never cut in half.
    const QString emoji = u"😀"_s;
    QString many;
    for (int i = 0; i < 70; ++i)
        many += emoji;
    // Each emoji is four bytes in UTF-8 and two QChars. 63 of them take 252 bytes and a 64th would
    // pass 255, so 126 QChars remain.
    EXPECT_EQ(FitFileName(many), many.left(126));
}

TEST(UniqueFileName, NumbersFromOneAndNeverReturnsAnExistingFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"report.xlsx"_s);
    EXPECT_EQ(UniqueFileName(name), name);
    const QString tooLong = dir.filePath(QString(300, u'r') + u".xlsx"_s);
    EXPECT_EQ(UniqueFileName(tooLong), dir.filePath(QString(250, u'r') + u".xlsx"_s));
    touch(name);
    EXPECT_EQ(UniqueFileName(name), dir.filePath(u"report01.xlsx"_s));
    // Occupies 01 to 99, so the next number needs a third digit: two digits are a minimum width
    // and not a limit.
    for (int n = 1; n <= 99; ++n)
        touch(dir.filePath(u"report%1.xlsx"_s.arg(n, 2, 10, QChar(u'0'))));
    EXPECT_EQ(UniqueFileName(name), dir.filePath(u"report100.xlsx"_s));
    touch(dir.filePath(u"report100.xlsx"_s));
    EXPECT_EQ(UniqueFileName(name), dir.filePath(u"report101.xlsx"_s));
    const QString bare = dir.filePath(u"noext"_s);
    touch(bare);
    EXPECT_EQ(UniqueFileName(bare), dir.filePath(u"noext01"_s));
}

TEST(UniqueFileName, ALongNameCutToAnExistingFileGetsANumber)
{
    QTemporaryDir dir;
    const QString tooLong = dir.filePath(QString(300, u'r') + u".xlsx"_s);
    touch(dir.filePath(QString(250, u'r') + u".xlsx"_s));
    // The stem gives way to the number: 247 letters, two digits and five characters of extension
    // are 254 bytes, and a third digit would still fit.
    EXPECT_EQ(UniqueFileName(tooLong), dir.filePath(QString(247, u'r') + u"01.xlsx"_s));
}

TEST(ReportFileName, SanitisesTheNameNumbersUpTo99AndThenGivesNone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    EXPECT_EQ(ReportFileName(folder, u"a/b:c"_s, u".xlsx"_s), dir.filePath(u"abc.xlsx"_s));
    // The folder may lack its slash and the extension its dot. A name of two dots would mean the
    // parent folder, so it becomes two underscores.
    EXPECT_EQ(ReportFileName(dir.path(), u".."_s, u"xlsx"_s), dir.filePath(u"__.xlsx"_s));
    const QString first = ReportFileName(folder, u"Sales"_s, u".xlsx"_s);
    EXPECT_EQ(first, dir.filePath(u"Sales.xlsx"_s));
    touch(first);
    EXPECT_EQ(ReportFileName(folder, u"Sales"_s, u".xlsx"_s), dir.filePath(u"Sales01.xlsx"_s));
    for (int n = 1; n <= 98; ++n)
        touch(dir.filePath(u"Sales%1.xlsx"_s.arg(n, 2, 10, QChar(u'0'))));
    EXPECT_EQ(ReportFileName(folder, u"Sales"_s, u".xlsx"_s), dir.filePath(u"Sales99.xlsx"_s));
    touch(dir.filePath(u"Sales99.xlsx"_s));
    // With Sales and Sales01 to Sales99 all taken, the result is empty, where UniqueFileName would
    // go on to 100. Callers must check for it.
    EXPECT_EQ(ReportFileName(folder, u"Sales"_s, u".xlsx"_s), QString());
}

TEST(IsKnownFileExt, ComparesTheLowerCasedExtensionOfTheNamePart)
{
    struct Case { QString name; bool known; };
    // What follows the last dot of the last path part decides. So dir.sql/file has no extension,
    // and a.sql.bak is judged by bak.
    const Case cases[] = {
        {u"/home/u/Book.XLSX"_s, true}, {u"macro.qvmcr"_s, true}, {u"a.sql"_s, true},
        {u"README"_s, false},           {u"dir.sql/file"_s, false}, {u"a.sql.bak"_s, false},
        {u"archive.tar.gz"_s, false},   {u"a."_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IsKnownFileExt(c.name), c.known);
    }
}

TEST(ShortPathWithBackslash, ExistingPathsGetExactlyOneSlash)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"a b;c"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // A missing folder gives an empty string and not a lone slash, which would point to the root.
    const struct {
        const char* why;
        QString in;
        QString out;
    } cases[] = {
        {"folder without slash", folder, folder + u'/'},
        {"folder with slash", folder + u'/', folder + u'/'},
        {"folder with doubled slash", folder + u"//"_s, folder + u'/'},
        {"root", u"/"_s, u"/"_s},
        {"empty", u""_s, u""_s},
        {"missing", dir.filePath(u"missing"_s), u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ShortPathWithBackslash(c.in), c.out);
    }
}

} // namespace qvsub_file_test
