#pragma once
// The record-per-column data grid: the record-per-row grid over the data link's transposed
// model. Records run across as grid columns and fields down as grid rows, under an
// indicator row and beside a title column; every record column has the one width
// DefaultColWidth. Only the key table, the wheel, the record marking on a field move and
// the names of its events and members are its own.
#include "controls/qvdbgrid.h"

// The selection covers every field row whatever the range; one value for every
// record-per-column grid of the program, apart from the record-per-row grids' flag.
extern bool AllRowsSelected;

class TqvDBGridH : public TqvDBGridV {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TqvDBGridH* sender)>;
    using TDBGridHClickEvent = std::function<void(TRow* row)>;
    // As the record-per-row grid's column event: the painter holds what the grid chose, and
    // a handler may change it and draw again with DefaultDrawRowCell.
    using TDrawRowCellEvent = std::function<void(TqvDBGridH* sender, QPainter* canvas, const QRect& rect,
                                                 int dataRow, TRow* row, TGridDrawState state)>;

    static constexpr int kDefaultColWidth = 64;

    explicit TqvDBGridH(QWidget* parent = nullptr);

    [[nodiscard]] TDBGridRows& Rows() { return static_cast<TDBGridRows&>(items()); }
    [[nodiscard]] const TDBGridRows& Rows() const { return static_cast<const TDBGridRows&>(items()); }
    void SetRows(const TDBGridRows& rows) { Rows().Assign(rows); }

    // Raw rows count the indicator row; data rows (fields) start at 0. Raw columns count
    // the title column; each further column is a record.
    [[nodiscard]] int RawToDataRow(int rawRow) const { return rawRow - IndicatorOffset(); }
    [[nodiscard]] int DataRowToRaw(int dataRow) const { return dataRow + IndicatorOffset(); }
    [[nodiscard]] int RowCount() const { return rawItemCount(); }
    [[nodiscard]] int Row() const { return DataRowToRaw(SelectedIndex()); }
    [[nodiscard]] int ColCount() const;
    [[nodiscard]] int Col() const;
    void GoToRow(int rawRow, int direction) { TqvDBGridV::GoToColumn(rawRow, direction); }

    // The selected records, crossed with the field rows RowStart..RowEnd (either order).
    [[nodiscard]] TBookmarkList& SelectedCols() { return TqvDBGridV::SelectedRows(); }
    [[nodiscard]] int RowStart() const { return TqvDBGridV::ColStart(); }
    [[nodiscard]] int RowEnd() const { return TqvDBGridV::ColEnd(); }
    void SetRowStart(int dataRow) { TqvDBGridV::SetColStart(dataRow); }
    void SetRowEnd(int dataRow) { TqvDBGridV::SetColEnd(dataRow); }

    // The width of every record column; sizing any of them sets it.
    [[nodiscard]] int DefaultColWidth() const override { return m_defaultColWidth; }
    void SetDefaultColWidth(int pixels) override;
    [[nodiscard]] bool HasDefaultColWidth() const override { return true; }
    // The width of a raw column: the title column's, or DefaultColWidth.
    [[nodiscard]] int GetColWidth(int index) const;

    void DefaultDrawRowCell(QPainter* canvas, const QRect& rect, int dataRow, TRow* row, TGridDrawState state);

    TNotifyEvent OnRowEnter;
    TNotifyEvent OnRowExit;
    TDBGridHClickEvent OnCellClick;
    TDBGridHClickEvent OnTitleClick;
    TDrawRowCellEvent OnDrawRowCell;

    // The record-per-row names mean the other axis here.
    TDBGridColumns& Columns() = delete;
    void SetColumns(const TDBGridColumns&) = delete;
    TBookmarkList& SelectedRows() = delete;
    int ColStart() const = delete;
    int ColEnd() const = delete;
    void SetColStart(int) = delete;
    void SetColEnd(int) = delete;
    int RawToDataColumn(int) const = delete;
    int DataColumnToRaw(int) const = delete;
    void GoToColumn(int, int) = delete;
    void DefaultDrawColumnCell(QPainter*, const QRect&, int, TColumn*, TGridDrawState) = delete;

protected:
    bool KeyDownCtrl(int key) override;
    bool KeyDownPlain(int key, Qt::KeyboardModifiers shift) override;
    void markCurrentAfterItemMove(Qt::KeyboardModifiers held) override;
    void ItemEntered() override;
    void ItemExited() override;
    void CellClicked(TDBGridItem* item) override;
    void TitleClicked(TDBGridItem* item) override;
    void PaintItemCell(QPainter* canvas, const QRect& rect, int dataCol, TDBGridItem* item,
                       TGridDrawState state) override;
    void RecordSized(int record, int size) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_defaultColWidth = kDefaultColWidth;
    int m_wheelDelta = 0;
};
