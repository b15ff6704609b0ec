// Quoting of identifiers for generated SQL. Names come from the server's catalog and from
// the user, so whatever they hold must stay one name in the statement.
#include "core/qvsub_text_raw.h"

#include "core/qvsub_keywords.h"
#include "core/qvsub_options.h"

using namespace Qt::StringLiterals;

namespace {

// Letters (of any script), digits and "_" plus `extra`, not starting with a digit: such a
// name written bare can neither end early nor start anything else in the statement. Every
// character that always asks for brackets (". , ? / \ : ; { } @ ! " # $ % & ( ) = ^ |")
// falls outside it.
bool isPlainWord(QStringView name, QStringView extra)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isLetter() || c.isMark() || c == u'_' || extra.contains(c) || (i > 0 && c.isDigit()))
            continue;
        return false;
    }
    return true;
}

// A name already quoted by `open`/`close` (an inner close mark doubled), or several such
// or plain parts joined by ".", as in "[dbo].[Orders]".
bool isQuotedName(QStringView name, QChar open, QChar close)
{
    qsizetype i = 0;
    const qsizetype n = name.size();
    for (;;) {
        if (i < n && name[i] == open) {
            qsizetype j = i + 1;
            while (j < n && !(name[j] == close && !(j + 1 < n && name[j + 1] == close)))
                j += name[j] == close ? 2 : 1;
            if (j >= n)
                return false;
            i = j + 1;
        } else {
            const qsizetype from = i;
            while (i < n && name[i] != u'.' && !IsBlankChar(name[i]) && name[i] != open)
                ++i;
            if (!isPlainWord(name.sliced(from, i - from), u"@#$"))
                return false;
        }
        if (i == n)
            return true;
        if (name[i] != u'.')
            return false;
        ++i;
    }
}

QString wrap(const QString& name, QChar open, QChar close)
{
    QString out;
    out.reserve(name.size() + 2);
    out += open;
    for (const QChar c : name) {
        out += c;
        if (c == close)
            out += c;
    }
    out += close;
    return out;
}

bool upperAsciiEquals(QStringView trimmed, const QString& name)
{
    QString upper = name;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return trimmed == upper;
}

} // namespace

QString BracketIdentifier(const QString& name, BracketRule rule)
{
    if (!rule.raw) {
        const QStringView trimmed = TrimBlankView(name);
        if (trimmed.startsWith(u'[') && isQuotedName(trimmed, u'[', u']'))
            return name;
    }
    // A reserved word written bare ("use Order") is a syntax error, not a name.
    if (rule.always || !isPlainWord(name, {}) || IsReservedWord(name))
        return wrap(name, u'[', u']');
    return name;
}

QString BracketName(const QString& name, bool force)
{
    return BracketIdentifier(name, {force || Option.UseLowerName, false});
}

QString BracketRawName(const QString& name, bool force)
{
    return BracketIdentifier(name, {force || Option.UseLowerName, true});
}

QString UnbracketName(const QString& typed)
{
    const QStringView trimmed = TrimBlankView(typed);
    if (trimmed.size() < 2 || !trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return typed;
    QString inner;
    inner.reserve(trimmed.size() - 2);
    for (qsizetype i = 1; i + 1 < trimmed.size(); ++i) {
        if (trimmed[i] == u']') {
            // A lone "]" before the end closes the name early: "[a].[b]" or "[a] b" is
            // more than one bracketed name.
            if (i + 2 >= trimmed.size() || trimmed[i + 1] != u']')
                return typed;
            ++i;
        }
        inner += trimmed[i];
    }
    return inner;
}

QString QuoteName(const QString& name)
{
    return QuoteIdentifier(name, {Option.UseLowerName, false});
}

QString QuoteIdentifier(const QString& name, BracketRule rule)
{
    const QStringView trimmed = TrimBlankView(name);
    const bool hasParenthesis = name.contains(u'(') || name.contains(u')') || name.contains(u'（')
                                || name.contains(u'）');
    if (trimmed.startsWith(u'"')) {
        if (rule.raw)
            return wrap(name, u'"', u'"');
        return hasParenthesis || !isQuotedName(trimmed, u'"', u'"') ? wrap(name, u'"', u'"') : name;
    }
    // A reserved word written bare ends the statement's grammar, not a name.
    if (!upperAsciiEquals(trimmed, name) || name.contains(u'-') || rule.always || hasParenthesis
        || !isPlainWord(name, u"@#$") || (rule.raw && IsReservedWord(name)))
        return wrap(name, u'"', u'"');
    return name;
}

QString Use(const QString& database, bool force)
{
    return Use(database, BracketRule{force || Option.UseLowerName, false});
}

QString Use(const QString& database, BracketRule rule)
{
    if (database.isEmpty())
        return {};
    return u"use "_s + BracketIdentifier(database, rule) + u"\r\n"_s;
}
