// The generator's settings document: every field through a write and a read, the file's
// place and replacing write, and what a damaged, foreign or older document gives.
#include "core/qvsub_options.h"
#include "datatools/fdatagen_doc_model.h"
#include "platform/text/textcodec.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace fdatagen_doc_model_test {

using namespace Qt::StringLiterals;

namespace {

// Carries a name and a type and otherwise the defaults, as a column looks before any settings are
// read into it.
TColParams column(const QString& name, const QString& type = u"INT"_s)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    return c;
}

// Stands for the columns the table has now. The reader returns its columns in this order, so
// columns[0] is the first name given here, wherever the document puts it.
QList<TColParams> catalog(std::initializer_list<const char*> names)
{
    QList<TColParams> out;
    for (const char* n : names)
        out << column(QString::fromLatin1(n));
    return out;
}

// Both placeholders are replaced in one step, so a percent sign in the body is not taken for a
// placeholder. The version is a parameter for the tests of newer and older documents.
QByteArray document(const QString& body, const QString& version = u"2"_s)
{
    return (u"<QVDOC QVDOC-VERSION=\"%1\">%2</QVDOC>"_s.arg(version, body)).toUtf8();
}

using Attrs = std::vector<std::pair<QString, QString>>;

// A COL element with every attribute; `extra` overrides, `drop` leaves one out.
QString col(const QString& element, const QString& name, const Attrs& extra = {}, const QString& drop = {})
{
    // The full set matters: a missing attribute can end the reading, as the dropped LINKCOLUMN
    // shows in DamagedValuesReadAsSafeOnes. The default SETTYPE 1 reads as stSeqNum.
    Attrs attrs{{u"NAME"_s, name},     {u"SETTYPE"_s, u"1"_s},   {u"NULLPAR"_s, u"0"_s},
                {u"NUMFROM"_s, u"1"_s}, {u"NUMTO"_s, u"0"_s},     {u"MARUME"_s, u"1"_s},
                {u"STRTYPE"_s, u"0"_s}, {u"STRFULL"_s, u"0"_s},   {u"FLGPREFIX"_s, u"false"_s},
                {u"STRPREFIX"_s, {}},   {u"STRDIGIT"_s, {}},      {u"DATETYPE"_s, u"0"_s},
                {u"DATEFROM"_s, {}},    {u"DATETO"_s, {}},        {u"VARIABLE"_s, {}},
                {u"TEMP1"_s, {}},       {u"TEMP2"_s, {}},         {u"TEMPSEP"_s, {}},
                {u"LINKDB"_s, {}},      {u"LINKOWNER"_s, {}},     {u"LINKTABLE"_s, {}},
                {u"LINKCOLUMN"_s, {}}};
    // An override only replaces the value of a key already in the list; an unknown key is silently
    // ignored. Values go in unescaped, so a test can pass character references such as &#13;
    // itself.
    for (const auto& [key, value] : extra)
        for (auto& a : attrs)
            if (a.first == key)
                a.second = value;
    QStringList out;
    // An empty `drop` equals no key, so by default nothing is left out.
    for (const auto& [key, value] : attrs)
        if (key != drop)
            out << u"%1=\"%2\""_s.arg(key, value);
    // The element name is chosen by the caller because documents before version 2 carry the
    // column's name there.
    return u"<%1 %2/>"_s.arg(element, out.join(u' '));
}

// Writes only the mode and the count; the columns are read even though the other window attributes
// are absent.
QString gen(const QString& cols, const QString& mode = u"0"_s)
{
    return u"<DATAGEN MODE=\"%1\" COUNT=\"10\">%2</DATAGEN>"_s.arg(mode, cols);
}

} // namespace

