/*
 * Holds the rules behind the file and filegroup grids as plain functions over lists of cell texts
 * and a GrowthPanel value, with no widgets involved. A grid row is turned into a panel by
 * ShowFileGrowth, changed by the click functions, and turned back into cells by StoreFileGrowth;
 * the row keeps growth and limit in pages while the panel shows megabytes. Other functions decide
 * which cells can be edited and which rows can be deleted. CheckFileRows comes last, before a
 * compile, and returns cleaned rows with the first failure found. Row numbers passed in count from
 * 1, so row r is at index r - 1.
 */
#include "admin/fdb_grid_model.h"

#include "admin/admin_model.h"
#include "admin/fdb_model.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString cell(const QStringList& row, int col)
{
    // QList::value gives an empty string past the end, so a short row reads as blank cells.
    return row.value(col);
}

// The number of an edit as the panel takes it: rounded, 1 when there is none.
qint64 wholeOrOne(const QString& text)
{
    const double value = CellNumber(text, NumberRead::Lenient);
    // In the default rounding mode a half goes to the even neighbour, so 2.5 gives 2; 0.4 gives 0
    // and is then raised to 1.
    const qint64 whole = qint64(std::nearbyint(value));
    return whole > 0 ? whole : 1;
}

} // namespace

GrowthPanel ShowFileGrowth(const QStringList& row, GrowthPanel panel)
{
    const QString growth = cell(row, kFileGrowth).trimmed();
    // Only the check box changes here; the remaining fields stay as the caller passed them, which
    // StoreFileGrowth has to allow for.
    if (growth.isEmpty() || growth == u"0"_s) {
        panel.autoExt = false;
        return panel;
    }
    panel.autoExt = true;
    // Any kind other than 1, a blank one included, is read as a percentage.
    if (cell(row, kFileGrowthKind).trimmed() != u"1"_s) {
        panel.growth = GrowthPanel::Growth::Percent;
        panel.percent = growth;
        panel.percentEnabled = true;
        panel.mbEnabled = false;
    } else {
        panel.growth = GrowthPanel::Growth::MB;
        // A megabyte is 128 pages, so 1280 pages show as 10 MB.
        panel.mb = PagesToMBText(growth.toLongLong());
        panel.mbEnabled = true;
        panel.percentEnabled = false;
    }
    const QString max = cell(row, kFileMaxSize).trimmed();
    // -1 means no limit; any other text is read as a number of pages.
    if (max != u"-1"_s) {
        panel.max = GrowthPanel::Max::Limit;
        panel.maxEnabled = true;
        panel.maxMB = PagesToMBText(max.toLongLong());
    } else {
        panel.max = GrowthPanel::Max::Unlimited;
        panel.maxEnabled = false;
        panel.maxMB.clear();
    }
    return panel;
}

QStringList StoreFileGrowth(QStringList row, const GrowthPanel& panel)
{
    // The cells are indexed directly below, so a short row must be padded first.
    while (row.size() < kFileColumnCount)
        row << QString();
    // The panel shows pages in megabytes, and the edits take whole megabytes: a value the
    // user left as shown keeps the row's pages, or an untouched 1000 pages (7.8125 MB) would
    // go back to the server as 1024.
    const GrowthPanel shown = ShowFileGrowth(row, panel);
    // For a row that did not grow, shown is just a copy of the panel with the box off, so its
    // values would match the panel's and look untouched. This flag makes them be written: turning
    // growth on with 1 MB stores 128 pages.
    const bool rowGrows = shown.autoExt;
    if (!panel.autoExt) {
        // A row that already has growth 0 keeps its kind and limit as they were.
        if (row[kFileGrowth].trimmed() == u"0"_s)
            return row;
        row[kFileGrowth] = u"0"_s;
        row[kFileGrowthKind] = u"1"_s;
        row[kFileMaxSize] = u"-1"_s;
        return row;
    }
    if (panel.growth == GrowthPanel::Growth::Percent) {
        row[kFileGrowth] = panel.percent;
        row[kFileGrowthKind] = u"2"_s;
    } else if (panel.growth == GrowthPanel::Growth::MB
               && !(rowGrows && shown.growth == GrowthPanel::Growth::MB && shown.mb == panel.mb)) {
        // 5 MB is stored as 640 pages.
        row[kFileGrowth] = QString::number(MBToPages(wholeOrOne(panel.mb)));
        row[kFileGrowthKind] = u"1"_s;
    }
    if (panel.max == GrowthPanel::Max::Limit
        && !(rowGrows && shown.max == GrowthPanel::Max::Limit && shown.maxMB == panel.maxMB))
        row[kFileMaxSize] = QString::number(MBToPages(wholeOrOne(panel.maxMB)));
    else if (panel.max == GrowthPanel::Max::Unlimited)
        row[kFileMaxSize] = u"-1"_s;
    return row;
}

