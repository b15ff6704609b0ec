#include "objects/common/fsource_build.h"

#include "core/qvsub_sqlutil.h"
#include "objects/common/catalog_sql.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool wordAt(QStringView s, qsizetype pos, QStringView word)
{
    if (pos < 0 || pos + word.size() > s.size()
        || s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const bool leftBound = pos == 0 || !(isWordChar(s[pos - 1]) || s[pos - 1] == u'.');
    const qsizetype end = pos + word.size();
    const bool rightBound = end == s.size() || !(isWordChar(s[end]) || s[end] == u'.');
    return leftBound && rightBound;
}

// The end of the comment, literal or quoted name starting at pos, or -1 when code starts
// there. Block comments nest; an unclosed one runs to the end of the text.
qsizetype skipNonCode(QStringView s, qsizetype pos)
{
    const QChar c = s[pos];
    const QChar next = pos + 1 < s.size() ? s[pos + 1] : QChar();
    const auto closedBy = [&s](qsizetype from, QChar close) {
        // a doubled closing character stands for itself inside the literal or name
        for (qsizetype i = from; i < s.size(); ++i) {
            if (s[i] != close)
                continue;
            if (i + 1 < s.size() && s[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return s.size();
    };
    if (c == u'\'')
        return closedBy(pos + 1, u'\'');
    if (c == u'[')
        return closedBy(pos + 1, u']');
    if (c == u'"')
        return closedBy(pos + 1, u'"');
    if (c == u'-' && next == u'-') {
        const qsizetype lf = s.indexOf(u'\n', pos + 2);
        return lf < 0 ? s.size() : lf + 1;
    }
    if (c == u'/' && next == u'*')
        return AfterBlockComment(s, pos);
    return -1;
}

// The first position at or after `from` that is code (not inside a comment, literal or
// quoted name) and where `found` answers true; -1 when none. One forward pass, so a long
// text full of comments costs its length once however many candidates it holds.
template <typename Found>
qsizetype findInCode(QStringView s, qsizetype from, Found found)
{
    qsizetype i = from;
    while (i < s.size()) {
        const qsizetype skipped = skipNonCode(s, i);
        if (skipped >= 0) {
            i = skipped;
            continue;
        }
        if (found(i))
            return i;
        ++i;
    }
    return -1;
}

struct Header {
    qsizetype begin = -1;      // the CREATE
    qsizetype candidate = -1;  // the first candidate after it
};

Header findHeader(QStringView s, ModuleKind kind)
{
    Header h;
    h.begin = findInCode(s, 0, [&s](qsizetype i) {
        return s.mid(i, 6).compare(u"CREATE", Qt::CaseInsensitive) == 0;
    });
    if (h.begin < 0)
        return h;
    QStringView word;
    bool parenthesis = true;
    bool variable = true;
    switch (kind) {
    case ModuleKind::Procedure:
        word = u"AS";
        break;
    case ModuleKind::Function:
        word = u"RETURNS";
        break;
    case ModuleKind::Trigger:
        word = u"ON";
        parenthesis = variable = false;
        break;
    case ModuleKind::View:
        word = u"AS";
        variable = false;
        break;
    }
    h.candidate = findInCode(s, h.begin + 6, [&](qsizetype i) {
        return (parenthesis && s[i] == u'(') || (variable && s[i] == u'@') || wordAt(s, i, word);
    });
    return h;
}

qsizetype skipBlanks(QStringView s, qsizetype i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

// The end of one part of a name (plain, bracketed or double-quoted) at i; i when none.
qsizetype namePartEnd(QStringView s, qsizetype i)
{
    if (i >= s.size())
        return i;
    if (s[i] == u'[' || s[i] == u'"') {
        const qsizetype end = skipNonCode(s, i);
        return end;
    }
    qsizetype j = i;
    while (j < s.size() && isWordChar(s[j]))
        ++j;
    return j;
}

// Where the text after "CREATE [OR ALTER] <type> <name>" and its blanks begins, or -1 when
// the header is shaped otherwise (a comment inside it, an unknown word).
qsizetype headerNameEnd(QStringView s, qsizetype create)
{
    qsizetype i = create + 6;
    const auto word = [&](QStringView w) {
        const qsizetype at = skipBlanks(s, i);
        if (at == i || !wordAt(s, at, w))
            return false;
        i = at + w.size();
        return true;
    };
    if (word(u"OR") && !word(u"ALTER"))
        return -1;
    if (!(word(u"PROCEDURE") || word(u"PROC") || word(u"FUNCTION") || word(u"TRIGGER") || word(u"VIEW")))
        return -1;
    i = skipBlanks(s, i);
    for (;;) {
        const qsizetype end = namePartEnd(s, i);
        if (end == i)
            return -1;
        i = end;
        const qsizetype dot = skipBlanks(s, i);
        if (dot >= s.size() || s[dot] != u'.')
            break;
        i = skipBlanks(s, dot + 1);
    }
    // a numbered procedure's ";2" belongs to its name
    if (i < s.size() && s[i] == u';') {
        qsizetype j = i + 1;
        while (j < s.size() && s[j].isDigit())
            ++j;
        if (j > i + 1)
            i = j;
    }
    return skipBlanks(s, i);
}

QString objectLiteral(const QString& schema, const QString& name)
{
    return ObjectNameLiteral({schema, name});
}

struct TextPlace {
    qsizetype line = 0;
    qsizetype column = 0;
};

// Replaces the first occurrence of `from`, in any letter case, in the first line holding it
// exactly, searching from `at` on. Answers where the replacement ends, or nothing.
std::optional<TextPlace> replaceFirst(QStringList& lines, TextPlace at, const QString& from, const QString& to)
{
    for (qsizetype i = at.line; i < lines.size(); ++i) {
        const qsizetype column = i == at.line ? at.column : 0;
        if (lines[i].indexOf(from, column, Qt::CaseSensitive) < 0)
            continue;
        const qsizetype found = lines[i].indexOf(from, column, Qt::CaseInsensitive);
        lines[i].replace(found, from.size(), to);
        return TextPlace{i, found + to.size()};
    }
    return std::nullopt;
}

} // namespace

QString ModuleTypeWord(ModuleKind kind)
{
    switch (kind) {
    case ModuleKind::View:
        return u"VIEW"_s;
    case ModuleKind::Procedure:
        return u"PROCEDURE"_s;
    case ModuleKind::Function:
        return u"FUNCTION"_s;
    case ModuleKind::Trigger:
        break;
    }
    return u"TRIGGER"_s;
}

QString rewriteModuleHeader(const QString& text, ModuleKind kind, const QString& schemaPrefix,
                            const QString& quotedName)
{
    const Header h = findHeader(text, kind);
    if (h.begin < 0 || h.candidate < 0 || h.candidate <= h.begin)
        return text;
    // Only the words and the name go: options between the name and the candidate (WITH
    // RECOMPILE, EXECUTE AS) belong to the object and must reach the next compile. A header
    // shaped otherwise loses everything up to the candidate.
    qsizetype end = headerNameEnd(text, h.begin);
    if (end < 0 || end > h.candidate)
        end = h.candidate;
    QString out = text;
    out.replace(h.begin, end - h.begin,
                u"CREATE "_s + ModuleTypeWord(kind) + u' ' + schemaPrefix + quotedName + u"\r\n"_s);
    return out;
}

QStringList moduleSourceScript(const ScriptEnv& env, ModuleKind kind, const QString& database, const QString& schema,
                               const QString& name, const QString& text, const QString& newSchema,
                               const QString& newName)
{
    const bool copy = !newSchema.isEmpty() && !newName.isEmpty();
    const QString headerSchema = copy ? newSchema : schema;
    const QString headerName = copy ? newName : name;
    QStringList items = UseHead(env, database);
    items << rewriteModuleHeader(text, kind, GetSchemaPrefix(env, headerSchema), env.BracketRawName(headerName))
                 .trimmed();
    items << kGoItem;
    return items;
}

QStringList moduleDropScript(const ScriptEnv& env, ModuleKind kind, const QString& database, const QString& schema,
                             const QString& name)
{
    QStringList items = UseHead(env, database);
    items << u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id("_s + objectLiteral(schema, name) + u"))"_s;
    items << u"DROP "_s + ModuleTypeWord(kind) + u' ' + env.BracketRawName(schema) + u'.' + env.BracketRawName(name);
    items << kGoItem;
    return items;
}

QStringList moduleTemplate(const ScriptEnv& env, ModuleKind kind, const QString& schema, const QString& name,
                           const QString& table)
{
    const QString qualified = env.BracketRawName(schema) + u'.' + env.BracketRawName(name);
    switch (kind) {
    case ModuleKind::Procedure:
        return {u"CREATE PROCEDURE "_s + qualified + u" /* (@引数, @引数...) */"_s,
                u"AS"_s,
                u"BEGIN"_s,
                u"  RETURN;"_s,
                u"END "_s,
                kGoItem};
    case ModuleKind::Function:
        return {u"CREATE FUNCTION "_s + qualified + u" (/*@引数, @引数...*/)"_s,
                u"RETURNS int -- 戻り値のデータ型"_s,
                u"AS"_s,
                u"BEGIN"_s,
                u"  DECLARE @variable int;"_s,
                u"  RETURN @variable;"_s,
                u"END "_s,
                kGoItem};
    case ModuleKind::View:
        return {u"CREATE VIEW "_s + qualified + u" AS"_s, u"SELECT"_s};
    case ModuleKind::Trigger:
        break;
    }
    QStringList lines;
    if (table.isEmpty()) {
        lines << u"CREATE TRIGGER "_s + qualified;
        // The placeholder holds a slash, so it always comes out bracketed.
        lines << u"ON "_s + env.BracketRawName(schema) + u'.' + env.BracketRawName(u"/*参照先テーブル*/"_s);
    } else {
        const QString prefix = GetSchemaPrefix(env, schema);
        lines << u"CREATE TRIGGER "_s + prefix + env.BracketRawName(name);
        lines << u"ON "_s + prefix + env.BracketRawName(table);
    }
    lines << u"FOR INSERT             /* FOR or AFTER *//* INSERT or UPDATE or DELETE */ "_s << u"AS"_s << u"BEGIN"_s
          << u"  /* 実行するSQL */"_s << u"  SELECT 1 ;"_s << u"END"_s << kGoItem;
    return lines;
}

bool renameModuleSchema(QStringList& lines, const ScriptEnv& env, ModuleKind kind, const QString& oldSchema,
                        const QString& newSchema)
{
    const QString from = env.BracketRawName(oldSchema) + u'.';
    const QString to = env.BracketRawName(newSchema) + u'.';
    const std::optional<TextPlace> first = replaceFirst(lines, {}, from, to);
    if (!first)
        return false;
    // A trigger names its table's schema too, on the same line or a later one; the search
    // goes on behind the first replacement, which may itself hold the old text.
    if (kind == ModuleKind::Trigger)
        replaceFirst(lines, *first, from, to);
    return true;
}

bool renameModuleName(QStringList& lines, const ScriptEnv& env, const QString& oldName, const QString& newName)
{
    return replaceFirst(lines, {}, u'.' + env.BracketRawName(oldName), u'.' + env.BracketRawName(newName))
        .has_value();
}
