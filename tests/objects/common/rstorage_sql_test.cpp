// The storage page's rules without a widget: catalog texts per host and version, the storage
// types a host offers, the compile check and the ON clause.
#include "objects/common/rstorage_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace rstorage_sql_test {

using namespace Qt::StringLiterals;

namespace {

// Folder the golden file is looked up in.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Sets the two inputs that decide whether an ON clause is shown, on a fixed version 13 server; the
// other options keep their defaults.
ScriptEnv envIn(TSourceMode mode, bool showStorageSource)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.option.ShowStorageSource = showStorageSource;
    env.server = ServerKind{13, false, 13};
    return env;
}

// Leaves the kind at its default, which storageCheck and storageOnClause treat as storage on a
// filegroup.
StorageDef fileGroup(const QString& name)
{
    StorageDef def;
    def.fileGroup = name;
    return def;
}

// Either name may be empty or blank; the cases use that to describe a half-filled page.
StorageDef partition(const QString& scheme, const QString& column)
{
    StorageDef def;
    def.kind = StorageKind::Partition;
    def.scheme = scheme;
    def.partColumn = column;
    return def;
}

} // namespace

// Joins the queries into one text and compares it with a golden file. Each host gives one query
// for version 8 and three each for 9 and 13, so 7 per host, 21 for the three hosts and 23 with the
// two list queries. The order of the loops is the order in the file: changing it, or adding a host
// or version, means a new golden file.
TEST(StorageSql, CatalogTextsPerHostAndVersion)
{
    const std::pair<int, QString> hosts[] = {{45, u"table"_s}, {46, u"index"_s}, {66, u"constraint"_s}};
    QStringList out;
    for (const auto& [type, host] : hosts) {
        for (const int version : {8, 9, 13}) {
            const ServerKind server{version, false, version};
            out << u"-- %1 v%2 qryFileGroup"_s.arg(host).arg(version) << storageFileGroupQuery(type, server).sql;
            // The partition and data space queries take no server argument, so the test itself
            // leaves them out below version 9, where the loader does not use them.
            if (version >= 9) {
                out << u"-- %1 v%2 qryPartition"_s.arg(host).arg(version) << storagePartitionQuery(type).sql;
                out << u"-- %1 v%2 data space"_s.arg(host).arg(version) << storageDataSpaceQuery(type).sql;
            }
        }
    }
    out << u"-- GetPartition"_s << storageSchemeListQuery().sql;
    out << u"-- GetColumn"_s << storageColumnListQuery().sql;
    // The lines are joined with CRLF and the text ends with one, so line ends are part of the
    // comparison.
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"storage-queries"_s));
}

