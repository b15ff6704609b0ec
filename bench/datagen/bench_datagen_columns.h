/*
 * Gives both generator benchmarks one column list and the SQL that goes with it, so that they time
 * rows of the same shape. tenColumns() starts each entry with column() and then sets the fields
 * its kind of value needs. The order ties everything together: entry n fills :COLn in kGenInsert,
 * which names the columns in the order of kGenCreate, so a column added or moved has to change in
 * all three places.
 */
#pragma once
// The ten columns both generator benchmarks fill: a key sequence, 英数字 20, 全角, a random
// datetime, decimal(10,2) with a unit, 選択値, テンプレート, a link column, a 10% NULL column
// and a random int.
#include "datatools/fdatagen_build_values.h"

namespace bench_datagen {

using namespace Qt::StringLiterals;

inline TColParams column(const QString& name, const QString& type, TSetType set, int length = 0, int scale = 0)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.SetType = set;
    c.Length = length;
    c.Scale = scale;
    return c;
}

inline QList<TColParams> tenColumns()
{
    QList<TColParams> cols;
    TColParams key = column(u"id"_s, u"CHAR"_s, stSeqNum, 10);
    key.NumFrom = 1;
    key.Marume = 1;
    key.StrFull = true;
    cols << key;
    TColParams alnum = column(u"code"_s, u"VARCHAR"_s, stRandStr, 20);
    alnum.StrType = 2;
    alnum.StrFull = true;
    cols << alnum;
    TColParams wide = column(u"kana"_s, u"NVARCHAR"_s, stRandStr, 20);
    wide.StrType = 3;
    cols << wide;
    TColParams at = column(u"at"_s, u"DATETIME"_s, stRandDate);
    // QDateTime turns the invalid QTime() into midnight, so the upper bound below is the start of
    // 31 December, not its end.
    at.DateFrom = QDateTime(QDate(2024, 1, 1), QTime());
    at.DateTo = QDateTime(QDate(2024, 12, 31), QTime());
    cols << at;
    TColParams amount = column(u"amount"_s, u"DECIMAL"_s, stRandNum, 10, 2);
    amount.NumTo = 100000;
    amount.Marume = 0.5;
    cols << amount;
    TColParams picked = column(u"kind"_s, u"VARCHAR"_s, stIn, 10);
    picked.Variable = QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    cols << picked;
    TColParams tpl = column(u"name"_s, u"NVARCHAR"_s, stTemplate, 40);
    tpl.Template1 = QStringList{u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s};
    tpl.Template2 = QStringList{u"太郎"_s, u"花子"_s, u"一郎"_s};
    tpl.TemplateSep = u" "_s;
    cols << tpl;
    // The benchmarks hand over the link rows themselves through SetTables, as a single list
    // because this is the one stLink column; a second one would need its own list there.
    TColParams link = column(u"ref"_s, u"INT"_s, stLink);
    link.LinkTable = u"refs"_s;
    link.LinkColumn = u"id"_s;
    cols << link;
    TColParams nullable = column(u"note"_s, u"VARCHAR"_s, stRandStr, 30);
    nullable.NullPar = 10;
    cols << nullable;
    TColParams number = column(u"qty"_s, u"INT"_s, stRandNum);
    number.NumFrom = 1;
    number.NumTo = 100;
    cols << number;
    return cols;
}


// The TDS rounds also write this text into the test server's fixture as the statement to answer,
// so both sides have to take it from here.
inline const QString kGenInsert = QStringLiteral(
    "insert into gen (id, code, kana, at, amount, kind, name, ref, note, qty) values "
    "(:COL0, :COL1, :COL2, :COL3, :COL4, :COL5, :COL6, :COL7, :COL8, :COL9)");
inline const QString kGenCreate = QStringLiteral(
    "create table gen (id char(10), code varchar(20), kana nvarchar(20), at datetime, amount decimal(10,2), "
    "kind varchar(10), name nvarchar(40), ref int, note varchar(30), qty int)");

} // namespace bench_datagen
