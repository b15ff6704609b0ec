/*
 * Loads, edits and copies the contents of one sheet, held as sorted rows of cells beside an XML
 * tree for the rest. The sheet is parsed on the first call of data(), and edits call markDirty()
 * so that the book learns of them. A cell keeps an offset into a byte store; formulas stay there
 * as raw XML and are parsed back when they have to change. Column styles, merges and rule areas
 * are indexed on first need, so code that changes their nodes must also update the index or clear
 * its read flag.
 */
#include "platform/workbook/worksheet.h"

#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_parts.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet_data.h"
#include "platform/workbook/xlsxformula.h"
#include "platform/workbook/xlsxxml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The style a new cell takes from its column, or 0. The table is built from the cols element once
// and reaches as far as the last styled column; columnNode() clears the flag so that it is built
// again after a change.
quint32 columnStyle(SheetData& d, int column)
{
    if (!d.columnStylesRead) {
        d.columnStyles.clear();
        const pugi::xml_node cols = childNamed(d.root(), "cols");
        for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
            const quint32 style = c.attribute("style").as_uint();
            if (c.type() != pugi::node_element || !style)
                continue;
            const int first = std::max(1, c.attribute("min").as_int());
            const int last = std::min(kMaxColumns, c.attribute("max").as_int());
            if (last >= int(d.columnStyles.size()))
                d.columnStyles.resize(size_t(last), 0);
            // Columns count from 1 and the table from 0: min 3, max 5 and style 7 fill entries 2
            // to 4.
            for (int i = first; i <= last; ++i)
                d.columnStyles[size_t(i - 1)] = style;
        }
        d.columnStylesRead = true;
    }
    return column <= int(d.columnStyles.size()) ? d.columnStyles[size_t(column - 1)] : 0;
}

// The cell at `column`, or null when it does not exist and `create` is false.
Cell* cellAt(SheetData& d, Row& row, int column, bool create)
{
    auto& cells = row.cells;
    // Cells are kept sorted by column. A column beyond the last cell is appended without a search,
    // which suits rows filled from left to right.
    if (cells.empty() || cells.back().column < column) {
        if (!create)
            return nullptr;
        cells.push_back({});
    } else {
        // The last cell's column is not below the wanted one here, so the search finds an element
        // and the iterator can be read without an end check.
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell& c, int col) { return c.column < col; });
        if (it->column != column) {
            if (!create)
                return nullptr;
            it = cells.insert(it, Cell{});
        } else {
            return &*it;
        }
        it->column = quint16(column);
        // A new cell starts with its row's style if the row has one, and with its column's
        // otherwise.
        it->style = row.hasStyle ? row.style : columnStyle(d, column);
        return &*it;
    }
    Cell& c = cells.back();
    c.column = quint16(column);
    c.style = row.hasStyle ? row.style : columnStyle(d, column);
    return &c;
}

// XML readers may drop white space at the ends of a text unless it is marked as preserved. " a"
// needs the mark, "a b" does not.
bool needsSpaceKept(const QString& s)
{
    return !s.isEmpty() && (s.front().isSpace() || s.back().isSpace() || s.contains(u'\n'));
}

// Worked through for 10 characters: (10 * 7 + 5) / 7 is 10.714, which cut down to whole 256ths
// gives 10.7109375.
QString widthText(double characters)
{
    // The file stores the width with the cell padding of the default font's digit width
    // (7 pixels for the default 11-point fonts), as the column width dialog does.
    constexpr double kDigit = 7.0;
    const double stored = std::trunc((characters * kDigit + 5.0) / kDigit * 256.0) / 256.0;
    return QString::number(stored, 'g', 15);
}

// The cell that carries a shared formula's text. The other cells of the group get theirs by
// shifting this text by their distance from it.
struct SharedFormula {
    int row = 0;
    int column = 0;
    QString text;
};
using SharedMasters = std::map<QString, SharedFormula>;   // by the formula's si

// The payload starts right after the element's name, so the opening bracket, the prefix and the
// name are put back before parsing. The parse_ws_pcdata flag keeps texts made of spaces alone,
// which pugixml drops by default.
pugi::xml_document cellXml(const SheetData& d, const Cell& c)
{
    const std::string xml = '<' + d.prefix + 'c' + std::string(d.payload(c));
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    return doc;
}

