// The dependency trees over a small in-memory catalog: depth, the type filter, objects of
// other databases, expansion in the database a node was found in, stopping, the text export;
// and the connection's reads on a scripted session.
#include "objects/common/rcross_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>

namespace rcross_load_test {

using namespace Qt::StringLiterals;

namespace {

// The refs are split at the dots, so they need three parts and names without a dot. The type codes
// are padded to two characters, as in "U " and "V ".
struct FakeObject {
    QString database;
    QString schema;
    QString name;
    QString xtype;
    QStringList refs;   // "db.schema.name"
};

// Answers the walk's reads as the catalog texts would on a server from version 10.
class FakeCatalog final : public CrossCatalog {
public:
    explicit FakeCatalog(std::vector<FakeObject> objects) : m_objects(std::move(objects)) {}

    QString objectType(const QString& database, const QString& schema, const QString& name) override
    {
        ++reads;
        // Noted for this read alone, so that a test can see in which database a node's type was
        // looked up, and in what order.
        typedIn << database + u':' + name;
        const FakeObject* o = find(database, schema, name);
        return o ? o->xtype : QString();
    }
    // The same lookup as objectType(), counted in reads but not noted in typedIn. An unknown
    // object gives an empty string in both.
    QString rowType(const QString& database, const QString& schema, const QString& name) override
    {
        ++reads;
        const FakeObject* o = find(database, schema, name);
        return o ? o->xtype : QString();
    }
    std::vector<CrossRow> uses(const CrossUsesArgs& a, const QString& parent) override
    {
        ++reads;
        // A node found in another database is expanded there; without an expand database the
        // tree's own one is meant.
        const QString db = a.expandDatabase.isEmpty() ? a.database : a.expandDatabase;
        std::vector<CrossRow> rows;
        const FakeObject* self = find(db, a.schema, a.name);
        if (!self)
            return rows;
        // With just the own database chosen, references to others are dropped. For a procedure
        // that reads Sales.dbo.T and Hist.dbo.H, choosing Sales leaves T, while choosing nothing
        // or Hist gives both.
        const bool onlyOwn = a.dbSelectNames.size() == 1 && a.dbSelectNames.first() == a.database;
        for (const QString& ref : self->refs) {
            const QStringList p = ref.split(u'.');
            // Leaves out the object that led to this node, so two objects that name each other do
            // not bounce back and forth down the tree.
            if (crossParentName(p[1], p[2]) == parent)
                continue;
            if (p[0] == db) {
                // The result of find() is used unchecked, so a reference within the same database
                // must name an object in the list.
                rows.push_back({p[1], p[2], find(p[0], p[1], p[2])->xtype, db});
            } else if (!onlyOwn && (a.dbSelectNames.isEmpty() || a.dbSelectNames.contains(p[0]))) {
                // The type is left blank, as it cannot be told from here. The walk then asks
                // objectType() in the object's own database before it expands the node.
                rows.push_back({p[1], p[2], u" "_s, p[0]});
            }
        }
        return rows;
    }
    std::vector<CrossRow> usedBy(const QString& database, const QString& schema, const QString& name,
                                 const QString&, const QString& parent) override
    {
        // The fourth argument is not needed by the fake. Users are looked for in the same database
        // as the object itself, hence the name passed twice.
        ++reads;
        return referencing(database, database, schema, name, parent);
    }
    // Gives the references that objects in other make to anything in database, for all target
    // objects at once. No parent is filtered out here, since the answer does not belong to one
    // node.
    std::vector<CrossReference> references(const QString& other, const QString& database) override
    {
        ++reads;
        std::vector<CrossReference> rows;
        for (const FakeObject& o : m_objects) {
            if (o.database != other)
                continue;
            for (const QString& ref : o.refs) {
                const QStringList p = ref.split(u'.');
                if (p[0] == database)
                    rows.push_back({o.schema, o.name, o.xtype, p[1], p[2]});
            }
        }
        return rows;
    }

