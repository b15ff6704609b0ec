/*
 * Turns catalog file rows into grid text and back, and holds the window's rules for columns,
 * editing, paths and the usage bar, all without touching a widget. TbsColumnsOf gives the position
 * of each field, and the row, editing and pick list functions take that map instead of the kind. A
 * server row passes through TbsRowOf to become cells, and TbsFileRowOf reads cells back by field.
 * A field the kind lacks sits at kTbsAbsent, so both directions serve both kinds without
 * branching.
 */
#include "admin/ftbs_model.h"

#include "admin/admin_model.h"
#include "core/qvsub_objtype.h"
#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

// The positions must follow the order of TbsColumnHeads and count must equal the number of heads
// it returns: 1 + 1 + 6 = 8 for a filegroup, 1 + 2 + 6 = 9 for a file. A column added in one place
// only would shift cells under the wrong header.
TbsColumns TbsColumnsOf(TbsKind kind)
{
    TbsColumns c;
    if (kind == TbsKind::FileGroup) {
        c.C_NAME = 0;
        c.C_PATH = 1;
        c.C_SIZE = 2;
        c.C_NEXT = 3;
        c.C_UNINEXT = 4;
        c.C_MAX = 5;
        c.C_USED = 6;
        c.C_PER = 7;
        c.count = 8;
    } else {
        c.C_PATH = 0;
        c.C_TYPE = 1;
        c.C_FG = 2;
        c.C_SIZE = 3;
        c.C_NEXT = 4;
        c.C_UNINEXT = 5;
        c.C_MAX = 6;
        c.C_USED = 7;
        c.C_PER = 8;
        c.count = 9;
    }
    return c;
}

QList<TbsColumnHead> TbsColumnHeads(TbsKind kind)
{
    QList<TbsColumnHead> heads;
    if (kind == TbsKind::FileGroup)
        heads << TbsColumnHead{u"データファイル名"_s, 150};
    heads << TbsColumnHead{u"ファイルパス"_s, 400};
    if (kind == TbsKind::File)
        heads << TbsColumnHead{u"種類"_s, 60} << TbsColumnHead{u"ファイルグループ"_s, 120};
    heads << TbsColumnHead{u"サイズ(M)"_s, 100} << TbsColumnHead{u"増分値"_s, 70} << TbsColumnHead{u"増分単位"_s, 70}
          << TbsColumnHead{u"最大(M)"_s, 100} << TbsColumnHead{u"使用済(M)"_s, 100} << TbsColumnHead{u"使用率"_s, 150};
    return heads;
}

QString TbsWindowKey(TbsKind kind, const QString& database, const QString& name, const QString& server,
                     const QString& currentDatabase)
{
    return (kind == TbsKind::FileGroup ? u"FILEGROUP - "_s : u"FILE - "_s) + database + u'.' + name + u" @ "_s +
           server + u'.' + currentDatabase;
}

QString TbsNewCaption(TbsKind kind)
{
    return kind == TbsKind::FileGroup ? u"FILEGROUP - 新規"_s : u"FILE - 新規"_s;
}

int TbsHelpContext(TbsKind kind)
{
    return kind == TbsKind::FileGroup ? 40600 : 11800;
}

namespace {

qint64 pagesOf(const QString& text)
{
    return qint64(CellNumber(text, NumberRead::Lenient));
}

// Text that is not a whole number counts as 0, so an empty or odd catalog value does not stop the
// row from being built.
qint64 wholeOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Drops a write outside the row. That is how TbsRowOf can set every field for both kinds:
// kTbsAbsent (99) lies beyond the 8 or 9 cells.
void put(QStringList& row, int col, const QString& text)
{
    if (col >= 0 && col < row.size())
        row[col] = text;
}

} // namespace

QStringList TbsRowOf(const TbsFileRead& read, const TbsColumns& c)
{
    QStringList row(c.count);
    put(row, c.C_NAME, read.name.trimmed());
    put(row, c.C_PATH, read.path.trimmed());
    put(row, c.C_FG, read.fileGroup);
    put(row, c.C_SIZE, PagesToRoundedMBText(pagesOf(read.sizePages), 0));
    // Growth has two meanings: a percentage is shown as read, otherwise it is a page count, so
    // 1280 pages of 8 KB stand for 10 MB. The unit cell has to be set together with the number.
    if (catalogBit(read.percentGrowth)) {
        put(row, c.C_NEXT, read.growth);
        put(row, c.C_UNINEXT, u"%"_s);
    } else {
        put(row, c.C_NEXT, PagesToRoundedMBText(pagesOf(read.growth), 0));
        put(row, c.C_UNINEXT, u"MB"_s);
    }
    // -1 is a marker and not a page count, so it is tested before the conversion to megabytes.
    put(row, c.C_MAX, read.maxSizePages.trimmed() == u"-1"_s ? QString::fromUtf16(kTbsUnlimited)
                                                              : PagesToRoundedMBText(pagesOf(read.maxSizePages), 0));
    put(row, c.C_USED, PagesToRoundedMBText(pagesOf(read.usedPages), 2));
    // A size of 0 gets the share 0 without a division. The share is in thousandths, the scale
    // TbsUsageBarOf draws from, so 250 fills a quarter of the cell.
    put(row, c.C_PER, read.sizePages.trimmed() != u"0"_s
                          ? QString::number(UsedPerMille(wholeOf(read.usedPages), wholeOf(read.sizePages)))
                          : u"0"_s);
    put(row, c.C_TYPE, read.isLogFile.trimmed() == u"1"_s ? QString::fromUtf16(kTbsLogType)
                                                         : QString::fromUtf16(kTbsDataType));
    return row;
}

