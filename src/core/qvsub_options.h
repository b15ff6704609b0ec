#pragma once
// The option records every window reads directly, their global instances, and their load
// and save between memory and the settings store. A default-constructed record holds the
// built-in defaults, except the folder options: those depend on the start-up folders and
// are filled by LoadOptions (see DefaultOption() and the other Default...() functions).
#include <QString>
#include <QStringList>

#include <functional>

class TqvRegistry;

// The page a definition window opens on.
enum TOpenMode : quint8 { omDefine = 0, omSource = 1, omData = 2, omCross = 3, omGrant = 4 };
// What heads the columns of clipboard and workbook output.
enum TTitleMode : quint8 { tmColumnName = 0, tmComment = 1, tmNone = 2 };
enum TPrinterOrientation : quint8 { poPortrait = 0, poLandscape = 1 };

// The default font of grids, printing and editors; resolved to an installed monospace CJK
// font when applied.
inline const QString kDefaultFontName = QStringLiteral("ＭＳ ゴシック");

struct TqvOption {
    int TreeSort = 0;   // 0 database then object type, 1 object type then database
    bool ShowLevel0 = true;
    bool ShowLevel1 = true;
    bool ShowTable = true;
    bool ShowIndex = true;
    bool ShowView = true;
    bool ShowProc = true;
    bool ShowFunc = true;
    bool ShowTrigger = true;
    bool ShowSeq = true;
    bool ShowSynonym = true;
    bool ShowConst = true;
    TOpenMode OpenMode = omDefine;
    bool UserFirst = false;
    bool TreeData = true;
    bool Progress = true;
    bool RowSelect = false;
    bool DelErr = false;
    bool Find = true;
    bool FindAuto = true;
    bool DefaultAutoQuote = false;
    bool ShowSysObj = false;
    bool ShowDDL = false;
    bool CloseDDL = true;
    bool BackupData = true;
    bool PurgeTable = false;
    bool ShowStorageSource = true;
    bool ShowColumnSource = true;
    bool SaveBeforeSrc = false;
    bool SaveBeforeSrcDialog = false;
    bool SaveBeforeSrcRenum = false;
    bool SaveBeforeSrcHead = false;
    QString SaveBeforeSrcDir;   // default AppDataDir
    bool SaveAfterSrc = false;
    bool SaveAfterSrcDialog = false;
    bool SaveAfterSrcRenum = false;
    bool SaveAfterSrcHead = false;
    QString SaveAfterSrcDir;    // default AppDataDir
    bool ShowFragment = false;
    int DataFontSize = 10;
    QString DataFontName = kDefaultFontName;
    int DataShowMode = 0;       // horizontal grid alignment: 0 standard, 1 left, 2 right
    int DataColWidthV = 30;
    int DataColWidthH = 20;
    bool Draw100ColOver = false;
    bool ShowWhereGrid = true;
    bool WhereAutoQuote = true;
    bool ShowNull = true;
    int DefTopRecord = 1000;
    QString DateFormat = QStringLiteral("yyyy/MM/dd");
    QString TimeFormat = QStringLiteral("HH:mm:ss");
    bool AddStripe = true;
    bool CurrecyInNumericFormat = false;
    int SQLBuf = 32;
    bool UsePartial = true;
    int DiagramFontSize = 9;
    QString DiagramFontName = kDefaultFontName;
    int GridFontSize = 9;
    QString GridFontName = kDefaultFontName;
    TTitleMode PasteTitle = tmColumnName;
    int PasteColumn = 0;        // 0 tab, 1 comma
    bool PasteDialog = false;
    QString FileDir;            // default DocumentDir
    QString ExcelDir;           // default DocumentDir
    QString ScrExecDir;
    QString ExcelSheet;
    QString ExcelForm;
    int ExcelTop = 0;
    int ExcelLeft = 0;
    QString ExcelFormMatrix;    // default AppDataDir + "xlsdef/qvmatrix.xlsx"
    int ExcelMatrixRow = 60;
    int ExcelMatrixCol = 30;
    TTitleMode ExcelTitle = tmColumnName;
    int ExcelMode = 0;          // 0 vertical, 1 horizontal
    bool ExcelRefresh = false;
    bool ExcelDialog = false;
    int CrossLevel = 3;
    int DataGenCommit = 50;
    bool UpdateMode = true;
    bool ScriptErrStop = false;
    bool ScriptCompDel = false;
    bool UseLowerName = true;   // stored as "UserLowerName"
    bool AutoTran = false;
    bool CodeAssist = true;
    QString TempDir;            // default AppDataDir + "temp/"
    QString ExcelExt;           // read but never written
    int IdxReorganize = 5;
    int IdxRebuild = 31;
    int Encoding = 2;           // 0 ANSI (CP932), 1 UTF-7, 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE
    QString DTS_EXE;
    QString SPF_EXE;
    QString MS_EXE;
    bool MS_Cooperation = false;
    int SleepTime = 70;
    bool CheckInternet = false;

    bool operator==(const TqvOption&) const = default;
};

struct TqvPrintOption {
    TPrinterOrientation Orientation = poPortrait;
    int MMLeftMargin = 20;
    int MMTopMargin = 20;
    int MMRightMargin = 20;
    int MMBottomMargin = 20;
    QString FontName = kDefaultFontName;
    int FontSize = 10;

