#pragma once
// The record-per-row data grid: a table view over a grid data link, with a title row, an
// indicator column, a cell editor, and a selection made of selected records crossed with a
// range of columns. Everything below works on "records" and "data columns"; only cellIndex,
// recordOf and dataColOf and the two headers know that a record is a view row, so the
// record-per-column grid is this grid over the link's transposed model.
#include "controls/qvdbgrid_bookmarks.h"
#include "controls/qvdbgrid_columns.h"
#include "controls/qvdbgrid_draw.h"
#include "controls/qvdbgrid_link.h"
#include "controls/qvsub_editor.h"

#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class QHeaderView;
class TDBGridDelegate;
class TDBGridHeader;
class TDBGridInplaceEdit;

enum TDBGridOption : unsigned {
    dgEditing = 0x0001,
    dgAlwaysShowEditor = 0x0002,
    dgTitles = 0x0004,
    dgIndicator = 0x0008,
    dgColumnResize = 0x0010,
    dgColLines = 0x0020,
    dgRowLines = 0x0040,
    dgTabs = 0x0080,
    dgRowSelect = 0x0100,
    dgAlwaysShowSelection = 0x0200,
    dgConfirmDelete = 0x0400,
    dgCancelOnExit = 0x0800,
    dgMultiSelect = 0x1000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

enum class TEditStyle { esSimple, esEllipsis, esPickList };

// A value as it leaves a grid for the clipboard: a value holding a tab, a line end or a
// double quote gets its CR LF and CR made LF and is put in double quotes, inner ones doubled.
[[nodiscard]] QString GridClipboardValue(const QString& value);
// The same appended to out, quoting also a value that holds separator (a result copied with
// commas).
void AppendClipboardValue(QString& out, QStringView value, QChar separator = u'\t');
// Clipboard text as records of values: TAB between values, LF or CR LF after a record (the
// last line end may be missing); a value starting with a double quote runs to a closing
// quote before a separator or the end, doubled quotes inside standing for one.
[[nodiscard]] std::vector<QStringList> SplitGridText(const QString& text);

// The selection covers every column whatever the range; one value for every record-per-row
// grid of the program, set by the last column move or indicator click in any of them.
extern bool AllColumnsSelected;

class TqvDBGridV : public QTableView, public IDBGrid, public IDataFontGrid {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TqvDBGridV* sender)>;
    using TDBGridVClickEvent = std::function<void(TColumn* column)>;
    using TMovedEvent = std::function<void(TqvDBGridV* sender, int fromIndex, int toIndex)>;
    using TKeyEvent = std::function<void(TqvDBGridV* sender, int& key, Qt::KeyboardModifiers shift)>;
    // The painter holds the brush, pen and font the grid chose; a handler may change them
    // and draw again with DefaultDrawColumnCell / DefaultDrawDataCell.
    using TDrawColumnCellEvent = std::function<void(TqvDBGridV* sender, QPainter* canvas, const QRect& rect,
                                                    int dataCol, TColumn* column, TGridDrawState state)>;
    using TDrawDataCellEvent = std::function<void(TqvDBGridV* sender, QPainter* canvas, const QRect& rect,
                                                  Field* field, TGridDrawState state)>;

    static constexpr TDBGridOptions kDefaultOptions = {dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                                       dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                                       dgConfirmDelete, dgCancelOnExit};

    explicit TqvDBGridV(QWidget* parent = nullptr);
    ~TqvDBGridV() override;

    // Binding: the dataset must outlive the grid or be unset first; a new one (or none)
    // clears the selection.
    void setDataSet(DataSet* ds);
    [[nodiscard]] DataSet* dataSet() const;
    [[nodiscard]] TGridDataLink* dataLink() const override { return m_link; }
    [[nodiscard]] TGridDataLink* DataLink() const { return m_link; }

