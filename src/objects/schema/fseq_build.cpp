/*
 * Turns a SequenceDef into T-SQL and decides whether its value can be drawn or reset. CREATE
 * writes out the whole definition, while ALTER compares the loaded state with the present one and
 * writes only what differs; both share the cycle and cache clauses. The type table supplies
 * precision and limits by name or by id. Nothing here touches the database or keeps state: callers
 * pass in the definition and the script environment, and run the results themselves.
 */
#include "objects/schema/fseq_build.h"

using namespace Qt::StringLiterals;

namespace {

struct TypeRow {
    int id;
    const char16_t* name;
    SequenceRange range;
};

// Within each range come the precision, whether it may be edited, and the lowest and highest
// value. Limits are text, like the fields of SequenceDef they are compared with or copied into.
const TypeRow kTypes[] = {
    {48, u"tinyint", {u"3"_s, false, u"0"_s, u"255"_s}},
    {52, u"smallint", {u"5"_s, false, u"-32768"_s, u"32767"_s}},
    {56, u"int", {u"10"_s, false, u"-2147483648"_s, u"2147483647"_s}},
    {127, u"bigint", {u"19"_s, false, u"-9223372036854775808"_s, u"9223372036854775807"_s}},
    // Whatever the sequence's precision: the limits the no-limit boxes compare with.
    {106, u"decimal", {u"18"_s, true, u"-999999999999999999"_s, u"999999999999999999"_s}},
    {108, u"numeric", {u"18"_s, true, u"-999999999999999999"_s, u"999999999999999999"_s}},
};

QString qualifiedName(const SequenceDef& def, const ScriptEnv& env)
{
    return env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.name);
}

bool given(const QString& text)
{
    return !text.trimmed().isEmpty();
}

QString cacheClause(const SequenceDef& def)
{
    switch (def.cache) {
    case SequenceCache::Specified:
        return u"CACHE "_s + def.cacheSize;
    case SequenceCache::None:
        return u"NO CACHE"_s;
    case SequenceCache::Default:
        break;
    }
    // The default cache ends here: CACHE without a number leaves the size to the server.
    return u"CACHE "_s;
}

QString cycleClause(const SequenceDef& def)
{
    return def.cycle ? u"CYCLE "_s : u"NO CYCLE "_s;
}

// -1, 0 or 1 by the text's sign, whatever its size.
int signOf(const QString& number)
{
    const QString t = number.trimmed();
    bool nonZero = false;
    for (const QChar c : t) {
        if (c.isDigit() && c != u'0')
            nonZero = true;
    }
    // "-0" and an empty text count as zero, while "-005" gives -1.
    if (!nonZero)
        return 0;
    return t.startsWith(u'-') ? -1 : 1;
}

const QString kResetLine = u"\r\n新しい値を生成できるようにリセットしてください。"_s;

} // namespace

// The comparison is exact, including case. An unknown name yields a default SequenceRange, whereas
// the lookup by id answers nullopt.
SequenceRange sequenceRangeOfType(const QString& typeName)
{
    for (const TypeRow& row : kTypes) {
        if (typeName == QStringView(row.name))
            return row.range;
    }
    return SequenceRange{};
}

std::optional<SequenceRange> sequenceRangeOfTypeId(int systemTypeId)
{
    for (const TypeRow& row : kTypes) {
        if (row.id == systemTypeId)
            return row.range;
    }
    return std::nullopt;
}

// An empty number leaves its clause out, so the server's default applies. Example: an int starting
// at 1, step 1, with both no-limit boxes ticked, no cycling and the default cache gives AS int,
// START WITH 1, INCREMENT BY 1, NO MINVALUE, NO MAXVALUE, NO CYCLE, CACHE.
QStringList sequenceCreateScript(const SequenceDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.database);
    items << u"CREATE SEQUENCE "_s + GetSchemaPrefix(env, def.schema) + env.BracketRawName(def.name);
    if (def.dataType == u"decimal"_s || def.dataType == u"numeric"_s)
        items << u"AS "_s + def.dataType + u" ("_s + def.precision + u") "_s;
    else
        items << u"AS "_s + def.dataType;
    if (given(def.start))
        items << u"START WITH "_s + def.start;
    if (given(def.increment))
        items << u"INCREMENT BY "_s + def.increment;
    if (def.noMinimum)
        items << u"NO MINVALUE"_s;
    else if (given(def.minimum))
        items << u"MINVALUE "_s + def.minimum;
    if (def.noMaximum)
        items << u"NO MAXVALUE"_s;
    else if (given(def.maximum))
        items << u"MAXVALUE "_s + def.maximum;
    items << cycleClause(def) << cacheClause(def) << kGoItem;
    return items;
}