// The reverse of cellXml: the name is cut off and the rest stored under a new offset. The kind is
// not touched, so the cell must already be Raw.
void storeCellXml(SheetData& d, Cell& c, const pugi::xml_node& cell)
{
    const QByteArray xml = nodeBytes(cell);
    const qsizetype nameEnd = 1 + qsizetype(std::strlen(cell.name()));
    c.offset = d.store(xml.mid(nameEnd));
}

// Searches the stored bytes without parsing them. The search also matches other element names that
// begin with f, so moveFormula still looks for the element itself.
bool hasFormula(const SheetData& d, const Cell& c)
{
    return c.kind == CellKind::Raw
           && d.payload(c).find('<' + d.prefix + 'f') != std::string_view::npos;
}

// A shared formula's master is the first cell of its range, so the masters of the
// formulas in rows up to `lastRow` stand in those rows too; a block copied many times
// down a long sheet then reads only the rows above it.
SharedMasters sharedMasters(const SheetData& d, int lastRow)
{
    SharedMasters masters;
    for (auto it = d.rows.begin(); it != d.rows.end() && it->first <= lastRow; ++it) {
        const auto& [number, row] = *it;
        for (const Cell& c : row.cells) {
            if (c.kind != CellKind::Raw)
                continue;
            const std::string_view payload = d.payload(c);
            // Two text searches rule out most raw cells cheaply; after parsing, the ref attribute
            // decides whether the cell is a master.
            if (payload.find("t=\"shared\"") == std::string_view::npos || payload.find("ref=") == std::string_view::npos)
                continue;
            const pugi::xml_document doc = cellXml(d, c);
            const pugi::xml_node f = childNamed(doc.first_child(), "f");
            if (f.attribute("ref"))
                masters[attrText(f, "si")] = {number, c.column, QString::fromUtf8(f.text().get())};
        }
    }
    return masters;
}

// A formula cell copied `rows` down and `columns` across: its relative references follow.
// A shared formula's copy becomes a formula of its own, since its group stays behind.
// The cached result belongs to the source, so it goes.
bool moveFormula(SheetData& d, Cell& c, int row, int rows, int columns, const SharedMasters& masters)
{
    if (!hasFormula(d, c))
        return false;
    pugi::xml_document doc = cellXml(d, c);
    pugi::xml_node cell = doc.first_child();
    pugi::xml_node f = childNamed(cell, "f");
    if (!f)
        return false;
    const QString type = attrText(f, "t");
    QString text = QString::fromUtf8(f.text().get());
    // A data table's formula is copied as it stands.
    if (type == u"dataTable"_s)
        return false;
    if (type == u"shared"_s) {
        if (text.isEmpty()) {
            const auto it = masters.find(attrText(f, "si"));
            if (it == masters.end())
                return false;
            // First the text this cell had in its old place is worked out, then the shift below
            // moves it to the new one. With the master "A2*2" in C2 and the source in C5, this
            // gives "A5*2". The cell must still carry the source's column here.
            text = shiftFormula(it->second.text, row - it->second.row, c.column - it->second.column);
        }
        // Without these three attributes the cell is an ordinary formula with its own text.
        f.remove_attribute("t");
        f.remove_attribute("ref");
        f.remove_attribute("si");
    } else if (type == u"array"_s) {
        // The range an array formula fills moves along with it: B2:B4 copied ten rows down becomes
        // B12:B14.
        setAttr(f, "ref", shiftFormula(attrText(f, "ref"), rows, columns));
    }
    f.text().set(shiftFormula(text, rows, columns).toUtf8().constData());
    cell.remove_child(childNamed(cell, "v"));
    storeCellXml(d, c, cell);
    return true;
}

