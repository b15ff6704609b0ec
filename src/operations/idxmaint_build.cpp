/*
 * Builds the SQL text and the messages for maintaining one index, and decides which kind of
 * maintenance it gets; it runs no statement itself. FragmentRatio turns a fragmentation cell into
 * a ratio, ThresholdAlter picks an IndexAlter or nothing from it, and IndexAlterBatch or
 * IndexAlterScript wrap the statement for that choice. EditionRebuildsOnline judges the number
 * that the EditionIdSql query asks the server for. No state is kept here, but the use lines follow
 * the global Option.UseLowerName at the time of the call.
 */
#include "operations/idxmaint_build.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// The list's names come from the catalog: a name that looks bracketed is still a name.
QString indexUseLine(const QString& database)
{
    return Use(database, BracketRule{Option.UseLowerName, true});
}

QString indexAlterSuffix(IndexAlter alter)
{
    switch (alter) {
    case IndexAlter::Reorganize: return u" reorganize"_s;
    case IndexAlter::Rebuild: return u" rebuild"_s;
    case IndexAlter::RebuildOnline: return u" rebuild with (online = on)"_s;
    }
    // Reached only by a value outside the enum, which then adds no suffix.
    return {};
}

// The blanks that open the later lines of the messages are ideographic spaces.
QString indexTailNote(const QString& what)
{
    return u"\r\n\r\n※混合エクステントや小さなインデックスを対象とした\r\n\u3000"_s + what
           + u"である場合に断片化が解消されないことがあります。\r\n"
             u"\u3000このような場合に断片化を解消する必要があれば、\r\n"
             u"\u3000インデックスの再作成を検討してください。"_s;
}

} // namespace

QString IndexAlterStatement(const IndexTarget& target, IndexAlter alter)
{
    // The four-argument arg fills the markers in one pass, so an index named "a%2" is not expanded
    // again with the schema. Chained arg calls would do that.
    return u"alter index %1 on %2.%3%4"_s.arg(BracketRawName(target.index), BracketRawName(target.schema),
                                              BracketRawName(target.table), indexAlterSuffix(alter));
}

QString IndexAlterBatch(const IndexTarget& target, IndexAlter alter)
{
    return indexUseLine(target.database) + IndexAlterStatement(target, alter);
}

QStringList IndexAlterScript(const IndexTarget& target, IndexAlter alter)
{
    // The "go" is joined straight to the use line, so that line must bring its own line break: go
    // separates batches only on a line of its own.
    return {indexUseLine(target.database) + u"go"_s, IndexAlterStatement(target, alter), u"go"_s};
}

QString IndexDefragStatement(const IndexTarget& target)
{
    const QString table = BracketRawName(target.schema) + u'.' + BracketRawName(target.table);
    return u"DBCC INDEXDEFRAG (%1, N%2, %3)"_s.arg(BracketRawName(target.database), QuoteSQLString(table),
                                                  BracketRawName(target.index));
}

QString IndexKeyColumnSql(const QString& database)
{
    return indexUseLine(database)
           + u" select b.name from sysindexes a, syscolumns b, sysindexkeys c "
             u" where a.id    = b.id "
             u"   and b.id    = c.id "
             u"   and a.indid = c.indid "
             u"   and b.colid = c.colid "
             u"   and b.id    = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) "
             u"   and a.name  = :IDXNAME"_s;
}

QString EditionIdSql()
{
    // serverproperty returns a sql_variant; the cast makes it a plain 64-bit integer, the width of
    // editionId.
    return u"select cast(serverproperty('EditionID') as bigint)"_s;
}

bool EditionRebuildsOnline(qint64 editionId)
{
    switch (editionId) {
    case 1804890536:    // Enterprise
    case -2117995310:   // Developer
    case 610778273:     // Enterprise Evaluation
    case 1872460670:    // Enterprise, core-based licensing
        return true;
    default:
        return false;
    }
}

std::optional<IndexAlter> ThresholdAlter(double ratio, int reorganize, int rebuild, bool online)
{
    // The rebuild threshold is tested first, since a ratio that reaches it normally reaches the
    // lower one too. With thresholds 10 and 30, 0.31 gives a rebuild, 0.12 a reorganize and 0.05
    // nothing. The division needs 100.0: in integers 30 / 100 is 0 and every index would be
    // rebuilt.
    if (ratio >= rebuild / 100.0)
        return online ? IndexAlter::RebuildOnline : IndexAlter::Rebuild;
    if (ratio >= reorganize / 100.0)
        return IndexAlter::Reorganize;
    return std::nullopt;
}

FragmentTextError::FragmentTextError(const QString& text)
    : std::runtime_error(u"'%1' は有効な浮動小数点数ではありません。"_s.arg(text).toStdString())
{
}

double FragmentRatio(const QString& text)
{
    bool ok = false;
    // QString::toDouble reads "." whatever the user's locale, as the server writes it.
    const double ratio = text.trimmed().toDouble(&ok);
    if (!ok)
        throw FragmentTextError(text);
    return ratio;
}

QString IndexReorganizeQuestion()
{
    return u"インデックスを再編成しますか？\r\n(ALTER INDEX REORGANIZE)"_s;
}

QString IndexRebuildQuestion(int version)
{
    return u"インデックスを再構築しますか？"_s
           + (version >= 9 ? u"\r\n(ALTER INDEX REBUILD)"_s : u"\r\n(DBCC INDEXDEFRAG)"_s);
}

QString IndexThresholdQuestion(int reorganize, int rebuild)
{
    return u"下記の閾値でインデックスを再編成/再構築しますか？\r\n\r\n※再編成(ALTER INDEX REORGANIZE)：%1%以上"
           u"\r\n\u3000再構築(ALTER INDEX REBUILD)：%2%以上"_s.arg(QString::number(reorganize),
                                                                QString::number(rebuild));
}

QString IndexRebuildOnlineCaption()
{
    return u"ONLINEで実行( WITH (ONLINE = ON) )"_s;
}

QString IndexThresholdOnlineCaption()
{
    return u"再構築をONLINEで実行( WITH (ONLINE = ON) )"_s;
}

QString IndexReorganizeDoneText()
{
    return u"インデックスの再編成が完了しました。"_s + indexTailNote(u"再編成"_s);
}

QString IndexRebuildDoneText()
{
    return u"インデックスの再構築が完了しました。"_s + indexTailNote(u"再構築"_s);
}

QString IndexThresholdDoneText(int reorganize, int rebuild)
{
    // arg binds to the literal before the tail note is appended, so the note is not searched for
    // markers.
    return u"下記の閾値でインデックスが再編成/再構築されました。\r\n(※再編成：%1%以上\u3000再構築：%2%以上)"_s.arg(
               QString::number(reorganize), QString::number(rebuild))
           + indexTailNote(u"再編成/再構築"_s);
}

QString IndexNoTargetText(int reorganize, int rebuild)
{
    return u"再編成/再構築の対象がありませんでした。\r\n(※閾値\u3000再編成：%1%以上\u3000再構築：%2%以上)"_s.arg(
        QString::number(reorganize), QString::number(rebuild));
}

QString IndexMaintenancePreviewName()
{
    return u"インデックスの断片化解消"_s;
}
