#pragma once
// The filegroup and file list without widgets: the columns of its two pages, a row of each
// page as the list shows it (cells by column tag) with what the actions need of it, and the
// size unit.
#include "admin/admin_model.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One column of a page: its caption, width, alignment and whether it is shown. The index of
// an entry in its page's list is the column's tag: a row's cell of that column is cells[tag],
// wherever the column stands or whichever columns are hidden.
struct StorageColumn {
    QString Name;
    int Size = 90;
    Qt::Alignment Align = Qt::AlignLeft;
    bool Visible = true;

    bool operator==(const StorageColumn&) const = default;
};

enum class StoragePage { FileGroup, File };
inline constexpr int kStorageFileGroupImage = 69;
inline constexpr int kStorageFileImage = 71;
[[nodiscard]] constexpr int StorageImage(StoragePage page)
{
    return page == StoragePage::FileGroup ? kStorageFileGroupImage : kStorageFileImage;
}

// FTBSCol (9 entries) and FFILECol (10) with their default widths and alignments.
[[nodiscard]] QList<StorageColumn> StorageFileGroupColumns();
[[nodiscard]] QList<StorageColumn> StorageFileColumns();
// The tag of the usage bar's column: 4 on the filegroup page, 7 on the file page.
[[nodiscard]] constexpr int StorageUsageTag(StoragePage page)
{
    return page == StoragePage::FileGroup ? 4 : 7;
}
// The registry value names of a page's sizes and visibility: "TBSSize"/"TBSVisible" or
// "FILESize"/"FILEVisible", followed by the tag.
[[nodiscard]] QString StorageSizeValue(StoragePage page, int tag);
[[nodiscard]] QString StorageVisibleValue(StoragePage page, int tag);

// The tags of the shown columns, in order.
[[nodiscard]] QList<int> StorageShownTags(const QList<StorageColumn>& columns);

// One row of the filegroup read as the catalog answers it (texts as read).
struct StorageFileGroupRead {
    QString groupId;
    QString sizePages;
    QString usedPages;
    QString name;
    QString isDefault;
    QString isReadOnly;
    QString fileCount;
};
// One row of the file read.
struct StorageFileRead {
    QString name;
    QString physicalName;
    QString fileGroup;
    QString sizePages;
    QString maxPages;
    QString usedPages;
    QString state;
    QString isLogFile;
};

// A row as the list shows it, with what the actions read of it whatever columns are shown.
struct StorageRow {
    int image = -1;
    QString name;                 // the filegroup's name, or the file's logical name
    QStringList cells;            // by tag; cells[0] is the name
    QString fileGroup;            // a file's filegroup (empty for a log file)
    bool readOnly = false;        // a filegroup's read-only flag
};

// The filegroup's row; maxPages is the maximum of one of its files (empty or "0" without
// files). Sizes in the unit, the usage as a ratio from 0 to 1.
[[nodiscard]] StorageRow StorageFileGroupRow(const StorageFileGroupRead& read, const QString& maxPages, SizeUnit unit);
[[nodiscard]] StorageRow StorageFileRow(const StorageFileRead& read, SizeUnit unit);

// "UNLIMITED" for a negative maximum, else the larger of maximum and size, in the unit.
[[nodiscard]] QString StorageMaxText(double maxBytes, double sizeBytes, SizeUnit unit);
// used ÷ size as a plain decimal text; "0" when it cannot be computed.
[[nodiscard]] QString StorageRatioText(double usedBytes, double sizeBytes);

// The usage bar in a cell: magenta over the cell narrowed by 2 pixels at top and bottom, blue
// 2 pixels further in over the ratio's share of the width (whole pixels, truncated); no blue
// for a value that is no number.
struct StorageUsageBar {
    QRect frame;
    QRect fill;
};
[[nodiscard]] StorageUsageBar StorageUsageBarOf(const QRect& cell, const QString& ratio);

// The caption the read-only command shows for a selected row: "読取/書込可能に設定" for a
// read-only filegroup, else "読取専用に設定".
[[nodiscard]] QString StorageReadOnlyCaption(bool readOnly);
