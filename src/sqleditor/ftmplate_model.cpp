/*
 * Turns template text into a list of lines plus an index of its entries, and derives from these
 * the text shown for one entry and the tree of categories. ParseTemplate builds the index that the
 * later steps rely on: entries hold row numbers into the lines, so both must be kept unchanged
 * together. AssembleTemplate follows the references through that index, and TemplateTree filters
 * by the assembled text, so an entry is also found by words that only a referred entry contains.
 */
#include "sqleditor/ftmplate_model.h"

#include "platform/text/textcodec.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kCategoryMark = u"%%%"_s;
const QString kHeadingOpen = u"【 "_s;
const QString kHeadingClose = u" 】"_s;

// The rows from an entry's heading (exclusive) up to the next heading or category line.
std::pair<int, int> bodyRows(const TemplateFile& file, int entry)
{
    // Two headings in a row give first == end, an empty body; the last entry's body runs to the
    // end of the file.
    const int first = file.entries[std::size_t(entry)].line + 1;
    int end = first;
    while (end < file.lines.size() && !IsTemplateHeading(file.lines[end]) && !IsTemplateCategory(file.lines[end]))
        ++end;
    return {first, end};
}

// The names a body line refers to: the text after each "<" up to the next ">".
QStringList referencesOf(const QString& line)
{
    QStringList names;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = line.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u'>', open + 1);
        // A lone "<" (a comparison in an example) names nothing.
        if (close < 0)
            break;
        names.append(line.mid(open + 1, close - open - 1));
        // The search goes on just behind the "<", not behind the ">", so a stray "<" cannot hide a
        // real reference: "a < b <T>" yields " b <T" and then "T".
        from = open + 1;
    }
    return names;
}

// Walks depth first. The list is both the output order and the record of visited entries, so an
// entry is pushed before its body is read; otherwise two entries naming each other would recurse
// without end. Names without an entry are skipped.
void gather(const TemplateFile& file, int entry, std::vector<int>& recorded)
{
    recorded.push_back(entry);
    const auto [first, end] = bodyRows(file, entry);
    for (int row = first; row < end; ++row) {
        for (const QString& name : referencesOf(file.lines[row])) {
            const int found = FindTemplateEntry(file, name);
            if (found >= 0 && std::find(recorded.begin(), recorded.end(), found) == recorded.end())
                gather(file, found, recorded);
        }
    }
}

bool assembledContains(const TemplateFile& file, int entry, const QString& text)
{
    const AssembledTemplate assembled = AssembleTemplate(file, entry);
    return std::any_of(assembled.lines.cbegin(), assembled.lines.cend(),
                       [&text](const QString& line) { return line.contains(text, Qt::CaseSensitive); });
}
}

bool IsTemplateCategory(const QString& line)
{
    return line.startsWith(kCategoryMark);
}

bool IsTemplateHeading(const QString& line)
{
    return line.startsWith(kHeadingOpen);
}

QString TemplateCategoryName(const QString& line)
{
    return line.mid(kCategoryMark.size());
}

QString TemplateHeadingName(const QString& line)
{
    // For "【 SELECT 】" the closing mark is at 8, so six characters from position 2 are taken. The
    // comparison covers both a missing mark (-1) and "【 】", where the mark's blank is at 1.
    const qsizetype close = line.indexOf(kHeadingClose);
    if (close < kHeadingOpen.size())
        return QString();
    return line.mid(kHeadingOpen.size(), close - kHeadingOpen.size());
}

TemplateFile ParseTemplate(const QStringList& lines)
{
    TemplateFile file;
    file.lines = lines;
    for (int row = 0; row < lines.size(); ++row) {
        if (!IsTemplateHeading(lines[row]))
            continue;
        // A heading without a name is recorded too, because TemplateTree counts headings to find
        // their entries.
        file.entries.push_back({TemplateHeadingName(lines[row]), row});
        // Of equal names the first counts.
        const QString key = file.entries.back().name.toCaseFolded();
        if (!file.byName.contains(key))
            file.byName.insert(key, int(file.entries.size()) - 1);
    }
    return file;
}

QString DecodeTemplateText(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!bom) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    // With a mark its encoding wins; without one, what is not UTF-8 came from Japanese Windows.
    return TextCodec::of(TextEncoding::Ansi).fromFile(bytes);
}

TemplateFile LoadTemplateFile(const QString& path)
{
    return ParseTemplate(splitTextLines(DecodeTemplateText(readFileBytes(path))));
}

int FindTemplateEntry(const TemplateFile& file, const QString& name)
{
    return file.byName.value(name.toCaseFolded(), -1);
}

AssembledTemplate AssembleTemplate(const TemplateFile& file, int entry)
{
    AssembledTemplate result;
    // A category's -1 may be passed in and gives an empty result.
    if (entry < 0 || std::size_t(entry) >= file.entries.size())
        return result;
    std::vector<int> recorded;
    gather(file, entry, recorded);
    for (const int e : recorded) {
        // Taken before the heading is appended, so it is that heading's own row: after a first
        // entry with three body lines the second heading gets 4.
        result.headingRows.push_back(int(result.lines.size()));
        result.lines.append(file.lines[file.entries[std::size_t(e)].line]);
        const auto [first, end] = bodyRows(file, e);
        for (int row = first; row < end; ++row)
            result.lines.append(file.lines[row]);
    }
    return result;
}

std::vector<TemplateNode> TemplateTree(const TemplateFile& file, const QString& findText)
{
    std::vector<TemplateNode> top;
    TemplateNode* category = nullptr;
    int entry = 0;
    // Trimming only decides whether there is a filter; the search uses the text with its blanks.
    const bool filter = !findText.trimmed().isEmpty();
    for (const QString& line : file.lines) {
        if (IsTemplateCategory(line)) {
            top.push_back({TemplateCategoryName(line), -1, {}});
            // This pointer into top stays valid because, once it is set, top grows only here,
            // where it is renewed at once.
            category = &top.back();
        } else if (IsTemplateHeading(line)) {
            // The count advances before the filter may skip the entry, or later headings would get
            // the wrong index.
            const int index = entry++;
            if (filter && !assembledContains(file, index, findText))
                continue;
            TemplateNode node{file.entries[std::size_t(index)].name, index, {}};
            if (category)
                category->children.push_back(std::move(node));
            else
                top.push_back(std::move(node));
        }
    }
    return top;
}

std::vector<TemplateVersion> TemplateVersions(const QString& folder)
{
    std::vector<TemplateVersion> versions;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({u"*.tpl"_s}, QDir::Files | QDir::Readable, QDir::Name))
        versions.push_back({info.completeBaseName().toUpper(), info.filePath()});
    // Upper-casing can change the order of the names, so the captions are sorted again; equal ones
    // keep the directory's order.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const TemplateVersion& a, const TemplateVersion& b) { return a.caption < b.caption; });
    return versions;
}
