/*
 * Checks the conversion between QString and the bytes of text files, first in memory and then
 * through real files. Exact byte sequences are compared as well as round trips, because an encoder
 * and a decoder with the same mistake would still agree with each other. The file functions must
 * besides put the right byte order mark in front, and leave the old file whole when a write fails.
 */
#include "platform/text/textcodec.h"
#include "support/filesizelimit.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace textcodec_test {

using namespace Qt::StringLiterals;

namespace {

// Has to be encodable in every encoding of the round trip, ANSI included. The character 表 is 95 5C
// there, so its second byte looks like a backslash, and the CR LF pairs show any translation of
// line ends.
const QString kJapanese = u"SELECT 名前, 'ｶﾀｶﾅ' FROM 顧客表\r\n-- 全角～と半角~ \\\r\nＡＢＣ①\r\n"_s;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(TextCodec, FileRoundTripsEveryOptionCodeWithItsBom)
{
    struct Case { int code; QByteArray bom; };
    const Case cases[] = {
        {0, {}}, {1, {}}, {2, "\xEF\xBB\xBF"}, {3, "\xFF\xFE"}, {4, "\xFE\xFF"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TextCodec& codec = TextCodec::fromCode(c.code);
        const QString path = dir.filePath(u"f%1.sql"_s.arg(c.code));
        writeTextFile(path, kJapanese, codec);
        const QByteArray bytes = fileBytes(path);
        EXPECT_EQ(bytes.left(c.bom.size()), c.bom);
        // The comparison above is always true for an empty mark, so its absence needs a check of
        // its own.
        if (c.bom.isEmpty()) {
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
                         || bytes.startsWith("\xFE\xFF"));
        }
        EXPECT_EQ(readTextFile(path, codec), kJapanese);
    }
}

TEST(TextCodec, WritesTheBytesOtherProgramsExpect)
{
    struct Case { TextEncoding e; QString text; QByteArray bytes; };
    // For 日, U+65E5, UTF-7 cuts the bits into 011001 011110 0101 and fills up with 00: 25, 30 and
    // 20, written "ZeU". The "-" ends the run, since the "b" after it would otherwise read as
    // base64. The UTF-16 rows pass their length because they contain a zero byte.
    const Case cases[] = {
        {TextEncoding::Ansi, u"日本a"_s, "\x93\xFA\x96\x7B" "a"},
        {TextEncoding::Ansi, u"～\\ｱ"_s, "\x81\x60\x5C\xB1"},
        {TextEncoding::Utf7, u"日本語"_s, "+ZeVnLIqe-"},
        {TextEncoding::Utf7, u"a日b"_s, "a+ZeU-b"},
        {TextEncoding::Utf16BE, u"日a"_s, QByteArray("\x65\xE5\x00\x61", 4)},
        {TextEncoding::Utf16LE, u"日a"_s, QByteArray("\xE5\x65\x61\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TextCodec& codec = TextCodec::of(c.e);
        EXPECT_EQ(codec.encode(c.text), c.bytes);
        EXPECT_EQ(codec.decode(c.bytes), c.text);
    }
}

TEST(TextCodec, UnencodableCharactersBecomeQuestionMarksAndAreReported)
{
    bool lossy = false;
    // The emoji is two QChars but one character, so it gives a single question mark.
    EXPECT_EQ(TextCodec::of(TextEncoding::Ansi).encode(u"a한b😀c"_s, &lossy), QByteArray("a?b?c"));
    EXPECT_TRUE(lossy);
    // Cleared by hand, so that a true left from the call before can't be taken for a loss in this
    // one.
    lossy = false;
    EXPECT_EQ(TextCodec::of(TextEncoding::Ansi).encode(u"表"_s, &lossy), QByteArray("\x95\x5C"));
    EXPECT_FALSE(lossy);
    // A lone surrogate in the middle of a UTF-7 base64 run must not break the run.
    const QString broken = u"日"_s + QChar(0xD800) + u"本"_s;
    lossy = false;
    const QByteArray utf7 = TextCodec::of(TextEncoding::Utf7).encode(broken, &lossy);
    EXPECT_TRUE(lossy);
    EXPECT_EQ(TextCodec::of(TextEncoding::Utf7).decode(utf7), u"日?本"_s);
}

TEST(TextCodec, BrokenBytesDecodeToReplacementWithoutLosingTheRest)
{
    // A lead byte with nothing after it gives one replacement character. In the next line the
    // invalid FF must not swallow the "x" that follows.
    EXPECT_EQ(TextCodec::of(TextEncoding::Ansi).decode("ab\x93"), u"ab\uFFFD"_s);
    EXPECT_EQ(TextCodec::of(TextEncoding::Ansi).decode("\xFF" "x"), u"\uFFFDx"_s);
    // Three bytes make one whole UTF-16 unit, "a", and one byte left over, which becomes U+FFFD.
    EXPECT_EQ(TextCodec::of(TextEncoding::Utf16LE).decode(QByteArray("a\0b", 3)), u"a\uFFFD"_s);
    for (TextEncoding utf16 : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        EXPECT_EQ(TextCodec::of(utf16).decode(QByteArrayView()), QString());
        EXPECT_EQ(TextCodec::of(utf16).decode("x"), u"\uFFFD"_s);
    }
}

TEST(TextCodec, BomOfAnotherEncodingWinsWhenReading)
{
    const QString text = u"名前"_s;
    const TextCodec& ansi = TextCodec::of(TextEncoding::Ansi);
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        EXPECT_EQ(ansi.fromFile(TextCodec::of(e).toFile(text)), text);
    // A code outside the known options falls back to ANSI, whether too large or negative.
    EXPECT_EQ(TextCodec::fromCode(99).encoding(), TextEncoding::Ansi);
    EXPECT_EQ(TextCodec::fromCode(-1).encoding(), TextEncoding::Ansi);
}

TEST(TextCodec, LinesSplitAtAnyLineEndAndAreWrittenWithCrLf)
{
    EXPECT_EQ(splitTextLines(u"a\r\nb\nc\rd"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // A line end closes a line and doesn't open another: two line ends give two lines, the second
    // empty. Joining adds CR LF after each line, so the same text comes back.
    EXPECT_EQ(splitTextLines(u"a\r\n\r\n"_s), (QStringList{u"a"_s, u""_s}));
    EXPECT_EQ(joinTextLines({u"a"_s, u""_s}), u"a\r\n\r\n"_s);
}

TEST(TextCodec, FailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.txt"_s);
    // Starts as true, so the write has to clear it when nothing is lost.
    bool lossy = true;
    writeTextLines(path, {u"old"_s}, TextCodec::of(TextEncoding::Utf8), &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_THROW(writeTextFile(dir.filePath(u"missing/x.txt"_s), u"x", TextCodec::of(TextEncoding::Utf8)),
                 TextFileError);
    EXPECT_THROW(readTextFile(dir.filePath(u"none.txt"_s), TextCodec::of(TextEncoding::Utf8)), TextFileError);
    EXPECT_EQ(readTextLines(path, TextCodec::of(TextEncoding::Utf8)), QStringList{u"old"_s});
    // The failed calls must leave no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.txt"_s});
}

TEST(TextCodec, AFullDiskDuringTheLastWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"script.sql"_s);
    writeTextFile(path, u"select 1", TextCodec::of(TextEncoding::Utf8));
    const QByteArray before = fileBytes(path);
    {
        // The new text is small enough to wait in the file's write buffer until the commit.
        const FileSizeLimit full(rlim_t(before.size()));
        // The limit equals the old file's size and the new text is six bytes longer, so the write
        // can't complete and must be reported as an exception.
        EXPECT_THROW(writeTextFile(path, u"select 1, 2, 3", TextCodec::of(TextEncoding::Utf8)), TextFileError);
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"script.sql"_s});
}

} // namespace textcodec_test
