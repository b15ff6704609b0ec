// The sequence scripts against golden texts, the ranges of the data types and the refusals
// of the increment and reset commands.
#include "objects/schema/fseq_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <functional>

namespace fseq_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Both flags start at 0, and a test that needs another value changes them in its own copy. The
// version fills two fields of ServerKind, so the two always agree here.
ScriptEnv envOn(int version, bool azure = false, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Database = 0;
    env.script.Owner = 0;
    return env;
}

// Sets only what identifies the sequence. The remaining fields keep the defaults of SequenceDef,
// and a script built from this alone shows what those defaults produce.
SequenceDef named(const QString& name)
{
    SequenceDef def;
    def.database = u"Sales"_s;
    def.schema = u"dbo"_s;
    def.name = name;
    return def;
}

} // namespace

TEST(SequenceBuild, Scripts)
{
    SequenceDef decimal = named(u"D1"_s);
    const SequenceRange range = sequenceRangeOfType(u"decimal"_s);
    decimal.dataType = u"decimal"_s;
    decimal.precision = range.precision;
    // The limits are filled in while the no-minimum and no-maximum flags keep their defaults, as
    // happens when only the type is chosen.
    decimal.minimum = range.lowest;
    decimal.maximum = range.highest;

    SequenceDef full = named(u"Order No"_s);
    // The closing bracket here and the blank in the name make quoting matter: inside a bracketed
    // T-SQL name a closing bracket has to be doubled.
    full.schema = u"s]1"_s;
    full.dataType = u"int"_s;
    full.start = u"100"_s;
    full.increment = u"-5"_s;
    full.noMinimum = false;
    full.minimum = u"-1000"_s;
    full.noMaximum = false;
    full.maximum = u"1000"_s;
    full.cycle = true;
    full.cache = SequenceCache::Specified;
    full.cacheSize = u"50"_s;

    SequenceDef noCache = named(u"N1"_s);
    noCache.cache = SequenceCache::None;
    noCache.noMinimum = false;
    noCache.minimum = u" "_s;   // a limit box left blank writes no clause

    // Text output with Database at 1. The definition and the environment both name Sales, so no
    // database change is needed and no head is expected.
    ScriptEnv outputOneDatabase = envOn(13, false, smText);
    outputOneDatabase.script.Database = 1;

    struct Case {
        const char* title;
        QStringList items;
    };
    // `full` serves the drop, delete, next value and restart cases too, so each of them has to
    // quote the awkward names.
    const Case cases[] = {
        {"a new sequence with only a name", sequenceCreateScript(named(u"S1"_s), envOn(13))},
        {"decimal: the type with its precision and a trailing blank", sequenceCreateScript(decimal, envOn(13))},
        {"every clause given, names quoted", sequenceCreateScript(full, envOn(13))},
        {"no cache, a blank minimum", sequenceCreateScript(noCache, envOn(13))},
        {"script output, Database 1 in the connection's database: no head",
         sequenceCreateScript(named(u"S1"_s), outputOneDatabase)},
        {"script output on azure: no head", sequenceCreateScript(named(u"S1"_s), envOn(12, true, smText))},
        {"drop, also on azure with its use line", sequenceDropScript(full, envOn(12, true, smText))},
        {"delete", {sequenceDeleteStatement(full, envOn(13))}},
        {"next value", {sequenceNextValueStatement(full, envOn(13))}},
        {"restart", {sequenceRestartStatement(full, envOn(13))}},
    };
    QStringList out;
    // The title goes in front of each script as an SQL comment, so a difference in the golden text
    // can be traced to its case.
    for (const Case& c : cases)
        out << u"-- "_s + QString::fromUtf8(c.title) << ScriptText(c.items);
    // join() puts line ends only between the parts, so the last one is added by hand.
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"sequence-scripts"_s));
}

