#pragma once
// The data frame: one result set of a host window's query, shown in one of two grids on the
// same dataset, with a tool bar and two menus for its commands. It opens the host's SELECT,
// sorts it on the server by a title click (any other result, one whose source is gone, a
// statement that cannot take an ORDER BY at its end or whose TOP would pick other rows, and a
// column the server cannot compare, in the program, in the order the server would give), keeps a table's column
// widths in a file, and draws stripes, NULLs and numbers over the grids' own cell drawing.
#include "controls/rdata_host.h"
#include "controls/qvdbgrid_draw.h"
#include "controls/qvdbgrid_types.h"
#include "controls/rdata_sql.h"
#include "platform/db/dbquery.h"

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class IniFile;
class QAction;
class QKeyEvent;
class QMenu;
class QPainter;
class QToolBar;
class TColumn;
class TDateTimePicker;
class TRow;
enum class TAggregate;
class TqvDBGridV;
class TqvDBGridH;

class TfraData : public QWidget {
    Q_OBJECT
public:
    // The host decides what the frame does differently per kind of window; none is "other".
    explicit TfraData(QWidget* parent = nullptr, IDataFrameHost* host = nullptr);
    ~TfraData() override;

    [[nodiscard]] IDataFrameHost* Host() const { return m_host; }
    [[nodiscard]] TDataHostKind HostKind() const { return DataHostKindOf(m_host); }

    // The statement as the host gave it; writing it clears the sort, not the query.
    [[nodiscard]] QString SQL() const { return FSQL; }
    void SetSQL(const QString& sql);
    [[nodiscard]] QString TableName() const { return FTableName; }
    void SetTableName(const QString& name) { FTableName = name; }
    [[nodiscard]] QString DBName() const { return FDBName; }
    void SetDBName(const QString& name) { FDBName = name; }
    // True while the record-per-row grid is the one shown.
    [[nodiscard]] bool GridType() const { return FGridType; }
    void SetGridType(bool rows);
    // On: the side bar keeps room for every button, making the frame at least that high
    // (for a host whose window sizes it; a host that splits its height with other panes
    // leaves it off).
    void SetSideBarWhole(bool on);
    // Select-list position of the sort as decimal text ("" for none), and its direction.
    [[nodiscard]] QString Sort() const { return FSort; }
    [[nodiscard]] bool Desc() const { return FDesc; }
    // Asked instead of Esc while the program sorts the rows held, once the sort has run as
    // long as SetSortNoticeAfter says (tests).
    void SetSortCancelPoll(std::function<bool()> poll) { m_sortCancelled = std::move(poll); }
    // How long the program sorts the rows held before it says so in the status line and
    // stops at Esc: about a second, unless a test has it sooner.
    void SetSortNoticeAfter(std::chrono::milliseconds after) { m_sortNoticeAfter = after; }

