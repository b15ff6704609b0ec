/*
 * Decides a cell's look from its values and options alone. DataCellLook settles the stripe first,
 * then the text: the record-per-row grid goes straight to lookAsRows, while the other grid chooses
 * by dataShowMode and falls back on lookAsRows for some cases. Where draw stays false, the caller
 * adds no text of its own.
 */
#include "controls/rdata_draw.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNullText = u"(NULL)"_s;

bool rightAlignedType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float || t == FieldType::BCD;
}

bool leftDrawnType(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::WideMemo;
}

// The record-per-row grid's rules, which the other grid's default mode shares.
void lookAsRows(const TDataCell& cell, TDataCellLook& look)
{
    // Tested before NULL, so a NULL blob shows its own text, not the marker.
    if (cell.type == FieldType::Blob) {
        look.draw = true;
        look.text = cell.text.toUpper();
    } else if (cell.isNull && cell.showNull) {
        // Tested before the numeric types, so a marked NULL stays left-aligned even in a number
        // column.
        look.draw = true;
        look.text = kNullText;
        look.nullColor = true;
    } else if (rightAlignedType(cell.type)) {
        look.draw = true;
        // ".5" is shown as "0.5".
        look.text = cell.text.startsWith(u'.') ? u'0' + cell.text : cell.text;
        look.rightAligned = true;
    } else if (leftDrawnType(cell.type)) {
        look.draw = true;
        look.text = cell.text;
    }
}

} // namespace

TDataCellLook DataCellLook(const TDataCell& cell)
{
    TDataCellLook look;
    // Records 1, 3, 5 get the stripe unless selected.
    look.stripe = cell.addStripe && !cell.selected && cell.recNo % 2 == 1;
    if (!cell.horizontal) {
        lookAsRows(cell, look);
        return look;
    }
    if (cell.type == FieldType::Blob) {
        look.draw = true;
        look.text = cell.text.toUpper();
        look.rightAligned = cell.dataShowMode != 0 && cell.dataShowMode != 1;
        return look;
    }
    switch (cell.dataShowMode) {
    case 0:
        lookAsRows(cell, look);
        break;
    case 1:
        if (cell.isNull && cell.showNull) {
            // Blobs were handled above, so this gives the blue, left-aligned marker.
            lookAsRows(cell, look);
        } else {
            look.draw = true;
            look.text = cell.text;
        }
        break;
    case 2:
        look.draw = true;
        look.rightAligned = true;
        if (cell.isNull && cell.showNull) {
            look.text = kNullText;
            look.nullColor = true;
        } else {
            look.text = cell.text;
        }
        break;
    default:
        break;
    }
    return look;
}
