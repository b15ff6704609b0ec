/*
 * Keeps report definitions as XML files in a folder under the application data and finds the
 * spreadsheet form each one refers to. Reading takes in the whole document first, then checks
 * well-formedness, then root and version, and only then merges the definition elements as the
 * caller asked. Writing builds one element in memory and saves it under the definition's name. A
 * rename only tidies up the old file, so the new definition has to be saved before it. Form lookup
 * tries other extensions of the stored name and falls back to the name itself.
 */
#include "datatools/xlsdef_sql.h"

#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDefinitionVersion = 2.0;
// What a missing or unreadable version counts as: above every version this program reads.
constexpr double kUnknownVersion = 99.9;

const QString kRoot = u"QVDOC"_s;
const QString kVersion = u"QVDOC-VERSION"_s;
const QString kDefinition = u"XLSDEF"_s;
const QString kHeader = u"HEADER"_s;
const QString kBody = u"BODY"_s;
const QString kBody2 = u"BODY2"_s;

// A missing attribute and one that is not a whole number both give 0, so a damaged number does not
// make the file unreadable.
int integerOf(const QXmlStreamAttributes& attributes, const QString& name)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? value : 0;
}

// A key as the item table knows it; any other text is the object list's.
QString knownKey(QStringView key)
{
    // The text goes to an item code and back, so what is kept is the table's own spelling of the
    // key.
    return RepDataTitles(RepDataOfTitle(key.toString(), 1), 1);
}

ReportDefinition settingsOf(const QXmlStreamAttributes& a)
{
    ReportDefinition def;
    def.xlsFile = a.value(u"XLSFILE"_s).toString();
    def.bodyTop = integerOf(a, u"BODYTOP"_s);
    def.bodyCount = integerOf(a, u"BODYCOUNT"_s);
    def.outputType = integerOf(a, u"OUTPUTTYPE"_s);
    def.type = knownKey(a.value(u"TYPE"_s));
    return def;
}

// One XLSDEF element: its settings, then its items by section in document order.
ReportDefinition readDefinitionElement(QXmlStreamReader& xml)
{
    // The attributes must be taken before the loop, which moves the reader on to the child
    // elements.
    ReportDefinition def = settingsOf(xml.attributes());
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        // An element of another name yields nullptr and is passed over, so extra elements do not
        // stop the reading.
        QList<ReportItem>* section = name == kHeader ? &def.header
                                   : name == kBody   ? &def.body
                                   : name == kBody2  ? &def.body2
                                                     : nullptr;
        if (section) {
            const QXmlStreamAttributes a = xml.attributes();
            section->append({knownKey(a.value(u"NAME"_s)), integerOf(a, u"ROW"_s), integerOf(a, u"COL"_s)});
        }
        // This moves to the element's end. Without it the next readNextStartElement would look
        // inside the item instead of for its sibling.
        xml.skipCurrentElement();
    }
    return def;
}

void writeItems(QXmlStreamWriter& xml, const QString& element, const QList<ReportItem>& items)
{
    for (const ReportItem& item : items) {
        // Items without a key are not saved, so a definition read back can hold fewer items than
        // the one written.
        if (item.key.trimmed().isEmpty())
            continue;
        xml.writeStartElement(element);
        xml.writeAttribute(u"NAME"_s, item.key);
        xml.writeAttribute(u"ROW"_s, QString::number(item.row));
        xml.writeAttribute(u"COL"_s, QString::number(item.col));
        xml.writeEndElement();
    }
}

// A bare name (no folder part) is a file of the definition folder.
QString inDefinitionFolder(const QString& xlsFile)
{
    // Any "/" counts as a folder part, so "sub/form.xls" is used as it stands and not looked for
    // in the definition folder.
    return xlsFile.contains(u'/') ? xlsFile : ReportDefinitionFolder() + xlsFile;
}

// path with its extension (the name part's last "." on) replaced by ext.
QString withExtension(const QString& path, const QString& ext)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must lie beyond the first character of the name. In "/a.b/form" the dot is at 2 and
    // the name starts at 5, so ext is simply added; a name such as ".form" likewise counts as
    // having no extension.
    return (dot > nameStart ? path.left(dot) : path) + ext;
}

QString extensionOf(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > nameStart ? path.mid(dot) : QString();
}