// Conditional formats and validations that cover part of a copied block cover its copy
// too: the copy's ranges join theirs, so relative rule formulas apply to the copy alike.
// Their ranges are read once per sheet, as a block may be copied thousands of times.
void extendAreas(SheetData& d, const CellRect& from, int rows, int columns)
{
    if (!d.areaIndexRead) {
        auto read = [&](pugi::xml_node n) {
            AreaEntry e{n, {}};
            const QString sqref = attrText(n, "sqref");
            for (const QStringView text : QStringView(sqref).tokenize(u' ', Qt::SkipEmptyParts)) {
                bool ok = false;
                const CellRect r = parseRange(text, &ok);
                // A range that cannot be parsed is missing from the index but stays in the sheet,
                // because new ranges are appended to the attribute's text.
                if (ok)
                    e.ranges.push_back(r);
            }
            d.areaIndex.push_back(std::move(e));
        };
        d.areaIndex.clear();
        for (pugi::xml_node n = d.root().first_child(); n; n = n.next_sibling()) {
            // A conditionalFormatting element carries its ranges itself, while for validations
            // each child of the list has its own.
            if (std::strcmp(localName(n), "conditionalFormatting") == 0)
                read(n);
            else if (std::strcmp(localName(n), "dataValidations") == 0)
                for (pugi::xml_node v = n.first_child(); v; v = v.next_sibling())
                    if (v.type() == pugi::node_element)
                        read(v);
        }
        d.areaIndexRead = true;
    }
    for (AreaEntry& e : d.areaIndex) {
        // Collected apart, since adding to e.ranges inside the loop would invalidate its
        // iterators. A rule on B2:B3 in a block copied ten rows down gains B12:B13.
        std::vector<CellRect> added;
        for (const CellRect& r : e.ranges)
            if (r.within(from))
                added.push_back({r.top + rows, r.left + columns, r.bottom + rows, r.right + columns});
        if (added.empty())
            continue;
        std::string sqref = e.node.attribute("sqref").value();
        for (const CellRect& r : added)
            sqref += ' ' + rangeName(r).toStdString();
        e.node.attribute("sqref").set_value(sqref.c_str());
        // The index takes the new ranges too, so a later copy made from the copy finds them.
        e.ranges.insert(e.ranges.end(), added.begin(), added.end());
    }
}

// Merges the destination overlaps go; those inside the source are repeated there. The
// list is edited in place rather than rebuilt: a form's block may be copied thousands of
// times, and the merges of every earlier copy would be written again each time.
void copyMerges(SheetData& d, const CellRect& from, const CellRect& dest)
{
    pugi::xml_node list = childNamed(d.root(), "mergeCells");
    const auto topBelow = [](const MergeEntry& e, int top) { return e.rect.top < top; };
    // Keeps the index sorted by top row, which the binary searches below depend on. The value of
    // mergeTallest is not lowered when a merge is removed; too large a value just makes the search
    // start higher up.
    const auto insertSorted = [&](const CellRect& r, pugi::xml_node node) {
        const auto at = std::upper_bound(d.mergeIndex.begin(), d.mergeIndex.end(), r.top,
                                         [](int top, const MergeEntry& e) { return top < e.rect.top; });
        d.mergeIndex.insert(at, {r, node});
        d.mergeTallest = std::max(d.mergeTallest, r.bottom - r.top);
    };
    if (!d.mergeIndexRead) {
        d.mergeIndex.clear();
        d.mergeTallest = 0;
        d.unreadMerges = 0;
        for (pugi::xml_node m = list.first_child(); m; m = m.next_sibling()) {
            if (m.type() != pugi::node_element)
                continue;
            bool ok = false;
            const CellRect r = parseRange(attrText(m, "ref"), &ok);
            // Merges whose range cannot be read stay in the list and are counted, so that the
            // count attribute remains right.
            if (ok)
                insertSorted(r, m);
            else
                ++d.unreadMerges;
        }
        d.mergeIndexRead = true;
    }
    // The source's merges are gathered before any are removed, because the destination may overlap
    // the source and erasing would invalidate the iterators.
    std::vector<CellRect> added;
    const auto sourceEnd = std::lower_bound(d.mergeIndex.begin(), d.mergeIndex.end(), from.bottom + 1, topBelow);
    for (auto it = std::lower_bound(d.mergeIndex.begin(), sourceEnd, from.top, topBelow); it != sourceEnd; ++it) {
        const CellRect& r = it->rect;
        if (r.within(from))
            added.push_back({r.top + dest.top - from.top, r.left + dest.left - from.left,
                             r.bottom + dest.top - from.top, r.right + dest.left - from.left});
    }
    // A merge that meets the destination starts at most mergeTallest rows above it.
    const auto hitEnd = std::lower_bound(d.mergeIndex.begin(), d.mergeIndex.end(), dest.bottom + 1, topBelow);
    // If the tallest merge spans four rows, mergeTallest is 3. For a destination starting at row
    // 20 the search then begins at row 17, since a merge over rows 17 to 20 still meets it.
    const auto hitBegin = std::lower_bound(d.mergeIndex.begin(), hitEnd, dest.top - d.mergeTallest, topBelow);
    // The predicate also removes the element from the tree. That works because std::remove_if
    // calls it exactly once for each entry.
    const auto kept = std::remove_if(hitBegin, hitEnd, [&](const MergeEntry& e) {
        if (!e.rect.intersects(dest))
            return false;
        list.remove_child(e.node);
        return true;
    });
    const auto removed = hitEnd - kept;
    d.mergeIndex.erase(kept, hitEnd);
    if (removed == 0 && added.empty())
        return;
    // The list element is created only when there is something to put in it.
    if (!added.empty() && !list)
        list = sheetChild(d, "mergeCells");
    for (const CellRect& r : added) {
        pugi::xml_node m = appendPrefixed(list, "mergeCell");
        setAttr(m, "ref", rangeName(r));
        insertSorted(r, m);
    }
    const size_t count = d.mergeIndex.size() + size_t(d.unreadMerges);
    // A mergeCells element must hold at least one merge, so an empty one is removed.
    if (count == 0)
        d.root().remove_child(list);
    else
        setAttr(list, "count", QString::number(count));
}

}   // namespace

