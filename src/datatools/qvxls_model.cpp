/*
 * Keeps one table of titles and keys for report kinds and items and looks it up both ways. A value
 * finds its text by index, and a text finds its value by a scan through that same lookup, so both
 * directions read the same rows. The table lives to the end of the program, so the returned
 * references stay valid.
 */
#include "datatools/qvxls_model.h"

using namespace Qt::StringLiterals;

namespace {

struct RepDataEntry {
    QString title;
    QString key;
};

using RepDataTable = std::array<RepDataEntry, kRepDataCount>;

// Filled once on first use and never changed: the words are the document keys, some joined.
const RepDataTable& repDataTable()
{
    static const RepDataTable table = [] {
        const QString object = u"OBJECT"_s, tableWord = u"TABLE"_s, view = u"VIEW"_s,
                      index = u"INDEX"_s, type = u"TYPE"_s, name = u"NAME"_s,
                      storage = u"STORAGE"_s, column = u"COLUMN"_s, constWord = u"CONST"_s;
        // The row's position is the enum value: row 0 is rtObject, row 6 rtObjectName. A row
        // added, dropped or moved without the same change in TqvRepData shifts the rows after it,
        // and a missing row still compiles and leaves empty texts at the end.
        return RepDataTable{{
            {u"オブジェクト一覧"_s, object},
            {u"テーブル定義"_s, tableWord},
            {u"ビュー定義"_s, view},
            {u"インデックス定義"_s, index},
            {u"オブジェクトタイプ"_s, object + type},
            {u"連番"_s, u"SEQ"_s},
            {u"オブジェクト名"_s, object + name},
            {u"スキーマ"_s, u"SCHEMA"_s},
            {u"データベース"_s, u"DATABASE"_s},
            {u"作成日"_s, u"CDATE"_s},
            {u"更新日"_s, u"UDATE"_s},
            {u"コメント"_s, u"COMMENT"_s},
            {u"テーブル名"_s, tableWord + name},
            {u"格納タイプ"_s, storage + type},
            {u"表領域名"_s, storage},
            {u"LOGGING"_s, u"LOGGING"_s},
            {u"PCTFREE"_s, u"PCTFREE"_s},
            {u"PCTUSED"_s, u"PCTUSED"_s},
            {u"INITRANS"_s, u"INITRANS"_s},
            {u"MAXTRANS"_s, u"MAXTRANS"_s},
            {u"INIT EXTENT"_s, u"INITEXT"_s},
            {u"NEXT EXTENT"_s, u"NEXTEXT"_s},
            {u"PCT INCREASE"_s, u"PCTINC"_s},
            {u"MIN EXTENT"_s, u"MINEXT"_s},
            {u"MAX EXTENT"_s, u"MAXEXT"_s},
            {u"FREE LIST"_s, u"FLIST"_s},
            {u"FREE GROUP"_s, u"FGROUP"_s},
            {u"BUFFER POOL"_s, u"BPOOL"_s},
            {u"CACHE"_s, u"CACHE"_s},
            {u"PARTITION KEY"_s, u"PARTKEY"_s},
            {u"参照"_s, u"CROSS"_s},
            {u"被参照"_s, u"COVERCROSS"_s},
            {u"ビュー名"_s, view + name},
            {u"DDL文"_s, u"DDL"_s},
            {u"インデックス名"_s, index + name},
            {u"インデックスタイプ"_s, index + type},
            {u"カラム名"_s, column + name},
            {u"データ型"_s, u"DTYPE"_s},
            {u"長さ"_s, u"LENGTH"_s},
            {u"精度"_s, u"SCALE"_s},
            {u"必須"_s, u"NOTNULL"_s},
            {u"デフォルト値"_s, u"DEFAULT"_s},
            {u"主キー"_s, u"PK"_s},
            {u"制約・索引名"_s, constWord + name},
            {u"制約・索引情報"_s, constWord + u"VALUE"_s},
            {u"動的データマスク"_s, u"MASK"_s},
        }};
    }();
    return table;
}

} // namespace

const QString& RepDataTitles(TqvRepData value, int column)
{
    // at() throws std::out_of_range for a value outside the table, a negative one too, as the cast
    // makes it huge.
    const RepDataEntry& e = repDataTable().at(static_cast<std::size_t>(value));
    return column == 0 ? e.title : e.key;
}

TqvRepData RepDataOfTitle(const QString& title, int column)
{
    for (int v = 0; v < kRepDataCount; ++v) {
        const auto value = static_cast<TqvRepData>(v);
        // In column 1 "TABLE" passes OBJECT and returns rtTable; in column 0 it equals no title
        // and falls through to rtObject.
        if (RepDataTitles(value, column) == title)
            return value;
    }
    return rtObject;
}
