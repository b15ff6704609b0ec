#include "shell/fmain_start.h"

#include "core/qvreg.h"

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

namespace {
// The machine settings key below which each SQL Server version records its folders.
const QString kToolsRoot = u"\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\"_s;
}

QString DiscoverSQLToolsDir(const ToolsLookup& lookup)
{
    const QString& root = kToolsRoot;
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

int ToolsGeneration(const QString& toolsDir)
{
    // The settings may hold the folder with either separator, with or without a final one.
    QString dir = QString(toolsDir).replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    for (const int generation : {110, 100, 90, 80}) {
        if (dir.contains(u'/' + QString::number(generation) + u'/'))
            return generation;
    }
    return 0;
}

namespace {
// A folder read from the machine settings, ready to have a relative path appended; empty
// stays empty so that a missing folder never turns into a path below the file-system root.
QString toolsFolder(const ToolsLookup& lookup, const QString& key, const QString& name)
{
    QString folder = lookup.readString(key, name).replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString underFolder(const QString& folder, const QString& file)
{
    return folder.isEmpty() ? QString() : folder + file;
}
}

ToolProgramFiles FindToolProgramFiles(const QString& toolsDir, const ToolsLookup& lookup)
{
    const int generation = ToolsGeneration(toolsDir);
    if (generation == 0)
        return {};
    const QString versionKey = kToolsRoot + QString::number(generation);
    QString clientFolder;
    QString importFolder;
    try {
        clientFolder = toolsFolder(lookup, versionKey + u"\\Tools\\ClientSetup"_s, u"SQLPath"_s);
        importFolder = generation == 90
            ? toolsFolder(lookup, versionKey, u"VerSpecificRootDir"_s)
            : toolsFolder(lookup, versionKey + u"\\DTS\\Setup"_s, u"SQLPath"_s);
    } catch (...) {
        // An unreadable machine setting only means that tool is not offered.
    }
    ToolProgramFiles files;
    switch (generation) {
    case 80:
        files = {underFolder(clientFolder, u"Binn/SQL Server Enterprise Manager.MSC"_s),
                 underFolder(clientFolder, u"Binn/profiler.exe"_s),
                 underFolder(clientFolder, u"Binn/dtswiz.exe"_s), QString()};
        break;
    case 90:
        files = {underFolder(clientFolder, u"Binn/VSShell/Common7/IDE/SqlWb.exe"_s),
                 underFolder(clientFolder, u"Binn/PROFILER90.EXE"_s),
                 underFolder(importFolder, u"DTS/Binn/DTSWizard.exe"_s), QString()};
        break;
    case 100:
        files = {underFolder(clientFolder, u"Binn/VSShell/Common7/IDE/Ssms.exe"_s),
                 underFolder(clientFolder, u"Binn/PROFILER.EXE"_s),
                 underFolder(importFolder, u"Binn/DTSWizard.exe"_s), QString()};
        break;
    default:
        files = {underFolder(clientFolder, u"Binn/ManagementStudio/Ssms.exe"_s),
                 underFolder(clientFolder, u"Binn/PROFILER.EXE"_s),
                 underFolder(importFolder, u"Binn/DTSWizard.exe"_s), QString()};
    }
    files.bulkCopy = underFolder(clientFolder, u"Binn/bcp"_s);
    return files;
}

ToolsLookup MachineToolsLookup(TqvRegistry& machine)
{
    return ToolsLookup{[&machine](const QString& key) { return machine.KeyExists(key); },
                       [&machine](const QString& key, const QString& name) {
                           if (!machine.OpenKeyReadOnly(key))
                               return QString();
                           const QString value = machine.GetString(name, QString());
                           machine.CloseKey();
                           return value;
                       }};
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
    // Dot files (editor backups, half-written copies) are no user's documents: without
    // QDir::Hidden they stay out of the menus, as they stay out of the definition editor.
    // The pattern matches case-sensitively: "X.DEF" could be listed but not opened as "X.def".
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::CaseSensitive);
    for (const QFileInfo& info : files)
        names.append(info.completeBaseName());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
}

std::vector<UserCommandEntry> ReadUserCommands(const QString& folder, MissingVersion missing)
{
    std::vector<UserCommandEntry> entries;
    for (const QString& name : baseNamesByName(folder, u"*.cmd"_s)) {
        UserCommandEntry entry{name, 0, 0};
        const std::optional<DocAttributes> doc =
            readDocument(QDir(folder).filePath(name + u".cmd"_s), u"USERCMD"_s);
        // Documents of a newer program version are listed but not trusted for their settings.
        const bool versionOk = doc && (doc->versionIsNumber || missing == MissingVersion::Accepted);
        if (versionOk && doc->version <= 2) {
            entry.seq = intAttribute(doc->child, u"SEQ"_s);
            entry.shortCut = intAttribute(doc->child, u"SHORTCUT"_s);
        }
        entries.push_back(entry);
    }
    SortUserCommands(entries);
    return entries;
}

void SortUserCommands(std::vector<UserCommandEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const UserCommandEntry& a, const UserCommandEntry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].seq < entries[i].seq)
                std::swap(entries[i], entries[j]);
        }
    }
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