TEST(DataGenDocument, EveryFieldSurvivesAWriteAndARead)
{
    TColParams a = column(u"a"_s, u"VARCHAR"_s);
    a.SetType = stIn;
    a.NullPar = 25;
    a.NumFrom = 1.5;
    // 0.1 has no exact binary form, so the written text must read back to the very same double for
    // the exact comparison below to hold.
    a.NumTo = 0.1;
    a.Marume = 100;
    a.StrType = 5;
    a.StrFull = true;
    a.FlgPrefix = true;
    // A raw tab in an XML attribute is read back as a space, so this prefix survives only if the
    // tab is written as a character reference.
    a.StrPrefix = u"P\tQ"_s;
    a.StrDigit = u"12"_s;
    a.DateType = 1;
    a.DateFrom = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    a.DateTo = QDateTime(QDate(2024, 3, 2), QTime(12, 34, 56));
    // Three lines share one VARIABLE attribute, so the line breaks between them and the markup and
    // quote characters inside them must all come through.
    a.Variable = QStringList{u"one"_s, u"two <&>"_s, u"\"three\""_s};
    a.TemplateName1 = u"sei"_s;
    a.TemplateName2 = u"mei"_s;
    a.TemplateSep = u" "_s;
    a.LinkDatabase = u"Other DB"_s;
    a.LinkOwner = u"dbo"_s;
    a.LinkTable = u"t"_s;
    a.LinkColumn = u"id"_s;
    TColParams b = column(u"b"_s);
    DataGenSettings s;
    // Filled by position: mode, count, parent database, schema and table, lower and upper count,
    // then the condition lines. A member inserted in the middle of the struct would shift these
    // values.
    s.window = {1, 120, u"Sales"_s, u"sales.x"_s, u"Parent]1"_s, 2, 5, {u"a = 1"_s, u"and b = 2"_s}};
    s.columns = {a, b};

    const QByteArray bytes = writeDataGenDocument(s);
    EXPECT_FALSE(bytes.startsWith("<?xml")) << "no declaration";
    EXPECT_TRUE(bytes.startsWith("<QVDOC QVDOC-VERSION=\"2\">\n  <DATAGEN MODE=\"1\" COUNT=\"120\" MASTDB=\"Sales\""))
        << bytes.left(120).toStdString();
    EXPECT_TRUE(bytes.contains("NUMFROM=\"1.5\" NUMTO=\"0.1\" MARUME=\"100\"")) << "numbers in the C locale";
    // The two flags are spelled differently in the file, 1 for STRFULL and true for FLGPREFIX, and
    // both spellings are part of the format.
    EXPECT_TRUE(bytes.contains("STRFULL=\"1\" FLGPREFIX=\"true\""));
    // A time of midnight is left out and the date stands alone; any other time follows after a T.
    EXPECT_TRUE(bytes.contains("DATEFROM=\"2024-03-01\" DATETO=\"2024-03-02T12:34:56\""));
    EXPECT_TRUE(bytes.contains("\n    <COL1 NAME=\"b\""));

    // The reader gets fresh columns holding a name and a type only, so the settings checked below
    // can have come from nowhere but the bytes.
    const std::vector<DataGenDocPart> parts = readDataGenDocument(bytes, {column(u"a"_s, u"VARCHAR"_s), column(u"b"_s)});
    ASSERT_EQ(parts.size(), 1u);
    const DataGenDocPart& p = parts.front();
    EXPECT_FALSE(p.stopped);
    EXPECT_EQ(p.window.mode, 1);
    EXPECT_EQ(p.window.count, 120);
    EXPECT_EQ(p.window.masterTable, u"Parent]1"_s);
    EXPECT_EQ(p.window.countTo, 5);
    EXPECT_EQ(p.window.where, (QStringList{u"a = 1"_s, u"and b = 2"_s}));
    const TColParams& r = p.columns.at(0);
    EXPECT_EQ(r.SetType, stIn);
    EXPECT_EQ(r.NullPar, 25);
    EXPECT_EQ(r.NumFrom, 1.5);
    EXPECT_EQ(r.NumTo, 0.1);
    EXPECT_EQ(r.Marume, 100.0);
    EXPECT_EQ(r.StrType, 5);
    EXPECT_TRUE(r.StrFull);
    EXPECT_TRUE(r.FlgPrefix);
    EXPECT_EQ(r.StrPrefix, u"P\tQ"_s);
    EXPECT_EQ(r.StrDigit, u"12"_s);
    EXPECT_EQ(r.DateType, 1);
    EXPECT_EQ(r.DateFrom, a.DateFrom);
    EXPECT_EQ(r.DateTo, a.DateTo);
    EXPECT_EQ(r.Variable, a.Variable);
    EXPECT_EQ(r.TemplateName1, u"sei"_s);
    EXPECT_EQ(r.TemplateSep, u" "_s);
    EXPECT_EQ(r.LinkDatabase, u"Other DB"_s);
    EXPECT_EQ(r.LinkColumn, u"id"_s);
}

