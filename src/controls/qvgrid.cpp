/*
 * Runs an editable table of strings on a QTableView, with callers addressing cells by grid
 * coordinates in which the fixed columns and rows come first. The model holds texts, objects and
 * counts; the view shows only the cells past the fixed ones, and the fixed ones appear as its
 * headers, so methods add or subtract FixedCols() and FixedRows() when they cross over. Edit
 * styles are kept here per grid column and have to follow each column change made in the model.
 * Save() takes a snapshot of the texts, and the change queries compare the cells with it.
 */
#include "controls/qvgrid.h"

#include "controls/qvgrid_header.h"
#include "controls/qvgrid_model.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// The text of a whole row as the snapshot compares it: every cell followed by a line break.
QString rowText(const QStringList& texts)
{
    // The break ends each cell instead of separating two, so an extra empty cell shows: one cell
    // "a" gives one break, "a" and "" give two.
    QString s;
    for (const QString& t : texts) {
        s += t;
        s += u"\r\n"_s;
    }
    return s;
}

// Painting stays off while a bulk change runs and resumes, with a full repaint, on every exit.
// A grid whose window has painting off already is not switched itself: a grid switched off
// on its own would stay off when the window's painting comes back.
class PaintingOff {
public:
    explicit PaintingOff(QAbstractItemView* view) : m_view(view), m_was(view->updatesEnabled())
    {
        if (m_was)
            m_view->setUpdatesEnabled(false);
    }
    ~PaintingOff()
    {
        if (m_was)
            m_view->setUpdatesEnabled(true);
        // Asked for after painting is back on, because Qt drops update requests while updates are
        // disabled.
        m_view->viewport()->update();
    }
    PaintingOff(const PaintingOff&) = delete;
    PaintingOff& operator=(const PaintingOff&) = delete;

private:
    QAbstractItemView* m_view;
    bool m_was;
};

} // namespace

TqvStringGrid::TqvStringGrid(QWidget* parent) : QTableView(parent), m_model(new TqvStringGridModel(this))
{
    setModel(m_model);
    installDelegate();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    // The column count comes first in sizing: it also creates the edit styles, one per column.
    setColCount(5);
    setRowCount(5);
    setFixedCols(1);
    setFixedRows(1);
    applyEditTriggers();
}

TqvStringGrid::~TqvStringGrid() = default;

int TqvStringGrid::ColCount() const
{
    return m_model->gridCols();
}

int TqvStringGrid::RowCount() const
{
    return m_model->gridRows();
}

int TqvStringGrid::FixedCols() const
{
    return m_model->fixedCols();
}

int TqvStringGrid::FixedRows() const
{
    return m_model->fixedRows();
}

// The styles belong to the columns: existing columns keep theirs, new ones are plain.
void TqvStringGrid::setColCount(int count)
{
    m_model->setGridCols(count);
    // Sized from ColCount() and not from count, so the styles match what the model settled on.
    m_editStyles.resize(size_t(ColCount()), geSimple);
}

void TqvStringGrid::setRowCount(int count)
{
    m_model->setGridRows(count);
}

void TqvStringGrid::setFixedCols(int count)
{
    m_model->setFixed(count, FixedRows());
    // The styles are matched to the model's column count again, in case changing the fixed part
    // moved it.
    m_editStyles.resize(size_t(ColCount()), geSimple);
    verticalHeader()->setVisible(FixedCols() > 0);
    applyBandHeaders();
}

void TqvStringGrid::setFixedRows(int count)
{
    m_model->setFixed(FixedCols(), count);
    horizontalHeader()->setVisible(FixedRows() > 0);
    applyBandHeaders();
}

// Installs a two-band header where exactly two rows or columns are fixed and fits its size to both
// bands. It may run after every size change: the casts keep a band header that is already there
// from being replaced.
void TqvStringGrid::applyBandHeaders()
{
    // The band header takes over the sizes and the sizing mode of the header it replaces.
    const auto replace = [](QHeaderView* old, TqvGridBandHeader* header) {
        header->setMinimumSectionSize(old->minimumSectionSize());
        header->setDefaultSectionSize(old->defaultSectionSize());
        // Section 0 speaks for the whole header; an empty header has no section to ask.
        if (old->count() > 0)
            header->setSectionResizeMode(old->sectionResizeMode(0));
        // isHidden() tells an explicit hide from a window not shown yet. With isVisible(), a grid
        // set up before its window opens would lose its header.
        header->setVisible(!old->isHidden());
        return header;
    };
    if (FixedRows() == 2 && !qobject_cast<TqvGridBandHeader*>(horizontalHeader()))
        setHorizontalHeader(replace(horizontalHeader(), new TqvGridBandHeader(Qt::Horizontal, this)));
    if (FixedCols() == 2 && !qobject_cast<TqvGridBandHeader*>(verticalHeader()))
        setVerticalHeader(replace(verticalHeader(), new TqvGridBandHeader(Qt::Vertical, this)));
    // A band without a height of its own counts with the default: at a default of 20, a first band
    // set to 30 gives 30 + 20 = 50.
    if (FixedRows() == 2)
        horizontalHeader()->setFixedHeight(RowHeights(0) + RowHeights(1));
    if (FixedCols() == 2)
        verticalHeader()->setFixedWidth(ColWidths(0) + ColWidths(1));
}