bool TbsFileRow::blank() const
{
    for (const QString* cell : {&name, &path, &type, &fileGroup, &size, &growth, &growthUnit, &max, &used, &per})
        if (!cell->trimmed().isEmpty())
            return false;
    return true;
}

TbsFileRow TbsFileRowOf(const QStringList& cells, const TbsColumns& c)
{
    // value() answers an empty string for an index outside the list, which covers absent columns
    // and short rows alike.
    const auto at = [&cells](int col) { return cells.value(col); };
    return TbsFileRow{at(c.C_NAME), at(c.C_PATH),    at(c.C_TYPE), at(c.C_FG),   at(c.C_SIZE),
                      at(c.C_NEXT), at(c.C_UNINEXT), at(c.C_MAX),  at(c.C_USED), at(c.C_PER)};
}

bool TbsCellEditable(const TbsColumns& c, int col, int row, int saveRowCount, const QString& savedType,
                     const QString& rowType)
{
    // saveRowCount includes the header. Three files load as 5 rows, so row 4, the blank one, is
    // the first new row; a file window has 2 rows, so its row 1 counts as new even for an existing
    // file.
    const bool newRow = row >= saveRowCount - 1;
    if (col == c.C_NAME || col == c.C_PATH)
        return newRow;
    if (col == c.C_TYPE)
        return newRow && savedType.isEmpty();
    // Only a data file belongs to a filegroup. The test uses the type as it stands, so switching a
    // new file to a log locks this cell at once.
    if (col == c.C_FG)
        return rowType == QString::fromUtf16(kTbsDataType);
    return col == c.C_SIZE || col == c.C_NEXT || col == c.C_UNINEXT || col == c.C_MAX;
}

QStringList TbsFixedPickList(const TbsColumns& c, int col)
{
    if (col == c.C_TYPE)
        return {QString::fromUtf16(kTbsDataType), QString::fromUtf16(kTbsLogType)};
    if (col == c.C_UNINEXT)
        return {u"%"_s, u"MB"_s};
    return {};
}

namespace {

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

QString TbsStartFolder(const QString& cell, const QString& rootDir)
{
    const QString path = cell.trimmed();
    // "C:\Data\a.ndf" has its last separator at 7 and gives "C:\Data". No separator, or one only
    // at the very start, falls through to the server's folder.
    if (const qsizetype cut = lastSeparator(path); cut > 0)
        return path.left(cut);
    return ServerDataFolder(rootDir);
}

QString TbsChosenPath(TbsKind kind, const QString& folder, const QString& rowName, const QString& nameBox,
                      const QString& type)
{
    QString base = folder;
    // Trailing separators go first so that the join below adds exactly one: "D:\" with the name x
    // becomes "D:\x.ndf" in a filegroup row.
    while (base.size() > 1 && (base.endsWith(u'\\') || base.endsWith(u'/')))
        base.chop(1);
    // A Linux server's folder, or one picked on this machine, is written with "/".
    const QChar sep = base.contains(u'/') && !base.contains(u'\\') ? u'/' : u'\\';
    if (kind == TbsKind::FileGroup) {
        if (!rowName.isEmpty())
            return base + sep + rowName + u".ndf"_s;
        return base;
    }
    if (nameBox.isEmpty())
        return base;
    if (type == QString::fromUtf16(kTbsDataType))
        return base + sep + nameBox + u".mdf"_s;
    if (type == QString::fromUtf16(kTbsLogType))
        return base + sep + nameBox + u".ldf"_s;
    return base + sep + nameBox;
}

TbsUsageBar TbsUsageBarOf(const QRect& cell, const QString& value)
{
    TbsUsageBar bar;
    bar.frame = QRect(cell.left(), cell.top() + 2, cell.width(), 12);
    bool ok = false;
    const qint64 share = value.trimmed().toLongLong(&ok);
    if (ok && share > 0) {
        // Rounded half to even, as the share itself; a share above 1000 stays in the cell.
        const qint64 span = qint64(cell.width()) * std::min<qint64>(share, 1000);
        // Width 150 with share 250 gives span 37500, so length 37 and rest 1000: a tie, and 37 is
        // odd, so it becomes 38. Share 150 gives 22500, also a tie, but 22 is even and stays.
        qint64 length = span / 1000;
        const qint64 rest = (span % 1000) * 2;
        if (rest > 1000 || (rest == 1000 && (length & 1)))
            ++length;
        if (length > 0)
            bar.fill = QRect(cell.left(), cell.top() + 4, int(length), 8);
    }
    return bar;
}

TbsStoredObject TbsStoredObjectOf(const QString& type, const QString& typeDesc, const QString& name,
                                  const QString& schema, const QString& parent)
{
    TbsStoredObject object;
    object.image = ObjectTypeOfXType(type);
    object.name = name;
    object.schema = schema;
    const QString typeName = ObjectTypeNameOfXType(type);
    object.typeText = typeName.isEmpty() ? typeDesc : typeName;
    object.parent = parent;
    return object;
}
