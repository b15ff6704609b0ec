// The sample files' names and their installation into the application-data folder.
#include "objects/schema/fsample_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fsample_model_test {

using namespace Qt::StringLiterals;

namespace {

// Returns void because a fatal assertion can only be used in such a function. It ends this helper
// alone, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing one fails the comparison or the search
// for text in the caller.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SampleFiles, NamesByKindAndAzure)
{
    EXPECT_EQ(SampleFileName(51, false), u"sample/procedure.sql"_s);
    EXPECT_EQ(SampleFileName(52, false), u"sample/function.sql"_s);
    EXPECT_EQ(SampleFileName(51, true), u"sample/procedure_azure.sql"_s);
    EXPECT_EQ(SampleFileName(52, true), u"sample/function_azure.sql"_s);
}

// Three files are shipped and one of them already exists at the target with other content, so the
// first run copies 3 - 1 = 2 and must leave "mine" alone.
TEST(SampleFiles, InstallsTheMissingOnesAndKeepsTheUsers)
{
    QTemporaryDir shipped;
    QTemporaryDir appData;
    for (const QString& name : {u"procedure.sql"_s, u"function.sql"_s, u"procedure_azure.sql"_s})
        writeFile(shipped.filePath(name), "shipped " + name.toUtf8());
    ASSERT_TRUE(QDir(appData.path()).mkpath(u"sample"_s));
    writeFile(appData.filePath(u"sample/procedure.sql"_s), "mine");

    // The target is passed with a trailing slash and the source without one.
    EXPECT_EQ(InstallSampleFiles(shipped.path(), appData.path() + u'/'), 2);
    EXPECT_EQ(readFile(appData.filePath(u"sample/procedure.sql"_s)), "mine");
    EXPECT_EQ(readFile(appData.filePath(u"sample/function.sql"_s)), "shipped function.sql");
    EXPECT_TRUE(QFile::exists(appData.filePath(u"sample/procedure_azure.sql"_s)));
    EXPECT_FALSE(QFile::exists(appData.filePath(u"sample/function_azure.sql"_s))) << "not shipped, not made up";
    EXPECT_EQ(InstallSampleFiles(shipped.path(), appData.path() + u'/'), 0) << "a second run copies nothing";
}

TEST(SampleFiles, TheShippedFilesAreComplete)
{
    for (const QString& name : {u"procedure.sql"_s, u"function.sql"_s, u"procedure_azure.sql"_s,
                                u"function_azure.sql"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Reads from the source tree, not from an installed copy, so a sample that is missing
        // there gives an empty text and fails the next check.
        const QByteArray text = readFile(QStringLiteral(QV_SOURCE_DIR) + u"/src/app/sample/"_s + name);
        EXPECT_TRUE(text.contains("CREATE ")) << "a sample creates something";
    }
}

} // namespace fsample_model_test
