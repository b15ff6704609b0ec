#pragma once
// The inside of a Worksheet, shared by its editing and its streamed writing.
#include "platform/workbook/xlsxcell.h"

#include <QByteArray>
#include <QtGlobal>

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class CellKind : quint8 { Blank, Text, Number, Raw };

// A cell's payload lives in the sheet's arena as ready-to-write XML, after its length: the
// escaped text of a Text cell, the number of a Number cell, or for a Raw cell (read from a
// template) everything of its element after the r and s attributes. A Blank cell has none.
// Twelve bytes a cell: a report copies its form's styled blanks down the sheet once per
// record, and those copies are most of what filling it writes.
struct Cell {
    quint32 style = 0;
    quint32 offset = 0;         // of the payload's length in the arena
    quint16 column = 0;
    CellKind kind = CellKind::Blank;
    bool keepSpace = false;     // text with edge blanks or line breaks
};
static_assert(sizeof(Cell) == 12);

struct Row {
    std::string attrs;          // its attributes but r and spans, each with a leading blank
    quint32 style = 0;          // format given to new cells when hasStyle
    bool hasStyle = false;
    std::vector<Cell> cells;    // ascending columns
};

// A merge of the sheet with its element, so that repeated block copies test the merges
// without reading their references again.
struct MergeEntry {
    CellRect rect;
    pugi::xml_node node;
};

// A conditional format or validation with its ranges, for the same reason.
struct AreaEntry {
    pugi::xml_node node;
    std::vector<CellRect> ranges;
};

struct SheetData {
    pugi::xml_document doc;     // the sheet; its sheetData holds only kDataMarker
    std::string prefix;         // namespace prefix of the sheet's elements, "" or "x:"
    std::map<int, Row> rows;
    std::string arena;
    std::vector<quint32> columnStyles;   // by column - 1, read from <cols> on demand
    bool columnStylesRead = false;
    // The row rowAt gave last (rows are never erased, so it stays valid): writers go down
    // the sheet, and the next row is found beside it rather than searched from the root.
    std::map<int, Row>::iterator cachedRow;
    bool rowCached = false;
    // Valid merges of <mergeCells>, built on demand, ordered by top row: a block copy looks
    // only at the merges whose rows can meet its source or destination.
    std::vector<MergeEntry> mergeIndex;
    int mergeTallest = 0;                 // the most rows below its top a merge of it spans
    int unreadMerges = 0;                 // elements of <mergeCells> not in the index
    bool mergeIndexRead = false;
    std::vector<AreaEntry> areaIndex;     // conditional formats and validations, on demand
    bool areaIndexRead = false;

    // Puts a payload into the arena behind its length; the offset for Cell::offset.
    quint32 store(const QByteArray& payload);
    std::string_view payload(const Cell& c) const
    {
        quint32 length = 0;
        std::memcpy(&length, arena.data() + c.offset, sizeof length);
        return {arena.data() + c.offset + sizeof length, length};
    }
    pugi::xml_node root() const { return doc.document_element(); }
    pugi::xml_node sheetData() const;
};

inline constexpr char kDataMarker[] = "qv-sheet-data";

// Reads the sheet's XML into the model. Throws WorkbookError::Damaged.
void parseSheet(SheetData& d, const QByteArray& xml, const QString& partName);
// A new, empty sheet.
void blankSheet(SheetData& d);
// Streams the sheet's XML to `file`. Throws WorkbookError::Save.
void writeSheet(SheetData& d, const QString& file);
// The sheet's child element `local`, created in its schema position when missing.
pugi::xml_node sheetChild(SheetData& d, const char* local);

// Row lookup from the last row used: writers fill a sheet row by row.
Row& rowAt(SheetData& d, int row);
// Marks the sheet's tab selected or not.
void setTabSelected(SheetData& d, bool on);
