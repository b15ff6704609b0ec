/*
 * Checks how the global option records are loaded from and saved to a settings file in a temporary
 * home folder. The fixture opens that file in a unit scope; a test loads, changes the records,
 * saves, and often restarts the unit to see what was really kept. The loader's password takes a
 * separate path through a secret store, which the fixture replaces with one in memory. The store
 * behind Registry belongs to the current unit, so the tests take a reference to it only after
 * their last restart.
 */
#include "core/qvsub_options.h"

#include "core/qvsub.h"
#include "core/qvsub_options_fields.h"
#include "platform/secrets/secretstore.h"

#include "support/qvtest.h"

#include <QFile>

namespace qvsub_options_test {

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = RegistryPath();

// Gives each test its own settings file and secret store. The secret store belongs to the fixture
// and not to the unit, so its contents outlive restart(), as a real keyring outlives the program.
class OptionsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Remember the installed store first, then install the test's own before the unit starts,
        // so that nothing done at start-up can reach the former one.
        previousSecrets = SecretStore::instance();
        SecretStore::setInstance(secrets);
        startUnit();
    }
    void TearDown() override
    {
        // The unit goes first, while the test's secret store is still installed.
        unit.reset();
        // Back to the process's in-memory store: a later test must never reach a real keyring.
        SecretStore::setInstance(previousSecrets);
    }

    QString file() const { return home.configDir() + u"/test-settings.json"_s; }
    void startUnit()
    {
        // Destroy the old unit before the new one is built. The assignment below alone would build
        // the new scope first, and two units would be open on the same file at once.
        unit.reset();
        QvSubStartup s;
        s.store = SettingsStore::openFile(file());
        unit = std::make_unique<QvSubScope>(s);
    }
    // A new process: everything in memory is gone, the settings file stays.
    void restart() { startUnit(); }

    // The key is appended to the root as it stands, so it is either empty, for the root itself, or
    // begins with a backslash.
    void writeRoot(const QString& key, const QString& name, const SettingsValue& v)
    {
        Registry->store().setValue(kRoot + key, name, v);
    }
    QByteArray fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<SecretStore> previousSecrets;
    std::unique_ptr<QvSubScope> unit;
};

// Changes one field to a value its load will accept and that differs from def.
template <class R>
void changeField(const TqvOptionField<R>& f, const R& def, R& rec, int salt)
{
    // The field holds a pointer to a member of one of several types. The visitor is compiled once
    // for each, and if constexpr drops the branches that would not compile for that type.
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(rec.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                rec.*member = !(def.*member);
            } else if constexpr (std::is_same_v<T, QString>) {
                // The salt differs from field to field, so two texts swapped on the way would
                // show; the non-ASCII character also tests the encoding.
                rec.*member = u"値-%1"_s.arg(salt);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                rec.*member = QStringList{u"一"_s, QString::number(salt), u"three"_s};
            } else {
                const int d = static_cast<int>(def.*member);
                // A bounded field moves to the next value and wraps at the end: a default of 2
                // becomes 3 if the maximum is 3, and the minimum if the maximum is 2. It needs at
                // least two values, or the result equals the default.
                const int v = d + 1 <= f.max ? d + 1 : f.min;
                // Without an upper bound the value is the default plus 17 plus the salt: 50 with
                // salt 3 gives 70.
                rec.*member = static_cast<T>(f.max == INT_MAX ? d + 17 + salt : v);
            }
        },
        f.member);
}

// Starts from the defaults and changes the fields in table order, with salts from 1, so the same
// table gives the same record on each call. A field added to the table is covered without a change
// here.
template <class R>
R changedRecord(std::span<const TqvOptionField<R>> fields, const R& def)
{
    R rec = def;
    int salt = 0;
    for (const auto& f : fields)
        changeField(f, def, rec, ++salt);
    return rec;
}

} // namespace