    // Closes the query and gives it the statement (sorted when a sort is set) and the
    // read-only state of btnUpdate; both grids' editing options follow.
    void Prepare();
    // Prepares and opens the query with the wait cursor, every record fetched; blocks of
    // rows show as they arrive and Esc ends the fetch keeping what came. A sort made in the
    // program is made again over the rows read. A failure reaches the caller after the cursor
    // and the frame's state are restored.
    void Open();
    // Shows a result that another statement's run read (a later result set of a batch). It
    // has no statement of its own to run again: a title click orders the rows held, and
    // btnUpdate only switches editing, which writes to the table the result names.
    void ShowHeldResult(std::vector<FieldDef> fields, RowStore rows);
    [[nodiscard]] bool HoldsResult() const { return m_held; }
    // True when the result can be read again by running the frame's statement: one SELECT
    // that only reads. Any other result (a batch, an EXEC, a later result set of a batch, the
    // generator's trial) orders its rows in the program at a title click, switches editing
    // without a run and is exported as shown: running its statement again would repeat what
    // the user ran once.
    [[nodiscard]] bool RereadsOnServer() const;
    // Reads the result again after the server ended the transaction its rows were read or
    // written in, so that it shows no row the server no longer holds. Typed work is neither
    // written nor dropped: while an edit or insert is being typed nothing is read, and the
    // re-read waits until the user posts or drops it, then runs once the program is idle
    // (unless the result was read meanwhile). Nothing is read while a read of the result is
    // under way. The current record and column stay (the record found by its
    // key where the result holds one, else by position), and without a sort the records keep
    // the order they were shown in. A failed re-read keeps the rows shown and reaches the
    // caller. False when nothing was read (RereadsOnServer, or the re-read waits).
    bool ReadAgain();
    // The rows shown may no longer be the server's (its transaction ended): ReadAgain reads
    // only a result so marked, and any read of it clears the mark.
    void MarkForReadAgain() { m_readAgainDue = true; }
    [[nodiscard]] bool ReadAgainDue() const { return m_readAgainDue; }
    // Where the user is in the result: the rows' keys in their order (empty without a key),
    // the current record and the grid's column; put back after ReadAgain's re-read, and by a
    // host that runs the result's statement anew itself (a window's reload after a rollback).
    struct Place {
        std::vector<int> keyFields;
        std::vector<QString> keys;
        int record = 0;
        int column = -1;
    };
    [[nodiscard]] Place currentPlace();
    void returnTo(const Place& place);
    // The record being edited or inserted, as the user typed it and saw it before typing, and
    // the fields that find it again (its key where the result holds one, else none: all of
    // its values): kept before a road posts it whose transaction the server may end
    // afterwards, taking the write back.
    struct TypedRecord {
        DataSet::Typed values;
        std::vector<int> keyFields;
    };
    [[nodiscard]] TypedRecord KeepTyped();
    // After the server ended the transaction that held the record's write: the grid reads the
    // server's rows, and the one row holding the record's key (without a key, every value the
    // user saw before typing) is edited again holding what was typed, its write comparing
    // what the user saw (an insert becomes a new record again); nothing is sent. Throws
    // DbError, naming the values seen and typed, when the rows cannot be read, the record
    // cannot be edited, or no row, or more than one, is the record's.
    void TypeAgain(const TypedRecord& typed);
    // Told of each record a frame writes: before the write (what was typed still held) and
    // once it is done (posted true). The shell keeps there what a later end of the write's
    // transaction would take back. The watch must not throw.
    using PostWatch = std::function<void(TfraData& frame, bool posted)>;
    static void SetPostWatch(PostWatch watch);
    // The same for each record a frame deletes: before the delete (the record current, its
    // values readable) and once it is done (deleted true). The watch must not throw.
    using DeleteWatch = std::function<void(TfraData& frame, bool deleted)>;
    static void SetDeleteWatch(DeleteWatch watch);
    // The current record as shown (its values as the seen ones, nothing typed) and the fields
    // that find it again: kept before a delete whose transaction the server may end.
    [[nodiscard]] TypedRecord KeepShown();
    // After the server ended the transaction that held a write of this result while the grid
    // holds another edit being typed: the rows are read anew and that edit is typed again onto
    // its own row, so that no row shows a write the server took back. Throws when the rows
    // cannot be read or the edit finds no row of its own (the edit dropped then), or when the
    // edit's text cannot be kept (nothing read, the edit still typed).
    void ReadAgainKeepingEdit();
    // After the server ended a transaction by something done elsewhere: the rows are read
    // again (marked or not) in the database they were read in, and the shared session is put
    // back in the database another window left it in. As ReadAgain otherwise.
    void ReadAgainAfterAnEnd();
    // "\n　変更前の値: …\n　入力した値: …" for a record kept with its result's column names:
    // every value seen (none for a new record) and the values typed.
    [[nodiscard]] static QString SeenAndTypedText(const DataSet::Typed& typed, const QStringList& columns);
    // What a user hears of re-reads that failed, with their texts.
    [[nodiscard]] static QString ReadAgainFailedText(const QStringList& failures);
    // The frames whose result is bound to the connection, oldest first: the windows of a
    // connection that must show what the server holds after it ended a transaction.
    [[nodiscard]] static std::vector<TfraData*> FramesOn(const Connection* connection);
    // What follows every open and close: the commands' enabling, the transaction of
    // AutoTran, read-only binary fields, column widths and edit buttons. A result opened for
    // editing that cannot be written is made read-only (refuseUnwritable).
    void qryDataAfterOpenClose();
    // Why the open result was made read-only although editing was asked for; "" otherwise.
    [[nodiscard]] QString ReadOnlyNotice() const { return m_readOnlyNotice; }
    // Writes a table's or view's column widths to its file (also called by hosts that close
    // without closing the query).
    void qryDataBeforeClose();

    // Sorting by a title: the same position again toggles DESC. A result that is not
    // RereadsOnServer's is ordered in the program: the generator's copy no longer exists, and
    // a batch's statements must not run again; so is one whose statement cannot take an ORDER
    // BY at its end (CanAppendOrderBy). A failed re-read keeps the rows shown and is told.
    void grdData1TitleClick(TColumn* column);
    void grdData2TitleClick(TRow* row);
    void mnuSortClick();
    void btnGridTypeClick();
    void btnFirstClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLastClick();

