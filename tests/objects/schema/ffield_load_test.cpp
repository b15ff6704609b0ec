// The table-and-column window's catalog reads against the scripted session.
#include "objects/schema/ffield_load.h"
#include "platform/db/dberror.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace ffield_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// A new session is opened for each test, so the calls recorded by one test do not show up in
// another.
class FieldLoad : public ::testing::Test {
protected:
    ProfileSession s{ServerProfile::V13, kDir + u"/fixtures/field.json"_s};
};

// Puts name and type into one string such as "orders:45", so a single list comparison checks
// order, filtering and type together.
QStringList names(const QList<FieldObject>& objects)
{
    QStringList list;
    for (const FieldObject& o : objects)
        list << o.name + u':' + QString::number(o.type);
    return list;
}

} // namespace

TEST_F(FieldLoad, ObjectsAreFilteredSortedAndTypedInTheirDatabase)
{
    const QList<FieldObject> all = loadFieldObjects(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {}, u"  "_s);
    // The order ignores case: Order.Archive falls between details and orders because "." sorts
    // before "s" once "order" is equal.
    EXPECT_EQ(names(all), (QStringList{u"details:45"_s, u"Order.Archive:45"_s, u"orders:45"_s, u"syn_orders:60"_s,
                                       u"sysdiag:45"_s, u"v_sales:47"_s}));
    EXPECT_EQ(all[2].comment, u"受注"_s);
    // The database is given twice, as a use line in front of the query and as the call's own
    // database, and both must name Sales.
    EXPECT_TRUE(s.db().calls().back().sql.startsWith(u"use Sales\r\n select a.name"_s));
    EXPECT_EQ(s.db().calls().back().database, u"Sales"_s);

    EXPECT_TRUE(loadFieldObjects(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {}, u"ORD"_s).isEmpty())
        << "an upper-case find text does not match lower-case names";
    EXPECT_EQ(names(loadFieldObjects(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {}, u"Ord"_s)),
              QStringList{u"Order.Archive:45"_s});
    // The find text may match anywhere in the name, so "orders" also brings in syn_orders.
    EXPECT_EQ(names(loadFieldObjects(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {}, u"orders"_s)),
              (QStringList{u"orders:45"_s, u"syn_orders:60"_s}));
    // A failing read must reach the caller as DbError, not as an empty list that looks like a
    // schema without objects.
    EXPECT_THROW((void)loadFieldObjects(s.db(), s.server(), u"Sales"_s, u"broken"_s, {}, {}), DbError);
}

TEST_F(FieldLoad, ColumnsOfOneObjectCarryTypeKeyAndComment)
{
    const QList<FieldColumn> cols =
        loadFieldColumns(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {{u"orders"_s, 45, {}}}, QString());
    // Ends the test on a wrong count, since the loop below indexes four columns. With a single
    // object the captions carry no table prefix.
    ASSERT_EQ(cols.size(), 4);
    struct Expect {
        QString caption, type, comment;
        bool key;
    };
    const Expect expected[] = {{u"id"_s, u"int"_s, u"受注番号"_s, true},
                               {u"name"_s, u"nvarchar(max)"_s, u""_s, false},
                               {u"amount"_s, u"decimal(10,2)"_s, u""_s, false},
                               {u"code"_s, u"char(5)"_s, u""_s, false}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cols[i].caption, expected[i].caption);
        EXPECT_EQ(cols[i].type, expected[i].type);
        EXPECT_EQ(cols[i].comment, expected[i].comment);
        EXPECT_EQ(cols[i].key, expected[i].key);
    }
    EXPECT_EQ(loadFieldColumns(s.db(), s.server(), u"Sales"_s, u"dbo"_s, {{u"orders"_s, 45, {}}}, u"amo"_s).size(), 1);
}

TEST_F(FieldLoad, SeveralObjectsNameTheirColumnsAndKeepTheirOwnKeys)
{
    // The filter looks at the column name and not at the caption: "details" contains an "i", yet
    // details.rate is not in the result. The number in front of each row is the object's position
    // in the list passed here.
    const QList<FieldColumn> cols = loadFieldColumns(s.db(), s.server(), u"Sales"_s, u"dbo"_s,
                                                     {{u"details"_s, 45, {}}, {u"syn_orders"_s, 60, {}}}, u"i"_s);
    QStringList rows;
    for (const FieldColumn& c : cols)
        rows << u"%1 %2 %3"_s.arg(c.object).arg(c.caption, c.key ? u"key"_s : u"-"_s);
    // "id" is the key of orders (the synonym's base object), not of details.
    EXPECT_EQ(rows, (QStringList{u"0 details.id -"_s, u"0 details.line key"_s, u"1 syn_orders.id key"_s}));
}

} // namespace ffield_load_test