TEST(SequenceBuild, AlterCarriesOnlyWhatChanged)
{
    SequenceDef loaded = named(u"S1"_s);
    loaded.start = u"1"_s;
    loaded.current = u"5"_s;
    struct Case {
        const char* why;
        std::function<void(SequenceDef&)> change;
        QStringList clauses;   // between the ALTER line and "go"; empty: no script
        // Starts the case from a sequence whose no-maximum flag is off. Without it, setting the
        // flag would change nothing and no clause would be due.
        bool loadedWithMaximum = false;
    };
    // Emptied text and a limit hidden behind its flag count as no change, so those cases expect no
    // script at all.
    const Case cases[] = {
        {"nothing", [](SequenceDef&) {}, {}},
        {"increment", [](SequenceDef& d) { d.increment = u"5"_s; }, {u"INCREMENT BY 5"_s}},
        {"increment emptied", [](SequenceDef& d) { d.increment.clear(); }, {}},
        {"start restarts", [](SequenceDef& d) { d.start = u"10"_s; }, {u"RESTART WITH 10"_s}},
        {"no-minimum box off without a new minimum", [](SequenceDef& d) { d.noMinimum = false; }, {}},
        {"no-minimum box off with a minimum", [](SequenceDef& d) { d.noMinimum = false; d.minimum = u"0"_s; },
         {u"MINVALUE 0"_s}},
        {"maximum box on again", [](SequenceDef& d) { d.noMaximum = true; }, {u"NO MAXVALUE"_s}, true},
        {"maximum changed while its box is on", [](SequenceDef& d) { d.maximum = u"9"_s; }, {}},
        {"cycle", [](SequenceDef& d) { d.cycle = true; }, {u"CYCLE "_s}},
        {"cache size", [](SequenceDef& d) { d.cache = SequenceCache::Specified; d.cacheSize = u"30"_s; },
         {u"CACHE 30"_s}},
        {"no cache", [](SequenceDef& d) { d.cache = SequenceCache::None; }, {u"NO CACHE"_s}},
        {"all in order",
         [](SequenceDef& d) {
             // The fields are set in another order than the clauses are expected, which shows that
             // the builder fixes the order and not the caller.
             d.cycle = true;
             d.increment = u"2"_s;
             d.start = u"3"_s;
             d.noMaximum = true;
         },
         {u"RESTART WITH 3"_s, u"INCREMENT BY 2"_s, u"NO MAXVALUE"_s, u"CYCLE "_s}, true},
        {"type and precision never altered", [](SequenceDef& d) { d.dataType = u"int"_s; d.precision = u"10"_s; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SequenceDef before = loaded;
        before.noMaximum = !c.loadedWithMaximum;
        // Copied only after the flag has been applied to `before`, so the two definitions differ
        // in nothing but what `change` does.
        SequenceDef now = before;
        c.change(now);
        const QStringList items = sequenceAlterScript(before, now, envOn(13));
        // With nothing to alter, the whole script must be empty. An ALTER line without a clause
        // would not be a valid statement.
        if (c.clauses.isEmpty()) {
            EXPECT_TRUE(items.isEmpty()) << ScriptText(items).toStdString();
            continue;
        }
        const QStringList expected =
            QStringList{u"use [Sales]\r\ngo"_s, u"ALTER SEQUENCE [dbo].[S1]"_s} + c.clauses + QStringList{u"go"_s};
        EXPECT_EQ(items, expected);
    }
}

TEST(SequenceBuild, RangesByNameAndTypeId)
{
    EXPECT_EQ(sequenceRangeOfType(u"tinyint"_s).highest, u"255"_s);
    EXPECT_FALSE(sequenceRangeOfType(u"smallint"_s).precisionEnabled);
    EXPECT_EQ(sequenceRangeOfType(u"numeric"_s).lowest, u"-999999999999999999"_s);
    EXPECT_TRUE(sequenceRangeOfType(u"numeric"_s).precisionEnabled);
    // The capital letter makes this an unknown name. It yields empty limits instead of an error
    // and leaves the precision box usable.
    const SequenceRange other = sequenceRangeOfType(u"Int"_s);   // exact names only
    EXPECT_TRUE(other.precision.isEmpty() && other.lowest.isEmpty() && other.highest.isEmpty());
    EXPECT_TRUE(other.precisionEnabled);
    // Fatal when there is no range, because the next line dereferences the result.
    ASSERT_TRUE(sequenceRangeOfTypeId(127));
    EXPECT_EQ(sequenceRangeOfTypeId(127)->lowest, u"-9223372036854775808"_s);
    EXPECT_EQ(sequenceRangeOfTypeId(108)->precision, u"18"_s);
    // An id without a range gives an empty result, unlike an unknown name, which gives a range
    // with empty texts.
    EXPECT_FALSE(sequenceRangeOfTypeId(62));
}

TEST(SequenceBuild, IncrementAndResetRefusals)
{
    const QString atMax = u"現在値が最大に達しているため加算できません。\r\n新しい値を生成できるようにリセットしてください。"_s;
    const QString atMin = u"現在値が最小に達しているため加算できません。\r\n新しい値を生成できるようにリセットしてください。"_s;
    const QString beyond = u"現在値が整数の範囲を超えているため加算できません。"_s;
    // An empty `refusal` means that the increment may run. Otherwise the exact message is
    // compared.
    struct Case {
        const char* why;
        QString current, minimum, maximum, increment;
        bool cycle;
        std::optional<QString> refusal;
    };
    // The sign of the increment picks the limit to test, and only a current value already at that
    // limit is refused: 5 with a maximum of 10 passes even with a step far beyond 64 bits. The
    // cycle flag lifts the refusal at the maximum but not at the minimum. A current value or
    // maximum outside the 64-bit range, such as 99999999999999999999, gets its own message.
    const Case cases[] = {
        {"inside the range", u"5"_s, u"1"_s, u"10"_s, u"1"_s, false, std::nullopt},
        {"at the maximum", u"10"_s, u"1"_s, u"10"_s, u"1"_s, false, atMax},
        {"at the maximum with cycle", u"10"_s, u"1"_s, u"10"_s, u"1"_s, true, std::nullopt},
        {"at the maximum going down", u"10"_s, u"1"_s, u"10"_s, u"-1"_s, false, std::nullopt},
        {"at the minimum going down", u"1"_s, u"1"_s, u"10"_s, u"-1"_s, false, atMin},
        {"at the minimum going down with cycle", u"1"_s, u"1"_s, u"10"_s, u"-3"_s, true, atMin},
        {"at the bigint limits", u"9223372036854775807"_s, u"-9223372036854775808"_s, u"9223372036854775807"_s,
         u"1"_s, false, atMax},
        {"a huge increment still counts by its sign", u"5"_s, u"1"_s, u"10"_s, u"99999999999999999999"_s, false,
         std::nullopt},
        {"decimal maximum beyond 64 bits", u"5"_s, u"1"_s, u"99999999999999999999"_s, u"1"_s, false, beyond},
        {"decimal current beyond 64 bits", u"-99999999999999999999"_s, u"1"_s, u"10"_s, u"1"_s, false, beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SequenceDef def = named(u"S"_s);
        def.current = c.current;
        def.minimum = c.minimum;
        def.maximum = c.maximum;
        def.increment = c.increment;
        def.cycle = c.cycle;
        EXPECT_EQ(sequenceIncrementRefusal(def), c.refusal);
    }

    // One definition goes through the three outcomes: a start equal to the current value is
    // refused, a start of blanks counts as not set, and 2 against a current 1 is accepted.
    SequenceDef def = named(u"S"_s);
    def.current = u"1"_s;
    def.start = u"1"_s;
    EXPECT_EQ(sequenceResetRefusal(def), u"現在値と初期値が同じです。"_s);
    def.start = u"  "_s;
    EXPECT_EQ(sequenceResetRefusal(def), u"初期値が設定されていません。"_s);
    def.start = u"2"_s;
    EXPECT_EQ(sequenceResetRefusal(def), std::nullopt);
}

} // namespace fseq_build_test