TEST(DataGenDocument, OneFilePerTableReplacedWholeAndAFailedSaveKeepsTheOld)
{
    QTemporaryDir dir;
    // The folder does not exist yet, so the first save has to create it. The trailing slash is
    // needed because the file name is appended directly.
    const QString folder = dir.path() + u"/DATAGEN/"_s;
    const QString path = DataGenSettingsPath(folder, u"HOST\\INST"_s, u"Sales"_s, u"dbo"_s, u"t"_s);
    // The backslash between host and instance is dropped, HOST\INST becoming HOSTINST; on Windows
    // it would otherwise split the name into a folder and a file.
    EXPECT_EQ(path, folder + u"HOSTINST.Sales.dbo.t.prm"_s);
    DataGenSettings s;
    s.columns = {column(u"a"_s)};
    ASSERT_NO_THROW(saveDataGenDocument(path, s)) << "the folder is created";
    s.window.count = 7;
    ASSERT_NO_THROW(saveDataGenDocument(path, s));
    // Exactly one entry after two saves: the second replaced the first, and no working file stays
    // beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"HOSTINST.Sales.dbo.t.prm"_s});

    // A plain file stands where a folder would have to be, so creating the path fails whatever
    // rights the test runs with.
    QFile blocker(dir.filePath(u"plain-file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(saveDataGenDocument(dir.filePath(u"plain-file/DATAGEN/x.prm"_s), s), TextFileError)
        << "a failure is raised with the file and its reason";

    // Without the write right on the folder, no new file can be put in the place of the old one,
    // which makes the next save fail. Accounts that override the rights save all the same, hence
    // the skip below.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    s.window.count = 99;
    bool saved = true;
    try {
        saveDataGenDocument(path, s);
    } catch (const TextFileError&) {
        saved = false;
    }
    // Given back before the skip or an assertion can leave the test, since the temporary directory
    // could not be removed otherwise.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved)
        GTEST_SKIP() << "running with rights that write into a read-only folder";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // 7 comes from the last save that succeeded; the 99 of the failed one must not have reached
    // the file.
    EXPECT_EQ(readDataGenDocument(f.readAll(), s.columns).front().window.count, 7);
}

TEST(DataGenDocument, ForeignOrNewerDocumentsGiveNothing)
{
    const QList<TColParams> cols = catalog({"a"});
    // Broken XML, another root element, a newer version and no version at all. Each must give an
    // empty list, not a part filled with defaults.
    const QByteArray cases[] = {
        "not xml at all <",
        "<OTHER QVDOC-VERSION=\"2\"><DATAGEN MODE=\"1\"/></OTHER>",
        document(gen(col(u"COL0"_s, u"a"_s)), u"3"_s),
        "<QVDOC><DATAGEN MODE=\"1\"/></QVDOC>",
    };
    for (const QByteArray& c : cases)
        EXPECT_TRUE(readDataGenDocument(c, cols).empty()) << c.toStdString();
}

TEST(DataGenDocument, ColumnsAreFoundByNameInAnyOrder)
{
    // "new" is in no COL element, while the document's "gone" is not in the table; neither may
    // disturb the other columns.
    const QList<TColParams> cols = catalog({"a", "b", "new"});
    const auto parts = readDataGenDocument(
        document(gen(col(u"COL0"_s, u"b"_s, {{u"SETTYPE"_s, u"3"_s}}) + col(u"COL1"_s, u"gone"_s) + col(u"COL2"_s, u"a"_s))), cols);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].columns[0].SetType, stSeqNum);
    EXPECT_EQ(parts[0].columns[1].SetType, stRandNum);
    EXPECT_EQ(parts[0].columns[2].SetType, stNone) << "a new column keeps what the catalog gave it";

    // The element is called b and its NAME holds something else, so the setting can reach column b
    // only through the element name.
    const auto old = readDataGenDocument(document(gen(col(u"b"_s, u"ignored"_s, {{u"SETTYPE"_s, u"6"_s}})), u"1.5"_s), cols);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].columns[1].SetType, stIn) << "before version 2 the element's name is the column's";
}

