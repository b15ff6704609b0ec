#pragma once
// The database window's model: what the general, filegroup and options pages hold, as the
// grids hold it (texts), and the fixed tables behind the pages: compatibility levels by
// server version, the option rows of servers from version 9 with their rules.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Columns of a file row: 論理名, ファイルの種類, ファイルグループ, 初期サイズ(MB), パス, ファイル名,
// then the growth (pages for kind "1", percent for "2"; "0" none), its kind and the maximum
// size in pages ("-1" unlimited).
enum DbFileColumn { kFileName, kFileType, kFileGroup, kFileSize, kFilePath, kFilePhysical, kFileGrowth,
                    kFileGrowthKind, kFileMaxSize, kFileColumnCount };
// Columns of a filegroup row: 名前, ファイル (count), 読み取り専用, デフォルト ("1" checked).
enum DbGroupColumn { kGroupName, kGroupFiles, kGroupReadOnly, kGroupDefault, kGroupColumnCount };

inline const QString kDataFileType = QStringLiteral("データ");
inline const QString kLogFileType = QStringLiteral("ログ");
inline const QString kNoFileGroup = QStringLiteral("適用なし");

struct DatabaseOptionRow {
    QString label;
    QString value;
    bool operator==(const DatabaseOptionRow&) const = default;
};

struct DatabaseDef {
    QString name;
    QString owner;
    QStringList ownerChoices;          // the server's logins, sorted
    QString collation;                 // the selected collation entry
    QStringList collations;            // in the server's order (on Azure the database's own)
    QString serverCollation;
    bool fullTextInstalled = false;
    bool fullText = false;
    QString rootDir;                   // the server's SQLPath; new files go to its DATA folder
    QList<QStringList> files;          // kFileColumnCount texts each, without the grid's empty row
    QList<QStringList> fileGroups;     // kGroupColumnCount texts each
    int fileGroupRowsFromServer = 0;   // rows a load read (1 for a new database: PRIMARY)

    // The options page up to version 8.
    int access = 0;                    // 0 unrestricted, 1 single user, 2 dbowner/dbcreator/sysadmin
    bool readOnly = false;
    bool ansiNullDefault = false;
    bool recursiveTriggers = false;
    bool autoUpdateStatistics = true;
    bool pageVerify = true;
    bool autoClose = false;
    bool autoShrink = false;
    bool autoCreateStatistics = true;
    bool quotedIdentifier = false;

    int recoveryIndex = 0;             // RecoveryEntries(): 完全, 一括, 単純
    QStringList compatEntries;
    int compatIndex = -1;
    int containmentIndex = 0;          // ContainmentEntries(): なし, 部分 (from version 11)
    QList<DatabaseOptionRow> options;  // from version 9, not on Azure

    int azureSizeIndex = 0;            // AzureSizeEntries()
    int azureEditionIndex = 0;         // AzureEditionEntries()
};

[[nodiscard]] QStringList RecoveryEntries();
[[nodiscard]] QStringList ContainmentEntries();
[[nodiscard]] QStringList AzureSizeEntries();
[[nodiscard]] QStringList AzureEditionEntries();

// ---- compatibility levels -------------------------------------------------------------------

struct CompatChoice {
    QStringList entries;
    int index = -1;
    bool operator==(const CompatChoice&) const = default;
};
// The levels a server offers by the version it reports (8 to 16; Azure as 13), the last
// selected; any other version (99 for a failed read, 17 and later) every level from 70 to 160.
[[nodiscard]] CompatChoice CompatibilityEntries(int reportedVersion, bool azure = false);
// The level an entry names ("SQL Server 2016 (130)" gives 130); 0 for an index outside.
[[nodiscard]] int compatLevel(const QStringList& entries, int index);
// Selects the entry naming level; a level without one gets an entry of its own ("(65)"),
// appended and selected.
void selectCompatLevel(CompatChoice& choice, int level);

// ---- option rows (servers from version 9) ---------------------------------------------------

enum class OptionPick { None, Text, OnOff, FileStreamAccess, Cursor, Language, Parameterization, UserAccess,
                        ReadOnly, PageVerify };
enum class OptionEdit { Never, Always, ContainmentPartial, NotSystemDatabase };

struct OptionRowRule {
    QString label;
    int fromVersion;
    QString newValue;
    QString alias;        // the option query's column; empty: read otherwise (row 15, 24)
    OptionPick pick;
    OptionEdit edit;
};

// All 47 rows in the page's order.
[[nodiscard]] const QList<OptionRowRule>& OptionRowRules();
// The rows a connection of that version has: 29 on 9, 35 on 10, 47 from 11, none below 9.
[[nodiscard]] QList<OptionRowRule> optionRowsFor(int version);
[[nodiscard]] const OptionRowRule* optionRowRule(const QString& label);
// Labels and new values of a new database.
[[nodiscard]] QList<DatabaseOptionRow> newOptionRows(int version);

[[nodiscard]] bool isOptionCategory(const QString& label);
// One of rows 12 to 16, whose values exist only with partial containment.
[[nodiscard]] bool isContainmentSetting(const QString& label);
// Whether the value cell takes input: never for a category row or the four read-only rows;
// the cross-database ownership chaining not for master, model and tempdb (exact names);
// the containment settings only with containment partial (index 1).
[[nodiscard]] bool optionEditable(const QString& label, const QString& databaseName, int containmentIndex);
// Whether a cell is painted as a face (the grid's look of what cannot be set): a category
// label, a category row's empty value cell, and both cells of the containment settings
// while containment is none.
[[nodiscard]] bool optionPainted(const QString& label, int column, const QString& cellText, int containmentIndex);
// The four rows typed as plain text rather than picked.
[[nodiscard]] bool optionPlainText(const QString& label);
// The value cell's drop-down: the row's list, the server's languages for 既定の言語, none for
// plain-text rows.
[[nodiscard]] QStringList optionPickList(const QString& label, const QStringList& languages);
// The value of a row of the model; empty when the row is absent.
[[nodiscard]] QString optionValue(const DatabaseDef& def, const QString& label);

// ---- window rules -----------------------------------------------------------------------------

// Azure's size and edition stay compatible: a size of 1 or 5 GB takes Web, 10 GB and more
// Business; Business takes at least 10 GB, Web at most 5 GB (choosing it above goes to 1 GB).
struct AzureTier {
    int size = 0;      // AzureSizeEntries()
    int edition = 0;   // AzureEditionEntries()
    bool operator==(const AzureTier&) const = default;
};
[[nodiscard]] AzureTier coupleAzureTier(AzureTier tier, bool sizeChosen);

// The one-window key: "データベース - " + schema + "." + name + " @ " + server + "." + database,
// the connection's texts untrimmed.
[[nodiscard]] QString DatabaseWindowKey(const QString& schema, const QString& name, const QString& server,
                                        const QString& database);
// The logical names of a new database's first two files follow its name.
void renameDefaultFiles(QList<QStringList>& files, const QString& name);
