// Report-definition documents: what the readers accept and refuse, how several XLSDEF
// elements combine, the written file, the folder listing, definition names and renames,
// where a form is found, and the main window's report tags.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "datatools/datatoolsinstall.h"
#include "datatools/xlsdef_sql.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/fobject_fakes_test.h"
#include "support/filesizelimit.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <optional>

namespace xlsdef_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// A definition folder of its own and the option's extension, both put back afterwards.
class DefinitionFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AppDataDir and Option are globals, so their values are kept for TearDown. The new folder
        // is not created here: put() makes it, and tests that start with writeReportDefinition
        // rely on that function to make it.
        m_appDataDir = AppDataDir;
        m_excelExt = Option.ExcelExt;
        AppDataDir = m_dir.path() + u"/data/"_s;
        Option.ExcelExt = u".xlsx"_s;
    }
    void TearDown() override
    {
        AppDataDir = m_appDataDir;
        Option.ExcelExt = m_excelExt;
    }
    QString folder() const { return ReportDefinitionFolder(); }
    void put(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = folder() + relative;
        // A failed ASSERT in a helper ends the helper alone; the calling test goes on with the
        // failure recorded. mkpath covers nested names such as y.def/inner.def.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // QDir name filters ignore case unless told otherwise, so this would also show a file such as
    // upper.DEF, which listReportDefinitions leaves out.
    QStringList defFiles() const { return QDir(folder()).entryList({u"*.def"_s}, QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_dir;
    QString m_appDataDir;
    QString m_excelExt;
};

QByteArray document(const QByteArray& rootAttributes, const QByteArray& body, const QByteArray& root = "QVDOC")
{
    // rootAttributes is joined straight to the tag name, so a text that is not empty has to start
    // with a blank.
    return "<?xml version=\"1.0\"?>\n<" + root + rootAttributes + ">" + body + "</" + root + ">\n";
}

const QByteArray kOneDefinition =
    "<XLSDEF XLSFILE=\"form.xlsx\" BODYTOP=\"5\" BODYCOUNT=\"10\" OUTPUTTYPE=\"1\" TYPE=\"TABLE\">"
    "<HEADER NAME=\"TABLENAME\" ROW=\"2\" COL=\"3\"/></XLSDEF>";

} // namespace

TEST_F(DefinitionFolderTest, VersionsRootsAndBrokenFilesAreReadOrRefused)
{
    using Kind = ReportDefinitionError::Kind;
    struct Case {
        const char* why;
        QByteArray bytes;
        std::optional<Kind> refused;
    };
    // The version is judged as a number: 1.5, 2 and 2.0 pass, 2.5 does not. A version that is
    // absent or no number, like a root in the wrong case, counts as unsupported and not as
    // malformed. The cut at 80 bytes falls inside the XLSDEF start tag (22 bytes of declaration
    // and 25 of root come before it), so a good version has gone by before the XML breaks.
    const Case cases[] = {
        {"version 2", document(" QVDOC-VERSION=\"2\"", kOneDefinition), std::nullopt},
        {"version 1.5", document(" QVDOC-VERSION=\"1.5\"", kOneDefinition), std::nullopt},
        {"version 2.0", document(" QVDOC-VERSION=\"2.0\"", kOneDefinition), std::nullopt},
        {"version 2.5", document(" QVDOC-VERSION=\"2.5\"", kOneDefinition), Kind::Unsupported},
        {"no version", document("", kOneDefinition), Kind::Unsupported},
        {"version no number", document(" QVDOC-VERSION=\"x\"", kOneDefinition), Kind::Unsupported},
        {"root in lower case", document(" QVDOC-VERSION=\"2\"", kOneDefinition, "qvdoc"), Kind::Unsupported},
        {"cut short", document(" QVDOC-VERSION=\"2\"", kOneDefinition).left(80), Kind::Malformed},
        {"empty file", QByteArray(), Kind::Malformed},
        {"no XML at all", "TYPE=TABLE", Kind::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        put(u"d.def"_s, c.bytes);
        try {
            const ReportDefinition def = readReportDefinition(folder() + u"d.def"_s, Merge::All);
            // Reached only if nothing was thrown, so a case that should be refused fails here.
            EXPECT_FALSE(c.refused.has_value());
            EXPECT_EQ(def.type, u"TABLE"_s);
            EXPECT_EQ(def.bodyTop, 5);
        } catch (const ReportDefinitionError& e) {
            ASSERT_TRUE(c.refused.has_value()) << e.what();
            EXPECT_EQ(e.kind(), *c.refused);
            EXPECT_EQ(e.message(), *c.refused == Kind::Malformed ? u"指定されたファイルの形式を認識できません。"_s
                                                                 : u"このバージョンのファイルには対応していません。"_s);
        }
    }
    // A file that is not there gives a TextFileError; the refusals above, which concern the
    // contents, are ReportDefinitionError.
    EXPECT_THROW((void)readReportDefinition(folder() + u"missing.def"_s, Merge::All), TextFileError);
}

TEST_F(DefinitionFolderTest, KeysNumbersAndSectionsReadAsTheWritersNeedThem)
{
    // Sections interleaved, an unknown key and type, missing and broken numbers, and a
    // child of another name.
    put(u"d.def"_s, document(" QVDOC-VERSION=\"2\"",
                             "<OTHER/><XLSDEF XLSFILE=\" a b \" BODYTOP=\"x\" TYPE=\"PACKAGE\">"
                             "<HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"2\"/>"
                             "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"1\"/>"
                             "<NOTE NAME=\"SEQ\" ROW=\"9\" COL=\"9\"/>"
                             "<BODY NAME=\"NOSUCHKEY\"/>"
                             "<HEADER NAME=\"DATABASE\" ROW=\"1\" COL=\"4\"/>"
                             "</XLSDEF>"));
    const ReportDefinition def = readReportDefinition(folder() + u"d.def"_s, Merge::All);
    EXPECT_EQ(def.xlsFile, u" a b "_s) << "kept as written";
    // "x" is no number, and BODYCOUNT and OUTPUTTYPE are absent; each reads as 0 instead of making
    // the file refused.
    EXPECT_EQ(def.bodyTop, 0);
    EXPECT_EQ(def.bodyCount, 0);
    EXPECT_EQ(def.outputType, 0);
    EXPECT_EQ(def.type, u"OBJECT"_s);
    // The HEADER items keep their document order although BODY2, NOTE and BODY elements stand
    // between them.
    EXPECT_EQ(def.header, (QList<ReportItem>{{u"SCHEMA"_s, 1, 2}, {u"DATABASE"_s, 1, 4}}));
    // An unknown key is not dropped: it becomes OBJECT, and its missing ROW and COL read as 0.
    EXPECT_EQ(def.body, (QList<ReportItem>{{u"OBJECT"_s, 0, 0}}));
    EXPECT_EQ(def.body2, (QList<ReportItem>{{u"CONSTNAME"_s, 1, 1}}));
}

TEST_F(DefinitionFolderTest, ASecondDefinitionElementMergesOrIsChosenByTheReader)
{
    put(u"d.def"_s, document(" QVDOC-VERSION=\"2\"",
                             kOneDefinition +
                                 "<XLSDEF XLSFILE=\"second.xlsx\" BODYTOP=\"7\" BODYCOUNT=\"1\" TYPE=\"VIEW\">"
                                 "<HEADER NAME=\"VIEWNAME\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/>"
                                 "</XLSDEF>"));
    const QString path = folder() + u"d.def"_s;
    // Merge::All takes the settings from the last element but appends the items, so both headers
    // are there.
    const ReportDefinition all = readReportDefinition(path, Merge::All);
    EXPECT_EQ(all.xlsFile, u"second.xlsx"_s);
    EXPECT_EQ(all.bodyTop, 7);
    EXPECT_EQ(all.outputType, 0) << "the later element replaces every setting";
    EXPECT_EQ(all.type, u"VIEW"_s);
    EXPECT_EQ(all.header, (QList<ReportItem>{{u"TABLENAME"_s, 2, 3}, {u"VIEWNAME"_s, 1, 1}}));
    EXPECT_EQ(all.body, (QList<ReportItem>{{u"SEQ"_s, 1, 1}}));

    // Merge::FirstSettings keeps to the first element: the second one's SEQ does not appear,
    // although the first has no body of its own.
    const ReportDefinition first = readReportDefinition(path, Merge::FirstSettings);
    EXPECT_EQ(first.xlsFile, u"form.xlsx"_s);
    EXPECT_EQ(first.header, (QList<ReportItem>{{u"TABLENAME"_s, 2, 3}}));
    EXPECT_TRUE(first.body.isEmpty());

    const ReportDefinition last = readReportDefinition(path, Merge::Last);
    EXPECT_EQ(last.xlsFile, u"second.xlsx"_s);
    EXPECT_EQ(last.header, (QList<ReportItem>{{u"VIEWNAME"_s, 1, 1}}));
    EXPECT_EQ(last.body, (QList<ReportItem>{{u"SEQ"_s, 1, 1}}));
}

TEST_F(DefinitionFolderTest, AWrittenDefinitionMatchesTheGoldenFileAndReadsBackEqual)
{
    ReportDefinition def;
    // The blanks around the form name belong to the value and must survive the round trip, unlike
    // those around the definition name below, which are cut for the file name.
    def.xlsFile = u" テーブル定義書.xlsx "_s;
    def.bodyTop = 6;
    def.bodyCount = 20;
    def.outputType = 1;
    def.type = u"TABLE"_s;
    def.header = {{u"TABLENAME"_s, 2, 3}, {u"COMMENT"_s, 3, 3}};
    def.body = {{u"SEQ"_s, 1, 1}, {u"COLUMNNAME"_s, 1, 2}, {u"DTYPE"_s, 2, 2}};
    def.body2 = {{u"CONSTNAME"_s, 1, 1}};
    ReportDefinition withBlank = def;
    withBlank.body.insert(1, {u"  "_s, 4, 4});   // a grid row without an item is not written

    writeReportDefinition(u"  テーブル定義1 "_s, withBlank);
    EXPECT_EQ(defFiles(), QStringList{u"テーブル定義1.def"_s});
    const QString path = reportDefinitionPath(u"テーブル定義1"_s);
    // Compared with def and not withBlank, since the blank item at index 1 must not be in the
    // file.
    EXPECT_EQ(readReportDefinition(path, Merge::All), def);

    QFile golden(kDir + u"/golden/table-report.def"_s);
    if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(readFileBytes(path));
    } else {
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        // Compared as bytes, so a change of encoding, line ends or attribute order fails too, even
        // where the file still reads back equal.
        EXPECT_EQ(readFileBytes(path), golden.readAll());
    }
}

TEST_F(DefinitionFolderTest, OnlyVisibleDefFilesAreListed)
{
    // Of these, b.def and a.b.def are listed, the latter losing its last ".def" alone. The others
    // are hidden, inside a folder that is itself named y.def, of another extension, or have theirs
    // in upper case.
    put(u"b.def"_s);
    put(u"a.b.def"_s);
    put(u".x.def"_s);
    put(u"y.def/inner.def"_s);
    put(u"z.txt"_s);
    put(u"upper.DEF"_s);
    QStringList names = listReportDefinitions();
    names.sort();
    EXPECT_EQ(names, (QStringList{u"a.b"_s, u"b"_s}));
}

TEST_F(DefinitionFolderTest, NamesThatCannotNameAFileAreRefused)
{
    const QString refused = u"Excel定義名にファイル名として使えない文字が含まれています。"_s;
    // A name with blanks around it is usable, and so is one with a dot inside; path separators, a
    // leading dot, control characters and names of nothing but blanks are not.
    const std::pair<QString, bool> cases[] = {
        {u"テーブル定義1"_s, true}, {u" 週報 "_s, true},      {u"a.b"_s, true},
        {u"a/b"_s, false},          {u"..\\x"_s, false},      {u"../x"_s, false},
        {u".hidden"_s, false},      {u""_s, false},           {u"   "_s, false},
        {u"a\tb"_s, false},         {u"a"_s + QChar(0) + u"b"_s, false},
    };
    for (const auto& [name, usable] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(reportDefinitionNameError(name), usable ? QString() : refused);
    }
}

TEST_F(DefinitionFolderTest, ARenameLeavesOneFileUnderTheNewName)
{
    ReportDefinition def;
    def.type = u"VIEW"_s;
    struct Case {
        const char* why;
        QString oldName;
        QString newName;
        QStringList left;
    };
    // "Report" and "REPORT" can be two files or one, depending on the file system, and "Report"
    // and " Report  " trim to the same file. Where both names lead to one file, removing the old
    // name must not take away the definition just written.
    const Case cases[] = {
        {"another name", u"週報"_s, u"月報"_s, {u"月報.def"_s}},
        {"letter case only", u"Report"_s, u"REPORT"_s, {u"REPORT.def"_s}},
        {"blanks only", u"Report"_s, u" Report  "_s, {u"Report.def"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(folder()).removeRecursively();
        writeReportDefinition(c.oldName, def);
        writeReportDefinition(c.newName, def);
        renameReportDefinition(c.oldName, c.newName);
        EXPECT_EQ(defFiles(), c.left);
        EXPECT_EQ(readReportDefinition(reportDefinitionPath(c.newName), Merge::All), def);
    }
}

TEST_F(DefinitionFolderTest, AFailedWriteKeepsTheOldFile)
{
    ReportDefinition def;
    def.xlsFile = u"old.xlsx"_s;
    writeReportDefinition(u"d"_s, def);
    const QByteArray before = readFileBytes(reportDefinitionPath(u"d"_s));
    def.xlsFile = QString(400, u'x');
    {
        // The new form name has 400 characters against 8, so the file would grow by 392 bytes
        // where the limit allows 16, and the write has to fail. The end of the block lifts the
        // limit before the checks.
        const FileSizeLimit limit(before.size() + 16);
        EXPECT_THROW(writeReportDefinition(u"d"_s, def), TextFileError);
    }
    EXPECT_EQ(readFileBytes(reportDefinitionPath(u"d"_s)), before);
    EXPECT_EQ(defFiles(), QStringList{u"d.def"_s}) << "no temporary file is left";
}

TEST_F(DefinitionFolderTest, FormsAreFoundInTheFolderAndByExtension)
{
    put(u"form.xls"_s);
    put(u"form.xlsx"_s);
    put(u"only.xls"_s);
    put(u"out.xltx"_s);
    const QString f = folder();
    struct Case {
        const char* why;
        QString xlsFile;
        QString editor;
        QString writerForXlsx;   // output "r.xlsx", the table and view writers
        QString listForXltx;     // output "r.xltx", the object list's writer
    };
    // For the output r.xltx, out.xlsx gives way to the existing out.xltx; form.xls has no .xltx
    // twin, so the object list's second try takes the option's .xlsx. only.xls has neither and
    // stays. The full path is kept although it is not in the definition folder.
    const Case cases[] = {
        {"bare name, the option's extension beside it", u"form.xls"_s, f + u"form.xlsx"_s, f + u"form.xlsx"_s,
         f + u"form.xlsx"_s},
        {"bare name without a twin", u"only.xls"_s, f + u"only.xls"_s, f + u"only.xls"_s, f + u"only.xls"_s},
        {"output extension first", u"out.xlsx"_s, f + u"out.xlsx"_s, f + u"out.xlsx"_s, f + u"out.xltx"_s},
        {"full path kept", u"/no/such/form.xls"_s, u"/no/such/form.xls"_s, u"/no/such/form.xls"_s,
         u"/no/such/form.xls"_s},
        {"no form", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(resolveFormForEditor(c.xlsFile), c.editor);
        EXPECT_EQ(resolveFormForWriter(c.xlsFile, u"/tmp/r.xlsx"_s, false), c.writerForXlsx);
        EXPECT_EQ(resolveFormForWriter(c.xlsFile, u"/tmp/r.xltx"_s, true), c.listForXltx);
    }
    // Without the object list's second try the .xls form stays when the output is no .xlsx.
    EXPECT_EQ(resolveFormForWriter(u"form.xls"_s, u"/tmp/r.xltx"_s, false), f + u"form.xls"_s);
}

class ReportMenuTest : public WindowTest {};

TEST_F(ReportMenuTest, TheMainWindowsReportItemsCarryTheirKinds)
{
    const auto put = [](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(ReportDefinitionFolder());
        QFile f(ReportDefinitionFolder() + name + u".def"_s);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    ReportDefinition def;
    writeReportDefinition(u"a一覧"_s, def);
    def.type = u"TABLE"_s;
    writeReportDefinition(u"bテーブル"_s, def);
    def.type = u"VIEW"_s;
    // An output type of 1 must leave the tag of a view at 2.
    def.outputType = 1;
    writeReportDefinition(u"cビュー"_s, def);
    // Its content says TABLE, but the version is refused, so the tag is 0 and not 1; the file
    // stays in the menu all the same, as does the broken one below.
    put(u"d新版"_s, document(" QVDOC-VERSION=\"3\"", kOneDefinition));
    put(u"e壊れ"_s, "<QVDOC");
    InstallReports(*main);
    QStringList tags;
    for (QAction* item : main->mnuReportMenu()->actions()) {
        // The comparison covers the items up to the first separator; what follows it in the menu
        // is not looked at.
        if (item->isSeparator())
            break;
        tags << item->text() + u'=' + item->data().toString();
    }
    // The names begin with a to e in the order written, so the expected list is also in name
    // order.
    EXPECT_EQ(tags, (QStringList{u"a一覧=0"_s, u"bテーブル=1"_s, u"cビュー=2"_s, u"d新版=0"_s, u"e壊れ=0"_s}));
}

} // namespace xlsdef_sql_test
