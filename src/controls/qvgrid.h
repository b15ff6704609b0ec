#pragma once
// The editable string grid of the definition windows: per-column editor styles, check
// cells stored as texts, three keyboard behaviours and a snapshot of every cell against
// which a window asks what the user changed.
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <vector>

enum TqvGridEditorMode {
    geAccess,   // the editor is always shown; Enter moves to the next column
    geExcel,    // Enter leaves the editor and moves down a row
    geNormal,   // Enter opens and closes the editor
};

enum TqvGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };

enum TqvGridOption {
    goEditing = 0x1,            // cells may be edited
    goTabs = 0x2,               // Tab moves between cells
    goRowSelect = 0x4,          // whole rows are selected
    goAlwaysShowEditor = 0x8,   // set and cleared by the grid mode
};
Q_DECLARE_FLAGS(TqvGridOptions, TqvGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TqvGridOptions)

class TqvStringGrid;
class TqvStringGridModel;
class QCompleter;
class QStringListModel;

// The cell editor: a line edit with an ellipsis button or a pick list by column style.
class TqvInplaceEditor : public QLineEdit {
    Q_OBJECT
public:
    TqvInplaceEditor(TqvStringGrid* grid, TqvGridEditStyle style, QWidget* parent);

    [[nodiscard]] TqvGridEditStyle editStyle() const { return m_style; }
    [[nodiscard]] bool isPickList() const { return m_style == gePickList || m_style == geDropList; }
    [[nodiscard]] int col() const { return m_col; }
    [[nodiscard]] int row() const { return m_row; }
    void setCell(int col, int row);

    // Stores the editor's text into its cell when it differs from the cell's text. The
    // window's answer may show a box, reload or rebuild the grid or close its window: false
    // when the edit did not survive it (this editor is then closed or gone, and its caller
    // must not touch it).
    bool InputComplite();
    void dropDown();          // asks the grid for the pick list and shows it
    [[nodiscard]] bool isDroppedDown() const;
    [[nodiscard]] QStringList pickList() const;

signals:
    void OnEditButtonClick();   // the ellipsis button, after the grid's own event

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // False when the window's answer ended the edit (this editor is then closed or gone).
    [[nodiscard]] bool fillPickList();
    void completeFromPickList();

    // True while this editor is still the grid's open editor on the cell (col, row).
    [[nodiscard]] bool stillEditing(int col, int row) const;

    TqvStringGrid* m_grid;
    TqvGridEditStyle m_style;
    int m_col = -1;
    int m_row = -1;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_items = nullptr;
    // Typing completes against the list asked for at the edit's first key: a read that fails
    // is told once per edit, not at every key.
    bool m_completionFilled = false;
};

// Cells are addressed as (ACol, ARow) of the whole grid, fixed rows and columns included;
// the fixed rows are shown as the column header and the fixed columns as the row header.
// Up to two of each: with two, the header stacks them as bands, each as high (or wide) as
// its row (or column), and paints them through the draw-cell hook as well.
class TqvStringGrid : public QTableView {
    Q_OBJECT
public:
    // Paints over a cell after the grid has drawn it.
    using DrawCellHook = std::function<void(QPainter* painter, int col, int row, const QStyleOptionViewItem& option)>;

    explicit TqvStringGrid(QWidget* parent = nullptr);
    ~TqvStringGrid() override;

