/*
 * Builds the statements of the statistics dialog, the rules of its sample box and its closing
 * texts. UpdateStatisticsSql puts the sample size into the statement as given, so the dialog runs
 * SampleGiven on the text first.
 */
#include "operations/fanalyze_build.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// The list's names come from the catalog: a name that looks bracketed is still a name.
QString analyzeUse(const QString& database)
{
    return u"USE "_s + BracketIdentifier(database, BracketRule{Option.UseLowerName, true});
}

} // namespace

QString UpdateStatisticsSql(const QString& database, const QString& schema, const QString& name,
                            const StatisticsSample& sample)
{
    QString sql = analyzeUse(database) + u" UPDATE STATISTICS "_s + BracketRawName(schema) + u'.' + BracketRawName(name);
    // A size of "1024" with Rows adds " WITH SAMPLE 1024 ROWS"; Full adds nothing.
    if (sample.kind != StatisticsSample::Full)
        sql += u" WITH SAMPLE "_s + sample.size + (sample.kind == StatisticsSample::Rows ? u" ROWS"_s : u" PERCENT"_s);
    return sql;
}

QString StatisticsListSql(const QString& database)
{
    // sysindexes lists indexes and statistics side by side. The indid test drops the heap row (0)
    // and the text and image row (255), and the two indexproperty tests keep only rows that are
    // statistics, made by hand or by the server. IsMSShipped leaves out the server's own objects.
    return Use(database, BracketRule{Option.UseLowerName, true})
           + u"select st.name as Name from dbo.sysindexes st"
             u" inner join dbo.sysobjects tbl on tbl.id = st.id"
             u" where tbl.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"
             u" and tbl.type in ('U', 'S', 'V')"
             u" and st.indid not in (0, 255)"
             u" and objectproperty(tbl.id, 'IsMSShipped') = 0"
             u" and (indexproperty(st.id, st.name, 'IsStatistics') = 1"
             u" or indexproperty(st.id, st.name, 'IsAutoStatistics') = 1)"
             u" order by st.name"_s;
}

QString DropStatisticsSql(const QString& database, const QString& schema, const QString& table,
                          const QString& statistics)
{
    return analyzeUse(database) + u" DROP STATISTICS "_s + BracketRawName(schema) + u'.' + BracketRawName(table) + u'.'
           + BracketRawName(statistics);
}

QString PercentSampleText(const QString& text)
{
    bool ok = false;
    // The conversion fails for an empty text or a number beyond 64 bits; ok is then false and the
    // text comes back unchanged.
    const qlonglong value = text.toLongLong(&ok);
    return ok && value > 100 ? u"100"_s : text;
}

bool SampleGiven(const QString& text)
{
    bool ok = false;
    // A number too long for 64 bits counts as not given, like an empty box.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > 0;
}

QString SampleMissingText()
{
    return u"サンプル数を入力して下さい。"_s;
}

QString AnalyzeDoneText(bool dropped, const StatisticsDropTally& tally)
{
    // An update run looks only at updated, since it neither drops nor records failures.
    if (!dropped)
        return tally.updated > 0 ? u"統計情報の収集が完了しました。"_s
                                 : u"統計情報を収集するテーブルまたはビューがありませんでした。"_s;
    // A partial success reports both sides: 3 dropped and 1 refused give the success line, the
    // count of 3 and then the list with the one that stayed.
    QStringList lines;
    if (tally.dropped > 0)
        lines << u"統計情報を削除しました。"_s << u"削除した統計情報: %1 件"_s.arg(tally.dropped);
    else if (!tally.failed.isEmpty())
        lines << u"統計情報を削除できませんでした。"_s;
    else
        lines << u"削除する統計情報が見つかりませんでした。"_s;
    if (!tally.failed.isEmpty())
        lines << FailureListText(u"削除できなかった統計情報"_s, tally.failed);
    return lines.join(u'\n');
}