    bool operator==(const TqvPrintOption&) const = default;
};

struct TScriptOption {
    bool OneScript = false;
    bool Dir = false;           // stored as "SubDir"
    bool SameName = true;
    QString Path;               // default DocumentDir
    QStringList NameTable;
    int Database = 3;           // 0 always, 1 unlike the login's, 2 unlike the owner's, 3 never
    int Owner = 2;              // stored as "Schema"; the same choices
    bool Index = false;
    bool Insert = false;
    int InsertMode = 0;         // 0 own script, 1 separate folder, 2 separate file
    bool Filegroup = true;      // stored as "FileGroup"
    bool ViewCol = true;
    bool Grant = false;
    int GrantMode = 0;
    bool NullLine = false;
    bool Drop = false;
    bool MaskOutput = true;

    bool operator==(const TScriptOption&) const = default;
};

struct TAttachOption {
    QString Path;

    bool operator==(const TAttachOption&) const = default;
};

struct TLoadOption {
    QString SaveDir;            // default DocumentDir
    bool WriteCtlFile = true;
    bool WriteDataFile = true;
    QString ControlFile;        // not stored
    QString DataFile;           // not stored
    QString LogFile;
    QString BadFile;
    bool Windows = false;
    QString UserID;
    QString Pass;               // kept in the desktop secret service, never in the settings
    int FirstRow = 0;
    int LastRow = 0;
    int Errors = 50;
    int Rows = 0;
    int BindSize = 4096;
    bool Quoted = false;
    bool Background = false;
    QString Loader;

    bool operator==(const TLoadOption&) const = default;
};

// The trace folder: Path is the folder as the server names it (one line), LocalPath the same
// folder as this machine reaches it (empty: the same text), since the server writes the trace
// files and the program only lists them.
struct TTrcOption {
    QStringList Path;
    QString LocalPath;

    bool operator==(const TTrcOption&) const = default;
};

// Filters of the comparison result list ("Equrl" and "NotEqurl" are the stored names).
struct TCompOption {
    bool Equrl = true;
    bool NotEqurl = true;
    bool Only1 = true;
    bool Only2 = true;

    bool operator==(const TCompOption&) const = default;
};

struct TLockOption {
    bool ShowSysObj = true;

    bool operator==(const TLockOption&) const = default;
};

// SQL formatter settings: each is the position of the choice in the options dialogs.
struct TFormatOption {
    int Indent = 4;             // width of one indentation step
    int ItemReturn = 0;         // 0 each list item on its own line, 1 no break between items
    int ReservePos = 0;         // 0 keywords right-aligned, 1 left-aligned
    int CommaPos = 0;           // 0 comma at line start, 1 at line end
    int AndPos = 0;             // 0 AND/OR at line start, 1 at line end
    int ReserveTrans = 0;       // keywords: 0 upper, 1 lower, 2 unchanged
    int ItemTrans = 0;          // other words: 0 upper, 1 lower, 2 unchanged

    bool operator==(const TFormatOption&) const = default;
};

// Code-assist switches and the editor frame's palette; kept with the editor settings.
struct TEditorOption {
    bool CodeAssistCallOfDot = true;
    bool CodeAssistDelayShow = true;
    int CodeAssistDelayTime = 800;
    bool ShowToolPalette = true;

    bool operator==(const TEditorOption&) const = default;
};

extern TqvOption Option;
extern TqvPrintOption PrintOption;
extern TScriptOption ScriptOption;
extern TAttachOption AttachOption;
extern TLoadOption LoadOption;
extern TTrcOption TrcOption;
extern TCompOption CompOption;
extern TLockOption LockOption;
extern TFormatOption FormatOption;
extern TEditorOption EditorOption;

// The records with every default filled in, folders taken from the start-up globals.
TqvOption DefaultOption();
TScriptOption DefaultScriptOption();
TLoadOption DefaultLoadOption();

// Fills every record from the settings (missing, mistyped or out-of-range values take
// their defaults) and applies the "Version" rule. Never fails.
void LoadOptions();
// Writes every record back. Throws SettingsError when the settings file cannot be written.
void SaveOptions();

// The steps of LoadOptions and SaveOptions that belong to the editor property set and the
// main window's actions (keys SHORTCUT, RESERVE and EDITOR). The library that owns those
// installs them; a step not installed does nothing. Each step opens and closes its own key.
struct TqvOptionSteps {
    std::function<void()> LoadShortcut;
    std::function<void()> LoadReserve;
    std::function<void()> LoadEditor;
    std::function<void()> SaveShortcut;
    std::function<void()> SaveEditor;
    std::function<void()> SaveReserve;
};
void SetEditorOptionSteps(TqvOptionSteps steps);
// The EditorOption values of the EDITOR key, for its steps: read from and written to the
// registry's current key.
void ReadEditorOption(const TqvRegistry& reg);
void WriteEditorOption(TqvRegistry& reg);

// Empties every record back to its built-in defaults (the shared unit's shut-down).
void ResetOptions();

// Why passwords cannot be kept between sessions (no secret service answered), in the
// user's language; empty while they can. A window that needs a password it does not
// have asks for it and shows this text.
QString PasswordStorageProblem();