TEST_F(OptionsTest, FirstStartGivesDefaultsAndWritesVersion)
{
    LoadOptions();
    EXPECT_EQ(Option, DefaultOption());
    EXPECT_EQ(PrintOption, TqvPrintOption{});
    EXPECT_EQ(ScriptOption, DefaultScriptOption());
    EXPECT_EQ(LoadOption, DefaultLoadOption());
    EXPECT_EQ(AttachOption, TAttachOption{});
    EXPECT_EQ(TrcOption, TTrcOption{});
    EXPECT_EQ(CompOption, TCompOption{});
    EXPECT_EQ(LockOption, TLockOption{});
    EXPECT_EQ(FormatOption, TFormatOption{});
    EXPECT_EQ(Option.TempDir, AppDataDir + u"temp/"_s);
    EXPECT_EQ(Option.FileDir, DocumentDir);
    EXPECT_EQ(Option.DateFormat, u"yyyy/MM/dd"_s);
    EXPECT_EQ(FormatOption.Indent, 4);
    EXPECT_TRUE(Option.UseLowerName);
    EXPECT_EQ(Option.Encoding, 2);

    // Only a load has run so far, no save: the load itself has to write the version and create the
    // eight keys below, and they must survive the restart.
    restart();
    EXPECT_EQ(Registry->store().value(kRoot, u"Version"_s), SettingsValue(quint32(80004)));
    for (const QString& key : {u"PRINTOPTION"_s, u"TEXTOUT"_s, u"ATTACH"_s, u"LOADER"_s, u"TRACE"_s,
                               u"COMP"_s, u"LOCK"_s, u"FORMAT"_s})
        EXPECT_TRUE(Registry->store().keyExists(kRoot + u'\\' + key)) << key.toStdString();
}

