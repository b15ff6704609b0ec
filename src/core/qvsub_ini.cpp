/*
 * Holds an INI file in memory as sections of key and value pairs, in file order. The constructor
 * reads the whole file, the Read methods look values up, and the Write methods and EraseSection
 * change memory alone until UpdateFile writes everything back. Section and key names are compared
 * without regard to case, and findSection and findEntry are the shared way to them. Comments and
 * lines outside a section are not held, so they are absent from what UpdateFile writes.
 */
#include "core/qvsub_ini.h"

#include "core/qvsub_text.h"
#include "platform/text/textcodec.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path, const TextCodec& codec)
    : m_path(std::move(path))
    , m_codec(codec)
{
    // A file that does not exist gives an empty object, which can still be filled and written.
    if (!QFileInfo::exists(m_path))
        return;
    Section* current = nullptr;
    for (const QString& line : readTextLines(m_path, m_codec)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A repeated header continues the first section of that name. The pointer is set anew
            // whenever a section is added, so it does not outlast a growth of m_sections.
            current = const_cast<Section*>(findSection(name));
            if (!current)
                current = &m_sections.emplace_back(Section{name, {}});
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        // Text before any section, comments and lines without "=" carry no value.
        if (!current || eq < 0 || trimmed.startsWith(u';'))
            continue;
        const QString key = line.left(eq).trimmed();
        // The value is kept as written: a condition may start or end with blanks that matter.
        const QString value = line.mid(eq + 1);
        // A repeated key keeps its first place and spelling but takes the last value: "x=1" then
        // "X=2" leaves x with "2".
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return sameName(e.key, key); });
        if (it == current->entries.end())
            current->entries.push_back({key, value});
        else
            it->value = value;
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries)
        if (sameName(e.key, key))
            return &e;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    // A key present with an empty value returns that empty value, not the default.
    return e ? e->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key, "12abc" or a number outside the int range gives the default; " 42 " gives 42.
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            keys << e.key;
    return keys;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break inside a value would start a new line of the file and lose the rest.
    const QString flat = OneLine(value);
    if (auto* e = const_cast<Entry*>(findEntry(section, key))) {
        e->value = flat;
        return;
    }
    auto* s = const_cast<Section*>(findSection(section));
    if (!s)
        s = &m_sections.emplace_back(Section{section, {}});
    // New keys go to the end of their section, and a new section goes after the others.
    s->entries.push_back({key, flat});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::EraseSection(const QString& section)
{
    std::erase_if(m_sections, [&](const Section& s) { return sameName(s.name, section); });
}

void IniFile::UpdateFile() const
{
    QStringList lines;
    for (const Section& s : m_sections) {
        lines << u'[' + s.name + u']';
        for (const Entry& e : s.entries)
            lines << e.key + u'=' + e.value;
        // The blank line after a section has no "=", so the constructor skips it when reading.
        lines << QString();
    }
    writeTextLines(m_path, lines, m_codec);
}
