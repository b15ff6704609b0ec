#include "shell/fmain_start.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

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

namespace {
// The attributes of the root and of the first child element named child, of a program
// document whose root is "QVDOC"; nullopt when the file cannot be read as one.
struct DocAttributes {
    double version = 0;
    bool versionIsNumber = false;
    QXmlStreamAttributes child;
};

std::optional<DocAttributes> readDocument(const QString& path, const QString& child)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != u"QVDOC"_s)
        return std::nullopt;
    DocAttributes doc;
    doc.version = xml.attributes().value(u"QVDOC-VERSION"_s).toDouble(&doc.versionIsNumber);
    while (xml.readNextStartElement()) {
        if (xml.name() == child) {
            doc.child = xml.attributes();
            return doc;
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return std::nullopt;
    return doc;
}

int intAttribute(const QXmlStreamAttributes& attributes, const QString& name)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? value : 0;
}

QStringList baseNamesByName(const QString& folder, const QString& pattern)
{
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files)
        names.append(info.completeBaseName());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
}

std::vector<UserCommandEntry> ReadUserCommands(const QString& folder)
{
    std::vector<UserCommandEntry> entries;
    for (const QString& name : baseNamesByName(folder, u"*.cmd"_s)) {
        UserCommandEntry entry{name, 0, 0};
        const std::optional<DocAttributes> doc =
            readDocument(QDir(folder).filePath(name + u".cmd"_s), u"USERCMD"_s);
        // Documents of a newer program version are listed but not trusted for their settings.
        if (doc && doc->version <= 2) {
            entry.seq = intAttribute(doc->child, u"SEQ"_s);
            entry.shortCut = intAttribute(doc->child, u"SHORTCUT"_s);
        }
        entries.push_back(entry);
    }
    // An exchange sort, so that entries of equal position come out as users have seen them.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].seq < entries[i].seq)
                std::swap(entries[i], entries[j]);
        }
    }
    return entries;
}

std::vector<ReportEntry> ReadReportList(const QString& folder,
                                        const std::function<int(const QString&)>& typeIndex)
{
    std::vector<ReportEntry> entries;
    for (const QString& name : baseNamesByName(folder, u"*.def"_s)) {
        ReportEntry entry{name, 0};
        const std::optional<DocAttributes> doc =
            readDocument(QDir(folder).filePath(name + u".def"_s), u"XLSDEF"_s);
        // A report definition without a version is not accepted.
        if (doc && doc->versionIsNumber && doc->version <= 2 && typeIndex
            && typeIndex(doc->child.value(u"TYPE"_s).toString()) > 0)
            entry.tag = intAttribute(doc->child, u"OUTPUTTYPE"_s) + 1;
        entries.push_back(entry);
    }
    return entries;
}