bool GrowthValueValid(const QString& text)
{
    bool ok = false;
    // The whole text must be a number, so an empty text, 2.5 and a value too large for 64 bits all
    // fail.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0;
}

bool FileSizeTextValid(const QString& text)
{
    const QString t = text.trimmed();
    // A cell may be emptied while editing; CheckFileRows refuses a blank size later.
    if (t.isEmpty())
        return true;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // toLongLong takes a sign: a size is digits only.
    return ok && value > 0 && t.front().isDigit();
}

GrowthPanel GrowthChosen(GrowthPanel panel, GrowthPanel::Growth growth)
{
    panel.growth = growth;
    const bool percent = growth == GrowthPanel::Growth::Percent;
    panel.percentEnabled = percent;
    panel.mbEnabled = !percent;
    // Each choice starts from its default and clears the other edit, so a value typed earlier is
    // lost.
    panel.percent = percent ? u"10"_s : QString();
    panel.mb = percent ? QString() : u"1"_s;
    return panel;
}

GrowthPanel MaxChosen(GrowthPanel panel, GrowthPanel::Max max)
{
    panel.max = max;
    panel.maxEnabled = max == GrowthPanel::Max::Limit;
    panel.maxMB = panel.maxEnabled ? u"100"_s : QString();
    return panel;
}

GrowthPanel AutoExtClicked(GrowthPanel panel, bool checked)
{
    panel.autoExt = checked;
    if (!checked) {
        panel.percentEnabled = panel.mbEnabled = panel.maxEnabled = false;
        panel.percent.clear();
        panel.mb.clear();
        panel.maxMB.clear();
        return panel;
    }
    panel = GrowthChosen(panel, panel.growth == GrowthPanel::Growth::None ? GrowthPanel::Growth::MB : panel.growth);
    panel = MaxChosen(panel, panel.max == GrowthPanel::Max::None ? GrowthPanel::Max::Unlimited : panel.max);
    // This must follow the two calls above, which clear the edit not chosen. All three then show a
    // default, but only those chosen are enabled and stored.
    panel.percent = u"10"_s;
    panel.mb = u"1"_s;
    panel.maxMB = u"100"_s;
    return panel;
}

// ---- the file grid ------------------------------------------------------------------------------

bool FileCellEditable(const QStringList& row, int col)
{
    if (col == kFilePhysical)
        return false;
    // A physical name marks a file the server already has; its type, group and path are fixed,
    // while its logical name and size can still change.
    const bool onServer = !cell(row, kFilePhysical).isEmpty();
    return !(onServer && (col == kFileType || col == kFileGroup || col == kFilePath));
}

bool FileRowDeletable(const QList<QStringList>& gridRows, int row)
{
    // The first file's row has to stay, and so does any number outside the list.
    if (row <= 1 || row > gridRows.size())
        return false;
    if (cell(gridRows[row - 1], kFileType) != kLogFileType)
        return true;
    int logs = 0;
    for (const QStringList& r : gridRows)
        logs += cell(r, kFileType) == kLogFileType ? 1 : 0;
    return logs >= 2;
}

