/*
 * Turns the generator's settings into an XML document and back. The writer puts the window's
 * values on a DATAGEN element with one child element per column; the reader matches those children
 * by name to the columns the caller passes in. Numbers, dates and line lists go through paired
 * helpers, whose reading side also accepts other notations and falls back to 0, an invalid date or
 * an empty list. A missing text attribute of a column ends the reading, but what was read up to
 * there is still returned.
 */
#include "datatools/fdatagen_doc_model.h"

#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "datatools/fdatagen_editor_model.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <pugixml.hpp>

#include <optional>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

// The newest layout the reader accepts. It has to keep up with the QVDOC-VERSION the writer puts
// on the root, or the program would refuse its own files.
constexpr double kDocVersion = 2;
// A missing or unreadable version reads as newer than any this program knows.
constexpr double kUnknownDocVersion = 99.9;

void put(pugi::xml_node& node, const char* name, const QString& value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

QString numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString dateText(const QDateTime& v)
{
    if (!v.isValid())
        return {};
    // Midnight is written as the date alone: 5 March 2024 00:00 gives 2024-03-05, while 08:30
    // gives 2024-03-05T08:30:00. readDate turns the short form back into midnight.
    return v.time() == QTime(0, 0) ? v.date().toString(Qt::ISODate) : v.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// Each line followed by CR LF, as the lists were always written.
QString linesText(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines)
        out += line + u"\r\n"_s;
    return out;
}

// Undoes linesText: the break after the last line is dropped before splitting, so "a CR LF b CR
// LF" is split as "a CR LF b". Just one break is removed, and text with nothing left gives no
// lines.
QStringList textLines(QString text)
{
    if (text.endsWith(u"\r\n"_s))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return splitTextLines(text);
}

// Keeps a missing attribute (nullopt) apart from an empty one; readColumn stops on the first and
// accepts the second.
std::optional<QString> attr(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return std::nullopt;
    return QString::fromUtf8(a.value());
}

QString lenientText(const pugi::xml_node& node, const char* name)
{
    return attr(node, name).value_or(QString());
}

// Takes words as well as numbers because FLGPREFIX is written as true or false but STRFULL as 1 or
// 0. A missing or unreadable value gives 0.
int readInt(const pugi::xml_node& node, const char* name)
{
    const QString t = lenientText(node, name).trimmed();
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : 0;
}

double readFloat(const pugi::xml_node& node, const char* name)
{
    const QString t = lenientText(node, name).trimmed();
    bool ok = false;
    // The point notation is tried first, so 1.5 reads the same under any locale; only text that
    // fails it, such as 1,5, goes by the locale's rules.
    double v = t.toDouble(&ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);   // documents written with the locale's separator
    return ok ? v : 0;
}

QDateTime readDate(const pugi::xml_node& node, const char* name)
{
    const QString t = lenientText(node, name).trimmed();
    if (t.isEmpty())
        return {};
    // ISO text, which dateText writes, is tried before the display formats, whose meaning depends
    // on the current options. Text that fits none of them gives an invalid date.
    QDateTime v = QDateTime::fromString(t, Qt::ISODate);
    if (v.isValid())
        return v;
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    // documents written in the program's display formats
    v = QDateTime::fromString(t, Option.DateFormat + u' ' + Option.TimeFormat);
    if (v.isValid())
        return v;
    const QDate shown = QDate::fromString(t, Option.DateFormat);
    return shown.isValid() ? QDateTime(shown, QTime(0, 0)) : QDateTime();
}

void writeColumn(pugi::xml_node& col, const TColParams& e)
{
    put(col, "NAME", e.ColumnName);
    // The set type is stored as its number, so renumbering TSetType would change the meaning of
    // saved documents.
    put(col, "SETTYPE", QString::number(int(e.SetType)));
    put(col, "NULLPAR", QString::number(e.NullPar));
    put(col, "NUMFROM", numberText(e.NumFrom));
    put(col, "NUMTO", numberText(e.NumTo));
    put(col, "MARUME", numberText(e.Marume));
    put(col, "STRTYPE", QString::number(e.StrType));
    put(col, "STRFULL", e.StrFull ? u"1"_s : u"0"_s);
    put(col, "FLGPREFIX", e.FlgPrefix ? u"true"_s : u"false"_s);
    put(col, "STRPREFIX", e.StrPrefix);
    put(col, "STRDIGIT", e.StrDigit);
    put(col, "DATETYPE", QString::number(e.DateType));
    put(col, "DATEFROM", dateText(e.DateFrom));
    put(col, "DATETO", dateText(e.DateTo));
    put(col, "VARIABLE", linesText(e.Variable));
    put(col, "TEMP1", e.TemplateName1);
    put(col, "TEMP2", e.TemplateName2);
    put(col, "TEMPSEP", e.TemplateSep);
    put(col, "LINKDB", e.LinkDatabase);
    put(col, "LINKOWNER", e.LinkOwner);
    put(col, "LINKTABLE", e.LinkTable);
    put(col, "LINKCOLUMN", e.LinkColumn);
}

// Reads one COL element into e in the document's field order; false when a text attribute is
// missing (the fields before it stay read).
bool readColumn(const pugi::xml_node& col, TColParams& e)
{
    const int setType = readInt(col, "SETTYPE");
    const bool known = setType >= 0 && setType < kSetTypeCount;
    e.SetType = known ? TSetType(setType) : stNone;
    e.NullPar = readInt(col, "NULLPAR");
    e.NumFrom = readFloat(col, "NUMFROM");
    e.NumTo = readFloat(col, "NUMTO");
    e.Marume = readFloat(col, "MARUME");
    e.StrType = readInt(col, "STRTYPE");
    if (e.StrType < 0 || e.StrType >= DataGenStrTypeCaptions().size())
        e.StrType = 0;
    e.StrFull = readInt(col, "STRFULL") != 0;
    e.FlgPrefix = readInt(col, "FLGPREFIX") != 0;
    // Copies a text attribute if it is there; otherwise the field keeps its old value and the
    // false result makes readColumn stop.
    const auto text = [&col](const char* name, QString& into) {
        const std::optional<QString> v = attr(col, name);
        if (v)
            into = *v;
        return v.has_value();
    };
    if (!text("STRPREFIX", e.StrPrefix) || !text("STRDIGIT", e.StrDigit))
        return false;
    e.DateType = readInt(col, "DATETYPE");
    if (e.DateType < 0 || e.DateType >= DataGenDateTypeCaptions().size())
        e.DateType = 0;
    e.DateFrom = readDate(col, "DATEFROM");
    e.DateTo = readDate(col, "DATETO");
    QString variable;
    if (!text("VARIABLE", variable))
        return false;
    e.Variable = textLines(variable);
    // The chain ends at the first missing name: with LINKDB absent, the three template fields are
    // already stored and the link fields stay untouched. An early return also skips the two
    // corrections below.
    if (!text("TEMP1", e.TemplateName1) || !text("TEMP2", e.TemplateName2) || !text("TEMPSEP", e.TemplateSep)
        || !text("LINKDB", e.LinkDatabase) || !text("LINKOWNER", e.LinkOwner) || !text("LINKTABLE", e.LinkTable)
        || !text("LINKCOLUMN", e.LinkColumn))
        return false;
    if (!known)
        DataGenClearSettings(e);
    // a fixed value's NULL ratio is the statement's, never the file's
    if (e.SetType == stVar)
        e.NullPar = 0;
    return true;
}

} // namespace

