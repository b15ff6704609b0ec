/*
 * Turns a command's XML document into its settings and fills object values into its SQL. The
 * parser checks the root element and version, then takes the first USERCMD element and refuses the
 * whole document if one of its switches is unreadable. The placeholder pass is separate and works
 * on plain strings, one object at a time.
 */
#include "operations/usercmd_model.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDocumentVersion = 2;

// nullopt for a text that is no Boolean.
std::optional<bool> booleanOf(QStringView text)
{
    const QString t = text.trimmed().toString().toLower();
    // A missing attribute reads as empty and so means off.
    if (t.isEmpty() || t == u"0"_s || t == u"false"_s)
        return false;
    if (t == u"1"_s || t == u"true"_s)
        return true;
    return std::nullopt;
}

} // namespace

std::optional<UserCommandValue> ParseUserCommandValue(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != u"QVDOC"_s)
        return std::nullopt;
    bool numeric = false;
    const double version = xml.attributes().value(u"QVDOC-VERSION"_s).toString().trimmed().toDouble(&numeric);
    // A missing or non-numeric version is refused, as is a newer one: 2 passes, 2.1 does not.
    if (!numeric || version > kDocumentVersion)
        return std::nullopt;
    UserCommandValue value;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"USERCMD"_s) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const std::optional<bool> dialog = booleanOf(a.value(u"DIALOG"_s));
        const std::optional<bool> sqlWindow = booleanOf(a.value(u"SQLWINDOW"_s));
        const std::optional<bool> ignoreError = booleanOf(a.value(u"ERROR"_s));
        if (!dialog || !sqlWindow || !ignoreError)
            return std::nullopt;
        value = UserCommandValue{*dialog, *sqlWindow, *ignoreError, a.value(u"SQL"_s).toString()};
        return value;
    }
    // The loop ends both at the root's end and at broken XML; only hasError() tells them apart. A
    // sound document without USERCMD gives the default settings.
    if (xml.hasError())
        return std::nullopt;
    return value;
}

QString fillPlaceholders(const QString& sql, const QString& caption, const QStringList& subItems)
{
    struct Named {
        QString word;
        QString value;
    };
    const Named named[] = {
        {u"NAME"_s, caption},
        {u"DATABASE"_s, subItems.value(0)},
        {u"OWNER"_s, subItems.value(1)},
        {u"TYPE"_s, subItems.value(2)},
        {u"0"_s, caption},
    };
    // Number n stands for subItems[n - 1] and may go up to this bound: with five subitems, &1 to
    // &4 are filled.
    const qsizetype highest = subItems.size() - 1;
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] != u'&') {
            out += sql[i++];
            continue;
        }
        const QStringView rest = QStringView(sql).mid(i + 1);
        // The numbered ones first, longest first, as replacing from the highest number down gives.
        qsizetype digits = 0;
        while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
            ++digits;
        bool done = false;
        // Tries the longest number first and drops a digit each time. With a bound of 4, "&12"
        // fails as 12, matches as 1, and the 2 follows as plain text. A leading 0 is left to the
        // named entry, so "&01" gives the caption and then "1".
        for (qsizetype len = digits; len > 0 && !done; --len) {
            bool ok = false;
            const qsizetype n = rest.left(len).toLongLong(&ok);
            if (ok && n >= 1 && n <= highest && rest[0] != u'0') {
                out += subItems.value(n - 1);
                i += 1 + len;
                done = true;
            }
        }
        for (const Named& p : named) {
            if (done)
                break;
            // A prefix is enough, in any case: "&names" becomes the caption followed by "s".
            // Filled-in values go straight to out and are not scanned again, so an & inside a
            // caption stays as it is.
            if (rest.startsWith(p.word, Qt::CaseInsensitive)) {
                out += p.value;
                i += 1 + p.word.size();
                done = true;
            }
        }
        // An & that starts no known placeholder, or ends the text, is copied unchanged.
        if (!done)
            out += sql[i++];
    }
    return out;
}

QString UserCommandFailureText(const QString& failure, const QString& sql)
{
    return failure + u"\r\n\r\n"_s + sql;
}