// A sheet whose tab is selected but not active would group the sheets in the program
// that opens the file, so the selection follows the active sheet.
void setTabSelected(SheetData& d, bool on)
{
    pugi::xml_node view = childNamed(sheetChild(d, "sheetViews"), "sheetView");
    if (!view) {
        view = appendPrefixed(childNamed(d.root(), "sheetViews"), "sheetView");
        // The attribute is required by the format; 0 refers to the first workbook view.
        view.append_attribute("workbookViewId") = "0";
    }
    if (on)
        setAttr(view, "tabSelected", u"1"_s);
    else
        view.remove_attribute("tabSelected");
}

// Returns the row, creating it when missing. Adding rows to the ordered map does not move the
// others, so the cached iterator and pointers to other rows stay valid.
Row& rowAt(SheetData& d, int row)
{
    if (d.rowCached && d.cachedRow->first == row)
        return d.cachedRow->second;
    // Rows mostly arrive in order: the row after the last one used is its neighbour, and a
    // missing one goes in right there (or at the end) without a search.
    auto it = d.rows.end();
    // With rows 1, 2 and 10 and row 2 cached, a request for row 3 starts at row 10 and inserts
    // right before it. A request for row 12 also starts at 10, which is too low, so the check
    // below searches again.
    if (d.rowCached && d.cachedRow->first < row)
        it = std::next(d.cachedRow);
    else if (!d.rows.empty() && row > d.rows.rbegin()->first)
        it = d.rows.end();
    else
        it = d.rows.lower_bound(row);
    if (it != d.rows.end() && it->first < row)
        it = d.rows.lower_bound(row);
    if (it == d.rows.end() || it->first != row)
        it = d.rows.emplace_hint(it, row, Row{});
    d.cachedRow = it;
    d.rowCached = true;
    return it->second;
}

Worksheet::Worksheet(Workbook* book, const QString& name, const QString& part)
    : m_book(book), m_name(name), m_part(part)
{
}

Worksheet::~Worksheet() = default;

// Parses the part on first use; an empty part becomes a blank sheet. The result is kept once
// parsing has finished, so after an exception the next call starts afresh.
SheetData& Worksheet::data()
{
    if (!m_data) {
        auto d = std::make_unique<SheetData>();
        const QByteArray& xml = m_book->partBytes(m_part);
        if (xml.isEmpty())
            blankSheet(*d);
        else
            parseSheet(*d, xml, m_part);
        m_data = std::move(d);
    }
    return *m_data;
}

