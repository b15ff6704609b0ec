// Filling the lock monitor's list: 10,000 grouped lock rows given to the list from the lock
// statement's result, against TqvListView::addItems of the same rows already
// made (goal: fill / addItems <= 1.5).
#include "agent/flock.h"
#include "bench_listfill.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLocks = 10'000;

listfill::ListFillCase lockCase()
{
    const auto col = [](const QString& name, const QString& type) {
        return QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"nullable"_s, true}};
    };
    const QJsonArray columns{col(u"req_spid"_s, u"smallint"_s),   col(u"loginname"_s, u"nvarchar"_s),
                             col(u"hostname"_s, u"nvarchar"_s),   col(u"program_name"_s, u"nvarchar"_s),
                             col(u"cmd"_s, u"nvarchar"_s),        col(u"objectname"_s, u"nvarchar"_s),
                             col(u"rsc_type"_s, u"tinyint"_s),    col(u"req_mode"_s, u"tinyint"_s),
                             col(u"blocked"_s, u"smallint"_s),    col(u""_s, u"int"_s),
                             col(u""_s, u"nvarchar"_s)};
    QJsonArray rows;
    for (int i = 1; i <= kLocks; ++i)
        rows << QJsonArray{52 + i / 20,         u"user%1"_s.arg(i % 300), u"WS%1"_s.arg(i % 50),
                           u"app%1.exe"_s.arg(i % 9), u"SELECT"_s,     u"Table_%1"_s.arg(i % 700),
                           1 + i % 10,          i % 22,                  i % 13 ? 0 : 51,
                           i % 5 ? 0 : i * 3,   u"Sales_%1"_s.arg(i % 12)};
    const QString sql = u"select l.req_spid, loginname, hostname, program_name, p.cmd, objectname, l.rsc_type, "
                        u"l.req_mode, p.blocked, max(p.waittime), db_name(rsc_dbid) from master.dbo.syslockinfo l"_s;
    return {"locks",
            kLocks,
            sql,
            listfill::scriptedAnswer(sql, columns, rows),
            {{u"ﾌﾟﾛｾｽID"_s, 70}, {u"ユーザー"_s, 90}, {u"データベース"_s, 110}, {u"マシン名"_s, 110},
             {u"実行プログラム"_s, 140}, {u"オブジェクト名"_s, 160}, {u"タイプ"_s, 70}, {u"要求"_s, 100},
             {u"ﾌﾞﾛｯｸ元"_s, 70}, {u"経過時間"_s, 80}},
            // The own session (51) holds none of these locks; it blocks some of them.
            [](TqvListView& list, Query& q) { FillLockList(list, q, 51); }};
}

} // namespace

int main(int argc, char** argv)
{
    return listfill::runListFill(argc, argv, lockCase);
}
