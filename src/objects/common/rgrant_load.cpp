/*
 * Reads which rights the grantees hold and turns the answer into marks in a GrantModel. Small
 * functions supply the SQL text, one form for servers from version 9 on and one for older ones;
 * loadGrants runs two reads, first the principals for the pictures, then the permissions. The
 * permission queries all give grantee, right and type number in that column order, so one loop
 * serves them. Grantees and rights are matched by exact text, so the SQL must spell a right as
 * model.rights does. The model's kind and rights must be set before loadGrants runs.
 */
#include "objects/common/rgrant_load.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// Database, schema and name joined on the server, each part quoted, so names holding "."
// or "]" find their own object.
const QString kGrantObject = QuotedNameExpr({u":DB"_s, u":OWNER"_s, u":NAME"_s});

// Permissions on one object from the catalog views of version 9 on. The first CASE turns the
// server's short type code into the right's name, which loadGrants looks up in model.rights. A
// code without a WHEN comes back as NULL and finds no right there, so a new right needs both a
// WHEN here and an entry in GrantRightsOf, spelled alike.
QString objectQuery9()
{
    // The conditions class = 1 and minor_id = 0 keep permissions on the object as a whole and drop
    // those on single columns, which carry the column's number in minor_id. The second CASE maps
    // state_desc to the numbers 204, 205 and 206 that GrantMarkOfType reads. The join to c, the
    // grantor, supplies no column; GRANTEE comes from d. When object_id finds no object it gives
    // NULL, the comparison matches nothing, and the answer is empty rather than an error.
    return u"select d.name GRANTEE                                                    "
           u",case                                                                  when b.type = 'AL' then "
           u"'ALTER'                                when b.type = 'CL' then "
           u"'CONTROL'                              when b.type = 'DL' then "
           u"'DELETE'                               when b.type = 'EX' then "
           u"'EXECUTE'                              when b.type = 'IN' then "
           u"'INSERT'                               when b.type = 'RF' then "
           u"'REFERENCES'                           when b.type = 'SL' then "
           u"'SELECT'                               when b.type = 'TO' then 'TAKE "
           u"OWNERSHIP'                       when b.type = 'UMSK' then 'UNMASK'                             "
           u"when b.type = 'UP' then 'UPDATE'                               when b.type = 'VW' then 'VIEW "
           u"DEFINITION'                   end PRIVILEGE                                                     "
           u",case                                                                  when b.state_desc = "
           u"'GRANT_WITH_GRANT_OPTION' then 204           when b.state_desc = 'GRANT'                   then "
           u"205           when b.state_desc = 'DENY'                    then 206           when b.state_desc = "
           u"'REVOKE'                  then NULL       end "
           u"PRIVTYPE                                                  from sys.objects as "
           u"a                                             inner join sys.database_permissions as "
           u"b                              on b.major_id=a.object_id                                         "
           u"and b.minor_id = 0                                                 and b.class = "
           u"1                                                  inner join sys.database_principals as "
           u"c                               on c.principal_id = b.grantor_principal_id                      "
           u"inner join sys.database_principals as d                               on d.principal_id = "
           u"b.grantee_principal_id                      where (b.minor_id = "
           u"0)                                               and (a.object_id = object_id("_s
           + kGrantObject + u"))"_s;
}

