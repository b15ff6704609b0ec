/*
 * Checks how SplitBatches cuts an SQL script at its go lines and how BatchText gives back the text
 * of each batch. One table of cases is run twice, first as a list of lines and then as a single
 * text, because both forms must agree on lines, separators and repeat counts. They differ in the
 * line ends of the returned text.
 */
#include "core/qvsub_batch.h"
#include "support/qvtest.h"

namespace qvsub_batch_test {

using namespace Qt::StringLiterals;

namespace {

// Line numbers start at 0, and lastLine is part of the batch. The separator lies outside that
// range.
struct Expected {
    QString text;
    int firstLine;
    int lastLine;
    int separatorLine;   // -1: the script's end closes the batch
    int count = 1;
};

struct SplitCase {
    const char* why;
    QStringList lines;
    BatchTrim trim;
    std::vector<Expected> batches;
};

const SplitCase kSplit[] = {
    {"no separator: one batch", {u"select 1"_s, u"select 2"_s}, BatchTrim::Trimmed,
     {{u"select 1\r\nselect 2"_s, 0, 1, -1}}},
    {"upper case and blanks around go separate", {u"a"_s, u"GO"_s, u"b"_s, u"  go\t"_s, u"c"_s}, BatchTrim::Trimmed,
     {{u"a"_s, 0, 0, 1}, {u"b"_s, 2, 2, 3}, {u"c"_s, 4, 4, -1}}},
    {"control characters are trimmed too", {u"a"_s, u"\u000bgo\f"_s, u"b"_s}, BatchTrim::Trimmed,
     {{u"a"_s, 0, 0, 1}, {u"b"_s, 2, 2, -1}}},
    {"a go with a comment separates", {u"a"_s, u"go -- x"_s, u"b"_s}, BatchTrim::Trimmed,
     {{u"a"_s, 0, 0, 1}, {u"b"_s, 2, 2, -1}}},
    {"go; and go as a word stay in the batch", {u"a"_s, u"go;"_s, u"gogo"_s}, BatchTrim::Trimmed,
     {{u"a\r\ngo;\r\ngogo"_s, 0, 2, -1}}},
    {"a repeat count", {u"insert t default values"_s, u"go 3"_s}, BatchTrim::Trimmed,
     {{u"insert t default values"_s, 0, 0, 1, 3}}},
    {"a trailing go runs no empty batch", {u"a"_s, u"go"_s}, BatchTrim::Trimmed, {{u"a"_s, 0, 0, 1}}},
    {"blank batches are skipped, lines kept as written", {u"go"_s, u"  "_s, u"go"_s, u"  a  "_s, u""_s, u"go"_s, u"\t"_s},
     BatchTrim::Trimmed, {{u"  a  \r\n"_s, 3, 4, 5}}},
    {"untrimmed: go with a blank stays in the batch", {u"a"_s, u"go "_s, u" go"_s, u"b"_s, u"Go"_s, u"c"_s},
     BatchTrim::Untrimmed, {{u"a\r\ngo \r\n go\r\nb"_s, 0, 3, 4}, {u"c"_s, 5, 5, -1}}},
    {"untrimmed: a count or a comment still separates", {u"a"_s, u"go 2"_s, u"b"_s, u"go -- end"_s},
     BatchTrim::Untrimmed, {{u"a"_s, 0, 0, 1, 2}, {u"b"_s, 2, 2, 3}}},
};

// A template because the script may be a QStringList or a QStringView; BatchText needs the same
// script that was split, since a batch holds positions.
template <class Script>
void expectBatches(const Script& script, const std::vector<SqlBatch>& got, const std::vector<Expected>& want)
{
    // Has to be fatal, as the loop below indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BatchText(script, got[i]), want[i].text);
        EXPECT_EQ(got[i].firstLine, want[i].firstLine);
        EXPECT_EQ(got[i].lastLine, want[i].lastLine);
        EXPECT_EQ(got[i].separatorLine, want[i].separatorLine);
        EXPECT_EQ(got[i].count, want[i].count);
    }
}

} // namespace

TEST(SplitBatches, SeparatesAtGoLinesOnly)
{
    for (const SplitCase& c : kSplit) {
        SCOPED_TRACE(c.why);
        expectBatches(c.lines, SplitBatches(c.lines, c.trim), c.batches);
    }
}

TEST(SplitBatches, TextKeepsItsLineEndsAndLinesMatchTheList)
{
    for (const SplitCase& c : kSplit) {
        SCOPED_TRACE(c.why);
        // The same script as one text gives the same batches, joined by its own line ends.
        std::vector<Expected> want = c.batches;
        // Lines from a list are joined with \r\n, whereas a single text keeps its own ends, here
        // \n.
        for (Expected& e : want)
            e.text.replace(u"\r\n"_s, u"\n"_s);
        // Named so that it outlives the views made from it.
        const QString text = c.lines.join(u'\n');
        expectBatches(QStringView(text), SplitBatches(QStringView(text), c.trim), want);
    }
    const QString crlf = u"a\r\nb\r\ngo\r\nc\r\n"_s;
    expectBatches(QStringView(crlf), SplitBatches(QStringView(crlf)), {{u"a\r\nb"_s, 0, 1, 2}, {u"c"_s, 3, 3, -1}});
    const QString endsWithGo = u"a\r\nGo 2\r\n"_s;
    expectBatches(QStringView(endsWithGo), SplitBatches(QStringView(endsWithGo)), {{u"a"_s, 0, 0, 1, 2}});
    EXPECT_TRUE(SplitBatches(QStringView()).empty());
}

} // namespace qvsub_batch_test
