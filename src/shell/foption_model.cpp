/*
 * Holds the option rules that need no dialog: checking entered numbers, completing folder paths,
 * building column names and file filters, and carrying a changed automatic transaction setting
 * over to a connection. The checks report only the first problem, with the page and field to show,
 * so their order decides what the user sees first. ApplyAutoTranChange is the one function with
 * outside effects: it may ask the user, commit and start a transaction.
 */
#include "shell/foption_model.h"

#include "platform/db/dbconnection.h"
#include "shell/transaction_sql.h"


using namespace Qt::StringLiterals;

namespace {
TOptionCheckStop stop(const char16_t* page, const QString& message, const char16_t* focus)
{
    return TOptionCheckStop{QString::fromUtf16(page), message, QString::fromUtf16(focus), false};
}

bool outside(int value, int low, int high)
{
    return value < low || value > high;
}
} // namespace

std::optional<TOptionCheckStop> FirstOptionCheckStop(const TOptionCheckInput& in, const TqvOption& stored)
{
    if (in.dataFontSize <= 0)
        return stop(u"tabQuery", u"サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtDataFontSize");
    if (in.diagramFontSize <= 0)
        return stop(u"tabSQL", u"ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtDiagramFontSize");
    if (in.gridFontSize <= 0)
        return stop(u"tabSQL", u"グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtGridFontSize");
    if (in.defTopRecord < 1)
        return stop(u"tabQuery", u"件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"_s,
                    u"txtDefTopRecord");
    if (outside(in.sqlTop, 1, 65535))
        return stop(u"tabOutput", u"開始行は1から65535までの整数で入力して下さい。"_s, u"txtSQLTop");
    if (outside(in.matrixRow, 1, 65535))
        return stop(u"tabOutput", u"頁行数は1から65535までの整数で入力して下さい。"_s, u"txtMatrixRow");
    if (outside(in.matrixCol, 1, 255))
        return stop(u"tabOutput", u"桁数は1から255までの整数で入力して下さい。"_s, u"txtMatrixCol");
    if (in.crossLevel <= 0)
        return stop(u"tabOther", u"クロスリファレンスの最大階層には1以上の整数を入力して下さい。"_s, u"txtCrossLevel");
    if (outside(in.idxReorganize, 1, 100) || outside(in.idxRebuild, 1, 100))
        return stop(u"tabOther", u"INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"_s,
                    u"txtIdxReorganize");
    // Equal thresholds stop too: 30 and 30 is refused, 30 and 31 passes.
    if (in.idxRebuild <= in.idxReorganize)
        return stop(u"tabOther",
                    u"INDEXの断片化解消の閾値は、\r\n再編成の閾値よりも再構築の閾値を高く設定して下さい。"_s,
                    u"txtIdxRebuild");
    // A value under 5 asks only if it differs from the stored one. With 3 stored for reorganize
    // and rebuild at 30, entering 3 again passes, while 4 asks.
    const bool lowReorganize = in.idxReorganize < 5 && in.idxReorganize != stored.IdxReorganize;
    const bool lowRebuild = in.idxRebuild < 5 && in.idxRebuild != stored.IdxRebuild;
    if (lowReorganize || lowRebuild) {
        TOptionCheckStop ask = stop(u"tabOther",
                                    u"INDEXの断片化割合が5%未満の解消は推奨されません。\r\n"
                                    u"入力した閾値は、[再編成："_s
                                        + in.idxReorganizeText + u"%以上]、[再構築："_s + in.idxRebuildText
                                        + u"%以上]です。\r\n設定しますか？"_s,
                                    u"txtIdxReorganize");
        ask.question = true;
        return ask;
    }
    return std::nullopt;
}

// Text already ending in a slash comes back untouched, outer spaces included. Otherwise "/data "
// becomes "/data/", and blank text gives the fallback exactly as passed, with no slash added.
QString OptionFolderText(const QString& text, const QString& fallback)
{
    if (text.endsWith(u'/'))
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    return trimmed + u'/';
}

QStringList SpreadsheetColumnNames()
{
    QStringList names;
    for (int i = 0; i < 256; ++i) {
        QString name;
        // From 26 on a leading letter is needed. 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so AA;
        // the last index, 255, gives 8 and 21, so IV.
        if (i >= 26)
            name += QChar(u'A' + i / 26 - 1);
        name += QChar(u'A' + i % 26);
        names << name;
    }
    return names;
}

QString FileDialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    // Captions and patterns alternate; a last caption without a pattern is dropped, and empty text
    // gives an empty filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& caption = parts[i];
        // As a wildcard, *.* would miss names without a dot, so "All|*.*" becomes "All (*)".
        const QString pattern = parts[i + 1] == u"*.*"_s ? u"*"_s : parts[i + 1];
        // The dialog reads the patterns from the caption's last parentheses.
        filters << (caption.endsWith(u'(' + pattern + u')') ? caption : caption + u" ("_s + pattern + u')');
    }
    return filters.join(u";;"_s);
}

AutoTranApplied ApplyAutoTranChange(Connection& connection, bool before, bool after)
{
    if (before == after)
        return AutoTranApplied::Nothing;
    AutoTranApplied applied = AutoTranApplied::Nothing;
    // A refusal returns before anything is committed or started; Kept tells the caller that the
    // old setting still stands.
    if (connection.ownsTransaction()) {
        // The program's transaction ends with the levels the user began inside it: those
        // only when the user agrees.
        if (!askCommitOfUserLevels(connection, connection.serverTransaction(),
                                   u"自動トランザクションの設定を切り替えるため、先にこれらの作業をすべてコミットします。"
                                   "よろしいですか？\n(「いいえ」の場合は、何もコミットせず、設定も元のままにします。)"_s))
            return AutoTranApplied::Kept;
        connection.commitAll();
        applied = AutoTranApplied::Committed;
    } else {
        // Savepoints in the user's own transaction are released; that transaction stays the
        // user's to end.
        while (connection.inTransaction())
            connection.commit();
    }
    // Both branches lead here, so switching on also starts a transaction right after a commit.
    // Nothing as the result therefore means only that commitAll was not called, not that the
    // connection is unchanged.
    if (after)
        connection.startTransaction();
    return applied;
}
