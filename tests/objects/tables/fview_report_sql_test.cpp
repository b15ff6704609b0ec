// The view report without a window on the server profiles: the view loaded as its window
// loads it reaches the registered writer with the file chosen for it; a view that is gone,
// a folder whose names are all taken and a missing writer write nothing.
#include "objects/tables/fview_report_sql.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <stdexcept>

namespace fview_report_sql_test {

using namespace Qt::StringLiterals;

namespace {

// V8 is the profile here that delivers nullability as text, so the scenario has to be built for
// the same profile as the session that reads it.
constexpr ServerProfile kProfiles[] = {ServerProfile::V13, ServerProfile::V8, ServerProfile::Azure};

// A view of two columns, the second with a comment; below 9 nullability arrives as Y/N.
QJsonArray viewEntries(ServerProfile profile, const QString& name)
{
    const bool boolean = profile != ServerProfile::V8;
    QJsonArray columns =
        fixtureColumns({u"name"_s, u"type"_s, u"octets"_s, u"precision"_s, u"scale"_s, u"chars"_s});
    // The declared type has to change together with the values no and yes below.
    columns << QJsonObject{{u"name"_s, u"nullable"_s}, {u"type"_s, boolean ? u"bit"_s : u"nvarchar"_s}};
    for (const QJsonValue& c : fixtureColumns({u"default"_s, u"comment"_s, u"identity"_s, u"scale2"_s}))
        columns << c;
    const QJsonValue no = boolean ? QJsonValue(false) : QJsonValue(u"N"_s);
    const QJsonValue yes = boolean ? QJsonValue(true) : QJsonValue(u"Y"_s);
    // Values follow the column order above. id is an int with precision 10 and ends up without a
    // length; amount has precision 8 and scale 3, which the first test expects as "8,3".
    const QJsonArray rows{QJsonArray{u"id"_s, u"int"_s, QJsonValue(), 10, 0, 4, no, QJsonValue(), QJsonValue(), 0, 0},
                          QJsonArray{u"amount"_s, u"numeric"_s, QJsonValue(), 8, 3, 0, yes, QJsonValue(),
                                     u"金額"_s, 0, 3}};
    // Seed and increment are null because neither column is marked as identity. Both entries are
    // bound to dbo and the given name, so several views can share one scenario.
    return {fixtureEntry(u"view.qryComment"_s, {u"dbo"_s, name}, {u"comment"_s, u"seed"_s, u"inc"_s},
                         {QJsonArray{u"売上ビュー"_s, QJsonValue(), QJsonValue()}}),
            QJsonObject{{u"id"_s, u"view.qryColumn"_s},
                        {u"params"_s, QJsonArray{u"dbo"_s, name}},
                        {u"columns"_s, columns},
                        {u"rows"_s, rows}}};
}

// Both queries are answered, but without rows. The view is thus gone because the catalog returns
// nothing, and one column name is enough for the empty column result.
QJsonArray goneEntries()
{
    return {fixtureEntry(u"view.qryComment"_s, {u"dbo"_s, u"gone"_s}, {u"comment"_s, u"seed"_s, u"inc"_s}, {}),
            fixtureEntry(u"view.qryColumn"_s, {u"dbo"_s, u"gone"_s}, {u"name"_s}, {})};
}

// The scenario file, kept while the test runs.
class Scenario {
public:
    explicit Scenario(ServerProfile profile)
    {
        // The first view is called Sales like the database. The second name holds a slash and a
        // colon, which cannot stand in a Windows file name.
        QJsonArray statements = viewEntries(profile, u"Sales"_s);
        for (const QJsonValue& v : viewEntries(profile, u"a/b:c"_s))
            statements << v;
        for (const QJsonValue& v : goneEntries())
            statements << v;
        // f is closed and flushed when the constructor ends, before a session opens the path.
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, statements}}).toJson());
    }
    QString path() const { return m_dir.filePath(u"scenario.json"_s); }

private:
    QTemporaryDir m_dir;
};

// Holds copies taken during the writer's call, so the checks do not depend on how long the subject
// lives. The sheet is kept as an address only, to be compared with the caller's.
struct Received {
    QString definition;
    QString names;   // database.schema.name
    QString comment;
    QStringList columns;
    QString file;
    const Worksheet* sheet = nullptr;
    TSourceMode mode = smShow;
};

