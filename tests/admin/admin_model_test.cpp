// The administration windows' size texts and the quoting every one of their statements uses.
#include "admin/admin_model.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "objects/common/scriptenv_sql.h"

#include <gtest/gtest.h>

namespace admin_model_test {

using namespace Qt::StringLiterals;

TEST(AdminSizeText, PagesAndMegabytes)
{
    struct Case {
        const char* why;
        qint64 pages;
        QString mb;
    };
    // A page is 8 KB, so 128 pages make a megabyte: 137 / 128 = 1.0703125, which has to come out
    // in full. The last row checks that the count is not cut to 32 bits: 2^40 / 128 = 8589934592.
    const Case cases[] = {
        {"seven exact decimals", 137, u"1.0703125"_s},
        {"whole megabytes have no point", 1280, u"10"_s},
        {"half a megabyte", 64, u"0.5"_s},
        {"no pages", 0, u"0"_s},
        {"beyond 32 bits", qint64(1) << 40, u"8589934592"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PagesToMBText(c.pages), c.mb);
    }
    EXPECT_EQ(MBToPages(10), 1280);
    EXPECT_EQ(MBToPages(1), 128);
}

TEST(AdminSizeText, MegabyteCellsBecomeKilobytes)
{
    struct Case {
        QString cell;
        QString kb;
    };
    // Cells are multiplied by 1024, so 0.1 becomes 102.4 and keeps its fraction; blanks around the
    // number are accepted even by the strict reading.
    const Case cases[] = {
        {u"10"_s, u"10240"_s}, {u"0.5"_s, u"512"_s}, {u"0.1"_s, u"102.4"_s}, {u" 1.5 "_s, u"1536"_s}, {u"0"_s, u"0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        EXPECT_EQ(MBCellToKBText(c.cell, NumberRead::Strict), c.kb);
    }
    // Plain text, an empty cell, a grouping comma and a value beyond the range of a double are
    // refused alike. The lenient reading turns them into 0, while the strict one throws, so the
    // caller can tell them from a real 0.
    for (const QString& junk : {u"abc"_s, QString(), u"1,024"_s, u"1e999"_s}) {
        SCOPED_TRACE(junk.toStdString());
        EXPECT_EQ(MBCellToKBText(junk, NumberRead::Lenient), u"0"_s);
        EXPECT_THROW((void)MBCellToKBText(junk, NumberRead::Strict), NumberTextError);
    }
}

TEST(AdminSizeText, RoundedMegabytesAndUsedShare)
{
    // The second argument is the number of decimals; they are written out even when zero, unlike
    // in PagesToMBText().
    EXPECT_EQ(PagesToRoundedMBText(10240, 0), u"80"_s);
    EXPECT_EQ(PagesToRoundedMBText(128, 2), u"1.00"_s);
    EXPECT_EQ(PagesToRoundedMBText(0, 2), u"0.00"_s);
    // 1 page is 0.0078125 MB: 0.78125 hundredths round to 1; 2 pages (1.5625) to 2.
    EXPECT_EQ(PagesToRoundedMBText(1, 2), u"0.01"_s);
    EXPECT_EQ(PagesToRoundedMBText(16, 2), u"0.12"_s) << "12.5 hundredths go to the even 12";
    EXPECT_EQ(PagesToRoundedMBText(48, 2), u"0.38"_s) << "37.5 hundredths go to the even 38";
    EXPECT_EQ(PagesToRoundedMBText(192, 0), u"2"_s) << "1.5 MB is written away from zero";

    // The share is used * 1000 / size: 128 * 1000 / 10240 = 12.5, a tie that shows the rounding
    // rule. A size of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(UsedPerMille(128, 10240), 12) << "12.5 goes to the even 12";
    EXPECT_EQ(UsedPerMille(384, 10240), 38) << "37.5 goes to the even 38";
    EXPECT_EQ(UsedPerMille(10240, 10240), 1000);
    EXPECT_EQ(UsedPerMille(5, 0), 0) << "a file of size 0";
}

TEST(AdminSizeText, ListUnitsAreGroupedAndRightAligned)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // 1234567890 / 1048576 is about 1177.38, shown with one decimal as 1,177.4; bytes have no
    // decimals. Shorter texts are padded on the left to nine characters, the length of 1,234,567.
    EXPECT_EQ(SizeUnitText(1234567890, SizeUnit::MB, japanese), u"  1,177.4"_s);
    EXPECT_EQ(SizeUnitText(1234567, SizeUnit::KB, japanese), u"  1,205.6"_s);
    EXPECT_EQ(SizeUnitText(1234567, SizeUnit::B, japanese), u"1,234,567"_s);
    EXPECT_EQ(SizeUnitText(0, SizeUnit::B, japanese), u"        0"_s);
    // The C locale leaves grouping out by default; the lists group anyway.
    EXPECT_EQ(SizeUnitText(1234567, SizeUnit::B, QLocale::c()), u"1,234,567"_s);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(SizeUnitText(1234567, SizeUnit::KB, german), u"  1.205,6"_s) << "the locale's own separators";
    EXPECT_EQ(SizeUnitOf(u"KB"_s), SizeUnit::KB);
    EXPECT_EQ(SizeUnitOf(u"B"_s), SizeUnit::B);
    EXPECT_EQ(SizeUnitOf(u"MB"_s), SizeUnit::MB);
}

// One rule for the statements of every administration window: catalog names raw, typed
// text as typed, names and paths as N'…' literals.
TEST(ServerPaths, JoinWithTheServersOwnSeparator)
{
    struct Case {
        const char* why;
        QString folder;
        QString joined;
    };
    // The folder's own text decides the separator: the mixed path has both kinds and gets a
    // backslash. A separator already at the end is not doubled, and an empty folder gives the bare
    // file name.
    const Case cases[] = {
        {"a Windows server", u"C:\\Backup"_s, u"C:\\Backup\\x.bak"_s},
        {"a Linux server", u"/var/opt/mssql/data"_s, u"/var/opt/mssql/data/x.bak"_s},
        {"a folder ending in its separator", u"/var/opt/mssql/data/"_s, u"/var/opt/mssql/data/x.bak"_s},
        {"a share", u"\\\\nas\\bak\\"_s, u"\\\\nas\\bak\\x.bak"_s},
        {"both kinds: a Windows path", u"C:\\a/b"_s, u"C:\\a/b\\x.bak"_s},
        {"no folder: the server's default", QString(), u"x.bak"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(JoinServerPath(c.folder, u"x.bak"_s), c.joined);
    }
}

TEST(AdminQuoting, CatalogNamesCannotEndTheirBrackets)
{
    // Option is global, so it is saved here and put back as the last step.
    const TqvOption saved = Option;
    Option.UseLowerName = false;
    struct Case {
        const char* why;
        QString name;
        QString bracketed;
    };
    // Every ] is doubled and one pair is put around the result: a]b gives [a]]b]. A ] inside a
    // name then cannot close the bracket early, and the text after it stays part of the name.
    const Case raw[] = {
        {"inner ] doubled", u"a]b"_s, u"[a]]b]"_s},
        {"a name that would end the statement", u"x]; drop database prod --"_s, u"[x]]; drop database prod --]"_s},
        {"a catalog name starting with [ is not taken as quoted", u"[Orders]"_s, u"[[Orders]]]"_s},
        {"a Japanese name", u"売上"_s, u"[売上]"_s},
    };
    for (const Case& c : raw) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BracketRawName(c.name, true), c.bracketed);
        EXPECT_EQ(Use(c.name, BracketRule{.always = true, .raw = true}), u"use "_s + c.bracketed + u"\r\n"_s);
    }
    // BracketName() takes brackets around typed text as quoting already done, where
    // BracketRawName() above adds another pair.
    EXPECT_EQ(BracketName(u"[My DB]"_s), u"[My DB]"_s) << "typed brackets stay";
    EXPECT_EQ(BracketName(u"My DB"_s), u"[My DB]"_s);

    // The literal is closed by a single quote, so an inner one is doubled.
    EXPECT_EQ(NameLiteral(u"売上_FG"_s), u"N'売上_FG'"_s);
    EXPECT_EQ(NameLiteral(u"O'Brien"_s), u"N'O''Brien'"_s);
    EXPECT_EQ(NameLiteral(u"D:\\data\\x.mdf"_s), u"N'D:\\data\\x.mdf'"_s) << "server paths keep their backslashes";
    Option = saved;
}

} // namespace admin_model_test
