/*
 * Converts a UserCommand to a UTF-8 XML document and back, and works out where that document
 * lives. Writing goes from UserCommandDocument through WriteUserCommand to the disk; reading goes
 * from ReadUserCommand to ParseUserCommand, which rejects a foreign root or a newer version before
 * it looks at the fields. The name check and the line-break helpers are separate steps: neither
 * direction calls IsValidCommandName, SqlToDocument or SqlFromDocument, so a caller that needs
 * them has to do so itself.
 */
#include "sqleditor/fusrcmd_model.h"

#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileInfo>

#include <pugixml.hpp>

#include <sstream>

using namespace Qt::StringLiterals;

namespace {
constexpr double kDocumentVersion = 2;
// What the dialog reads a missing or unreadable version as: newer than any it knows.
constexpr double kUnknownVersion = 99.9;

QString attributeText(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// Empty, non-numeric or out-of-range text gives 0 instead of an error: " 12 " reads as 12, "1.5"
// as 0.
int attributeInt(const pugi::xml_node& node, const char* name)
{
    bool ok = false;
    const int value = attributeText(node, name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Appends without looking for an attribute of the same name, so call it once per name on a fresh
// node.
void setAttribute(pugi::xml_node& node, const char* name, const QString& value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}
}

UserCommandError::UserCommandError(Kind kind)
    : std::runtime_error((kind == Kind::TooNew ? kUserCommandTooNewMessage : kUserCommandNotXmlMessage).toStdString()),
      m_kind(kind)
{
}

QString UserCommandError::message() const
{
    return m_kind == Kind::TooNew ? kUserCommandTooNewMessage : kUserCommandNotXmlMessage;
}

QString UserCommandFolder()
{
    return AppDataDir + u"USERCMD/"_s;
}

QString UserCommandPath(const QString& name)
{
    return UserCommandFolder() + name + u".cmd"_s;
}

bool IsValidCommandName(const QString& name)
{
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    // The sanitiser sees the name with its extension, as it will stand on disk, and a single
    // changed character is enough to refuse it.
    const QString file = name + u".cmd"_s;
    return ValidFileName(file) == file;
}

QByteArray UserCommandDocument(const UserCommand& command)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("QVDOC");
    // Must not exceed kDocumentVersion, or ParseUserCommand would refuse the documents written
    // here.
    root.append_attribute("QVDOC-VERSION") = "2";
    pugi::xml_node cmd = root.append_child("USERCMD");
    setAttribute(cmd, "SEQ", QString::number(command.seq));
    setAttribute(cmd, "NAME", command.name);
    setAttribute(cmd, "SHORTCUT", QString::number(command.shortCut));
    setAttribute(cmd, "DIALOG", command.dialog ? u"1"_s : u"0"_s);
    setAttribute(cmd, "SQLWINDOW", command.sqlWindow ? u"1"_s : u"0"_s);
    setAttribute(cmd, "ERROR", command.ignoreError ? u"1"_s : u"0"_s);
    // The writer escapes CR, LF and tab inside attributes as character references, which
    // every XML reader keeps; written raw they would read back as blanks.
    setAttribute(cmd, "SQL", command.sql);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

UserCommand ParseUserCommand(const QByteArray& document)
{
    pugi::xml_document doc;
    // load_buffer also fails for an empty file, so that ends as NotXml too.
    if (!doc.load_buffer(document.constData(), std::size_t(document.size())))
        throw UserCommandError(UserCommandError::Kind::NotXml);
    const pugi::xml_node root = doc.document_element();
    bool numeric = false;
    double version = attributeText(root, "QVDOC-VERSION").trimmed().toDouble(&numeric);
    if (!numeric)
        version = kUnknownVersion;
    // A wrong root is reported as TooNew as well, not as NotXml. Versions "1" and "2" pass; "2.1"
    // does not, nor does "abc", which has become 99.9.
    if (qstrcmp(root.name(), "QVDOC") != 0 || version > kDocumentVersion)
        throw UserCommandError(UserCommandError::Kind::TooNew);
    // Without a USERCMD element this is a null node whose attributes read as empty, so the result
    // is a default command and no exception.
    const pugi::xml_node cmd = root.child("USERCMD");
    UserCommand command;
    command.seq = attributeInt(cmd, "SEQ");
    command.name = attributeText(cmd, "NAME");
    command.shortCut = attributeInt(cmd, "SHORTCUT");
    command.dialog = attributeInt(cmd, "DIALOG") != 0;
    command.sqlWindow = attributeInt(cmd, "SQLWINDOW") != 0;
    command.ignoreError = attributeInt(cmd, "ERROR") != 0;
    command.sql = attributeText(cmd, "SQL");
    return command;
}

UserCommand ReadUserCommand(const QString& path)
{
    return ParseUserCommand(readFileBytes(path));
}

void WriteUserCommand(const QString& path, const UserCommand& command)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there, so a repeated save passes.
    if (!QDir().mkpath(folder))
        throw TextFileError(folder, u"フォルダを作成できません。"_s);
    // The document declares UTF-8; the text layer writes it whole before renaming it over
    // the old file.
    writeTextFile(path, QString::fromUtf8(UserCommandDocument(command)), TextCodec::of(TextEncoding::Utf8));
}

QString SqlToDocument(const QString& editorText)
{
    return joinTextLines(splitTextLines(editorText));
}

QString SqlFromDocument(const QString& stored)
{
    return splitTextLines(stored).join(u"\r\n"_s);
}