// Takes a grid column. Two fixed columns share one header, so each width is stored and the header
// gets their sum; a single one is the header's width. Others go to the view: with one fixed
// column, grid column 3 is view column 2.
void TqvStringGrid::setColWidths(int col, int width)
{
    if (col < FixedCols() && FixedCols() == 2) {
        m_fixedColWidths[col] = width;
        applyBandHeaders();
    } else if (col < FixedCols()) {
        verticalHeader()->setFixedWidth(width);
    } else {
        setColumnWidth(col - FixedCols(), width);
    }
}

int TqvStringGrid::ColWidths(int col) const
{
    // A stored width of 0 or less means none was set, and the default column width applies.
    if (col < FixedCols() && FixedCols() == 2)
        return m_fixedColWidths[col] > 0 ? m_fixedColWidths[col] : horizontalHeader()->defaultSectionSize();
    if (col < FixedCols())
        return verticalHeader()->width();
    return columnWidth(col - FixedCols());
}

// Works as setColWidths() does, with the fixed rows living in the horizontal header.
void TqvStringGrid::setRowHeights(int row, int height)
{
    if (row < FixedRows() && FixedRows() == 2) {
        m_fixedRowHeights[row] = height;
        applyBandHeaders();
    } else if (row < FixedRows()) {
        horizontalHeader()->setFixedHeight(height);
    } else {
        setRowHeight(row - FixedRows(), height);
    }
}

int TqvStringGrid::RowHeights(int row) const
{
    if (row < FixedRows() && FixedRows() == 2)
        return m_fixedRowHeights[row] > 0 ? m_fixedRowHeights[row] : verticalHeader()->defaultSectionSize();
    if (row < FixedRows())
        return horizontalHeader()->height();
    return rowHeight(row - FixedRows());
}

void TqvStringGrid::setDefaultCellSize(int width, int height)
{
    // The minimums are only ever lowered, to make room for a smaller default: a minimum of 25 with
    // a height of 18 becomes 18, while a height of 40 leaves it at 25.
    horizontalHeader()->setMinimumSectionSize(std::min(width, horizontalHeader()->minimumSectionSize()));
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    horizontalHeader()->setDefaultSectionSize(width);
    verticalHeader()->setDefaultSectionSize(height);
    // Bands without a size of their own follow the default, so the header totals are worked out
    // again.
    applyBandHeaders();
}

QString TqvStringGrid::Cells(int col, int row) const
{
    return m_model->text(col, row);
}

void TqvStringGrid::setCells(int col, int row, const QString& text)
{
    m_model->setText(col, row, text);
}

QVariant TqvStringGrid::Objects(int col, int row) const
{
    return m_model->object(col, row);
}

void TqvStringGrid::setObjects(int col, int row, const QVariant& value)
{
    m_model->setObject(col, row, value);
}

QStringList TqvStringGrid::Rows(int row) const
{
    return row >= 0 && row < RowCount() ? m_model->texts(row) : QStringList();
}

void TqvStringGrid::setHeader(const QStringList& captions)
{
    if (RowCount() == 0)
        return;
    // Columns beyond the captions are emptied: three captions in five columns clear header cells 3
    // and 4.
    for (int c = 0; c < ColCount(); ++c)
        m_model->setText(c, 0, captions.value(c));
}

void TqvStringGrid::SetEditText(int col, int row, QString value)
{
    if (!m_model->contains(col, row))
        return;
    // Announced before the cell is written and again afterwards; a position outside the grid
    // raises neither signal.
    emit OnBeforeSetEditText(this, col, row, value);
    m_model->setText(col, row, value);
    emit OnSetEditText(col, row, value);
}

int TqvStringGrid::Col() const
{
    // Without a current cell the first column past the fixed ones is reported, so the result is a
    // grid column either way.
    const QModelIndex ix = currentIndex();
    return ix.isValid() ? ix.column() + FixedCols() : FixedCols();
}

