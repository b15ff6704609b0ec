/*
 * Reads an .xlsx package into XML trees and a list of sheets, changes them, and writes the package
 * back. Both constructors fill the package and then run load(), which builds the list. From then
 * on a sheet's index in the vector, its place among the sheet elements and the localSheetId of its
 * defined names have to agree, so inserting updates them together. Edits change the trees and set
 * a dirty flag, and saveAs() replaces only the flagged parts. The list is not empty once a
 * constructor has returned, which activeSheet() depends on.
 */
#include "platform/workbook/workbook.h"

#include "platform/workbook/workbook_parts.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet_data.h"
#include "platform/workbook/xlsxxml.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// relIdAttr() looks for this value among the xmlns attributes of the workbook's root element,
// whatever prefix it is bound to.
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kRelWorksheet[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char kTypeWorksheet[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// No worksheet is listed here, because insertSheet() adds an Override for each new one. Without it
// a sheet would fall under the Default for xml and count as plain XML.
const char kBlankTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

const char kBlankRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/></Relationships>)";

// The sheets element is empty, so load() finds no sheet in it and the default constructor has to
// call addSheet().
const char kBlankBook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets/></workbook>)";

// rId1 is taken by the styles part, so the first sheet needs another id, which insertSheet() gets
// from freeId().
const char kBlankBookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/></Relationships>)";

// One font, the default of a Japanese spreadsheet; no theme, so no theme colours.
const char kBlankStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="游ゴシック"/><family val="3"/><charset val="128"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// The children of the workbook element in the order the schema demands. insertOrdered() is given
// this list when bookViews, sheets or calcPr is missing and has to be created, since spreadsheet
// programs may refuse or repair a file with an element out of place.
const std::initializer_list<const char*> kBookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews",
    "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects",
    "extLst"};

// Being noreturn lets sheet(const QString&) end in this call without a return statement.
[[noreturn]] void notFound(const QString& what)
{
    throw WorkbookError(WorkbookError::Kind::NotFound, u"シート %1 がありません。"_s.arg(what));
}

}   // namespace

pugi::xml_node BookParts::sheetsNode() const
{
    return childNamed(book.document_element(), "sheets");
}

pugi::xml_node BookParts::namesNode() const
{
    return childNamed(book.document_element(), "definedNames");
}

// The prefix is the template's choice: a root that declares xmlns:rel gives "rel:id". When no
// attribute binds the namespace, xmlns:r is added to the root, which is why this method is not
// const and marks the book dirty.
std::string BookParts::relIdAttr()
{
    pugi::xml_node root = book.document_element();
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), kRelNs) == 0)
            return std::string(a.name() + 6) + ":id";
    root.append_attribute("xmlns:r") = kRelNs;
    bookDirty = true;
    return "r:id";
}

pugi::xml_node BookParts::sheetNode(const Worksheet& s) const
{
    // Compared as bytes: a sheet inserted before the last of a thousand walks them all.
    const QByteArray relId = s.m_relId.toUtf8();
    for (pugi::xml_node n = sheetsNode().first_child(); n; n = n.next_sibling()) {
        // Any prefix is accepted before ":id". The sheetId attribute has no colon and is passed
        // over. When no element matches, the caller gets a null node.
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char* colon = std::strchr(a.name(), ':');
            if (colon && std::strcmp(colon, ":id") == 0 && relId == a.value())
                return n;
        }
    }
    return {};
}

// Package names carry no leading slash but PartName does, so "xl/styles.xml" is looked up as
// "/xl/styles.xml", ignoring case. An empty result means the part has no Override and takes its
// type from the Default entry for its extension.
QString BookParts::overrideType(const QString& part) const
{
    const QString name = u'/' + part;
    for (pugi::xml_node n = types.document_element().first_child(); n; n = n.next_sibling())
        if (std::strcmp(localName(n), "Override") == 0 && attrText(n, "PartName").compare(name, Qt::CaseInsensitive) == 0)
            return attrText(n, "ContentType");
    return {};
}