TEST(DataGenDocument, DamagedValuesReadAsSafeOnes)
{
    // One document holds all the damage, a column for each kind: a fixed value with a NULL ratio,
    // an unknown set type, a missing attribute, and an intact column after the stop.
    const QList<TColParams> cols = catalog({"a", "b", "c", "d"});
    const auto parts = readDataGenDocument(
        document(gen(col(u"COL0"_s, u"a"_s, {{u"SETTYPE"_s, u"7"_s}, {u"NULLPAR"_s, u"30"_s}, {u"VARIABLE"_s, u"getdate()&#13;&#10;"_s}})
                     + col(u"COL1"_s, u"b"_s, {{u"SETTYPE"_s, u"99"_s}, {u"NULLPAR"_s, u"5"_s}, {u"STRTYPE"_s, u"12"_s}, {u"DATETYPE"_s, u"-1"_s}, {u"STRPREFIX"_s, u"x"_s}})
                     + col(u"COL2"_s, u"c"_s, {{u"SETTYPE"_s, u"6"_s}, {u"NULLPAR"_s, u"20"_s}, {u"NUMFROM"_s, u"abc"_s}, {u"VARIABLE"_s, u"v"_s}}, u"LINKCOLUMN"_s)
                     + col(u"COL3"_s, u"d"_s, {{u"SETTYPE"_s, u"6"_s}}))),
        cols);
    ASSERT_EQ(parts.size(), 1u);
    const QList<TColParams>& c = parts[0].columns;
    EXPECT_EQ(c[0].SetType, stVar);
    EXPECT_EQ(c[0].NullPar, 0) << "a fixed value's NULL ratio is the statement's";
    // The value ends in a line break, which must not add an empty second line. It is given as
    // character references because raw breaks in an attribute would be read as spaces.
    EXPECT_EQ(c[0].Variable, QStringList{u"getdate()"_s});
    // Set type 99 is unknown, and with it go the ratio 5, the prefix x and the kinds 12 and -1 of
    // the same element.
    EXPECT_EQ(c[1].SetType, stNone);
    EXPECT_EQ(c[1].NullPar, 0);
    EXPECT_TRUE(c[1].StrPrefix.isEmpty()) << "an unknown set type leaves nothing set";
    EXPECT_EQ(c[1].StrType, 0);
    EXPECT_EQ(c[1].DateType, 0);
    EXPECT_TRUE(parts[0].stopped) << "a COL without LINKCOLUMN ends the reading";
    EXPECT_EQ(c[2].SetType, stIn) << "what was read before stays";
    EXPECT_EQ(c[2].NumFrom, 0.0) << "an unconvertible number reads 0";
    EXPECT_EQ(c[2].Variable, QStringList{u"v"_s});
    EXPECT_EQ(c[3].SetType, stNone) << "nothing after the stop is read";
}

TEST(DataGenDocument, EarlierDocumentsInTheDisplayFormatsStillRead)
{
    // Holds the default locale of this moment. The default is process-wide, so it is put back
    // right after the read, before an ASSERT can return and leave German set for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With the German default, 1,5 is one and a half, although new documents write a point. Dates
    // with slashes, with or without a time, are likewise accepted beside the written form.
    const auto parts = readDataGenDocument(
        document(gen(col(u"COL0"_s, u"a"_s, {{u"NUMFROM"_s, u"1,5"_s}, {u"DATEFROM"_s, u"2024/03/01"_s}, {u"DATETO"_s, u"2024/03/02 12:34:56"_s}}))),
        catalog({"a"}));
    QLocale::setDefault(saved);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].columns[0].NumFrom, 1.5);
    EXPECT_EQ(parts[0].columns[0].DateFrom, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(parts[0].columns[0].DateTo, QDateTime(QDate(2024, 3, 2), QTime(12, 34, 56)));
}

} // namespace fdatagen_doc_model_test