QStringList FileTypePickList()
{
    return {kDataFileType, kLogFileType};
}

QStringList FileGroupPickList(const QString& fileType, const QStringList& groups)
{
    // Only data files belong to a filegroup, so any other type gets the single no-group entry.
    if (fileType != kDataFileType)
        return {kNoFileGroup};
    return groups;
}

// ---- the filegroup grid -------------------------------------------------------------------------

bool GroupCellEditable(int row, int col, int rowsFromServer)
{
    if (col == kGroupFiles || col == kGroupReadOnly || col == kGroupDefault)
        return false;
    // With two groups from the server, the names in rows 1 and 2 are fixed and row 3 can be typed
    // in.
    return !(col == kGroupName && row <= rowsFromServer);
}

bool GroupReadOnlyViewOnly(int row, int col, bool rowIsDefault)
{
    if (row == 1)
        return true;
    return (col == kGroupName || col == kGroupFiles) && rowIsDefault;
}

bool GroupRowDeletable(int row)
{
    return row > 1;
}

void SetDefaultFileGroup(QList<QStringList>& gridRows, int row)
{
    for (int r = 1; r <= gridRows.size(); ++r) {
        QStringList& cells = gridRows[r - 1];
        while (cells.size() < kGroupColumnCount)
            cells << QString();
        // The chosen row loses its read-only mark and the others lose their default mark; the
        // chosen row's own default mark is left as the caller set it.
        if (r == row)
            cells[kGroupReadOnly].clear();
        else
            cells[kGroupDefault].clear();
    }
}

// ---- the check before a compile -----------------------------------------------------------------

FileRowCheck CheckFileRows(QList<QStringList> gridRows, const GrowthPanel& panel)
{
    FileRowCheck check;
    // Going backwards keeps the indexes still to be visited valid after a removal. The blank entry
    // row goes too and is added again before returning.
    for (qsizetype i = gridRows.size() - 1; i >= 0; --i) {
        bool blank = true;
        for (int col = kFileName; col <= kFilePath && blank; ++col)
            blank = cell(gridRows[i], col).trimmed().isEmpty();
        if (blank)
            gridRows.removeAt(i);
    }
    bool data = false;
    bool log = false;
    for (const QStringList& row : gridRows) {
        data = data || cell(row, kFileType) == kDataFileType;
        log = log || cell(row, kFileType) == kLogFileType;
    }
    if (!data || !log) {
        gridRows << QStringList(kFileColumnCount);
        check.rows = gridRows;
        check.failure = FileRowFailure{u"データファイル、ログファイルは最低1つずつ必要です。"_s, 0, 0};
        return check;
    }
    gridRows << QStringList(kFileColumnCount);
    const std::pair<int, const char16_t*> required[] = {
        {kFileName, u"論理名を指定して下さい。"},     {kFileType, u"ファイルの種類を指定して下さい。"},
        {kFileGroup, u"ファイルグループを指定して下さい。"}, {kFileSize, u"初期サイズを指定して下さい。"},
        {kFilePath, u"パスを指定して下さい。"},
    };
    // The bound leaves out the blank entry row just added. The first empty cell ends the check,
    // with i + 1 as its grid row.
    for (int i = 0; i + 1 < gridRows.size(); ++i) {
        for (const auto& [col, message] : required) {
            if (cell(gridRows[i], col).trimmed().isEmpty()) {
                check.rows = gridRows;
                check.failure = FileRowFailure{QString::fromUtf16(message), i + 1, col};
                return check;
            }
        }
        // A row whose growth was not stored yet takes the panel's present settings, so it does not
        // reach the script with an empty growth cell.
        if (cell(gridRows[i], kFileGrowth).isEmpty())
            gridRows[i] = StoreFileGrowth(gridRows[i], panel);
    }
    check.rows = gridRows;
    return check;
}
