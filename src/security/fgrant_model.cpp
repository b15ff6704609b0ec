/*
 * Turns permission rows into the grid in which one principal's rights over several objects are
 * edited. ObjectPrivileges names the rows for a kind of object, and MarksOf reduces the rows read
 * for one object to a single mark per privilege. GrantEdit then merges the marks of the selected
 * objects: setPrivileges has to come before load, which only fills rows already there, and click
 * flags the rows an execution has to send.
 */
#include "security/fgrant_model.h"

#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString GrantObject::shown() const
{
    return BracketRawName(database) + u'.' + BracketRawName(schema) + u'.' + BracketRawName(name);
}

QString GrantObject::twoPartName() const
{
    return BracketRawName(schema, true) + u'.' + BracketRawName(name, true);
}

QStringList ObjectPrivileges(int type, const ServerKind& server)
{
    switch (type) {
    case 45:
    case 47:
    case 51:
    case 52:
    case 60:
        break;
    default:
        return {};
    }
    QStringList names;
    for (const GrantRight& right : GrantRightsOf(type, server))
        names << right.name;
    return names;
}

QString PrivTypeText(int privType)
{
    switch (privType) {
    case 204:
        return u"許可/許可の付与"_s;
    case 205:
        return u"許可"_s;
    case 206:
        return u"拒否"_s;
    default:
        return {};
    }
}

ObjectMarks MarksOf(const QList<QPair<QString, int>>& rows, const QStringList& privileges)
{
    ObjectMarks marks;
    for (const auto& [privilege, type] : rows) {
        const QString p = privilege.trimmed();
        const std::optional<GrantMark> mark = GrantMarkOfType(type);
        if (!mark || !privileges.contains(p))
            continue;
        // A grant with grant option also reads as a grant; a denial outweighs both.
        GrantMark& held = marks[p];
        // The order of the rows does not matter: Denied stays, and WithGrant yields only to
        // Denied. Types 205, 206, 204 for one privilege end as Denied.
        if (held != GrantMark::Denied && (held != GrantMark::WithGrant || *mark == GrantMark::Denied))
            held = *mark;
    }
    return marks;
}

void GrantEdit::setPrivileges(const QStringList& privileges)
{
    m_rows.clear();
    for (const QString& p : privileges)
        m_rows.push_back(GrantGridRow{p, {}, false, false});
}

void GrantEdit::load(const std::vector<QStringList>& objectPrivileges, const std::vector<ObjectMarks>& marks)
{
    for (GrantGridRow& r : m_rows) {
        std::optional<GrantMark> common;
        bool mixed = false;
        for (std::size_t i = 0; i < objectPrivileges.size() && i < marks.size(); ++i) {
            if (!objectPrivileges[i].contains(r.privilege))
                continue;
            const GrantMark mark = marks[i].value(r.privilege, GrantMark::None);
            // Each mark is compared with the one before it and mixed is not reset within a row, so
            // a single difference is enough. A privilege missing from the marks counts as None: a
            // grant on one object and nothing on another is mixed.
            if (common && *common != mark)
                mixed = true;
            common = mark;
        }
        r.mixed = mixed;
        r.touched = false;
        // When no object has the privilege, the row comes out empty but not mixed.
        r.row = mixed || !common ? GrantRow{} : GrantRowOf(*common);
    }
}

void GrantEdit::clear()
{
    for (GrantGridRow& r : m_rows)
        r = GrantGridRow{r.privilege, {}, false, false};
}

void GrantEdit::click(int row, GrantColumn column, bool checked)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    GrantGridRow& r = m_rows[std::size_t(row)];
    r.row = GrantRowAfterClick(r.mixed ? GrantRow{} : r.row, column, checked);
    r.mixed = false;
    r.touched = true;
}

bool GrantEdit::touched() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const GrantGridRow& r) { return r.touched; });
}

QString GrantCaption(const QString& login, const QString& server, const QString& database)
{
    return u"権限付与 - "_s + login + u" @ "_s + server + u'.' + database;
}