// The stored names and first-start values, written out independently of the field tables
// so that a renamed value or a changed default shows up here. Folder values are the
// start-up folders.
TEST_F(OptionsTest, FirstStartStoresEveryDocumentedNameWithItsDefault)
{
    using V = SettingsValue;
    // Switches are stored as the numbers 1 and 0, and an empty text is stored as a value of its
    // own instead of being left out.
    const V yes = quint32(1), no = quint32(0), none = QString();
    const V font = u"ＭＳ ゴシック"_s;
    const V docs = DocumentDir, data = AppDataDir;
    struct Stored { const char16_t* name; V value; };
    struct Key { const char16_t* key; std::vector<Stored> values; };
    // The names stand here exactly as stored, with spellings such as CurrecyInNumericFormat and
    // UserLowerName. A load finds a value by its name, so a changed spelling would lose the
    // settings users already have.
    const Key keys[] = {
        {u"", {
            {u"Version", quint32(80004)},
            {u"TreeSort", quint32(0)}, {u"ShowLevel0", yes}, {u"ShowLevel1", yes},
            {u"TypeTable", yes}, {u"TypeIndex", yes}, {u"TypeView", yes}, {u"TypeProc", yes},
            {u"TypeFunc", yes}, {u"TypeTrigger", yes}, {u"TypeSeq", yes}, {u"TypeSynonym", yes},
            {u"TypeConst", yes}, {u"OpenMode", quint32(0)}, {u"UserFirst", no}, {u"TreeData", yes},
            {u"Progress", yes}, {u"RowSelect", no}, {u"DelErr", no}, {u"Find", yes}, {u"FindAuto", yes},
            {u"DefaultAutoQuote", no}, {u"ShowSysObj", no}, {u"ShowDDL", no}, {u"CloseDDL", yes},
            {u"BackupData", yes}, {u"PurgeTable", no}, {u"ShowStorageSource", yes},
            {u"ShowColumnSource", yes}, {u"SaveBeforeSource", no}, {u"SaveBeforeSrcDialog", no},
            {u"SaveBeforeSrcRenum", no}, {u"SaveBeforeSrcHead", no}, {u"SaveBeforeSrcDir", data},
            {u"SaveAfterSource", no}, {u"SaveAfterSrcDialog", no}, {u"SaveAfterSrcRenum", no},
            {u"SaveAfterSrcHead", no}, {u"SaveAfterSrcDir", data}, {u"ShowFragment", no},
            {u"DataFontSize", quint32(10)}, {u"DataFontName", font}, {u"DataShowMode", quint32(0)},
            {u"DataColWidthV", quint32(30)}, {u"DataColWidthH", quint32(20)}, {u"Draw100ColOver", no},
            {u"ShowWhereGrid", yes}, {u"WhereAutoQuote", yes}, {u"ShowNull", yes},
            {u"DefTopRecord", quint32(1000)}, {u"DateFormat", u"yyyy/MM/dd"_s},
            {u"TimeFormat", u"HH:mm:ss"_s}, {u"AddStripe", yes}, {u"CurrecyInNumericFormat", no},
            {u"SQLBuf", quint32(32)}, {u"UsePartial", yes}, {u"DiagramFontSize", quint32(9)},
            {u"DiagramFontName", font}, {u"GridFontSize", quint32(9)}, {u"GridFontName", font},
            {u"PasteTitle", quint32(0)}, {u"PasteColumn", quint32(0)}, {u"PasteDialog", no},
            {u"FileDir", docs}, {u"ExcelDir", docs}, {u"ScrExecDir", none}, {u"ExcelSheet", none},
            {u"ExcelForm", none}, {u"ExcelTop", quint32(0)}, {u"ExcelLeft", quint32(0)},
            {u"ExcelFormMatrix", AppDataDir + u"xlsdef/qvmatrix.xlsx"_s},
            {u"ExcelMatrixRow", quint32(60)}, {u"ExcelMatrixCol", quint32(30)},
            {u"ExcelTitle", quint32(0)}, {u"ExcelMode", quint32(0)}, {u"ExcelRefresh", no},
            {u"ExcelDialog", no}, {u"CrossLevel", quint32(3)}, {u"DataGenCommit", quint32(50)},
            {u"UpdateMode", yes}, {u"ScriptErrStop", no}, {u"ScriptCompDel", no},
            {u"UserLowerName", yes}, {u"AutoTran", no}, {u"CodeAssist", yes},
            {u"TempDir", AppDataDir + u"temp/"_s}, {u"IdxReorganize", quint32(5)},
            {u"IdxRebuild", quint32(31)}, {u"Encoding", quint32(2)}, {u"DTS_EXE", none},
            {u"SPF_EXE", none}, {u"MS_EXE", none}, {u"MS_Cooperation", no},
            {u"SleepTime", quint32(70)}, {u"CheckInternet", no}}},
        {u"PRINTOPTION", {
            {u"Orientation", quint32(0)}, {u"LeftMargin", quint32(20)}, {u"TopMargin", quint32(20)},
            {u"RightMargin", quint32(20)}, {u"BottomMargin", quint32(20)}, {u"FontName", font},
            {u"FontSize", quint32(10)}}},
        {u"TEXTOUT", {
            {u"OneScript", no}, {u"SubDir", no}, {u"SameName", yes}, {u"Path", docs},
            {u"NameTable", none}, {u"Database", quint32(3)}, {u"Schema", quint32(2)}, {u"Index", no},
            {u"Insert", no}, {u"InsertMode", quint32(0)}, {u"FileGroup", yes}, {u"ViewCol", yes},
            {u"Grant", no}, {u"GrantMode", quint32(0)}, {u"NullLine", no}, {u"Drop", no},
            {u"MaskOutput", yes}}},
        {u"ATTACH", {{u"Path", none}}},
        {u"LOADER", {
            {u"SaveDir", docs}, {u"WriteCtlFile", yes}, {u"WriteDataFile", yes}, {u"LogFile", none},
            {u"BadFile", none}, {u"Windows", no}, {u"UserID", none}, {u"FirstRow", quint32(0)},
            {u"LastRow", quint32(0)}, {u"Errors", quint32(50)}, {u"Rows", quint32(0)},
            {u"BindSize", quint32(4096)}, {u"Quoted", no}, {u"Background", no}, {u"Loader", none},
            {u"PassInKeyring", no}}},
        {u"TRACE", {{u"Path", none}, {u"LocalPath", none}}},
        {u"COMP", {{u"Equrl", yes}, {u"NotEqurl", yes}, {u"Only1", yes}, {u"Only2", yes}}},
        {u"LOCK", {{u"ShowSysObj", yes}}},
        {u"FORMAT", {
            {u"Indent", quint32(4)}, {u"ItemReturn", quint32(0)}, {u"ReservePos", quint32(0)},
            {u"CommaPos", quint32(0)}, {u"AndPos", quint32(0)}, {u"ReserveTrans", quint32(0)},
            {u"ItemTrans", quint32(0)}}},
    };
    LoadOptions();
    SaveOptions();
    restart();
    const SettingsStore& st = Registry->store();
    for (const Key& k : keys) {
        const QString path = k.key[0] ? kRoot + u'\\' + QString::fromUtf16(k.key) : kRoot;
        SCOPED_TRACE(path.toStdString());
        QStringList expectedNames;
        for (const Stored& v : k.values) {
            const QString name = QString::fromUtf16(v.name);
            expectedNames << name;
            EXPECT_EQ(st.value(path, name), std::optional<SettingsValue>(v.value)) << name.toStdString();
        }
        // Sort both lists, since the order in which a key returns its names is not part of the
        // expectation.
        QStringList storedNames = st.valueNames(path);
        storedNames.sort();
        expectedNames.sort();
        EXPECT_EQ(storedNames, expectedNames) << "no value beyond the documented ones";
    }
}