QString DataGenSettingsPath(const QString& folder, const QString& server, const QString& database,
                            const QString& schema, const QString& table)
{
    // Only the joined name goes through ValidFileName; the folder is put in front as it is, so it
    // must end with its separator.
    const QString base = ValidFileName(server + u'.' + database + u'.' + schema + u'.' + table);
    return FitFileName(folder + base + u".prm"_s);
}

QByteArray writeDataGenDocument(const DataGenSettings& settings)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("QVDOC");
    root.append_attribute("QVDOC-VERSION") = "2";
    pugi::xml_node gen = root.append_child("DATAGEN");
    const DataGenWindowSettings& w = settings.window;
    put(gen, "MODE", QString::number(w.mode));
    put(gen, "COUNT", QString::number(w.count));
    put(gen, "MASTDB", w.masterDatabase);
    put(gen, "MASTOWNER", w.masterOwner);
    put(gen, "MASTTABLE", w.masterTable);
    put(gen, "COUNTF", QString::number(w.countFrom));
    put(gen, "COUNTT", QString::number(w.countTo));
    // CR, LF and tab inside attributes are written as character references, so lines survive
    put(gen, "UPDWHERE", linesText(w.where));
    for (qsizetype i = 0; i < settings.columns.size(); ++i) {
        // The element is named by position (COL0, COL1), since a column name need not be a valid
        // XML name; the real name goes into NAME.
        pugi::xml_node col = gen.append_child(u"COL%1"_s.arg(i).toUtf8().constData());
        writeColumn(col, settings.columns[i]);
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

void saveDataGenDocument(const QString& path, const DataGenSettings& settings)
{
    // A folder that cannot be made fails the write below, which names the file and the reason.
    (void)QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileBytes(path, writeDataGenDocument(settings));
}

std::vector<DataGenDocPart> readDataGenDocument(const QByteArray& bytes, const QList<TColParams>& columns)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), std::size_t(bytes.size())))
        return {};
    const pugi::xml_node root = doc.document_element();
    bool numeric = false;
    double version = lenientText(root, "QVDOC-VERSION").trimmed().toDouble(&numeric);
    if (!numeric)
        version = kUnknownDocVersion;
    if (qstrcmp(root.name(), "QVDOC") != 0 || version > kDocVersion)
        return {};
    std::vector<DataGenDocPart> parts;
    // This working copy is carried from one DATAGEN element to the next: a column the second
    // element leaves out keeps what the first one set.
    QList<TColParams> current = columns;
    for (const pugi::xml_node& gen : root.children("DATAGEN")) {
        DataGenDocPart part;
        DataGenWindowSettings& w = part.window;
        // -1 marks a document without MODE, which readInt alone would report as mode 0.
        w.mode = attr(gen, "MODE") ? readInt(gen, "MODE") : -1;
        w.count = readInt(gen, "COUNT");
        w.masterDatabase = lenientText(gen, "MASTDB");
        w.masterOwner = lenientText(gen, "MASTOWNER");
        w.masterTable = lenientText(gen, "MASTTABLE");
        w.countFrom = readInt(gen, "COUNTF");
        w.countTo = readInt(gen, "COUNTT");
        w.where = textLines(lenientText(gen, "UPDWHERE"));
        for (const pugi::xml_node& col : gen.children()) {
            if (col.type() != pugi::node_element)
                continue;
            // Below version 2 the element's own name is the column name, as in PRICE; version 2
            // has it in the NAME attribute of COL0.
            std::optional<QString> name = version < kDocVersion ? std::optional(QString::fromUtf8(col.name()))
                                                               : attr(col, "NAME");
            if (!name) {
                part.stopped = true;
                break;
            }
            auto entry = std::find_if(current.begin(), current.end(),
                                      [&name](const TColParams& c) { return c.ColumnName == *name; });
            // An element for a column that is not in the list is skipped without ending the
            // reading; the name must match in case too.
            if (entry == current.end())
                continue;
            // readColumn writes straight into current, so a column that stops halfway keeps its
            // new values up to that point, and the returned columns include them.
            if (!readColumn(col, *entry)) {
                part.stopped = true;
                break;
            }
        }
        part.columns = current;
        // The flag is copied before part is moved from. A stopped part is still returned, as the
        // last one.
        const bool stopped = part.stopped;
        parts.push_back(std::move(part));
        if (stopped)
            break;
    }
    return parts;
}