int TqvStringGrid::Row() const
{
    const QModelIndex ix = currentIndex();
    return ix.isValid() ? ix.row() + FixedRows() : FixedRows();
}

void TqvStringGrid::setCurrentCell(int col, int row)
{
    // Fixed cells belong to the headers and cannot become current; such a request leaves the
    // current cell as it is.
    if (col < FixedCols() || row < FixedRows() || !m_model->contains(col, row))
        return;
    setCurrentIndex(m_model->cellIndex(col, row));
}

void TqvStringGrid::setGridMode(TqvGridEditorMode mode)
{
    if (mode == m_gridMode)
        return;
    m_gridMode = mode;
    TqvGridOptions options = m_options;
    // The mode decides this flag: leaving geAccess clears it even if setOptions() had set it.
    // setOptions() then opens the editor if needed.
    options.setFlag(goAlwaysShowEditor, mode == geAccess);
    setOptions(options);
}

void TqvStringGrid::setOptions(TqvGridOptions options)
{
    // Worked out before m_options is overwritten, since it needs the old and the new value.
    const bool editingOff = (m_options & goEditing) && !(options & goEditing);
    m_options = options;
    setTabKeyNavigation(options & goTabs);
    setSelectionBehavior(options & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // An editor left open (or only hidden) would go on editing a cell that takes none; what
    // it holds is stored first, as leaving its cell would.
    if (editingOff)
        closeOpenEditor();
    applyEditTriggers();
    if (options & goAlwaysShowEditor)
        showEditor();
}

void TqvStringGrid::applyEditTriggers()
{
    setEditTriggers(m_options & goEditing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                | QAbstractItemView::AnyKeyPressed
                                                | QAbstractItemView::SelectedClicked
                                          : QAbstractItemView::NoEditTriggers);
}

void TqvStringGrid::setFlatCheckBox(bool flat)
{
    m_flatCheckBox = flat;
    viewport()->update();
}

TqvGridEditStyle TqvStringGrid::GetEditStyles(int col) const
{
    // A column outside the grid counts as geSimple, so isCheckColumn() is false for it.
    return col >= 0 && col < int(m_editStyles.size()) ? m_editStyles[size_t(col)] : geSimple;
}

void TqvStringGrid::SetEditStyles(int col, TqvGridEditStyle style)
{
    if (col < 0 || col >= int(m_editStyles.size()))
        return;
    m_editStyles[size_t(col)] = style;
    viewport()->update();
}

bool TqvStringGrid::isCheckColumn(int col) const
{
    const TqvGridEditStyle s = GetEditStyles(col);
    return s == geCheckBox || s == geViewCheckBox;
}

bool TqvStringGrid::isSimpleColumn(int col) const
{
    return GetEditStyles(col) == geSimple;
}

bool TqvStringGrid::GetChecked(int col, int row) const
{
    // Only the exact text "1" is checked; "0", "true" and an empty cell all read as unchecked.
    return isCheckColumn(col) && Cells(col, row) == u"1"_s;
}

void TqvStringGrid::SetChecked(int col, int row, bool checked)
{
    if (!isCheckColumn(col) || !m_model->contains(col, row))
        return;
    // Unchecked is stored as an empty text, so GetIsNull() is true for such a cell.
    const QString text = checked ? u"1"_s : QString();
    // Written ahead of SetEditText(), so handlers of OnBeforeSetEditText already find the new
    // state in the grid.
    m_model->setText(col, row, text);
    SetEditText(col, row, text);
}

bool TqvStringGrid::GetIsNull(int col, int row) const
{
    const QString& s = m_model->text(col, row);
    // Blank means only characters up to U+0020, so a space and a tab count as null, a no-break
    // space does not. An empty text passes too, as all_of holds for an empty range.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= u' '; });
}

void TqvStringGrid::Clear()
{
    const PaintingOff painting(this);
    hideEditor();
    // Emptying has to precede the shrinking, because one data row survives it: with one fixed row
    // the grid ends with two rows, the second blank. Fixed cells keep their texts.
    for (int r = FixedRows(); r < RowCount(); ++r) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            m_model->clearCell(c, r);
    }
    setRowCount(FixedRows() + 1);
    setCurrentCell(FixedCols(), FixedRows());
}

void TqvStringGrid::InsertRow(int index)
{
    // The new row is appended and then moved into place: A B C with index 1 becomes A, blank, B,
    // C.
    setRowCount(RowCount() + 1);
    m_model->moveRow(RowCount() - 1, index);
}

