/*
 * Turns the texts of the catalog reads into the rows the filegroup and file list shows. Page
 * counts become bytes, and the bytes become size texts in the chosen unit and a usage ratio; that
 * ratio text is later parsed back to size the usage bar. A column's tag, its index in the column
 * list, ties together the cells, the stored settings and StorageUsageTag, so all of them must
 * change together.
 */
#include "admin/fstorage_model.h"

#include "objects/common/catalog_sql.h"

#include <cmath>

using namespace Qt::StringLiterals;

QList<StorageColumn> StorageFileGroupColumns()
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    return {
        {u"ファイルグループ名"_s, 160, Qt::AlignLeft, true}, {u"サイズ"_s, 90, right, true},
        {u"最大値"_s, 90, right, true},                     {u"使用済"_s, 90, right, true},
        {u"使用率"_s, 200, right, true},                    {u"未使用"_s, 90, right, true},
        {u"既定値"_s, 90, centre, true},                    {u"読取専用"_s, 90, centre, true},
        {u"ファイル数"_s, 90, right, true},
    };
}

QList<StorageColumn> StorageFileColumns()
{
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    return {
        {u"論理名"_s, 110, left, true},   {u"ファイル名"_s, 200, left, true},
        {u"種類"_s, 110, left, true},     {u"ファイルグループ名"_s, 110, left, true},
        {u"サイズ"_s, 90, right, true},   {u"最大値"_s, 90, right, true},
        {u"使用済"_s, 90, right, true},   {u"使用率"_s, 200, right, true},
        {u"未使用"_s, 90, right, true},   {u"状態"_s, 80, left, true},
    };
}

QString StorageSizeValue(StoragePage page, int tag)
{
    return (page == StoragePage::FileGroup ? u"TBSSize"_s : u"FILESize"_s) + QString::number(tag);
}

QString StorageVisibleValue(StoragePage page, int tag)
{
    return (page == StoragePage::FileGroup ? u"TBSVisible"_s : u"FILEVisible"_s) + QString::number(tag);
}

// Returns tags, not positions: with columns 0 and 3 of the filegroup page hidden the result is 1,
// 2, 4, 5, 6, 7, 8.
QList<int> StorageShownTags(const QList<StorageColumn>& columns)
{
    QList<int> tags;
    for (int tag = 0; tag < columns.size(); ++tag)
        if (columns[tag].Visible)
            tags << tag;
    return tags;
}

namespace {

constexpr double kPageBytes = 8192;

// Keeps the sign, so a maximum of -1 pages becomes -8192 bytes and StorageMaxText still sees it as
// unlimited.
double bytesOf(const QString& pages)
{
    return CellNumber(pages, NumberRead::Lenient) * kPageBytes;
}

} // namespace

QString StorageMaxText(double maxBytes, double sizeBytes, SizeUnit unit)
{
    if (maxBytes < 0)
        return QString::fromUtf16(u"UNLIMITED");
    // A maximum of 0 or one below the present size shows the size, so the cell never reads less
    // than what is allocated.
    return SizeUnitText(std::max(maxBytes, sizeBytes), unit);
}

QString StorageRatioText(double usedBytes, double sizeBytes)
{
    // Written as a negated comparison so that a NaN size also ends here, along with zero and
    // negative ones.
    if (!(sizeBytes > 0))
        return u"0"_s;
    // With 100 pages allocated and 25 used this is 1 - 75/100 = 0.25.
    const double ratio = 1 - (sizeBytes - usedBytes) / sizeBytes;
    return std::isfinite(ratio) ? NumberText(ratio) : u"0"_s;
}

StorageRow StorageFileGroupRow(const StorageFileGroupRead& read, const QString& maxPages, SizeUnit unit)
{
    const double size = bytesOf(read.sizePages);
    const double used = bytesOf(read.usedPages);
    StorageRow row;
    row.image = kStorageFileGroupImage;
    row.name = read.name;
    row.readOnly = catalogBit(read.isReadOnly);
    // The order must match StorageFileGroupColumns, with the ratio at tag 4 for the usage bar.
    row.cells = {read.name,
                 SizeUnitText(size, unit),
                 StorageMaxText(bytesOf(maxPages), size, unit),
                 SizeUnitText(used, unit),
                 StorageRatioText(used, size),
                 SizeUnitText(size - used, unit),
                 catalogBit(read.isDefault) ? u"*"_s : QString(),
                 row.readOnly ? u"*"_s : QString(),
                 read.fileCount.trimmed()};
    return row;
}

StorageRow StorageFileRow(const StorageFileRead& read, SizeUnit unit)
{
    const double size = bytesOf(read.sizePages);
    const double used = bytesOf(read.usedPages);
    const bool log = catalogBit(read.isLogFile);
    StorageRow row;
    row.image = kStorageFileImage;
    row.name = read.name.trimmed();
    // A log file belongs to no filegroup, so both the cell and the field the actions read stay
    // empty.
    row.fileGroup = log ? QString() : read.fileGroup;
    row.cells = {row.name,
                 read.physicalName.trimmed(),
                 log ? u"ログ"_s : u"データ"_s,
                 row.fileGroup,
                 SizeUnitText(size, unit),
                 StorageMaxText(bytesOf(read.maxPages), size, unit),
                 SizeUnitText(used, unit),
                 StorageRatioText(used, size),
                 SizeUnitText(size - used, unit),
                 read.state};
    return row;
}

StorageUsageBar StorageUsageBarOf(const QRect& cell, const QString& ratio)
{
    StorageUsageBar bar;
    bar.frame = cell.adjusted(0, 2, 0, -2);
    QLocale c = QLocale::c();
    bool ok = false;
    const double value = c.toDouble(ratio.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return bar;
    const QRect inner = bar.frame.adjusted(0, 2, 0, -2);
    // A ratio of 0.25 over 200 pixels fills 50. Values above 1 fill the whole width, and 0.004
    // gives 0.8, cut to 0, which leaves fill a null rectangle.
    const int width = int(std::trunc(inner.width() * std::clamp(value, 0.0, 1.0)));
    if (width > 0)
        bar.fill = QRect(inner.left(), inner.top(), width, inner.height());
    return bar;
}

QString StorageReadOnlyCaption(bool readOnly)
{
    return readOnly ? u"読取/書込可能に設定"_s : u"読取専用に設定"_s;
}