// The book is told of the first change; further ones find the flag already set.
void Worksheet::markDirty()
{
    if (!m_dirty) {
        m_dirty = true;
        m_book->sheetChanged();
    }
}

void Worksheet::setName(const QString& name)
{
    m_book->renameSheet(*this, name);
}

int Worksheet::index() const
{
    return m_book->indexOf(*this);
}

void Worksheet::activate()
{
    m_book->activate(*this);
}

// Writes one value without checking the position or marking the sheet dirty; setCell and setRange
// do both beforehand.
void Worksheet::putCell(SheetData& d, int row, int column, const CellValue& value)
{
    Row& r = rowAt(d, row);
    // An empty value creates no cell, but it blanks an existing one, which keeps its style.
    Cell* cell = cellAt(d, r, column, !value.isEmpty());
    if (!cell)
        return;
    const auto& v = value.value();
    if (std::holds_alternative<std::monostate>(v)) {
        cell->kind = CellKind::Blank;
    } else if (const qint64* i = std::get_if<qint64>(&v)) {
        cell->kind = CellKind::Number;
        const QByteArray n = QByteArray::number(*i);
        cell->offset = d.store(n);
    } else if (const double* f = std::get_if<double>(&v); f && std::isfinite(*f)) {
        cell->kind = CellKind::Number;
        // The shortest form that reads back as the same double: 0.1 is written as "0.1".
        // Infinities and NaN have no number form and end up as text below.
        const QByteArray n = QByteArray::number(*f, 'g', QLocale::FloatingPointShortest);
        cell->offset = d.store(n);
    } else if (const std::optional<double> serial = value.date().isValid() && m_book->isDateStyle(cell->style)
                                                        ? dateSerial(value.date())
                                                        : std::nullopt) {
        // A date is stored as a serial number only if the cell's style shows dates, as it would
        // otherwise appear as a bare number. In other cells its text is written.
        cell->kind = CellKind::Number;
        const QByteArray n = QByteArray::number(*serial, 'g', QLocale::FloatingPointShortest);
        cell->offset = d.store(n);
    } else {
        QString text = f ? QString::number(*f) : std::get<QString>(v);
        // One apostrophe is taken off and the style records it instead: "'007" is stored as the
        // text "007". A verbatim value keeps its apostrophe.
        if (!value.isVerbatim() && text.startsWith(u'\'')) {
            text.remove(0, 1);
            cell->style = m_book->quotedStyle(cell->style);
        }
        // Derived from the style as it now stands, so a quoted text can be right-aligned as well.
        if (value.isRightAligned())
            cell->style = m_book->rightAlignedStyle(cell->style);
        const QByteArray xml = cellTextXml(text);
        cell->kind = CellKind::Text;
        cell->keepSpace = needsSpaceKept(text);
        cell->offset = d.store(xml);
    }
}

void Worksheet::renameSheetRefs(const QString& sheet, const QString& replacement)
{
    // A sheet not loaded yet is first searched as bytes for a formula tag, with or without a
    // prefix, which spares parsing sheets that have none.
    if (!m_data) {
        const QByteArray& xml = m_book->partBytes(m_part);
        if (!xml.contains("<f") && !xml.contains(":f"))
            return;
    }
    SheetData& d = data();
    bool changed = false;
    for (auto& [number, row] : d.rows) {
        for (Cell& c : row.cells) {
            if (!hasFormula(d, c))
                continue;
            pugi::xml_document doc = cellXml(d, c);
            pugi::xml_node cell = doc.first_child();
            pugi::xml_node f = childNamed(cell, "f");
            const QString text = QString::fromUtf8(f.text().get());
            const QString renamed = replaceSheetRefs(text, sheet, replacement);
            if (renamed == text)
                continue;
            // The cached result stays, since a new sheet name does not change what the formula
            // yields.
            f.text().set(renamed.toUtf8().constData());
            storeCellXml(d, c, cell);
            changed = true;
        }
    }
    if (changed)
        markDirty();
}

void Worksheet::setCell(int row, int column, const CellValue& value)
{
    checkCell(row, column);
    SheetData& d = data();
    markDirty();
    putCell(d, row, column, value);
}