// Whether both paths reach one file: on a file system that ignores letter case two
// spellings of a name do.
bool sameFile(const QString& a, const QString& b)
{
    // Device and inode together identify a file. If either path does not exist the answer is
    // false, even for two equal spellings.
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

ReportDefinitionError::ReportDefinitionError(Kind kind)
    : std::runtime_error(kind == Kind::Malformed ? "指定されたファイルの形式を認識できません。"
                                                 : "このバージョンのファイルには対応していません。"),
      m_kind(kind)
{
}

QString ReportDefinitionError::message() const
{
    // The message was stored as a narrow string, so it has to be decoded as UTF-8 to give back the
    // Japanese text.
    return QString::fromUtf8(what());
}

QString ReportDefinitionFolder()
{
    return AppDataDir + u"xlsdef/"_s;
}

QString reportDefinitionPath(const QString& name)
{
    // Blanks around the name are dropped, so " A " and "A" mean the same file.
    return ReportDefinitionFolder() + name.trimmed() + u".def"_s;
}

QStringList listReportDefinitions()
{
    QStringList names;
    // Without QDir::Hidden dot files are left out; the pattern is matched as spelt, so every
    // name listed finds its file again.
    const QFileInfoList files = QDir(ReportDefinitionFolder())
                                    .entryInfoList({u"*.def"_s}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    for (const QFileInfo& info : files) {
        const QString file = info.fileName();
        // Taking off 4 characters removes ".def", which the pattern guarantees is there;
        // reportDefinitionPath adds it again.
        if (!file.startsWith(u'.'))
            names << file.chopped(4);
    }
    return names;
}

// Throws Malformed for XML that cannot be read to its end, and Unsupported for a wrong root or too
// high a version. The merge mode matters only when the file holds several definition elements.
ReportDefinition readReportDefinition(const QString& path, Merge merge)
{
    const QByteArray bytes = readFileBytes(path);
    QXmlStreamReader xml(bytes);
    QString root;
    QString versionText;
    bool hasVersion = false;
    QList<ReportDefinition> elements;
    // The whole document is read before anything of it is judged: a file cut short is
    // malformed whatever its first elements said.
    if (xml.readNextStartElement()) {
        root = xml.name().toString();
        hasVersion = xml.attributes().hasAttribute(kVersion);
        versionText = xml.attributes().value(kVersion).toString();
        while (xml.readNextStartElement()) {
            if (xml.name() == kDefinition)
                elements.append(readDefinitionElement(xml));
            else
                xml.skipCurrentElement();
        }
        // The loop above stops at the root's end tag or at an error. Reading on brings out errors
        // in whatever follows the root; after an error atEnd is already true.
        while (!xml.atEnd())
            xml.readNext();
    }
    if (xml.hasError() || root.isEmpty())
        throw ReportDefinitionError(ReportDefinitionError::Kind::Malformed);
    bool numeric = false;
    double version = versionText.trimmed().toDouble(&numeric);
    // A version that is missing or not a number becomes 99.9, which is above 2.0 and is refused
    // below. "2" and anything lower pass, "2.1" does not.
    if (!hasVersion || !numeric)
        version = kUnknownVersion;
    if (root != kRoot || version > kDefinitionVersion)
        throw ReportDefinitionError(ReportDefinitionError::Kind::Unsupported);

    // A valid document without definition elements is no error; it gives a definition with default
    // settings and no items.
    if (elements.isEmpty())
        return {};
    if (merge == Merge::FirstSettings)
        return elements.first();
    if (merge == Merge::Last)
        return elements.last();
    // Settings come from the last element while items add up in document order: elements with 2
    // and 3 header items give 5, with the body position of the second. A later element's settings
    // replace earlier ones even where they are 0 or empty.
    ReportDefinition all = elements.first();
    for (qsizetype i = 1; i < elements.size(); ++i) {
        const ReportDefinition& next = elements[i];
        all.xlsFile = next.xlsFile;
        all.bodyTop = next.bodyTop;
        all.bodyCount = next.bodyCount;
        all.outputType = next.outputType;
        all.type = next.type;
        all.header += next.header;
        all.body += next.body;
        all.body2 += next.body2;
    }
    return all;
}

void writeReportDefinition(const QString& name, const ReportDefinition& definition)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    // The version written must not exceed kDefinitionVersion, or the program could not read its
    // own files.
    xml.writeAttribute(kVersion, u"2"_s);
    xml.writeStartElement(kDefinition);
    xml.writeAttribute(u"XLSFILE"_s, definition.xlsFile);
    xml.writeAttribute(u"BODYTOP"_s, QString::number(definition.bodyTop));
    xml.writeAttribute(u"BODYCOUNT"_s, QString::number(definition.bodyCount));
    xml.writeAttribute(u"OUTPUTTYPE"_s, QString::number(definition.outputType));
    xml.writeAttribute(u"TYPE"_s, definition.type);
    writeItems(xml, kHeader, definition.header);
    writeItems(xml, kBody, definition.body);
    writeItems(xml, kBody2, definition.body2);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // mkpath also succeeds when the folder is already there, so only a real failure to create it
    // throws. The XML is complete by now, and the folder is needed before the file can be written.
    if (!QDir().mkpath(ReportDefinitionFolder()))
        throw TextFileError(ReportDefinitionFolder(), u"フォルダを作成できません。"_s);
    writeFileBytes(reportDefinitionPath(name), bytes);
}

// The content of the old file is not carried over: when the names lead to different files the old
// one is deleted, so the definition must already be saved under the new name. Equal names after
// trimming, or an old file that is not there, leave everything as it is.
void renameReportDefinition(const QString& oldName, const QString& newName)
{
    const QString oldPath = reportDefinitionPath(oldName);
    const QString newPath = reportDefinitionPath(newName);
    if (oldName.trimmed() == newName.trimmed() || !QFileInfo::exists(oldPath))
        return;
    // Where letter case is ignored, "Sales" and "sales" are one file, and removing the old
    // spelling would delete the definition just saved. That case goes on to the rename below.
    if (!sameFile(oldPath, newPath)) {
        QFile old(oldPath);
        if (!old.remove())
            throw TextFileError(oldPath, old.errorString());
        return;
    }
    // One file under two spellings: it takes the new one by way of a third name, since a
    // rename onto itself is refused.
    const QString step = newPath + u".rename"_s;
    if (!QFile::rename(oldPath, step) || !QFile::rename(step, newPath))
        throw TextFileError(newPath, u"ファイル名を変更できません。"_s);
}

// Returns an empty string for a usable name and the message otherwise. A leading dot is refused
// because the listing leaves such files out, and a "/" would point into another folder.
QString reportDefinitionNameError(const QString& name)
{
    const QString trimmed = name.trimmed();
    bool bad = trimmed.isEmpty() || trimmed.startsWith(u'.');
    for (const QChar c : trimmed) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            bad = true;
    }
    return bad ? u"Excel定義名にファイル名として使えない文字が含まれています。"_s : QString();
}

