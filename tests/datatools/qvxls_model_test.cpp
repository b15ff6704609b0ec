/*
 * Checks the two-column table that links each TqvRepData value with a title in column 0 and a key
 * in column 1. The lookup is tested in both directions: text to value, where unknown text gives
 * rtObject, and value to text and back. Selected numbers and texts are pinned as literals, so a
 * reordered enum or a reworded title fails here even if the table still agrees with itself.
 */
#include "datatools/qvxls_model.h"
#include "support/qvtest.h"

#include <QSet>

namespace qvxls_model_test {

using namespace Qt::StringLiterals;

TEST(RepDataOfTitle, FindsExactEntriesOfItsColumnAndFallsBackToTheObjectList)
{
    // The wanted value belongs to the pair of text and column, so the same word can give different
    // results: TABLE is expected to give rtObject in column 0, where only titles are looked up.
    struct Case { QString title; int column; TqvRepData want; };
    const Case cases[] = {
        {u"VIEW"_s, 1, rtView},
        {u"ビュー定義"_s, 0, rtView},
        {u"view"_s, 1, rtObject},         // case matters
        {u"VIEW "_s, 1, rtObject},        // no trimming
        {u""_s, 0, rtObject},
        {u""_s, 1, rtObject},
        {u"テーブル定義"_s, 1, rtObject}, // a title is no key
        {u"TABLE"_s, 0, rtObject},        // nor a key a title
        {u"OBJECT"_s, 1, rtObject},
        {u"CACHE"_s, 0, rtCache},
        {u"STORAGE"_s, 1, rtTableSpace},
        {u"STORAGETYPE"_s, 1, rtStorageType},
        {u"SCALE"_s, 1, rtDataScale},
        {u"精度"_s, 0, rtDataScale},
        {u"CONSTVALUE"_s, 1, rtConstValue},
        {u"MASK"_s, 1, rtDataMask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u"%1 in column %2"_s.arg(c.title).arg(c.column).toStdString());
        EXPECT_EQ(RepDataOfTitle(c.title, c.column), c.want);
    }
}

TEST(RepDataTitles, FortySixUniqueTitlesAndKeysThatRoundTrip)
{
    ASSERT_EQ(kRepDataCount, 46);
    // The sets drop repeats, so a size of 46 after the loop proves that no two values share a
    // title or a key.
    QSet<QString> titles, keys, same;
    for (int v = 0; v < kRepDataCount; ++v) {
        const auto value = static_cast<TqvRepData>(v);
        const QString& title = RepDataTitles(value, 0);
        const QString& key = RepDataTitles(value, 1);
        SCOPED_TRACE(v);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(key.isEmpty());
        titles.insert(title);
        keys.insert(key);
        if (title == key)
            same.insert(key);
        EXPECT_EQ(RepDataOfTitle(title, 0), value);
        // For value 0 this also holds through the fallback, since rtObject is what an unknown key
        // gives.
        EXPECT_EQ(RepDataOfTitle(key, 1), value);
        for (const QChar ch : key)
            EXPECT_TRUE(ch >= u'A' && ch <= u'Z') << key.toStdString();
    }
    EXPECT_EQ(titles.size(), kRepDataCount);
    EXPECT_EQ(keys.size(), kRepDataCount);
    // These six words serve as both title and key. Giving one of them a separate title, or making
    // another pair equal, changes this set.
    const QSet<QString> sameWant{u"LOGGING"_s, u"PCTFREE"_s, u"PCTUSED"_s,
                                 u"INITRANS"_s, u"MAXTRANS"_s, u"CACHE"_s};
    EXPECT_EQ(same, sameWant);
}

TEST(RepDataTitles, KeepsThePlacesDocumentsAndCodeDependOn)
{
    struct Case { TqvRepData value; int number; const char16_t* title; const char16_t* key; };
    const Case cases[] = {
        {rtObject, 0, u"オブジェクト一覧", u"OBJECT"},
        {rtIndex, 3, u"インデックス定義", u"INDEX"},
        {rtObjectType, 4, u"オブジェクトタイプ", u"OBJECTTYPE"},
        {rtStorageType, 13, u"格納タイプ", u"STORAGETYPE"},
        {rtTableSpace, 14, u"表領域名", u"STORAGE"},
        {rtPartitionKey, 29, u"PARTITION KEY", u"PARTKEY"},
        {rtIndexType, 35, u"インデックスタイプ", u"INDEXTYPE"},
        {rtDataScale, 39, u"精度", u"SCALE"},
        {rtDataMask, 45, u"動的データマスク", u"MASK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The numbers are written out rather than derived: inserting a value before rtDataMask
        // would shift it from 45 to 46 and fail here.
        EXPECT_EQ(static_cast<int>(c.value), c.number);
        EXPECT_EQ(RepDataTitles(c.value, 0), QString::fromUtf16(c.title));
        EXPECT_EQ(RepDataTitles(c.value, 1), QString::fromUtf16(c.key));
    }
    // Array equality compares position by position, so the order of the three kinds counts as well
    // as their presence.
    EXPECT_EQ(kOfferedRepKinds, (std::array<TqvRepData, 3>{rtObject, rtTable, rtView}));
}

} // namespace qvxls_model_test
