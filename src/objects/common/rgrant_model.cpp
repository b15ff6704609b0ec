/*
 * Holds the rules of the permission page without any window or database access: which rights a
 * kind of object has on a server, how a mark and its three check boxes translate into each other,
 * and how marks of several grantees are shown and changed. GrantRightsOf gives the list whose
 * index stands for a right everywhere else, so it must be in the model before addGrantee sizes the
 * marks. A click then runs from mergedRow through GrantRowAfterClick to apply, while modified
 * compares the result with the loaded marks.
 */
#include "objects/common/rgrant_model.h"

#include "core/qvsub_objtype.h"

using namespace Qt::StringLiterals;

// None gives an empty text, so a right without a mark leaves its place in the list blank.
QString GrantMarkText(GrantMark mark)
{
    switch (mark) {
    case GrantMark::Granted:
        return u"*"_s;
    case GrantMark::WithGrant:
        return u"G"_s;
    case GrantMark::Denied:
        return u"D"_s;
    case GrantMark::None:
        break;
    }
    return {};
}

// An unknown number gives no value rather than None, so the loader can leave a mark alone instead
// of clearing it.
std::optional<GrantMark> GrantMarkOfType(int privType)
{
    switch (privType) {
    case 204:
        return GrantMark::WithGrant;
    case 205:
        return GrantMark::Granted;
    case 206:
        return GrantMark::Denied;
    default:
        return std::nullopt;
    }
}

// The database types are tested first because their schema and name may be empty. For other types
// both must be empty to count as no object: type 45 with only a schema keeps kind 45.
int GrantKindOf(int hostType, const QString& schema, const QString& name)
{
    if (hostType == kObjDatabase || hostType == kObjDatabaseOther)
        return kGrantDatabaseKind;
    return schema.isEmpty() && name.isEmpty() ? kGrantNoObjectKind : hostType;
}

