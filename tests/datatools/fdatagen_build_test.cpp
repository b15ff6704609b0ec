// The generator's statements over the column list as shown, and the plan that ties the n-th
// parameter to the n-th filled value.
#include "core/qvsub_file.h"
#include "datatools/fdatagen_build.h"
#include "support/qvtest.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace fdatagen_build_test {

using namespace Qt::StringLiterals;

namespace {

// Fills only the three fields the tests vary; the rest keep the defaults of TColParams.
TColParams column(const QString& name, const QString& type, TSetType set)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.SetType = set;
    return c;
}

// Names are bracketed whatever they hold (the option's default). Every set type once, an identity, an XML column that a NOT NULL default made a random
// string, and a name that needs brackets.
QList<TColParams> allSetTypes()
{
    // The position in this list matters: the tests below refer to columns by index, so 8 is stamp
    // and 13 is the name with a bracket. Inserting a column in the middle shifts the expected :COL
    // numbers and plan entries.
    QList<TColParams> cols{
        column(u"id"_s, u"INT"_s, stIdentity),           column(u"code"_s, u"CHAR"_s, stSeqNum),
        column(u"name"_s, u"NVARCHAR"_s, stRandStr),     column(u"note"_s, u"VARCHAR"_s, stNone),
        column(u"price"_s, u"DECIMAL"_s, stRandNum),     column(u"made"_s, u"DATETIME"_s, stSeqDate),
        column(u"at"_s, u"DATETIME2"_s, stRandDate),     column(u"kind"_s, u"VARCHAR"_s, stIn),
        column(u"stamp"_s, u"DATETIME"_s, stVar),        column(u"tpl"_s, u"NVARCHAR"_s, stTemplate),
        column(u"link"_s, u"INT"_s, stLink),             column(u"parent"_s, u"INT"_s, stMaster),
        column(u"doc"_s, u"XML"_s, stRandStr),           column(u"odd]name x"_s, u"DATE"_s, stRandDate),
    };
    // Two lines with outer blanks: the statement must show them trimmed and joined by one blank,
    // as dateadd(day, 1, getdate()).
    cols[8].Variable = QStringList{u"  dateadd(day,"_s, u"1, getdate())  "_s};
    // Becomes the 30 in "rand() * 100 > 30": a draw above 30 takes the expression, anything else
    // gives null, so roughly 30 percent nulls.
    cols[8].NullPar = 30;
    cols[13].DateType = 1;
    return cols;
}

// Each row carries the index of its column in cols, so the rows can be reordered later without
// losing track of the column they show.
QList<DataGenListRow> inOrder(const QList<TColParams>& cols)
{
    QList<DataGenListRow> rows;
    for (int i = 0; i < cols.size(); ++i)
        rows.append({cols[i].ColumnName, i});
    return rows;
}

// The dot must stay inside one pair of brackets, and the closing bracket in the table name must be
// doubled, giving [my.schema].[a]]b].
const DataGenTarget kTarget{u"my.schema"_s, u"a]b"_s};
const QStringList kPrimary{u"id"_s, u"code"_s};

} // namespace

TEST(DataGenStatements, InsertAndUpdateNameEachColumnByItsSetType)
{
    const QList<TColParams> cols = allSetTypes();
    // Parameters are numbered by row, not counted up, so the numbers have gaps: 0 (identity) and
    // 12 (the XML column) are left out entirely, 3 is written as default, and 8 is an expression
    // in the text itself.
    EXPECT_EQ(DataGenInsertSQL(cols, inOrder(cols), kTarget),
              u"insert into [my.schema].[a]]b]([code], [name], [note], [price], [made], [at], [kind], [stamp], [tpl], "
              u"[link], [parent], [odd]]name x]) values (:COL1, :COL2, default, :COL4, :COL5, :COL6, :COL7, "
              u"(case when rand() * 100 > 30 then dateadd(day, 1, getdate()) else null end), :COL9, :COL10, :COL11, "
              u":COL13)"_s);
    // Of the two key columns, id is already absent as an identity, so code is the one that shows
    // the key being skipped. The parameters keep the same row numbers as in the insert.
    EXPECT_EQ(DataGenUpdateSQL(cols, inOrder(cols), kPrimary, kTarget),
              u"UPDATE [my.schema].[a]]b] SET [name] = :COL2, [price] = :COL4, [made] = :COL5, [at] = :COL6, "
              u"[kind] = :COL7, [stamp] = dateadd(day, 1, getdate()), [tpl] = :COL9, [link] = :COL10, "
              u"[parent] = :COL11, [odd]]name x] = :COL13"_s)
        << "no key column, no unset column, and no NULL ratio on a fixed value";

    // Works on a copy, as cols is used again below with its ratio of 30. With a ratio of 0 the
    // expression stands bare, without the case around it.
    QList<TColParams> plain = cols;
    plain[8].NullPar = 0;
    EXPECT_TRUE(DataGenInsertSQL(plain, inOrder(plain), kTarget).contains(u", dateadd(day, 1, getdate()), "_s));
    // the trial's copy: a generated name holding a blank is quoted like any other
    EXPECT_TRUE(DataGenInsertSQL(cols, inOrder(cols), {u"dbo"_s, u"datagen_a b1215"_s})
                    .startsWith(u"insert into [dbo].[datagen_a b1215]([code], "_s));
}

