#pragma once
// The order SQL Server's ORDER BY gives a column's values, for results the program sorts
// itself: a sort that the server would refuse or that would bring other rows must still show
// the rows as the same statement sorted by the server would.
#include "platform/db/dbtypes.h"

#include <QCollator>
#include <QStringView>

class ServerOrder {
public:
    explicit ServerOrder(const FieldDef& def);
    // <0, 0, >0 for two stored texts (neither NULL) of the column:
    //   text      by a collator as the case-insensitive, accent-sensitive collations compare
    //             (Latin1_General_CI_AS, Japanese_CI_AS): case and width ignored, kana by
    //             reading whether hiragana or katakana
    //   numbers   by value; decimal, numeric and money exactly, digit by digit
    //   datetimeoffset by the instant, whatever the offsets; other dates and times by value
    //   uniqueidentifier as the server compares its bytes: 10-15, 8-9, 6-7, 4-5, then 0-3
    //   anything else by its text
    [[nodiscard]] int compare(QStringView a, QStringView b) const;

private:
    enum class Kind { Integer, Float, Decimal, Text, Offset, Guid, Other };
    Kind m_kind;
    QCollator m_collator;
};

// True when the server can sort the column by an ORDER BY: not for text, ntext, image and
// xml, nor for the spatial and other CLR types, which it refuses to compare.
[[nodiscard]] bool ServerSortsColumn(const FieldDef& def);