namespace {

// For rights whose shown text is the bare name itself.
std::vector<GrantRight> plain(const QStringList& names)
{
    std::vector<GrantRight> rights;
    rights.reserve(std::size_t(names.size()));
    for (const QString& n : names)
        rights.push_back({n, n});
    return rights;
}

// The names must equal the PRIVILEGE texts of the database queries, or a right would stay without
// a mark although the server reports it.
std::vector<GrantRight> databaseRights(const ServerKind& server)
{
    if (server.version < 9) {
        return plain({u"BACKUP DATABASE"_s, u"BACKUP LOG"_s, u"CREATE DEFAULT"_s, u"CREATE FUNCTION"_s,
                      u"CREATE PROCEDURE"_s, u"CREATE RULE"_s, u"CREATE TABLE"_s, u"CREATE VIEW"_s});
    }
    QStringList names{
        u"ALTER ANY APPLICATION ROLE"_s, u"ALTER ANY ASSEMBLY"_s, u"ALTER ANY ASYMMETRIC KEY"_s,
        u"ALTER ANY CERTIFICATE"_s, u"ALTER ANY CONTRACT"_s, u"ALTER ANY DATABASE DDL TRIGGER"_s,
        u"ALTER ANY DATABASE EVENT NOTIFICATION"_s, u"ALTER ANY DATASPACE"_s, u"ALTER ANY FULLTEXT CATALOG"_s,
        u"ALTER ANY MESSAGE TYPE"_s, u"ALTER ANY REMOTE SERVICE BINDING"_s, u"ALTER ANY ROLE"_s,
        u"ALTER ANY ROUTE"_s, u"ALTER ANY SCHEMA"_s, u"ALTER ANY SERVICE"_s, u"ALTER ANY SYMMETRIC KEY"_s,
        u"ALTER ANY USER"_s, u"ALTER"_s, u"AUTHENTICATE"_s, u"BACKUP DATABASE"_s, u"BACKUP LOG"_s,
        u"CHECKPOINT"_s, u"CONNECT REPLICATION"_s, u"CONNECT"_s, u"CONTROL"_s, u"CREATE AGGREGATE"_s,
        u"CREATE ASSEMBLY"_s, u"CREATE ASYMMETRIC KEY"_s, u"CREATE CERTIFICATE"_s, u"CREATE CONTRACT"_s,
        u"CREATE DATABASE DDL EVENT NOTIFICATION"_s, u"CREATE DEFAULT"_s, u"CREATE FULLTEXT CATALOG"_s,
        u"CREATE FUNCTION"_s, u"CREATE MESSAGE TYPE"_s, u"CREATE PROCEDURE"_s, u"CREATE QUEUE"_s,
        u"CREATE REMOTE SERVICE BINDING"_s, u"CREATE ROLE"_s, u"CREATE ROUTE"_s, u"CREATE RULE"_s,
        u"CREATE SCHEMA"_s, u"CREATE SERVICE"_s, u"CREATE SYMMETRIC KEY"_s, u"CREATE SYNONYM"_s,
        u"CREATE TABLE"_s, u"CREATE TYPE"_s, u"CREATE VIEW"_s, u"CREATE XML SCHEMA COLLECTION"_s, u"DELETE"_s,
        u"EXECUTE"_s, u"INSERT"_s, u"REFERENCES"_s, u"SELECT"_s, u"SHOWPLAN"_s,
        u"SUBSCRIBE QUERY NOTIFICATIONS"_s, u"TAKE OWNERSHIP"_s, u"UPDATE"_s, u"VIEW DATABASE STATE"_s,
        u"VIEW DEFINITION"_s};
    // Goes in just before UPDATE, which keeps the names in alphabetical order. UPDATE must
    // therefore stay in the list above, as indexOf would otherwise return -1.
    if (server.version >= 13 && !server.azure)
        names.insert(names.indexOf(u"UPDATE"_s), u"UNMASK"_s);
    return plain(names);
}

std::vector<GrantRight> tableRights(const ServerKind& server)
{
    if (server.version >= 9) {
        return plain({u"ALTER"_s, u"CONTROL"_s, u"DELETE"_s, u"INSERT"_s, u"REFERENCES"_s, u"SELECT"_s,
                      u"TAKE OWNERSHIP"_s, u"UPDATE"_s, u"VIEW DEFINITION"_s});
    }
    // The first text is the bare name that the loader matches and the script writes; the second,
    // with its Japanese explanation, must never reach SQL.
    return {{u"DELETE"_s, u"DELETE(データ削除権)"_s},
            {u"INSERT"_s, u"INSERT(データ追加権)"_s},
            {u"REFERENCES"_s, u"REFERENCES(制約作成権)"_s},
            {u"SELECT"_s, u"SELECT(データ問合せ権)"_s},
            {u"UPDATE"_s, u"UPDATE(データ更新権)"_s}};
}

} // namespace

// An empty list means that the kind has no rights on this server: kind 58 needs version 11, kind
// 60 version 9. The grantees then have no marks, so modified() stays false and the script is
// empty.
std::vector<GrantRight> GrantRightsOf(int kind, const ServerKind& server)
{
    const bool v9 = server.version >= 9;
    switch (kind) {
    case kGrantDatabaseKind:
        return databaseRights(server);
    case 45:
    case 47:
        return tableRights(server);
    case 51:
        return v9 ? plain({u"ALTER"_s, u"CONTROL"_s, u"EXECUTE"_s, u"TAKE OWNERSHIP"_s, u"VIEW DEFINITION"_s})
                  : plain({u"EXECUTE"_s});
    case 52:
        return v9 ? plain({u"ALTER"_s, u"CONTROL"_s, u"EXECUTE"_s, u"REFERENCES"_s, u"TAKE OWNERSHIP"_s,
                           u"VIEW DEFINITION"_s})
                  : plain({u"EXECUTE"_s, u"REFERENCES"_s});
    case 58:
        if (server.version >= 11)
            return plain({u"ALTER"_s, u"CONTROL"_s, u"TAKE OWNERSHIP"_s, u"VIEW DEFINITION"_s});
        return {};
    case 60:
        if (v9) {
            return plain({u"CONTROL"_s, u"DELETE"_s, u"EXECUTE"_s, u"INSERT"_s, u"SELECT"_s, u"TAKE OWNERSHIP"_s,
                          u"UPDATE"_s, u"VIEW DEFINITION"_s});
        }
        return {};
    default:
        return {};
    }
}