// Permissions on the database itself from version 9 on, in the same three columns as objectQuery9.
// It has no parameters: sys.database_permissions and user_name both work on the current database,
// so the query must run in the database that is asked about.
QString databaseQuery9()
{
    // The list of names is wider than databaseRights: CREATE DATABASE, IMPERSONATE, RECEIVE and
    // SEND, for example, are named here but are no right of the model, so loadGrants skips such
    // rows. The WHERE on class_desc keeps out permissions on schemas, objects and other things
    // inside the database.
    return u"select user_name(b.grantee_principal_id) GRANTEE                                        "
           u",case                                                                               when b.type = "
           u"'AL'   then 'ALTER'                                            when b.type = 'ALAK' then 'ALTER ANY "
           u"ASYMMETRIC KEY'                         when b.type = 'ALAR' then 'ALTER ANY APPLICATION "
           u"ROLE'                       when b.type = 'ALAS' then 'ALTER ANY "
           u"ASSEMBLY'                               when b.type = 'ALCF' then 'ALTER ANY "
           u"CERTIFICATE'                            when b.type = 'ALDS' then 'ALTER ANY "
           u"DATASPACE'                              when b.type = 'ALED' then 'ALTER ANY DATABASE EVENT "
           u"NOTIFICATION'            when b.type = 'ALFT' then 'ALTER ANY FULLTEXT "
           u"CATALOG'                       when b.type = 'ALMT' then 'ALTER ANY MESSAGE "
           u"TYPE'                           when b.type = 'ALRL' then 'ALTER ANY "
           u"ROLE'                                   when b.type = 'ALRT' then 'ALTER ANY "
           u"ROUTE'                                  when b.type = 'ALSB' then 'ALTER ANY REMOTE SERVICE "
           u"BINDING'                 when b.type = 'ALSC' then 'ALTER ANY "
           u"CONTRACT'                               when b.type = 'ALSK' then 'ALTER ANY SYMMETRIC "
           u"KEY'                          when b.type = 'ALSM' then 'ALTER ANY "
           u"SCHEMA'                                 when b.type = 'ALSV' then 'ALTER ANY "
           u"SERVICE'                                when b.type = 'ALTG' then 'ALTER ANY DATABASE DDL "
           u"TRIGGER'                   when b.type = 'ALUS' then 'ALTER ANY "
           u"USER'                                   when b.type = 'AUTH' then "
           u"'AUTHENTICATE'                                     when b.type = 'BADB' then 'BACKUP "
           u"DATABASE'                                  when b.type = 'BALO' then 'BACKUP "
           u"LOG'                                       when b.type = 'CL'   then "
           u"'CONTROL'                                          when b.type = 'CO'   then "
           u"'CONNECT'                                          when b.type = 'CORP' then 'CONNECT "
           u"REPLICATION'                              when b.type = 'CP'   then "
           u"'CHECKPOINT'                                       when b.type = 'CRAG' then 'CREATE "
           u"AGGREGATE'                                 when b.type = 'CRAK' then 'CREATE ASYMMETRIC "
           u"KEY'                            when b.type = 'CRAS' then 'CREATE "
           u"ASSEMBLY'                                  when b.type = 'CRCF' then 'CREATE "
           u"CERTIFICATE'                               when b.type = 'CRDB' then 'CREATE "
           u"DATABASE'                                  when b.type = 'CRDF' then 'CREATE "
           u"DEFAULT'                                   when b.type = 'CRED' then 'CREATE DATABASE DDL EVENT "
           u"NOTIFICATION'           when b.type = 'CRFN' then 'CREATE "
           u"FUNCTION'                                  when b.type = 'CRFT' then 'CREATE FULLTEXT "
           u"CATALOG'                          when b.type = 'CRMT' then 'CREATE MESSAGE "
           u"TYPE'                              when b.type = 'CRPR' then 'CREATE "
           u"PROCEDURE'                                 when b.type = 'CRQU' then 'CREATE "
           u"QUEUE'                                     when b.type = 'CRRL' then 'CREATE "
           u"ROLE'                                      when b.type = 'CRRT' then 'CREATE "
           u"ROUTE'                                     when b.type = 'CRRU' then 'CREATE "
           u"RULE'                                      when b.type = 'CRSB' then 'CREATE REMOTE SERVICE "
           u"BINDING'                    when b.type = 'CRSC' then 'CREATE "
           u"CONTRACT'                                  when b.type = 'CRSK' then 'CREATE SYMMETRIC "
           u"KEY'                             when b.type = 'CRSM' then 'CREATE "
           u"SCHEMA'                                    when b.type = 'CRSN' then 'CREATE "
           u"SYNONYM'                                   when b.type = 'CRSV' then 'CREATE "
           u"SERVICE'                                   when b.type = 'CRTB' then 'CREATE "
           u"TABLE'                                     when b.type = 'CRTY' then 'CREATE "
           u"TYPE'                                      when b.type = 'CRVW' then 'CREATE "
           u"VIEW'                                      when b.type = 'CRXS' then 'CREATE XML SCHEMA "
           u"COLLECTION'                     when b.type = 'DL'   then "
           u"'DELETE'                                           when b.type = 'EX'   then "
           u"'EXECUTE'                                          when b.type = 'IM'   then "
           u"'IMPERSONATE'                                      when b.type = 'IN'   then "
           u"'INSERT'                                           when b.type = 'RC'   then "
           u"'RECEIVE'                                          when b.type = 'RF'   then "
           u"'REFERENCES'                                       when b.type = 'SL'   then "
           u"'SELECT'                                           when b.type = 'SN'   then "
           u"'SEND'                                             when b.type = 'SPLN' then "
           u"'SHOWPLAN'                                         when b.type = 'SUQN' then 'SUBSCRIBE QUERY "
           u"NOTIFICATIONS'                    when b.type = 'TO'   then 'TAKE "
           u"OWNERSHIP'                                   when b.type = 'UMSK' then "
           u"'UNMASK'                                           when b.type = 'UP'   then "
           u"'UPDATE'                                           when b.type = 'VW'   then 'VIEW "
           u"DEFINITION'                                  when b.type = 'VWDS' then 'VIEW DATABASE "
           u"STATE'                           end "
           u"PRIVILEGE                                                                   "
           u",case                                                                                when "
           u"b.state_desc = 'GRANT_WITH_GRANT_OPTION' then 204                         when b.state_desc = "
           u"'GRANT'                   then 205                         when b.state_desc = "
           u"'DENY'                    then 206                         when b.state_desc = "
           u"'REVOKE'                  then NULL                     end "
           u"PRIVTYPE                                                              from sys.database_permissions "
           u"b                                                  where class_desc = N'DATABASE' "_s;
}

