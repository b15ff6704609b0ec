// Reading a sheet's XML into the cell model and streaming it back out.
#include "platform/workbook/worksheet_data.h"

#include "platform/workbook/workbookerror.h"
#include "platform/workbook/xlsxcell.h"
#include "platform/workbook/xlsxxml.h"

#include <QFile>

#include <charconv>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The starting XML that blankSheet feeds through parseSheet. Its sheetData is empty and its
// dimension is only a first value, since writeSheet sets that again on each save.
const char kBlankSheet[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0">)"
    R"(<selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="18.75"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";

// pugixml hands out attribute values already decoded, so text pasted back into markup by hand must
// be escaped again. Tabs and line breaks become character references because an XML reader turns
// raw ones inside an attribute into spaces.
std::string escapeAttr(const char* v)
{
    std::string out;
    for (const char* p = v; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += *p;
        }
    }
    return out;
}

// The r attribute is optional in a sheet, so a cell without one, or with one that does not parse,
// sits just right of the previous cell. After column 3, a bare cell lands in column 4. Only the
// column of the reference is used; the row comes from the row element.
int cellColumn(const pugi::xml_node& c, int previous)
{
    const QString ref = attrText(c, "r");
    if (ref.isEmpty())
        return previous + 1;
    bool ok = false;
    const CellRect r = parseRange(ref, &ok);
    return ok ? r.left : previous + 1;
}

// Moves one row element into d.rows, with each cell's XML going to the arena as a Raw payload. The
// cell nodes are edited on the way, so the element is of no further use afterwards.
void readRow(SheetData& d, const pugi::xml_node& rowNode, int rowNumber)
{
    Row& row = d.rows[rowNumber];
    bool customFormat = false;
    for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
        // writeSheet writes r from the map key, so keeping it here would duplicate the attribute.
        // The spans hint could stop matching once cells are added, and the format lets it be left
        // out.
        if (std::strcmp(a.name(), "r") == 0 || std::strcmp(a.name(), "spans") == 0)
            continue;
        if (std::strcmp(a.name(), "s") == 0)
            row.style = a.as_uint();
        if (std::strcmp(a.name(), "customFormat") == 0)
            customFormat = a.as_bool();
        row.attrs += ' ';
        row.attrs += a.name();
        row.attrs += "=\"" + escapeAttr(a.value()) + '"';
    }
    // Set after the loop because s and customFormat may come in either order. A row's s applies to
    // new cells only when customFormat is on.
    row.hasStyle = customFormat;
    int column = 0;
    for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || std::strcmp(localName(c), "c") != 0)
            continue;
        column = cellColumn(c, column);
        Cell cell;
        cell.column = quint16(column);
        cell.style = c.attribute("s").as_uint();
        cell.kind = CellKind::Raw;
        // writeCell writes r and s itself, so they leave the element before it is serialized; the
        // style has been read by then.
        c.remove_attribute("r");
        c.remove_attribute("s");
        const QByteArray xml = nodeBytes(c);
        // Skips the "<" and the element name. For <x:c t="s"> the name has 3 characters, nameEnd
        // is 4, and the payload starts at the blank before t, ready to follow the r and s that
        // writeCell puts out.
        const qsizetype nameEnd = 1 + qsizetype(std::strlen(c.name()));
        cell.offset = d.store(xml.mid(nameEnd));
        // This also keeps the columns of a row strictly ascending, which usedRange relies on when
        // it looks only at the first and last cell.
        if (!row.cells.empty() && row.cells.back().column >= cell.column)
            continue;   // a repeated cell: the first one stands, as readers take it
        row.cells.push_back(cell);
    }
}

