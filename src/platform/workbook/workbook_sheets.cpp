// Copying and deleting sheets, with the parts and defined names that belong to them.
#include "platform/workbook/workbook.h"

#include "platform/workbook/workbook_parts.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet_data.h"
#include "platform/workbook/xlsxxml.h"

#include <QRegularExpression>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The characters that form one word in replaceSheetRefs(). Everything from U+0080 up counts, so a
// Japanese name, or both halves of a surrogate pair, stays in one piece.
bool isDefinedNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c.unicode() >= 0x80;
}

// Sheet-scoped parts are copied with the sheet; images stay shared, since a drawing only
// points at them.
QString copyPartTree(BookParts& b, const QString& part, std::map<QString, QString>& done)
{
    if (const auto it = done.find(part); it != done.end())
        return it->second;
    const QString copy = b.pkg.freeName(part);
    b.pkg.set(copy, b.pkg.bytes(part));
    // Recorded before the relationships are followed: a part that points back to this one finds
    // the copy instead of recursing without end, and a part reached twice is copied once.
    done[part] = copy;
    if (const QString type = b.overrideType(part); !type.isEmpty())
        b.addOverride(copy, type);
    const QString relsName = relsNameOf(part);
    if (b.pkg.has(relsName)) {
        Relationships rels = Relationships::parse(b.pkg.bytes(relsName), relsName);
        for (Relationship& r : rels.items()) {
            if (r.external || isRelType(r.type, "image"))
                continue;
            // The old target is resolved against the original part, but the new one is written
            // relative to the copy, since a target is read from the folder of the part that owns
            // it.
            r.target = relativeTarget(copy, copyPartTree(b, resolveTarget(part, r.target), done));
        }
        b.pkg.set(relsNameOf(copy), rels.toXml());
    }
    return copy;
}

// Revision ids and the macro code name identify one sheet; a copy that kept them would
// clash with its source, so the program opening the file assigns new ones.
void forgetIdentity(pugi::xml_node n)
{
    for (pugi::xml_attribute a = n.first_attribute(); a;) {
        const pugi::xml_attribute next = a.next_attribute();
        // Any prefix before ":uid" matches, and the recursion below covers every element under n.
        const char* colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon, ":uid") == 0)
            n.remove_attribute(a);
        a = next;
    }
    if (std::strcmp(localName(n), "sheetPr") == 0)
        n.remove_attribute("codeName");
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            forgetIdentity(c);
}

// The reverse of relsNameOf(): "xl/worksheets/_rels/sheet1.xml.rels" gives "xl/worksheets/" plus
// "sheet1.xml". 6 is the length of "_rels/" and 5 that of ".rels", so the name must contain both.
QString sourceOfRels(const QString& relsName)
{
    const qsizetype at = relsName.lastIndexOf(u"_rels/"_s);
    return relsName.left(at) + relsName.mid(at + 6).chopped(5);
}

std::vector<QString> internalTargets(const BookParts& b, const QString& part)
{
    std::vector<QString> out;
    const QString relsName = relsNameOf(part);
    if (!b.pkg.has(relsName))
        return out;
    const Relationships rels = Relationships::parse(b.pkg.bytes(relsName), relsName);
    for (const Relationship& r : rels.items())
        if (!r.external)
            out.push_back(resolveTarget(part, r.target));
    return out;
}