    // The pop-up menu for a point of a grid (in the grid's coordinates): popRecord over the
    // indicator strip, popColumn over the title strip, none elsewhere or while btnUpdate is
    // hidden.
    [[nodiscard]] QMenu* PopupMenuAt(QWidget* grid, QPoint pos) const;
    // Remembers the column (or row) under pos for the column menu; the first on failure.
    void popColumnPopup(QWidget* grid, QPoint pos);

    // The column-width file of this result ("" when the host keeps no widths).
    [[nodiscard]] QString ColumnWidthFile() const;
    // W: DataColWidthV letters "A" in the record-per-row grid's font, in pixels.
    [[nodiscard]] int ColumnWidthCap() const;

    // Connects a command whose work lives elsewhere (exports, editing, aggregates). Until
    // one is connected its item stays disabled whatever the query's state.
    void SetCommandHandler(QAction* item, std::function<void()> handler);

    // The result as an INSERT script file and as clipboard text (rdata_export_cmd.cpp); hosts
    // may call them from their own commands.
    void btnInsertClick();
    void btnCopyClick();
    // The result written into an .xlsx workbook (rdata_excel_cmd.cpp); hosts may call it too.
    void btnExcelClick();

    // The grid shown now.
    [[nodiscard]] QWidget* VisibleGrid() const;

    // An edit typed into the result and not yet posted goes to the server now, before a road
    // that closes the query (a sort, a re-run, a new statement, the window's close) drops
    // it. True when nothing is pending any more; a failed post is told and the user chooses
    // between dropping the edit and going on (true) or staying with it (false, the caller
    // stops and the record stays in edit).
    [[nodiscard]] bool PostPendingEdit();

    // Editing and the column tools (rdata_edit.cpp). Failures of the server or the data
    // layer are shown; the dataset stays in its state.
    void btnUpdateClick();
    void btnInsClick();
    void btnDelClick();
    // Ctrl+0 (digit or keypad) with btnUpdate down: the selected field becomes NULL.
    void grdData1KeyDown(TqvDBGridV* sender, int& key, Qt::KeyboardModifiers shift);
    void grdData1DblClick();
    void grdData1EditButtonClick();
    void dtpInputdateChange();
    void dtpInputDateCloseUp();
    void dtpInputDateTyped(const QKeyEvent& key);
    void mnuCopyClick();
    void mnuPasteClick();
    // The aggregate under the pointer when the column menu opened, computed by the server.
    void mnuAggregateClick(TAggregate kind);

    Query qryData;
    TqvDBGridV* grdData1 = nullptr;
    TqvDBGridH* grdData2 = nullptr;

    QToolBar* tolLeft = nullptr;
    QAction* btnUpdate = nullptr;
    QAction* btnGridType = nullptr;
    QAction* btnExcel = nullptr;
    QAction* btnInsert = nullptr;
    QAction* btnCopy = nullptr;
    QAction* btnS1 = nullptr;
    QAction* btnIns = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnS2 = nullptr;
    QAction* btnFirst = nullptr;
    QAction* btnPrev = nullptr;
    QAction* btnNext = nullptr;
    QAction* btnLast = nullptr;

    QMenu* popRecord = nullptr;
    QAction* mnuIns = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuDel = nullptr;
    QMenu* popColumn = nullptr;
    QAction* mnuSort = nullptr;
    QMenu* mnugroup = nullptr;
    QAction* mnuCount = nullptr;
    QAction* mnuSum = nullptr;
    QAction* mnuAverage = nullptr;
    QAction* mnuMax = nullptr;
    QAction* mnuMin = nullptr;

