#pragma once
// How the data frame draws over a grid's own cell drawing, decided without a painter so that
// every case reads as a row of a table.
#include "platform/db/dbtypes.h"

#include <QColor>
#include <QString>

struct TDataCell {
    bool horizontal = false;   // the record-per-column grid
    FieldType type = FieldType::Unknown;
    bool isNull = false;
    QString text;              // the field's text as the grid shows it
    int recNo = 0;             // 1-based record number
    bool selected = false;     // among the grid's selected records
    // The options AddStripe, ShowNull and DataShowMode (the latter read by the
    // record-per-column grid only: 0 default alignment, 1 left, 2 right).
    bool addStripe = false;
    bool showNull = false;
    int dataShowMode = 0;
};

struct TDataCellLook {
    // Stripe brush and black text, then the grid's default drawing again.
    bool stripe = false;
    // Fill the cell with the brush and draw text in the font colour (blue when nullColor).
    bool draw = false;
    QString text;
    bool rightAligned = false;
    bool nullColor = false;
};

inline const QColor kStripeColor{0xFF, 0xFF, 0xCC};   // 0xCCFFFF as 0x00BBGGRR

[[nodiscard]] TDataCellLook DataCellLook(const TDataCell& cell);