void BookParts::addOverride(const QString& part, const QString& type)
{
    pugi::xml_node n = appendPrefixed(types.document_element(), "Override");
    setAttr(n, "PartName", u'/' + part);
    setAttr(n, "ContentType", type);
    typesDirty = true;
}

void BookParts::removeOverride(const QString& part)
{
    const QString name = u'/' + part;
    pugi::xml_node root = types.document_element();
    for (pugi::xml_node n = root.first_child(); n;) {
        // The sibling is fetched first because a removed node no longer leads to the next one.
        const pugi::xml_node next = n.next_sibling();
        if (std::strcmp(localName(n), "Override") == 0 && attrText(n, "PartName").compare(name, Qt::CaseInsensitive) == 0) {
            root.remove_child(n);
            typesDirty = true;
        }
        n = next;
    }
}

// The calculation chain lists formula cells; once cells change it may name cells that no
// longer hold formulas, which makes spreadsheet programs repair the file. It is optional
// and rebuilt on the next calculation.
void BookParts::dropCalcChain()
{
    if (calcChainGone)
        return;
    calcChainGone = true;
    const Relationship* r = rels.firstOfType(u"calcChain"_s);
    if (!r)
        return;
    // The chain is recorded in three places: the part, its Override and its relationship. Leaving
    // either of the last two would point at a part that is gone.
    const QString part = resolveTarget(bookPart, r->target);
    pkg.remove(part);
    removeOverride(part);
    rels.remove(r->id);
    relsDirty = true;
}

Workbook::Workbook() : m(std::make_unique<BookParts>())
{
    m->pkg.set(u"[Content_Types].xml"_s, QByteArray(kBlankTypes));
    m->pkg.set(u"_rels/.rels"_s, QByteArray(kBlankRootRels));
    m->pkg.set(u"xl/workbook.xml"_s, QByteArray(kBlankBook));
    m->pkg.set(u"xl/_rels/workbook.xml.rels"_s, QByteArray(kBlankBookRels));
    m->pkg.set(u"xl/styles.xml"_s, QByteArray(kBlankStyles));
    // The parts just set are read the same way as those of a template, so a blank workbook and an
    // opened one follow one path from here on.
    load();
    addSheet();
}

Workbook::Workbook(const QString& path) : m(std::make_unique<BookParts>())
{
    m->pkg = Package::read(path);
    load();
    // load() accepts an empty list because the blank workbook starts with one. A file without
    // sheets is refused here, as activeSheet() would have nothing to return.
    if (m->sheets.empty())
        throw WorkbookError(WorkbookError::Kind::Damaged, u"%1 にはシートがありません。"_s.arg(path));
}

Workbook::~Workbook() = default;

// Follows the relationships from the package root to the workbook part, and from each sheet
// element through its relationship id to the worksheet part. bookPart has to be known first: it
// gives the name of the relationships part, and the sheet targets are resolved against it.
void Workbook::load()
{
    const Relationships root = Relationships::parse(m->pkg.bytes(u"_rels/.rels"_s), u"_rels/.rels"_s);
    const Relationship* office = root.firstOfType(u"officeDocument"_s);
    m->bookPart = office ? resolveTarget(QString(), office->target) : u"xl/workbook.xml"_s;
    if (!m->pkg.has(m->bookPart))
        throw WorkbookError(WorkbookError::Kind::Damaged, u"ブック本体 (%1) がありません。"_s.arg(m->bookPart));
    m->book = parseXml(m->pkg.bytes(m->bookPart), m->bookPart);
    const QString relsName = relsNameOf(m->bookPart);
    m->rels = Relationships::parse(m->pkg.bytes(relsName), relsName);
    m->types = parseXml(m->pkg.bytes(u"[Content_Types].xml"_s), u"[Content_Types].xml"_s);
    for (pugi::xml_node n = m->sheetsNode().first_child(); n; n = n.next_sibling()) {
        // Nodes such as comments can stand between the sheets and have no relationship id.
        if (n.type() != pugi::node_element)
            continue;
        QString relId;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            if (const char* colon = std::strchr(a.name(), ':'); colon && std::strcmp(colon, ":id") == 0)
                relId = QString::fromUtf8(a.value());
        const Relationship* rel = m->rels.byId(relId);
        if (!rel)
            throw WorkbookError(WorkbookError::Kind::Damaged,
                                u"シート %1 の本体が見つかりません。"_s.arg(attrText(n, "name")));
        auto sheet = std::unique_ptr<Worksheet>(
            new Worksheet(this, attrText(n, "name"), resolveTarget(m->bookPart, rel->target)));
        sheet->m_relId = relId;
        sheet->m_sheetId = attrText(n, "sheetId");
        // toInt() gives 0 for a text that is no number, so such an id does not raise the highest
        // number insertSheet() looks for.
        sheet->m_sheetNumber = sheet->m_sheetId.toInt();
        m->sheets.push_back(std::move(sheet));
    }
    const pugi::xml_node view = childNamed(childNamed(m->book.document_element(), "bookViews"), "workbookView");
    // With 3 sheets an activeTab of 7 becomes 2, and a missing one becomes 0. The inner max keeps
    // the upper bound at 0 when there are no sheets, because std::clamp needs its bounds in order.
    m->active = std::clamp(view.attribute("activeTab").as_int(), 0, std::max(0, int(m->sheets.size()) - 1));
}