TEST(DataGenStatements, ASortedListNumbersParametersByTheRowsShown)
{
    const QList<TColParams> cols = allSetTypes();
    QList<DataGenListRow> shown = inOrder(cols);
    // Row k now shows column 13 - k. The last column becomes :COL0, and code, column 1, becomes
    // :COL12.
    std::reverse(shown.begin(), shown.end());   // a header click
    EXPECT_EQ(DataGenInsertSQL(cols, shown, kTarget),
              u"insert into [my.schema].[a]]b]([odd]]name x], [parent], [link], [tpl], [stamp], [kind], [at], [made], "
              u"[price], [note], [name], [code]) values (:COL0, :COL2, :COL3, :COL4, "
              u"(case when rand() * 100 > 30 then dateadd(day, 1, getdate()) else null end), :COL6, :COL7, :COL8, "
              u":COL9, default, :COL11, :COL12)"_s);
    // The entries are indexes into cols, not row numbers: the first is 13 although its parameter
    // is :COL0. Columns 12, 8, 3 and 0 are missing because they put no parameter in the text.
    const DataGenParamPlan plan = DataGenPlanParams(cols, shown, false, kPrimary);
    std::vector<int> entries;
    for (const DataGenParam& p : plan)
        entries.push_back(p.entry);
    EXPECT_EQ(entries, (std::vector<int>{13, 11, 10, 9, 7, 6, 5, 4, 2, 1}))
        << "the n-th value filled is the n-th parameter of the text";
    EXPECT_EQ(plan.front().bind, DataGenBind::Date) << "a date-only random DATE travels as a date";
    EXPECT_EQ(plan[1].bind, DataGenBind::Text);

    // The same rows in update mode: entry 1, the key column code, drops out, so ten values become
    // nine and the last is entry 2, name.
    const DataGenParamPlan update = DataGenPlanParams(cols, shown, true, kPrimary);
    EXPECT_EQ(update.size(), plan.size() - 1) << "the key column takes no value in update mode";
    EXPECT_EQ(update.back().entry, 2);
}

TEST(DataGenStatements, TemplatesAreReadWhenTheTextIsBuiltAndAMissingFileKeepsTheLines)
{
    QTemporaryDir dir;
    // The columns below name this file as "names", without the extension.
    QFile f(dir.filePath(u"names.txt"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Sato\r\nSuzuki\r\n");
    // Closed before the load, so the buffered text is on disk when the file is read.
    f.close();
    QList<TColParams> cols{column(u"a"_s, u"VARCHAR"_s, stTemplate), column(u"b"_s, u"VARCHAR"_s, stRandStr)};
    cols[0].TemplateName1 = u"names"_s;
    // No such file exists in the folder, so the line preset in Template2 has to survive the load.
    cols[0].TemplateName2 = u"gone"_s;
    cols[0].Template2 = QStringList{u"kept"_s};
    // Names a file that does exist, so an empty Template1 afterwards is due to the set type and
    // not to a failed read.
    cols[1].TemplateName1 = u"names"_s;
    LoadDataGenTemplates(cols, dir.path() + u'/');
    // The CR LF ends are stripped, and the one after the last name adds no empty third entry.
    EXPECT_EQ(cols[0].Template1, (QStringList{u"Sato"_s, u"Suzuki"_s}));
    EXPECT_EQ(cols[0].Template2, QStringList{u"kept"_s});
    EXPECT_TRUE(cols[1].Template1.isEmpty()) << "only template columns read files";
}

} // namespace fdatagen_build_test
