#pragma once
// The SQL reference's template files: "%%%" lines start categories, "【 name 】" lines start
// entries, and the lines after a heading are its body. "<name>" inside a body refers to
// another entry, whose text is shown with it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

struct TemplateEntry {
    QString name;
    int line = 0;   // of its heading in TemplateFile::lines
};

struct TemplateFile {
    QStringList lines;
    std::vector<TemplateEntry> entries;   // file order
    QHash<QString, int> byName;           // case-folded name -> first entry of that name
};

[[nodiscard]] bool IsTemplateCategory(const QString& line);
[[nodiscard]] bool IsTemplateHeading(const QString& line);
// The category's name after "%%%", the heading's up to " 】" (empty without one).
[[nodiscard]] QString TemplateCategoryName(const QString& line);
[[nodiscard]] QString TemplateHeadingName(const QString& line);

[[nodiscard]] TemplateFile ParseTemplate(const QStringList& lines);
// A byte-order mark decides; without one the text is UTF-8 when it decodes cleanly, else
// CP932 (files written on Japanese Windows).
[[nodiscard]] QString DecodeTemplateText(const QByteArray& bytes);
// Throws TextFileError when the file cannot be read.
[[nodiscard]] TemplateFile LoadTemplateFile(const QString& path);

// The first entry of that name ignoring case, -1 when none.
[[nodiscard]] int FindTemplateEntry(const TemplateFile& file, const QString& name);

// An entry's text with every entry it refers to, depth first, each once: per entry its
// heading line, then its body. headingRows are the rows of the headings in lines.
struct AssembledTemplate {
    QStringList lines;
    std::vector<int> headingRows;
};
[[nodiscard]] AssembledTemplate AssembleTemplate(const TemplateFile& file, int entry);

// The tree of the reference: categories at the top with their entries below (an entry
// before any category stands at the top). With a find text that is not blank, only entries
// whose assembled text holds it (letter case counts) stay; categories always stay.
struct TemplateNode {
    QString caption;
    int entry = -1;   // -1 for a category
    std::vector<TemplateNode> children;
};
[[nodiscard]] std::vector<TemplateNode> TemplateTree(const TemplateFile& file, const QString& findText);

// The versions of a folder: one per "*.tpl" file, shown in upper case and sorted.
struct TemplateVersion {
    QString caption;
    QString path;
};
[[nodiscard]] std::vector<TemplateVersion> TemplateVersions(const QString& folder);