void Worksheet::setRange(int top, int left, const CellArray& values)
{
    if (values.rows() == 0 || values.columns() == 0)
        return;
    // Both corners are checked before the first write, so a block that does not fit leaves the
    // sheet untouched. Three rows and two columns at row 5, column 2 check (5, 2) and (7, 3).
    checkCell(top, left);
    checkCell(top + values.rows() - 1, left + values.columns() - 1);
    SheetData& d = data();
    markDirty();
    for (int r = 0; r < values.rows(); ++r)
        for (int c = 0; c < values.columns(); ++c)
            putCell(d, top + r, left + c, values.at(r, c));
}

void Worksheet::clearValues()
{
    SheetData& d = data();
    bool cleared = false;
    for (auto& [number, row] : d.rows) {
        for (Cell& c : row.cells) {
            // Formulas are cleared along with values, while the cells, their styles and the merges
            // remain.
            cleared |= c.kind != CellKind::Blank;
            c.kind = CellKind::Blank;
        }
    }
    if (!cleared)
        return;
    markDirty();
    // Formulas on other sheets may hold results worked out from the values just cleared.
    m_book->recalculateOnLoad();
}

QList<CellRect> Worksheet::merges() const
{
    QList<CellRect> out;
    // Read from the tree and not from the merge index, which may not have been built yet.
    const pugi::xml_node list = childNamed(const_cast<Worksheet*>(this)->data().root(), "mergeCells");
    for (pugi::xml_node m = list.first_child(); m; m = m.next_sibling()) {
        bool ok = false;
        const CellRect r = parseRange(attrText(m, "ref"), &ok);
        if (m.type() == pugi::node_element && ok)
            out << r;
    }
    return out;
}

void Worksheet::setMerges(const QList<CellRect>& merges)
{
    SheetData& d = data();
    markDirty();
    // The index points to elements that are about to be removed, so copyMerges has to build it
    // again.
    d.mergeIndexRead = false;
    pugi::xml_node list = childNamed(d.root(), "mergeCells");
    if (merges.isEmpty()) {
        d.root().remove_child(list);
        return;
    }
    if (!list)
        list = sheetChild(d, "mergeCells");
    while (pugi::xml_node c = list.first_child())
        list.remove_child(c);
    for (const CellRect& r : merges)
        setAttr(appendPrefixed(list, "mergeCell"), "ref", rangeName(r));
    setAttr(list, "count", QString::number(merges.size()));
}

void Worksheet::merge(const CellRect& r)
{
    checkCell(r.top, r.left);
    checkCell(r.bottom, r.right);
    QList<CellRect> all = merges();
    // Merges must not overlap: with B2:C3 merged, merging A1:B2 drops the older one.
    all.removeIf([&](const CellRect& m) { return m.intersects(r); });
    all << r;
    setMerges(all);
}