const QByteArray& Workbook::partBytes(const QString& part) const
{
    return m->pkg.bytes(part);
}

void Workbook::sheetChanged()
{
    m->dropCalcChain();
}

// Copied formulas carry no results; the program that opens the file computes them.
void Workbook::recalculateOnLoad()
{
    pugi::xml_node root = m->book.document_element();
    pugi::xml_node calc = childNamed(root, "calcPr");
    if (!calc)
        calc = insertOrdered(root, "calcPr", kBookOrder);
    setAttr(calc, "fullCalcOnLoad", u"1"_s);
    m->bookDirty = true;
}

int Workbook::sheetCount() const
{
    return int(m->sheets.size());
}

Worksheet& Workbook::sheet(int index)
{
    // The message counts from 1 as users do: index 4 is reported as sheet 5.
    if (index < 0 || index >= sheetCount())
        notFound(QString::number(index + 1));
    return *m->sheets[size_t(index)];
}

Worksheet* Workbook::findSheet(const QString& name)
{
    for (const auto& s : m->sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Worksheet& Workbook::sheet(const QString& name)
{
    if (Worksheet* s = findSheet(name))
        return *s;
    notFound(name);
}

Worksheet& Workbook::activeSheet()
{
    return *m->sheets[size_t(m->active)];
}

// Compares addresses, not names, so a sheet of another workbook gives -1 even if this one has a
// sheet of the same name.
int Workbook::indexOf(const Worksheet& sheet) const
{
    for (size_t i = 0; i < m->sheets.size(); ++i)
        if (m->sheets[i].get() == &sheet)
            return int(i);
    return -1;
}


void Workbook::activate(Worksheet& sheet)
{
    const int i = indexOf(sheet);
    if (i < 0)
        notFound(sheet.name());
    // The old sheet loses its mark because spreadsheet programs treat several selected tabs as a
    // group, and an edit would reach them all. The mark is stored in the worksheet parts, so both
    // sheets become dirty and not just the workbook part.
    if (i != m->active && m->active < sheetCount()) {
        Worksheet& old = activeSheet();
        setTabSelected(old.data(), false);
        old.markDirty();
    }
    setTabSelected(sheet.data(), true);
    sheet.markDirty();
    m->active = i;
    m->bookDirty = true;
}

// Throws at the first rule the name breaks. self is the sheet being renamed and is left out of the
// duplicate test, so "data" can become "Data"; with null every sheet counts, as for a copy.
void Workbook::checkSheetName(const QString& name, const Worksheet* self) const
{
    auto refuse = [](const QString& why) { throw WorkbookError(WorkbookError::Kind::SheetName, why); };
    if (name.isEmpty())
        refuse(u"シート名を空にはできません。"_s);
    // size() counts UTF-16 units, so a character outside the basic plane uses up two of the 31.
    if (name.size() > 31)
        refuse(u"シート名は 31 文字以内で指定して下さい。"_s);
    for (const QChar c : name)
        if (QStringView(u":\\/?*[]").contains(c))
            refuse(u"次の使用できない文字が含まれています。\r\n"
                   "コロン(:)、円記号(\\)、スラッシュ(/)、疑問符(?)、アスタリスク(*)、左角かっこ([)、右角かっこ(])"_s);
    // The name is an attribute of the workbook part: a character XML cannot carry there
    // would make the whole file unreadable.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A complete surrogate pair is skipped as one character. A surrogate that reaches the test
        // below stands alone, and no valid UTF-8 exists for it.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF
            || QChar::isSurrogate(c))
            refuse(u"シート名に使用できない文字 (制御文字など) が含まれています。"_s);
    }
    // An apostrophe inside the name is allowed; quoteSheetName() doubles it in formulas.
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        refuse(u"シート名の先頭と末尾にはアポストロフィ(')を使用できません。"_s);
    for (const auto& s : m->sheets)
        if (s.get() != self && s->name().compare(name, Qt::CaseInsensitive) == 0)
            refuse(u"シート名 %1 は既に使われています。"_s.arg(name));
}