// Permissions on one object for servers before version 9, which keep them in syspermissions and
// sysprotects. The action number is turned into the right's name; an unlisted one gives NULL and
// is skipped by loadGrants.
QString objectQuery8()
{
    // The join needs both id and grantee: on id alone, one grantee's name would be paired with the
    // permissions of another. The column protecttype goes out as it is, since GrantMarkOfType
    // takes its numbers directly; objectQuery9 maps its states to the same ones.
    return u"select user_name(a.grantee) GRANTEE,                               "
           u"case                                                          when b.action =  26 then "
           u"'REFERENCES'                     when b.action = 178 then 'CREATE FUNCTION'                when "
           u"b.action = 193 then 'SELECT'                         when b.action = 195 then "
           u"'INSERT'                         when b.action = 196 then 'DELETE'                         when "
           u"b.action = 197 then 'UPDATE'                         when b.action = 198 then 'CREATE "
           u"TABLE'                   when b.action = 203 then 'CREATE DATABASE'                when b.action = "
           u"207 then 'CREATE VIEW'                    when b.action = 222 then 'CREATE PROCEDURE'               "
           u"when b.action = 224 then 'EXECUTE'                        when b.action = 228 then 'BACKUP "
           u"DATABASE'                when b.action = 233 then 'CREATE DEFAULT'                 when b.action = "
           u"235 then 'BACKUP LOG'                     when b.action = 236 then 'CREATE RULE'                    "
           u"else NULL                                                 end "
           u"PRIVILEGE,                                              b.protecttype "
           u"PRIVTYPE                               from syspermissions a                                       "
           u"inner join sysprotects b                                    on a.id = b.id and a.grantee = "
           u"b.uid                        where a.id = object_id("_s
           + kGrantObject + u")"_s;
}

// Permissions on the database itself for servers before version 9, without parameters, so it too
// depends on the current database.
QString databaseQuery8()
{
    // Rows with id 0 belong to no object, which is what picks the database's own permissions here.
    // GRANTEE and PRIVTYPE both come from the sysprotects row, so name and type belong together
    // although the join compares only id. A row that comes back more than once just writes the
    // same mark again in loadGrants.
    return u"select user_name(uid) GRANTEE                                   "
           u",case                                                        when b.action =  26 then "
           u"'REFERENCES'                  when b.action = 178 then 'CREATE FUNCTION'             when b.action "
           u"= 193 then 'SELECT'                      when b.action = 195 then 'INSERT'                      "
           u"when b.action = 196 then 'DELETE'                      when b.action = 197 then "
           u"'UPDATE'                      when b.action = 198 then 'CREATE TABLE'                when b.action "
           u"= 203 then 'CREATE DATABASE'             when b.action = 207 then 'CREATE VIEW'                 "
           u"when b.action = 222 then 'CREATE PROCEDURE'            when b.action = 224 then "
           u"'EXECUTE'                     when b.action = 228 then 'BACKUP DATABASE'             when b.action "
           u"= 233 then 'CREATE DEFAULT'              when b.action = 235 then 'BACKUP LOG'                  "
           u"when b.action = 236 then 'CREATE RULE'                 else "
           u"NULL                                             end "
           u"PRIVILEGE                                           , protecttype "
           u"PRIVTYPE                            from sysprotects b                                       inner "
           u"join syspermissions a                              on a.id = "
           u"b.id                                           where a.id = 0 "_s;
}

} // namespace

// Both texts use the same parameters and give the same columns, so the caller does not have to
// know which server version it talks to.
CatalogQuery grantObjectQuery(const ServerKind& server)
{
    return {u"grant.qryGrant"_s, server.version >= 9 ? objectQuery9() : objectQuery8()};
}

// Takes the server for the choice of text only; neither form has a parameter to fill.
CatalogQuery grantDatabaseQuery(const ServerKind& server)
{
    return {u"grant.qryGrantDB"_s, server.version >= 9 ? databaseQuery9() : databaseQuery8()};
}