    TColumn* SelectedColumn = nullptr;
    TRow* SelectedRow = nullptr;
    TDateTimePicker* dtpInputDate = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createLayout();
    void connectSignals();
    QAction* addButton(const QString& name, int image, const QString& hint);
    void watchGrid(QWidget* grid);
    void onDataSetEvent(DataSet::Event e, int row);
    void setEnabledIfHandled(QAction* item, bool on);
    void openQuery();
    void applyReadOnly(bool readOnly);
    // An open result that editing was asked for and that cannot be written becomes
    // read-only with the toggle up, and the status line says why (no box: the toggle's own
    // click adds one).
    void refuseUnwritable();
    // The toggle back down where the frame, not the user, put it up for the result before.
    void restoreRefusedToggle();
    // Editing options off (and the editor ended) or on; both grids' options move together.
    static void SetGridReadOnly(TqvDBGridV* grid, bool readOnly);
    // Binary values (outside a table's own page) and the host's computed columns take no
    // writing.
    void readOnlyFields();
    void SetButtonStyles();
    // Text and time stamps open the frame's cell editors through the ellipsis.
    static TColumnButtonStyle EditButtonStyle(FieldType type);
    void applyColumnWidths();
    void readColumnWidths(const IniFile& ini, int cap);
    void writeColumnWidths();
    bool columnWidthsHandled() const;
    void sortBy(int index);
    // The frame's statement is one SELECT that only reads (the aggregates may wrap it).
    [[nodiscard]] bool statementReads() const;
    // A title sort reads the statement again with an ORDER BY appended; else the rows held
    // are ordered in the program.
    [[nodiscard]] bool sortsOnServer() const;
    // Orders the rows held by the sort in effect when the server does not make it. A sort
    // that may take seconds says so in the status line and stops at Esc: false then, the
    // rows as they were.
    bool sortInProgram();
    // The field as its object defines it: the type the host says the statement reads as
    // text. A sort compares by it, and typed text is checked against it.
    [[nodiscard]] FieldDef ownDefinition(int field) const;
    // Opens the frame's statement again, its parameters kept.
    void reopen();
    // reopen() over an open result. When the run fails, the rows, columns and current record
    // shown before stay as the query's own result, under the sort and the editing they were
    // shown with (sort, desc, editing), and the failure passes on for the caller to tell.
    void rereadKeepingRows(const QString& sort, bool desc, bool editing);
    void keepParamsAcross(const std::function<void()>& prepare);
    [[nodiscard]] QString rowKey(int row, const std::vector<int>& fields) const;
    // The re-read that waited for a pending edit runs once the record is no longer edited.
    void readAgainAfterEdit();
    // TypeAgain's steps, each failure told without the record's values.
    void typeAgainOntoItsRow(const TypedRecord& typed);
    void moveTo(const std::function<void()>& step);
    void clearVisibleSelection();
    // Editing's wiring, and the grid the editing commands act on (rdata_edit.cpp).
    void createEditCommands();
    [[nodiscard]] TqvDBGridV* visibleDataGrid() const;
    void showDateEditor(TqvDBGridV* grid, const Field& field);
    void grdData1DrawColumnCell(TqvDBGridV* sender, QPainter* canvas, const QRect& rect, int dataCol,
                                TColumn* column, TGridDrawState state);
    // Stripes, NULLs and aligned numbers over the grid's own drawing of a cell.
    void drawLook(TqvDBGridV* grid, QPainter* canvas, const QRect& rect, int record, int dataCol,
                  bool horizontal, const std::function<void()>& defaultDraw);

    // The exports' target table (asked when nothing names it; nullopt when the user cancels)
    // and header texts.
    [[nodiscard]] std::optional<QString> insertTarget();
    [[nodiscard]] QStringList copyTitles(bool comments) const;

    // The record-per-column grid's side (rdata_grid2.cpp).
    void createGrid2();
    [[nodiscard]] QWidget* grid2Widget() const;
    void bindGrid2();
    void unbindGrid2();
    void grid2ButtonStyles();
    void grid2ReadOnly(bool readOnly);
    [[nodiscard]] int grid2DefaultColWidth() const;
    void setGrid2DefaultColWidth(int pixels);
    [[nodiscard]] QMenu* grid2PopupAt(QPoint pos) const;
    void grid2RememberRow(QPoint pos);
    void grid2ClearSelection();

    IDataFrameHost* m_host;
    QString FSQL;
    QString FTableName;
    QString FDBName;
    QString FSort;
    bool FDesc = false;
    bool FGridType = false;
    bool FTitleClicked = false;
    bool m_held = false;   // ShowHeldResult's result: no statement of its own
    // ReadAgain waits for the edit pending in the result to be posted or dropped.
    bool m_readAgainWaits = false;
    // MarkForReadAgain: a re-read is due; a read made meanwhile does instead.
    bool m_readAgainDue = false;
    // Open is reading the statement's rows.
    bool m_reading = false;
    // Per column of the last result opened: the server can order by it. Kept while the query
    // is closed, so that the statement prepared again for the same result asks no ORDER BY of
    // a column the server refuses to compare.
    std::vector<bool> m_serverSorts;
    // Stands in for Esc while the program sorts (SetSortCancelPoll).
    std::function<bool()> m_sortCancelled;
    std::chrono::milliseconds m_sortNoticeAfter{1000};
    QString m_readOnlyNotice;
    // The frame put the toggle up because the result could not be written: the next statement
    // starts with it down again, as the user left it. A change of the toggle by anyone else
    // clears it.
    bool m_toggleRefused = false;
    bool m_refusingToggle = false;
    // The widths of this result were read (or capped) at its open: only then are they the
    // user's and worth writing back, never those of a result whose fetch failed half-way.
    bool m_widthsApplied = false;
    QSet<QAction*> m_handled;
    int m_listener = 0;
};