QString resolveFormForEditor(const QString& xlsFile)
{
    if (xlsFile.isEmpty())
        return {};
    const QString path = inDefinitionFolder(xlsFile);
    // A stored "form.xls" with the option set to ".xlsx" opens "form.xlsx" if that file exists.
    // Otherwise the stored path is returned without checking that it is there, so the caller has
    // to deal with a missing form.
    if (extensionOf(path).compare(Option.ExcelExt, Qt::CaseInsensitive) != 0) {
        const QString other = withExtension(path, Option.ExcelExt);
        if (QFileInfo::exists(other))
            return other;
    }
    return path;
}

QString resolveFormForWriter(const QString& xlsFile, const QString& outputFile, bool alsoOptionExt)
{
    if (xlsFile.isEmpty())
        return {};
    const QString path = inDefinitionFolder(xlsFile);
    // The form matching the output's extension comes first: "form.xls" with an output of
    // "report.xlsx" tries "form.xlsx". An output name without an extension makes this look for
    // plain "form".
    if (const QString byOutput = withExtension(path, extensionOf(outputFile)); QFileInfo::exists(byOutput))
        return byOutput;
    // The option's extension is a second try, made only on request. If neither variant exists the
    // stored path is returned, whether or not there is a file.
    if (alsoOptionExt) {
        if (const QString byOption = withExtension(path, Option.ExcelExt); QFileInfo::exists(byOption))
            return byOption;
    }
    return path;
}