int GrantColumnWidth(int kind)
{
    return kind == kGrantDatabaseKind ? 150 : 90;
}

// A grant option includes the right itself, so WithGrant ticks the first two boxes.
GrantRow GrantRowOf(GrantMark mark)
{
    switch (mark) {
    case GrantMark::Granted:
        return {true, false, false};
    case GrantMark::WithGrant:
        return {true, true, false};
    case GrantMark::Denied:
        return {false, false, true};
    case GrantMark::None:
        break;
    }
    return {};
}

// Tests the strongest box first: a row with both grant and withGrant set is WithGrant, not
// Granted.
GrantMark GrantMarkOf(const GrantRow& row)
{
    if (row.deny)
        return GrantMark::Denied;
    if (row.withGrant)
        return GrantMark::WithGrant;
    if (row.grant)
        return GrantMark::Granted;
    return GrantMark::None;
}

// Keeps two rules among the boxes: deny excludes the other two, and withGrant needs grant. From
// grant and withGrant set, unticking grant clears both and ends as None, while unticking withGrant
// leaves Granted. Unticking deny brings no earlier grant back.
GrantRow GrantRowAfterClick(GrantRow row, GrantColumn column, bool checked)
{
    switch (column) {
    case GrantColumn::Grant:
        row.grant = checked;
        if (checked)
            row.deny = false;
        else
            row.withGrant = false;
        break;
    case GrantColumn::WithGrant:
        row.withGrant = checked;
        if (checked) {
            row.grant = true;
            row.deny = false;
        }
        break;
    case GrantColumn::Deny:
        row.deny = checked;
        if (checked) {
            row.grant = false;
            row.withGrant = false;
        }
        break;
    }
    return row;
}

int GrantModel::addGrantee(const QString& name, int image)
{
    Grantee g;
    g.name = name;
    g.image = image;
    g.current.assign(rights.size(), GrantMark::None);
    g.loaded = g.current;
    grantees.push_back(std::move(g));
    return int(grantees.size()) - 1;
}

// Shows the strongest mark found among the selected grantees, in the order Denied, WithGrant,
// Granted. With one grantee Granted and another Denied the row shows deny; an empty selection
// gives an empty row. The indexes are not checked, so they must come from the current list.
GrantRow GrantModel::mergedRow(std::span<const int> selected, int right) const
{
    bool any[4] = {};
    for (int i : selected)
        any[int(grantees[std::size_t(i)].current[std::size_t(right)])] = true;
    if (any[int(GrantMark::Denied)])
        return GrantRowOf(GrantMark::Denied);
    if (any[int(GrantMark::WithGrant)])
        return GrantRowOf(GrantMark::WithGrant);
    if (any[int(GrantMark::Granted)])
        return GrantRowOf(GrantMark::Granted);
    return {};
}

// Gives all selected grantees the same mark, even where theirs differed before. The result tells
// whether a current mark changed, not whether it now differs from the loaded one.
bool GrantModel::apply(std::span<const int> selected, int right, const GrantRow& row)
{
    const GrantMark mark = GrantMarkOf(row);
    bool changed = false;
    for (int i : selected) {
        GrantMark& m = grantees[std::size_t(i)].current[std::size_t(right)];
        changed = changed || m != mark;
        m = mark;
    }
    return changed;
}

// Compares with the loaded marks, so a mark clicked away and then set back counts as unchanged.
bool GrantModel::modified() const
{
    for (const Grantee& g : grantees) {
        if (g.current != g.loaded)
            return true;
    }
    return false;
}