TEST_F(OptionsTest, OlderVersionDeletesWindowLayoutsOnly)
{
    struct Case { const char* why; std::optional<quint32> version; bool guiKept; };
    // The limit is 80004: a missing version and 80003 lose the GUI key, while 80004 and 90000 keep
    // it.
    const Case cases[] = {
        {"no version", std::nullopt, false},
        {"80003", 80003u, false},
        {"80004", 80004u, true},
        {"newer", 90000u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts without the root key, or the version and keys of the case before would
        // still be there.
        Registry->store().deleteKey(kRoot);
        if (c.version)
            writeRoot(QString(), u"Version"_s, *c.version);
        writeRoot(u"\\GUI\\MAIN"_s, u"Left"_s, quint32(10));
        writeRoot(u"\\GUI\\MAIN\\Sub"_s, u"X"_s, quint32(1));
        writeRoot(u"\\DATABASE"_s, u"Sort"_s, u"DB001"_s);
        LoadOptions();
        EXPECT_EQ(Registry->store().keyExists(kRoot + u"\\GUI\\MAIN\\Sub"_s), c.guiKept);
        EXPECT_EQ(Registry->store().keyExists(kRoot + u"\\GUI"_s), c.guiKept);
        EXPECT_TRUE(Registry->store().keyExists(kRoot + u"\\DATABASE"_s));
        // A missing or older version is raised to 80004, but a newer one such as 90000 stays, so a
        // load does not mark newer settings as older ones.
        EXPECT_EQ(Registry->store().value(kRoot, u"Version"_s),
                  SettingsValue(quint32(c.version && *c.version > 80004 ? *c.version : 80004)));
    }
}

TEST_F(OptionsTest, EveryFieldRoundTrips)
{
    LoadOptions();
    const TqvOption option = changedRecord(optionFields(), DefaultOption());
    const TqvPrintOption print = changedRecord(printOptionFields(), TqvPrintOption{});
    const TScriptOption script = changedRecord(scriptOptionFields(), DefaultScriptOption());
    const TAttachOption attach = changedRecord(attachOptionFields(), TAttachOption{});
    TLoadOption load = changedRecord(loadOptionFields(), DefaultLoadOption());
    // The password is set by hand because it travels through the secret store and not as a
    // settings value, yet it has to come back in the same record.
    load.Pass = u"pa ss"_s;
    const TTrcOption trace = changedRecord(trcOptionFields(), TTrcOption{});
    const TCompOption comp = changedRecord(compOptionFields(), TCompOption{});
    const TLockOption lock = changedRecord(lockOptionFields(), TLockOption{});
    const TFormatOption format = changedRecord(formatOptionFields(), TFormatOption{});
    Option = option;
    PrintOption = print;
    ScriptOption = script;
    AttachOption = attach;
    LoadOption = load;
    TrcOption = trace;
    CompOption = comp;
    LockOption = lock;
    FormatOption = format;
    SaveOptions();

    restart();
    LoadOptions();
    EXPECT_EQ(Option, option);
    EXPECT_EQ(PrintOption, print);
    EXPECT_EQ(ScriptOption, script);
    EXPECT_EQ(AttachOption, attach);
    EXPECT_EQ(LoadOption, load);
    EXPECT_EQ(TrcOption, trace);
    EXPECT_EQ(CompOption, comp);
    EXPECT_EQ(LockOption, lock);
    EXPECT_EQ(FormatOption, format);
    // changeField gives a list three entries, so this shows that the stored text was split again
    // and not returned as one entry.
    EXPECT_EQ(ScriptOption.NameTable.size(), 3);
}

TEST_F(OptionsTest, StoredFormsAndTheirExceptions)
{
    LoadOptions();
    // ExcelExt, ControlFile and DataFile get a value here so that their absence from the settings
    // further down shows that a save leaves them out.
    Option.ExcelExt = u".xlsx"_s;
    LoadOption.ControlFile = u"a.fmt"_s;
    LoadOption.DataFile = u"a.dat"_s;
    ScriptOption.NameTable = {u"a"_s, u"b"_s, u"c"_s};
    Option.UseLowerName = false;
    SaveOptions();
    const SettingsStore& st = Registry->store();
    EXPECT_FALSE(st.value(kRoot, u"ExcelExt"_s).has_value());
    EXPECT_FALSE(st.value(kRoot + u"\\LOADER"_s, u"ControlFile"_s).has_value());
    EXPECT_FALSE(st.value(kRoot + u"\\LOADER"_s, u"DataFile"_s).has_value());
    // A list becomes one text with a line end after each entry, the last one included.
    EXPECT_EQ(st.value(kRoot + u"\\TEXTOUT"_s, u"NameTable"_s), SettingsValue(u"a\r\nb\r\nc\r\n"_s));
    EXPECT_EQ(st.value(kRoot, u"UserLowerName"_s), SettingsValue(quint32(0)));
    EXPECT_EQ(st.value(kRoot, u"TypeTable"_s), SettingsValue(quint32(1)));

    // A save does not write ExcelExt, but a load reads it: a value put there by hand is expected
    // in lower case in the record and unchanged in the settings.
    writeRoot(QString(), u"ExcelExt"_s, u".XLSX"_s);
    // An empty date format counts as missing and gives the default, while the changed time format
    // below is kept.
    writeRoot(QString(), u"DateFormat"_s, QString());
    writeRoot(QString(), u"TimeFormat"_s, u"HH:mm:ss.zzz"_s);
    // A lone line feed and a lone carriage return separate entries too, so this text gives /a, /b
    // and /c.
    writeRoot(u"\\TRACE"_s, u"Path"_s, u"/a\n/b\r/c"_s);
    LoadOptions();
    EXPECT_EQ(Option.ExcelExt, u".xlsx"_s);
    EXPECT_EQ(Option.DateFormat, u"yyyy/MM/dd"_s);
    EXPECT_EQ(Option.TimeFormat, u"HH:mm:ss.zzz"_s);
    EXPECT_EQ(TrcOption.Path, (QStringList{u"/a"_s, u"/b"_s, u"/c"_s}));
    SaveOptions();
    EXPECT_EQ(st.value(kRoot, u"ExcelExt"_s), SettingsValue(u".XLSX"_s)) << "a hand-set value stays";
}

TEST_F(OptionsTest, OutOfRangeAndMistypedValuesLoadAsDefaults)
{
    struct Case { const char* key; const char* name; SettingsValue stored; };
    // The number 0xFFFFFFFF turns into -1 as a signed int, so the lower limit matters as much as
    // the upper one. The texts "0", "5" and "8" have the wrong type and must not be converted:
    // TypeTable would be switched off, DefTopRecord would be 5 and Indent 8, none of them the
    // default.
    const Case cases[] = {
        {"", "OpenMode", quint32(7)},
        {"", "Encoding", quint32(9)},
        {"", "Encoding", quint32(0xFFFFFFFF)},
        {"", "ExcelMode", quint32(5)},
        {"", "TreeSort", quint32(2)},
        {"", "PasteTitle", quint32(3)},
        {"", "ExcelTitle", quint32(256)},
        {"", "DataShowMode", quint32(3)},
        {"", "PasteColumn", quint32(2)},
        {"", "ExcelTop", quint32(0xFFFFFFFF)},
        {"", "TypeTable", u"0"_s},
        {"", "DefTopRecord", u"5"_s},
        {"\\PRINTOPTION", "Orientation", quint32(2)},
        {"\\TEXTOUT", "Database", quint32(4)},
        {"\\TEXTOUT", "Schema", quint32(0xFFFFFFFF)},
        {"\\TEXTOUT", "InsertMode", quint32(3)},
        {"\\TEXTOUT", "GrantMode", quint32(3)},
        {"\\FORMAT", "ReserveTrans", quint32(3)},
        {"\\FORMAT", "CommaPos", quint32(2)},
        {"\\FORMAT", "Indent", u"8"_s},
    };
    for (const auto& c : cases)
        writeRoot(QString::fromLatin1(c.key), QString::fromLatin1(c.name), c.stored);
    LoadOptions();
    EXPECT_EQ(Option, DefaultOption());
    EXPECT_EQ(PrintOption, TqvPrintOption{});
    EXPECT_EQ(ScriptOption, DefaultScriptOption());
    EXPECT_EQ(FormatOption, TFormatOption{});

    // These two lie inside their ranges, which shows that the defaults above do not come from a
    // load that ignores the settings. Encoding 0 also shows that zero is a value and not taken as
    // missing.
    writeRoot(QString(), u"OpenMode"_s, quint32(4));
    writeRoot(QString(), u"Encoding"_s, quint32(0));
    LoadOptions();
    EXPECT_EQ(Option.OpenMode, omGrant);
    EXPECT_EQ(Option.Encoding, 0);
}

TEST_F(OptionsTest, LoaderPasswordGoesToSecretServiceOnly)
{
    const QString pass = u"Pa$$w0rd-秘密"_s;
    LoadOptions();
    // A Pass value already in the settings has to be removed by the save, not merely ignored.
    writeRoot(u"\\LOADER"_s, u"Pass"_s, u"SCRAMBLEDOLDVALUE"_s);
    LoadOption.Pass = pass;
    SaveOptions();
    const QByteArray bytes = fileBytes();
    // In an empty file the checks below would find nothing and pass without showing anything.
    ASSERT_FALSE(bytes.isEmpty());
    // The password is searched for as UTF-8, base64, hex and raw UTF-16, where its 11 units take
    // 22 bytes. The value name is searched for with its quotes because the settings also hold
    // PassInKeyring, which contains the word Pass.
    for (const QByteArray& form : {pass.toUtf8(), pass.toUtf8().toBase64(), pass.toUtf8().toHex(),
                                   QByteArray(reinterpret_cast<const char*>(pass.utf16()), pass.size() * 2),
                                   QByteArray("SCRAMBLEDOLDVALUE"), QByteArray("\"Pass\"")})
        EXPECT_FALSE(bytes.contains(form)) << form.toStdString();
    EXPECT_EQ(secrets->contents().value(u"LOADER"_s), pass);

    restart();
    LoadOptions();
    EXPECT_EQ(LoadOption.Pass, pass);
    // Compare the number of writes, since the contents would look the same after a needless one.
    const int writes = secrets->writes();
    SaveOptions();
    EXPECT_EQ(secrets->writes(), writes) << "an unchanged password is not written again";

    // Here the store works and the password was loaded, so an empty one means that it was cleared,
    // and the save removes the entry.
    LoadOption.Pass.clear();
    SaveOptions();
    EXPECT_TRUE(secrets->contents().isEmpty());
    restart();
    LoadOptions();
    EXPECT_TRUE(LoadOption.Pass.isEmpty());
}

// Counts every call, so a test can tell whether the keyring was asked at all.
class CountingSecretStore final : public SecretStore {
public:
    // Reads, writes and removals are counted and then passed on to a store in memory, so the
    // tested code meets a working keyring. problem() is passed on without being counted.
    Result read(const QString& key) override { ++calls; return inner.read(key); }
    Status write(const QString& key, const QString& secret) override { ++calls; return inner.write(key, secret); }
    Status remove(const QString& key) override { ++calls; return inner.remove(key); }
    QString problem() const override { return inner.problem(); }
    MemorySecretStore inner;
    int calls = 0;
};

TEST_F(OptionsTest, WithoutALoaderPasswordTheKeyringIsNeverAsked)
{
    // Two rounds of load and save with a restart between them: a load has to know without the
    // keyring that no password was stored.
    auto counting = std::make_shared<CountingSecretStore>();
    SecretStore::setInstance(counting);
    LoadOptions();
    SaveOptions();
    restart();
    LoadOptions();
    SaveOptions();
    EXPECT_EQ(counting->calls, 0);

    // Once a password has been stored, clearing it does need the keyring, or the entry would stay
    // behind.
    LoadOption.Pass = u"p"_s;
    SaveOptions();
    LoadOption.Pass.clear();
    SaveOptions();
    EXPECT_TRUE(counting->inner.contents().isEmpty()) << "a cleared password is removed";
}

TEST_F(OptionsTest, WithoutSecretServiceThePasswordIsNotKept)
{
    secrets = std::make_shared<MemorySecretStore>(false);
    SecretStore::setInstance(secrets);
    LoadOptions();
    LoadOption.Pass = u"secret-1"_s;
    SaveOptions();
    EXPECT_FALSE(fileBytes().contains("secret-1"));
    // The save reports the missing service through PasswordStorageProblem, and the password is
    // dropped rather than written to the file.
    EXPECT_FALSE(PasswordStorageProblem().isEmpty());
    restart();
    LoadOptions();
    EXPECT_TRUE(LoadOption.Pass.isEmpty());
}

TEST_F(OptionsTest, PasswordStoredEarlierSurvivesASessionWithoutService)
{
    LoadOptions();
    LoadOption.Pass = u"kept"_s;
    SaveOptions();

    auto offline = std::make_shared<MemorySecretStore>(false);
    SecretStore::setInstance(offline);
    restart();
    LoadOptions();
    EXPECT_TRUE(LoadOption.Pass.isEmpty());
    // The password is empty here because it could not be read, not because it was cleared. The
    // save has to tell the two apart and must not record the password as gone, or the last load of
    // this test would come back empty.
    SaveOptions();

    SecretStore::setInstance(secrets);
    restart();
    LoadOptions();
    EXPECT_EQ(LoadOption.Pass, u"kept"_s);
}

// Each editor step runs with no key open, in its place between the records' keys: SHORTCUT
// after PRINTOPTION and before TEXTOUT, RESERVE and EDITOR after FORMAT, and on save EDITOR
// after FORMAT with RESERVE last.
TEST_F(OptionsTest, EditorStepsRunInTheirPlaces)
{
    writeRoot(u"\\PRINTOPTION"_s, u"FontSize"_s, quint32(12));
    writeRoot(u"\\TEXTOUT"_s, u"OneScript"_s, quint32(1));
    writeRoot(u"\\FORMAT"_s, u"Indent"_s, quint32(2));
    // The globals get values other than the stored ones, so the text noted by a step shows which
    // records were loaded by then: LoadShortcut sees print=12 but still textout=0 and format=0.
    PrintOption.FontSize = 0;
    ScriptOption.OneScript = false;
    FormatOption.Indent = 0;
    QStringList order;
    const SettingsStore& st = Registry->store();
    // Makes a step that appends one line about the state at the moment it is called. It holds
    // references to order and st, so it must not outlive this test.
    const auto note = [&order, &st](const char* what) {
        return [&order, &st, what] {
            EXPECT_FALSE(Registry->HasCurrentKey()) << what;
            QStringList written;
            for (const QString& key : {u"PRINTOPTION"_s, u"TEXTOUT"_s, u"FORMAT"_s})
                if (st.keyExists(kRoot + u'\\' + key))
                    written << key;
            order << u"%1 print=%2 textout=%3 format=%4 keys=%5"_s.arg(QString::fromLatin1(what))
                         .arg(PrintOption.FontSize)
                         .arg(ScriptOption.OneScript ? 1 : 0)
                         .arg(FormatOption.Indent)
                         .arg(written.join(u','));
        };
    };
    TqvOptionSteps steps;
    steps.LoadShortcut = note("LoadShortcut");
    steps.LoadReserve = note("LoadReserve");
    steps.LoadEditor = note("LoadEditor");
    steps.SaveShortcut = note("SaveShortcut");
    steps.SaveEditor = note("SaveEditor");
    steps.SaveReserve = note("SaveReserve");
    SetEditorOptionSteps(steps);
    LoadOptions();
    Registry->store().deleteKey(kRoot);   // the save must show which keys it wrote so far
    SaveOptions();
    // Take the steps out again: they refer to locals of this test, and a later load or save would
    // call them after those are gone.
    SetEditorOptionSteps({});
    const QString all = u"keys=PRINTOPTION,TEXTOUT,FORMAT"_s;
    // During the load all three keys exist, as they were written above. During the save
    // SaveShortcut finds only PRINTOPTION, because TEXTOUT and FORMAT are written after it.
    EXPECT_EQ(order, (QStringList{u"LoadShortcut print=12 textout=0 format=0 "_s + all,
                                  u"LoadReserve print=12 textout=1 format=2 "_s + all,
                                  u"LoadEditor print=12 textout=1 format=2 "_s + all,
                                  u"SaveShortcut print=12 textout=1 format=2 keys=PRINTOPTION"_s,
                                  u"SaveEditor print=12 textout=1 format=2 "_s + all,
                                  u"SaveReserve print=12 textout=1 format=2 "_s + all}));
}

} // namespace qvsub_options_test
