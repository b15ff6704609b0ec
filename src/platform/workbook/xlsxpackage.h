#pragma once
// The zip package under a workbook: its parts by name in their stored order, the
// relationship lists between them, and the atomic write of the whole package.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// One part: its bytes, or a file holding them (large sheets are streamed to a file
// before they are packed, so their XML never sits in memory whole).
struct PackagePart {
    QString name;        // "xl/workbook.xml", no leading slash
    QByteArray data;
    QString file;        // when set, the bytes come from this file
};

class Package {
public:
    // Throws WorkbookError: NotFound, OldFormat for a binary .xls, Damaged otherwise.
    static Package read(const QString& path);

    bool has(const QString& name) const;
    const QByteArray& bytes(const QString& name) const;   // an empty array when absent
    void set(const QString& name, const QByteArray& data);
    void setFile(const QString& name, const QString& file);
    void remove(const QString& name);
    QStringList names() const;
    // A name not in use, made from `name` by numbering its stem: drawing1.xml -> drawing2.xml.
    QString freeName(const QString& name) const;

    // Writes a temporary file beside `path`, syncs it and renames it over `path`, so a
    // failure leaves an existing file as it was. Creates missing folders.
    void write(const QString& path) const;

private:
    std::vector<PackagePart> m_parts;
    // Part names compare without regard to case; a workbook of a thousand sheets looks its
    // parts up by name tens of thousands of times.
    QHash<QString, std::size_t> m_index;   // case-folded name -> position in m_parts
    // Per case-folded stem and extension: the start a search began at and the number it found
    // free, every number between them taken. Removing a part frees numbers: it clears them.
    mutable QHash<QString, std::pair<qint64, qint64>> m_freeFrom;
    PackagePart* find(const QString& name);
    const PackagePart* find(const QString& name) const;
    void add(PackagePart part);
};

// Part names and relationship targets.
QString partFolder(const QString& part);                     // "xl/" for "xl/workbook.xml"
QString relsNameOf(const QString& part);                     // "xl/_rels/workbook.xml.rels"
QString resolveTarget(const QString& sourcePart, const QString& target);
QString relativeTarget(const QString& sourcePart, const QString& targetPart);

struct Relationship {
    QString id;
    QString type;        // the full type URI
    QString target;
    bool external = false;
};

class Relationships {
public:
    static Relationships parse(const QByteArray& bytes, const QString& partName);
    QByteArray toXml() const;

    std::vector<Relationship>& items() { return m_items; }
    const std::vector<Relationship>& items() const { return m_items; }
    const Relationship* byId(const QString& id) const;
    const Relationship* firstOfType(const QString& typeSuffix) const;
    QString freeId() const;
    void remove(const QString& id);

private:
    std::vector<Relationship> m_items;
};

// Relationship types are compared by their last path segment ("worksheet"), which
// holds for both the transitional and the strict namespace.
bool isRelType(const QString& type, const char* suffix);
