/*
 * Builds the SQL statements behind the object tree and column lookup, and the text their selected
 * entries put into the editor. The functions take plain values, return strings and share no state.
 * Names used as identifiers pass through B(), names compared as values through QuoteSQLString.
 * Selected tree nodes are sorted first and then read in one pass, where a database node can set
 * the prefix for the objects after it.
 */
#include "sqleditor/rmemo_objtree_model.h"

#include "core/qvsub_ascii.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Names come from the catalog: a name that looks bracketed is still a name.
QString B(const QString& name)
{
    return BracketRawName(name);
}

QString objectText(const TqvObjName& n)
{
    return B(n.schema) + u'.' + B(n.Name);
}

bool isDatabaseOfConnection(int type)
{
    return type == 116 || type == 137;
}

} // namespace

// A name of three parts loses its database: "db.dbo.T" is cut into "db" and "dbo.T", then into
// schema "dbo" and name "T". Further points stay in the name; text without a point gets an empty
// schema.
TqvObjName SplitObjectName(const QString& Text)
{
    const qsizetype point = Text.indexOf(u'.');
    if (point < 0)
        return {QString(), Text};
    TqvObjName result{Text.left(point), Text.mid(point + 1)};
    if (const qsizetype again = result.Name.indexOf(u'.'); again >= 0) {
        result.schema = result.Name.left(again);
        result.Name = result.Name.mid(again + 1);
    }
    return result;
}

QString TreeInsertText(std::vector<TNodeSelInfo> nodes)
{
    // The loop looks at each node's neighbours, so the order must be settled first; equal keys
    // keep the caller's order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const TNodeSelInfo& a, const TNodeSelInfo& b) {
        return std::tie(a.nLevel, a.nParentIndex, a.nIndex) < std::tie(b.nLevel, b.nParentIndex, b.nIndex);
    });
    static const QList<int> objectKinds{45, 47, 51, 52, 57, 60};
    QString result;
    QString prefix;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TNodeSelInfo& n = nodes[i];
        if (!n.bParentExpanded)
            continue;
        if (i > 0 && !result.isEmpty()) {
            const TNodeSelInfo& before = nodes[i - 1];
            if (n.nLevel >= 3 && n.nLevel == before.nLevel && n.nObjType == before.nObjType)
                result += u", "_s;
            else if (!isDatabaseOfConnection(before.nObjType))
                result += u' ';
        }
        const TqvObjName parts = n.hasParts ? n.parts : SplitObjectName(n.sText);
        if (!n.sDataBase.isEmpty()) {
            result += B(n.sDataBase) + u'.' + objectText(parts);
        } else if (n.nLevel == 3 && objectKinds.contains(n.nObjType)) {
            // With the database node "Sales" before it, "dbo.T" becomes the three bracketed parts
            // Sales, dbo and T.
            result += prefix.isEmpty() ? objectText(parts) : prefix + u'.' + objectText(parts);
        } else if (isDatabaseOfConnection(n.nObjType) && i + 1 < nodes.size()) {
            // The database name waits here for the objects behind it; as the last node it falls to
            // the branch below and is written by itself.
            prefix = B(n.sText);
            if (nodes[i + 1].nObjType == 1)
                result += prefix + u' ';
        } else {
            result += B(n.sText);
        }
    }
    return result;
}

QString ListInsertText(const QList<TObjListRow>& rows, const QString& connectionDatabase)
{
    QString result;
    for (const TObjListRow& row : rows) {
        if (!result.isEmpty())
            result += u' ';
        if (!row.database.isEmpty() && row.database != connectionDatabase)
            result += B(row.database) + u'.';
        result += objectText(row.parts);
    }
    return result;
}

QString ObjTreeUseSql(const QString& database)
{
    return u"use "_s + B(database);
}

QString ObjTreeColumnsSql(const QString& schema, const QString& name)
{
    return u" select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N"_s + QuoteSQLString(schema)
           + u" AND "_s + u" TABLE_NAME = N"_s + QuoteSQLString(name) + u" ORDER BY"_s + u" ORDINAL_POSITION"_s;
}

// Both statements give the name first and its owner or schema second, so the columns can be read
// alike for either version.
QString ObjTreeObjectsSql(int kind, int version, bool showSysObj)
{
    QString list;
    if (kind == 45 && !showSysObj) {
        list = u"'U'"_s;
    } else {
        QStringList types;
        XTypesOfObjectType(kind, types);
        QStringList quoted;
        for (const QString& t : std::as_const(types))
            quoted << QuoteSQLString(t);
        list = quoted.join(u',');
    }
    if (version < 9) {
        return u" "_s + u"select name,user_name(uid) from sysobjects"_s + u" "_s + u"where xtype in("_s + list + u")"_s
               + u" "_s + u"order"_s + u" "_s + u"by user_name(uid),    name"_s;
    }
    return u" "_s + u"select name,schema_name(schema_id) from sys.objects"_s + u" "_s + u"where type in("_s + list
           + u")"_s + u" "_s + u"order"_s + u" "_s + u"by schema_name(schema_id),    name"_s;
}

// INFORMATION_SCHEMA.COLUMNS and sys.objects cover the session's current database, so the session
// must already be in database; elsewhere the TABLE_CATALOG condition leaves no rows. The join adds
// the type of the table or view that holds the column.
QString SearchColumnsSql(const QString& database, const QString& text)
{
    // Upper-cased because the statement compares it with UPPER(COLUMN_NAME).
    const QString pattern = QuoteSQLString(upperAscii(u"%"_s + text + u"%"_s));
    return u"select  'COLUMN' AS \"OBJ_TYPE\" "_s
           u"       ,a.TABLE_CATALOG AS \"OBJ_DB\" "_s
           u"       ,a.COLUMN_NAME AS \"OBJ_NAME\" "_s
           u"       ,b.type AS \"REF_OBJ_TYPE\" "_s
           u"       ,a.TABLE_CATALOG AS \"REF_OBJ_DB\" "_s
           u"       ,TABLE_SCHEMA + '.' + TABLE_NAME AS \"REF_OBJ_NAME\" "_s
           u"       ,'' AS \"REF_DB_LINK\" "_s
           u"  from  INFORMATION_SCHEMA.COLUMNS a "_s
           u" inner  join sys.objects b "_s
           u"    on  object_id(TABLE_CATALOG  + '.' + TABLE_SCHEMA + '.' + TABLE_NAME ) = b.object_id "_s
           u" WHERE "_s
           u" a.TABLE_CATALOG = (N"_s
           + QuoteSQLString(database) + u")"_s + u" AND UPPER(COLUMN_NAME) LIKE N"_s + pattern;
}
