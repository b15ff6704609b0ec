/*
 * Holds the parts of copy and paste that need no window or connection: where a paste goes, the
 * catalog queries it reads, and the statements and messages it produces. The caller runs
 * pasteColumnQuery, turns the rows into PasteColumn values and hands them to dataCopyStatements;
 * pasteHead supplies the use line that must run before those statements. Apart from constants,
 * nothing is kept between calls.
 */
#include "operations/objcopy_model.h"

using namespace Qt::StringLiterals;

namespace {

bool isOwnDatabaseNode(int image)
{
    return image == kTreeOwnDatabaseImage || image == kTreeOwnAzureDatabaseImage;
}

bool isDatabaseNode(int image)
{
    return isOwnDatabaseNode(image) || image == kTreeDatabaseImage;
}

// Used twice in one branch of pasteIndexQuery, so each placeholder stands there twice while the
// caller passes one value for it.
const QString kOwnerAndTable = QuotedNameExpr({u":OWNER"_s, u":TABLENAME"_s});

} // namespace

// The node itself is tried before its parent. A selected database node is the destination; with
// kinds first, any other node means the connection's database; otherwise a node directly under a
// database means that database. Nullopt is left for nodes that fit none of these, and the caller
// then asks for a selection.
std::optional<PasteDestination> pasteDestination(const PasteNode& node, TreeOrder order,
                                                 const QString& connectionDatabase)
{
    if (isOwnDatabaseNode(node.image))
        return PasteDestination{node.caption, true};
    if (node.image == kTreeDatabaseImage)
        return PasteDestination{node.caption, false};
    if (order == TreeOrder::KindsFirst)
        return PasteDestination{connectionDatabase, true};
    if (isDatabaseNode(node.parentImage))
        return PasteDestination{node.parentCaption, isOwnDatabaseNode(node.parentImage)};
    return std::nullopt;
}

CatalogQuery copyTemporalTypeQuery()
{
    return {u"objcopy.temporal"_s, u"select temporal_type from sys.tables where object_id = object_id("_s +
                                       QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u")"_s};
}

CatalogQuery pasteIndexQuery(bool azure)
{
    if (azure) {
        // The constant second column stands in for xtype, so both branches return the same shape;
        // the paste reads only the name.
        return {u"objcopy.indexes"_s, u"select a.name, N'IX' from sys.indexes a where a.object_id = object_id("_s +
                                          kOwnerAndTable + u") and a.name not like N'_WA_Sys%'"_s};
    }
    // The left join keeps plain indexes, which have no sysobjects row and so a null xtype. The
    // name filter drops the statistics the server creates itself, which sysindexes lists beside
    // real indexes.
    return {u"objcopy.indexes"_s,
            u"select a.name, xtype from sysindexes as a left outer join sysobjects as b on a.name = b.name and "
            "b.parent_obj = object_id("_s +
                kOwnerAndTable + u") where a.id = object_id("_s + kOwnerAndTable +
                u") and ((b.xtype is null) or not(b.xtype = 'FK')) and a.name not like N'_WA_Sys%'"_s};
}

CatalogQuery pasteColumnQuery()
{
    return {u"objcopy.columns"_s,
            u"SELECT name, COLUMNPROPERTY(id, name, 'IsIdentity'), COLUMNPROPERTY(id, name, 'IsComputed'), "
            "type_name(xtype) from syscolumns where id = object_id("_s +
                QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u") ORDER BY colid"_s};
}

QStringList dataCopyStatements(const QList<PasteColumn>& columns, const ScriptEnv& env,
                               const QString& sourceDatabase, const QString& oldSchema, const QString& oldName,
                               const QString& newSchema, const QString& newName)
{
    QStringList names;
    bool identity = false;
    for (const PasteColumn& c : columns) {
        const QString type = c.type.toLower();
        // The server computes these: naming them in the INSERT is refused.
        if (c.computed || type == u"timestamp"_s || type == u"rowversion"_s)
            continue;
        names << env.BracketRawName(c.name, true);
        // Set only for columns that are really copied, since a skipped one needs no
        // IDENTITY_INSERT.
        identity = identity || c.identity;
    }
    // With no column to copy there is no valid INSERT, so no statement is made.
    if (names.isEmpty())
        return {};
    // The target has no database part and relies on the use line of pasteHead; the source names
    // its database because it may be a different one.
    const QString target = env.BracketRawName(newSchema, true) + u'.' + env.BracketRawName(newName, true);
    const QString source = env.BracketRawName(sourceDatabase, true) + u'.' + env.BracketRawName(oldSchema, true) +
                           u'.' + env.BracketRawName(oldName, true);
    const QString list = names.join(u", "_s);
    QStringList lines;
    // The server refuses explicit values for an identity column unless this is on. It holds for
    // the session and for one table at a time, so it is switched off again after the INSERT,
    // before another table needs it.
    if (identity)
        lines << u"SET IDENTITY_INSERT "_s + target + u" ON"_s << kGoItem;
    // One column list serves both INSERT and SELECT, so the columns pair by position: a and b give
    // "(a, b)" and "SELECT a, b".
    lines << u"INSERT INTO "_s + target << u"  ("_s + list + u')' << u"  SELECT "_s + list + u" FROM "_s + source
          << kGoItem;
    if (identity)
        lines << u"SET IDENTITY_INSERT "_s + target + u" OFF"_s << kGoItem;
    return lines;
}

QStringList pasteHead(const ScriptEnv& env, const QString& database)
{
    return {u"use "_s + env.BracketRawName(database, true), kGoItem};
}

QString PasteFailuresText(const PasteFailures& told)
{
    // A section appears only when it has entries; with none at all the text is empty, so callers
    // test told.empty() first.
    QStringList sections;
    if (!told.failed.isEmpty())
        sections << FailureListText(u"貼り付けられなかったオブジェクト"_s, told.failed);
    if (!told.partial.isEmpty())
        sections << FailureListText(u"一部を除いて貼り付けたオブジェクト"_s, told.partial);
    return sections.join(u"\n\n"_s);
}