// Gathers output in memory and writes it to the file in chunks of about 1 MB. Callers append to
// buf(), call maybeFlush() at convenient points and must finish with close(), because there is no
// destructor to write what is still buffered. A failed open, write or flush throws.
class Sink {
public:
    Sink(const QString& file) : m_file(file)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail();
        // The extra room covers the overshoot, since the size is tested only after a whole row.
        // Clearing a std::string keeps its capacity in practice, so later chunks reuse the block.
        m_buf.reserve(kChunk + 4096);
    }
    std::string& buf() { return m_buf; }
    void maybeFlush()
    {
        if (m_buf.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (m_file.write(m_buf.data(), qint64(m_buf.size())) != qint64(m_buf.size()))
            fail();
        m_buf.clear();
    }
    void close()
    {
        flush();
        // QFile has a buffer of its own, and its close() ignores errors from the last flush.
        // Flushing first lets a full disk be reported.
        if (!m_file.flush())
            fail();
        m_file.close();
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    [[noreturn]] void fail()
    {
        throw WorkbookError(WorkbookError::Kind::Save,
                            u"一時ファイル %1 に書けません (%2)。"_s.arg(m_file.fileName(), m_file.errorString()));
    }
    QFile m_file;
    std::string m_buf;
};

void appendNumber(std::string& out, quint64 n)
{
    // The largest quint64 has 20 digits, so to_chars always has room. It writes no terminator;
    // r.ptr marks the end.
    char tmp[24];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
    out.append(tmp, r.ptr);
}

void appendColumn(std::string& out, int column)
{
    // Letters come out last first and are then reversed. Column 28 gives 'B' (27 % 26 = 1), then
    // 'A' from the remaining 1, so "AB". Four letters cover any value of the 16-bit Cell::column.
    char tmp[4];
    int n = 0;
    while (column > 0) {
        tmp[n++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (n > 0)
        out += tmp[--n];
}

void writeCell(std::string& o, const SheetData& d, const std::string& p, int rowNumber, const Cell& c)
{
    o += '<';
    o += p;
    o += "c r=\"";
    appendColumn(o, c.column);
    appendNumber(o, quint64(rowNumber));
    o += '"';
    // Style 0 is the default for a cell without s, so it is left out.
    if (c.style) {
        o += " s=\"";
        appendNumber(o, c.style);
        o += '"';
    }
    // A Blank cell's offset points at no payload of its own, so it must not be looked up in the
    // arena.
    const std::string_view payload = c.kind == CellKind::Blank ? std::string_view() : d.payload(c);
    switch (c.kind) {
    case CellKind::Blank:
        o += "/>";
        return;
    // The payload holds the rest of the element including its end, so nothing may follow it.
    case CellKind::Raw:
        o.append(payload);
        return;
    case CellKind::Number:
        o += "><" + p + "v>";
        o.append(payload);
        o += "</" + p + "v></" + p + "c>";
        return;
    case CellKind::Text:
        // The text goes inside the cell as an inline string, so streaming needs no entry in the
        // workbook's shared string table.
        o += " t=\"inlineStr\"><" + p + "is><" + p + 't';
        if (c.keepSpace)
            o += " xml:space=\"preserve\"";
        o += '>';
        o.append(payload);
        o += "</" + p + "t></" + p + "is></" + p + "c>";
        return;
    }
}

// Rows come in ascending order from the map, so the first one with cells gives the top and the
// last gives the bottom. Blank styled cells count; rows that have only attributes do not.
QString usedRange(const SheetData& d)
{
    int top = 0, bottom = 0, left = kMaxColumns + 1, right = 0;
    for (const auto& [number, row] : d.rows) {
        if (row.cells.empty())
            continue;
        if (!top)
            top = number;
        bottom = number;
        left = std::min<int>(left, row.cells.front().column);
        right = std::max<int>(right, row.cells.back().column);
    }
    if (!top)
        return u"A1"_s;
    return rangeName({top, left, bottom, right});
}

}   // namespace

quint32 SheetData::store(const QByteArray& payload)
{
    const auto length = quint32(payload.size());
    // Tested on the full sum before anything is appended, so both the length and the offset fit in
    // 32 bits and a throw leaves the arena as it was.
    if (arena.size() + sizeof length + size_t(payload.size()) > 0xFFFFFFFFu)
        throw WorkbookError(WorkbookError::Kind::CellRange, u"シートの文字量が上限 (4 GB) を超えました。"_s);
    const auto at = quint32(arena.size());
    // The length lands at whatever offset comes next, aligned or not, which is why payload()
    // copies it out with memcpy. Appending may move the arena, so a view from payload() must not
    // be held across a store().
    arena.append(reinterpret_cast<const char*>(&length), sizeof length);
    arena.append(payload.constData(), size_t(payload.size()));
    return at;
}

pugi::xml_node SheetData::sheetData() const
{
    return childNamed(root(), "sheetData");
}

pugi::xml_node sheetChild(SheetData& d, const char* local)
{
    if (pugi::xml_node n = childNamed(d.root(), local))
        return n;
    // This list is the schema's element order, and spreadsheet programs can refuse a sheet whose
    // elements are out of order. A name added here has to go in at its schema place.
    return insertOrdered(d.root(), local,
                         {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData",
                          "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter",
                          "sortState", "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr",
                          "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
                          "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
                          "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
                          "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                          "webPublishItems", "tableParts", "extLst"});
}

void parseSheet(SheetData& d, const QByteArray& xml, const QString& partName)
{
    d.doc = parseXml(xml, partName);
    const pugi::xml_node root = d.root();
    if (std::strcmp(localName(root), "worksheet") != 0)
        throw WorkbookError(WorkbookError::Kind::Damaged, u"%1 はワークシートではありません。"_s.arg(partName));
    const char* colon = std::strchr(root.name(), ':');
    // The prefix keeps its colon, "x:" from "x:worksheet", so the writer can put it straight
    // before a local name.
    d.prefix = colon ? std::string(root.name(), size_t(colon - root.name()) + 1) : std::string();
    pugi::xml_node data = sheetChild(d, "sheetData");
    int rowNumber = 0;
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || std::strcmp(localName(r), "row") != 0)
            continue;
        const int given = r.attribute("r").as_int();
        // A row without a usable r follows the one before it: after r="5" the next is row 6.
        rowNumber = given > 0 ? given : rowNumber + 1;
        readRow(d, r, rowNumber);
    }
    // The rows now live in d.rows, so their nodes go and the marker stands alone as sheetData's
    // child.
    while (pugi::xml_node c = data.first_child())
        data.remove_child(c);
    data.append_child(pugi::node_pi).set_name(kDataMarker);
}

void blankSheet(SheetData& d)
{
    parseSheet(d, QByteArray(kBlankSheet), u"new sheet"_s);
}

void writeSheet(SheetData& d, const QString& file)
{
    // Must come before xmlBytes, which serializes the document with whatever dimension it holds at
    // that moment.
    setAttr(sheetChild(d, "dimension"), "ref", usedRange(d));
    const QByteArray xml = xmlBytes(d.doc);
    const QByteArray marker = QByteArray("<?") + kDataMarker + "?>";
    // The marker splits the serialized document: what precedes it is written first, then the rows,
    // then the rest. The bytes searched for must match how the processing instruction from
    // parseSheet is serialized.
    const qsizetype at = xml.indexOf(marker);
    Q_ASSERT(at >= 0);
    Sink sink(file);
    std::string& o = sink.buf();
    o.append(xml.constData(), size_t(at));
    const std::string& p = d.prefix;
    for (const auto& [number, row] : d.rows) {
        // A row with neither cells nor attributes says nothing about the sheet, so it is not
        // written.
        if (row.cells.empty() && row.attrs.empty())
            continue;
        o += '<' + p + "row r=\"";
        appendNumber(o, quint64(number));
        o += '"';
        o += row.attrs;
        if (row.cells.empty()) {
            o += "/>";
            continue;
        }
        o += '>';
        for (const Cell& c : row.cells)
            writeCell(o, d, p, number, c);
        o += "</" + p + "row>";
        sink.maybeFlush();
    }
    o.append(xml.constData() + at + marker.size(), size_t(xml.size() - at - marker.size()));
    sink.close();
}