    // Counts the calls of all five reads, so a test can check that a stopped walk asks for nothing
    // more.
    int reads = 0;
    QStringList typedIn;   // "db:name" of every object whose type was read first

private:
    // The comparison is exact in case. The pointer leads into m_objects, which does not change
    // after construction, and so stays valid as long as the catalog.
    const FakeObject* find(const QString& db, const QString& schema, const QString& name) const
    {
        for (const FakeObject& o : m_objects)
            if (o.database == db && o.schema == schema && o.name == name)
                return &o;
        return nullptr;
    }
    std::vector<CrossRow> referencing(const QString& in, const QString& database, const QString& schema,
                                      const QString& name, const QString& parent) const
    {
        std::vector<CrossRow> rows;
        // The full three-part name is compared. For Sales.dbo.V1 in the chain this finds V2 and
        // then P, in list order, which is also the order of the tree's children. An object that
        // names the target twice is still found once.
        const QString target = database + u'.' + schema + u'.' + name;
        for (const FakeObject& o : m_objects)
            if (o.database == in && o.refs.contains(target) && crossParentName(o.schema, o.name) != parent)
                rows.push_back({o.schema, o.name, o.xtype, in});
        return rows;
    }

    std::vector<FakeObject> m_objects;
};

CrossSettings settings(QStringList chosen = {}, QSet<int> hidden = {})
{
    CrossSettings s;
    s.server = ServerKind{13, false, 13};
    // The depth that the expected trees below are written for; changing it changes their lowest
    // level.
    s.crossLevel = 3;
    s.dbSelectNames = std::move(chosen);
    // Holds type numbers as used for the node images: 47 hides the views and 51 the procedures.
    s.hiddenTypes = std::move(hidden);
    return s;
}

CrossNode root(const QString& text, int image)
{
    CrossNode r;
    r.text = text;
    r.image = image;
    return r;
}

// T <- V1 <- V2 <- ... <- V5, and a procedure reading V1.
std::vector<FakeObject> chain()
{
    // Each view names the one before it. P is added last, so under V1 it comes after V2 and all
    // that hangs below V2.
    std::vector<FakeObject> objects{{u"Sales"_s, u"dbo"_s, u"T"_s, u"U "_s, {}}};
    QString below = u"Sales.dbo.T"_s;
    for (int i = 1; i <= 5; ++i) {
        objects.push_back({u"Sales"_s, u"dbo"_s, u"V%1"_s.arg(i), u"V "_s, {below}});
        below = u"Sales.dbo.V%1"_s.arg(i);
    }
    objects.push_back({u"Sales"_s, u"dbo"_s, u"P"_s, u"P "_s, {u"Sales.dbo.V1"_s}});
    return objects;
}

} // namespace

TEST(CrossTrees, DepthFollowsTheLevelOption)
{
    FakeCatalog catalog(chain());
    CrossNode usedBy = root(u"dbo.T"_s, 45);
    // At level 3 the used-by tree has four levels below its root, V1 to V4, and V5 is missing. The
    // uses tree further down stops one level earlier with the same setting.
    ASSERT_TRUE(buildUsedByTree(catalog, settings(), u"Sales"_s, u"dbo"_s, u"T"_s, usedBy));
    EXPECT_EQ(crossTreeText(usedBy), u"dbo.T\r\n"
                                     u"\tdbo.V1\r\n"
                                     u"\t\tdbo.V2\r\n"
                                     u"\t\t\tdbo.V3\r\n"
                                     u"\t\t\t\tdbo.V4\r\n"
                                     u"\t\tdbo.P\r\n"_s);

    // The uses tree of V5 reaches level 3 and no further.
    CrossNode uses = root(u"dbo.V5"_s, 47);
    ASSERT_TRUE(buildUsesTree(catalog, settings(), u"Sales"_s, u"dbo"_s, u"V5"_s, uses));
    EXPECT_EQ(crossTreeText(uses), u"dbo.V5\r\n\tdbo.V4\r\n\t\tdbo.V3\r\n\t\t\tdbo.V2\r\n"_s);
    // The sub-items are schema, name and database. The database is filled in even where the
    // caption, as here, leaves it out.
    EXPECT_EQ(uses.children[0].subItems, (QStringList{u"dbo"_s, u"V4"_s, u"Sales"_s}));
    EXPECT_EQ(uses.children[0].image, 47);
}

TEST(CrossTrees, AReleasedTypeHidesItsRowsAndWhatHangsBelowThem)
{
    FakeCatalog catalog(chain());
    CrossNode usedBy = root(u"dbo.T"_s, 45);
    // Hiding 47 takes away V1, and a hidden row is not expanded, so P is lost too although its own
    // type 51 is not hidden.
    buildUsedByTree(catalog, settings({}, {47}), u"Sales"_s, u"dbo"_s, u"T"_s, usedBy);
    EXPECT_EQ(crossTreeText(usedBy), u"dbo.T\r\n"_s);   // P hangs below the hidden V1

    CrossNode usedByV1 = root(u"dbo.V1"_s, 47);
    buildUsedByTree(catalog, settings({}, {51}), u"Sales"_s, u"dbo"_s, u"V1"_s, usedByV1);
    EXPECT_FALSE(crossTreeText(usedByV1).contains(u"dbo.P"_s));
    EXPECT_TRUE(crossTreeText(usedByV1).contains(u"dbo.V2"_s));
}

TEST(CrossTrees, ObjectsOfOtherDatabases)
{
    const std::vector<FakeObject> objects{
        {u"Sales"_s, u"dbo"_s, u"T"_s, u"U "_s, {}},
        {u"Sales"_s, u"dbo"_s, u"V1"_s, u"V "_s, {u"Sales.dbo.T"_s}},
        {u"Sales"_s, u"dbo"_s, u"V2"_s, u"V "_s, {u"Sales.dbo.V1"_s}},
        {u"Sales"_s, u"dbo"_s, u"P"_s, u"P "_s, {u"Sales.dbo.T"_s, u"Hist.dbo.H"_s}},
        {u"Hist"_s, u"dbo"_s, u"H"_s, u"U "_s, {}},
        {u"Hist"_s, u"dbo"_s, u"HV"_s, u"V "_s, {u"Sales.dbo.T"_s}},
    };
    struct Case {
        const char* why;
        QStringList chosen;
        QString uses;     // of P
        QString usedBy;   // of T
    };
    // In the third case V2 appears twice below V1: once from the search through the chosen
    // databases, with a three-part name, and once from the ordinary read. In the second case HV is
    // found by the search of Hist alone.
    const Case cases[] = {
        {"nothing chosen: the code's names from every database, no users elsewhere", {},
         u"dbo.P\r\n\tdbo.T\r\n\tHist.dbo.H\r\n"_s, u"dbo.T\r\n\tdbo.V1\r\n\t\tdbo.V2\r\n\tdbo.P\r\n"_s},
        {"another database chosen: its users follow", {u"Hist"_s},
         u"dbo.P\r\n\tdbo.T\r\n\tHist.dbo.H\r\n"_s,
         u"dbo.T\r\n\tdbo.V1\r\n\t\tdbo.V2\r\n\tdbo.P\r\n\tHist.dbo.HV\r\n"_s},
        {"only the own database: its users again, three-part, below level 1", {u"Sales"_s},
         u"dbo.P\r\n\tdbo.T\r\n"_s,
         u"dbo.T\r\n\tdbo.V1\r\n\t\tSales.dbo.V2\r\n\t\tdbo.V2\r\n\tdbo.P\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new catalog for each case, so its counters start at zero.
        FakeCatalog catalog(objects);
        CrossNode uses = root(u"dbo.P"_s, 51);
        buildUsesTree(catalog, settings(c.chosen), u"Sales"_s, u"dbo"_s, u"P"_s, uses);
        EXPECT_EQ(crossTreeText(uses), c.uses);
        CrossNode usedBy = root(u"dbo.T"_s, 45);
        buildUsedByTree(catalog, settings(c.chosen), u"Sales"_s, u"dbo"_s, u"T"_s, usedBy);
        EXPECT_EQ(crossTreeText(usedBy), c.usedBy);
    }
}

TEST(CrossTrees, ANodeOfAnotherDatabaseIsExpandedThereWithAllItsChildren)
{
    const std::vector<FakeObject> objects{
        {u"Sales"_s, u"dbo"_s, u"P"_s, u"P "_s, {u"Hist.dbo.HV"_s}},
        {u"Hist"_s, u"dbo"_s, u"HV"_s, u"V "_s, {u"Hist.dbo.A"_s, u"Hist.dbo.B"_s}},
        {u"Hist"_s, u"dbo"_s, u"A"_s, u"P "_s, {u"Hist.dbo.A1"_s}},
        {u"Hist"_s, u"dbo"_s, u"B"_s, u"P "_s, {u"Hist.dbo.B1"_s}},
        {u"Hist"_s, u"dbo"_s, u"A1"_s, u"U "_s, {}},
        {u"Hist"_s, u"dbo"_s, u"B1"_s, u"U "_s, {}},
    };
    FakeCatalog catalog(objects);
    CrossNode uses = root(u"dbo.P"_s, 51);
    buildUsesTree(catalog, settings(), u"Sales"_s, u"dbo"_s, u"P"_s, uses);
    EXPECT_EQ(crossTreeText(uses), u"dbo.P\r\n\tHist.dbo.HV\r\n\t\tHist.dbo.A\r\n\t\t\tHist.dbo.A1\r\n"
                                   u"\t\tHist.dbo.B\r\n\t\t\tHist.dbo.B1\r\n"_s);
    // P is typed in Sales and the others in Hist, where they were found. A1 and B1 are missing
    // because they sit at level 3, the deepest, and are not expanded.
    EXPECT_EQ(catalog.typedIn, (QStringList{u"Sales:P"_s, u"Hist:HV"_s, u"Hist:A"_s, u"Hist:B"_s}));
    EXPECT_EQ(uses.children[0].image, 47);   // typed in its own database
    EXPECT_EQ(uses.children[0].subItems, (QStringList{u"dbo"_s, u"HV"_s, u"Hist"_s}));
}

TEST(CrossTrees, StoppingKeepsTheNodesAddedSoFar)
{
    FakeCatalog catalog(chain());
    CrossSettings s = settings();
    int polls = 0;
    // The first three polls let the walk go on and the fourth stops it. That allows three reads,
    // the users of T, V1 and V2, which add V1, V2 and V3.
    s.cancelled = [&polls] { return ++polls > 3; };
    CrossNode usedBy = root(u"dbo.T"_s, 45);
    EXPECT_FALSE(buildUsedByTree(catalog, s, u"Sales"_s, u"dbo"_s, u"T"_s, usedBy));
    // P, a user of V1 like V2, is missing: a row's subtree is walked before the next row is added,
    // and the stop came within the subtree of V2.
    EXPECT_EQ(crossTreeText(usedBy), u"dbo.T\r\n\tdbo.V1\r\n\t\tdbo.V2\r\n\t\t\tdbo.V3\r\n"_s);
    EXPECT_EQ(catalog.reads, 3);
}

namespace {

// Builds one scripted answer. The columns are typed sysname and the cells are strings. The params
// entry is left out when there are none, as for the first read of the test below.
QJsonObject rowsAnswer(const QString& database, const QString& sql, const QStringList& columns,
                       const QList<QStringList>& rows, const QStringList& params = {})
{
    QJsonArray cols;
    for (const QString& c : columns)
        cols << QJsonObject{{u"name"_s, c}, {u"type"_s, u"sysname"_s}};
    QJsonArray data;
    for (const QStringList& r : rows)
        data << QJsonArray::fromStringList(r);
    QJsonObject e{{u"database"_s, database}, {u"sql"_s, sql}, {u"columns"_s, cols}, {u"rows"_s, data}};
    if (!params.isEmpty())
        e.insert(u"params"_s, QJsonArray::fromStringList(params));
    return e;
}

} // namespace

// Each chosen database is asked once for everything it names in a database, however many
// nodes the tree has; the names its code writes match whatever their case.
TEST(CrossTrees, UsersInChosenDatabasesAreReadOncePerPairOfDatabases)
{
    const ServerKind v13{13, false, 13};
    const QStringList usedBy{u"s"_s, u"n"_s, u"t"_s};
    const QStringList refs{u"object_name"_s, u"schema_name"_s, u"referenced_database_name"_s,
                           u"referenced_schema_name"_s, u"referenced_entity_name"_s, u"type"_s};
    // The texts come from the same functions that the catalog uses, so they match what it sends. T
    // is asked for by name in the text, deeper nodes through a type and a bracketed name as
    // parameters. R writes its reference as DBO.v1 and must still be found under dbo.V1.
    const QJsonArray statements{
        rowsAnswer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"T"_s, false, false), usedBy,
                   {{u"dbo"_s, u"V1"_s, u"V "_s}, {u"dbo"_s, u"V2"_s, u"V "_s}}),
        rowsAnswer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"V1"_s, true, true), usedBy,
                   {{u"dbo"_s, u"P"_s, u"P "_s}}, {u"V "_s, u"[dbo].[V1]"_s}),
        rowsAnswer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"V2"_s, true, true), usedBy, {},
                   {u"V "_s, u"[dbo].[V2]"_s}),
        rowsAnswer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"P"_s, true, true), usedBy, {},
                   {u"P "_s, u"[dbo].[P]"_s}),
        rowsAnswer(u"Archive"_s, crossReferencesSql(u"Archive"_s, u"Sales"_s), refs,
                   {{u"R"_s, u"dbo"_s, u"Sales"_s, u"DBO"_s, u"v1"_s, u"P "_s}}),
        rowsAnswer(u"Archive"_s, crossReferencesSql(u"Archive"_s, u"Archive"_s), refs, {}),
        rowsAnswer(u"Sales"_s, crossReferencesSql(u"Sales"_s, u"Sales"_s), refs,
                   {{u"V1"_s, u"dbo"_s, u"Sales"_s, u"dbo"_s, u"T"_s, u"V "_s},
                    {u"V2"_s, u"dbo"_s, u"Sales"_s, u"dbo"_s, u"T"_s, u"V "_s},
                    {u"P"_s, u"dbo"_s, u"Sales"_s, u"dbo"_s, u"V1"_s, u"P "_s}}),
        rowsAnswer(u"Sales"_s, crossReferencesSql(u"Sales"_s, u"Archive"_s), refs, {}),
    };
    ScriptedSession db(QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
                                   {u"database"_s, u"Sales"_s},
                                   {u"statements"_s, statements}},
                       u"cross-pairs"_s);
    ConnectionCrossCatalog catalog(db, v13);
    CrossNode usedByT = root(u"dbo.T"_s, 45);
    // Two databases are chosen, the own one among them, so below V1 the tree gets R from Archive,
    // P with a three-part name from the search of Sales, and P again from the ordinary read.
    ASSERT_TRUE(buildUsedByTree(catalog, settings({u"Archive"_s, u"Sales"_s}), u"Sales"_s, u"dbo"_s, u"T"_s, usedByT));
    EXPECT_EQ(crossTreeText(usedByT), u"dbo.T\r\n"
                                      u"\tdbo.V1\r\n"
                                      u"\t\tArchive.dbo.R\r\n"
                                      u"\t\tSales.dbo.P\r\n"
                                      u"\t\tdbo.P\r\n"
                                      u"\tdbo.V2\r\n"_s);
    int pairReads = 0;
    for (const ScriptedCall& c : db.calls())
        pairReads += c.sql.contains(u"sql_expression_dependencies"_s) ? 1 : 0;
    // Two databases searched for two target databases make four reads. Archive counts as a target
    // because R lives there and its own users are looked for in turn. A read per node would give
    // more.
    EXPECT_EQ(pairReads, 4) << "Archive and Sales, each naming Sales and Archive";
}

TEST(CrossTrees, ChosenDatabasesNoLongerAccessibleAreDropped)
{
    // The result keeps the order in which the databases were chosen, Hist before Sales, not the
    // order of the accessible list, which has them the other way round.
    EXPECT_EQ(pruneDbSelectNames({u"Hist"_s, u"Gone"_s, u"Sales"_s}, {u"master"_s, u"Sales"_s, u"Hist"_s}),
              (QStringList{u"Hist"_s, u"Sales"_s}));
}

} // namespace rcross_load_test