// Needs no choice by version: sysusers is a table on the older servers and remains readable as a
// compatibility view from version 9 on. The column order matters, as loadGrants reads the name
// from column 0 and the flag from column 1.
CatalogQuery grantUserTypeQuery()
{
    return {u"grant.qryUserType"_s, u"select name, issqluser from sysusers"_s};
}

// Builds the list in three steps: add every name of grantees with empty marks, write the marks
// that the permission rows name, then drop grantees without a row unless allGrantees is set.
// Indexes into model.grantees stay valid during the second step because nothing is added or
// removed there. Any edits made in the model before the call are lost, since both current and
// loaded marks start afresh.
void loadGrants(Connection& db, const ServerKind& server, const GrantTarget& target, const QStringList& grantees,
                bool allGrantees, GrantModel& model)
{
    // Stands before the try, so grantees of an earlier object are gone whatever fails later.
    model.grantees.clear();
    try {
        Query q(&db);
        // One read for every grantee's picture: the answer is the same as one per grantee.
        OpenCatalogQuery(q, grantUserTypeQuery(), {}, target.database);
        // A name missing from this answer reads as false below and gets picture 68, just like a
        // principal whose flag is not 1.
        QHash<QString, bool> isUser;
        isUser.reserve(q.loadedCount());
        for (int row = 0; row < q.loadedCount(); ++row)
            isUser.insert(CatalogCell(q, row, 0), CatalogCell(q, row, 1).trimmed() == u"1"_s);
        // The same Query object is opened again for the permissions, so the first answer is closed
        // once the hash holds all that is needed from it.
        q.close();

        // Maps a grantee's name to its index in model.grantees, so a permission row finds its
        // grantee without a search through the list.
        QHash<QString, int> granteeAt;
        granteeAt.reserve(grantees.size());
        model.grantees.reserve(std::size_t(grantees.size()));
        for (const QString& name : grantees) {
            const int at = model.addGrantee(name, isUser.value(name) ? 2 : 68);
            granteeAt.insert(name, at);   // a later duplicate finds the first
        }
        // Maps a right's name to its index in model.rights, which is also the index of its mark in
        // each grantee. The loop runs backwards because insert replaces an earlier value: if a
        // name stood twice, the lowest index would remain.
        QHash<QString, int> rightAt;
        for (int r = int(model.rights.size()) - 1; r >= 0; --r)
            rightAt.insert(model.rights[std::size_t(r)].name, r);

        const bool database = model.kind == kGrantDatabaseKind;
        // The model's kind decides, not whether schema and name are empty. The three values for
        // the object query stand in the order in which kGrantObject names its parameters:
        // database, schema, name.
        if (database)
            OpenCatalogQuery(q, grantDatabaseQuery(server), {}, target.database);
        else
            OpenCatalogQuery(q, grantObjectQuery(server), {target.database, target.schema, target.name},
                             target.database);
        // The queries set no order. If a grantee has two rows for one right, the mark of the last
        // row with a known type stands.
        for (int row = 0; row < q.loadedCount(); ++row) {
            const auto g = granteeAt.constFind(CatalogCell(q, row, 0));
            const auto r = rightAt.constFind(CatalogCell(q, row, 1));
            // Skipped rows do not set hasPermissions either, so a grantee whose rows all name
            // rights outside model.rights is treated as holding nothing.
            if (g == granteeAt.cend() || r == rightAt.cend())
                continue;
            Grantee& grantee = model.grantees[std::size_t(*g)];
            bool ok = false;
            // A cell that is no number leaves ok false, and a number other than 204, 205 or 206
            // gives no mark; in both cases the current mark stays as it is. For example, 205 sets
            // Granted, while an unreadable type on a first row leaves None.
            const int type = CatalogCell(q, row, 2).toInt(&ok);
            if (const std::optional<GrantMark> mark = ok ? GrantMarkOfType(type) : std::nullopt)
                grantee.current[std::size_t(*r)] = *mark;
            // Keeps the loaded copy equal to the current mark row by row, so modified() is false
            // after a load and grantScript has nothing to write until a click changes a mark.
            grantee.loaded[std::size_t(*r)] = grantee.current[std::size_t(*r)];
            // Set even when the type gave no mark: the row itself is what keeps the grantee in the
            // short list.
            grantee.hasPermissions = true;
        }
    } catch (...) {
        // Drops a half-filled list. Otherwise grantees whose rows were not yet read would show as
        // holding no rights, and a change would be compared with wrong loaded marks.
        model.grantees.clear();
        throw;
    }
    // Has to come after the row loop, because removing grantees shifts the indexes stored in
    // granteeAt.
    if (!allGrantees)
        std::erase_if(model.grantees, [](const Grantee& g) { return !g.hasPermissions; });
}