// Records what it gets; a file report leaves a file behind, as a real writer would.
class FakeWriter {
public:
    // Registers two functions, one for file reports and one for sheet reports. Each fills only its
    // own field, so a test can tell from file and sheet which of them was called.
    FakeWriter()
    {
        SetViewReportWriter({[this](const ViewReportSubject& s, const QString& file) {
                                 record(s).file = file;
                                 // Creating the empty file matters for the numbering: the next
                                 // report of the same name has to find this one taken.
                                 QFile f(file);
                                 f.open(QIODevice::WriteOnly);
                             },
                             [this](const ViewReportSubject& s, Worksheet& sheet) { record(s).sheet = &sheet; }});
    }
    // The registered functions hold this object's address, so they have to be removed before it is
    // gone.
    ~FakeWriter() { SetViewReportWriter({}); }
    // A copy would share the registration: its destructor would remove the writer while the first
    // object is still in use, and the calls would still be recorded in the first.
    FakeWriter(const FakeWriter&) = delete;
    FakeWriter& operator=(const FakeWriter&) = delete;

    std::vector<Received> got;

private:
    // The returned reference points into the vector and is valid only until the next push_back.
    // Both callers use it at once and do not keep it.
    Received& record(const ViewReportSubject& s)
    {
        Received r{s.definition, s.view.database + u'.' + s.view.schema + u'.' + s.view.name, s.view.comment, {},
                   {}, nullptr, s.env.sourceMode};
        // Written as name:length:comment, so a column with neither length nor comment ends in two
        // colons, as in "id::".
        for (const ViewColumn& c : s.view.columns)
            r.columns << c.name + u':' + c.length + u':' + c.comment;
        got.push_back(r);
        return got.back();
    }
};

// The mode is set to smText here because the first test checks that it reaches the writer
// unchanged.
ScriptEnv textEnv(const ServerKind& server)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

