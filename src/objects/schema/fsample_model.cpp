/*
 * Names the sample source files and installs them into the application-data folder. Both functions
 * build on kSampleFolder, and the names composed by SampleFileName must match entries of
 * kSampleFiles, or the lookup would ask for a file that is never installed.
 */
#include "objects/schema/fsample_model.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kSampleFolder = u"sample/"_s;
const char16_t* const kSampleFiles[] = {u"procedure.sql", u"function.sql", u"procedure_azure.sql",
                                        u"function_azure.sql"};

} // namespace

QString SampleFileName(int objType, bool azure)
{
    // Every type other than 51 gets the function sample.
    const QString kind = objType == 51 ? u"procedure"_s : u"function"_s;
    return kSampleFolder + kind + (azure ? u"_azure.sql"_s : u".sql"_s);
}

int InstallSampleFiles(const QString& shippedDir, const QString& appDataDir)
{
    const QString target = QDir(appDataDir).filePath(kSampleFolder);
    int copied = 0;
    for (const char16_t* file : kSampleFiles) {
        const QString name = QString::fromUtf16(file);
        const QString from = QDir(shippedDir).filePath(name);
        const QString to = QDir(target).filePath(name);
        if (QFile::exists(to) || !QFile::exists(from))
            continue;
        if (!QDir().mkpath(target))
            return copied;
        // Copied under a temporary name first: a half-written file would read as a sample.
        const QString part = to + u".part"_s;
        // QFile::copy does not overwrite, so a .part file left by an interrupted run would block
        // the copy.
        QFile::remove(part);
        if (QFile::copy(from, part) && QFile::rename(part, to))
            ++copied;
        else
            QFile::remove(part);
    }
    return copied;
}