// Two rules combine here: the temporary type is offered for tables (45) only, and the partition
// type from version 9 on. An index on version 8 is thus left with the standard type. The order of
// the items matters as well, since the type box shows them in it.
TEST(StorageSql, StorageTypesByHostAndVersion)
{
    struct Case {
        const char* why;
        int objType;
        int version;
        QStringList items;
    };
    const Case cases[] = {
        {"table from 9", 45, 9, {kStorageStandard, kStorageTemporary, kStoragePartition}},
        {"index from 9", 46, 13, {kStorageStandard, kStoragePartition}},
        {"constraint from 9", 66, 9, {kStorageStandard, kStoragePartition}},
        {"table below 9", 45, 8, {kStorageStandard, kStorageTemporary}},
        {"index below 9", 46, 8, {kStorageStandard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(storageTypeItems(c.objType, c.version), c.items);
    }
    EXPECT_EQ(storageKindOf(u"anything"_s), StorageKind::Standard) << "an unknown text is standard";
    // Turning a kind into its text and back must give the same kind. The fallback to standard
    // would otherwise hide a wrong text for the other two kinds.
    for (const StorageKind kind : {StorageKind::Standard, StorageKind::Temporary, StorageKind::Partition})
        EXPECT_EQ(storageKindOf(storageTypeText(kind)), kind);
}

// storageCheck reports one problem at a time, the first in page order, and the field in it tells
// the frame where to put the focus. A name of blanks counts as missing: partition("ps", " ") is
// refused for its column.
TEST(StorageSql, CheckRefusesMissingValuesInOrder)
{
    StorageDef temporary;
    temporary.kind = StorageKind::Temporary;
    struct Case {
        const char* why;
        StorageDef def;
        // No value means that the definition passes the check.
        std::optional<StorageField> field;
    };
    const Case cases[] = {
        {"empty filegroup", fileGroup(QString()), StorageField::FileGroup},
        {"filegroup of blanks", fileGroup(u"   "_s), StorageField::FileGroup},
        {"filegroup given", fileGroup(u"PRIMARY"_s), std::nullopt},
        {"scheme and column missing: the scheme first", partition(QString(), QString()), StorageField::Scheme},
        {"scheme without column", partition(u"ps"_s, u" "_s), StorageField::PartColumn},
        {"partition complete", partition(u"ps"_s, u"d"_s), std::nullopt},
        {"temporary needs nothing", temporary, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<StorageProblem> problem = storageCheck(c.def);
        // An ASSERT because *c.field below may only be read when the case has one; equal
        // has_value() results guarantee that inside the if.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (problem) {
            EXPECT_EQ(problem->field, *c.field);
        }
    }
    EXPECT_EQ(storageCheck(fileGroup(QString()))->message, u"ファイルグループを指定して下さい。"_s);
    EXPECT_EQ(storageCheck(partition(QString(), QString()))->message, u"パーティション名を指定して下さい。"_s);
    EXPECT_EQ(storageCheck(partition(u"ps"_s, QString()))->message, u"パーティション列名を指定して下さい。"_s);
}

// Covers quoting and the cases that give no clause. A closing bracket is doubled, so a]b becomes
// [a]]b], while a name typed in brackets is taken as it is. ShowStorageSource counts for the
// window (smShow) only; script output (smText) has the clause regardless. An incomplete partition
// gives no clause at all instead of half of one. A filegroup of blanks does give ON [ ], so
// refusing it is left to storageCheck.
TEST(StorageSql, OnClause)
{
    StorageDef temporary;
    temporary.kind = StorageKind::Temporary;
    struct Case {
        const char* why;
        StorageDef def;
        TSourceMode mode;
        bool showStorageSource;
        QString clause;
    };
    const Case cases[] = {
        {"a filegroup holding ]", fileGroup(u"a]b"_s), smShow, true, u"ON [a]]b]"_s},
        {"a typed bracketed name stays", fileGroup(u"[PRIMARY]"_s), smShow, true, u"ON [PRIMARY]"_s},
        {"window without ShowStorageSource", fileGroup(u"PRIMARY"_s), smShow, false, QString()},
        {"script output without ShowStorageSource", fileGroup(u"PRIMARY"_s), smText, false, u"ON [PRIMARY]"_s},
        {"empty filegroup", fileGroup(QString()), smText, true, QString()},
        {"blanks count as a name", fileGroup(u" "_s), smText, true, u"ON [ ]"_s},
        {"partition", partition(u"ps Date"_s, u"OrderDate"_s), smShow, true, u"ON [ps Date]([OrderDate])"_s},
        {"partition without column", partition(u"ps"_s, QString()), smShow, true, QString()},
        {"temporary", temporary, smText, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(storageOnClause(c.def, envIn(c.mode, c.showStorageSource)), c.clause);
    }
}

// In the cases above OrderDate is bracketed although it is a plain name, because the option is at
// its default. With UseLowerName off, plain partition names stay bare, giving ON ps(d), whereas
// the filegroup keeps its brackets either way.
TEST(StorageSql, PartitionNamesFollowTheQuotingOptionWithoutForce)
{
    ScriptEnv env = envIn(smShow, true);
    env.option.UseLowerName = false;
    EXPECT_EQ(storageOnClause(partition(u"ps"_s, u"d"_s), env), u"ON ps(d)"_s);
    EXPECT_EQ(storageOnClause(fileGroup(u"fg"_s), env), u"ON [fg]"_s) << "a filegroup is always bracketed";
}

} // namespace rstorage_sql_test