QStringList sequenceAlterScript(const SequenceDef& loaded, const SequenceDef& now, const ScriptEnv& env)
{
    QStringList clauses;
    // ALTER SEQUENCE has no START WITH, so a new start value is written as RESTART WITH, which
    // also moves the current value.
    if (now.start != loaded.start && given(now.start))
        clauses << u"RESTART WITH "_s + now.start;
    if (now.increment != loaded.increment && given(now.increment))
        clauses << u"INCREMENT BY "_s + now.increment;
    if (now.noMinimum) {
        if (!loaded.noMinimum)
            clauses << u"NO MINVALUE"_s;
    } else if (now.minimum != loaded.minimum && given(now.minimum)) {
        clauses << u"MINVALUE "_s + now.minimum;
    }
    if (now.noMaximum) {
        if (!loaded.noMaximum)
            clauses << u"NO MAXVALUE"_s;
    } else if (now.maximum != loaded.maximum && given(now.maximum)) {
        clauses << u"MAXVALUE "_s + now.maximum;
    }
    if (now.cycle != loaded.cycle)
        clauses << cycleClause(now);
    if (now.cache != loaded.cache || now.cacheSize != loaded.cacheSize)
        clauses << cacheClause(now);
    // Without this a bare USE and ALTER SEQUENCE with no clause would be sent.
    if (clauses.isEmpty())
        return {};
    QStringList items = UseHead(env, now.database);
    items << u"ALTER SEQUENCE "_s + qualifiedName(now, env);
    items << clauses << kGoItem;
    return items;
}

QStringList sequenceDropScript(const SequenceDef& def, const ScriptEnv& env)
{
    return {env.Use(def.database) + u"DROP SEQUENCE "_s + qualifiedName(def, env), kGoItem};
}

// Just the statement, without the database switch and the closing kGoItem that sequenceDropScript
// adds.
QString sequenceDeleteStatement(const SequenceDef& def, const ScriptEnv& env)
{
    return u"DROP SEQUENCE "_s + qualifiedName(def, env);
}

QString sequenceNextValueStatement(const SequenceDef& def, const ScriptEnv& env)
{
    return env.Use(def.database) + u"SELECT NEXT VALUE FOR "_s + qualifiedName(def, env);
}

// Needs a start value: an empty one would end the statement after WITH. sequenceResetRefusal has
// to be asked first, as actResetExecute does.
QString sequenceRestartStatement(const SequenceDef& def, const ScriptEnv& env)
{
    return env.Use(def.database) + u"ALTER SEQUENCE "_s + qualifiedName(def, env) + u" RESTART WITH "_s + def.start;
}

std::optional<QString> sequenceIncrementRefusal(const SequenceDef& def)
{
    bool currentOk = false;
    bool maximumOk = false;
    bool minimumOk = false;
    const qint64 current = def.current.trimmed().toLongLong(&currentOk);
    const qint64 maximum = def.maximum.trimmed().toLongLong(&maximumOk);
    const qint64 minimum = def.minimum.trimmed().toLongLong(&minimumOk);
    // Values that do not fit 64 bits, and empty texts, cannot be compared here and are refused.
    if (!currentOk || !maximumOk || !minimumOk)
        return u"現在値が整数の範囲を超えているため加算できません。"_s;
    // Only the direction matters, so the increment may be of any size.
    const int step = signOf(def.increment);
    // Example: 255 with maximum 255 and step 1 is refused, but passes when the sequence cycles.
    if (current >= maximum && !def.cycle && step > 0)
        return u"現在値が最大に達しているため加算できません。"_s + kResetLine;
    if (minimum >= current && step < 0)
        return u"現在値が最小に達しているため加算できません。"_s + kResetLine;
    return std::nullopt;
}

std::optional<QString> sequenceResetRefusal(const SequenceDef& def)
{
    // Texts are compared, not numbers, and two empty ones count as equal, so this message comes
    // before the one for a missing start value.
    if (def.current == def.start)
        return u"現在値と初期値が同じです。"_s;
    if (!given(def.start))
        return u"初期値が設定されていません。"_s;
    return std::nullopt;
}