void Worksheet::copyRange(const CellRect& from, int destTop, int destLeft)
{
    const int height = from.bottom - from.top + 1;
    const int width = from.right - from.left + 1;
    checkCell(from.top, from.left);
    checkCell(from.bottom, from.right);
    checkCell(destTop, destLeft);
    checkCell(destTop + height - 1, destLeft + width - 1);
    SheetData& d = data();
    markDirty();
    const int dr = destTop - from.top;
    const int dc = destLeft - from.left;

    // Blocks that share rows are read whole before anything is written; a block copied
    // down into rows of its own (a report's form block) is read row by row as it goes.
    const bool overlapping = destTop <= from.bottom && destTop + height - 1 >= from.top;
    // A source row is either missing (null), the live row in the sheet, or the copy held here when
    // the blocks share rows.
    struct Source {
        int row;
        const Row* found;
        Row copy;
    };
    std::vector<Source> sources;
    sources.reserve(size_t(height));
    for (int r = from.top; r <= from.bottom; ++r) {
        const auto it = d.rows.find(r);
        Source& s = sources.emplace_back(Source{r, it == d.rows.end() ? nullptr : &it->second, {}});
        if (s.found && overlapping) {
            // The vector was reserved for every row, so the copy stays where it is.
            s.copy.attrs = s.found->attrs;
            s.copy.style = s.found->style;
            s.copy.hasStyle = s.found->hasStyle;
            for (const Cell& c : s.found->cells)
                if (c.column >= from.left && c.column <= from.right)
                    s.copy.cells.push_back(c);
            s.found = &s.copy;
        }
    }
    // Shared formula masters are looked for only when the block holds a formula: a form
    // block of plain styled cells is copied without reading them each time. They are read
    // from the rows down to the block's last, before anything is written when the copy
    // reaches those rows.
    std::optional<SharedMasters> masters;
    // Once writing starts, a master in these rows could be overwritten, so they are collected
    // first. A block of rows 5 to 10 copied to row 20 can wait until a formula turns up.
    if (destTop <= from.bottom)
        masters = sharedMasters(d, from.bottom);
    bool formulasMoved = false;
    const auto columnBelow = [](const Cell& c, int column) { return c.column < column; };
    for (Source& s : sources) {
        Row& target = rowAt(d, s.row + dr);
        // The source's cells replace the destination's columns in one splice, already in
        // column order: a wide form row costs one move of its cells, not one per cell.
        auto& cells = target.cells;
        const auto destBegin = std::lower_bound(cells.begin(), cells.end(), from.left + dc, columnBelow);
        const auto destEnd = std::lower_bound(destBegin, cells.end(), from.right + dc + 1, columnBelow);
        // The destination's columns are cleared even when the source row does not exist, so a gap
        // in the source is copied as a gap.
        const auto at = cells.erase(destBegin, destEnd);
        if (!s.found)
            continue;
        const auto& source = s.found->cells;
        const auto sourceBegin = std::lower_bound(source.begin(), source.end(), from.left, columnBelow);
        const auto sourceEnd = std::lower_bound(sourceBegin, source.end(), from.right + 1, columnBelow);
        // The source is never the target's own vector, as rows shared by both blocks were copied
        // above. The new cells refer to the same stored bytes as their sources until a formula is
        // rewritten.
        const auto placedBegin = cells.insert(at, sourceBegin, sourceEnd);
        const auto placedEnd = placedBegin + (sourceEnd - sourceBegin);
        for (auto c = placedBegin; c != placedEnd; ++c) {
            if (c->kind == CellKind::Raw && hasFormula(d, *c)) {
                if (!masters)
                    masters = sharedMasters(d, from.bottom);
                formulasMoved |= moveFormula(d, *c, s.row, dr, dc, *masters);
            }
        }
        // Done after the formulas, because moveFormula needs the source's column to resolve a
        // shared formula.
        if (dc != 0)
            for (auto c = placedBegin; c != placedEnd; ++c)
                c->column = quint16(c->column + dc);
        // The row's attributes and style come along whole, even if the block covers just a few
        // columns.
        target.attrs = s.found->attrs;
        target.style = s.found->style;
        target.hasStyle = s.found->hasStyle;
    }

    // Moved formulas have lost their cached results and need to be calculated when the file is
    // opened.
    if (formulasMoved)
        m_book->recalculateOnLoad();
    extendAreas(d, from, dr, dc);
    copyMerges(d, from, {destTop, destLeft, destTop + height - 1, destLeft + width - 1});
}

// The <col> element of exactly `column`, split out of a range that covers it or created
// with the sheet's default width.
pugi::xml_node Worksheet::columnNode(int column)
{
    SheetData& d = data();
    pugi::xml_node cols = sheetChild(d, "cols");
    // The caller may still change the style on the returned element; the table is read again at
    // the next columnStyle call, after that change.
    d.columnStylesRead = false;
    pugi::xml_node next;
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const int first = c.attribute("min").as_int();
        const int last = c.attribute("max").as_int();
        // The elements are sorted by column, so the first one starting further right ends the
        // search and marks where a new one goes.
        if (first > column) {
            next = c;
            break;
        }
        if (last < column)
            continue;
        // For column 4 in a range 2 to 6, a copy before it keeps 2 to 3, a copy after it 5 to 6,
        // and the element itself becomes 4 to 4. The copies keep the range's width and style.
        if (first < column)
            setAttr(cols.insert_copy_before(c, c), "max", QString::number(column - 1));
        if (last > column)
            setAttr(cols.insert_copy_after(c, c), "min", QString::number(column + 1));
        setAttr(c, "min", QString::number(column));
        setAttr(c, "max", QString::number(column));
        return c;
    }
    pugi::xml_node c = next ? cols.insert_child_before(next.name(), next) : appendPrefixed(cols, "col");
    setAttr(c, "min", QString::number(column));
    setAttr(c, "max", QString::number(column));
    const pugi::xml_node format = childNamed(d.root(), "sheetFormatPr");
    const QString defaultWidth = attrText(format, "defaultColWidth");
    // Without a default width, the base of 8 characters plus 0.43 gives a stored width of
    // 9.140625.
    setAttr(c, "width", defaultWidth.isEmpty() ? widthText(format.attribute("baseColWidth").as_double(8) + 0.43)
                                               : defaultWidth);
    return c;
}

