/*
 * Cuts the name before the caret into parts, picks the list that a sequence of part kinds asks
 * for, and writes column types for display. Splitting leaves the quotes on and
 * normalizeCodeAssistPart takes them off; both find the end of a quoted part with readQuoted, so
 * they agree on which dots belong to a name. What each part names must be settled between
 * codeAssistToken and codeAssistListOf, which sees kinds and no text. The functions share no
 * changing state.
 */
#include "core/qvsub_codeassist_sql.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

using K = CodeAssistKind;
using ListKind = CodeAssistListKind;

// The kinds stand in the order the name is written: Schema, Table, Prefix for dbo.Orders.Id with
// Id still being typed.
struct Pattern {
    std::vector<CodeAssistKind> kinds;
    CodeAssistListKind list;
};

// Every sequence of part kinds that names something a list can follow.
const std::array<Pattern, 20> kPatterns = {{
    {{K::Database}, ListKind::Schemas},
    {{K::Schema}, ListKind::Objects},
    {{K::Prefix}, ListKind::Objects},
    {{K::Table}, ListKind::Columns},
    {{K::Alias}, ListKind::Columns},
    {{K::Synonym}, ListKind::Columns},
    {{K::Database, K::Schema}, ListKind::Objects},
    {{K::Schema, K::Prefix}, ListKind::Objects},
    {{K::Schema, K::Table}, ListKind::Columns},
    {{K::Table, K::Prefix}, ListKind::Columns},
    {{K::Alias, K::Prefix}, ListKind::Columns},
    {{K::Schema, K::Synonym}, ListKind::Columns},
    {{K::Synonym, K::Prefix}, ListKind::Columns},
    {{K::Database, K::Schema, K::Table}, ListKind::Columns},
    {{K::Database, K::Schema, K::Synonym}, ListKind::Columns},
    {{K::Database, K::Schema, K::Prefix}, ListKind::Objects},
    {{K::Schema, K::Table, K::Prefix}, ListKind::Columns},
    {{K::Schema, K::Synonym, K::Prefix}, ListKind::Columns},
    {{K::Database, K::Schema, K::Table, K::Prefix}, ListKind::Columns},
    {{K::Database, K::Schema, K::Synonym, K::Prefix}, ListKind::Columns},
}};

// The quoted name starting at text[from] read up to its closing quote, a doubled closing
// quote read as one; `end` gets the index after it (text.size() when it is not closed).
QString readQuoted(const QString& text, qsizetype from, QChar close, qsizetype& end)
{
    QString out;
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // In [a]]b] the pair at 2 and 3 adds one "]" and reading goes on at b; the single one
            // at 5 closes the name and end becomes 6.
            if (i + 1 < text.size() && text[i + 1] == close) {
                out += close;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += text[i++];
    }
    end = i;
    return out;
}

} // namespace

QStringList splitDottedName(const QString& text)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'.') {
            parts << part;
            part.clear();
            ++i;
        } else if (c == u'[' || c == u'"') {
            qsizetype end = 0;
            // Only the end index is wanted; the unquoted result is dropped and the raw text
            // copied, so that a later step can still tell a quoted part. A quote may open in the
            // middle of a part too: a[b.c] stays whole.
            readQuoted(text, i, c == u'[' ? u']' : u'"', end);
            part += QStringView(text).mid(i, end - i);
            i = end;
        } else {
            part += c;
            ++i;
        }
    }
    // Added even when empty, so the result has one part more than there are outer dots and never
    // has zero: "a..b" gives three parts, an empty text one empty part.
    parts << part;
    return parts;
}

QString normalizeCodeAssistPart(const QString& part)
{
    // The ";" must go first, or an unquoted name would keep it; one inside the quotes, as in
    // "[a;]", is not last and stays.
    QString p = part.endsWith(u';') ? part.chopped(1) : part;
    if (p.startsWith(u'"') || p.startsWith(u'[')) {
        qsizetype end = 0;
        // Whatever follows the closing quote is dropped: "[a]b" reads a.
        return readQuoted(p, 0, p[0] == u'[' ? u']' : u'"', end);
    }
    return p;
}