    [[nodiscard]] TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    [[nodiscard]] bool ReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    [[nodiscard]] QFont TitleFont() const override;
    void SetTitleFont(const QFont& font);
    [[nodiscard]] bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on) { m_defaultDrawing = on; }

    [[nodiscard]] TDBGridColumns& Columns() { return static_cast<TDBGridColumns&>(*m_items); }
    [[nodiscard]] const TDBGridColumns& Columns() const { return static_cast<const TDBGridColumns&>(*m_items); }
    void SetColumns(const TDBGridColumns& columns) { Columns().Assign(columns); }
    [[nodiscard]] int FieldCount() const { return m_link->FieldCount(); }
    [[nodiscard]] Field* Fields(int fieldIndex) const { return m_link->Fields(fieldIndex); }
    [[nodiscard]] bool ValidFieldIndex(int fieldIndex) const { return Fields(fieldIndex) != nullptr; }

    // Raw columns count the indicator column; data columns start at 0.
    [[nodiscard]] int IndicatorOffset() const { return m_indicatorOffset; }
    [[nodiscard]] int TitleOffset() const { return m_titleOffset; }
    [[nodiscard]] int RawToDataColumn(int rawCol) const { return rawCol - m_indicatorOffset; }
    [[nodiscard]] int DataColumnToRaw(int dataCol) const { return dataCol + m_indicatorOffset; }
    [[nodiscard]] int ColCount() const { return rawItemCount(); }
    [[nodiscard]] int Col() const { return DataColumnToRaw(m_dataCol); }
    [[nodiscard]] int SelectedIndex() const { return m_dataCol; }
    void SetSelectedIndex(int dataCol);
    [[nodiscard]] Field* SelectedField() const;
    void SetSelectedField(Field* field);
    [[nodiscard]] TBookmarkList& SelectedRows() { return m_bookmarks; }
    [[nodiscard]] int ColStart() const { return m_colStart; }
    [[nodiscard]] int ColEnd() const { return m_colEnd; }
    void SetColStart(int dataCol);
    void SetColEnd(int dataCol);
    // Raw column and raw row (title rows counted) under the last mouse press.
    [[nodiscard]] QPoint SelectedCell() const { return m_selectedCell; }
    // The rectangle of a raw cell in the grid's coordinates (titles and indicator included).
    [[nodiscard]] virtual QRect GetCellRect(int rawCol, int rawRow) const;
    [[nodiscard]] TDBGridInplaceEdit* InplaceEditor() const;
    [[nodiscard]] bool EditorMode() const;
    void SetEditorMode(bool on);

    // Drawing.
    void DefaultDrawColumnCell(QPainter* canvas, const QRect& rect, int dataCol, TColumn* column,
                               TGridDrawState state);
    void DefaultDrawDataCell(QPainter* canvas, const QRect& rect, Field* field, TGridDrawState state);
    // The glyph the indicator shows for a record, -1 for none.
    [[nodiscard]] int IndicatorIndex(int record) const;
    // The record is selected, or the cell is the current one shown as such.
    [[nodiscard]] virtual bool IsCellHighlighted(int dataCol, int record, TGridDrawState state) const;
    // IsCellHighlighted crossed with the column range: what the grid paints highlighted.
    [[nodiscard]] bool IsCellSelected(int dataCol, int record, TGridDrawState state) const;
    void paintCell(QPainter* painter, const QRect& rect, int record, int dataCol);
    void paintTitle(QPainter* painter, const QRect& rect, int dataCol);
    void paintIndicator(QPainter* painter, const QRect& rect, int record);
    [[nodiscard]] int titleHeight() const { return m_titleHeight; }

    // Editing: the grid's side of the cell editor.
    // Puts the record into edit state (an empty result gets its first record) and marks the
    // edit modified; false when the cell cannot be changed.
    [[nodiscard]] bool CanEditModify();
    // The same test without starting an edit.
    [[nodiscard]] bool canModifyCell() const;
    // Why the current cell takes no writing, for the user: the grid is not editing, the
    // result cannot be written, or the column cannot be ("" when the cell can be written).
    [[nodiscard]] QString ReadOnlyCellText() const;
    // What ReadOnlyCellText says while the grid is not editing because its holder found the
    // result cannot be written ("" for the plain word that editing is off).
    void SetReadOnlyReason(const QString& why) { m_readOnlyReason = why; }
    // A write the current cell does not take (a typed key, a paste, NULL, a delete) is
    // refused: the bell and ReadOnlyCellText on the status line, once for the cell however
    // many keys follow; nothing is changed and nothing moves.
    void RefuseWrite();
    [[nodiscard]] QString EditText() const { return m_editText; }
    [[nodiscard]] bool CanEditShow() const;
    [[nodiscard]] QString GetEditText(int dataCol);
    void SetEditText(const QString& value);
    [[nodiscard]] int GetEditLimit() const;
    [[nodiscard]] TEditStyle GetEditStyle(int dataCol) const;
    void EditButtonPressed();
    [[nodiscard]] TDBGridItem* currentItem() const;
    // The editor's text goes to the grid, then the key (Enter, or Left and Right over the
    // whole text).
    void editorHandOver(const QString& text, int key, Qt::KeyboardModifiers shift);

    // Moving and keys.
    void GoToColumn(int rawCol, int direction);
    // Returns whether the key was one the grid acts on.
    bool KeyDown(int& key, Qt::KeyboardModifiers shift);
    [[nodiscard]] bool ConfirmDelete();

    // Stores the pending edit; the main window's actions call it (ExitActiveControl) before
    // they read the data. A value the field rejects is reported and the focus comes back.
    Q_INVOKABLE void ExitControl();

    // The paste of records and the delete of the selected records, for the grid and its
    // editor.
    void pasteRecords(const QString& text);
    // The status line says how many pasted records wait in the open transaction.
    static void tellPastedRecords(const Connection* connection, int posted);
    void deleteSelectedRecords();
    // The clipboard text of the selected records (or the current value without any).
    [[nodiscard]] QString selectionText();

    // The text of a failure for the user, and the box that shows it.
    [[nodiscard]] static QString errorText(const std::exception& e);
    static void showErrorBox(const std::exception& e);

    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;
    TDBGridVClickEvent OnCellClick;
    TDBGridVClickEvent OnTitleClick;
    TMovedEvent OnColumnMoved;
    TDrawColumnCellEvent OnDrawColumnCell;
    TDrawDataCellEvent OnDrawDataCell;
    TKeyEvent OnKeyDown;

    // IDataFontGrid
    void SetDataFont(const QFont& font) override;

    // IDBGrid: what the link, the selection and the columns call.
    void LinkStateChanged(bool active) override;
    void SyncWithDataSet() override;
    void RepaintIndicator() override;
    void RefreshLayout() override;
    void RefreshRecord(Field* field) override;
    void StoreEditText() override;
    void InvalidateCurrentRecord() override;
    void InvalidateGrid() override;
    void InvalidateItem(int index) override;
    void SetItemWidth(int index, int width) override;
    void LockLayout() override;
    void UnlockLayout() override;
    bool LayoutFromDataset() const override { return m_layoutFromDataset; }
    bool UpdateFields() const override { return m_updateFields; }
    QColor Color() const override;
    QColor FixedColor() const override;
    QFont Font() const override { return font(); }
    bool ShowTitles() const override { return m_options & dgTitles; }

