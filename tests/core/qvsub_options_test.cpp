#include "core/qvsub_options.h"

#include "core/qvsub.h"
#include "core/qvsub_options_fields.h"
#include "platform/secrets/secretstore.h"

#include "support/qvtest.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = QString::fromUtf16(kRegistryKey);

class OptionsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        SecretStore::setInstance(secrets);
        startUnit();
    }
    void TearDown() override
    {
        unit.reset();
        SecretStore::setInstance(nullptr);
    }

    QString file() const { return home.configDir() + u"/test-settings.json"_s; }
    void startUnit()
    {
        unit.reset();
        QvSubStartup s;
        s.store = SettingsStore::openFile(file());
        unit = std::make_unique<QvSubScope>(s);
    }
    // A new process: everything in memory is gone, the settings file stays.
    void restart() { startUnit(); }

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
    std::unique_ptr<QvSubScope> unit;
};

// Changes one field to a value its load will accept and that differs from def.
template <class R>
void changeField(const TqvOptionField<R>& f, const R& def, R& rec, int salt)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(rec.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                rec.*member = !(def.*member);
            } else if constexpr (std::is_same_v<T, QString>) {
                rec.*member = u"値-%1"_s.arg(salt);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                rec.*member = QStringList{u"一"_s, QString::number(salt), u"three"_s};
            } else {
                const int d = static_cast<int>(def.*member);
                const int v = d + 1 <= f.max ? d + 1 : f.min;
                rec.*member = static_cast<T>(f.max == INT_MAX ? d + 17 + salt : v);
            }
        },
        f.member);
}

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

    restart();
    EXPECT_EQ(Registry->store().value(kRoot, u"Version"_s), SettingsValue(quint32(80004)));
    for (const QString& key : {u"PRINTOPTION"_s, u"TEXTOUT"_s, u"ATTACH"_s, u"LOADER"_s, u"TRACE"_s,
                               u"COMP"_s, u"LOCK"_s, u"FORMAT"_s})
        EXPECT_TRUE(Registry->store().keyExists(kRoot + u'\\' + key)) << key.toStdString();
}

TEST_F(OptionsTest, OlderVersionDeletesWindowLayoutsOnly)
{
    struct Case { const char* why; std::optional<quint32> version; bool guiKept; };
    const Case cases[] = {
        {"no version", std::nullopt, false},
        {"80003", 80003u, false},
        {"80004", 80004u, true},
        {"newer", 90000u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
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
    EXPECT_EQ(ScriptOption.NameTable.size(), 3);
}

TEST_F(OptionsTest, StoredFormsAndTheirExceptions)
{
    LoadOptions();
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
    EXPECT_EQ(st.value(kRoot + u"\\TEXTOUT"_s, u"NameTable"_s), SettingsValue(u"a\r\nb\r\nc\r\n"_s));
    EXPECT_EQ(st.value(kRoot, u"UserLowerName"_s), SettingsValue(quint32(0)));
    EXPECT_EQ(st.value(kRoot, u"TypeTable"_s), SettingsValue(quint32(1)));

    writeRoot(QString(), u"ExcelExt"_s, u".XLSX"_s);
    writeRoot(QString(), u"DateFormat"_s, QString());
    writeRoot(QString(), u"TimeFormat"_s, u"HH:mm:ss.zzz"_s);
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
    writeRoot(u"\\LOADER"_s, u"Pass"_s, u"SCRAMBLEDOLDVALUE"_s);
    LoadOption.Pass = pass;
    SaveOptions();
    const QByteArray bytes = fileBytes();
    ASSERT_FALSE(bytes.isEmpty());
    for (const QByteArray& form : {pass.toUtf8(), pass.toUtf8().toBase64(), pass.toUtf8().toHex(),
                                   QByteArray(reinterpret_cast<const char*>(pass.utf16()), pass.size() * 2),
                                   QByteArray("SCRAMBLEDOLDVALUE"), QByteArray("\"Pass\"")})
        EXPECT_FALSE(bytes.contains(form)) << form.toStdString();
    EXPECT_EQ(secrets->contents().value(u"LOADER"_s), pass);

    restart();
    LoadOptions();
    EXPECT_EQ(LoadOption.Pass, pass);
    const int writes = secrets->writes();
    SaveOptions();
    EXPECT_EQ(secrets->writes(), writes) << "an unchanged password is not written again";

    LoadOption.Pass.clear();
    SaveOptions();
    EXPECT_TRUE(secrets->contents().isEmpty());
    restart();
    LoadOptions();
    EXPECT_TRUE(LoadOption.Pass.isEmpty());
}

TEST_F(OptionsTest, WithoutSecretServiceThePasswordIsNotKept)
{
    secrets = std::make_shared<MemorySecretStore>(false);
    SecretStore::setInstance(secrets);
    LoadOptions();
    LoadOption.Pass = u"secret-1"_s;
    SaveOptions();
    EXPECT_FALSE(fileBytes().contains("secret-1"));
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
    SaveOptions();

    SecretStore::setInstance(secrets);
    restart();
    LoadOptions();
    EXPECT_EQ(LoadOption.Pass, u"kept"_s);
}

TEST_F(OptionsTest, EditorStepsRunInTheirPlaces)
{
    QStringList order;
    TqvOptionSteps steps;
    const auto note = [&order](const char* what) {
        return [&order, what] {
            EXPECT_FALSE(Registry->HasCurrentKey()) << what;
            order << QString::fromLatin1(what);
        };
    };
    steps.LoadShortcut = note("LoadShortcut");
    steps.LoadReserve = note("LoadReserve");
    steps.LoadEditor = note("LoadEditor");
    steps.SaveShortcut = note("SaveShortcut");
    steps.SaveEditor = note("SaveEditor");
    steps.SaveReserve = note("SaveReserve");
    SetEditorOptionSteps(steps);
    LoadOptions();
    SaveOptions();
    SetEditorOptionSteps({});
    EXPECT_EQ(order, (QStringList{u"LoadShortcut"_s, u"LoadReserve"_s, u"LoadEditor"_s,
                                  u"SaveShortcut"_s, u"SaveEditor"_s, u"SaveReserve"_s}));
}