void Workbook::renameSheet(Worksheet& sheet, const QString& name)
{
    checkSheetName(name, &sheet);
    if (name == sheet.m_name)
        return;
    setAttr(m->sheetNode(sheet), "name", name);
    const QString replacement = quoteSheetName(name) + u'!';
    for (pugi::xml_node n = m->namesNode().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            n.text().set(replaceSheetRefs(QString::fromUtf8(n.text().get()), sheet.m_name, replacement)
                             .toUtf8()
                             .constData());
    for (const auto& s : m->sheets)
        s->renameSheetRefs(sheet.m_name, replacement);
    sheet.m_name = name;
    m->bookDirty = true;
}

// Enters a sheet in each place that has to know it: package, relationships, content types, sheets
// element and vector. at runs from 0 to sheetCount(), and the last value appends. The part gets
// empty bytes only, so the caller must provide the sheet's data and mark it dirty, or saveAs()
// would keep the empty part. Checking the name is the caller's task too.
Worksheet& Workbook::insertSheet(int at, const QString& name, const QString& part)
{
    auto sheet = std::unique_ptr<Worksheet>(new Worksheet(this, name, part));
    m->pkg.set(part, {});
    sheet->m_relId = m->rels.freeId();
    m->rels.items().push_back({sheet->m_relId, QString::fromLatin1(kRelWorksheet),
                               relativeTarget(m->bookPart, part), false});
    m->relsDirty = true;
    int sheetId = 0;
    // The new id is one above the highest in use, so ids 1, 5 and 3 give 6.
    for (const auto& s : m->sheets)
        sheetId = std::max(sheetId, s->m_sheetNumber);
    sheet->m_sheetNumber = sheetId + 1;
    sheet->m_sheetId = QString::number(sheet->m_sheetNumber);
    m->addOverride(part, QString::fromLatin1(kTypeWorksheet));

    pugi::xml_node list = m->sheetsNode();
    if (!list)
        list = insertOrdered(m->book.document_element(), "sheets", kBookOrder);
    const std::string relAttr = m->relIdAttr();
    // The new sheet is not in the vector yet, so index at still means the sheet it goes in front
    // of. Reusing that element's name keeps the namespace prefix of the template.
    const pugi::xml_node next = at < sheetCount() ? m->sheetNode(*m->sheets[size_t(at)]) : pugi::xml_node();
    pugi::xml_node node = next ? list.insert_child_before(next.name(), next) : appendPrefixed(list, "sheet");
    setAttr(node, "name", name);
    setAttr(node, "sheetId", sheet->m_sheetId);
    setAttr(node, relAttr.c_str(), sheet->m_relId);

    // localSheetId is a tab position, not a sheetId. Inserting at 1 turns 1 into 2 and 2 into 3
    // and leaves 0 alone, so each name stays with its sheet.
    for (pugi::xml_node n = m->namesNode().first_child(); n; n = n.next_sibling()) {
        pugi::xml_attribute local = n.attribute("localSheetId");
        if (local && local.as_int() >= at)
            local.set_value(local.as_int() + 1);
    }
    // Keeps active on the same sheet, which has moved one place to the right; activate() needs
    // this to clear the mark of the right one. The very first sheet moves nothing, and active
    // stays 0.
    if (m->active >= at && !m->sheets.empty())
        ++m->active;
    m->bookDirty = true;
    m->dropCalcChain();
    // The reference outlives the move below: the vector takes over the pointer, while the
    // Worksheet stays where it is in memory.
    Worksheet& result = *sheet;
    m->sheets.insert(m->sheets.begin() + at, std::move(sheet));
    return result;
}

Worksheet& Workbook::addSheet()
{
    QString name;
    // The empty name forces the first pass. With two sheets the search starts at "Sheet3" and goes
    // on to "Sheet4" if that is taken.
    for (int n = sheetCount() + 1; name.isEmpty() || findSheet(name); ++n)
        name = u"Sheet"_s + QString::number(n);
    const QString part = m->pkg.freeName(u"xl/worksheets/sheet1.xml"_s);
    Worksheet& s = insertSheet(std::min(m->active, sheetCount()), name, part);
    s.data();
    s.markDirty();
    activate(s);
    return s;
}

// Dirty sheets are written to temporary files, changed trees are turned back into bytes, and
// pkg.write() produces the result. A part without a dirty flag is not replaced. The flags are not
// cleared, so a second save produces the same parts again.
void Workbook::saveAs(const QString& path)
{
    const QFileInfo target(path);
    if (target.suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0)
        throw WorkbookError(WorkbookError::Kind::OldFormat,
                            u"旧形式 (.xls) では保存できません。拡張子 .xlsx のファイル名を指定して下さい。"_s);
    if (!QDir().mkpath(target.absolutePath()))
        throw WorkbookError(WorkbookError::Kind::Save,
                            u"フォルダ %1 を作成できません。"_s.arg(target.absolutePath()));
    // The folder is deleted when tmp goes out of scope, so pkg.write() has to run inside this
    // function, while the sheet files still exist.
    QTemporaryDir tmp(target.absolutePath() + u"/.qv-sheets-XXXXXX"_s);
    if (!tmp.isValid())
        throw WorkbookError(WorkbookError::Kind::Save,
                            u"%1 に一時フォルダを作成できません (%2)。"_s.arg(target.absolutePath(), tmp.errorString()));
    for (size_t i = 0; i < m->sheets.size(); ++i) {
        Worksheet& s = *m->sheets[i];
        if (!s.m_dirty)
            continue;
        const QString file = tmp.filePath(u"sheet%1.xml"_s.arg(i));
        writeSheet(s.data(), file);
        m->pkg.setFile(s.m_part, file);
    }
    if (m->bookDirty) {
        pugi::xml_node views = childNamed(m->book.document_element(), "bookViews");
        if (!views)
            views = insertOrdered(m->book.document_element(), "bookViews", kBookOrder);
        pugi::xml_node view = childNamed(views, "workbookView");
        if (!view)
            view = appendPrefixed(views, "workbookView");
        setAttr(view, "activeTab", QString::number(m->active));
        // firstSheet is the leftmost tab shown. Were it to the right of the active sheet, that tab
        // would be scrolled out of view, so firstSheet 5 with active sheet 2 becomes 2.
        if (view.attribute("firstSheet").as_int() > m->active)
            setAttr(view, "firstSheet", QString::number(m->active));
        // deleteSheet() can take out the last defined name; the element left empty is then not
        // written.
        if (pugi::xml_node names = m->namesNode(); names && !names.first_child())
            m->book.document_element().remove_child(names);
        m->pkg.set(m->bookPart, xmlBytes(m->book));
    }
    if (m->relsDirty)
        m->pkg.set(relsNameOf(m->bookPart), m->rels.toXml());
    if (m->typesDirty)
        m->pkg.set(u"[Content_Types].xml"_s, xmlBytes(m->types));
    if (m->stylesDirty)
        m->pkg.set(m->stylesPart, xmlBytes(m->styles));
    m->pkg.write(path);
}
