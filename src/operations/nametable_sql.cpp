/*
 * Keeps one script-name table per server in the global ScriptOption.NameTable and turns its typed
 * name into SQL. NameTableEntry and SetNameTableEntry read and write the "server=table" lines
 * through the same lookup. The text goes through SplitNameTableName, which yields bare parts or
 * refuses it, and the SQL builders bracket those parts again, so the typed text itself does not
 * reach a statement.
 */
#include "operations/nametable_sql.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxNameTableParts = 3;

// The index of server's line in lines, -1 when it has none.
qsizetype nameTableLine(const QStringList& lines, const QString& server)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        // The first "=" ends the server, so "srv=a=b" gives server "srv" and table "a=b". The
        // comparison is case-sensitive.
        if (eq >= 0 && QStringView(lines[i]).left(eq) == server)
            return i;
    }
    return -1;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString NameTableEntry(const QString& server)
{
    const QStringList& lines = ScriptOption.NameTable;
    const qsizetype i = nameTableLine(lines, server);
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(u'=') + 1);
}

void SetNameTableEntry(const QString& server, const QString& text)
{
    QStringList& lines = ScriptOption.NameTable;
    const qsizetype i = nameTableLine(lines, server);
    const QString table = text.trimmed();
    // A blank text means removal; without a line for the server there is nothing to do.
    if (table.isEmpty()) {
        if (i >= 0)
            lines.removeAt(i);
        return;
    }
    const QString line = server + u'=' + table;
    if (i >= 0)
        lines[i] = line;
    else
        lines.append(line);
}

// Reads one part per pass and stops at the dot or the end of the text. "[a.b]. c" gives "a.b" and
// "c": the brackets keep the first dot, and the blanks before c are skipped.
std::optional<QStringList> SplitNameTableName(const QString& text)
{
    QStringList parts;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    for (;;) {
        while (pos < n && isBlank(text[pos]))
            ++pos;
        QString part;
        if (pos < n && text[pos] == u'[') {
            ++pos;
            bool closed = false;
            while (pos < n) {
                if (text[pos] == u']') {
                    // A doubled bracket is one literal "]" and does not close the part: "[a]]b]"
                    // gives "a]b".
                    if (pos + 1 < n && text[pos + 1] == u']') {
                        part += u']';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                part += text[pos++];
            }
            if (!closed)
                return std::nullopt;
            // After the closing bracket only blanks may come before the dot or the end, so "[a]b"
            // is refused.
            while (pos < n && isBlank(text[pos]))
                ++pos;
            if (pos < n && text[pos] != u'.')
                return std::nullopt;
        } else {
            const qsizetype start = pos;
            while (pos < n && text[pos] != u'.') {
                if (text[pos] == u'[' || text[pos] == u']')
                    return std::nullopt;
                ++pos;
            }
            part = text.mid(start, pos - start).trimmed();
        }
        // Tested before the part is added, so a fourth part is what fails.
        if (part.isEmpty() || parts.size() == kMaxNameTableParts)
            return std::nullopt;
        parts << part;
        if (pos >= n)
            return parts;
        ++pos;   // the dot; a dot at the end leaves an empty last part, refused above
    }
}

QString NameTableSql(const QStringList& parts)
{
    QStringList quoted;
    quoted.reserve(parts.size());
    for (const QString& part : parts)
        quoted << BracketRawName(part, true);
    return quoted.join(u'.');
}

QString NameTableInDatabaseSql(const QStringList& parts, const QString& database)
{
    if (database.isEmpty() || parts.size() >= 3)
        return NameTableSql(parts);
    const QString db = BracketRawName(database, true) + u'.';
    // The second dot leaves the schema empty: "t" in database "d" becomes [d]..[t].
    return parts.size() == 1 ? db + u'.' + NameTableSql(parts) : db + NameTableSql(parts);
}

QString NameTableSelectSql(const QStringList& parts)
{
    return u"SELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM "_s + NameTableSql(parts);
}
