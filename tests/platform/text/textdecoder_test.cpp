#include "platform/text/textdecoder.h"

#include "platform/text/textcodec.h"
#include "support/qvtest.h"

namespace textdecoder_test {

using namespace Qt::StringLiterals;

// Whatever the cut, pieces decode to the text of the whole.
TEST(TextDecoder, EveryCutBetweenPiecesGivesTheWholeText)
{
    const QString text = u"ab表テ\\スト😀 ｶﾞ\r\n誤"_s;
    const struct {
        QByteArray charset;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"CP932", TextCodec::of(TextEncoding::Ansi).encode(u"ab表テ\\スト ｶﾞ\r\n誤"_s)},
        {"UTF-16LE", TextCodec::of(TextEncoding::Utf16LE).encode(text)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset.constData());
        const QString whole = c.charset == "CP932" ? u"ab表テ\\スト ｶﾞ\r\n誤"_s : text;
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            TextDecoder d(c.charset);
            QString got = d.decode(c.bytes.first(cut));
            got += d.decode(c.bytes.sliced(cut));
            got += d.finish();
            ASSERT_EQ(got, whole) << "cut at " << cut;
        }
        TextDecoder bytewise(c.charset);
        QString got;
        for (const char b : c.bytes)
            got += bytewise.decode(QByteArrayView(&b, 1));
        EXPECT_EQ(got + bytewise.finish(), whole);
    }
}

TEST(TextDecoder, InvalidAndUnfinishedBytesBecomeReplacementCharacters)
{
    TextDecoder utf8("UTF-8");
    EXPECT_EQ(utf8.decode("a\xff" "b\xe3\x81"), u"a\uFFFDb"_s);
    EXPECT_EQ(utf8.finish(), u"\uFFFD"_s);
    EXPECT_EQ(utf8.decode("c"), u"c"_s);   // a finished stream starts afresh

    TextDecoder sjis("CP932");
    EXPECT_EQ(sjis.decode("x\x95"), u"x"_s);
    EXPECT_EQ(sjis.finish(), u"\uFFFD"_s);
    EXPECT_THROW(TextDecoder("NO-SUCH-CHARSET"), std::runtime_error);
}

// Pieces decode as Qt decodes the whole, valid or not.
TEST(TextDecoder, Utf8MatchesQtsDecoderOnValidAndBrokenBytes)
{
    const QByteArray cases[] = {
        "plain ascii longer than eight bytes\n",
        u"日本語のテキスト ABC データ\r\n"_s.toUtf8(),
        u"é ß ¢ 😀 𠮷 \uFEFFbom"_s.toUtf8(),
        "\xef\xbb\xbf" "leading bom",
        "overlong \xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf end",
        "surrogates \xed\xa0\x80 \xed\xbf\xbf end",
        "beyond \xf4\x90\x80\x80 \xf5\x80\x80\x80 end",
        "stray \x80\xbf continuation, cut \xe3\x81" "a and \xe3" "b",
        QByteArray("nul \0 inside", 12),
    };
    for (const QByteArray& bytes : cases) {
        TextDecoder d("UTF-8");
        EXPECT_EQ(d.decode(bytes) + d.finish(), QString::fromUtf8(bytes)) << bytes.toHex().constData();
    }
    // Only the stream's first bytes can be a byte order mark; later it is text.
    TextDecoder marks("UTF-8");
    QString marked = marks.decode("\xef\xbb");
    marked += marks.decode("\xbf" "a");
    marked += marks.decode("\xef\xbb\xbf" "b");
    EXPECT_EQ(marked, u"a\uFEFFb"_s);
    // A held character that turns out broken loses nothing of the piece after it.
    TextDecoder broken("UTF-8");
    QString rest = broken.decode("x\xe3\x83");
    rest += broken.decode("\xe6\x97\xa5 ok");
    EXPECT_EQ(rest, QString::fromUtf8("x\xe3\x83\xe6\x97\xa5 ok"));
    // Random mixes of the pieces above, cut anywhere, against the whole decoded at once.
    // A closing "." keeps the end out of the held-back tail, which ends as one U+FFFD.
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        for (int k = 0; k < 12; ++k)
            bytes += cases[next() % std::size(cases)].left(int(next() % 40));
        bytes += '.';
        const qsizetype cut = qsizetype(next() % quint32(bytes.size() + 1));
        TextDecoder d("UTF-8");
        QString got = d.decode(bytes.first(cut));
        got += d.decode(bytes.sliced(cut));
        got += d.finish();
        TextDecoder whole("UTF-8");
        const QString expected = whole.decode(bytes) + whole.finish();
        ASSERT_EQ(expected, QString::fromUtf8(bytes)) << bytes.toHex().constData();
        ASSERT_EQ(got, expected) << bytes.toHex().constData() << " cut at " << cut;
    }
}

// Long text is decoded many characters at a time; an odd sequence anywhere in it, at every
// offset against those groups, still decodes as Qt decodes it, and the text around it too.
TEST(TextDecoder, OddSequencesAnywhereInLongTextMatchQt)
{
    const QByteArray base = u"日本語のテキスト ABC データ é ß ¢ 123 テスト\r\n"_s.toUtf8().repeated(3) + '.';
    const QByteArray odd[] = {
        "\xc0\xaf",         "\xc1\xbf",         "\xe0\x80\xaf", "\xe0\x9f\xbf", "\xed\xa0\x80",
        "\xed\xbf\xbf",     "\xf0\x9f\x98\x80", "\xf4\x90\x80\x80", "\xf5\x80", "\x80",
        "\xbf\xbf",         "\xe3\x81",         "\xe3",         "\xc3",         "\xff",
        "\xef\xbb\xbf",
    };
    for (const QByteArray& o : odd) {
        for (qsizetype at = 0; at < base.size(); ++at) {
            const QByteArray bytes = base.first(at) + o + base.sliced(at);
            TextDecoder d("UTF-8");
            ASSERT_EQ(d.decode(bytes) + d.finish(), QString::fromUtf8(bytes))
                << o.toHex().constData() << " at " << at;
        }
    }
}

} // namespace textdecoder_test