void Worksheet::setColumnWidth(int column, double characters)
{
    checkCell(1, column);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(characters >= 0 && characters <= 255))
        throw WorkbookError(WorkbookError::Kind::CellRange,
                            u"列幅 %1 は 0 ～ 255 の範囲で指定して下さい。"_s.arg(characters));
    markDirty();
    pugi::xml_node c = columnNode(column);
    setAttr(c, "width", widthText(characters));
    setAttr(c, "customWidth", u"1"_s);
}

void Worksheet::setColumnNumberFormat(int column, const QString& format)
{
    checkCell(1, column);
    markDirty();
    pugi::xml_node c = columnNode(column);
    // The column's style serves cells created later. Existing cells carry styles of their own, so
    // the loop below changes each of them and creates none.
    setAttr(c, "style", QString::number(m_book->formattedStyle(c.attribute("style").as_uint(), format)));
    for (auto& [number, row] : data().rows)
        if (Cell* cell = cellAt(data(), row, column, false))
            cell->style = m_book->formattedStyle(cell->style, format);
}

void Worksheet::setRowNumberFormat(int row, const QString& format)
{
    checkCell(row, 1);
    SheetData& d = data();
    markDirty();
    Row& r = rowAt(d, row);
    r.style = m_book->formattedStyle(r.hasStyle ? r.style : 0, format);
    r.hasStyle = true;
    std::string attrs;
    // The old style attributes are dropped and new ones appended: ht="20" s="5" with the derived
    // style 9 becomes ht="20" s="9" customFormat="1". Without customFormat the row's style would
    // not be applied.
    for (const QString& a : QString::fromStdString(r.attrs).split(u' ', Qt::SkipEmptyParts))
        if (!a.startsWith(u"s="_s) && !a.startsWith(u"customFormat="_s))
            attrs += ' ' + a.toStdString();
    r.attrs = attrs + " s=\"" + std::to_string(r.style) + "\" customFormat=\"1\"";
    // Each cell derives from its own style, so fonts and borders that differ along the row are
    // kept.
    for (Cell& cell : r.cells)
        cell.style = m_book->formattedStyle(cell.style, format);
}

void Worksheet::selectA1()
{
    SheetData& d = data();
    markDirty();
    pugi::xml_node views = sheetChild(d, "sheetViews");
    pugi::xml_node view = childNamed(views, "sheetView");
    if (!view) {
        view = appendPrefixed(views, "sheetView");
        view.append_attribute("workbookViewId") = "0";
    }
    for (; view; view = view.next_sibling()) {
        if (view.type() != pugi::node_element || std::strcmp(localName(view), "sheetView") != 0)
            continue;
        // Without this attribute the view opens scrolled to the top left.
        view.remove_attribute("topLeftCell");
        bool any = false;
        for (pugi::xml_node s = view.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element || std::strcmp(localName(s), "selection") != 0)
                continue;
            // It is an index into the ranges of sqref, which is reduced to the single range A1, so
            // its default of 0 is the one that fits.
            s.remove_attribute("activeCellId");
            setAttr(s, "activeCell", u"A1"_s);
            setAttr(s, "sqref", u"A1"_s);
            any = true;
        }
        // A view without a selection element gets one, so that A1 is stated in the file.
        if (!any) {
            pugi::xml_node s = appendPrefixed(view, "selection");
            setAttr(s, "activeCell", u"A1"_s);
            setAttr(s, "sqref", u"A1"_s);
        }
    }
}
