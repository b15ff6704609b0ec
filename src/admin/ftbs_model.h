#pragma once
// The filegroup and file window without widgets: the columns of each kind, the window key,
// a file row as the grid shows it, the editing rules, the folder a chosen path becomes and
// the stored objects' rows.
#include <QRect>
#include <QString>
#include <QStringList>

// One class serves both kinds; the code the window is opened with decides (69 filegroup,
// anything else a file).
enum class TbsKind { FileGroup, File };
inline constexpr int kTbsFileGroupType = 69;
inline constexpr int kTbsFileType = 71;
[[nodiscard]] constexpr TbsKind TbsKindOf(int objType)
{
    return objType == kTbsFileGroupType ? TbsKind::FileGroup : TbsKind::File;
}

// The grid column of each field; a column the kind lacks holds kTbsAbsent, outside the grid,
// so that every test against it fails.
inline constexpr int kTbsAbsent = 99;
struct TbsColumns {
    int C_NAME = kTbsAbsent;
    int C_PATH = kTbsAbsent;
    int C_TYPE = kTbsAbsent;
    int C_FG = kTbsAbsent;
    int C_SIZE = kTbsAbsent;
    int C_NEXT = kTbsAbsent;
    int C_UNINEXT = kTbsAbsent;
    int C_MAX = kTbsAbsent;
    int C_USED = kTbsAbsent;
    int C_PER = kTbsAbsent;
    int count = 0;
};
[[nodiscard]] TbsColumns TbsColumnsOf(TbsKind kind);

struct TbsColumnHead {
    QString header;
    int width = 0;
};
// The kind's columns in grid order, with their default widths.
[[nodiscard]] QList<TbsColumnHead> TbsColumnHeads(TbsKind kind);

inline constexpr char16_t kTbsDataType[] = u"データ";
inline constexpr char16_t kTbsLogType[] = u"ログ";
inline constexpr char16_t kTbsUnlimited[] = u"UNLIMITED";

// "FILEGROUP - " or "FILE - " + database + "." + name + " @ " + server + "." + the
// connection's database: the key of an open window and the caption of an existing one.
[[nodiscard]] QString TbsWindowKey(TbsKind kind, const QString& database, const QString& name, const QString& server,
                                   const QString& currentDatabase);
[[nodiscard]] QString TbsNewCaption(TbsKind kind);
[[nodiscard]] int TbsHelpContext(TbsKind kind);

// One row of the file read, as the catalog answers it (texts as read).
struct TbsFileRead {
    QString name;
    QString path;
    QString fileGroup;
    QString sizePages;
    QString growth;
    QString maxSizePages;
    QString usedPages;
    QString percentGrowth;   // a bit ("1", "True") or the older catalog's 1
    QString isLogFile;
};
// The row's cells in grid order (count of the kind): sizes in megabytes, growth in
// percent as read or in megabytes, "UNLIMITED" for -1, the used share in thousandths.
[[nodiscard]] QStringList TbsRowOf(const TbsFileRead& read, const TbsColumns& columns);

// One grid row below the header, by field; a column the kind lacks reads empty.
struct TbsFileRow {
    QString name;
    QString path;
    QString type;
    QString fileGroup;
    QString size;
    QString growth;
    QString growthUnit;
    QString max;
    QString used;
    QString per;

    bool operator==(const TbsFileRow&) const = default;
    // Every cell blank (a filegroup's empty row for a new file).
    [[nodiscard]] bool blank() const;
};
[[nodiscard]] TbsFileRow TbsFileRowOf(const QStringList& cells, const TbsColumns& columns);

// What the statements are built from: the two boxes and the grid's rows. The window holds
// two: the state it shows and the copy of its last load.
struct TbsDef {
    TbsKind kind = TbsKind::FileGroup;
    QString database;
    QString name;
    QList<TbsFileRow> rows;
    // The boxes hold what the user typed (a new window) rather than the catalog's names:
    // a typed name already in brackets stays as typed.
    bool typed = false;
};

// Whether a cell may be edited. A row at or below saveRowCount - 1 is new (a filegroup's
// empty last row and what was added below it; a file window's single row); savedType is
// the type cell of the snapshot, rowType the cell as it stands.
[[nodiscard]] bool TbsCellEditable(const TbsColumns& columns, int col, int row, int saveRowCount,
                                   const QString& savedType, const QString& rowType);
// The fixed pick lists: the type ("データ", "ログ") and the growth unit ("%", "MB"); empty
// for other columns.
[[nodiscard]] QStringList TbsFixedPickList(const TbsColumns& columns, int col);

// Where the folder dialog starts: the cell's folder when the cell holds a path, else the
// server's root + "\DATA".
[[nodiscard]] QString TbsStartFolder(const QString& cell, const QString& rootDir);
// What a chosen folder puts in the path cell: a filegroup row with a name gets
// folder\name.ndf; a file window with a name gets folder\name.mdf, .ldf or no extension
// by type; otherwise the folder alone. A folder written with "/" only joins with "/".
[[nodiscard]] QString TbsChosenPath(TbsKind kind, const QString& folder, const QString& rowName,
                                    const QString& nameBox, const QString& type);

// The usage bar of a cell: the frame (2 to 14 px below the top) and the share (4 to 12 px,
// value ÷ 1000 of the width; empty for a share not above 0).
struct TbsUsageBar {
    QRect frame;
    QRect fill;
};
[[nodiscard]] TbsUsageBar TbsUsageBarOf(const QRect& cell, const QString& value);

// One stored object of a filegroup as the list shows it.
struct TbsStoredObject {
    int image = -1;
    QString name;
    QString schema;
    QString typeText;
    QString parent;
};
// From the five columns of the read: the image and type name of the type letters, the
// catalog's description when the letters name no kind.
[[nodiscard]] TbsStoredObject TbsStoredObjectOf(const QString& type, const QString& typeDesc, const QString& name,
                                                const QString& schema, const QString& parent);
