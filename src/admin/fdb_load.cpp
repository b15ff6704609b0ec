/*
 * Turns catalog reads on the caller's connection into the fields and text rows of a DatabaseDef.
 * The choices come first: newDatabase needs their rootDir, and loading an existing database picks
 * its collation and compatibility level out of the lists they filled. After that the collation
 * read decides whether the database exists, the file read moves the session into it, and the
 * option read fills either separate fields (up to version 8) or a list of labelled rows (from 9).
 * Statement texts come from the query functions of fdb_load_texts, and values are found by column
 * alias or position, so the two must change together.
 */
#include "admin/fdb_load.h"

#include "admin/admin_model.h"
#include "admin/fdb_load_texts.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The text of the first row's column named alias; empty when the result lacks it.
QString cellByName(const Query& q, const QString& alias)
{
    // Searching by name keeps the callers independent of column positions, which shift with the
    // server version because the option query adds columns for newer servers.
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.field(i).fieldName().compare(alias, Qt::CaseInsensitive) == 0)
            return CatalogCell(q, 0, i);
    return QString();
}

QStringList readColumn(Connection& db, const CatalogQuery& query, const QVariantList& values = {})
{
    Query q(&db);
    OpenCatalogQuery(q, query, values);
    return CatalogColumn(q);
}

// A result without rows and a blank first value both come back as an empty string, so callers
// cannot tell them apart.
QString readValue(Connection& db, const CatalogQuery& query, const QVariantList& values = {})
{
    const QStringList column = readColumn(db, query, values);
    return column.isEmpty() ? QString() : column.first();
}

// The nine texts stand in the same order as those of fileRowOf. Size and file name stay empty: a
// filled column 5 is what marks a row as a file on the server and locks its type, filegroup and
// folder. The last text, "-1", means unlimited growth.
QStringList defaultFileRow(const QString& name, const QString& type, const QString& group, const QString& folder,
                           const QString& growth, const QString& kind)
{
    return {name, type, group, QString(), folder, QString(), growth, kind, u"-1"_s};
}

void loadFiles(Connection& db, DatabaseDef& def)
{
    Query files(&db);
    // Passing def.name puts the session into that database, because sysfiles lists only the files
    // of the current one. The filegroup read below names no database and relies on this having run
    // first.
    OpenCatalogQuery(files, dbDataFileQuery(), {}, def.name);
    def.files.clear();
    for (int row = 0; row < files.loadedCount(); ++row) {
        // Unlike cellByName, which reads row 0 only, this looks in the row of the current loop
        // pass, since the result has one row per file.
        const auto cell = [&](const QString& alias) {
            for (int i = 0; i < files.fieldCount(); ++i)
                if (files.field(i).fieldName().compare(alias, Qt::CaseInsensitive) == 0)
                    return CatalogCell(files, row, i);
            return QString();
        };
        def.files << fileRowOf(cell(u"name"_s), cell(u"filekind"_s), cell(u"group_name"_s), cell(u"size"_s),
                               cell(u"filename"_s), cell(u"growth"_s), cell(u"persentgrowth"_s), cell(u"maxsize"_s));
    }
    files.close();

    Query groups(&db);
    OpenCatalogQuery(groups, dbFileGroupQuery(), {});
    def.fileGroups.clear();
    for (int row = 0; row < groups.loadedCount(); ++row) {
        // The positions follow the select list of dbFileGroupQuery: 1 name, 2 default, 3
        // read-only, 4 file count. The grid wants name, count, read-only, default, hence the
        // changed order. A filegroup without files has no count from the outer join and shows "0".
        const QString count = CatalogCell(groups, row, 4);
        def.fileGroups << QStringList{CatalogCell(groups, row, 1), count.isEmpty() ? u"0"_s : count,
                                      CatalogCell(groups, row, 3), CatalogCell(groups, row, 2)};
    }
}

