// Filling the session monitor's process list: 10,000 processes given to the list
// from the list statement's result, against TqvListView::addItems of the same
// rows already made (goal: fill / addItems <= 1.5).
#include "agent/fsession.h"
#include "bench_listfill.h"

using namespace Qt::StringLiterals;

namespace {

// Describes one list-filling case and hands it to the shared list-fill runner. sessionCase builds
// the column descriptions, the rows and the statement text, wraps them as a scripted answer, and
// returns them with the list's headings and the function that fills it. The select list, the
// column array and each row use the same order, so a column added to one must be added to the
// others at the same place.
constexpr int kProcesses = 10'000;

listfill::ListFillCase sessionCase()
{
    QJsonArray columns{QJsonObject{{u"name"_s, u"spid"_s}, {u"type"_s, u"smallint"_s}}};
    for (const char16_t* name : {u"status", u"loginame", u"dbname", u"nt_domain", u"nt_username", u"hostname",
                                 u"program_name", u"cmd"})
        columns << QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"type"_s, u"nchar"_s}, {u"size"_s, 30}};
    QJsonArray rows;
    // Remainders spread the values: i = 7 leaves 0 and takes the second status, so 1,428 of the
    // 10,000 rows are runnable.
    for (int i = 1; i <= kProcesses; ++i)
        rows << QJsonArray{i,
                           i % 7 ? u"sleeping                      "_s : u"runnable                      "_s,
                           u"sa                            "_s,
                           u"Sales_%1"_s.arg(i % 12),
                           u"CORP"_s,
                           u"user%1"_s.arg(i % 300),
                           u"WS%1"_s.arg(i % 50),
                           u"C:\\Program Files\\App\\app%1.exe"_s.arg(i % 9),
                           u"AWAITING COMMAND"_s};
    const QString sql = u"select spid, status, loginame, dbname, nt_domain, nt_username, hostname, program_name, cmd "
                        u"from master..sysprocesses"_s;
    // One sql string serves both the case and its scripted answer, so the two texts cannot drift
    // apart.
    return {"processes",
            kProcesses,
            sql,
            listfill::scriptedAnswer(sql, columns, rows),
            {{u"ﾌﾟﾛｾｽID"_s, 70}, {u"状態"_s, 70}, {u"ユーザー"_s, 90}, {u"データベース"_s, 110}, {u"OSユーザー"_s, 90},
             {u"マシン名"_s, 100}, {u"実行プログラム"_s, 120}, {u"実行コマンド"_s, 200}},
            [](TqvListView& list, Query& q) { FillSessionList(list, q); }};
}

} // namespace

int main(int argc, char** argv)
{
    return listfill::runListFill(argc, argv, sessionCase);
}