public slots:
    void copy();
    void paste();
    void clear();
    void selectAll() override;

protected:
    // The record-per-column grid shows the link transposed; allSelected is the flag its
    // selection shares with the other grids of its kind.
    TqvDBGridV(QWidget* parent, bool transposed, bool* allSelected);
    [[nodiscard]] QModelIndex cellIndex(int record, int dataCol) const;
    [[nodiscard]] int recordOf(const QModelIndex& index) const;
    [[nodiscard]] int dataColOf(const QModelIndex& index) const;
    // Under a point of the viewport; -1 outside the records or the data items.
    [[nodiscard]] int recordAt(const QPoint& p) const;
    [[nodiscard]] int dataColAt(const QPoint& p) const;
    // Raw coordinates (column, row) of a cell given by its raw data item and its record.
    [[nodiscard]] QPoint rawCell(int rawItem, int record) const;
    [[nodiscard]] QHeaderView* titleHeader() const;
    [[nodiscard]] QHeaderView* recordHeader() const;

    // Both orientations' items; columns here, rows in the record-per-column grid.
    [[nodiscard]] TDBGridItems& items() const { return *m_items; }
    [[nodiscard]] TDBGridItem* itemAt(int dataCol) const;
    // Data items plus the indicator offset.
    [[nodiscard]] int rawItemCount() const { return m_items->Count() + m_indicatorOffset; }
    int visibleRecordCount() const;
    int firstShownRecord() const;
    int lastShownRecord() const;
    void moveToRecord(int record);
    void ClearRecordSelection();
    // The keys that clear the record selection before their Ctrl move.
    void ClearSelectionForCtrlKey(int key);
    void StepToNextRecord(bool select);
    void StepToPriorRecord(bool select);
    void TabToColumn(bool forward);
    bool canAppend() const;
    void storePendingEdit();
    void showError(const std::exception& e);
    // errorText, or for a session lost under this grid's write: that the connection is lost,
    // named, and what became of the record being typed.
    [[nodiscard]] QString failureText(const std::exception& e) const;
    [[nodiscard]] int& itemRangeStart() { return m_colStart; }
    [[nodiscard]] int& itemRangeEnd() { return m_colEnd; }

    // What the two orientations do differently: their key tables, the record marking when
    // the current item changes, their events and cell drawing event.
    virtual bool KeyDownCtrl(int key);
    virtual bool KeyDownPlain(int key, Qt::KeyboardModifiers shift);
    virtual void markCurrentAfterItemMove(Qt::KeyboardModifiers held);
    virtual void ItemEntered();
    virtual void ItemExited();
    virtual void CellClicked(TDBGridItem* item);
    virtual void TitleClicked(TDBGridItem* item);
    virtual void PaintItemCell(QPainter* canvas, const QRect& rect, int dataCol, TDBGridItem* item,
                               TGridDrawState state);
    // A record column was sized by the user (record-per-column grid only).
    virtual void RecordSized(int record, int size);
    // The text of a cell of the record being painted, for the default drawing of the events.
    void drawItemText(QPainter* canvas, const QRect& rect, int dataCol, const TDBGridItem* item);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Typed letters never search: on a cell that takes no editor they change nothing.
    void keyboardSearch(const QString& search) override;