// Reads the aliases that the version 8 option text selects; a renamed alias there would not fail
// here but read as an empty text.
void loadVersion8Options(const Query& q, DatabaseDef& def)
{
    const auto bit = [&](const QString& alias) { return catalogBit(cellByName(q, alias)); };
    const int access = cellByName(q, u"UserAccess"_s).toInt();
    // 1 is single user and 2 restricted user. Other values become 0, multi user, and so does a
    // missing column, whose empty text converts to 0.
    def.access = access == 1 || access == 2 ? access : 0;
    def.readOnly = bit(u"ReadOnly"_s);
    def.ansiNullDefault = bit(u"AnsiNullDefault"_s);
    def.recursiveTriggers = bit(u"RecursiveTriggersEnabled"_s);
    def.autoUpdateStatistics = bit(u"AutoUpdateStatistics"_s);
    // Only the text "0" switches this off, so an empty answer counts as on.
    def.pageVerify = cellByName(q, u"PageVerify"_s).trimmed() != u"0"_s;
    def.autoClose = bit(u"AutoClose"_s);
    def.autoShrink = bit(u"AutoShrink"_s);
    def.autoCreateStatistics = bit(u"AutoCreateStatistics"_s);
    def.quotedIdentifier = bit(u"QuotedIdentifiersEnabled"_s);
    def.fullText = bit(u"FulltextIndex"_s);
}

// Row 24: the procedure's own answer; a database it refuses (or no row) leaves the value
// empty, as the row shows only what the server could tell.
QString vardecimalState(Connection& db, const QString& database)
{
    // The error is caught here because this is one row among many: letting it through would end
    // loadOptionRows halfway and lose the rows after it.
    try {
        Query q(&db);
        OpenCatalogQuery(q, dbVardecimalQuery(database), {});
        return q.isEmpty() ? QString() : cellByName(q, u"Vardecimal State"_s);
    } catch (const DbError&) {
        // The row stays empty; the rows after it keep their places.
        return QString();
    }
}

void loadOptionRows(Connection& db, const ServerKind& server, const Query& q, DatabaseDef& def)
{
    // The query reduces containment to '0' or '1', and selects it only from version 11. On older
    // servers partial is false and containmentIndex keeps the value it had.
    const bool partial = server.version >= 11 && cellByName(q, u"Containment"_s).trimmed() == u"1"_s;
    if (server.version >= 11)
        def.containmentIndex = partial ? 1 : 0;
    def.options.clear();
    for (const OptionRowRule& row : optionRowsFor(server.version)) {
        QString value;
        // Containment settings have a meaning only in a partially contained database, so otherwise
        // they are left blank even if the server returned something. The default language arrives
        // as an id and needs a second read to become the alias that the pick list offers.
        if (isContainmentSetting(row.label)) {
            if (!partial)
                value.clear();
            else if (row.pick == OptionPick::Language)
                value = languageAlias(db, cellByName(q, u"DefaultLanguageLcid"_s));
            else
                value = cellByName(q, row.alias);
        } else if (row.label == u"VarDecimalストレージ形式有効"_s) {
            value = vardecimalState(db, def.name);
        } else {
            value = cellByName(q, row.alias);
        }
        // A row is appended even when its value is empty, which keeps def.options in step with
        // optionRowsFor, position by position.
        def.options << DatabaseOptionRow{row.label, value};
    }
}

void loadOptions(Connection& db, const ServerKind& server, DatabaseDef& def)
{
    Query q(&db);
    OpenCatalogQuery(q, dbOptionQuery(server), {def.name});
    // Without a row the fields keep their earlier values; only the option rows are emptied, so
    // that those of a previously loaded database do not remain.
    if (q.isEmpty()) {
        if (server.version >= 9)
            def.options.clear();
        return;
    }
    // The two option texts give full-text in different forms: a bit up to version 8, 'ON' or 'OFF'
    // from version 9.
    if (server.version <= 8)
        loadVersion8Options(q, def);
    else
        def.fullText = cellByName(q, u"FulltextIndex"_s) == u"ON"_s;
    // The server counts 1 full, 2 bulk-logged, 3 simple, while the index starts at 0: simple, 3,
    // becomes 2. An empty or unknown answer leaves the index as it was.
    const int recovery = cellByName(q, u"RecoveryModel"_s).toInt();
    if (recovery >= 1 && recovery <= 3)
        def.recoveryIndex = recovery - 1;
    // The entries are copied back together with the index, since an index is only meaningful
    // against the list it was chosen from.
    CompatChoice compat{def.compatEntries, def.compatIndex};
    selectCompatLevel(compat, cellByName(q, u"cmptlevel"_s).toInt());
    def.compatEntries = compat.entries;
    def.compatIndex = compat.index;
    // The option row was fetched whole, so rows 15 and 24 may run their own statements.
    if (server.version >= 9)
        loadOptionRows(db, server, q, def);
}

} // namespace

