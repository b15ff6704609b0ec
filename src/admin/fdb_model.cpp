/*
 * Supplies the fixed choice lists and the plain rules behind the database window, working on texts
 * and indexes without touching a server or a control. The option functions share one static table:
 * a version filters it into the rows of a page, and a label finds its rule again, from which
 * input, drop-down and paint follow. The compatibility functions hand around entry texts with an
 * index and read the level back out of the text. Labels and entry texts therefore act as keys, and
 * changing one changes behaviour as well as display.
 */
#include "admin/fdb_model.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// DatabaseDef::recoveryIndex is a position in this list, so the order is part of the model.
QStringList RecoveryEntries()
{
    return {u"完全"_s, u"一括"_s, u"単純"_s};
}

// The positions carry meaning: optionEditable tests for 1 (部分) and optionPainted for 0 (なし).
QStringList ContainmentEntries()
{
    return {u"なし"_s, u"部分"_s};
}

// coupleAzureTier treats index 2, 10GB, as the border between the editions, so an entry inserted
// before it would shift that border.
QStringList AzureSizeEntries()
{
    return {u"1GB"_s, u"5GB"_s, u"10GB"_s, u"20GB"_s, u"30GB"_s, u"40GB"_s, u"50GB"_s};
}

// coupleAzureTier relies on these positions too: 0 is Web, 1 is Business.
QStringList AzureEditionEntries()
{
    return {u"Web"_s, u"Business"_s};
}

// ---- compatibility levels -------------------------------------------------------------------

namespace {

// The level stands twice, as a number and inside the entry's parentheses. levelRange filters by
// the number while compatLevel parses the text, so the two must agree.
struct CompatLevel {
    int level;
    const char16_t* entry;
};

// Ascending order matters: levelRange keeps it, and CompatibilityEntries selects the last entry as
// the highest level.
constexpr CompatLevel kLevels[] = {
    {70, u"SQL Server 7.0 (70)"},    {80, u"SQL Server 2000 (80)"},   {90, u"SQL Server 2005 (90)"},
    {100, u"SQL Server 2008 (100)"}, {110, u"SQL Server 2012 (110)"}, {120, u"SQL Server 2014 (120)"},
    {130, u"SQL Server 2016 (130)"}, {140, u"SQL Server 2017 (140)"}, {150, u"SQL Server 2019 (150)"},
    {160, u"SQL Server 2022 (160)"},
};

// Both ends are included: 80 to 100 gives the entries for 80, 90 and 100.
QStringList levelRange(int first, int last)
{
    QStringList out;
    for (const CompatLevel& l : kLevels)
        if (l.level >= first && l.level <= last)
            out << QString::fromUtf16(l.entry);
    return out;
}

} // namespace

// With azure set, reportedVersion is not looked at. Version 10 gives three entries, 80 to 100,
// with index 2 selected.
CompatChoice CompatibilityEntries(int reportedVersion, bool azure)
{
    CompatChoice choice;
    if (azure) {
        choice.entries = levelRange(100, 130);
    } else {
        switch (reportedVersion) {
        case 8: choice.entries = levelRange(70, 80); break;
        case 9: choice.entries = levelRange(70, 90); break;
        case 10: choice.entries = levelRange(80, 100); break;
        case 11: choice.entries = levelRange(90, 110); break;
        case 12: choice.entries = levelRange(100, 120); break;
        case 13: choice.entries = levelRange(100, 130); break;
        case 14: choice.entries = levelRange(100, 140); break;
        case 15: choice.entries = levelRange(100, 150); break;
        case 16: choice.entries = levelRange(100, 160); break;
        // Versions below 8 land here too, not just the ones newer than the list.
        default: choice.entries = levelRange(70, 160); break;
        }
    }
    // Each range above matches at least one level, so the index cannot become -1 here.
    choice.index = int(choice.entries.size()) - 1;
    return choice;
}