private:
    friend class TDBGridHeader;
    friend class TDBGridDelegate;

    void createHeaders();
    void applyResizeModes();
    bool TryLayoutLock();
    void RebuildLayout();
    void ComputeRowHeights();
    void ComputeTitleColumnWidth();
    void ApplyColumnAttributes();
    void SyncCurrentRow();
    void SetItemWidthFromHeader(int index);
    void headerSectionMoved(int fromVisual, int toVisual);
    void titlePressed(int dataCol);
    bool popupItemMenu(int dataCol, const QPoint& globalPos);
    void titleClicked(int dataCol);
    void indicatorPressed(QMouseEvent* event, int record);
    void updateEditorVisibility();
    bool focusWithin() const;
    void drawRaisedEdge(QPainter* painter, const QRect& rect) const;
    QString GetEditTextOf(const Field* f) const;
    int rawColumnWidth(int rawCol) const;
    void LockUpdates() { ++m_updateLock; }
    void UnlockUpdates();
    void ColumnMoved(int fromIndex, int toIndex);
    void focusLeft(QWidget* now);
    void ensureEditor();
    void ShowEditor();
    void HideEditor();
    void InvalidateEditor();
    void placeEditor();
    bool ownsWidget(const QWidget* w) const;

    // Keys, selection and mouse.
    void StepSelection(bool select, int direction);
    bool untouchedInsert() const;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int rawCol, int record);
    void selectPressedRows(int fromRecord, int toRecord);

    TGridDataLink* m_link;
    std::unique_ptr<TDBGridItems> m_items;
    bool* m_allSelected = &AllColumnsSelected;
    TBookmarkList m_bookmarks;
    TDBGridDelegate* m_delegate;
    TDBGridHeader* m_titles = nullptr;
    TDBGridHeader* m_indicator = nullptr;
    QPointer<TDBGridInplaceEdit> m_editor;
    bool m_transposed = false;
    TDBGridOptions m_options = kDefaultOptions;
    bool m_readOnly = false;
    bool m_defaultDrawing = true;
    bool m_layoutFromDataset = false;
    bool m_updateFields = true;
    bool m_inColExit = false;
    bool m_selecting = false;
    bool m_editorShowing = false;
    // A title click sorts; it picks no cell to edit. The editor that dgAlwaysShowEditor keeps
    // open stays closed until the user presses a cell or a key, so that a stray key after the
    // sort does not replace a value it never chose.
    bool m_editorHeld = false;
    bool m_titleFontSet = false;
    QFont m_titleFont;
    int m_indicatorOffset = 1;
    int m_titleOffset = 1;
    int m_updateLock = 0;
    int m_layoutLock = 0;
    int m_dataCol = 0;
    int m_colStart = 0;
    int m_colEnd = 0;
    int m_titleHeight = 0;
    int m_rowHeight = 0;
    QPoint m_selectedCell{-1, -1};
    QPoint m_refusedCell{-1, -1};     // (data column, record) last told it takes no writing
    QString m_readOnlyReason;
    bool m_handingKey = false;        // a typed key is on its way from the grid to its editor
    QString m_editText;
    Bookmark m_selectionAnchor;
    std::vector<char> m_tabStops;     // per data column
    bool m_tabKey = false;            // Tab is being handled: Shift does not stretch the range
    bool m_pressedCell = false;       // the press was on a cell: its release is a cell click
    int m_wheelDelta = 0;
    int m_paintRecord = 0;            // the record of the cell being painted
};
