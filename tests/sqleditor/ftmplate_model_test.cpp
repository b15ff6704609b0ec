/*
 * Exercises the reader behind the SQL reference window without opening a window. Lines are parsed
 * into categories and entries, the entries are offered as a tree that a find text can narrow, and
 * a chosen entry is assembled with the entries its <name> references lead to. The tree and the
 * assembling step meet in the entry index: a node carries it and AssembleTemplate takes it.
 * Further tests cover decoding the bytes of a file, listing the version files of a folder, and the
 * sample kept in the source tree.
 */
#include "platform/text/textcodec.h"
#include "sqleditor/ftmplate_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>

namespace ftmplate_model_test {

using namespace Qt::StringLiterals;

namespace {
// The %%% line opens a category, the two lines with a bracketed name open entries, and <FROM句> in
// the first body refers to the second entry.
const QStringList kExample = {
    u"%%%SELECT"_s, u"【 SELECT 】 基本構文"_s, u"SELECT * FROM <FROM句>"_s, u"【 FROM句 】"_s, u"FROM t"_s,
};

QStringList captions(const std::vector<TemplateNode>& nodes)
{
    QStringList list;
    for (const TemplateNode& n : nodes)
        list.append(n.caption);
    return list;
}
}

TEST(TemplateFile, ExampleGivesOneCategoryAndShowsReferencedEntriesAfterTheChosen)
{
    const TemplateFile file = ParseTemplate(kExample);
    const std::vector<TemplateNode> tree = TemplateTree(file, QString());
    ASSERT_EQ(captions(tree), QStringList{u"SELECT"_s});
    // A category node carries -1, since it has no entry to assemble.
    EXPECT_EQ(tree[0].entry, -1);
    EXPECT_EQ(captions(tree[0].children), (QStringList{u"SELECT"_s, u"FROM句"_s}));

    const AssembledTemplate text = AssembleTemplate(file, tree[0].children[0].entry);
    EXPECT_EQ(text.lines, (QStringList{u"【 SELECT 】 基本構文"_s, u"SELECT * FROM <FROM句>"_s, u"【 FROM句 】"_s, u"FROM t"_s}));
    // Rows count from 0 over the assembled lines: heading 0, its body 1, so the referenced heading
    // stands at 2.
    EXPECT_EQ(text.headingRows, (std::vector<int>{0, 2}));
}

TEST(TemplateFile, ReferencesAreFollowedDepthFirstAndEachEntryOnce)
{
    // From A the first reference is <b>. In B, <a> is already shown and <d> leads to D, whose <c>
    // brings in C before the <C> of A is reached. That gives A, B, D, C, and <zz> stays in the
    // text although it names nothing.
    const TemplateFile file = ParseTemplate({
        u"【 A 】"_s, u"see <b> and <C>"_s,
        u"【 B 】"_s, u"back to <a>, on to <d>, nowhere <zz>"_s,
        u"【 C 】"_s, u"c body"_s,
        u"【 D 】"_s, u"d body <c>"_s,
        u"【 b 】"_s, u"a second B never counts"_s,
    });
    EXPECT_EQ(AssembleTemplate(file, 0).lines,
              (QStringList{u"【 A 】"_s, u"see <b> and <C>"_s, u"【 B 】"_s, u"back to <a>, on to <d>, nowhere <zz>"_s,
                           u"【 D 】"_s, u"d body <c>"_s, u"【 C 】"_s, u"c body"_s}));
    // Names match without regard to case and the first entry wins: B has index 1, the later b
    // would be 4.
    EXPECT_EQ(FindTemplateEntry(file, u"b"_s), 1);
    EXPECT_EQ(FindTemplateEntry(file, u"zz"_s), -1);
}

TEST(TemplateFile, LineKindsAndNames)
{
    EXPECT_EQ(TemplateHeadingName(u"【 SELECT 】 text"_s), u"SELECT"_s);
    EXPECT_EQ(TemplateHeadingName(u"【 no close"_s), QString());
    EXPECT_EQ(TemplateCategoryName(u"%%%DDL 文"_s), u"DDL 文"_s);
    EXPECT_FALSE(IsTemplateHeading(u"【SELECT 】"_s)) << "the blank after the bracket is part of the mark";

    // A heading before any category stands at the top; lines before the first heading are
    // not part of any entry, and a body ends at the next category line.
    const TemplateFile file = ParseTemplate(
        {u"intro"_s, u"【 early 】"_s, u"e"_s, u"%%%CAT"_s, u"【 late"_s, u"l"_s, u"%%%EMPTY"_s, u"after"_s});
    const std::vector<TemplateNode> tree = TemplateTree(file, QString());
    EXPECT_EQ(captions(tree), (QStringList{u"early"_s, u"CAT"_s, u"EMPTY"_s}));
    // A heading whose bracket is not closed still opens an entry, but its name and so its caption
    // are empty.
    EXPECT_EQ(captions(tree[1].children), QStringList{QString()});
    // Entry indexes run through the whole file and not per category: early is 0, so the unclosed
    // heading under CAT is 1.
    EXPECT_EQ(AssembleTemplate(file, 1).lines, (QStringList{u"【 late"_s, u"l"_s}));
}

TEST(TemplateFile, FindKeepsEntriesWhoseAssembledTextHoldsTheWordAndEveryCategory)
{
    const TemplateFile file = ParseTemplate({
        u"%%%QUERY"_s, u"【 SELECT 】"_s, u"SELECT * FROM <FROM句>"_s, u"【 FROM句 】"_s, u"FROM t"_s,
        u"【 lower 】"_s, u"select in lower case"_s, u"【 uses 】"_s, u"see <SELECT>"_s,
        u"%%%OTHER"_s, u"【 DROP 】"_s, u"DROP TABLE t"_s,
    });
    // The word is matched with its case, so the entry with "select in lower case" drops out. OTHER
    // keeps its place with no children.
    const std::vector<TemplateNode> tree = TemplateTree(file, u"SELECT"_s);
    EXPECT_EQ(captions(tree), (QStringList{u"QUERY"_s, u"OTHER"_s}));
    EXPECT_EQ(captions(tree[0].children), (QStringList{u"SELECT"_s, u"uses"_s}));
    EXPECT_TRUE(tree[1].children.empty());
    EXPECT_EQ(TemplateTree(file, u"  "_s)[0].children.size(), 4u) << "a blank find text filters nothing";
}

TEST(TemplateFile, EncodingFollowsTheMarkElseUtf8ElseCp932)
{
    const QString text = u"【 選択 】\r\nＳＥＬＥＣＴ"_s;
    EXPECT_EQ(DecodeTemplateText(text.toUtf8()), text);
    EXPECT_EQ(DecodeTemplateText(TextCodec::of(TextEncoding::Utf8).toFile(text)), text);
    EXPECT_EQ(DecodeTemplateText(TextCodec::of(TextEncoding::Utf16LE).toFile(text)), text);
    // These bytes have no mark and do not form valid UTF-8 (the first is 0x81, which cannot start
    // a character), so decoding reaches its last choice.
    EXPECT_EQ(DecodeTemplateText(TextCodec::of(TextEncoding::Ansi).encode(text)), text);
}

TEST_F(TempHomeTest, VersionsAreTheTemplateFilesInUpperCaseAndOrder)
{
    for (const QString& name : {u"v2019.tpl"_s, u"V2008.tpl"_s, u"notes.txt"_s}) {
        QFile f(home.path() + u'/' + name);
        // Opening for writing creates an empty file, which is enough here because the listing goes
        // by file names.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::vector<TemplateVersion> versions = TemplateVersions(home.path());
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].caption, u"V2008"_s);
    EXPECT_EQ(versions[1].caption, u"V2019"_s);
    EXPECT_EQ(QFileInfo(versions[1].path).fileName(), u"v2019.tpl"_s) << "the file keeps its own name";
}