QStringList fileRowOf(const QString& name, const QString& fileKind, const QString& group, const QString& sizePages,
                      const QString& fileName, const QString& growth, const QString& growthKind, const QString& maxSize)
{
    // The folder keeps its final separator. In "C:\Data\a.mdf" the last backslash is at 7, so cut
    // is 8 and the parts are "C:\Data\" and "a.mdf". Without a separator both searches give -1,
    // cut is 0, the folder is empty and the whole text is the file name.
    const QString path = fileName.trimmed();
    // Server paths: "\" on Windows, "/" on Linux servers.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1;
    const QString kind = fileKind.trimmed();
    return {name.trimmed(),
            kind.isEmpty() || kind == u"0"_s ? kDataFileType : kLogFileType,
            group.isEmpty() ? kNoFileGroup : group,
            PagesToMBText(sizePages.trimmed().toLongLong()),
            path.left(cut),
            path.mid(cut).trimmed(),
            growth.trimmed(),
            growthKind.trimmed(),
            maxSize.trimmed()};
}

void loadDatabaseChoices(Connection& db, const ServerKind& server, const QString& login, const QString& currentDatabase,
                         DatabaseDef& def)
{
    def.owner = login;
    def.recoveryIndex = 0;
    const CompatChoice compat = CompatibilityEntries(server.serverVer, server.azure);
    def.compatEntries = compat.entries;
    def.compatIndex = compat.index;
    def.containmentIndex = 0;
    // Azure takes its collation from the current database and returns early, so serverCollation
    // and rootDir are not set on this path.
    if (server.azure) {
        def.ownerChoices.clear();
        def.collations.clear();
        if (const QString collation = readValue(db, dbAzureCollationQuery(currentDatabase)); !collation.isEmpty())
            def.collations << collation;
        // value(0) gives an empty string for an empty list, where first() would not be allowed.
        def.collation = def.collations.value(0);
        def.fullTextInstalled = readValue(db, dbFullTextInstalledQuery()).trimmed() == u"1"_s;
        def.fullText = def.fullTextInstalled;
        return;
    }
    def.ownerChoices = readColumn(db, dbLoginsQuery());
    // Only the logins are sorted, by the user's locale; the collations below stay in the order the
    // server sent them.
    std::sort(def.ownerChoices.begin(), def.ownerChoices.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    def.collations = readColumn(db, dbCollationsQuery());
    def.serverCollation = readValue(db, dbServerCollationQuery());
    // The preselected collation has to be an entry of the list; if the server's own is not among
    // them, nothing is selected.
    def.collation = def.collations.contains(def.serverCollation) ? def.serverCollation : QString();
    def.fullTextInstalled = readValue(db, dbFullTextInstalledQuery()).trimmed() == u"1"_s;
    def.rootDir = readValue(db, dbRootDirQuery());
}

void newDatabase(const ServerKind& server, DatabaseDef& def)
{
    // Needs rootDir from loadDatabaseChoices, which also tells whether the separator is a
    // backslash or a slash.
    const QString folder = ServerDataFolder(def.rootDir) + ServerPathSeparator(def.rootDir);
    // The data file grows by 128 pages of 8 KB, which is 1 MB (kind "1"), the log file by 10
    // percent (kind "2").
    def.files = {defaultFileRow(QString(), kDataFileType, u"PRIMARY"_s, folder, u"128"_s, u"1"_s),
                 defaultFileRow(u"_log"_s, kLogFileType, kNoFileGroup, folder, u"10"_s, u"2"_s)};
    def.fileGroups = {{u"PRIMARY"_s, u"1"_s, u"-1"_s, u"1"_s}};
    def.fileGroupRowsFromServer = 1;
    // Only the option fields are reset, one by one. Assigning a whole fresh DatabaseDef would also
    // wipe the choices loaded before.
    const DatabaseDef defaults;
    def.access = defaults.access;
    def.readOnly = defaults.readOnly;
    def.ansiNullDefault = defaults.ansiNullDefault;
    def.recursiveTriggers = defaults.recursiveTriggers;
    def.autoUpdateStatistics = defaults.autoUpdateStatistics;
    def.pageVerify = defaults.pageVerify;
    def.autoClose = defaults.autoClose;
    def.autoShrink = defaults.autoShrink;
    def.autoCreateStatistics = defaults.autoCreateStatistics;
    def.quotedIdentifier = defaults.quotedIdentifier;
    def.options = server.azure ? QList<DatabaseOptionRow>() : newOptionRows(server.version);
    def.azureSizeIndex = 0;
    def.azureEditionIndex = 0;
}

bool loadDatabaseCollation(Connection& db, const ServerKind& server, DatabaseDef& def)
{
    Query q(&db);
    OpenCatalogQuery(q, dbCollationQuery(server), {def.name});
    if (q.isEmpty())
        return false;
    const QString collation = CatalogCell(q, 0, 0);
    // A collation outside the list gives way to the first entry; with an empty list def.collation
    // stays unchanged.
    if (def.collations.contains(collation))
        def.collation = collation;
    else if (!def.collations.isEmpty())
        def.collation = def.collations.first();
    return true;
}

void loadDatabaseFiles(Connection& db, DatabaseDef& def)
{
    loadFiles(db, def);
    // Taken right after the load, while the list holds server rows only; the filegroup grid uses
    // such a count to keep those rows' names from being edited.
    def.fileGroupRowsFromServer = int(def.fileGroups.size());
}

void loadDatabaseOptions(Connection& db, const ServerKind& server, DatabaseDef& def)
{
    loadOptions(db, server, def);
}

bool loadDatabase(Connection& db, const ServerKind& server, DatabaseDef& def)
{
    // Goes first because it needs no access to the database itself and leaves def untouched when
    // the name is not found.
    if (!loadDatabaseCollation(db, server, def))
        return false;
    if (server.azure)
        return true;
    loadDatabaseFiles(db, def);
    loadDatabaseOptions(db, server, def);
    return true;
}

QStringList loadFileGroupNames(Connection& db, const QString& database)
{
    Query q(&db);
    OpenCatalogQuery(q, dbFileGroupNamesQuery(), {}, database);
    return CatalogColumn(q);
}

bool fileGroupReadOnly(Connection& db, const QString& database, const QString& group)
{
    Query q(&db);
    OpenCatalogQuery(q, dbFileGroupReadOnlyQuery(), {group}, database);
    // The bit may arrive as a number or as a word, so both "0" and "false" count as writable, as
    // does an empty answer.
    const QString answer = q.isEmpty() ? QString() : CatalogCell(q, 0, 0).trimmed();
    return !answer.isEmpty() && answer != u"0"_s && answer.compare(u"false"_s, Qt::CaseInsensitive) != 0;
}

QStringList loadLanguages(Connection& db)
{
    return readColumn(db, dbLanguagesQuery());
}

QString languageAlias(Connection& db, const QString& lcid)
{
    try {
        return readValue(db, dbLanguageAliasQuery(), {lcid});
    } catch (const DbError&) {
        // An unknown or unreadable language leaves the row empty, which the user can pick.
        return QString();
    }
}

// The reverse of languageAlias, but a server error reaches the caller here instead of turning into
// an empty text.
QString languageLcid(Connection& db, const QString& alias)
{
    return readValue(db, dbLanguageLcidQuery(), {alias});
}
