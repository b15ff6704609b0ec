/*
 * Turns a connection's database list and the enabled object kinds into a tree of plain nodes, and
 * tells which popup items fit a node. Databases are filtered and ordered first, then nested with
 * the kinds, either way round, under one server node. Images carry meaning beyond drawing: they
 * mark the connection's own database while the tree is built, and later tell the popup whether a
 * node is a database. No state is kept between calls.
 */
#include "shell/fobject_tree_model.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool listed(const QStringList& names, const QString& name)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); });
}

// Azure changes only the own database's image; other databases there still get kTreeDatabaseImage.
// BuildObjectTree relies on this to recognise the own database.
int databaseImage(const QString& database, const QString& own, bool azure)
{
    if (!sameName(database, own))
        return kTreeDatabaseImage;
    return azure ? kTreeOwnAzureDatabaseImage : kTreeOwnDatabaseImage;
}

ObjectTreeNode kindNode(int kind)
{
    ObjectTreeNode n;
    n.caption = ObjectTypeName(kind);
    // The kind code doubles as the image, so a code equal to one of the database images would make
    // IsDatabaseImage take this node for a database.
    n.image = kind;
    return n;
}

} // namespace

QList<int> ShownObjectKinds(const TqvOption& option, const ServerKind& server)
{
    // Row order is result order, and so the order of the kind nodes in the tree.
    const struct {
        int code;
        bool shown;
    } kinds[] = {
        {kObjTable, option.ShowTable},
        {kObjIndex, option.ShowIndex},
        {kObjView, option.ShowView},
        {kObjProcedure, option.ShowProc},
        {kObjFunction, option.ShowFunc},
        {kObjTrigger, option.ShowTrigger},
        {kObjSequence, option.ShowSeq && server.version >= 11 && !server.azure},
        {kObjSynonym, option.ShowSynonym && server.version >= 9},
        {kObjConstraint, option.ShowConst},
    };
    QList<int> out;
    for (const auto& k : kinds) {
        if (k.shown)
            out.append(k.code);
    }
    return out;
}

QStringList ShownDatabases(const ObjectTreeInput& in)
{
    const QString own = DequoteName(in.loginDatabase);
    QStringList order = in.databases;
    if (in.userFirst) {
        const auto it = std::find_if(order.begin(), order.end(), [&](const QString& n) { return sameName(n, own); });
        if (it != order.end()) {
            // Copied before the erase, which invalidates the iterator. With C as the own database,
            // A, B, C becomes C, A, B.
            const QString first = *it;
            order.erase(it);
            order.prepend(first);
        }
    }
    QStringList shown;
    for (const QString& database : order) {
        // If the own database is not in the list, this mode shows none.
        if (in.disp == kDispLogin && !sameName(database, own))
            continue;
        // An empty chosen set has never been configured: every database shows.
        if (in.disp == kDispChosen && !in.chosen.isEmpty() && !listed(in.chosen, database))
            continue;
        shown.append(database);
    }
    return shown;
}

ObjectTreeNode BuildObjectTree(const ObjectTreeInput& in, const QList<int>& kinds)
{
    ObjectTreeNode server;
    server.caption = (in.server + u'(' + in.productVersion + u')').trimmed();
    server.image = kTreeServerImage;
    const QString own = DequoteName(in.loginDatabase);
    const QStringList databases = ShownDatabases(in);

    if (in.order == TreeOrder::DatabasesFirst) {
        bool selected = false;
        for (const QString& database : databases) {
            ObjectTreeNode db;
            db.caption = database;
            db.image = databaseImage(database, own, in.kind.azure);
            for (int kind : kinds)
                db.children.push_back(kindNode(kind));
            // Names differing only in case both get the own image; the flag keeps the selection to
            // the first. If the own database is filtered out, no node is selected.
            if (db.image != kTreeDatabaseImage && !selected) {
                db.expand = true;
                db.select = true;
                selected = true;
            }
            server.children.push_back(std::move(db));
        }
    } else {
        for (int kind : kinds) {
            ObjectTreeNode k = kindNode(kind);
            for (const QString& database : databases) {
                ObjectTreeNode db;
                db.caption = database;
                db.image = databaseImage(database, own, in.kind.azure);
                k.children.push_back(std::move(db));
            }
            server.children.push_back(std::move(k));
        }
        server.select = true;
    }
    return server;
}

bool IsDatabaseImage(int image)
{
    return image == kTreeDatabaseImage || image == kTreeOwnDatabaseImage || image == kTreeOwnAzureDatabaseImage;
}

TreePopupState TreePopupFor(int image, int level, TreeOrder order, bool azure)
{
    TreePopupState s;
    s.databaseItems = IsDatabaseImage(image);
    // Databases first puts databases at level 1 and kinds at 2; kinds first puts kinds at 1 and
    // databases at 2, and there both levels offer the command.
    s.newVisible = order == TreeOrder::DatabasesFirst ? level == 2 : (level == 1 || level == 2);
    s.serverCommands = !azure;
    return s;
}
