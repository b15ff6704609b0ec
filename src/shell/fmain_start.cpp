#include "shell/fmain_start.h"

#include <QFile>

using namespace Qt::StringLiterals;

CommandLineArgs ParseCommandLine(const QStringList& args)
{
    CommandLineArgs result;
    for (const QString& arg : args) {
        const QString head = arg.left(3).toUpper();
        const QString rest = arg.mid(3);
        if (head == u"/U="_s) {
            // "/U=user@server/password": the password and server never take effect here.
            if (rest.contains(u'/'))
                result.user = rest.left(rest.indexOf(u'/'));
            else if (rest.contains(u'@'))
                result.user = rest.left(rest.indexOf(u'@'));
            else
                result.user = rest;
        } else if (head == u"/V="_s) {
            bool ok = false;
            const int version = rest.toInt(&ok);
            result.forcedVersion = ok ? version : 0;
        }
    }
    return result;
}

QString DiscoverSQLToolsDir(const ToolsLookup& lookup)
{
    const QString root = u"\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\"_s;
    try {
        // Newest first: a machine with several client generations uses the newest tools.
        for (int version = 110; version >= 10; version -= 10) {
            const QString versionKey = root + QString::number(version);
            if (!lookup.keyExists(versionKey))
                continue;
            QString openKey = versionKey;
            if (version <= 80) {
                const QString setupKey = versionKey + u"\\Tools\\ClientSetup"_s;
                if (lookup.keyExists(setupKey)) {
                    openKey = setupKey;
                    const QString path = lookup.readString(setupKey, u"SQLPath"_s);
                    if (!path.isEmpty())
                        return path;
                }
            }
            const QString path = lookup.readString(openKey, u"VerSpecificRootDir"_s);
            if (!path.isEmpty())
                return path;
        }
    } catch (...) {
        // Tools discovery is a convenience; the program runs without external tools.
    }
    return QString();
}

IndexLoad LoadIndexFile(const QString& path, QStringList& lines,
                        const std::function<QString(const QByteArray&)>& decode)
{
    if (!QFile::exists(path)) {
        lines.clear();
        return IndexLoad::Missing;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IndexLoad::Failed;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return IndexLoad::Failed;
    try {
        QString text = decode(data);
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
        QStringList read = text.split(u'\n');
        // A final line break does not start another entry.
        if (!read.isEmpty() && read.last().isEmpty())
            read.removeLast();
        lines = std::move(read);
        return IndexLoad::Loaded;
    } catch (...) {
        return IndexLoad::Failed;
    }
}
