/*
 * Builds the statements of a process list and turns the records that come back into cell texts.
 * sessionViewOf and sessionDatabaseFilter reduce the window's controls to a view and an optional
 * database, which sessionListSql joins into one where clause. The caption sessionCaption makes
 * from a process id is parsed back by sessionInputBufferSql and sessionKillSql, so its padding
 * must stay something trimmed() removes. The functions share no mutable state.
 */
#include "agent/fsession_sql.h"

#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the selected dbname column and as the left side of the database filter, so the
// filter compares the name the list shows.
const QString kSessionDbName = u"case when dbid = 0 then db_name(2) else db_name(dbid) end"_s;
constexpr int kSessionColumns = 8;       // the list's, caption included
// One more than the list shows after its caption, because nt_domain and nt_username end up in one
// cell.
constexpr int kSessionListColumns = 8;   // the statement's after spid

} // namespace

SessionView sessionViewOf(bool userDown, bool backgroundDown)
{
    if (userDown && backgroundDown)
        return SessionView::Both;
    return backgroundDown ? SessionView::Background : SessionView::User;
}

std::optional<QString> sessionDatabaseFilter(int index, const QString& text)
{
    if (index == 0 && text == QStringView(kAllDatabasesEntry))
        return std::nullopt;
    return text;
}

QString sessionListSql(SessionView view, const std::optional<QString>& database, int ownId)
{
    QString filter;
    // The several-argument arg() fills its places in one pass, so a "%1" inside a database name
    // stays as it is; the final arg() with the where text relies on the same.
    if (database)
        filter = u" and %1 %2 N%3"_s.arg(kSessionDbName, view == SessionView::Background ? u"LIKE"_s : u"="_s,
                                         QuoteSQLString(*database));
    const QString notOwn = u"spid <> "_s + QString::number(ownId);
    QString where;
    switch (view) {
    case SessionView::User:
        where = u"status <> 'background'"_s + filter + u" and "_s + notOwn;
        break;
    case SessionView::Both:
        where = notOwn + filter;
        break;
    case SessionView::Background:
        where = u"status = 'background'"_s + filter + u" and "_s + notOwn;
        break;
    }
    return u"select spid, status, loginame, %1 dbname, nt_domain, nt_username, hostname, program_name, cmd "
           "from master..sysprocesses where %2"_s.arg(kSessionDbName, where);
}

QString sessionInputBufferSql(const QString& caption)
{
    // DBCC INPUTBUFFER takes its session id as a literal, never a parameter marker: only a
    // number goes into the text, written as the list shows it.
    bool ok = false;
    const int spid = caption.trimmed().toInt(&ok);
    return ok && spid > 0 ? u"dbcc inputbuffer ("_s + sessionCaption(spid) + u')' : QString();
}

QString sessionKillSql(const QString& caption)
{
    bool ok = false;
    // Trimming undoes the caption's padding; text that is no number, 0 and negative ids all end in
    // an empty statement.
    const int spid = caption.trimmed().toInt(&ok);
    return ok && spid > 0 ? u"KILL "_s + QString::number(spid) : QString();
}

QString sessionCaption(int spid)
{
    // As "%1".arg(spid, 8), written by hand: a list of thousands of processes makes one per row.
    char16_t digits[12];
    int n = 0;
    // Negating as unsigned also covers the smallest int, whose positive value does not fit an int.
    unsigned magnitude = spid < 0 ? 0u - unsigned(spid) : unsigned(spid);
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (spid < 0)
        digits[n++] = u'-';
    QString caption(std::max(n, 8), u' ');
    // The digits were stored lowest first, so they are written from the right end: 53 becomes six
    // spaces and "53". More than eight characters widen the caption instead of being cut.
    QChar* out = caption.data() + caption.size();
    for (int i = 0; i < n; ++i)
        *--out = QChar(digits[i]);
    return caption;
}

QString sessionOsUser(QStringView ntDomain, QStringView ntUser)
{
    const QStringView domain = ntDomain.trimmed();
    const QStringView user = ntUser.trimmed();
    if (domain.isEmpty())
        return user.toString();
    QString text;
    text.reserve(domain.size() + 1 + user.size());
    return text.append(domain).append(u'\\').append(user);
}

QString sessionProgram(QStringView programName)
{
    const QStringView name = programName.trimmed();
    qsizetype cut = -1;
    for (const QChar c : {u'/', u'\\', u':'})
        cut = std::max(cut, name.lastIndexOf(c));
    // "C:\tools\app.exe" has its last separator at 8 and gives "app.exe"; without a separator cut
    // stays -1 and the whole name is returned.
    return name.sliced(cut + 1).toString();
}

SessionRowTexts sessionRowTexts(int spid, const QStringList& values)
{
    RowStore one;
    one.reset(kSessionListColumns + 1);
    one.appendCell(QString::number(spid));
    // value() gives an empty text past the end of a short list, so the record is always complete.
    for (int i = 0; i < kSessionListColumns; ++i)
        one.appendCell(values.value(i));
    one.endRow();
    SessionRowTexts texts{sessionCellText(one, 0, 0), {}};
    for (int column = 1; column < kSessionColumns; ++column)
        texts.subItems.append(sessionCellText(one, 0, column));
    return texts;
}

QString sessionCellText(const RowStore& rows, int row, int column)
{
    // The record: spid, status, loginame, dbname, nt_domain, nt_username, hostname,
    // program_name, cmd.
    const auto cell = [&rows, row](int i) { return rows.text(row, i); };
    switch (column) {
    case 0:
        return sessionCaption(cell(0).toInt());
    case 1:
    case 2:
    case 3:
        return cell(column).trimmed().toString();
    // Two record columns merge here, so from the next case on the record index is the list column
    // plus one.
    case 4:
        return sessionOsUser(cell(4), cell(5));
    case 5:
        return cell(6).trimmed().toString();
    case 6:
        return sessionProgram(cell(7));
    case 7:
        return cell(8).trimmed().toString();
    default:
        return {};
    }
}

QString sessionStatementLine(const QString& eventText)
{
    QString line = eventText;
    return line.replace(u"\r\n"_s, u" "_s);
}