    // Shape.
    [[nodiscard]] int ColCount() const;
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] int FixedCols() const;
    [[nodiscard]] int FixedRows() const;
    void setColCount(int count);
    void setRowCount(int count);
    void setFixedCols(int count);   // 0, 1 or 2
    void setFixedRows(int count);   // 0, 1 or 2
    void setColWidths(int col, int width);
    [[nodiscard]] int ColWidths(int col) const;
    void setRowHeights(int row, int height);
    [[nodiscard]] int RowHeights(int row) const;
    // The size of every cell not sized on its own (also of two fixed rows' and columns' bands).
    void setDefaultCellSize(int width, int height);

    // Contents.
    [[nodiscard]] QString Cells(int col, int row) const;   // empty outside the grid
    void setCells(int col, int row, const QString& text);  // no edit events
    [[nodiscard]] QVariant Objects(int col, int row) const;
    void setObjects(int col, int row, const QVariant& value);
    [[nodiscard]] QStringList Rows(int row) const;
    [[nodiscard]] QStringList Header() const { return Rows(0); }
    void setHeader(const QStringList& captions);
    // Stores an edited text as the user's edit does: OnBeforeSetEditText may change it.
    void SetEditText(int col, int row, QString value);

    // The current cell.
    [[nodiscard]] int Col() const;
    [[nodiscard]] int Row() const;
    void setCurrentCell(int col, int row);

    [[nodiscard]] TqvGridEditorMode GridMode() const { return m_gridMode; }
    void setGridMode(TqvGridEditorMode mode);
    [[nodiscard]] TqvGridOptions Options() const { return m_options; }
    void setOptions(TqvGridOptions options);
    [[nodiscard]] bool FlatCheckBox() const { return m_flatCheckBox; }
    void setFlatCheckBox(bool flat);

    [[nodiscard]] TqvGridEditStyle GetEditStyles(int col) const;
    void SetEditStyles(int col, TqvGridEditStyle style);

    [[nodiscard]] bool GetChecked(int col, int row) const;
    void SetChecked(int col, int row, bool checked);
    [[nodiscard]] bool GetIsNull(int col, int row) const;
    void DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const;
    void setOnDrawCell(DrawCellHook hook) { m_onDrawCell = std::move(hook); }

    // Rows and columns.
    void Clear();
    void InsertRow(int index);
    void DeleteRow(int index);
    void MoveRow(int fromIndex, int toIndex);
    void InsertCol(int index);
    void RemoveColumn(int index);

    // Snapshot.
    void Save();
    [[nodiscard]] int SaveRowCount() const { return int(m_saveRows.size()); }
    [[nodiscard]] QString GetSaveCells(int col, int row) const;
    [[nodiscard]] QStringList GetSaveRows(int row) const;
    [[nodiscard]] QStringList GetSaveCols(int col) const;
    [[nodiscard]] bool IsChanged() const;
    [[nodiscard]] bool GetIsChangedRow(int row) const;
    [[nodiscard]] bool GetIsChangedCol(int col) const;
    [[nodiscard]] bool GetIsChangedCell(int col, int row) const;

    [[nodiscard]] TqvInplaceEditor* InplaceEditor() const { return m_editor; }
    [[nodiscard]] bool isEditorShowing() const;

    // Used by the cell editor and its delegate.
    bool editorKeyPress(TqvInplaceEditor* editor, QKeyEvent* event);
    void editorCreated(TqvInplaceEditor* editor) { m_editor = editor; }
    [[nodiscard]] const DrawCellHook& drawCellHook() const { return m_onDrawCell; }

public slots:
    void copy();

signals:
    void OnShowEditor(TqvStringGrid* sender, int col, int row, TqvInplaceEditor* editor);
    // Connect directly: the handler fills `items`.
    void OnGetPickListitems(int col, int row, QStringList& items);
    void OnSelectListItems(TqvStringGrid* sender, int col, int row, int index);
    void OnEditButtonClick(TqvStringGrid* sender);
    // Connect directly: the handler may change `value` before it is stored.
    void OnBeforeSetEditText(TqvStringGrid* sender, int col, int row, QString& value);
    void OnSetEditText(int col, int row, const QString& value);   // after the text is stored
    void OnDataChanged();   // for the windows; the grid itself never emits it

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A letter typed on a cell that takes no editor does nothing: the item view's search
    // would make another row current and open its editor there.
    void keyboardSearch(const QString& search) override;

private:
    [[nodiscard]] bool isCheckColumn(int col) const;
    [[nodiscard]] bool isSimpleColumn(int col) const;
    void installDelegate();
    void toggleCurrentCheck();
    void gridEnter(bool shift);
    void showEditor();
    void applyEditTriggers();
    void hideEditor();
    void closeOpenEditor();   // also an editor a window has hidden

    TqvStringGridModel* m_model;
    std::vector<TqvGridEditStyle> m_editStyles;
    std::vector<QStringList> m_saveRows;
    TqvGridEditorMode m_gridMode = geNormal;
    TqvGridOptions m_options = goEditing | goTabs;
    bool m_flatCheckBox = false;
    QPointer<TqvInplaceEditor> m_editor;
    DrawCellHook m_onDrawCell;
    // The bands of two fixed rows and columns; one fixed row or column is the header itself.
    int m_fixedRowHeights[2] = {0, 0};
    int m_fixedColWidths[2] = {0, 0};
    void applyBandHeaders();
};
