#include "platform/text/textdecoder.h"

#include "platform/text/textcodec.h"
#include "support/qvtest.h"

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