QStringList filesIn(const QString& dir)
{
    // Sorted by name, since the order in which a folder lists its files is not fixed and the tests
    // compare whole lists.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(ViewReportSql, FileReportsNumberTheirFilesAndHandTheLoadedViewToTheWriter)
{
    for (const ServerProfile profile : kProfiles) {
        SCOPED_TRACE(profileName(profile).toStdString());
        const Scenario scenario(profile);
        ProfileSession s(profile, scenario.path());
        const ScriptEnv env = textEnv(s.server());
        QTemporaryDir out;
        const QString folder = out.path() + u"/R"_s;   // no "/" at the end, and not there yet
        ASSERT_TRUE(QDir().mkpath(folder));
        FakeWriter writer;
        QStringList written;
        // Order matters: the first Sales takes the plain name, the second finds it taken and
        // becomes Sales01, the third Sales02. a/b:c loses the two characters and becomes abc.
        for (const QString& name : {u"Sales"_s, u"Sales"_s, u"Sales"_s, u"a/b:c"_s}) {
            const ViewReportRun run =
                writeViewReportFile(s.db(), env, u"ビュー定義A"_s, u"Sales"_s, u"dbo"_s, name, folder, u".xlsx"_s);
            // Stops at the first failed report, because the names that follow depend on the files
            // before them.
            ASSERT_EQ(run.outcome, ViewReportOutcome::Written);
            written << run.file;
        }
        EXPECT_EQ(written, (QStringList{folder + u"/Sales.xlsx"_s, folder + u"/Sales01.xlsx"_s,
                                        folder + u"/Sales02.xlsx"_s, folder + u"/abc.xlsx"_s}));
        // The sort is case-sensitive, so the capital S of Sales comes before abc.
        EXPECT_EQ(filesIn(folder),
                  (QStringList{u"Sales.xlsx"_s, u"Sales01.xlsx"_s, u"Sales02.xlsx"_s, u"abc.xlsx"_s}));
        // Has to be an assertion that stops the test: front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(writer.got.size(), 4u);
        const Received& first = writer.got.front();
        EXPECT_EQ(first.definition, u"ビュー定義A"_s);
        EXPECT_EQ(first.names, u"Sales.dbo.Sales"_s);
        EXPECT_EQ(first.comment, u"売上ビュー"_s);
        // id is an int and has no length; amount is numeric with precision 8 and scale 3, hence
        // "8,3".
        EXPECT_EQ(first.columns, (QStringList{u"id::"_s, u"amount:8,3:金額"_s}));
        EXPECT_EQ(first.mode, smText) << "script texts are built as for a file";
        EXPECT_EQ(writer.got.back().names, u"Sales.dbo.a/b:c"_s) << "the writer gets the name as it is";
    }
}

TEST(ViewReportSql, NothingIsWrittenForAGoneViewOrWhenEveryNameIsTaken)
{
    for (const ServerProfile profile : kProfiles) {
        SCOPED_TRACE(profileName(profile).toStdString());
        const Scenario scenario(profile);
        ProfileSession s(profile, scenario.path());
        const ScriptEnv env = textEnv(s.server());
        QTemporaryDir out;
        // Registered although it must not be called: without a writer both reports below would end
        // in an exception and not in an outcome.
        FakeWriter writer;

        const ViewReportRun gone =
            writeViewReportFile(s.db(), env, u"A"_s, u"Sales"_s, u"dbo"_s, u"gone"_s, out.path(), u".xlsx"_s);
        EXPECT_EQ(gone.outcome, ViewReportOutcome::NotFound);

        // Takes all hundred names: Sales.xlsx without a number, then Sales01 to Sales99. The
        // number is padded to two digits, so 7 gives Sales07.xlsx.
        for (int n = 0; n <= 99; ++n) {
            QFile f(out.filePath(n == 0 ? u"Sales.xlsx"_s : u"Sales%1.xlsx"_s.arg(n, 2, 10, QChar(u'0'))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The extension is passed without its dot here, unlike in the other calls. The path in the
        // message still reads Sales.xlsx, so both forms are accepted.
        const ViewReportRun full =
            writeViewReportFile(s.db(), env, u"A"_s, u"Sales"_s, u"dbo"_s, u"Sales"_s, out.path(), u"xlsx"_s);
        EXPECT_EQ(full.outcome, ViewReportOutcome::NoFileName);
        // When no name is free, the run's file still holds the unnumbered path, which the message
        // shows to the user.
        EXPECT_EQ(reportFileNameMessage(full.file),
                  u"出力ファイル名を決定できません。\r\n"_s + out.path() + u"/Sales.xlsx"_s);
        // Still the hundred files made above, so neither the gone view nor the full folder added
        // or removed one.
        EXPECT_EQ(filesIn(out.path()).size(), 100);
        EXPECT_TRUE(writer.got.empty());
    }
}

TEST(ViewReportSql, ASheetReportFillsTheCallersSheet)
{
    const Scenario scenario(ServerProfile::V13);
    ProfileSession s(ServerProfile::V13, scenario.path());
    FakeWriter writer;
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    const ViewReportRun run =
        fillViewReportSheet(s.db(), textEnv(s.server()), u"A"_s, u"Sales"_s, u"dbo"_s, u"Sales"_s, sheet);
    EXPECT_EQ(run.outcome, ViewReportOutcome::Written);
    ASSERT_EQ(writer.got.size(), 1u);
    // Compares addresses: the writer has to fill the caller's own sheet, not a copy of it.
    EXPECT_EQ(writer.got[0].sheet, &sheet);
    EXPECT_TRUE(writer.got[0].file.isEmpty());
    EXPECT_EQ(fillViewReportSheet(s.db(), textEnv(s.server()), u"A"_s, u"Sales"_s, u"dbo"_s, u"gone"_s, sheet).outcome,
              ViewReportOutcome::NotFound);
    // The gone view did not reach the writer, so the caller's sheet was not handed out a second
    // time.
    EXPECT_EQ(writer.got.size(), 1u);
}

TEST(ViewReportSql, WithoutAWriterNothingIsReadOrWritten)
{
    // Cleared explicitly, so the result does not depend on which tests ran before.
    SetViewReportWriter({});
    const Scenario scenario(ServerProfile::V13);
    ProfileSession s(ServerProfile::V13, scenario.path());
    QTemporaryDir out;
    // Taken once the session is open, so only calls made by the two reports would count.
    const std::size_t before = s.db().calls().size();
    Workbook book;
    const auto file = [&] {
        (void)writeViewReportFile(s.db(), textEnv(s.server()), u"A"_s, u"Sales"_s, u"dbo"_s, u"Sales"_s, out.path(),
                                  u".xlsx"_s);
    };
    const auto sheet = [&] {
        (void)fillViewReportSheet(s.db(), textEnv(s.server()), u"A"_s, u"Sales"_s, u"dbo"_s, u"Sales"_s,
                                  book.activeSheet());
    };
    // The two lambdas have different types, so both are wrapped in std::function to share one
    // list.
    for (const std::function<void()>& call : {std::function<void()>(file), std::function<void()>(sheet)}) {
        try {
            call();
            ADD_FAILURE() << "no error without a writer";
        } catch (const std::runtime_error& e) {
            // The text is matched in part only, by the Japanese words for report output.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"レポート出力処理"_s)) << e.what();
        }
    }
    // No query was sent, so the writer is checked before the view is loaded.
    EXPECT_EQ(s.db().calls().size(), before);
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

} // namespace fview_report_sql_test
