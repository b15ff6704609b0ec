#pragma once
// The rules of the database window's file and filegroup grids and of the auto-growth panel,
// over the grids' texts: which cells take input, which rows may go, the drop-downs, what the
// panel shows of a row and writes into it, and the check of the file rows before a compile.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The auto-growth panel's state.
struct GrowthPanel {
    enum class Growth { None, Percent, MB };
    enum class Max { None, Limit, Unlimited };
    bool autoExt = true;
    Growth growth = Growth::MB;
    Max max = Max::Unlimited;
    QString percent;   // the edits' texts
    QString mb;
    QString maxMB;
    bool percentEnabled = false;
    bool mbEnabled = true;
    bool maxEnabled = false;
    bool operator==(const GrowthPanel&) const = default;
};

// What the panel shows of a file row (its growth, kind and maximum): growth on with the
// percent or the megabytes of the pages, the limit in megabytes or unlimited; growth "0" or
// empty: off. The texts of entries not shown stay as panel had them.
[[nodiscard]] GrowthPanel ShowFileGrowth(const QStringList& row, GrowthPanel panel);
// The row with the panel's state written into its growth, kind and maximum: the percent as
// typed with kind "2"; megabytes (a whole number, 1 when none) as pages with kind "1"; the
// limit as pages or "-1"; off: "0", "1", "-1". An entry not chosen leaves its columns, and
// so does a value that stands as the row shows it (a row's pages need not be whole megabytes;
// a row without growth stays as it is while the panel is off).
[[nodiscard]] QStringList StoreFileGrowth(QStringList row, const GrowthPanel& panel);
// Whether an edit of the panel holds a whole number above 0 (64-bit).
[[nodiscard]] bool GrowthValueValid(const QString& text);
// A size typed into the file grid: empty (the compile asks for it) or a whole number of
// megabytes above 0, which is what the server takes for a file's size.
[[nodiscard]] bool FileSizeTextValid(const QString& text);
// What checking the panel's edits entry by entry and choosing defaults does: the box
// checked gives "10", "1" and "100"; unchecked empties them.
[[nodiscard]] GrowthPanel AutoExtClicked(GrowthPanel panel, bool checked);
[[nodiscard]] GrowthPanel GrowthChosen(GrowthPanel panel, GrowthPanel::Growth growth);
[[nodiscard]] GrowthPanel MaxChosen(GrowthPanel panel, GrowthPanel::Max max);

// ---- the file grid (rows as the grid counts them: 1 is the first file) ------------------------

// Column 5 never; in a row of a file on the server (column 5 filled) neither the type, the
// filegroup nor the folder.
[[nodiscard]] bool FileCellEditable(const QStringList& row, int col);
// Row 1 never; a data row (or the empty last row) always; a log row while another is a log.
[[nodiscard]] bool FileRowDeletable(const QList<QStringList>& gridRows, int row);
[[nodiscard]] QStringList FileTypePickList();
// "適用なし" for a row that is not a data row; otherwise the filegroups given (the filegroup
// grid's names for a new database, the server's for an existing one).
[[nodiscard]] QStringList FileGroupPickList(const QString& fileType, const QStringList& groups);

// ---- the filegroup grid -------------------------------------------------------------------------

// Row 1 (PRIMARY) keeps its read-only box for viewing; a row from the server keeps its name;
// the file count never takes input; the check boxes toggle rather than edit.
[[nodiscard]] bool GroupCellEditable(int row, int col, int rowsFromServer);
// Whether the read-only column shows its boxes for viewing only while (row, col) is the
// current cell: on PRIMARY, and on the default row while its name or count is selected.
[[nodiscard]] bool GroupReadOnlyViewOnly(int row, int col, bool rowIsDefault);
[[nodiscard]] bool GroupRowDeletable(int row);
// The row becomes the default: its read-only box and every other row's default box clear.
void SetDefaultFileGroup(QList<QStringList>& gridRows, int row);

// ---- the check before a compile -----------------------------------------------------------------

struct FileRowFailure {
    QString message;
    int row = 0;   // grid row
    int col = 0;
};
struct FileRowCheck {
    QList<QStringList> rows;   // the grid's rows after the check, the empty last row included
    std::optional<FileRowFailure> failure;
};
// gridRows: every grid row below the header. Rows whose first five cells are blank go; a data
// and a log row must stay ("データファイル、ログファイルは最低1つずつ必要です。", row 0); an empty
// row is appended; each row in order needs a name, type, filegroup, size and folder; a row
// without growth takes the panel's state. Presence only.
[[nodiscard]] FileRowCheck CheckFileRows(QList<QStringList> gridRows, const GrowthPanel& panel);