// Reads every relationships part in the package, so a use by any other part is found, at the price
// of a full scan per question.
bool referenced(const BookParts& b, const QString& part)
{
    for (const QString& name : b.pkg.names()) {
        if (!name.endsWith(u".rels"_s))
            continue;
        for (const QString& target : internalTargets(b, sourceOfRels(name)))
            if (target.compare(part, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// Parts only a deleted sheet pointed at (its drawing, comments, printer settings, and
// images no other drawing shows) go with it.
void dropUnreferenced(BookParts& b, const std::vector<QString>& parts)
{
    for (const QString& part : parts) {
        if (!b.pkg.has(part) || referenced(b, part))
            continue;
        // The targets are read before the relationships part goes, as nothing else records them.
        // The recursion then reaches parts that have just lost their last user, such as the images
        // of a removed drawing.
        const std::vector<QString> next = internalTargets(b, part);
        b.pkg.remove(relsNameOf(part));
        b.pkg.remove(part);
        b.removeOverride(part);
        dropUnreferenced(b, next);
    }
}

// The base is cut so that the result fits the 31 units checkSheetName() allows: a name of 31 keeps
// 27 and gets " (2)". From n = 10 the suffix takes 5 and leaves 26. A sheet "A (2)" is copied as
// "A (2) (2)".
QString freeCopyName(Workbook& book, const QString& base)
{
    for (int n = 2;; ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        const QString candidate = base.left(31 - suffix.size()) + suffix;
        if (!book.findSheet(candidate))
            return candidate;
    }
}

}   // namespace

// Quoting is always valid; only plain ASCII names that cannot be read as a cell go bare.
QString quoteSheetName(const QString& name)
{
    static const QRegularExpression kPlain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    // The first form matches cells like AB12, the second R1C1 and its short forms, so sheets named
    // "RC" or "R1C1" are quoted although they pass kPlain.
    static const QRegularExpression kCellLike(u"^([A-Za-z]{1,3}[0-9]+|[Rr][0-9]*[Cc][0-9]*)$"_s);
    if (kPlain.match(name).hasMatch() && !kCellLike.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

// Walks the formula in pieces: string literal, quoted name, plain word, or any other single
// character. Only a name directly followed by "!" is a reference. For sheet "Data", Data!A1
// changes, while MyData!A1 and a literal containing "Data!" are copied as they are.
QString replaceSheetRefs(const QString& f, const QString& sheet, const QString& replacement)
{
    QString out;
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"') {
            qsizetype j = i + 1;
            // A doubled quote stands for one inside the literal and is stepped over as a pair.
            // Without a closing quote j stops at n, mid() takes what is left and the outer loop
            // ends.
            while (j < n && !(f[j] == u'"' && (j + 1 >= n || f[j + 1] != u'"')))
                j += f[j] == u'"' ? 2 : 1;
            out += f.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && !(f[j] == u'\'' && (j + 1 >= n || f[j + 1] != u'\'')))
                j += f[j] == u'\'' ? 2 : 1;
            QString quoted = f.mid(i + 1, j - i - 1);
            quoted.replace(u"''"_s, u"'"_s);
            if (j + 1 < n && f[j + 1] == u'!' && quoted.compare(sheet, Qt::CaseInsensitive) == 0) {
                out += replacement;
                // Steps over the closing quote and the "!" as well, because the replacement brings
                // its own.
                i = j + 2;
            } else {
                out += f.mid(i, j + 1 - i);
                i = j + 1;
            }
        } else if (isDefinedNameChar(c)) {
            qsizetype j = i;
            while (j < n && isDefinedNameChar(f[j]))
                ++j;
            const QString word = f.mid(i, j - i);
            if (j < n && f[j] == u'!' && word.compare(sheet, Qt::CaseInsensitive) == 0) {
                out += replacement;
                i = j + 1;
            } else {
                out += word;
                i = j;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Worksheet& Workbook::copySheet(Worksheet& source, Worksheet& before)
{
    return copySheet(source, before, freeCopyName(*this, source.name()));
}

Worksheet& Workbook::copySheet(Worksheet& source, Worksheet& before, const QString& name)
{
    // The refusals come before any change, so a bad name or a sheet of another workbook leaves
    // everything as it was.
    checkSheetName(name, nullptr);
    const int from = indexOf(source);
    const int at = indexOf(before);
    if (from < 0 || at < 0)
        throw WorkbookError(WorkbookError::Kind::NotFound, u"コピーするシートがこのブックにありません。"_s);
    SheetData& src = source.data();
    // Collected before the insertion, while localSheetId still equals from. The node handles stay
    // valid when insertSheet() renumbers: copying sheet 2 to position 1 turns the originals' 2
    // into 3, and their duplicates get 1.
    std::vector<pugi::xml_node> scoped;
    for (pugi::xml_node n = m->namesNode().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && n.attribute("localSheetId") && n.attribute("localSheetId").as_int() == from)
            scoped.push_back(n);

    Worksheet& copy = insertSheet(at, name, m->pkg.freeName(source.m_part));
    auto d = std::make_unique<SheetData>();
    d->doc.reset(src.doc);
    d->prefix = src.prefix;
    d->rows = src.rows;
    d->arena = src.arena;
    copy.m_data = std::move(d);
    SheetData& cd = *copy.m_data;
    setTabSelected(cd, false);
    forgetIdentity(cd.root());

    const QString srcRels = relsNameOf(source.m_part);
    if (m->pkg.has(srcRels)) {
        Relationships rels = Relationships::parse(m->pkg.bytes(srcRels), srcRels);
        std::map<QString, QString> done;
        std::vector<QString> dropped;
        for (Relationship& r : rels.items()) {
            if (r.external || isRelType(r.type, "image"))
                continue;
            if (isRelType(r.type, "table") || isRelType(r.type, "pivotTable")) {
                dropped.push_back(r.id);
                continue;
            }
            const QString part = resolveTarget(source.m_part, r.target);
            r.target = relativeTarget(copy.m_part, copyPartTree(*m, part, done));
        }
        // Done after the loop, since removing an entry inside it would change the list it is
        // running over.
        for (const QString& id : dropped)
            rels.remove(id);
        // Its entries name the table relationships just dropped and would point at nothing.
        cd.root().remove_child(childNamed(cd.root(), "tableParts"));
        m->pkg.set(relsNameOf(copy.m_part), rels.toXml());
    }

    pugi::xml_node names = m->namesNode();
    const QString replacement = quoteSheetName(name) + u'!';
    for (const pugi::xml_node& n : scoped) {
        pugi::xml_node dup = names.append_copy(n);
        dup.attribute("localSheetId").set_value(at);
        dup.text().set(replaceSheetRefs(QString::fromUtf8(n.text().get()), source.name(), replacement)
                           .toUtf8()
                           .constData());
    }
    copy.markDirty();
    activate(copy);
    return copy;
}

void Workbook::deleteSheet(Worksheet& sheet)
{
    const int i = indexOf(sheet);
    if (i < 0)
        throw WorkbookError(WorkbookError::Kind::NotFound, u"削除するシートがこのブックにありません。"_s);
    if (sheetCount() == 1)
        throw WorkbookError(WorkbookError::Kind::LastSheet, u"ブックには少なくとも 1 枚のシートが必要です。"_s);
    m->sheetsNode().remove_child(m->sheetNode(sheet));
    m->rels.remove(sheet.m_relId);
    m->relsDirty = true;
    m->removeOverride(sheet.m_part);
    // Listed while the relationships part still exists. That part must then be gone before
    // dropUnreferenced() runs, or each related part would still look used.
    const std::vector<QString> related = internalTargets(*m, sheet.m_part);
    m->pkg.remove(sheet.m_part);
    m->pkg.remove(relsNameOf(sheet.m_part));
    dropUnreferenced(*m, related);

    pugi::xml_node names = m->namesNode();
    for (pugi::xml_node n = names.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        pugi::xml_attribute local = n.attribute("localSheetId");
        if (local && local.as_int() == i) {
            names.remove_child(n);
        } else {
            // Sheets to the right move down by one: after deleting sheet 1, a localSheetId of 3
            // becomes 2. Names that only mention the deleted sheet are kept, with Data!$A$1 turned
            // into #REF!$A$1.
            if (local && local.as_int() > i)
                local.set_value(local.as_int() - 1);
            n.text().set(replaceSheetRefs(QString::fromUtf8(n.text().get()), sheet.name(), u"#REF!"_s)
                             .toUtf8()
                             .constData());
        }
        n = next;
    }
    const bool wasActive = m->active == i;
    // Keeps the object alive until the method returns, because its name is still needed for the
    // search through the remaining sheets.
    const std::unique_ptr<Worksheet> gone = std::move(m->sheets[size_t(i)]);
    m->sheets.erase(m->sheets.begin() + i);
    for (const auto& s : m->sheets)
        s->renameSheetRefs(gone->name(), u"#REF!"_s);
    // With three sheets and the last one active, deleting it leaves active at 2 with a count of 2,
    // so it becomes 1. Deleting an active sheet 0 keeps 0, and the right neighbour takes over.
    if (m->active > i || m->active >= sheetCount())
        --m->active;
    m->bookDirty = true;
    m->dropCalcChain();
    // The selection mark went with the deleted sheet, so the one taking its place needs it in its
    // own part.
    if (wasActive) {
        Worksheet& next = activeSheet();
        setTabSelected(next.data(), true);
        next.markDirty();
    }
}