void TqvStringGrid::DeleteRow(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    const bool editing = isEditorShowing();
    // Read before the rows move, since the current cell may change with them.
    const int col = Col();
    if (editing)
        hideEditor();
    // The row goes to the end and is cut off there. Deleting row 2 of five moves rows 3 and 4 up
    // to 2 and 3, and row 2 becomes current.
    m_model->moveRow(index, RowCount() - 1);
    setRowCount(RowCount() - 1);
    if (index < RowCount() - 1)
        setCurrentCell(col, index);
    if (editing)
        showEditor();
}

void TqvStringGrid::MoveRow(int fromIndex, int toIndex)
{
    m_model->moveRow(fromIndex, toIndex);
}

void TqvStringGrid::InsertCol(int index)
{
    // An index equal to ColCount() is allowed and appends.
    if (index < 0 || index > ColCount())
        return;
    const int row = Row();
    setColCount(ColCount() + 1);
    m_model->moveCol(ColCount() - 1, index);
    // setColCount() gave the new column its style at the end, so it is moved to index as the
    // column was; the styles behind it shift along with their columns.
    const TqvGridEditStyle added = m_editStyles.back();
    m_editStyles.pop_back();
    m_editStyles.insert(m_editStyles.begin() + index, added);
    setCurrentCell(index, row);
}

void TqvStringGrid::RemoveColumn(int index)
{
    if (index >= ColCount())
        return;
    // An index within the fixed columns is raised to the first column after them, so those are not
    // removed.
    index = std::max(index, FixedCols());
    if (ColCount() - FixedCols() <= 1) {
        // The last editable column stays, emptied: a grid without one shows nothing.
        for (int r = 0; r < RowCount(); ++r)
            m_model->clearCell(index, r);
        return;
    }
    m_model->moveCol(index, ColCount() - 1);
    m_editStyles.erase(m_editStyles.begin() + index);
    // Keeps the styles as long as the column count until setColCount() drops the last of both.
    m_editStyles.push_back(geSimple);
    setColCount(ColCount() - 1);
}

void TqvStringGrid::Save()
{
    // The snapshot includes the fixed rows and replaces the previous one.
    m_saveRows.clear();
    m_saveRows.reserve(size_t(RowCount()));
    for (int r = 0; r < RowCount(); ++r)
        m_saveRows.push_back(m_model->texts(r));
}

QString TqvStringGrid::GetSaveCells(int col, int row) const
{
    if (row < 0 || row >= SaveRowCount())
        return {};
    // A column the snapshot lacks gives an empty text, as a missing row does.
    return m_saveRows[size_t(row)].value(col);
}

QStringList TqvStringGrid::GetSaveRows(int row) const
{
    return row >= 0 && row < SaveRowCount() ? m_saveRows[size_t(row)] : QStringList();
}

QStringList TqvStringGrid::GetSaveCols(int col) const
{
    QStringList out;
    out.reserve(SaveRowCount());
    for (const QStringList& r : m_saveRows)
        out.append(r.value(col));
    return out;
}

bool TqvStringGrid::IsChanged() const
{
    // Before the first Save() the snapshot has no rows, so a grid with rows counts as changed.
    if (RowCount() != SaveRowCount())
        return true;
    for (int r = 0; r < RowCount(); ++r) {
        if (GetIsChangedRow(r))
            return true;
    }
    return false;
}

bool TqvStringGrid::GetIsChangedRow(int row) const
{
    return rowText(Rows(row)) != rowText(GetSaveRows(row));
}

bool TqvStringGrid::GetIsChangedCol(int col) const
{
    // Whatever cannot be matched counts as changed, including a column added since Save(). The
    // check for an empty snapshot must stay ahead of front(), which needs an element.
    if (RowCount() != SaveRowCount() || col < 0 || col >= ColCount() || SaveRowCount() == 0
        || col >= m_saveRows.front().size())
        return true;
    for (int r = 0; r < RowCount(); ++r) {
        if (Cells(col, r) != m_saveRows[size_t(r)].value(col))
            return true;
    }
    return false;
}

bool TqvStringGrid::GetIsChangedCell(int col, int row) const
{
    // A position the snapshot lacks compares as empty text, so a blank cell in an added row is
    // unchanged here although IsChanged() is true.
    return Cells(col, row) != GetSaveCells(col, row);
}

void TqvStringGrid::copy()
{
    // An open editor copies its own selection; otherwise the whole text of the current cell is
    // taken.
    if (isEditorShowing()) {
        m_editor->copy();
        return;
    }
    QGuiApplication::clipboard()->setText(Cells(Col(), Row()));
}