TEST(TemplateFile, ShippedSampleIsAWellFormedReference)
{
    // The path is built from QV_SOURCE_DIR, so the test needs the source tree in place when it
    // runs.
    const TemplateFile file = LoadTemplateFile(QStringLiteral(QV_SOURCE_DIR) + u"/src/app/templates/TSQL.tpl"_s);
    const std::vector<TemplateNode> tree = TemplateTree(file, QString());
    EXPECT_EQ(captions(tree), (QStringList{u"SELECT"_s, u"データ更新"_s, u"定義"_s, u"関数"_s, u"トランザクション"_s}));
    // Every reference names an entry, so nothing the sample points to is missing.
    for (const TemplateEntry& entry : file.entries) {
        SCOPED_TRACE(entry.name.toStdString());
        EXPECT_FALSE(entry.name.isEmpty());
        // The entry is looked up by name again, so a repeated name would assemble its first entry
        // twice and the later one not at all.
        const AssembledTemplate text = AssembleTemplate(file, FindTemplateEntry(file, entry.name));
        for (const QString& line : text.lines) {
            // Each '<' is paired with the next '>' on the same line. "a < b" finds none (close is
            // -1) and is passed over, while "a <> b" would be looked up as an empty name.
            for (qsizetype open = line.indexOf(u'<'); open >= 0; open = line.indexOf(u'<', open + 1)) {
                const qsizetype close = line.indexOf(u'>', open);
                if (close > open) {
                    EXPECT_GE(FindTemplateEntry(file, line.mid(open + 1, close - open - 1)), 0) << line.toStdString();
                }
            }
        }
    }
}

} // namespace ftmplate_model_test