std::optional<CodeAssistToken> codeAssistToken(const QString& token, const QString& dataBase, const QString& schema)
{
    CodeAssistToken t;
    t.hasPrefix = !token.endsWith(u'.');
    // Only the one trailing dot is removed: "db.." leaves "db.", which splits into db and an empty
    // schema part that gets its default below.
    t.parts = splitDottedName(t.hasPrefix ? token : token.chopped(1));
    if (t.parts.size() > 4)
        return std::nullopt;
    t.listDatabases = t.listSchemas = token.isEmpty() || t.hasPrefix;
    // With no name at all the single part stays empty and hasPrefix is true; returning here keeps
    // the schema default for a lone dot.
    if (token.isEmpty())
        return t;
    QStringList& p = t.parts;
    if (p.size() == 1 && p[0].isEmpty()) {
        p[0] = schema;
        t.listSchemas = true;
    } else if (p.size() == 2 || p.size() == 3) {
        if (p[0].isEmpty())
            p[0] = dataBase;
        // Example: "db..Ord" with schema dbo becomes db, DBO, Ord, with Ord as the prefix.
        if (p[1].isEmpty())
            p[1] = schema.toUpper();
    } else if (p.size() == 4 && std::all_of(p.begin(), p.end(), [](const QString& s) { return s.isEmpty(); })) {
        // A name of four parts gets no defaults; one with only some parts empty goes back as
        // written.
        return std::nullopt;
    }
    return t;
}

CodeAssistListKind codeAssistListOf(const std::vector<CodeAssistKind>& kinds)
{
    // The whole sequence must match, not just its start. Database followed by Prefix, a sequence
    // with Routine in it, and an empty one have no entry and give None.
    for (const Pattern& p : kPatterns)
        if (p.kinds == kinds)
            return p.list;
    return CodeAssistListKind::None;
}

CodeAssistObjectName splitCodeAssistObject(const QString& text, const QString& defaultDatabase,
                                           const QString& defaultOwner)
{
    QStringList parts = splitDottedName(text);
    for (QString& p : parts)
        p = normalizeCodeAssistPart(p);
    const qsizetype n = parts.size();
    // Parts are counted from the right, so the last is the table however many there are: "db..T"
    // takes db and T and keeps the default owner. parts[n - 1] is valid because splitDottedName
    // returns at least one part.
    CodeAssistObjectName name{defaultDatabase, defaultOwner, parts[n - 1]};
    if (n >= 2 && !parts[n - 2].isEmpty())
        name.owner = parts[n - 2];
    if (n >= 3 && !parts[n - 3].isEmpty())
        name.database = parts[n - 3];
    return name;
}

QString codeAssistColumnType(const QString& dataType, const QString& maxLength, const QString& precision,
                             const QString& scale, bool isOld)
{
    // Upper case serves the comparisons only; the result keeps the server's spelling. Types not
    // named below, such as int, leave size empty and are shown bare.
    const QString type = dataType.toUpper();
    QString size;
    if (type == u"CHAR"_s || type == u"NCHAR"_s || type == u"BINARY"_s)
        size = maxLength;
    else if (type == u"VARCHAR"_s || type == u"NVARCHAR"_s || type == u"VARBINARY"_s)
        size = maxLength == u"-1"_s && !isOld ? u"max"_s : maxLength;
    else if (type == u"NUMERIC"_s || type == u"DECIMAL"_s)
        size = precision.isEmpty() ? QString() : precision + u',' + scale;
    else if (type == u"FLOAT"_s || type == u"REAL"_s)
        size = precision;
    return size.isEmpty() ? dataType : dataType + u'(' + size + u')';
}