int compatLevel(const QStringList& entries, int index)
{
    // A combo box without a selection reports -1, which ends here as level 0.
    if (index < 0 || index >= entries.size())
        return 0;
    // Anchored at the end and tied to the parentheses, so "SQL Server 7.0 (70)" gives 70 and not
    // the 7 of the product name. Being static, the pattern is built once.
    static const QRegularExpression level(u"\\((\\d+)\\)\\s*$"_s);
    const QRegularExpressionMatch m = level.match(entries[index]);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Compares parsed levels rather than texts, so the wording of an entry does not matter. It changes
// the list only when no entry names the level.
void selectCompatLevel(CompatChoice& choice, int level)
{
    for (int i = 0; i < choice.entries.size(); ++i) {
        if (compatLevel(choice.entries, i) == level) {
            choice.index = i;
            return;
        }
    }
    // The parentheses are needed: compatLevel must be able to read the level back from this text,
    // as in "(65)" giving 65.
    choice.entries << u"(%1)"_s.arg(level);
    choice.index = int(choice.entries.size()) - 1;
}

// ---- option rows ----------------------------------------------------------------------------

const QList<OptionRowRule>& OptionRowRules()
{
    using P = OptionPick;
    using E = OptionEdit;
    // The order here is the order on the page. The label is the key for the lookups below, so it
    // must stay unique and match the text in the grid's first column exactly. Rows with P::None
    // are all E::Never as well, which is why optionPickList needs no list for them. A category row
    // is recognised by the ■ at the start of its label, not by a field.
    static const QList<OptionRowRule> rows = {
        {u"■File Stream"_s, 11, QString(), u"FileStream"_s, P::None, E::Never},
        {u"FILESTREAM ディレクトリ名"_s, 11, QString(), u"DirectoryName"_s, P::Text, E::Always},
        {u"FILESTREAM 非トランザクションアクセス"_s, 11, u"OFF"_s, u"NonTransactedAccess"_s, P::FileStreamAccess, E::Always},
        {u"■Service Broker"_s, 10, QString(), u"ServiceBroker"_s, P::None, E::Never},
        {u"Brokerが有効"_s, 10, u"OFF"_s, u"BrokerEnabled"_s, P::OnOff, E::Always},
        {u"Brokerの優先度の許可"_s, 10, u"OFF"_s, u"HonorBrokerPriority"_s, P::OnOff, E::Always},
        {u"Service Broker識別子"_s, 10, u"00000000-0000-0000-0000-000000000000"_s, u"ServiceBrokerGuid"_s, P::None,
         E::Never},
        {u"■カーソル"_s, 9, QString(), u"カーソル"_s, P::None, E::Never},
        {u"コミットでカーソルを閉じる"_s, 9, u"OFF"_s, u"CursorCloseOnCommit"_s, P::OnOff, E::Always},
        {u"既定のカーソル"_s, 9, u"GLOBAL"_s, u"LocalCursorDefault"_s, P::Cursor, E::Always},
        {u"■コンテインメント"_s, 11, QString(), u"コンテインメント"_s, P::None, E::Never},
        {u"2桁表記の年の基準になる年"_s, 11, u"2049"_s, u"TwoDigitYearCutoff"_s, P::Text, E::ContainmentPartial},
        {u"ノイズワード変換"_s, 11, u"OFF"_s, u"TransformNoiseWords"_s, P::OnOff, E::ContainmentPartial},
        {u"既定のフルテキスト言語のLCID"_s, 11, u"1041"_s, u"DefaultFulltextLanguageLcid"_s, P::Text,
         E::ContainmentPartial},
        {u"既定の言語"_s, 11, u"Japanese"_s, QString(), P::Language, E::ContainmentPartial},
        {u"入れ子になったトリガーが有効"_s, 11, u"ON"_s, u"NestedTriggers"_s, P::OnOff, E::ContainmentPartial},
        {u"■その他"_s, 9, QString(), u"その他"_s, P::None, E::Never},
        {u"ANSI NULL既定値"_s, 9, u"OFF"_s, u"AnsiNullDefault"_s, P::OnOff, E::Always},
        {u"ANSI NULL有効"_s, 9, u"OFF"_s, u"AnsiNulls"_s, P::OnOff, E::Always},
        {u"ANSI PADDING有効"_s, 9, u"OFF"_s, u"AnsiPadding"_s, P::OnOff, E::Always},
        {u"ANSI警告有効"_s, 9, u"OFF"_s, u"AnsiWarnings"_s, P::OnOff, E::Always},
        // Each of these three shows the option its statement sets (READ_COMMITTED_SNAPSHOT,
        // CONCAT_NULL_YIELDS_NULL, ALLOW_SNAPSHOT_ISOLATION), so a script of the database
        // reproduces it and a change of the row alters that option.
        {u"Is Read Committed Snapshot On"_s, 11, u"OFF"_s, u"ReadCommittedSnapshot"_s, P::OnOff, E::Always},
        {u"NULLとの連結でNULLを使用"_s, 9, u"OFF"_s, u"ConcatNullYieldsNull"_s, P::OnOff, E::Always},
        {u"VarDecimalストレージ形式有効"_s, 10, u"ON"_s, QString(), P::None, E::Never},
        {u"スナップショット分離を許可"_s, 11, u"OFF"_s, u"SnapshotIsolationState"_s, P::OnOff, E::Always},
        {u"パラメーター化"_s, 9, u"SIMPLE"_s, u"ParameterizationForced"_s, P::Parameterization, E::Always},
        {u"引用符で囲まれた識別子有効"_s, 9, u"OFF"_s, u"QuotedIdentifiersEnabled"_s, P::OnOff, E::Always},
        {u"再帰トリガー有効"_s, 9, u"OFF"_s, u"RecursiveTriggersEnabled"_s, P::OnOff, E::Always},
        {u"算術アボート有効"_s, 9, u"OFF"_s, u"Arithabort"_s, P::OnOff, E::Always},
        {u"信頼可能"_s, 9, u"OFF"_s, u"Trustworthy"_s, P::None, E::Never},
        {u"数値丸め処理アボート"_s, 9, u"OFF"_s, u"NumericRoundabort"_s, P::OnOff, E::Always},
        {u"日付の相関関係の最適化有効"_s, 9, u"OFF"_s, u"DateCorrelation"_s, P::OnOff, E::Always},
        {u"複数データベースの組合せ所有権有効"_s, 9, u"OFF"_s, u"DbChaining"_s, P::OnOff, E::NotSystemDatabase},
        {u"■自動"_s, 9, QString(), u"自動"_s, P::None, E::Never},
        {u"自動圧縮"_s, 9, u"OFF"_s, u"AutoShrink"_s, P::OnOff, E::Always},
        {u"自動終了"_s, 9, u"OFF"_s, u"AutoClose"_s, P::OnOff, E::Always},
        {u"統計の自動更新"_s, 9, u"ON"_s, u"AutoUpdateStatistics"_s, P::OnOff, E::Always},
        {u"統計の自動作成"_s, 9, u"ON"_s, u"AutoCreateStatistics"_s, P::OnOff, E::Always},
        {u"統計の非同期的自動更新"_s, 9, u"OFF"_s, u"AutoUpdateStatsAsync"_s, P::OnOff, E::Always},
        {u"■状態"_s, 9, QString(), u"状態"_s, P::None, E::Never},
        {u"アクセスの制限"_s, 9, u"MULTI_USER"_s, u"UserAccess"_s, P::UserAccess, E::Always},
        {u"データベース状態"_s, 9, u"Unknown"_s, u"StateDesc"_s, P::None, E::Never},
        {u"暗号化有効"_s, 10, u"OFF"_s, u"Encrypted"_s, P::OnOff, E::Always},
        {u"読み取り専用データベース"_s, 9, u"READ_WRITE"_s, u"ReadOnly"_s, P::ReadOnly, E::Always},
        {u"■復旧"_s, 9, QString(), u"復旧"_s, P::None, E::Never},
        {u"ターゲットの復旧時間(秒)"_s, 11, u"1"_s, u"TargetRecoveryTimeInSeconds"_s, P::Text, E::Always},
        {u"ページ確認"_s, 9, u"CHECKSUM"_s, u"PageVerify"_s, P::PageVerify, E::Always},
    };
    return rows;
}

// Rows keep their table position, so those a newer version adds can come before older ones: on 9
// the page starts with the cursor block, on 10 with Service Broker, on 11 with File Stream.
QList<OptionRowRule> optionRowsFor(int version)
{
    QList<OptionRowRule> out;
    if (version < 9)
        return out;
    for (const OptionRowRule& row : OptionRowRules())
        if (version >= row.fromVersion)
            out << row;
    return out;
}

// The pointer leads into the static table, so it stays valid after the call and must not be
// deleted. An unknown or empty label gives null, which callers have to handle.
const OptionRowRule* optionRowRule(const QString& label)
{
    for (const OptionRowRule& row : OptionRowRules())
        if (row.label == label)
            return &row;
    return nullptr;
}

// Category rows are included, with an empty value, so the result can go into the grid row by row.
QList<DatabaseOptionRow> newOptionRows(int version)
{
    QList<DatabaseOptionRow> out;
    for (const OptionRowRule& row : optionRowsFor(version))
        out << DatabaseOptionRow{row.label, row.newValue};
    return out;
}

bool isOptionCategory(const QString& label)
{
    return label.startsWith(u'■');
}

bool isContainmentSetting(const QString& label)
{
    const OptionRowRule* row = optionRowRule(label);
    return row && row->edit == OptionEdit::ContainmentPartial;
}

bool optionEditable(const QString& label, const QString& databaseName, int containmentIndex)
{
    const OptionRowRule* row = optionRowRule(label);
    // A label outside the table takes no input.
    if (!row)
        return false;
    switch (row->edit) {
    case OptionEdit::Never:
        return false;
    case OptionEdit::Always:
        return true;
    case OptionEdit::ContainmentPartial:
        // An index of -1, nothing selected, refuses input just as 0 does.
        return containmentIndex == 1;
    case OptionEdit::NotSystemDatabase:
        return databaseName != u"master"_s && databaseName != u"model"_s && databaseName != u"tempdb"_s;
    }
    return false;
}

bool optionPainted(const QString& label, int column, const QString& cellText, int containmentIndex)
{
    // Tested before the column, because both cells of such a row get the face. An index of -1 does
    // not match, so the cells stay unpainted then although optionEditable refuses them.
    if (containmentIndex == 0 && isContainmentSetting(label))
        return true;
    if (column == 0)
        return isOptionCategory(label);
    // A value cell gets the face only while empty; text in a category row's value cell would keep
    // the normal look.
    return cellText.isEmpty() && label.contains(u'■');
}

bool optionPlainText(const QString& label)
{
    const OptionRowRule* row = optionRowRule(label);
    return row && row->pick == OptionPick::Text;
}

QStringList optionPickList(const QString& label, const QStringList& languages)
{
    const OptionRowRule* row = optionRowRule(label);
    // An unknown label is treated like an on/off row and gets ON and OFF.
    switch (row ? row->pick : OptionPick::OnOff) {
    case OptionPick::Text:
        return {};
    case OptionPick::FileStreamAccess:
        return {u"OFF"_s, u"READ_ONLY"_s, u"FULL"_s};
    case OptionPick::Cursor:
        return {u"LOCAL"_s, u"GLOBAL"_s};
    case OptionPick::Language:
        // The one list that comes from the caller, since it is the server's; it is as empty as
        // what was passed in.
        return languages;
    case OptionPick::Parameterization:
        return {u"FORCED"_s, u"SIMPLE"_s};
    case OptionPick::UserAccess:
        return {u"MULTI_USER"_s, u"SINGLE_USER"_s, u"RESTRICTED_USER"_s};
    case OptionPick::ReadOnly:
        return {u"READ_ONLY"_s, u"READ_WRITE"_s};
    case OptionPick::PageVerify:
        return {u"NONE"_s, u"TORN_PAGE_DETECTION"_s, u"CHECKSUM"_s};
    case OptionPick::None:
    case OptionPick::OnOff:
        break;
    }
    return {u"ON"_s, u"OFF"_s};
}

// An absent row and a row with an empty value give the same result, so a caller cannot tell them
// apart.
QString optionValue(const DatabaseDef& def, const QString& label)
{
    for (const DatabaseOptionRow& row : def.options)
        if (row.label == label)
            return row.value;
    return QString();
}

// ---- window rules -----------------------------------------------------------------------------

AzureTier coupleAzureTier(AzureTier tier, bool sizeChosen)
{
    // These are indexes into AzureSizeEntries() and AzureEditionEntries(), not gigabytes: 2 is the
    // position of "10GB".
    constexpr int kTenGB = 2;
    constexpr int kWeb = 0;
    constexpr int kBusiness = 1;
    // The side just chosen stands and the other gives way. Size 1 (5GB) with Business becomes Web
    // when the size was chosen, but moves to size 2 (10GB) when the edition was. A pair that
    // already fits comes back unchanged.
    if (sizeChosen) {
        if (tier.size < kTenGB && tier.edition == kBusiness)
            tier.edition = kWeb;
        else if (tier.size >= kTenGB && tier.edition == kWeb)
            tier.edition = kBusiness;
    } else if (tier.edition == kBusiness && tier.size < kTenGB) {
        tier.size = kTenGB;
    } else if (tier.edition == kWeb && tier.size >= kTenGB) {
        // Web chosen at size 4 (30GB) falls to the first entry, 1GB, rather than to the nearest
        // one Web allows.
        tier.size = 0;
    }
    return tier;
}

QString DatabaseWindowKey(const QString& schema, const QString& name, const QString& server, const QString& database)
{
    return u"データベース - "_s + schema + u'.' + name + u" @ "_s + server + u'.' + database;
}

// Goes by position, not by file type: for the name Sales, row 0 becomes "Sales" and row 1
// "Sales_log". Missing rows, or rows too short to hold a name, are left alone.
void renameDefaultFiles(QList<QStringList>& files, const QString& name)
{
    if (!files.isEmpty() && files[0].size() > kFileName)
        files[0][kFileName] = name;
    if (files.size() > 1 && files[1].size() > kFileName)
        files[1][kFileName] = name + u"_log"_s;
}
